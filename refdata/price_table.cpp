#include "refdata/price_table.h"

#include "core/config/config.h"
#include "core/db/db.h"

#include <optional>

namespace {

// A count read through the layer; a query the layer refused (and reported) counts as unknown.
std::optional<int32_t> countOf(const QString& sql, const std::vector<Variant>& params) {
  if (!DB_Query(sql, params) || DB_Count() < 1) return std::nullopt;
  DB_MoveFirst();
  return DB_Field(QStringLiteral("n")).toInt32();
}

// The number of supplier rows of the product that join an existing supplier and unit (the rows
// the price grid can show).
int32_t shownSupplierRows(int32_t kodProd) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM ") + DB_Ident(Price_Table) +
                      QStringLiteral(" AS P JOIN ") + DB_Ident(Client_Table) +
                      QStringLiteral(" AS C ON C.ID = P.ID_Sel JOIN ") + DB_Ident(EDI_Table) +
                      QStringLiteral(" AS E ON E.ID = P.EdI WHERE P.KodProd = ?");
  return countOf(sql, {Variant(kodProd)}).value_or(0);
}

}  // namespace

int32_t Price_Add_Default_Supplier_Row(int32_t kodProd) {
  const int32_t shown = shownSupplierRows(kodProd);
  if (shown > 0) return shown;
  const auto ofSupplier1 = countOf(QStringLiteral("SELECT COUNT(*) AS n FROM ") + DB_Ident(Price_Table) +
                                       QStringLiteral(" WHERE KodProd = ? AND ID_Sel = 1"),
                                   {Variant(kodProd)});
  if (!ofSupplier1 || *ofSupplier1 > 0) return 0;
  DB_Exec(QStringLiteral("INSERT INTO ") + DB_Ident(Price_Table) + QStringLiteral(" (KodProd, ID_Sel) VALUES (?, 1)"),
          {Variant(kodProd)});
  return shownSupplierRows(kodProd);
}

void Price_Delete_Rows(int32_t kodProd) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  DB_Exec(QStringLiteral("DELETE FROM ") + DB_Ident(Price_Table) + QStringLiteral(" WHERE KodProd = ?"),
          {Variant(kodProd)});
}
