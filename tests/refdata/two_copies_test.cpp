// Two copies of the program on one base: writes that depend on a read, raced by two child
// processes on the same products; no box while a write lock is held (product base and suppliers),
// and a held base reported as a failed write; a rule whose sale point another copy deleted.
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/ui/grid.h"
#include "core/util/dialogs.h"
#include "core/util/popup.h"
#include "refdata/frm_postavshiki.h"
#include "refdata/frm_prod_new.h"
#include "refdata/loss_variants.h"
#include "tests/refdata/prod_fixture.h"
#include "tests/refdata/refdata_fixture.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>


#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <functional>

using dlg::testing::queueAnswer;
using prod_fixture::calcRows;

namespace {

constexpr int kProducts = 50;

const QString kUnitsAndPoint = QStringLiteral(
    "DELETE FROM dt105; INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 1), (2, 'кг', 0.001);"
    "INSERT INTO dt101 (ID, l1) VALUES (1, 'Оптовая база'); INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая');");

// Products 1..kProducts with the columns and values given.
QString products(const QString& columns, const QString& values) {
  return QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                        "INSERT INTO dt010 (\"Код\", \"Out\"%2) SELECT k, 100%3 FROM n;")
      .arg(kProducts)
      .arg(columns, values);
}

QString names(int count) {
  QStringList parts;
  for (int i = 1; i <= count; ++i) parts << QStringLiteral("COALESCE(\"Список%1\", '-')").arg(i);
  return parts.join(QStringLiteral(" || ',' || "));
}

// Starts both children, releases them once both are connected, and waits for them.
void race(const QString& first, const QString& second) {
  const QString child = QCoreApplication::applicationDirPath() + "/refdata_race_child";
  ASSERT_TRUE(QFileInfo(child).isExecutable()) << child.toStdString();
  QProcess copies[2];
  const QString ops[2] = {first, second};
  // The second starts a moment after the first, well within the pause after each query, so each
  // of its reads falls between the first one's read and write.
  const char* delays[2] = {"0", "1000"};
  for (int i = 0; i < 2; ++i)
    copies[i].start(child, {Data_Folder, ops[i], QString::number(kProducts), QString::fromLatin1(delays[i])});
  for (QProcess& p : copies) {
    while (!p.canReadLine()) ASSERT_TRUE(p.waitForReadyRead(10000)) << p.readAllStandardError().toStdString();
    ASSERT_EQ(p.readLine().trimmed(), "ready");
  }
  for (QProcess& p : copies) p.write("go\n");
  for (QProcess& p : copies) ASSERT_TRUE(p.waitForBytesWritten(10000));  // sent to both before either is awaited
  for (QProcess& p : copies) {
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
}

TEST(TwoCopies, AReadThatDecidesAWriteSeesTheOtherCopysWrite) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    QString prodSql;
    bool onCalc;      // the check reads the costing base, else the product base
    QString summary;  // per product: "code|what was written"
    QString expected;
  };
  const Case cases[] = {
      {"the default supplier row, added once", "default-row", "default-row", products({}, {}), true,
       "SELECT KodProd || '|' || COUNT(*) FROM dt102 WHERE ID_Sel = 1 GROUP BY KodProd ORDER BY KodProd", "1"},
      {"two loss variants added, neither lost", "add-variant", "add-variant", products({}, {}), false,
       "SELECT \"Код\" || '|' || " + names(4) + " FROM dt010 ORDER BY \"Код\"", "потери,очистка,очистка,-"},
      {"the first of four variants deleted twice", "delete-variant", "delete-variant",
       products(", \"Список1\", \"Потери1\", \"Список2\", \"Потери2\", \"Список3\", \"Потери3\", \"Список4\", \"Потери4\"",
                ", 'а', 10, 'б', 20, 'в', 30, 'г', 40"),
       false, "SELECT \"Код\" || '|' || " + names(4) + " FROM dt010 ORDER BY \"Код\"", "в,г,-,-"},
      // Either order folds the two variants into the standard value of the one left.
      {"one of two variants deleted while the other copy makes it the standard", "delete-variant", "make-default",
       products(", \"Список1\", \"Потери1\", \"Список2\", \"Потери2\"", ", 'а', 60, 'б', 90"), false,
       "SELECT \"Код\" || '|' || \"Out\" || ',' || " + names(2) + " FROM dt010 ORDER BY \"Код\"", "90.0,-,-"},
      {"one rule per sale point", "sale-point", "sale-point", products({}, {}), true,
       "SELECT KodProd || '|' || COUNT(*) FROM dt102 WHERE ID_Real = 1 GROUP BY KodProd ORDER BY KodProd", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db_fixture::makeBases(testing_env::newSubDir(QStringLiteral("race")), kUnitsAndPoint, c.prodSql);
    race(QString::fromLatin1(c.first), QString::fromLatin1(c.second));
    const auto rows =
        db_fixture::queryRows(config::basePath(c.onCalc ? Calc_Base_File : Prod_Base_File), c.summary);
    QStringList wrong;
    for (const QStringList& r : rows)
      if (r[0].section('|', 1) != c.expected) wrong << r[0];
    EXPECT_EQ(rows.size(), kProducts);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(' ').toStdString();
  }
}

