/*
 * Finds a row by its ID and deletes it in one transaction; a missing row or an exception leaves
 * the function before the commit, so nothing is kept.
 */
#include "refdata/id_rows.h"

#include "core/db/db.h"
#include "core/util/error.h"

void Query_In_Write(const QString& sql, const std::vector<Variant>& params) {
  QString error;
  if (!DB_Query(sql, params, &error)) throw VtError(error);
}

Id_Write Open_Row_By_ID(const QString& table, int32_t id) {
  Query_In_Write(QStringLiteral("SELECT * FROM ") + DB_Ident(table) + QStringLiteral(" WHERE ID = ?"), {Variant(id)});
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
  // Runs before the commit, so an exception thrown here also undoes the deletion above.
  if (alsoDelete) alsoDelete();
  transaction.commit();
  return Id_Write::Done;
}
