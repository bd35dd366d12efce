#pragma once
// Database files for tests, built from data/schema (and data/demo) in a temporary folder.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace db_fixture {
// Builds <dir>/DB/{db101.mdb,db011.MDB,bl_base.mdb} from data/schema (+ extra SQL run after
// the schema on each file), and sets Data_Folder=<dir>, Base_Subfolder="DB" and the default
// file and table names. Existing files of those names are replaced. Each file is built in one
// transaction, so the extra SQL must not begin or commit one of its own. Throws VtError when a
// statement fails; the file whose SQL failed keeps what it held before.
void makeBases(const QString& dir, const QString& calcSql = {}, const QString& prodSql = {},
               const QString& dishSql = {});
// Runs one or more SQL statements on a database file; creates the file when missing.
// Throws VtError with the engine's message when a statement fails.
void execSql(const QString& dbPath, const QString& sql);
// Replaces the file by a costing base whose menu table lacks the nine newer columns
// (Code_Dish, Реестр_Код, Код_Карты, Код_Калькуляции, Дата_Утв, Дата_Сост, sOut, Хим_состав, NumBl)
// and which has no costing register.
void makeOlderCalcBase(const QString& path);
// DB_Init, then DB_Connect(Calc_Base_File, Nakl_Table), DB_Connect(Prod_Base_File, Prod_Table),
// DB_Connect(Dish_Base_File, Bl_Bases_Table).
void connectAll();
// Fills a table with rows and overwrites its root page with garbage: the file's header stays
// intact and the other tables readable, the engine's quick check finds the damage.
void damagePages(const QString& dbPath, const QString& table);
// Another program holding a lock on a database file until it is destroyed: "BEGIN IMMEDIATE"
// (the write lock; others still read) or "BEGIN EXCLUSIVE" (others neither read nor write).
// Throws VtError when the lock cannot be taken.
class Held_Lock {
 public:
  Held_Lock(const QString& dbPath, const char* begin);
  ~Held_Lock();
  Held_Lock(const Held_Lock&) = delete;
  Held_Lock& operator=(const Held_Lock&) = delete;

 private:
  sqlite3* db_ = nullptr;
};
// Whether another program could take the file's write lock now, without waiting.
bool canWriteNow(const QString& dbPath);
// CREATE TABLE with l1..l28 (text; l25 the Yes/No flag) + an index on l1, for one recipe table.
QString recipeTableSql(const QString& tableName);

// Additions.
// The folders of the SQL sources in the source tree.
QString schemaDir();
QString demoDir();
// makeBases with the demo content of data/demo on top of the schema (the same files the build
// puts into the program's data folder), plus extra SQL of the test.
void makeDemoBases(const QString& dir, const QString& calcSql = {}, const QString& prodSql = {},
                   const QString& dishSql = {});
// Every row of a query, each value as text ("" for Null), for quick checks in tests.
QList<QStringList> queryRows(const QString& dbPath, const QString& sql);
// The column names of a table of a database file, in order.
QStringList columnNames(const QString& dbPath, const QString& table);
}  // namespace db_fixture
