/*
 * Runs the program's start-up through Main() on real SQLite files in temporary folders and checks
 * what it leaves behind: the result, the main window, the open connections, the stored settings
 * and the dialogs shown. Files, settings and dialog answers have to be prepared before Main() is
 * called, because it runs through to the finished window or to the end of the program. The state
 * involved is process-wide, so a test that begins again with other files clears the dialogs,
 * resets start-up and takes a new lock folder in between.
 */
#include "shell_fixture.h"

#include "core/db/prod_attach.h"
#include "core/util/app_state.h"

#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <sqlite3.h>

namespace {

// Compared with the whole dialog text, so the bare carriage returns between the lines count as
// well.
const QString kIncomplete = QStringLiteral("Нет полного комплекта баз\rStart_UP\rMain\rКод: 0");

// Asks SQLite for the path behind a connection number, so two swapped connections show up. A
// number without a connection gives an empty text, which fails the comparison instead of crashing.
QString fileOf(const char* connection) {
  sqlite3* db = DB_Handle(QString::fromLatin1(connection));
  return db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString();
}

using db_fixture::columnNames;

// The program ended: nothing left open, nothing shown.
void expectEnded(const Start_Result& r) {
  EXPECT_FALSE(r.running);
  // Any code but 0 passes. A refused second copy ends with 0, which is why that test checks its
  // fields itself.
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(Main_Form.isNull());
  EXPECT_EQ(app_state::mainWindow(), nullptr);
}

TEST_F(ShellTest, StartsOnAnOlderCostingBaseAndUpgradesItFirst) {
  const QString calc = basePath(QStringLiteral("db101.mdb"));
  db_fixture::makeOlderCalcBase(calc);
  // Guards the test itself: if the column were there already, the checks after start-up would pass
  // without any upgrade.
  ASSERT_FALSE(columnNames(calc, QStringLiteral("Menu")).contains(QStringLiteral("Хим_состав")));

  const Start_Result r = Main();
  ASSERT_TRUE(r.running);
  EXPECT_TRUE(dlg::testing::shown().empty());

  EXPECT_EQ(Build_Number, 1001);
  EXPECT_TRUE(Show_Products_On_Click);
  const QStringList menuColumns = columnNames(calc, QStringLiteral("Menu"));
  // These are the nine columns that makeOlderCalcBase leaves out.
  for (const char* c : {"Code_Dish", "Реестр_Код", "Код_Карты", "Код_Калькуляции", "Дата_Утв", "Дата_Сост",
                        "sOut", "Хим_состав", "NumBl"})
    EXPECT_TRUE(menuColumns.contains(QString::fromUtf8(c))) << c;
  // The older base has no such table, and for a missing table columnNames gives an empty list, so
  // a size of 5 also proves that the table was created.
  EXPECT_EQ(columnNames(calc, QStringLiteral("Реестр_Калькуляций")).size(), 5);

  // The default variant names were stored before the window came up.
  EXPECT_EQ(Reg_Read(15, QStringLiteral("Menu1"), {}), "Основное меню");
  EXPECT_EQ(Reg_Read(15, QStringLiteral("Menu2"), {}), "Диетическое меню");
  EXPECT_EQ(Reg_Read(15, QStringLiteral("Menu3"), {}), "Банкетное меню");
  EXPECT_EQ(Menu_Names.size(), 3);

  // Must be an ASSERT: the lines below dereference the window, and a missing one would crash the
  // whole test program.
  ASSERT_FALSE(Main_Form.isNull());
  EXPECT_EQ(app_state::mainWindow(), Main_Form.data());
  EXPECT_TRUE(Main_Form->isVisible());
  // The state is a set of flags, so the one bit is tested rather than the whole value compared.
  EXPECT_TRUE(Main_Form->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(Main_Form->windowTitle(), "Калькуляция");
  EXPECT_FALSE(Main_Form->windowIcon().isNull());
  auto* status = Main_Form->findChild<QLabel*>(QStringLiteral("lblMEss"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), "Программа загружена и готова к работе.");
  for (int n : {22, 23, 24, 27, 28}) EXPECT_FALSE(app_state::treeImage(n).isNull()) << n;
  ASSERT_EQ(app_state::mainImages().size(), 8);
  for (const QIcon& icon : app_state::mainImages()) EXPECT_FALSE(icon.isNull());
  EXPECT_FALSE(app_state::mainImage(1).isNull());  // numbered from 1, as popups name them
  // One below and one past the valid numbers 1 to 8: both must give a null icon, not a
  // neighbouring picture.
  EXPECT_TRUE(app_state::mainImage(0).isNull());
  EXPECT_TRUE(app_state::mainImage(9).isNull());

  // The costing connection is current and sees the product table through the attached base.
  EXPECT_EQ(Current_Base, config::basePath(Calc_Base_File));
  EXPECT_EQ(Prod_Table_Ref, "prod.\"dt010\"");
  // The row goes straight into the product file over a separate connection. Finding it below from
  // the costing connection shows that prod really is that file.
  db_fixture::execSql(basePath(QStringLiteral("db011.MDB")),
                      QStringLiteral("INSERT INTO dt010 (\"Код\") VALUES (4242)"));
  ASSERT_TRUE(DB_Query(QStringLiteral("SELECT \"Код\" AS k FROM ") + Prod_Table_Ref +
                       QStringLiteral(" WHERE \"Код\" = ?"), {Variant(4242)}));
  EXPECT_EQ(DB_Count(), 1);
}

TEST_F(ShellTest, ConnectionsAreNumberedByTheOrderOfOpeningWhateverTheNames) {
  // Names whose alphabetical order is the reverse of the opening order.
  QFile::rename(basePath(QStringLiteral("db101.mdb")), basePath(QStringLiteral("z_calc.db")));
  QFile::rename(basePath(QStringLiteral("db011.MDB")), basePath(QStringLiteral("m_prod.db")));
  QFile::rename(basePath(QStringLiteral("bl_base.mdb")), basePath(QStringLiteral("a_dish.db")));
  // The new names have to be stored before Main() runs, as the files no longer carry the default
  // ones.
  Reg_Save(15, QStringLiteral("NameBase"), QStringLiteral("z_calc.db"));
  Reg_Save(3, QStringLiteral("dbProd"), QStringLiteral("m_prod.db"));
  Reg_Save(2, QStringLiteral("NameBlBase"), QStringLiteral("a_dish.db"));

  ASSERT_TRUE(Main().running);
  // Numbering by sorted names would swap the costing and dish files here; m_prod.db is in the
  // middle either way.
  EXPECT_EQ(fileOf(Conn_Calc), basePath(QStringLiteral("z_calc.db")));
  EXPECT_EQ(fileOf(Conn_Prod), basePath(QStringLiteral("m_prod.db")));
  EXPECT_EQ(fileOf(Conn_Dish), basePath(QStringLiteral("a_dish.db")));
  EXPECT_EQ(DB_Handle(QStringLiteral("4")), nullptr);
}

TEST_F(ShellTest, AMissingFileEndsWithTheReportAndNothingOpen) {
  for (const char* missing : {"db101.mdb", "db011.MDB", "bl_base.mdb"}) {
    SCOPED_TRACE(missing);
    // A name already taken gets a number, so the three passes work in partial, partial2 and
    // partial3 and never see each other's files.
    const QString dir = testing_env::newSubDir(QStringLiteral("partial"));
    db_fixture::makeBases(dir);
    QFile::remove(QDir(dir).filePath(QStringLiteral("DB/") + QString::fromUtf8(missing)));
    // makeBases also sets Data_Folder and the file names. They are reset so that start-up has to
    // find the folder through Dir_book.
    config::reset();
    Reg_Save(0, QStringLiteral("Dir_book"), dir);
    dlg::testing::clear();
    // The answer has to be waiting before Main() runs, since the test program reports an
    // unexpected dialog as a failure.
    dlg::testing::queueAnswer(dlg::Answer::Ok);

    const Start_Result r = Main();
    expectEnded(r);
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    const dlg::Shown& box = dlg::testing::shown()[0];
    EXPECT_EQ(box.text, kIncomplete);
    EXPECT_EQ(box.title, "Велтаро");
    EXPECT_EQ(box.icon, dlg::Icon::Critical);
    // In the passes where db101.mdb itself is present, this shows that no costing connection stays
    // behind.
    EXPECT_EQ(DB_Handle(QString::fromLatin1(Conn_Calc)), nullptr);
    dlg::testing::clear();
    shell::resetStartUp();
    // The second-copy question depends on a lock file. In a new folder the next pass cannot meet
    // the lock of this one and get the question in place of the report.
    shell::setLockFolder(testing_env::newSubDir(QStringLiteral("run")));
  }
}

TEST_F(ShellTest, ADirOptionReplacesTheSettingsFolder) {
  // Complete settings folder, incomplete "/DIR:" folder: the option wins and start-up ends.
  const QString empty = testing_env::newSubDir(QStringLiteral("empty"));
  // The subfolder exists but holds no base, so it is the missing files that end start-up.
  QDir(empty).mkpath(QStringLiteral("DB"));
  // Lower case, behind another switch and with a trailing slash, the option must still be
  // recognised; otherwise the complete settings folder would be used and the program would run.
  config::setCommandLine(QStringLiteral("/FUNC /dir:") + empty + QStringLiteral("/"));
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  expectEnded(Main());
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, kIncomplete);
  dlg::testing::clear();
  shell::resetStartUp();

  // Settings pointing nowhere, "/DIR:" at the complete folder: the program runs on it.
  shell::setLockFolder(testing_env::newSubDir(QStringLiteral("run")));
  config::reset();
  // Dir_book names the folder that has just failed, so running at all proves that the option won.
  Reg_Save(0, QStringLiteral("Dir_book"), empty);
  config::setCommandLine(QStringLiteral("/DIR:") + dataDir);
  ASSERT_TRUE(Main().running);
  EXPECT_EQ(Data_Folder, dataDir);
  EXPECT_EQ(fileOf(Conn_Calc), basePath(QStringLiteral("db101.mdb")));
  EXPECT_EQ(fileOf(Conn_Dish), basePath(QStringLiteral("bl_base.mdb")));
}

TEST_F(ShellTest, AnUnusableFileEndsWithTheReportOfItsCause) {
  struct Case {
    const char* what;
    // Gets the test as an argument and works out its paths when called. The table is built before
    // the loop gives each case its own dataDir, so a path taken at that point would lead to an
    // older folder.
    std::function<void(ShellTest&)> spoil;
    QString expectedInReport;
  };
  const Case cases[] = {
      {"not a database",
       [](ShellTest& t) {
         QFile f(t.basePath(QStringLiteral("db011.MDB")));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         // The file is present but lacks the SQLite header, so a check for existence passes and
         // reading it as a database fails.
         f.write(QByteArray(4096, 'x'));
       },
       QStringLiteral("db011.MDB\rФайл не является базой данных")},
      {"first table missing",
       [](ShellTest& t) {
         db_fixture::execSql(t.basePath(QStringLiteral("bl_base.mdb")), QStringLiteral("DROP TABLE \"Base_ID\""));
       },
       QStringLiteral("bl_base.mdb\rВ базе нет таблицы Base_ID")},
      {"first table missing in the costing base",
       [](ShellTest& t) {
         // dt104 is the default Nakl_Table, the table the costing base is connected with.
         db_fixture::execSql(t.basePath(QStringLiteral("db101.mdb")), QStringLiteral("DROP TABLE \"dt104\""));
       },
       QStringLiteral("db101.mdb\rВ базе нет таблицы dt104")},
      {"vanishes after the check",
       [](ShellTest& t) {
         const QString path = t.basePath(QStringLiteral("bl_base.mdb"));
         // The path is captured by value because the hook runs later, inside Main(), when this
         // lambda and its local variable are gone.
         shell::testing::setAfterCheckHook([path] { QFile::remove(path); });
       },
       QStringLiteral("bl_base.mdb\rФайл не найден")},
      {"layout value not a number",
       [](ShellTest&) { Reg_Save(16, QStringLiteral("КолонкаЦена"), QStringLiteral("abc")); },
       QStringLiteral("КолонкаЦена")},
      {"pages damaged behind an intact header",
       [](ShellTest& t) { db_fixture::damagePages(t.basePath(QStringLiteral("db101.mdb")), QStringLiteral("Реестр_Калькуляций")); },
       QStringLiteral("db101.mdb\rФайл базы данных повреждён")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dataDir = testing_env::newSubDir(QStringLiteral("data"));
    db_fixture::makeBases(dataDir);
    config::reset();
    Reg_Save(0, QStringLiteral("Dir_book"), dataDir);
    // Puts a valid value back for each case. The settings last for the whole test, so the "abc" of
    // one case would otherwise reach the damaged-pages case and be reported as its cause.
    Reg_Save(16, QStringLiteral("КолонкаЦена"), QStringLiteral("10"));
    // Comes after the bases and settings are in place, because it spoils what the lines above have
    // just made.
    c.spoil(*this);
    dlg::testing::clear();
    dlg::testing::queueAnswer(dlg::Answer::Ok);

    expectEnded(Main());
    // Reported once: the connection itself stays quiet, the error report says it all.
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    const dlg::Shown& report = dlg::testing::shown().back();
    EXPECT_EQ(report.title, "Велтаро");
    EXPECT_EQ(report.icon, dlg::Icon::Critical);
    EXPECT_TRUE(report.text.contains(c.expectedInReport)) << report.text.toStdString();
    EXPECT_TRUE(report.text.endsWith(QStringLiteral("\rStart_UP\rMain\rКод: 0"))) << report.text.toStdString();

    dlg::testing::clear();
    shell::resetStartUp();
    shell::setLockFolder(testing_env::newSubDir(QStringLiteral("run")));
    DB_Reset();
  }
}

TEST_F(ShellTest, AFileLockedByAnotherProgramEndsWithTheReport) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(basePath(QStringLiteral("db011.MDB")).toUtf8().constData(), &other), SQLITE_OK);
  // In SQLite's rollback-journal mode an exclusive transaction keeps other connections from
  // reading too. It stays open until the ROLLBACK below, so the lock holds for the whole of
  // Main().
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE dt010 SET \"Код\" = \"Код\";", nullptr, nullptr, nullptr),
            SQLITE_OK);
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  expectEnded(Main());
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  const dlg::Shown& report = dlg::testing::shown().back();
  EXPECT_EQ(report.title, "Велтаро");
  EXPECT_TRUE(report.text.contains(QStringLiteral("db011.MDB\rБаза данных заблокирована другой программой"))) << report.text.toStdString();
  EXPECT_EQ(DB_Handle(QString::fromLatin1(Conn_Dish)), nullptr);  // stopped before the third
  dlg::testing::clear();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

