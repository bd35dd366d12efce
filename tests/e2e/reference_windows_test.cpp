// The settings and reference windows in the running program: started on the demo bases, each
// opened from its main-menu item, and what they change seen by the menu window when it opens.
#include "core/ui/grid.h"
#include "menu/frm_menu.h"
#include "menu/sale_points.h"
#include "refdata/frm_about2.h"
#include "refdata/frm_feat.h"
#include "refdata/frm_postavshiki.h"
#include "refdata/frm_real.h"
#include "refdata/frm_rename_menu.h"
#include "refdata/register_windows.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/db_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Starts the main form on demo bases for every test. The bases and window registrations are in
// place before Main() runs, and a test begins only once the main window is active.
class ReferenceWindows : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    db_fixture::makeDemoBases(dataDir);
    // As main() registers them.
    Shell_Register_Window(QStringLiteral("frmMenu"), [] { return new frmMenu; });
    Refdata_Register_Windows();
    ASSERT_TRUE(Main().running);
    Main_Form->activateWindow();
    // Function keys sent by the tests act as shortcuts, which Qt delivers only in an active
    // window, so setup waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main_Form.data()));
  }
  // Chooses the main-menu item and returns the window it shows.
  QWidget* choose(const char* item, const char* formName) {
    QAction* action = Main_Form->menuItem(QString::fromUtf8(item));
    // A fatal gtest assertion cannot be used in a function that returns a value. The failure is
    // recorded here, null is returned, and the calling test asserts on the result.
    EXPECT_NE(action, nullptr) << item;
    if (!action) return nullptr;
    EXPECT_TRUE(action->isEnabled()) << item;
    action->trigger();
    // Lets events queued by the action run before the window is looked up by its form name.
    QCoreApplication::processEvents();
    return shell::openInstance(QString::fromLatin1(formName));
  }
  QMdiArea* mdi() const { return Main_Form->mdi(); }
};

TEST_F(ReferenceWindows, EachOpensFromItsMenuItemOnce) {
  struct Case {
    const char* item;
    const char* formName;
    const char* caption;
    bool child;  // inside the main window
  };
  const Case cases[] = {
      {"Feat_Sys", "frmFeat", "Настройки", true},
      {"Rename_Menu", "frmRenameMenu", "Варианты меню", true},
      {"real", "fReal", "Точки реализации", true},
      {"Поставщики", "frmPostavshiki", "Поставщики", true},
      {"about", "frmAbout2", "О программе", false},
  };
  // Windows are left open from one case to the next, which the subwindow count after the loop
  // relies on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    QWidget* w = choose(c.item, c.formName);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    const QList<QMdiSubWindow*> subs = mdi()->subWindowList();
    // The area lists its subwindow frames, not the forms, so each frame's inner widget is
    // compared.
    const bool inside = std::any_of(subs.begin(), subs.end(), [w](QMdiSubWindow* s) { return s->widget() == w; });
    EXPECT_EQ(inside, c.child);
    // A form embedded in a subwindow is not a top-level window, while the about box is one, so
    // this must be the opposite of child.
    EXPECT_EQ(w->isWindow(), !c.child);
    EXPECT_EQ(choose(c.item, c.formName), w);  // the same window, brought to the front
  }
  // Five cases less the about box leave four, although each item was chosen twice.
  EXPECT_EQ(mdi()->subWindowList().size(), 4);

  // F6 from the main window brings the settings window up again.
  shell::closeAllWindows();
  // Closing the other windows may leave the main one inactive, and F6 needs it active again.
  Main_Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main_Form.data()));
  QTest::keyClick(Main_Form.data(), Qt::Key_F6);
  EXPECT_NE(dynamic_cast<frmFeat*>(shell::openInstance(QStringLiteral("frmFeat"))), nullptr);
}

