#include "refdata/client_table.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "refdata/read_rows.h"

#include <algorithm>

namespace {

QString clientsSql() { return QStringLiteral("SELECT * FROM ") + DB_Ident(Client_Table) + QStringLiteral(" ORDER BY ID"); }

// The reads below run inside Client_Add's write transaction.
void openClients() {
  DB_Select(QString::fromLatin1(Conn_Calc));
  Query_In_Write(clientsSql(), {});
}

// Whether the table's key never hands out an ID again.
bool keyAutoincrements(const QString& table) {
  Query_In_Write(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                 {Variant(table)});
  if (DB_Count() < 1) return false;  // the next query names the table and reports it missing
  DB_MoveFirst();
  return DB_Field(QStringLiteral("sql")).toText().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
}

// The largest value of a column, 0 for none.
int32_t largest(const QString& table, const QString& column) {
  Query_In_Write(QStringLiteral("SELECT MAX(") + DB_Ident(column) + QStringLiteral(") AS Expr1000 FROM ") +
                     DB_Ident(table),
                 {});
  DB_MoveFirst();
  const Variant v = DB_Field(QStringLiteral("Expr1000"));
  return v.isBlank() ? 0 : v.toInt32();
}

// An ID above every supplier the suppliers and price tables know of.
int32_t unusedId() {
  return std::max(largest(Client_Table, QStringLiteral("ID")), largest(Price_Table, QStringLiteral("ID_Sel"))) + 1;
}

}  // namespace

std::optional<std::vector<Client_Row>> Load_Clients() {
  DB_Select(QString::fromLatin1(Conn_Calc));
  std::vector<Client_Row> rows;
  if (!Read_Rows(clientsSql(), {}, [&] {
        rows.push_back({DB_Field(QStringLiteral("ID")).toInt32(), DB_Field(QStringLiteral("l1")),
                        DB_Field(QStringLiteral("l2"))});
      }))
    return std::nullopt;
  return rows;
}

int32_t Client_Add() {
  DB_Select(QString::fromLatin1(Conn_Calc));
  // One transaction, so no other copy adds a supplier between choosing the ID and the insert.
  DB_Transaction transaction;
  std::optional<int32_t> id;
  if (!keyAutoincrements(Client_Table)) id = unusedId();
  openClients();
  DB_AddNew();
  if (id) DB_Set_Field(QStringLiteral("ID"), Variant(*id));
  DB_Update();
  // The added row is the last of the record set, read back with the ID its insert gave it.
  DB_MoveLast();
  const int32_t added = DB_Field(QStringLiteral("ID")).toInt32();
  transaction.commit();
  return added;
}

std::optional<int32_t> Client_Priced_Products(int32_t id) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  if (!DB_Query(QStringLiteral("SELECT COUNT(DISTINCT KodProd) AS n FROM ") + DB_Ident(Price_Table) +
                    QStringLiteral(" WHERE ID_Sel = ?"),
                {Variant(id)}) ||
      DB_Count() < 1)
    return std::nullopt;
  DB_MoveFirst();
  return DB_Field(QStringLiteral("n")).toInt32();
}

Id_Write Client_Delete(int32_t id) {
  return Delete_Row_By_ID(Client_Table, id, [id] {
    DB_Exec(QStringLiteral("DELETE FROM ") + DB_Ident(Price_Table) + QStringLiteral(" WHERE ID_Sel = ?"), {Variant(id)});
  });
}
