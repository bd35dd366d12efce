#include "refdata/id_rows.h"

#include "core/db/db.h"
#include "core/util/error.h"

#include <sqlite3.h>

bool Query_In_Write(const QString& sql, const std::vector<Variant>& params) {
  sqlite3* db = DB_Handle(Current_Base);
  if (db) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &st, nullptr);
    // A schema another copy changed shows at the first step (its values unbound), not before.
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    const bool refused = rc != SQLITE_ROW && rc != SQLITE_DONE;
    const QString cause =
        refused ? DB_Error_Cause(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))) : QString();
    sqlite3_finalize(st);
    if (refused) throw VtError(cause, rc);
  }
  return DB_Query(sql, params);
}

Id_Write Open_Row_By_ID(const QString& table, int32_t id) {
  if (!Query_In_Write(QStringLiteral("SELECT * FROM ") + DB_Ident(table) + QStringLiteral(" WHERE ID = ?"), {Variant(id)}))
    return Id_Write::Unread;
  if (DB_Count() < 1) return Id_Write::Gone;
  DB_MoveFirst();
  return Id_Write::Done;
}

Id_Write Delete_Row_By_ID(const QString& table, int32_t id, const std::function<void()>& alsoDelete) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  DB_Transaction transaction;
  const Id_Write found = Open_Row_By_ID(table, id);
  if (found != Id_Write::Done) return found;
  DB_Delete();  // by the row's own rowid: one row
  if (alsoDelete) alsoDelete();
  transaction.commit();
  return Id_Write::Done;
}
