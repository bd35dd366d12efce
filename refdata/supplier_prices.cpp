/*
 * Reads a product's supplier prices for display and writes single edited cells back, all through
 * the record set of connection "1". Reading joins each row to its supplier and unit, and tries a
 * default row when nothing joins. A write checks its value first, then finds the row again by ID
 * and product, so no record set has to stay open between display and save.
 */
#include "refdata/supplier_prices.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/helpers.h"
#include "core/util/entry_limits.h"
#include "refdata/price_table.h"
#include "refdata/read_rows.h"
#include "refdata/typed_value.h"

namespace {

const QString kModule = QStringLiteral("frmProdNew");
const QString kProcedure = QStringLiteral("Rec_Postav");

void selectCalc() { DB_Select(QString::fromLatin1(Conn_Calc)); }

// The supplier row of that product as an editable record set, the cursor on it.
bool openRow(int32_t kodProd, int32_t rowId) {
  selectCalc();
  // The product code must match as well as the ID, and ID_Sel > 0 keeps sale-point markup rows
  // from being opened as supplier rows.
  if (!DB_Query(QStringLiteral("SELECT * FROM ") + DB_Ident(Price_Table) +
                    QStringLiteral(" WHERE ID = ? AND KodProd = ? AND ID_Sel > 0"),
                {Variant(rowId), Variant(kodProd)}))
    return false;
  if (DB_Count() < 1) {
    Show_Err(QStringLiteral("Не удалось найти запись"), kModule, kProcedure, 0);
    return false;
  }
  DB_MoveFirst();
  return true;
}

// The line of the row the cursor is on.
Price_Line currentLine() {
  Price_Line l;
  l.ID = DB_Field(QStringLiteral("ID")).toInt32();
  l.ID_Sel = DB_Field(QStringLiteral("ID_Sel")).toInt32();
  l.supplier = DB_Field(QStringLiteral("supplier")).toText();
  l.Kol = DB_Field(QStringLiteral("Kol"));
  l.Price = DB_Field(QStringLiteral("Price"));
  l.Nac = DB_Field(QStringLiteral("Nac"));
  l.Date = DB_Field(QStringLiteral("Date"));
  l.EdI = DB_Field(QStringLiteral("EdI")).toInt32();
  l.unit = DB_Field(QStringLiteral("Pref")).toText();
  return l;
}

// The product's supplier rows that join a supplier and a unit, in ID order.
std::optional<std::vector<Price_Line>> readLines(int32_t kodProd) {
  selectCalc();
  // The inner joins drop a row whose supplier or unit is not in its table, so a product can have
  // price rows and still give an empty list.
  const QString sql =
      QStringLiteral("SELECT P.ID AS ID, P.ID_Sel AS ID_Sel, P.Kol AS Kol, P.Price AS Price, P.Nac AS Nac, "
                     "P.\"Date\" AS \"Date\", P.EdI AS EdI, C.l1 AS supplier, E.Pref AS Pref FROM ") +
      DB_Ident(Price_Table) + QStringLiteral(" AS P JOIN ") + DB_Ident(Client_Table) +
      QStringLiteral(" AS C ON C.ID = P.ID_Sel JOIN ") + DB_Ident(EDI_Table) +
      QStringLiteral(" AS E ON E.ID = P.EdI WHERE P.KodProd = ? ORDER BY P.ID");
  std::vector<Price_Line> lines;
  if (!Read_Rows(sql, {Variant(kodProd)}, [&] { lines.push_back(currentLine()); })) return std::nullopt;
  return lines;
}

}  // namespace

std::optional<std::vector<Price_Line>> Price_Lines(int32_t kodProd) {
  auto lines = readLines(kodProd);
  // Only a product none of whose rows shows is read twice: after its default row is added.
  if (!lines || !lines->empty() || Price_Add_Default_Supplier_Row(kodProd) == 0) return lines;
  return readLines(kodProd);
}

std::optional<double> Price_Typed_Value(const QString& text) {
  // Blanks alone count as empty too: "  " gives 0, while "abc" goes on to Typed_Number and gives
  // nullopt.
  if (text.trimmed().isEmpty()) return 0.0;
  return Typed_Number(text);
}

std::optional<double> Price_Save_Typed(int32_t kodProd, int32_t rowId, const QString& field, const QString& typed) {
  const auto value = Price_Typed_Value(typed);
  if (!value) {
    Typed_Not_A_Number(field, typed);
    return std::nullopt;
  }
  // Any field but "Nac" is held to the price limits. The check comes before the row is opened, so
  // a refused value touches no record.
  if (Typed_Out_Of_Limits(field == QLatin1String("Nac") ? limits::markupError(*value) : limits::priceError(*value)))
    return std::nullopt;
  if (!openRow(kodProd, rowId)) return std::nullopt;
  DB_Edit();
  DB_Set_Field(field, Variant(*value));
  DB_Update();
  return value;
}

bool Price_Save_Unit(int32_t kodProd, int32_t rowId, std::optional<int32_t> unitId) {
  selectCalc();
  // This look-up replaces the connection's record set, so it has to come before openRow, whose
  // record DB_Edit works on. An absent unitId skips the query and is refused like an unknown one.
  const bool known =
      unitId && DB_Query(QStringLiteral("SELECT ID FROM ") + DB_Ident(EDI_Table) + QStringLiteral(" WHERE ID = ?"),
                         {Variant(*unitId)}) &&
      DB_Count() == 1;
  if (!known) {
    Show_Err(QStringLiteral("Ошибка поиска ключа системы коэффициентов"), kModule, kProcedure, 0);
    return false;
  }
  if (!openRow(kodProd, rowId)) return false;
  DB_Edit();
  DB_Set_Field(QStringLiteral("EdI"), Variant(*unitId));
  DB_Update();
  return true;
}