// Once started, every box is answered here: its text, and whether the base's write lock was free
// while it stood. Unexpected boxes fail the test again when it goes.
struct Box_Watch {
  QStringList boxes;
  std::vector<bool> lockFree;
  void start(const QString& baseFile) {
    dlg::testing::enable([this, baseFile](const dlg::Shown& s) {
      boxes << s.text;
      lockFree.push_back(db_fixture::canWriteNow(config::basePath(baseFile)));
    });
  }
  ~Box_Watch() {
    dlg::testing::enable([](const dlg::Shown& s) { ADD_FAILURE() << "Unexpected box: " << s.text.toStdString(); });
  }
};

class TwoCopiesWindow : public prod_fixture::Window_Test {
 protected:
  void watchBoxes() { watch.start(Prod_Base_File); }
  Box_Watch watch;
};

TEST_F(TwoCopiesWindow, NoBoxIsShownWhileTheProductBaseIsHeld) {
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* box;  // the start of the one box shown
  };
  const Case cases[] = {
      {"the next code cannot be read: the product table renamed by another copy",
       [this] {
         frmProdNew& w = show({900, 600});
         db_fixture::execSql(config::basePath(Prod_Base_File), "ALTER TABLE dt010 RENAME TO dt010_old");
         QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
         user_input::typeText(w.txtFN, QStringLiteral("Творог"));
         watchBoxes();
         QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
       },
       "Не удалось определить код нового продукта\rВ базе нет таблицы dt010"},
      {"a thirteenth loss variant",
       [this] {
         db_fixture::execSql(config::basePath(Prod_Base_File),
                             "UPDATE dt010 SET \"Список1\" = 'а', \"Список2\" = 'а', \"Список3\" = 'а', \"Список4\" = 'а', "
                             "\"Список5\" = 'а', \"Список6\" = 'а', \"Список7\" = 'а', \"Список8\" = 'а', "
                             "\"Список9\" = 'а', \"Список10\" = 'а', \"Список11\" = 'а', \"Список12\" = 'а' "
                             "WHERE \"Код\" = 11");
         watchBoxes();
         EXPECT_EQ(Meh_Add(11, nullptr), Meh_Result::Refused);
       },
       "Максимально может быть 12 вариантов."},
      {"a loss variant added once another copy renamed the product table",
       [this] {
         frmProdNew& w = show({1100, 700});
         db_fixture::execSql(config::basePath(Prod_Base_File), "ALTER TABLE dt010 RENAME TO dt010_old");
         watchBoxes();
         Popup::SetTestChooser([](const Popup&, const QPoint&) { return 1; });  // "add a variant"
         Grid* g = w.sgrMeh;
         QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->visualRect(g->model()->index(0, 0)).center());
       },
       "В базе нет таблицы dt010"},
      {"deleting the standard row", [this] {
         watchBoxes();
         EXPECT_EQ(Meh_Delete(11, 1), Meh_Result::Refused);
       },
       "Удалить единственную обработку невозможно"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    watch.boxes.clear();
    watch.lockFree.clear();
    prod_fixture::makeBases();
    c.act();
    ASSERT_EQ(watch.boxes.size(), 1) << watch.boxes.join('\n').toStdString();
    EXPECT_TRUE(watch.boxes[0].startsWith(QString::fromUtf8(c.box))) << watch.boxes[0].toStdString();
    EXPECT_TRUE(watch.lockFree[0]);
    EXPECT_TRUE(db_fixture::canWriteNow(config::basePath(Prod_Base_File)));
    window.reset();
    DB_Reset();
  }
}

