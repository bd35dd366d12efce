/*
 * Builds SQLite test bases from SQL scripts and reads, changes, locks or damages them through
 * direct sqlite3 connections. makeBases and makeDemoBases both go through build, which hands each
 * list of scripts to buildFile and finally points the program's global folder, file and table
 * names at the result. connectAll relies on those globals, so the bases come first. Except in
 * Held_Lock, a connection lives no longer than the call that opened it, so no lock of the
 * fixture's own outlasts a helper.
 */
#include "tests/support/db_fixture.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace db_fixture {
namespace {

QString readText(const QString& path) {
  // A missing script throws here, so a base is never built from an empty text.
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw VtError("cannot read " + path);
  return QString::fromUtf8(f.readAll());
}

// Runs SQL on an open connection; throws VtError with the engine's message.
void run(sqlite3* db, const QString& what, const QString& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK) return;
  // The message is copied before sqlite3_free releases it. err can stay null on a failure, and
  // then the connection's own last error is used.
  const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
  sqlite3_free(err);
  throw VtError("SQL failed on " + what + ": " + msg);
}

// Opens (creating) a file; test bases need no durability, so nothing waits for the disk.
sqlite3* openRw(const QString& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails. It carries the error text and still
    // has to be closed; it is null only when memory for it ran out.
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString("out of memory");
    sqlite3_close(db);
    throw VtError("cannot open " + path + ": " + msg);
  }
  // This setting belongs to the connection and is not stored in the file, so each call sets it
  // again.
  sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  return db;
}

// The file is written under a temporary name in one transaction and renamed at the end, so a
// failing statement never leaves a half-built base behind under the real name.
void buildFile(const QString& path, const QStringList& sqlTexts) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QString tmp = path + ".part";
  // A .part file left by an interrupted run would otherwise be opened as it is, and its tables
  // would clash with the schema's CREATE statements.
  QFile::remove(tmp);
  sqlite3* db = openRw(tmp);
  try {
    run(db, path, "BEGIN");
    for (const QString& sql : sqlTexts)
      if (!sql.trimmed().isEmpty()) run(db, path, sql);
    run(db, path, "COMMIT");
  } catch (...) {
    // Closing drops the unfinished transaction. It comes before the removal so that the file is no
    // longer open.
    sqlite3_close(db);
    QFile::remove(tmp);
    throw;
  }
  sqlite3_close(db);
  // QFile::rename does not overwrite, so the old base goes first, and only once the new one is
  // complete.
  QFile::remove(path);
  if (!QFile::rename(tmp, path)) throw VtError("cannot rename " + tmp + " to " + path);
}

void setDefaults(const QString& dir) {
  // The names set below must match the files that build writes, or the program would look for
  // other bases.
  Data_Folder = QDir::toNativeSeparators(QDir(dir).absolutePath());
  Base_Subfolder = "DB";
  Calc_Base_File = "db101.mdb";
  Prod_Base_File = "db011.MDB";
  Dish_Base_File = "bl_base.mdb";
  Bl_Bases_Table = "Base_ID";
  Client_Table = "dt101";
  Prod_Table = "dt010";
  Price_Table = "dt102";
  Nakl_Table = "dt104";
  Menu_Table = "Menu";
  EDI_Table = "dt105";
  // Numbering starts at 1, so Field_L[1] is "l1" and Field_L[28] is "l28"; element 0 is left
  // alone.
  for (int i = 1; i <= 28; ++i) Field_L[i] = QString("l%1").arg(i);
}

void build(const QString& dir, bool withDemo, const QString& calcSql, const QString& prodSql,
           const QString& dishSql) {
  const QString db = QDir(dir).filePath("DB");
  const QString s = schemaDir(), d = demoDir();
  QStringList calc{readText(s + "/costing.sql")}, prod{readText(s + "/products.sql")},
      dish{readText(s + "/recipes.sql")};
  if (withDemo) {
    calc << readText(d + "/costing.sql");
    prod << readText(d + "/products.sql");
    dish << readText(d + "/recipes.sql");
  }
  // The test's own SQL goes last, so it can refer to the tables of the schema and to the demo
  // rows.
  calc << calcSql;
  prod << prodSql;
  dish << dishSql;
  buildFile(db + "/db101.mdb", calc);
  buildFile(db + "/db011.MDB", prod);
  buildFile(db + "/bl_base.mdb", dish);
  // Reached only when all three files were built. If the second fails, the first is already
  // replaced but the globals keep their former values.
  setDefaults(dir);
}

}  // namespace

QString schemaDir() { return QStringLiteral(VELTARO_SOURCE_DIR "/data/schema"); }
QString demoDir() { return QStringLiteral(VELTARO_SOURCE_DIR "/data/demo"); }

void makeBases(const QString& dir, const QString& calcSql, const QString& prodSql,
               const QString& dishSql) {
  build(dir, false, calcSql, prodSql, dishSql);
}

void makeDemoBases(const QString& dir, const QString& calcSql, const QString& prodSql,
                   const QString& dishSql) {
  build(dir, true, calcSql, prodSql, dishSql);
}

