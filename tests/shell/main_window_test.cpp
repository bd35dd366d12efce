/*
 * Starts the real shell in-process and drives its main window as a user would, through menu items,
 * function keys, access keys and close events. The tests register small windows and commands by
 * name, which enables the matching menu items, then open them and look at the MDI area, the open
 * instances and the recorded dialogs. Registration therefore has to come before an item is
 * triggered. A counter shared by the tests tells a new window from one brought back to the front.
 * The last two tests check pictures and Qt's translated button texts without a main window.
 */
#include "shell_fixture.h"

#include "core/shell/pictures.h"
#include "core/shell/translation.h"
#include "core/util/app_state.h"
#include "core/util/error.h"
#include "core/util/helpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <map>

namespace {

// Counts how many windows of each form name were made.
std::map<QString, int>& made() {
  // Lives as long as the program, so SetUp clears it for each test. Reading a name that was not
  // made yet gives 0.
  static std::map<QString, int> counts;
  return counts;
}

// The count goes up when the window is built, not when it is registered. The name is captured by
// value because the factory runs after this call has returned.
void registerChild(const QString& name) {
  Shell_Register_Window(name, [name] {
    ++made()[name];
    auto* w = new QWidget;
    w->setWindowTitle(name);
    return w;
  });
}

class MainWindowTest : public ShellTest {
 protected:
  // The base class prepares the data folder and settings that Main() reads, so it goes first. A
  // failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ShellTest::SetUp();
    made().clear();
    ASSERT_TRUE(Main().running);
    Main_Form->activateWindow();
    // Shortcuts and focus work only in an active window, so the tests wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main_Form.data()));
  }
  QMdiArea* mdi() const { return Main_Form->mdi(); }
};

TEST_F(MainWindowTest, TheMenuHasThePartsOrderCaptionsAndHiddenItems) {
  struct Row {
    const char* menu;
    const char* name;
    const char* caption;
    QKeySequence shortcut;
    bool visible;
  };
  // Within a menu, the order of these rows is the order the items must have. Hidden items are
  // listed too, since they keep their place.
  const Row rows[] = {
      {"base", "base_prod", "&Продукты", QKeySequence(Qt::Key_F2), true},
      {"base", "base_client", "&Клиенты", {}, false},
      {"base", "nakl", "&Накладные", {}, false},
      {"base", "Поставщики", "Постав&щики", QKeySequence(Qt::Key_F3), true},
      {"base", "Prod_Svod", "&Сводная ведомость продуктов", {}, true},
      {"deistv", "post", "&Поставка", {}, false},
      {"deistv", "menu", "&Меню", QKeySequence(Qt::Key_F5), true},
      {"deistv", "mnuCalcMini", "Предварительная &калькуляция", {}, true},
      {"Feat", "Feat_Sys", "&Настройки", QKeySequence(Qt::Key_F6), true},
      {"Feat", "Rename_Menu", "Варианты меню", {}, true},
      {"Feat", "real", "Точки реализации", {}, true},
      {"help", "about", "&О программе", {}, true},
  };
  QStringList menus;
  for (QAction* a : Main_Form->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&Базы", "&Действия", "&Настройки", "С&правка"}));

  std::map<QString, QStringList> order;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QMenu* menu = Main_Form->menuBar()->findChild<QMenu*>(QString::fromUtf8(r.menu));
    ASSERT_NE(menu, nullptr);
    order[QString::fromUtf8(r.menu)] << QString::fromUtf8(r.name);
    QAction* a = Main_Form->menuItem(QString::fromUtf8(r.name));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(menu->actions().contains(a));
    EXPECT_EQ(a->text(), QString::fromUtf8(r.caption));
    EXPECT_EQ(a->shortcut(), r.shortcut);
    EXPECT_EQ(a->isVisible(), r.visible);
    // Nothing is registered in this test program: every item is present but disabled.
    EXPECT_FALSE(a->isEnabled());
  }
  // Compares whole lists, so an extra, missing or moved item fails even if the checks above
  // passed.
  for (const auto& [menuName, names] : order) {
    QStringList actual;
    for (QAction* a : Main_Form->menuBar()->findChild<QMenu*>(menuName)->actions()) actual << a->objectName();
    EXPECT_EQ(actual, names) << menuName.toStdString();
  }
}

