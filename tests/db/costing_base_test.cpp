// The structure upgrade of the costing base and the costing register queries.
#include "core/db/costing_base.h"
#include "core/util/error.h"
#include "tests/db/db_test_util.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sqlite3.h>

using namespace dbtest;

namespace {

// In the order the upgrade adds them. The tests append this list to kOldColumns and compare the
// order as well, so it must not be sorted.
const QStringList kNewColumns = {"Code_Dish", "Реестр_Код", "Код_Карты", "Код_Калькуляции",
                                 "Дата_Утв",  "Дата_Сост",  "sOut",      "Хим_состав", "NumBl"};
// Fourteen columns, numbered 0 to 13 by SQLite; this is why the newer ones are read with cid >=
// 14.
const QStringList kOldColumns = {"ID",      "Date",  "ID_Real", "NameMenu", "BaseName", "NameBl", "Out",
                                 "Kol",     "KodProd", "Price", "Brutto",   "Netto",    "SN",     "FN"};

// Includes the SQL text of each object, so an added column shows up as well as a new table or
// index. Sorting by name keeps two snapshots comparable.
QList<QStringList> schemaOf(const QString& path) {
  return db_fixture::queryRows(path, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
}

// The register's indexes: name and columns in order.
QList<QStringList> registerIndexes(const QString& path) {
  // The second function takes its index name from the first, which gives one row per indexed
  // column; grouping folds them back into one row per index, such as "Имя_Карты,Дата,Код".
  return db_fixture::queryRows(path,
                               "SELECT il.name, group_concat(ii.name, ',') FROM pragma_index_list('Реестр_Калькуляций') il, "
                               "pragma_index_info(il.name) ii GROUP BY il.name ORDER BY il.name");
}

// Brings a base made from the schema to the state before the register had indexes. It ends in a
// semicolon, so a test can append further statements.
const QString kDropRegisterIndexes =
    "DROP INDEX \"Реестр_Калькуляций_Имя_Карты\"; DROP INDEX \"Реестр_Калькуляций_Код_Карты\";";

class Structure : public Bases {};

TEST_F(Structure, OlderBaseGetsTheColumnsAndTheRegister) {
  make();
  db_fixture::makeOlderCalcBase(calcPath());
  connect();
  // Makes sure the register is really absent, since otherwise the checks after the upgrade would
  // prove nothing about its creation.
  ASSERT_FALSE(tbExistIn(Conn_Calc, Reestr_Table));
  Check_Base_Struct();  // no dialog expected
  EXPECT_EQ(columnNames(calcPath(), "Menu"), kOldColumns + kNewColumns);
  const auto types = db_fixture::queryRows(calcPath(), "SELECT name, type FROM pragma_table_info('Menu') WHERE cid >= 14");
  EXPECT_EQ(types, QList<QStringList>({{"Code_Dish", "TEXT"},
                                       {"Реестр_Код", "INTEGER"},
                                       {"Код_Карты", "INTEGER"},
                                       {"Код_Калькуляции", "INTEGER"},
                                       {"Дата_Утв", "TEXT"},
                                       {"Дата_Сост", "TEXT"},
                                       {"sOut", "TEXT"},
                                       {"Хим_состав", "TEXT"},
                                       {"NumBl", "INTEGER"}}));
  EXPECT_EQ(columnNames(calcPath(), Reestr_Table),
            QStringList({"Код", "Код_Карты", "Дата", "Имя_Карты", "Код_Калькуляции"}));
  EXPECT_EQ(Current_Base, calcPath());
  // Of the costing tables only dt103 consists of exactly these two columns, so the names are
  // enough to recognise it.
  EXPECT_EQ(DB_Field_Names(), QStringList({"ID", "l1"})) << "the sale points are the record set";
  // An empty register gives 0, not an error, so that adding one yields 1 as the first card number.
  EXPECT_EQ(Max_Kod_Karty(), 0);

  // The upgraded file and a base made from the schema agree on every column and key.
  const QString fresh = testing_env::newSubDir("fresh");
  db_fixture::makeBases(fresh);
  const QString freshCalc = QDir(fresh).filePath("DB/db101.mdb");
  for (const char* table : {"Menu", "Реестр_Калькуляций"}) {
    const QString sql = QString("SELECT name, type, \"notnull\", pk FROM pragma_table_info('%1')").arg(table);
    EXPECT_EQ(db_fixture::queryRows(calcPath(), sql), db_fixture::queryRows(freshCalc, sql)) << table;
  }
  const QString autoinc = "SELECT count(*) FROM sqlite_master WHERE name = 'Реестр_Калькуляций' AND sql LIKE '%AUTOINCREMENT%'";
  EXPECT_EQ(db_fixture::queryRows(calcPath(), autoinc)[0][0], "1");
  EXPECT_EQ(registerIndexes(calcPath()), QList<QStringList>({{"Реестр_Калькуляций_Имя_Карты", "Имя_Карты,Дата,Код"},
                                                             {"Реестр_Калькуляций_Код_Карты", "Код_Карты"}}));
  EXPECT_EQ(registerIndexes(calcPath()), registerIndexes(freshCalc));

  // A second start changes nothing.
  const auto before = schemaOf(calcPath());
  Check_Base_Struct();
  EXPECT_EQ(schemaOf(calcPath()), before);
}

TEST_F(Structure, UpToDateBaseIsLeftAlone) {
  make();
  // The snapshot is taken before connecting, so a change made by opening the bases would be
  // noticed as well as one made by the check.
  const auto before = schemaOf(calcPath());
  connect();
  Check_Base_Struct();
  EXPECT_EQ(schemaOf(calcPath()), before);
}

TEST_F(Structure, RegisterIndexesAreAddedAndAnExistingOneIsKept) {
  // One index is missing altogether. The other carries the expected name but covers the card
  // number and the date, not the card number alone. The check goes by name: it creates the first
  // and leaves the second with its own columns.
  make(kDropRegisterIndexes +
       "CREATE INDEX \"Реестр_Калькуляций_Код_Карты\" ON \"Реестр_Калькуляций\" (\"Код_Карты\", \"Дата\");");
  connect();
  Check_Base_Struct();
  EXPECT_EQ(registerIndexes(calcPath()), QList<QStringList>({{"Реестр_Калькуляций_Имя_Карты", "Имя_Карты,Дата,Код"},
                                                             {"Реестр_Калькуляций_Код_Карты", "Код_Карты,Дата"}}));
}

// The indexes only make the register queries faster, so failing to create them must neither raise
// a dialog nor stop the work. The queries below have to give the right answers without them.
TEST_F(Structure, BaseThatCannotTakeTheIndexesWorksAsBefore) {
  make(kDropRegisterIndexes +
       "INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\",\"Дата\",\"Имя_Карты\",\"Код_Калькуляции\") "
       "VALUES (3, '2024-03-01T10:00:00', 'Борщ', 1);");
  connect();
  // Another program is writing the base all the while.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(calcPath().toUtf8().constData(), &other), SQLITE_OK);
  // An immediate transaction reserves the right to write while others can still read. Creating an
  // index is therefore refused, but the register queries go on working.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Check_Base_Struct();  // no dialog expected
  EXPECT_EQ(Max_Kod_Karty(), 3);
  Open_Reestr("Борщ", true);
  EXPECT_EQ(DB_Count(), 1);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(registerIndexes(calcPath()).isEmpty());
}

TEST_F(Structure, OnlyTheMissingColumnsAreAddedInOrder) {
  make();
  db_fixture::makeOlderCalcBase(calcPath());
  // Two of the nine are added by hand, in the reverse of their usual order. SQLite appends a new
  // column at the end, so these two stay in front as they are and the remaining seven follow in
  // the order of the list.
  db_fixture::execSql(calcPath(), "ALTER TABLE Menu ADD COLUMN sOut TEXT; ALTER TABLE Menu ADD COLUMN Code_Dish TEXT;");
  connect();
  Check_Base_Struct();
  EXPECT_EQ(columnNames(calcPath(), "Menu"),
            kOldColumns + QStringList({"sOut", "Code_Dish", "Реестр_Код", "Код_Карты", "Код_Калькуляции", "Дата_Утв",
                                       "Дата_Сост", "Хим_состав", "NumBl"}));
}

TEST_F(Structure, MissingMenuTableIsReportedOnce) {
  make("DROP TABLE Menu;");
  connect();
  // One message for the missing table, not one for each of the nine columns that cannot be added
  // to it.
  const QString text = expectLayerMessage([] { Check_Base_Struct(); });
  EXPECT_EQ(text, QStringLiteral("В базе нет таблицы Menu"));
  EXPECT_TRUE(tbExistIn(Conn_Calc, Reestr_Table));
}

TEST_F(Structure, TableInUseGivesTheExclusiveAccessReport) {
  make();
  db_fixture::makeOlderCalcBase(calcPath());
  connect();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(calcPath().toUtf8().constData(), &other), SQLITE_OK);
  // An exclusive transaction holds the file for this connection alone, so the layer cannot alter
  // Menu. Two reports are expected: the request to close other programs, then the general one
  // naming the function that failed.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  DB_Select(Conn_Calc);
  const auto shown = expectMessages(2, [] { Create_New_Fields("sOut", "Menu", Field_Type::Text, false); });
  // The lock is released before the assertions: a failed ASSERT leaves the test at once and would
  // otherwise leave the base locked, and the column check at the end has to read the file.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text,
            "Не удалось получить монопольный доступ к базе!\rЗакройте все программы, использующие базы программы и "
            "повторите попытку\r\r\rКод: 0");
  EXPECT_EQ(shown[0].title, "Велтаро");
  EXPECT_TRUE(shown[1].text.startsWith("Ошибка выполнения функции\r")) << shown[1].text.toStdString();
  EXPECT_TRUE(shown[1].text.endsWith("\rРабота_с_БД_Новая\rCreate_New_Fields\rКод: 0"));
  EXPECT_FALSE(columnNames(calcPath(), "Menu").contains("sOut"));
}

