/*
 * Reads and edits product records through the current record set of the product connection. Lists
 * come from one walk over the table in rowid order. A change to an existing product first goes
 * through Prod_Select, which puts the cursor on its record; the edit, update or delete that
 * follows acts on that record, so no other query may run in between. Prod_Create finds its code
 * with Prod_Next_Code and inserts directly.
 */
#include "refdata/product_table.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/error.h"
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

bool Prod_Select(int32_t code) {
  selectProd();
  // A failed query also gives false, so callers can't tell it from a missing product.
  if (!DB_Query(QStringLiteral("SELECT * FROM ") + table() + QStringLiteral(" WHERE ") + kCode + QStringLiteral(" = ?"),
                {Variant(code)}) ||
      DB_Count() < 1)
    return false;
  DB_MoveFirst();
  return true;
}

int32_t Prod_Next_Code() {
  selectProd();
  if (!DB_Query(QStringLiteral("SELECT Max(") + kCode + QStringLiteral(") FROM ") + table()))
    throw VtError(QStringLiteral("Не удалось определить код нового продукта"));
  DB_MoveFirst();
  const Variant highest = DB_Field(QStringLiteral("Expr1000"));
  // Max over an empty table still returns one row, holding Null, so the DB_MoveFirst above has a
  // row to stand on.
  if (highest.isBlank()) return 1;
  const int32_t code = highest.toInt32();
  // Tested before adding, since going past the 32-bit maximum would overflow: 41 gives 42,
  // 2147483647 throws.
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