TEST_F(ShellTest, ASecondCopyAsksFirst) {
  // A separate QLockFile object plays the running copy, so no second program has to be started.
  QLockFile other(shell::lockFilePath());
  other.setStaleLockTime(0);
  ASSERT_TRUE(other.tryLock(0));

  dlg::testing::queueAnswer(dlg::Answer::No);
  const Start_Result refused = Main();
  EXPECT_FALSE(refused.running);
  // Declining is a normal end with code 0, unlike the failed starts that expectEnded checks.
  EXPECT_EQ(refused.exitCode, 0);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  const dlg::Shown& q = dlg::testing::shown()[0];
  EXPECT_EQ(q.text, "Программа уже запущена! Продолжить загрузку дополнительнй копии?");
  EXPECT_EQ(q.title, "Ошибка");
  EXPECT_EQ(q.buttons, dlg::Buttons::YesNo);
  EXPECT_EQ(q.icon, dlg::Icon::Critical);
  // Ended before reading any setting.
  EXPECT_EQ(Build_Number, 0);
  EXPECT_TRUE(Data_Folder.isEmpty());
  EXPECT_TRUE(Main_Form.isNull());

  dlg::testing::clear();
  // The other object still holds the lock, so the question comes again, and Yes lets the program
  // run without having the lock.
  dlg::testing::queueAnswer(dlg::Answer::Yes);
  EXPECT_TRUE(Main().running);
  EXPECT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_FALSE(Main_Form.isNull());
}

TEST_F(ShellTest, TheFirstCopyTakesTheLockSoTheNextOneAsks) {
  ASSERT_TRUE(Main().running);
  QLockFile second(shell::lockFilePath());
  EXPECT_FALSE(second.tryLock(0));
  shell::releaseInstanceLock();
  // Success after the release shows that the refusal above came from the program's lock and not
  // from an unusable path.
  EXPECT_TRUE(second.tryLock(0));
}

}  // namespace
