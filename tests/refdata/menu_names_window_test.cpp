// The menu-variant names window: what it lists, how every change stores the whole list without
// gaps, the defaults, and the hundred names that are read back.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/shell/window_registry.h"
#include "core/util/dialogs.h"
#include "refdata/frm_rename_menu.h"
#include "refdata/menu_names.h"
#include "tests/refdata/refdata_fixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using dlg::testing::queueAnswer;
using dlg::testing::queueInput;
using refdata_test::doubleClick;
using refdata_test::lines;
using refdata_test::WindowTest;

// A first opening, and the opening after the last name was deleted, must both give these names in
// this order.
const QStringList kDefaults{"Основное меню", "Диетическое меню", "Банкетное меню"};

// Writes only the keys it is given, so a test can leave gaps: {1, 3, 7} leaves Menu2 and Menu4 to
// Menu6 as they were.
void storeNames(const std::map<int, QString>& names) {
  for (const auto& [k, name] : names) Reg_Save(15, QStringLiteral("Menu%1").arg(k), name);
}

// Menu1..Menu101 as stored; "" for an absent key.
QStringList storedKeys(int upTo = 101) {
  // The default upper bound is one past the hundred-name limit, so a comparison also catches a
  // name written beyond it.
  QStringList out;
  for (int k = 1; k <= upTo; ++k) out << Reg_Read(15, QStringLiteral("Menu%1").arg(k), QString());
  return out;
}

// Null strings compare equal to the "" of an absent key. Comparing all 101 places therefore also
// fails on a key left over after the list has shrunk.
QStringList padded(QStringList names, int upTo = 101) {
  while (names.size() < upTo) names << QString();
  return names;
}

class MenuNamesWindow : public WindowTest {
 protected:
  frmRenameMenu& openWindow() { return open<frmRenameMenu>("frmRenameMenu"); }
  // Only closes the windows; call openWindow() again and use the new reference, not the one taken
  // before.
  void reopen() { shell::closeAllWindows(); }
};

TEST_F(MenuNamesWindow, NoNamesStoredWritesAndListsTheDefaults) {
  frmRenameMenu& w = openWindow();
  EXPECT_EQ(w.windowTitle(), "Варианты меню");
  EXPECT_EQ(lines(w.lMenu), kDefaults);
  EXPECT_EQ(w.Selected_Line(), 0);
  // Opening is enough to write the defaults; no change by the user is needed.
  EXPECT_EQ(storedKeys(), padded(kDefaults));
  EXPECT_EQ(w.cAdd->text(), "+");
  EXPECT_EQ(w.cDel->text(), "-");
  EXPECT_EQ(frameOf(&w)->size(), QSize(417, 286));  // 6255 x 4290 twips
  EXPECT_EQ(w.lMenu->pos(), QPoint(8, 40));
}

TEST_F(MenuNamesWindow, NamesWithGapsAreListedInOrderAndTheFirstChangeStoresThemWithoutGaps) {
  storeNames({{1, "Обед"}, {3, "Ужин"}, {7, "Полдник"}});
  frmRenameMenu& w = openWindow();
  EXPECT_EQ(lines(w.lMenu), (QStringList{"Обед", "Ужин", "Полдник"}));
  // The answer is queued before the click because the input box is shown while the click is being
  // handled.
  queueInput(QStringLiteral("Завтрак"));
  QTest::mouseClick(w.cAdd, Qt::LeftButton);
  // "Ужин" moves from Menu3 to Menu2 and "Полдник" from Menu7 to Menu3; the new name takes Menu4,
  // and the old Menu7 must be gone.
  EXPECT_EQ(storedKeys(), padded({"Обед", "Ужин", "Полдник", "Завтрак"}));
  EXPECT_EQ(Menu_Names, (QStringList{"Обед", "Ужин", "Полдник", "Завтрак"}));
  EXPECT_EQ(w.Selected_Line(), 3);
}

