// A save killed at any moment: a child process stores the menu's variants over and over and is
// killed with SIGKILL after a random number of stored variants and a random wait; every stored
// variant must then be wholly one generation, and the file sound.
#include "core/config/config.h"
#include "core/db/db.h"
#include "menu/menu_storage.h"
#include "tests/menu/crash_menu.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <random>

namespace {

constexpr int kKills = 200;

QStringList storedRows(const QString& calc, const QString& variant) {
  QStringList rows;
  for (const QStringList& r : db_fixture::queryRows(
           calc, "SELECT NameBl, FN, printf('%.3f', Price) FROM Menu WHERE NameMenu = '" + variant + "' ORDER BY ID"))
    rows << r.join('|');
  return rows;
}

TEST(StoreCrash, EveryVariantIsWhollyOldOrWhollyNewAfterAKill) {
  db_fixture::makeBases(testing_env::tempDir(), "INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая');");
  const QString calc = config::basePath(Calc_Base_File);
  DB_Init();
  ASSERT_TRUE(DB_Connect(Calc_Base_File, Nakl_Table));
  Menu_Model first = crash_menu::build('A');
  for (int v = 1; v <= crash_menu::kVariants; ++v) Store_Menu_Variant(first, crash_menu::kDate, crash_menu::kSalePoint, v);
  const QStringList names = first.Menu_Variants();
  DB_Reset();  // the child has the file to itself

  const QString child = QCoreApplication::applicationDirPath() + "/menu_store_child";
  ASSERT_TRUE(QFileInfo(child).isExecutable()) << child.toStdString();
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> step(0, 2 * crash_menu::kVariants - 1);  // where the child starts
  std::uniform_int_distribution<int> commits(0, 2);  // let that many variants be stored first
  std::uniform_int_distribution<int> wait(0, 3000);  // then this many microseconds more

  int midTransaction = 0;
  QSet<QString> seen;
  for (int i = 0; i < kKills; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    QProcess process;
    process.start(child, {Data_Folder, QString::number(step(random))});
    const int before = commits(random);
    int stored = -1;  // "ready" comes first
    while (stored < before) {
      while (!process.canReadLine())
        ASSERT_TRUE(process.waitForReadyRead(10000)) << process.readAllStandardError().toStdString();
      process.readLine();
      ++stored;
    }
    QThread::usleep(wait(random));
    process.kill();
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitStatus(), QProcess::CrashExit) << process.readAllStandardError().toStdString();
    // A journal left behind: the kill came inside a transaction.
    if (QFileInfo(calc + "-journal").size() > 0) ++midTransaction;

    db_fixture::execSql(calc, "SELECT count(*) FROM Menu");  // a writer's open rolls a hot journal back
    ASSERT_EQ(db_fixture::queryRows(calc, "PRAGMA integrity_check")[0][0], "ok");
    for (int v = 1; v <= crash_menu::kVariants; ++v) {
      const QStringList rows = storedRows(calc, names[v - 1]);
      const bool old = rows == crash_menu::expectedRows('A', v);
      const bool fresh = rows == crash_menu::expectedRows('B', v);
      ASSERT_TRUE(old || fresh) << "variant " << v << ": " << rows.size() << " rows";
      seen.insert(QString::number(v) + (old ? "A" : "B"));
    }
  }
  EXPECT_GT(midTransaction, 0);
  EXPECT_EQ(seen.size(), 2 * crash_menu::kVariants) << "both generations of every variant were met";
}

}  // namespace