TEST_F(Structure, FailuresOfFieldAndTableCreationAreReported) {
  make();
  connect();
  DB_Select(Conn_Calc);
  // A column that exists already (the engine folds Latin letters): its error in the user's words;
  // the column is there, so one report.
  const auto dup = expectMessages(1, [] { Create_New_Fields("SOUT", "Menu", Field_Type::Text, false); });
  // The report repeats the field name as the caller spelled it, SOUT, although the column is
  // stored as sOut.
  EXPECT_EQ(dup[0].text,
            "Ошибка выполнения функции\rВ таблице уже есть поле SOUT\r1\rРабота_с_БД_Новая\rCreate_New_Fields\rКод: 0");
  // A table that does not exist: every step reports.
  expectMessages(3, [] { Create_New_Fields("x", "NoTable", Field_Type::Long, false); });
  // The register exists already.
  const auto reg = expectMessages(1, [] { Create_Table_Reg(); });
  EXPECT_EQ(reg[0].text, "В базе уже есть таблица \"Реестр_Калькуляций\"\rРабота_с_БД_Новая\rCreate_Table_Reg\rКод: 1");
  // A view of the register's name, which the table check does not see.
  DB_Exec("DROP TABLE \"Реестр_Калькуляций\"; CREATE VIEW \"Реестр_Калькуляций\" AS SELECT 1 AS a");
  // The check finds no table of that name and tries to create the register. The engine refuses,
  // because tables and views share one set of names, and that refusal must reach the user as a
  // single message.
  const auto view = expectMessages(1, [] { Check_Base_Struct(); });
  EXPECT_TRUE(view[0].text.startsWith("В базе уже есть представление ")) << view[0].text.toStdString();
  // A name with a quote is one column, not SQL.
  Create_New_Fields("a\"b", "Menu", Field_Type::None, true);
  // The quote has to arrive as part of the stored name.
  EXPECT_TRUE(columnNames(calcPath(), "Menu").contains("a\"b"));
}

