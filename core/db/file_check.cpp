#include "core/db/db.h"

#include <sqlite3.h>

QString DB_Quick_Check(const QString& connection) {
  sqlite3* db = DB_Handle(connection);
  if (!db) return QStringLiteral("Нет такого подключения к базе");
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA main.quick_check(1)", -1, &st, nullptr);
  QString answer;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  const QString engine = QString::fromUtf8(sqlite3_errmsg(db));
  const int code = sqlite3_extended_errcode(db);
  sqlite3_finalize(st);
  if (rc == SQLITE_ROW) {
    if (answer == QLatin1String("ok")) return QString();
    // The check names pages and cells; what the user needs is that the file is damaged.
    return DB_Error_Cause(SQLITE_CORRUPT, answer);
  }
  return DB_Error_Cause(code, engine);
}