TEST_F(MenuNamesWindow, EachChangeStoresTheWholeList) {
  struct Case {
    const char* what;
    std::function<void(frmRenameMenu&)> act;
    QStringList names;
  };
  // std::nullopt stands for a cancelled box, a null QString for an accepted but empty answer. Both
  // must leave the old name in place.
  const auto rename = [](int line, std::optional<QString> answer) {
    return [line, answer](frmRenameMenu& w) {
      queueInput(answer);
      doubleClick(w.lMenu, line);
    };
  };
  // The row is selected first because the key acts on the current line; the queued answer then
  // replies to the confirmation.
  const auto remove = [](int line, dlg::Answer answer) {
    return [line, answer](frmRenameMenu& w) {
      w.lMenu->setCurrentRow(line);
      queueAnswer(answer);
      QTest::keyClick(w.lMenu, Qt::Key_Backspace);
    };
  };
  const Case cases[] = {
      {"add with the default answer",
       [](frmRenameMenu& w) {
         queueInput(QStringLiteral("(наименование меню)"));
         QTest::keyClick(w.lMenu, Qt::Key_Insert);
       },
       {"Обед", "Ужин", "(наименование меню)"}},
      {"rename", rename(1, QStringLiteral("Обед")), {"Обед", "Обед"}},
      {"rename to empty", rename(1, QString()), {"Обед", "Ужин"}},
      {"rename cancelled", rename(0, std::nullopt), {"Обед", "Ужин"}},
      {"delete", remove(0, dlg::Answer::Yes), {"Ужин"}},
      {"delete refused", remove(0, dlg::Answer::No), {"Обед", "Ужин"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the third name stored by the first case would survive into the next one, since
    // storeNames writes only Menu1 and Menu2 here.
    settings::open()->remove("Calc");
    storeNames({{1, "Обед"}, {2, "Ужин"}});
    frmRenameMenu& w = openWindow();
    c.act(w);
    EXPECT_EQ(lines(w.lMenu), c.names);
    EXPECT_EQ(storedKeys(), padded(c.names));
    dlg::testing::clear();
    reopen();
  }
}

TEST_F(MenuNamesWindow, DeletingTheLastNameLeavesTheListEmptyAndTheDefaultsForTheNextOpening) {
  storeNames({{1, "Обед"}});
  frmRenameMenu& w = openWindow();
  queueAnswer(dlg::Answer::Yes);
  QTest::keyClick(w.lMenu, Qt::Key_Delete);
  EXPECT_EQ(w.lMenu->count(), 0);
  // The open window shows an empty list while Menu_Names already holds the defaults; the two agree
  // again only after reopening.
  EXPECT_EQ(Menu_Names, kDefaults);
  reopen();
  EXPECT_EQ(lines(openWindow().lMenu), kDefaults);
}

TEST_F(MenuNamesWindow, AHundredNamesAreStoredAndReadBackAndThe101stIsRefused) {
  frmRenameMenu& w = openWindow();
  // Starts at 4 because opening has already listed three defaults; 97 additions make exactly 100.
  for (int i = 4; i <= 100; ++i) {
    queueInput(QStringLiteral("Меню %1").arg(i));
    QTest::mouseClick(w.cAdd, Qt::LeftButton);
  }
  QStringList hundred = kDefaults;
  for (int i = 4; i <= 100; ++i) hundred << QStringLiteral("Меню %1").arg(i);
  EXPECT_EQ(storedKeys(), padded(hundred));
  EXPECT_EQ(Menu_Names, hundred);

  // Forgets the boxes of the 97 additions, so that shown() counts just the refusal.
  dlg::testing::clear();
  queueAnswer(dlg::Answer::Ok);
  QTest::mouseClick(w.cAdd, Qt::LeftButton);  // refused before any input box
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Вариантов меню может быть не больше 100.");
  EXPECT_EQ(w.lMenu->count(), 100);
  EXPECT_EQ(Reg_Read(15, "Menu101", QString()), "");

  reopen();
  EXPECT_EQ(lines(openWindow().lMenu), hundred);
  // The << appends to hundred itself, which has 101 names from here on, so any comparison with it
  // must come earlier. The refusal also has to leave Menu101 unwritten.
  EXPECT_THROW(Save_Menu_Names(hundred << "Лишнее"), VtError);
  EXPECT_EQ(Reg_Read(15, "Menu101", QString()), "");
}

}  // namespace
