#include "refdata/product_table.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/error.h"
#include "refdata/id_rows.h"
#include "refdata/price_table.h"
#include "refdata/read_rows.h"

#include <limits>

namespace {

const QString kCode = QStringLiteral("\"Код\"");

QString table() { return DB_Ident(Prod_Table); }

void selectProd() { DB_Select(QString::fromLatin1(Conn_Prod)); }

// Runs fn for each record of the columns listed, in record order; nothing when the query fails
// (the layer has reported it).
template <typename Fn>
void forEachProduct(const QString& columns, Fn&& fn) {
  selectProd();
  // fn must not query or move this connection: Read_Rows steps the same cursor on after each call.
  Read_Rows(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table() + QStringLiteral(" ORDER BY rowid"),
            {}, fn);
}

// The one product a move reaches, with its neighbours told by the same query; nullopt for none.
// The rowid is the table's own key, so each part of it is a look-up in that index.
std::optional<Prod_Place> placeWhere(const QString& condition, bool descending, const std::vector<Variant>& params) {
  selectProd();
  const QString t = table();
  const QString sql = QStringLiteral("SELECT X.rowid, X.") + kCode + QStringLiteral(", NOT EXISTS (SELECT 1 FROM ") + t +
                      QStringLiteral(" AS Y WHERE Y.rowid < X.rowid), NOT EXISTS (SELECT 1 FROM ") + t +
                      QStringLiteral(" AS Y WHERE Y.rowid > X.rowid) FROM ") + t + QStringLiteral(" AS X WHERE ") +
                      condition + QStringLiteral(" ORDER BY X.rowid") +
                      (descending ? QStringLiteral(" DESC") : QString()) + QStringLiteral(" LIMIT 1");
  if (!DB_Query(sql, params) || DB_Count() < 1) return std::nullopt;
  DB_MoveFirst();
  return Prod_Place{DB_Field_At(1).toInt32(), static_cast<int64_t>(DB_Field_At(0).toNumber()),
                    DB_Field_At(2).toInt32() != 0, DB_Field_At(3).toInt32() != 0};
}

std::optional<Prod_Place> placeFrom(Prod_Step step, const Prod_Place& from) {
  // The product shown by its code while it is there, else the row it had.
  const QString anchor = QStringLiteral("COALESCE((SELECT rowid FROM ") + table() + QStringLiteral(" WHERE ") + kCode +
                         QStringLiteral(" = ? ORDER BY rowid LIMIT 1), ?)");
  const std::vector<Variant> at{Variant(from.code), Variant(static_cast<long long>(from.row))};
  switch (step) {
    case Prod_Step::First: return placeWhere(QStringLiteral("1"), false, {});
    case Prod_Step::End: return placeWhere(QStringLiteral("1"), true, {});
    case Prod_Step::Back: return placeWhere(QStringLiteral("X.rowid < ") + anchor, true, at);
    case Prod_Step::Stay: return placeWhere(QStringLiteral("X.rowid >= ") + anchor, false, at);
    case Prod_Step::Forw: return placeWhere(QStringLiteral("X.rowid > ") + anchor, false, at);
  }
  return std::nullopt;
}

}  // namespace

bool Prod_Is_Seasonal(const Variant& l72) {
  try {
    return !l72.isBlank() && l72.toNumber() == 1;
  } catch (const VtError&) {
    return false;
  }
}

std::vector<int32_t> Prod_Codes() {
  std::vector<int32_t> codes;
  forEachProduct(kCode, [&] { codes.push_back(DB_Field_At(0).toInt32()); });
  return codes;
}

std::vector<Prod_Line> Prod_List() {
  std::vector<Prod_Line> lines;
  forEachProduct(kCode + QStringLiteral(", \"Имя2\""), [&] {
    const Variant name = DB_Field_At(1);
    // Only Null gets the placeholder; an empty name stays an empty line.
    lines.push_back({DB_Field_At(0).toInt32(), name.isNull() ? QStringLiteral("[без имени]") : name.toText()});
  });
  return lines;
}

std::optional<Prod_Place> Prod_Move(Prod_Step step, const Prod_Place& from) {
  if (auto p = placeFrom(step, from)) return p;
  // Past an end, or from a product deleted meanwhile with nothing after it.
  if (step == Prod_Step::Back || step == Prod_Step::Forw)
    if (auto p = placeFrom(Prod_Step::Stay, from)) return p;
  return step == Prod_Step::First ? std::nullopt : placeFrom(Prod_Step::End, from);
}

std::optional<Prod_Place> Prod_Place_Of(int32_t code) {
  return placeWhere(QStringLiteral("X.") + kCode + QStringLiteral(" = ?"), false, {Variant(code)});
}

bool Prod_Select(int32_t code, bool inWrite) {
  selectProd();
  const QString sql = QStringLiteral("SELECT * FROM ") + table() + QStringLiteral(" WHERE ") + kCode + QStringLiteral(" = ?");
  if (inWrite)
    Query_In_Write(sql, {Variant(code)});
  else if (!DB_Query(sql, {Variant(code)}))
    return false;
  if (DB_Count() < 1) return false;
  DB_MoveFirst();
  return true;
}

int32_t Prod_Next_Code() {
  selectProd();
  // The caller may hold the product base's write lock: a refused query is thrown, not shown.
  try {
    Query_In_Write(QStringLiteral("SELECT Max(") + kCode + QStringLiteral(") FROM ") + table(), {});
  } catch (const VtError& e) {
    throw VtError(QStringLiteral("Не удалось определить код нового продукта\r") + e.description(), e.code());
  }
  DB_MoveFirst();
  const Variant highest = DB_Field(QStringLiteral("Expr1000"));
  if (highest.isBlank()) return 1;
  const int32_t code = highest.toInt32();
  if (code == std::numeric_limits<int32_t>::max())
    throw VtError(QStringLiteral("Коды продуктов исчерпаны: новый продукт добавить нельзя"));
  return code + 1;
}

int32_t Prod_Create(const QString& shortName, const QString& fullName) {
  selectProd();
  // Holds the product base from reading the highest code to the insert, so another copy of the
  // program cannot hand out the same code meanwhile.
  DB_Transaction hold;
  const int32_t code = Prod_Next_Code();
  Price_Delete_Rows(code);
  // Price_Delete_Rows leaves the costing connection current; without switching back, the insert
  // would run there.
  selectProd();
  DB_Exec(QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") + kCode +
              QStringLiteral(", \"Имя\", \"Имя2\", \"Out\") VALUES (?, ?, ?, 100)"),
          {Variant(code), Variant(QString(shortName)), Variant(QString(fullName))});
  hold.commit();
  return code;
}

bool Prod_Save_Names(int32_t code, const QString& shortName, const QString& fullName) {
  if (!Prod_Select(code)) return false;
  DB_Edit();
  DB_Set_Field(QStringLiteral("имя"), Variant(QString(shortName)));
  DB_Set_Field(QStringLiteral("имя2"), Variant(QString(fullName)));
  DB_Update();
  return true;
}

bool Prod_Save_Seasonal(int32_t code, bool seasonal) {
  if (!Prod_Select(code)) return false;
  DB_Edit();
  DB_Set_Field(QStringLiteral("l72"), Variant(seasonal ? 1 : 0));
  DB_Update();
  return true;
}

bool Prod_Delete(int32_t code) {
  if (!Prod_Select(code)) return false;
  DB_Delete();
  return true;
}
