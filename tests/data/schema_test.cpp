// The structure of the three bases as data/schema creates them, and the build tool that makes them.
#include "core/util/error.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

using db_fixture::execSql;
using db_fixture::queryRows;

namespace {

QString dbPath(const QString& dir, const QString& file) { return dir + "/DB/" + file; }

// The first cell of the first row. An empty result gives a visible marker, so a comparison fails
// with a readable text and rows[0] is never taken from an empty list.
QString scalar(const QString& path, const QString& sql) {
  const auto rows = queryRows(path, sql);
  return rows.isEmpty() ? QString("<no row>") : rows[0][0];
}

}  // namespace

TEST(Schema, TablesHaveTheirColumnsInOrder) {
  const QString dir = testing_env::newSubDir("bases");
  db_fixture::makeBases(dir);
  struct Case {
    const char* file;
    const char* table;
    QStringList columns;
  };
  // The first fourteen names are the older structure, with the newer nine after them. The lists
  // are compared as a whole, so a column in the wrong place fails as surely as a missing one.
  const QStringList menu{"ID", "Date", "ID_Real", "NameMenu", "BaseName", "NameBl", "Out",
                         "Kol", "KodProd", "Price", "Brutto", "Netto", "SN", "FN",
                         // the nine newer columns, in the order the upgrade adds them
                         "Code_Dish", "Реестр_Код", "Код_Карты", "Код_Калькуляции", "Дата_Утв",
                         "Дата_Сост", "sOut", "Хим_состав", "NumBl"};
  QStringList product{"Код", "Имя", "Имя2", "l72", "Out"};
  // All twelve Список columns come before the twelve Потери columns, not in pairs; with the five
  // leading names this makes 29.
  for (int i = 1; i <= 12; ++i) product << QString("Список%1").arg(i);
  for (int i = 1; i <= 12; ++i) product << QString("Потери%1").arg(i);
  const Case cases[] = {
      {"db101.mdb", "dt101", {"ID", "l1", "l2"}},
      {"db101.mdb", "dt102",
       {"ID", "KodProd", "ID_Sel", "ID_Real", "Kol", "Price", "Nac", "Date", "EdI"}},
      {"db101.mdb", "dt103", {"ID", "l1"}},
      {"db101.mdb", "dt104",
       {"ID", "NumNak", "SubNumNak", "Date", "ID_Sel", "KodProd", "Price", "Kol", "Nac", "EdI"}},
      {"db101.mdb", "dt105", {"ID", "Pref", "Koef"}},
      {"db101.mdb", "Menu", menu},
      {"db101.mdb", "Реестр_Калькуляций",
       {"Код", "Код_Карты", "Дата", "Имя_Карты", "Код_Калькуляции"}},
      {"db011.MDB", "dt010", product},
      {"bl_base.mdb", "Base_ID", {"BD_Table", "BD_Name"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(db_fixture::columnNames(dbPath(dir, c.file), c.table), c.columns) << c.table;
}

// Rows refer to each other by these numbers, so a number once given out must stay retired. The
// newest row is the one to delete, because a plain SQLite integer key would hand exactly that
// number out again.
TEST(Schema, DeletedIdsNeverComeBack) {
  const QString dir = testing_env::newSubDir("bases");
  db_fixture::makeBases(dir);
  const QString calc = dbPath(dir, "db101.mdb");
  struct Case {
    const char* table;
    const char* key;
    const char* insert;  // %1: a running number, for unique values
  };
  const Case cases[] = {
      {"dt101", "ID", "INSERT INTO dt101 (l1) VALUES ('s%1')"},
      {"dt102", "ID", "INSERT INTO dt102 (KodProd, ID_Sel) VALUES (%1, 1)"},
      {"dt103", "ID", "INSERT INTO dt103 (l1) VALUES ('p%1')"},
      {"dt104", "ID", "INSERT INTO dt104 (NumNak) VALUES (%1)"},
      {"dt105", "ID", "INSERT INTO dt105 (Pref, Koef) VALUES ('u%1', 1)"},
      {"Menu", "ID", "INSERT INTO Menu (NameBl) VALUES ('d%1')"},
      {"Реестр_Калькуляций", "Код", "INSERT INTO \"Реестр_Калькуляций\" (Имя_Карты) VALUES ('c%1')"},
  };
  for (const Case& c : cases) {
    const QString t = QString("\"%1\"").arg(c.table);
    execSql(calc, QString(c.insert).arg(1) + ";" + QString(c.insert).arg(2) + ";");
    // Keys 1 and 2 exist at this point and 2 is removed. The next insert must get 3; a key that is
    // merely one above the largest present would be 2 again. Both markers are filled in one call,
    // each wherever it occurs.
    execSql(calc, QString("DELETE FROM %1 WHERE \"%2\" = (SELECT MAX(\"%2\") FROM %1);")
                      .arg(t, c.key));
    execSql(calc, QString(c.insert).arg(3) + ";");
    EXPECT_EQ(scalar(calc, QString("SELECT MAX(\"%1\") FROM %2").arg(c.key, t)), "3") << c.table;
  }
}

TEST(Schema, RecipeTableSqlMakesTextColumnsAndAnIndexOnL1) {
  const QString path = testing_env::tempDir() + "/recipes.db";
  // A name that needs quoting must not break the statement.
  const QString name = "рец \"база\" 1";
  execSql(path, db_fixture::recipeTableSql(name));
  // Inside a quoted SQL name a quote is written twice, so this is the same table as the one named
  // above.
  const auto info = queryRows(path, "PRAGMA table_info(\"рец \"\"база\"\" 1\")");
  ASSERT_EQ(info.size(), 28);
  // The index starts at 0 and the column names at 1, so index 24 is l25, the only INTEGER column
  // among the 28.
  for (int i = 0; i < 28; ++i) {
    EXPECT_EQ(info[i][1], QString("l%1").arg(i + 1));
    EXPECT_EQ(info[i][2], i == 24 ? "INTEGER" : "TEXT") << info[i][1].toStdString();
  }
  const auto rows =
      queryRows(path, "EXPLAIN QUERY PLAN SELECT * FROM \"рец \"\"база\"\" 1\" WHERE l1 = 'x'");
  ASSERT_FALSE(rows.isEmpty());
  // The last column of a plan row is its readable detail. A full scan of the table would not
  // mention an index there, so the check fails if the index on l1 is missing or cannot serve the
  // lookup.
  EXPECT_TRUE(rows.last().last().contains("USING INDEX")) << rows.last().last().toStdString();
  // A second recipe table in the same file gets an index of its own name.
  EXPECT_NO_THROW(execSql(path, db_fixture::recipeTableSql("другая")));
}

TEST(Schema, BuildToolReplacesTheFileOnlyWhenEveryStatementSucceeds) {
  const QString dir = testing_env::tempDir();
  const QString out = dir + "/DB/base.db";
  // The file object is destroyed when the lambda returns, which flushes and closes the script
  // before the build tool reads it.
  auto writeScript = [&](const QString& name, const QByteArray& text) {
    QFile f(dir + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  };
  const QString good = writeScript("good.sql", "CREATE TABLE a (x); INSERT INTO a VALUES (1);");
  const QString bad =
      writeScript("bad.sql", "CREATE TABLE b (x); INSERT INTO missing VALUES (1);");
  // Runs the build tool as a process of its own: the output file first, then the scripts in order.
  // A crash has no meaningful exit code and is returned as -1, so it cannot pass for the 0 of a
  // successful build.
  auto run = [&](const QStringList& scripts) {
    QProcess p;
    p.start(VELTARO_MKBASES, QStringList{out} + scripts);
    EXPECT_TRUE(p.waitForFinished(30000));
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  };

  ASSERT_EQ(run({good}), 0);  // also creates the missing folder
  EXPECT_EQ(scalar(out, "SELECT x FROM a"), "1");

  // Table b is the telltale. The first statement of bad.sql creates it and the second one fails,
  // so finding b in the output would mean that a half-finished build had replaced the earlier
  // file.
  EXPECT_NE(run({good, bad}), 0);
  EXPECT_NE(run({dir + "/no-such.sql"}), 0);
  // The earlier file stays as it was, and no temporary file is left behind.
  EXPECT_EQ(scalar(out, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'b'"), "0");
  EXPECT_EQ(scalar(out, "SELECT COUNT(*) FROM a"), "1");
  // The exact list catches a leftover under whatever name the tool might use for its temporary
  // file.
  EXPECT_EQ(QDir(dir + "/DB").entryList(QDir::Files), QStringList{"base.db"});
}