TEST_F(TwoCopiesWindow, AWriteThatMeetsAHeldBaseIsReportedAsAFailedWriteAndWritesNothing) {
  prod_fixture::makeBases();
  frmProdNew& w = show({1100, 700});
  {
    // Another copy holds the product base's write lock past the layer's wait.
    const db_fixture::Held_Lock other(config::basePath(Prod_Base_File), "BEGIN IMMEDIATE");
    queueAnswer(dlg::Answer::Ok);
    Popup::SetTestChooser([](const Popup&, const QPoint&) { return 1; });  // "add a variant"
    Grid* g = w.sgrMeh;
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->visualRect(g->model()->index(0, 0)).center());
  }
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  const dlg::Shown& report = dlg::testing::shown()[0];
  EXPECT_EQ(report.title, "Велтаро");
  EXPECT_TRUE(report.text.startsWith("База данных заблокирована другой программой")) << report.text.toStdString();
  EXPECT_TRUE(report.text.contains("frmProdNew")) << report.text.toStdString();
  EXPECT_EQ(prod_fixture::prodRows(QStringLiteral("SELECT COALESCE(\"Список1\", '-') FROM dt010 WHERE \"Код\" = 11")),
            (QList<QStringList>{{"-"}}));
}

TEST_F(TwoCopiesWindow, PickingASalePointForARuleWhosePointWasDeletedAddsARule) {
  prod_fixture::makeBases(QStringLiteral("INSERT INTO dt103 (ID, l1) VALUES (2, 'Буфет');"));
  frmProdNew& w = show({1100, 700});
  w.Show_Code(31);
  Grid* g = w.sgrNac;
  ASSERT_EQ(g->Rows(), 1);
  ASSERT_EQ(g->CellText(1, 1), "Столовая");
  // Another copy deletes the sale point of the rule shown.
  db_fixture::execSql(config::basePath(Calc_Base_File), "DELETE FROM dt103 WHERE ID = 1");

  queueAnswer(dlg::Answer::Ok);
  g->scrollTo(g->model()->index(0, 0));
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 0)).center());
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Не обнаружена текущая точка реализации");
  auto* list = qobject_cast<QComboBox*>(g->EditorWidget());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->currentIndex(), -1);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);

  // The old rule keeps its sale point and markup; the pick is a new rule without one.
  EXPECT_EQ(calcRows(QStringLiteral("SELECT ID_Real, COALESCE(Nac, '-') FROM dt102 WHERE KodProd = 31 AND "
                                    "ID_Real IS NOT NULL ORDER BY ID")),
            (QList<QStringList>{{"1", "15.0"}, {"2", "-"}}));
  ASSERT_EQ(g->Rows(), 1);
  EXPECT_EQ(g->CellText(1, 1), "Буфет");
  EXPECT_EQ(g->CellText(1, 2), "");
}

}  // namespace

namespace {

class TwoCopiesSuppliers : public refdata_test::WindowTest {};

TEST_F(TwoCopiesSuppliers, AddingASupplierOnceAnotherCopyRenamedTheTableShowsItsReportOutsideTheLock) {
  makeBases();
  frmPostavshiki& w = open<frmPostavshiki>("frmPostavshiki");
  execCalc("ALTER TABLE dt101 RENAME TO dt101_old");
  Box_Watch watch;
  watch.start(Calc_Base_File);
  Popup::SetTestChooser([](const Popup&, const QPoint&) { return 1; });  // "&Добавить"
  QTest::mouseClick(w.sgrPostav->viewport(), Qt::RightButton, {}, QPoint(10, 10));
  Popup::SetTestChooser({});
  ASSERT_EQ(watch.boxes.size(), 1) << watch.boxes.join('\n').toStdString();
  EXPECT_TRUE(watch.boxes[0].startsWith("В базе нет таблицы dt101")) << watch.boxes[0].toStdString();
  EXPECT_TRUE(watch.lockFree[0]);
  EXPECT_EQ(w.sgrPostav->Rows(), 0);
}

}  // namespace
