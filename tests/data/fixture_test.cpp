// The test fixture that other tests build their bases with.
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/error.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using db_fixture::queryRows;

namespace {
// The newer columns of Menu. The older costing base must have none of them and a base made from
// the schema all nine; their order plays no part here, because each name is looked up on its own.
const QStringList kNewerMenuColumns{"Code_Dish", "Реестр_Код", "Код_Карты", "Код_Калькуляции",
                                    "Дата_Утв", "Дата_Сост", "sOut", "Хим_состав", "NumBl"};
}

// The three scripts go to the costing, product and dish base in that order. Each one inserts into
// a table of its own base, so a script run on the wrong file would throw or leave its row missing
// below. The dish script has to create t1 itself before it fills it.
TEST(DbFixture, MakeBasesRunsEachExtraScriptOnItsOwnFileAndSetsThePaths) {
  const QString dir = testing_env::newSubDir("bases");
  db_fixture::makeBases(dir, "INSERT INTO dt103 (l1) VALUES ('Точка');",
                        "INSERT INTO dt010 (Код, Имя) VALUES (7, 'Соль');",
                        "INSERT INTO Base_ID VALUES ('t1', 'База');" +
                            db_fixture::recipeTableSql("t1") +
                            "INSERT INTO t1 (l1, l15) VALUES ('Чай', 'bld0001');");
  EXPECT_EQ(Data_Folder, QDir::toNativeSeparators(QDir(dir).absolutePath()));
  EXPECT_EQ(Base_Subfolder, "DB");
  EXPECT_EQ(Calc_Base_File, "db101.mdb");
  EXPECT_EQ(Prod_Base_File, "db011.MDB");
  EXPECT_EQ(Dish_Base_File, "bl_base.mdb");
  EXPECT_EQ(Prod_Table, "dt010");
  EXPECT_EQ(Nakl_Table, "dt104");
  EXPECT_EQ(Bl_Bases_Table, "Base_ID");
  // Field_L is indexed by the column's own number, with no shift by one: index 28 gives l28.
  EXPECT_EQ(Field_L[28], "l28");
  const QString calc = config::basePath(Calc_Base_File);
  const QString prod = config::basePath(Prod_Base_File);
  const QString dish = config::basePath(Dish_Base_File);
  EXPECT_EQ(queryRows(calc, "SELECT l1 FROM dt103"), QList<QStringList>{{"Точка"}});
  EXPECT_EQ(queryRows(prod, "SELECT Имя FROM dt010 WHERE Код = 7"), QList<QStringList>{{"Соль"}});
  EXPECT_EQ(queryRows(dish, "SELECT l1 FROM t1"), QList<QStringList>{{"Чай"}});
  // No leftovers of the build beside the bases.
  EXPECT_EQ(QDir(dir + "/DB").entryList(QDir::Files, QDir::Name),
            (QStringList{"bl_base.mdb", "db011.MDB", "db101.mdb"}));
}

TEST(DbFixture, MakeBasesReplacesEarlierFilesAndFailsLoudly) {
  const QString dir = testing_env::newSubDir("bases");
  const QString row = "INSERT INTO dt101 (l1) VALUES ('Поставщик');";
  db_fixture::makeBases(dir, row);
  db_fixture::makeBases(dir, row);
  // The same row went in twice, so a count of 1 shows the second build started from a new file;
  // appending would give 2.
  EXPECT_EQ(queryRows(dir + "/DB/db101.mdb", "SELECT COUNT(*) FROM dt101")[0][0], "1");

  // A failing extra script throws and keeps the earlier file.
  EXPECT_THROW(db_fixture::makeBases(dir, "INSERT INTO no_such_table VALUES (1);"), VtError);
  EXPECT_EQ(queryRows(dir + "/DB/db101.mdb", "SELECT COUNT(*) FROM dt101")[0][0], "1");
  EXPECT_FALSE(QFile::exists(dir + "/DB/db101.mdb.part"));

  const QString other = testing_env::tempDir() + "/new.db";
  db_fixture::execSql(other, "CREATE TABLE x (a);");  // creates the file
  // The file exists by now, so the exception can only come from the misspelt statement.
  EXPECT_THROW(db_fixture::execSql(other, "SELEC 1"), VtError);
}

TEST(DbFixture, ConnectAllOpensTheThreeBasesInTheirOrder) {
  db_fixture::makeDemoBases(testing_env::newSubDir("demo"));
  db_fixture::connectAll();
  struct Case {
    const char* conn;
    const char* sql;
    int count;
  };
  // The counts belong to the rows of the demo bases; adding a demo sale point, product or recipe
  // table means changing them here too.
  const Case cases[] = {{Conn_Calc, "SELECT * FROM dt103", 3},
                        {Conn_Prod, "SELECT * FROM dt010", 40},
                        {Conn_Dish, "SELECT * FROM Base_ID", 2}};
  for (const Case& c : cases) {
    DB_Select(c.conn);
    ASSERT_TRUE(DB_Query(c.sql)) << c.sql;
    EXPECT_EQ(DB_Count(), c.count) << c.sql;
  }
  EXPECT_EQ(Get_Base_Name("bl_diet"), "Диетическое питание");
  // The loop ended on Conn_Dish, and looking up the name must leave that base current.
  EXPECT_EQ(Current_Base, config::basePath(Dish_Base_File));
}

TEST(DbFixture, OlderCostingBaseLacksTheNewerColumnsAndTheRegister) {
  db_fixture::makeBases(testing_env::newSubDir("bases"));
  struct Case {
    bool older;
    bool expectNewer;
  };
  // The order of the two passes matters: the complete base is checked first, then the same file is
  // turned into the older form in place. This has to happen before connectAll opens it.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    if (c.older) db_fixture::makeOlderCalcBase(config::basePath(Calc_Base_File));
    db_fixture::connectAll();
    DB_Select(Conn_Calc);
    ASSERT_TRUE(DB_Query("SELECT * FROM Menu"));
    for (const QString& f : kNewerMenuColumns) EXPECT_EQ(flExist(f), c.expectNewer) << f.toStdString();
    for (const char* f : {"ID", "Date", "ID_Real", "NameMenu", "BaseName", "NameBl", "Out", "Kol",
                          "KodProd", "Price", "Brutto", "Netto", "SN", "FN"})
      EXPECT_TRUE(flExist(f)) << f;
    EXPECT_EQ(tbExist("Реестр_Калькуляций"), c.expectNewer);
    for (const char* t : {"dt101", "dt102", "dt103", "dt104", "dt105"}) EXPECT_TRUE(tbExist(t)) << t;
    // Resets the layer between the passes, so that the second connectAll starts afresh on the
    // reworked file.
    DB_Reset();
  }
}