// No transaction is opened here: when a later statement fails, the earlier ones stay written
// unless the SQL has its own BEGIN.
void execSql(const QString& dbPath, const QString& sql) {
  sqlite3* db = openRw(dbPath);
  try {
    run(db, dbPath, sql);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
}

Held_Lock::Held_Lock(const QString& dbPath, const char* begin) : db_(openRw(dbPath)) {
  try {
    run(db_, dbPath, QString::fromLatin1(begin));
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the connection is
    // closed here.
    sqlite3_close(db_);
    throw;
  }
}

Held_Lock::~Held_Lock() {
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
}

bool canWriteNow(const QString& dbPath) {
  sqlite3* db = openRw(dbPath);
  // A new connection has no busy timeout, so a held lock makes this fail at once. The ROLLBACK
  // after it frees the lock if it was taken, and otherwise fails harmlessly.
  const bool taken = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return taken;
}

QList<QStringList> queryRows(const QString& dbPath, const QString& sql) {
  sqlite3* db = nullptr;
  // Opened read-only, so a wrong path throws instead of creating an empty file.
  if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    throw VtError("cannot open " + dbPath);
  }
  sqlite3_stmt* st = nullptr;
  // Only the first statement of the text is compiled and run.
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    throw VtError("SQL failed on " + dbPath + ": " + msg);
  }
  QList<QStringList> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    QStringList row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      // SQLite does the conversion to text, so a REAL 15 arrives as "15.0", and expected values in
      // tests have to be written that way.
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      row << (t ? QString::fromUtf8(t) : QString());
    }
    rows << row;
  }
  // Taken before finalize and close, after which the connection can no longer be asked.
  const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (rc != SQLITE_DONE) throw VtError("SQL failed on " + dbPath + ": " + msg);
  return rows;
}

QStringList columnNames(const QString& dbPath, const QString& table) {
  QStringList names;
  // Field 1 of a table_info row is the column name. An unknown table gives no rows, hence an empty
  // list.
  for (const QStringList& row : queryRows(dbPath, "PRAGMA table_info(" + DB_Ident(table) + ")")) names << row.value(1);
  return names;
}

void makeOlderCalcBase(const QString& path) {
  // The current schema with the register dropped and the menu table as it was before the
  // columns of the costing register, the nutrient summary and the dish numbers came.
  const QString older = R"(
DROP TABLE "Реестр_Калькуляций";
DROP TABLE "Menu";
CREATE TABLE "Menu" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Date" TEXT,
  "ID_Real" INTEGER,
  "NameMenu" TEXT,
  "BaseName" TEXT,
  "NameBl" TEXT,
  "Out" REAL,
  "Kol" REAL,
  "KodProd" INTEGER,
  "Price" REAL,
  "Brutto" REAL,
  "Netto" REAL,
  "SN" TEXT,
  "FN" TEXT
);
)";
  // Both scripts run in one transaction, the second altering what the first has just created.
  buildFile(path, {readText(schemaDir() + "/costing.sql"), older});
}

void damagePages(const QString& dbPath, const QString& table) {
  sqlite3* db = openRw(dbPath);
  // Rows with a long text in every text column: the table then owns pages of its own.
  QStringList texts;
  sqlite3_stmt* cols = nullptr;
  const QByteArray t = table.toUtf8();
  sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?) WHERE type LIKE '%TEXT%'", -1, &cols, nullptr);
  sqlite3_bind_text(cols, 1, t.constData(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(cols) == SQLITE_ROW)
    texts << DB_Ident(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cols, 0))));
  sqlite3_finalize(cols);
  QString sql = QStringLiteral("BEGIN;");
  for (int i = 0; i < 400; ++i) sql += QStringLiteral("INSERT INTO %1 DEFAULT VALUES;").arg(DB_Ident(table));
  // Each text is 100 two-byte letters, so 400 rows hold at least 80,000 bytes per text column,
  // more than SQLite's largest page of 65,536. The table therefore spreads over several pages.
  for (const QString& c : texts) sql += QStringLiteral("UPDATE %1 SET %2 = '%3';").arg(DB_Ident(table), c, QString(100, u'ж'));
  run(db, dbPath, sql + QStringLiteral("COMMIT;"));
  sqlite3_close(db);
  const QList<QStringList> root =
      queryRows(dbPath, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(table));
  const int page = root.isEmpty() ? 0 : root[0][0].toInt();
  const int pageSize = queryRows(dbPath, QStringLiteral("PRAGMA page_size"))[0][0].toInt();
  // Page 1 holds the file header and the list of tables, and 0 means the table was not found.
  // Overwriting either place would not damage just this table.
  if (page < 2) throw VtError("no page of its own for " + table);
  QFile f(dbPath);
  // Pages count from 1: with 4096-byte pages, page 5 starts at byte 16384. The cast keeps the
  // product from overflowing int.
  if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * pageSize) ||
      f.write(QByteArray(pageSize, '\xA5')) != pageSize)
    throw VtError("cannot damage " + dbPath);
}

void connectAll() {
  DB_Init();
  DB_Connect(Calc_Base_File, Nakl_Table);
  DB_Connect(Prod_Base_File, Prod_Table);
  DB_Connect(Dish_Base_File, Bl_Bases_Table);
}

QString recipeTableSql(const QString& tableName) {
  QString sql = readText(schemaDir() + "/recipe_table.sql");
  // Index names share one namespace per database, so the index takes its name from the table.
  // DB_Ident is applied after the suffix is added, which keeps the whole name one identifier.
  sql.replace("@INDEX@", DB_Ident(tableName + "_l1"));
  sql.replace("@TABLE@", DB_Ident(tableName));
  return sql;
}

}  // namespace db_fixture
