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

// The supplier rows of the product that join an existing supplier and unit (the rows the price
// grid can show), as a query of the columns given.
QString shownRowsSql(const QString& select) {
  return select + QStringLiteral(" FROM ") + DB_Ident(Price_Table) + QStringLiteral(" AS P JOIN ") +
         DB_Ident(Client_Table) + QStringLiteral(" AS C ON C.ID = P.ID_Sel JOIN ") + DB_Ident(EDI_Table) +
         QStringLiteral(" AS E ON E.ID = P.EdI WHERE P.KodProd = ?");
}

int32_t shownSupplierRows(int32_t kodProd) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  return countOf(shownRowsSql(QStringLiteral("SELECT COUNT(*) AS n")), {Variant(kodProd)}).value_or(0);
}

}  // namespace

int32_t Price_Add_Default_Supplier_Row(int32_t kodProd) {
  const int32_t shown = shownSupplierRows(kodProd);
  if (shown > 0) return shown;  // the usual case: nothing to add, no lock taken
  {
    // The look-up that decides and the insert in one write transaction, so of two copies showing
    // the product at once the second sees the first one's row.
    DB_Transaction hold;
    const QString price = DB_Ident(Price_Table);
    DB_Exec(QStringLiteral("INSERT INTO ") + price + QStringLiteral(" (KodProd, ID_Sel) SELECT ?, ? WHERE NOT EXISTS (") +
                shownRowsSql(QStringLiteral("SELECT 1")) + QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM ") + price +
                QStringLiteral(" WHERE KodProd = ? AND ID_Sel = ?)"),
            {Variant(kodProd), Variant(kDefault_Supplier), Variant(kodProd), Variant(kodProd), Variant(kDefault_Supplier)});
    hold.commit();
  }
  return shownSupplierRows(kodProd);
}

void Price_Delete_Rows(int32_t kodProd) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  DB_Exec(QStringLiteral("DELETE FROM ") + DB_Ident(Price_Table) + QStringLiteral(" WHERE KodProd = ?"),
          {Variant(kodProd)});
}