TEST_F(ReferenceWindows, F3OpensTheSuppliersOfTheDemoBase) {
  QTest::keyClick(Main_Form.data(), Qt::Key_F3);
  auto* w = dynamic_cast<frmPostavshiki*>(shell::openInstance(QStringLiteral("frmPostavshiki")));
  ASSERT_NE(w, nullptr);
  const Grid& g = *w->sgrPostav;
  ASSERT_EQ(g.Rows(), 4);
  // Data rows count from 1, and in the demo base each supplier's id equals its row number.
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(g.CellData(r, frmPostavshiki::colID).toInt(), r);
  EXPECT_EQ(g.CellText(1, frmPostavshiki::colName), "Оптовый склад бакалеи");
  EXPECT_EQ(g.CellText(4, frmPostavshiki::colComm), "молочная продукция, яйцо");
}

// Runs in three steps: open the menu window and note its contents, change a sale point and a
// variant name in the reference windows, then close everything and reopen the menu to find the
// changes.
TEST_F(ReferenceWindows, TheMenuWindowSeesNewSalePointsAndVariantNamesWhenItOpensAgain) {
  QTest::keyClick(Main_Form.data(), Qt::Key_F5);
  auto* menu = qobject_cast<frmMenu*>(shell::openInstance(QStringLiteral("frmMenu")));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->cboReal->count(), 3);
  ASSERT_EQ(menu->trvMenu->topLevelItem(0)->text(0), "Основное меню");

  auto* real = dynamic_cast<fReal*>(choose("real", "fReal"));
  ASSERT_NE(real, nullptr);
  // The reply is queued before the click, because the input dialog asks for it while the click is
  // being handled.
  dlg::testing::queueInput(QStringLiteral("Столовая № 2"));
  QTest::mouseClick(real->cAdd, Qt::LeftButton);
  real->lReal->setCurrentRow(0);
  // Deletion asks for confirmation, so the answer has to be waiting before the key press.
  dlg::testing::queueAnswer(dlg::Answer::Yes);
  QTest::keyClick(real->lReal, Qt::Key_Delete);

  auto* names = dynamic_cast<frmRenameMenu*>(choose("Rename_Menu", "frmRenameMenu"));
  ASSERT_NE(names, nullptr);
  dlg::testing::queueInput(QStringLiteral("Обед"));
  // List items are not widgets. visualItemRect() gives viewport coordinates, so the mouse events
  // go to the viewport and not to the list itself.
  const QRect first = names->lMenu->visualItemRect(names->lMenu->item(0));
  QTest::mouseClick(names->lMenu->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(names->lMenu->viewport(), Qt::LeftButton, {}, first.center());

  // The open menu window keeps what it built.
  EXPECT_EQ(menu->cboReal->count(), 3);
  EXPECT_EQ(menu->trvMenu->topLevelItem(0)->text(0), "Основное меню");

  // The form pointers obtained so far must not be used after this, so menu is fetched afresh
  // below.
  shell::closeAllWindows();
  Main_Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main_Form.data()));
  QTest::keyClick(Main_Form.data(), Qt::Key_F5);
  menu = qobject_cast<frmMenu*>(shell::openInstance(QStringLiteral("frmMenu")));
  ASSERT_NE(menu, nullptr);
  // One point was added and one deleted, which leaves the count at three as before. Comparing the
  // names in order shows both changes.
  QStringList points;
  for (int i = 0; i < menu->cboReal->count(); ++i) points << menu->cboReal->itemText(i);
  EXPECT_EQ(points, (QStringList{"Буфет административного здания", "Летнее кафе", "Столовая № 2"}));
  // The new point stands at index 2 but carries id 4, so the id has to be read from the item's
  // role data and not from its position.
  EXPECT_EQ(menu->cboReal->itemData(2, kSalePointIdRole).toInt(), 4);
  EXPECT_EQ(menu->trvMenu->topLevelItem(0)->text(0), "Обед");
  // The second variant keeps its name, so the rename touched only the double-clicked row.
  EXPECT_EQ(menu->trvMenu->topLevelItem(1)->text(0), "Диетическое меню");
}

}  // namespace