// Two copies started on one older base at once: each decides under the base's write lock what
// is still missing, so what the other has just added is no error and neither shows a box; the
// base ends as one copy alone leaves it. Several rounds, each copy a process of its own. A third
// program writes the base while both start, so both have read the old structure and wait to
// change it when it lets go: the two upgrades meet every time.
TEST_F(Structure, TwoCopiesUpgradingOneOlderBaseAtOnceShowNothing) {
  const QString child = QCoreApplication::applicationDirPath() + "/db_upgrade_child";
  ASSERT_TRUE(QFileInfo(child).isExecutable()) << child.toStdString();
  make();
  db_fixture::makeOlderCalcBase(calcPath());
  connect();
  Check_Base_Struct();
  const auto upgraded = schemaOf(calcPath());
  DB_Reset();
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    db_fixture::makeOlderCalcBase(calcPath());
    QProcess copies[2];
    for (QProcess& copy : copies) copy.start(child, {Data_Folder});
    for (QProcess& copy : copies) {
      while (!copy.canReadLine()) ASSERT_TRUE(copy.waitForReadyRead(10000)) << copy.readAllStandardError().toStdString();
      ASSERT_EQ(copy.readLine().trimmed(), "ready");
    }
    {
      db_fixture::Held_Lock writing(calcPath(), "BEGIN IMMEDIATE");
      for (QProcess& copy : copies) {
        copy.write("go\n");
        ASSERT_TRUE(copy.waitForBytesWritten(10000));
      }
      // Well within the copies' two seconds of waiting for the lock.
      QThread::msleep(250);
    }
    for (QProcess& copy : copies) {
      ASSERT_TRUE(copy.waitForFinished(10000));
      EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
    }
    EXPECT_EQ(schemaOf(calcPath()), upgraded);
  }
}

