#include "refdata/client_table.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "refdata/read_rows.h"

#include <algorithm>

namespace {

QString clientsSql() { return QStringLiteral("SELECT * FROM ") + DB_Ident(Client_Table) + QStringLiteral(" ORDER BY ID"); }

// The reads below run inside Client_Add's write transaction.
bool openClients() {
  DB_Select(QString::fromLatin1(Conn_Calc));
  return Query_In_Write(clientsSql(), {});
}

// Whether the table's key never hands out an ID again; nullopt when that could not be read.
std::optional<bool> keyAutoincrements(const QString& table) {
  if (!Query_In_Write(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                      {Variant(table)}))
    return std::nullopt;
  if (DB_Count() < 1) return false;  // the next query names the table and reports it missing
  DB_MoveFirst();
  return DB_Field(QStringLiteral("sql")).toText().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
}

// The largest value of a column, 0 for none; nullopt when the query failed (reported).
std::optional<int32_t> largest(const QString& table, const QString& column) {
  if (!Query_In_Write(QStringLiteral("SELECT MAX(") + DB_Ident(column) + QStringLiteral(") AS Expr1000 FROM ") +
                          DB_Ident(table),
                      {}))
    return std::nullopt;
  DB_MoveFirst();
  const Variant v = DB_Field(QStringLiteral("Expr1000"));
  return v.isBlank() ? 0 : v.toInt32();
}

// An ID above every supplier the suppliers and price tables know of.
std::optional<int32_t> unusedId() {
  const auto own = largest(Client_Table, QStringLiteral("ID"));
  if (!own) return std::nullopt;
  const auto referred = largest(Price_Table, QStringLiteral("ID_Sel"));
  if (!referred) return std::nullopt;
  return std::max(*own, *referred) + 1;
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

std::optional<int32_t> Client_Add() {
  DB_Select(QString::fromLatin1(Conn_Calc));
  // One transaction, so no other copy adds a supplier between choosing the ID and the insert.
  DB_Transaction transaction;
  const auto autoincrement = keyAutoincrements(Client_Table);
  if (!autoincrement) return std::nullopt;
  std::optional<int32_t> id;
  if (!*autoincrement) {
    id = unusedId();
    if (!id) return std::nullopt;
  }
  if (!openClients()) return std::nullopt;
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