// A letter claimed by a control in the active child window must go to that control, and one it
// doesn't claim must still reach the main menu.
TEST_F(MainWindowTest, AChildWindowsAccessKeysWinOverTheMainMenus) {
  // "&Дата" and "&Действия", "&Баз" and "&Базы" share their letters.
  QLineEdit* first = nullptr;
  QLineEdit* date = nullptr;
  int clicked = 0;
  Shell_Register_Window(QStringLiteral("frmKeys"), [&] {
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    first = new QLineEdit(w);
    auto* label = new QLabel(QStringLiteral("&Дата"), w);
    date = new QLineEdit(w);
    // The buddy gives the label's access key a target: Alt+Д moves the focus to this field.
    label->setBuddy(date);
    auto* button = new QPushButton(QStringLiteral("&Баз"), w);
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });
    for (QWidget* c : std::initializer_list<QWidget*>{first, label, date, button}) column->addWidget(c);
    return w;
  });
  ASSERT_NE(shell::showWindow(QStringLiteral("frmKeys")), nullptr);
  // Sends the Cyrillic letter both as key code and as text. Qt's code for a letter is its
  // upper-case Unicode value, so 0x414 goes with "д".
  const auto altKey = [](QWidget* to, int key, const char* text) {
    QTest::sendKeyEvent(QTest::Click, to, Qt::Key(key), QString::fromUtf8(text), Qt::AltModifier);
    QCoreApplication::processEvents();
  };
  for (int press = 1; press <= 3; ++press) {  // an ambiguous shortcut would take turns
    SCOPED_TRACE(press);
    // Takes the focus away again, so each press has to move it anew.
    first->setFocus();
    altKey(first, 0x414, "д");
    EXPECT_TRUE(date->hasFocus());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
  altKey(date, 0x411, "б");
  QTest::qWait(200);  // the button's animated click
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // A key no child control claims still opens the main menu.
  altKey(date, 0x41D, "н");
  EXPECT_NE(QApplication::activePopupWidget(), nullptr);
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// Each key opens its window once; later uses find the open instance until it is closed and
// destroyed.
TEST_F(MainWindowTest, FunctionKeysOpenSingleInstances) {
  const std::pair<Qt::Key, const char*> keys[] = {
      {Qt::Key_F2, "frmProdNew"}, {Qt::Key_F3, "frmPostavshiki"}, {Qt::Key_F5, "frmMenu"}, {Qt::Key_F6, "frmFeat"}};
  for (const auto& [key, form] : keys) registerChild(QString::fromUtf8(form));
  // Registering frmMenu enabled its item, while "real" has no registered window and stays
  // disabled.
  EXPECT_TRUE(Main_Form->menuItem(QStringLiteral("menu"))->isEnabled());
  EXPECT_FALSE(Main_Form->menuItem(QStringLiteral("real"))->isEnabled());

  for (const auto& [key, form] : keys) {
    SCOPED_TRACE(form);
    const QString name = QString::fromUtf8(form);
    QTest::keyClick(Main_Form.data(), key);
    QWidget* w = shell::openInstance(name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(made()[name], 1);
    ASSERT_NE(mdi()->activeSubWindow(), nullptr);
    EXPECT_EQ(mdi()->activeSubWindow()->widget(), w);
  }
  // The key works from inside a child window too, and brings the open one back to the front.
  QWidget* menuWindow = shell::openInstance(QStringLiteral("frmMenu"));
  // frmFeat was opened last and is in front, so F5 has to bring frmMenu forward without building a
  // second one.
  QTest::keyClick(shell::openInstance(QStringLiteral("frmFeat")), Qt::Key_F5);
  EXPECT_EQ(made()[QStringLiteral("frmMenu")], 1);
  EXPECT_EQ(mdi()->activeSubWindow()->widget(), menuWindow);
  EXPECT_EQ(mdi()->subWindowList().size(), 4);

  // A closed window is made anew on the next use.
  mdi()->activeSubWindow()->close();
  // Qt deletes a closed window later, by a posted event. The test delivers that event itself, so
  // the registry can see that the window is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shell::openInstance(QStringLiteral("frmMenu")), nullptr);
  Main_Form->menuItem(QStringLiteral("menu"))->trigger();
  EXPECT_EQ(made()[QStringLiteral("frmMenu")], 2);
  // Three windows were left after the close, and the new one makes four again.
  EXPECT_EQ(mdi()->subWindowList().size(), 4);
}

// The window opened by name is the one the menu item finds afterwards, so it is built once. An
// unknown name adds no window and raises no error.
TEST_F(MainWindowTest, WindowsOpenedByOtherWindowsGoThroughTheSameRegistry) {
  registerChild(QStringLiteral("fCalcMini"));
  app_state::openWindow(QStringLiteral("fCalcMini"));
  Main_Form->menuItem(QStringLiteral("mnuCalcMini"))->trigger();
  EXPECT_EQ(made()[QStringLiteral("fCalcMini")], 1);
  EXPECT_EQ(mdi()->subWindowList().size(), 1);
  app_state::openWindow(QStringLiteral("nothing registered"));
  EXPECT_EQ(mdi()->subWindowList().size(), 1);
}

TEST_F(MainWindowTest, TheAboutBoxIsAWindowOfItsOwn) {
  int made = 0;
  // This local counter hides the function of the same name and counts only the dialogs built here.
  Shell_Register_Window(QStringLiteral("frmAbout2"), [&made] {
    ++made;
    return new QDialog;
  });
  ASSERT_TRUE(Main_Form->menuItem(QStringLiteral("about"))->isEnabled());
  Main_Form->menuItem(QStringLiteral("about"))->trigger();
  Main_Form->menuItem(QStringLiteral("about"))->trigger();
  QWidget* about = shell::openInstance(QStringLiteral("frmAbout2"));
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(made, 1);
  // A widget with a parent can still be a window of its own when it has the dialog type, which is
  // why it stays out of the MDI area.
  EXPECT_TRUE(about->isWindow());
  EXPECT_TRUE(about->isVisible());
  EXPECT_TRUE(mdi()->subWindowList().isEmpty());
  // It belongs to the main window (no task-bar entry of its own) without becoming a child.
  EXPECT_EQ(about->parentWidget(), Main_Form.data());
  EXPECT_EQ(about->windowType(), Qt::Dialog);
}

TEST_F(MainWindowTest, TheProductPriceSheetRunsInsideTheHandler) {
  int runs = 0;
  Shell_Register_Command(QStringLiteral("Show_All_Prod_White_Price"), [&runs] { ++runs; });
  Main_Form->menuItem(QStringLiteral("Prod_Svod"))->trigger();
  EXPECT_EQ(runs, 1);
  // A failure that escapes a window is reported and the program goes on.
  Shell_Register_Command(QStringLiteral("Show_All_Prod_White_Price"), [] { throw VtError(QStringLiteral("сбой"), 7); });
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  Main_Form->menuItem(QStringLiteral("Prod_Svod"))->trigger();
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  // The handler adds its form, its item and the error code to the message, separated by carriage
  // returns.
  EXPECT_EQ(dlg::testing::shown()[0].text, "сбой\rmdiMain\rProd_Svod\rКод: 7");
  dlg::testing::clear();
}

TEST_F(MainWindowTest, ACommandCannotStartAgainWhileItRuns) {
  QAction* item = Main_Form->menuItem(QStringLiteral("Prod_Svod"));
  const QString name = QStringLiteral("Show_All_Prod_White_Price");
  int runs = 0;
  // Both flags start at the value that fails the test, so a command that didn't run can't pass
  // unnoticed.
  bool enabledInside = true;
  bool startedAgain = true;
  Shell_Register_Command(name, [&] {
    ++runs;
    enabledInside = item->isEnabled();
    // Chosen again while it lets window events run.
    item->trigger();
    startedAgain = shell::runCommand(name);
  });
  item->trigger();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(enabledInside);
  EXPECT_FALSE(startedAgain);
  EXPECT_FALSE(shell::isCommandRunning(name));
  EXPECT_TRUE(item->isEnabled());

  // A run that fails ends all the same.
  Shell_Register_Command(name, [] { throw VtError(QStringLiteral("сбой")); });
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  item->trigger();
  EXPECT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_FALSE(shell::isCommandRunning(name));
  EXPECT_TRUE(item->isEnabled());
  dlg::testing::clear();
}

// A child window that would ask before closing, as a window with an unstored menu might.
class AskingWindow : public QWidget {
 protected:
  void closeEvent(QCloseEvent* event) override {
    dlg::message(QStringLiteral("Сохранить меню?"), dlg::Buttons::YesNo);
    event->ignore();
  }
};

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheProgramWithoutAQuestion) {
  Shell_Register_Window(QStringLiteral("frmMenu"), [] { return new AskingWindow; });
  Shell_Register_Window(QStringLiteral("frmAbout2"), [] { return new QDialog; });
  QPointer<QWidget> menuWindow = shell::showWindow(QStringLiteral("frmMenu"));
  QPointer<QWidget> about = shell::showWindow(QStringLiteral("frmAbout2"));
  ASSERT_TRUE(menuWindow && about);
  Main_Form->close();
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(Main_Form->isVisible());
  // Closing hides the windows but does not destroy them; QPointer would turn null if it did.
  ASSERT_TRUE(menuWindow && about);
  EXPECT_FALSE(menuWindow->isVisible());
  EXPECT_FALSE(about->isVisible());
  EXPECT_TRUE(dlg::testing::shown().empty());
  // They go with the main window.
  delete Main_Form.data();
  EXPECT_TRUE(menuWindow.isNull());
  EXPECT_TRUE(about.isNull());
  EXPECT_TRUE(dlg::testing::shown().empty());
}

// A window whose handler writes the status line, which lets pending events run.
class BusyWindow : public QWidget {
 public:
  void work() {
    Show_Mess(QStringLiteral("Выгрузка..."));
    done = true;  // the window must still exist here
  }
  bool done = false;
};

TEST_F(MainWindowTest, ClosingWhileAWindowsHandlerLetsEventsRunLeavesThatWindowAlive) {
  Shell_Register_Window(QStringLiteral("frmMenu"), [] { return new BusyWindow; });
  QPointer<BusyWindow> busy = static_cast<BusyWindow*>(shell::showWindow(QStringLiteral("frmMenu")));
  ASSERT_TRUE(busy);
  // The user closes the main window while the work runs.
  QCoreApplication::postEvent(Main_Form.data(), new QCloseEvent);
  busy->work();
  // The quit count shows that the close really was handled during work(), so the checks below test
  // the intended case.
  EXPECT_EQ(quits, 1);
  ASSERT_TRUE(busy);
  EXPECT_TRUE(busy->done);
  EXPECT_FALSE(busy->isVisible());
}

// The numbers next to the used ones are tried as well, so a picture handed out for a wrong number
// is noticed.
TEST(ShellPictures, OnlyTheNumbersTheTreesUseHavePictures) {
  for (int n : {22, 23, 24, 27, 28}) EXPECT_FALSE(shell::treePicture(n).isNull()) << n;
  for (int n : {0, 1, 21, 25, 26, 29}) EXPECT_TRUE(shell::treePicture(n).isNull()) << n;
  EXPECT_FALSE(shell::appIcon().isNull());
}

TEST(ShellTranslation, StandardButtonsReadInRussian) {
  ASSERT_TRUE(shell::installQtTranslation(QCoreApplication::applicationDirPath()));
  // Qt keeps the standard button texts in the QPlatformTheme context. The expected "ОК" is in
  // Cyrillic letters and differs from the Latin source text, though it looks the same.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Да");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&Нет");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "ОК");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Отмена");
  // What a box really shows.
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "ОК");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Отмена");
  // The access-key mark is removed before comparing, so the check rests on the word alone.
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), "Да");
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), "Нет");
}

}  // namespace