// A real failure of the upgrade is reported once the base is let go: while its box stands,
// another program can take the write lock at once; what could be added has been.
TEST_F(Structure, AFailureOfTheUpgradeIsReportedAfterTheBaseIsLetGo) {
  make();
  db_fixture::makeOlderCalcBase(calcPath());
  db_fixture::execSql(calcPath(), "CREATE VIEW \"Реестр_Калькуляций\" AS SELECT 1 AS a");
  connect();
  bool otherCouldWrite = false;
  dlg::testing::queueAnswer([&](const dlg::Shown&) {
    otherCouldWrite = db_fixture::canWriteNow(calcPath());
    return dlg::Answer::Ok;
  });
  Check_Base_Struct();
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_TRUE(dlg::testing::shown()[0].text.startsWith("В базе уже есть представление "));
  EXPECT_TRUE(otherCouldWrite);
  EXPECT_EQ(columnNames(calcPath(), "Menu"), kOldColumns + kNewColumns);
}

class Register : public Bases {
 protected:
  // The base class goes first, because make builds in the folder it sets. The rows get the codes 1
  // to 4 in the order written. Their dates run differently, from oldest to newest 4, 2, 3, 1, so
  // ordering by code and ordering by date can be told apart.
  void SetUp() override {
    Bases::SetUp();
    make(R"(
INSERT INTO "Реестр_Калькуляций" ("Код_Карты","Дата","Имя_Карты","Код_Калькуляции") VALUES
  (3, '2024-03-01T10:00:00', 'Борщ', 2),
  (7, '2024-01-05T09:00:00', 'Д''Артаньян', 1),
  (3, '2024-02-01T10:00:00', 'Борщ', 1),
  (5, '2024-01-01T08:00:00', 'Каша', 1);
)");
    connect();
  }
  // Reads one column from the current record to the end. The walk leaves the record set past its
  // last row, so each call needs a freshly opened one. The count is taken once, before the first
  // move.
  QStringList column(const QString& name) {
    QStringList out;
    for (int i = 0, n = DB_Count(); i < n; ++i, DB_MoveNext()) out << DB_Field(name).toText();
    return out;
  }
};

TEST_F(Register, OpenReestrSelectsAndOrders) {
  // Another connection is selected on purpose: Open_Reestr has to switch to the costing base by
  // itself.
  DB_Select(Conn_Prod);
  Open_Reestr("", false);
  EXPECT_EQ(Current_Base, calcPath());
  EXPECT_EQ(column("Код"), QStringList({"1", "2", "3", "4"}));
  // An empty name selects the whole register. The second argument chooses the order: false goes by
  // code, true by date, which gives 4, 2, 3, 1 for the rows above.
  Open_Reestr("", true);
  EXPECT_EQ(column("Код"), QStringList({"4", "2", "3", "1"}));
  Open_Reestr("Борщ", false);
  EXPECT_EQ(column("Код"), QStringList({"1", "3"}));
  Open_Reestr("Борщ", true);
  // By date the calculation of February comes before that of March, although it has the higher
  // code.
  EXPECT_EQ(column("Код_Калькуляции"), QStringList({"1", "2"}));
  Open_Reestr("Д'Артаньян", true);
  EXPECT_EQ(column("Код_Карты"), QStringList({"7"}));
  Open_Reestr("Щи", true);
  EXPECT_EQ(Current_Position, -1);
  EXPECT_EQ(DB_Count(), 0);
  // The text is compared as a card name and matches nothing. If it became part of the SQL, its
  // condition would hold for all four rows.
  Open_Reestr("' OR 1=1 --", false);
  EXPECT_EQ(DB_Count(), 0);
}

TEST_F(Register, MaxCardNumber) {
  EXPECT_EQ(Max_Kod_Karty(), 7);
  // Numbers typed by hand as text, or with a fraction, are not card numbers.
  DB_Exec("INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\", \"Имя_Карты\") VALUES ('abc', 'текст'), "
          "(9.5, 'дробь'), (8.0, 'целое')");
  EXPECT_EQ(Max_Kod_Karty(), 8);
  DB_Exec("INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\", \"Имя_Карты\") VALUES (3000000000, 'большой')");
  EXPECT_THROW(Max_Kod_Karty(), VtError);
  DB_Exec("DELETE FROM \"Реестр_Калькуляций\"");
  DB_Exec("INSERT INTO \"Реестр_Калькуляций\" (\"Имя_Карты\") VALUES ('без номера')");
  EXPECT_EQ(Max_Kod_Karty(), 0);
  // Read inside the register's write transaction: the cause is thrown, nothing is shown.
  DB_Exec("DROP TABLE \"Реестр_Калькуляций\"");
  try {
    Max_Kod_Karty();
    ADD_FAILURE() << "an unreadable register gave a number";
  } catch (const VtError& e) {
    EXPECT_EQ(e.description(), "В базе нет таблицы Реестр_Калькуляций");
  }
}

TEST_F(Register, NewRowIsReachedByMoveLastAndCodesAreNeverReused) {
  // The card number first: Max_Kod_Karty replaces the record set of connection 1.
  const int32_t card = Max_Kod_Karty() + 1;
  Open_Reestr("", false);
  DB_AddNew();
  DB_Set_Field("Имя_Карты", "Щи");
  DB_Set_Field("Код_Карты", card);
  DB_Update();
  // Storing an added row does not make it current, so the code it was given can be read only after
  // this move.
  DB_MoveLast();
  EXPECT_EQ(DB_Field("Код").toInt32(), 5);
  // The largest card number in the prepared rows is 7, so the new card is 8.
  EXPECT_EQ(DB_Field("Код_Карты").toInt32(), 8);
  DB_Delete();
  Open_Reestr("", false);
  DB_AddNew();
  DB_Set_Field("Имя_Карты", "Уха");
  DB_Update();
  DB_MoveLast();
  // Code 5 was given out and deleted, and it is not used again. The register must keep
  // AUTOINCREMENT for this; a plain integer key would return 5.
  EXPECT_EQ(DB_Field("Код").toInt32(), 6);
}

}  // namespace
