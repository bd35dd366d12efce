/*
 * Drives the menu window with simulated clicks, keys and popup choices, then compares the widgets,
 * the menu model and the recorded message boxes with what each action must leave. A typical test
 * opens the window through the fixture, clicks a base on the left so that its dishes are listed,
 * and adds one to the variant selected in the right-hand tree. Answers to message boxes are queued
 * before the action that raises them, and the boxes are read back in order afterwards. Names,
 * outputs and counts are those of the fixture's small recipe bases, so a change to those bases
 * changes the expected values here; the last test builds the demo bases instead.
 */
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "core/util/popup.h"
#include "menu/add_dish.h"
#include "menu/frm_menu.h"
#include "menu/node_keys.h"
#include "menu/sale_points.h"
#include "tests/menu/menu_fixture.h"
#include "tests/menu/window_driver.h"
#include "tests/support/db_fixture.h"
#include "tests/support/mdi_host.h"
#include "tests/support/test_env.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {

using dlg::testing::queueAnswer;
using window_driver::click;
using window_driver::findText;
using window_driver::typeText;

// Looks a control up by object name and type. A missing one is recorded as a failure, but EXPECT
// does not leave the function and null is still returned, which is why the label loop below
// asserts before reading the text.
template <typename T>
T* child(QWidget& w, const char* name) {
  T* found = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

class MenuWindow : public window_driver::MenuWindowTest {
 protected:
  // Chooses a dish on the left, types an output and presses ">".
  void addThroughWindow(const QString& dish, const QString& output = QString()) {
    // The dish must already be listed on the left, so a test clicks its base first. The target
    // variant is taken from whatever node is selected in the menu tree at this moment.
    frmMenu& w = *window;
    click(w.trvBl, findText(w.trvBl, dish));
    // Text left from an earlier add would rescale this dish as well. With no output given the
    // field stays empty, which means the recipe's own output.
    w.txtOut->clear();
    if (!output.isEmpty()) QTest::keyClicks(w.txtOut, output);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
  }
};

TEST_F(MenuWindow, OpensWithItsControlsListsAndPopup) {
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  // The picture is registered before the window opens, so the missing icon checked further down
  // cannot be explained by there being no picture to show.
  app_state::setTreeImage(24, QIcon(picture));
  frmMenu& w = open();
  struct Text {
    const char* name;
    const char* text;
  };
  for (const Text& t : {Text{"lblDate", "&Дата"}, Text{"lblReal", "д&ля"}, Text{"lblBl", "&Блюда"},
                        Text{"lblMenu", "&Меню"}, Text{"lblOut", "Пересчет на в&ыход"}, Text{"LblBuff", ""}}) {
    SCOPED_TRACE(t.name);
    ASSERT_NE(child<QLabel>(w, t.name), nullptr);
    EXPECT_EQ(child<QLabel>(w, t.name)->text(), QString::fromUtf8(t.text));
  }
  EXPECT_EQ(child<QPushButton>(w, "cmdAdd")->text(), ">");
  EXPECT_EQ(child<QPushButton>(w, "cmdDel")->text(), "<");
  EXPECT_EQ(child<QPushButton>(w, "cmdReadMenu")->text(), "Загру&зить меню");
  EXPECT_EQ(child<QDateEdit>(w, "dtpDate")->date(), QDate::currentDate());
  EXPECT_EQ(child<QLineEdit>(w, "txtOut")->text(), "");
  EXPECT_EQ(w.windowTitle(), "Меню");

  QComboBox* real = child<QComboBox>(w, "cboReal");
  ASSERT_EQ(real->count(), 2);
  EXPECT_EQ(real->itemText(1), "Кафе «Уют»");
  EXPECT_EQ(real->currentIndex(), 0);
  EXPECT_TRUE(real->isEnabled());
  EXPECT_EQ(child<QComboBox>(w, "cboMenu")->count(), 0);

  QTreeWidget* bl = child<QTreeWidget>(w, "trvBl");
  ASSERT_EQ(bl->topLevelItemCount(), 1);
  QTreeWidgetItem* root = bl->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Основная база ВТ");
  // Node keys are a three-letter prefix followed by groups of four digits. The fourth base under
  // this root has the key bbl00010004: 0001 for the root, 0004 for the base.
  EXPECT_EQ(Node_Key(root), "mbl0001");
  EXPECT_TRUE(root->isExpanded());
  EXPECT_EQ(bl->currentItem(), root);
  ASSERT_EQ(root->childCount(), 4);
  EXPECT_EQ(Node_Key(root->child(3)), "bbl00010004");
  EXPECT_EQ(root->child(3)->text(0), "Салаты");
  EXPECT_EQ(root->child(0)->childCount(), 0);  // dishes come when the base is chosen

  QTreeWidget* menu = child<QTreeWidget>(w, "trvMenu");
  ASSERT_EQ(menu->topLevelItemCount(), Menu_Names.size());
  EXPECT_EQ(menu->topLevelItem(0)->text(0), Menu_Names[0]);
  EXPECT_EQ(menu->currentItem(), menu->topLevelItem(0));
  EXPECT_TRUE(menu->topLevelItem(0)->icon(0).isNull());  // no picture until the first change
  w.Generate_Tree_Menu();
  EXPECT_FALSE(menu->topLevelItem(0)->icon(0).isNull());

  Popup& p = w.cPMenu();
  // Popup items are numbered from 1 in one sequence that also counts separators and submenu
  // entries. Item 13 is a separator, and 16 is the entry nested under 15.
  ASSERT_EQ(p.Count(), 18);
  EXPECT_EQ(p.Caption(10), "Экспорт &всей калькуляции");
  EXPECT_EQ(p.Parent(16), 15);
  EXPECT_EQ(p.Key(16), "SelMenuEx");
  EXPECT_TRUE(p.IsSeparator(13));
  // These are the &Word entries of the export submenus. Items 14 and 18, checked next, are the two
  // price corrections, which are off as well in a freshly opened window.
  for (int word : {4, 9, 12}) EXPECT_FALSE(p.Enabled(word));
  EXPECT_FALSE(p.Enabled(14));
  EXPECT_FALSE(p.Enabled(18));
  EXPECT_TRUE(p.Enabled(5));
  // Commands of later work stay disabled until they are connected.
  w.Set_Command("Save_All_Menu", {});
  EXPECT_FALSE(p.Enabled(1));
  // Connecting a handler is what enables an item: the empty function above turned item 1 off, and
  // this one turns it on again.
  w.Set_Command("Save_All_Menu", [] {});
  EXPECT_TRUE(p.Enabled(1));
}

TEST_F(MenuWindow, ChoosingNodesLoadsDishesAndProductsOnce) {
  frmMenu& w = open();
  QTreeWidgetItem* base = findText(w.trvBl, "Первые блюда");
  click(w.trvBl, base);
  // The dishes are read when the base is clicked. The count is checked again at the end, after a
  // second click on the same base.
  ASSERT_EQ(base->childCount(), 9);
  EXPECT_EQ(base->child(0)->text(0), "Без брутто     [100]");  // ordered by name
  QTreeWidgetItem* soup = findText(w.trvBl, "Суп");
  ASSERT_NE(soup, nullptr);
  EXPECT_EQ(soup->text(0), "Суп     [150/50]");
  EXPECT_EQ(Node_Key(soup), "blu00010009");
  click(w.trvBl, soup);
  ASSERT_EQ(soup->childCount(), 3);
  EXPECT_EQ(soup->child(1)->text(0), "Говядина     [80,250]");
  // A product's key repeats the digits of its dish's key, 00010009, and adds four of its own, here
  // 0002 for the second product.
  EXPECT_EQ(Node_Key(soup->child(1)), "pro000100090002");
  click(w.trvBl, soup->child(1));
  EXPECT_EQ(soup->child(1)->childCount(), 0);  // a product lists nothing
  click(w.trvBl, base);
  // Coming back to a base that is already filled must not append its dishes a second time, which
  // would give 18 children.
  EXPECT_EQ(base->childCount(), 9);

  // A catalogue row whose table the file lacks is refused with a message.
  queueAnswer(dlg::Answer::Ok);
  click(w.trvBl, findText(w.trvBl, "Пропавшая база"));
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "В базе рецептур нет таблицы «no_such»");
}

TEST_F(MenuWindow, AddsTheChosenDishAtATypedOutputAndShowsItPriced) {
  frmMenu& w = open();
  click(w.trvBl, findText(w.trvBl, "Первые блюда"));
  // An output in parts counts as their sum. The recipe's 150/50 is 200 and the typed 100/50 is
  // 150, so the masses are multiplied by 0.75.
  addThroughWindow("Суп", "100/50");

  Menu_Model& m = w.model();
  ASSERT_EQ(m.Instance_Count(), 1);
  auto lines = m.Dish_Instances(1);
  ASSERT_EQ(lines->Count(), 3);
  // Masses scaled by 150 / 200; each line unit price x gross; the March correction on potatoes.
  auto beef = lines->Item(2)->clsProds();
  // 100.5 g of gross mass becomes 75.375 g.
  EXPECT_DOUBLE_EQ(beef->Brutto, (100.5 * 150) / 200);
  // The unit price works out as 500 plus 10 percent, 550, times 0.001, giving 0.55 per gram;
  // 75.375 g then cost about 41.456. The expression is spelled out in steps because
  // EXPECT_DOUBLE_EQ tolerates only a few units in the last place.
  EXPECT_DOUBLE_EQ(beef->En, (100 * (0.001 * (500.0 * 110 / 100)) / 100) * beef->Brutto);
  auto potato = lines->Item(1)->clsProds();
  // Potatoes scale from 40 g to 30 g and are then divided by the March value of 80 percent, giving
  // 37.5 g. The seasonal correction comes on top of the scaling.
  EXPECT_DOUBLE_EQ(potato->Brutto, ((40.0 * 150) / 200) / 0.8);
  for (const auto& item : *lines) {
    auto l = item->clsProds();
    EXPECT_EQ(l->Num_Norm, "1");
    EXPECT_EQ(l->Num_In_Base, "1");
    EXPECT_EQ(l->ID_Prod, "15.03.2026 10:00:00");
    EXPECT_EQ(l->ID_Price, "15.03.2026 10:00:00");
    EXPECT_GT(l->ID_MB, 0);
  }

  QTreeWidgetItem* variant = w.trvMenu->topLevelItem(0);
  ASSERT_EQ(variant->childCount(), 1);
  QTreeWidgetItem* section = variant->child(0);
  EXPECT_EQ(section->text(0), "Первые блюда");
  ASSERT_EQ(section->childCount(), 1);
  QTreeWidgetItem* dish = section->child(0);
  // The expected price is asked from the model rather than written as a number, so this checks
  // that the tree shows the same price as the calculation, rounded to two decimals.
  const double price = Get_Price_Bludo(m, 1, 0);
  EXPECT_EQ(dish->text(0), "Суп [" + rus::format(price, "0.00") + "] [100/50]");
  EXPECT_EQ(dish->childCount(), 3);
  EXPECT_EQ(dish->child(1)->text(0),
            "Говядина   [" + rus::format(beef->En, "0.000") + "]   [" + rus::format(beef->Brutto, "0.000") + "]");
  EXPECT_EQ(w.trvMenu->currentItem(), dish);  // the newest dish is selected
  EXPECT_EQ(Node_Key(dish), "blu00010001");
  EXPECT_FALSE(w.cboReal->isEnabled());
}

TEST_F(MenuWindow, EnterInTheOutputFieldAddsAtTheRecipesOwnOutput) {
  frmMenu& w = open();
  click(w.trvBl, findText(w.trvBl, "Вторые блюда"));
  click(w.trvBl, findText(w.trvBl, "Котлета"));
  w.txtOut->setFocus();
  typeText(w.txtOut, "a.,/\\1б");
  EXPECT_EQ(w.txtOut->text(), ",,/\\1");  // letters are dropped, the point is the decimal comma
  // A paste from the field's context menu follows the same rule as typed keys.
  for (const auto& [pasted, after] : {std::pair{"150.5/50", "150,5/50"}, std::pair{"12 руб.", ""}}) {
    // The field is emptied before each paste so that the result comes from the clipboard alone. A
    // paste holding letters is refused as a whole: "12 руб." leaves the field empty instead of
    // leaving 12.
    w.txtOut->clear();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
    w.txtOut->paste();
    EXPECT_EQ(w.txtOut->text(), QString::fromUtf8(after)) << pasted;
  }
  w.txtOut->clear();
  // With the field empty, Enter adds the dish at the recipe's output of 100 and passes the focus
  // back to the dish tree, ready for the next choice.
  QTest::keyClick(w.txtOut, Qt::Key_Return);
  ASSERT_EQ(w.model().Ration(1)->Count(), 1);
  EXPECT_EQ(w.model().Ration(1)->Item(1)->clsProds()->out, "100");
  EXPECT_TRUE(w.trvBl->hasFocus());
}

// The editing keys reach the output field as the platform delivers them: Backspace with the
// text "\b", Delete with "\x7f" (Linux), arrows, Home and End with no text.
TEST_F(MenuWindow, EditingKeysWorkInTheOutputField) {
  frmMenu& w = open();
  struct Case {
    Qt::Key key;
    const char* text;
    int cursorBefore;
    const char* after;
    int cursorAfter;
  };
  // Each row gives the key, the text it carries, the cursor before, and the text and cursor
  // expected after. Delete at position 0 of 150/50 removes the 1 and leaves the cursor at 0;
  // Backspace at position 6 removes the last 0 and leaves it at 5. Escape and a letter must change
  // nothing.
  const Case cases[] = {
      {Qt::Key_Delete, "\x7f", 0, "50/50", 0},    {Qt::Key_Backspace, "\b", 6, "150/5", 5},
      {Qt::Key_Left, "", 3, "150/50", 2},        {Qt::Key_Right, "", 3, "150/50", 4},
      {Qt::Key_Home, "", 4, "150/50", 0},        {Qt::Key_End, "", 1, "150/50", 6},
      {Qt::Key_Escape, "\x1b", 2, "150/50", 2},  {Qt::Key_A, "a", 2, "150/50", 2},
  };
  w.txtOut->setFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text[0] ? int(c.text[0]) : int(c.key));
    w.txtOut->setText("150/50");
    // The cursor has to be placed after setText, which moves it to the end of the new text.
    w.txtOut->setCursorPosition(c.cursorBefore);
    // The events are built by hand because the text that comes with the key is the point of the
    // test: an input filter that looks only at the text would treat "\b" or "\x7f" as a forbidden
    // character.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
    QApplication::sendEvent(w.txtOut, &press);
    QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
    QApplication::sendEvent(w.txtOut, &release);
    EXPECT_EQ(w.txtOut->text(), QString::fromLatin1(c.after));
    EXPECT_EQ(w.txtOut->cursorPosition(), c.cursorAfter);
  }
}

// A click into a part of the date selects it, so typed digits replace it as in any date field.
TEST_F(MenuWindow, ADateCanBeTyped) {
  frmMenu& w = open();
  w.dtpDate->setDate(QDate(2026, 3, 15));
  auto* line = w.dtpDate->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  const QFontMetrics fm(line->font());
  // Turns a character index into a click point: the width of the text before it plus one digit,
  // which lands inside the wanted part. In a date such as 15.03.2026 the day starts at 0, the
  // month at 3 and the year at 6.
  auto clickPart = [&](int firstChar) {
    const int x = fm.horizontalAdvance(line->text().left(firstChar)) + fm.horizontalAdvance(QLatin1Char('0'));
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->contentsRect().left() + x, line->height() / 2));
  };
  clickPart(0);
  // The keys go to the widget that holds the focus after the click, as they would for a user, and
  // not to the inner line edit directly.
  QTest::keyClicks(QApplication::focusWidget(), "20");
  EXPECT_EQ(w.dtpDate->date(), QDate(2026, 3, 20));
  clickPart(6);
  QTest::keyClicks(QApplication::focusWidget(), "2025");
  EXPECT_EQ(w.dtpDate->date(), QDate(2025, 3, 20));
  clickPart(3);
  QTest::keyClicks(QApplication::focusWidget(), "04");
  EXPECT_EQ(w.dtpDate->date(), QDate(2025, 4, 20));
}

// Choosing a dish lists its products only while start-up's flag is set.
TEST_F(MenuWindow, ProductsAreListedOnlyWithTheStartUpFlag) {
  frmMenu& w = open();
  click(w.trvBl, findText(w.trvBl, "Первые блюда"));
  Show_Products_On_Click = false;
  click(w.trvBl, findText(w.trvBl, "Суп"));
  EXPECT_EQ(findText(w.trvBl, "Суп")->childCount(), 0);
  Show_Products_On_Click = true;
  // Another dish is chosen in between because "Суп" is still the current node; clicking it again
  // would not change the selection, so its products would not be requested.
  click(w.trvBl, findText(w.trvBl, "Без брутто"));
  click(w.trvBl, findText(w.trvBl, "Суп"));
  EXPECT_EQ(findText(w.trvBl, "Суп")->childCount(), 3);
}

TEST_F(MenuWindow, AddsEveryDishOfABase) {
  frmMenu& w = open();
  click(w.trvBl, findText(w.trvBl, "Салаты"));
  // With a base node selected the same button takes the whole base: three salads, each with its
  // own instance, and the last one added ends up selected in the menu tree.
  QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
  QTreeWidgetItem* section = w.trvMenu->topLevelItem(0)->child(0);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->text(0), "Салаты");
  ASSERT_EQ(section->childCount(), 3);
  EXPECT_TRUE(section->child(0)->text(0).startsWith("Салат весенний ["));
  EXPECT_TRUE(section->child(1)->text(0).startsWith("Салат зимний ["));
  EXPECT_TRUE(section->child(2)->text(0).startsWith("Салат летний ["));
  EXPECT_EQ(w.model().Instance_Count(), 3);
  EXPECT_EQ(Node_Key(w.trvMenu->currentItem()), "blu00010003");
  // The flag must read true again after a whole base has been added, and the selection on the left
  // must be back on the base.
  EXPECT_TRUE(w.Rebuild_Menu_Tree);
  EXPECT_EQ(w.trvBl->currentItem()->text(0), "Салаты");
}

TEST_F(MenuWindow, TheRootAddsEveryBaseAndReportsAMissingTableOnce) {
  DB_Select(Conn_Dish);
  DB_Exec("DELETE FROM Base_ID WHERE BD_Table = 'rec_a'");  // its failing dishes would ask
  frmMenu& w = open();
  // Three catalogue rows remain, one of them without a table behind it.
  ASSERT_EQ(w.trvBl->topLevelItem(0)->childCount(), 3);
  w.trvBl->setCurrentItem(w.trvBl->topLevelItem(0));
  queueAnswer(dlg::Answer::Ok);
  QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "В базе рецептур нет таблицы «no_such»");
  // One dish from "Вторые блюда" and three salads. The base without a table is reported once, adds
  // no section to the tree and does not stop the bases around it.
  EXPECT_EQ(w.model().Dish_Count(), 4);
  QTreeWidgetItem* variant = w.trvMenu->topLevelItem(0);
  ASSERT_EQ(variant->childCount(), 2);
  EXPECT_EQ(variant->child(0)->text(0), "Вторые блюда");
  EXPECT_EQ(variant->child(1)->childCount(), 3);
  EXPECT_TRUE(w.Rebuild_Menu_Tree);
  EXPECT_EQ(w.trvBl->currentItem(), w.trvBl->topLevelItem(0));
}

TEST_F(MenuWindow, ADishWithoutProductsIsWithdrawn) {
  frmMenu& w = open();
  click(w.trvBl, findText(w.trvBl, "Первые блюда"));
  queueAnswer(dlg::Answer::Ok);
  addThroughWindow("Пустое");
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "В блюде нет продуктов!\rДобавление невозможно");
  // The dish is taken back completely: its slot in the model is free again, and neither the
  // variant nor the tree keeps an entry for it.
  EXPECT_TRUE(w.model().Has_Free_Slot());
  EXPECT_EQ(w.model().Ration(1)->Count(), 0);
  EXPECT_EQ(w.trvMenu->topLevelItem(0)->childCount(), 0);
}

TEST_F(MenuWindow, SalePointListIsLockedWhileTheFirstVariantHoldsADish) {
  frmMenu& w = open();
  ASSERT_GE(w.trvMenu->topLevelItemCount(), 2);
  click(w.trvBl, findText(w.trvBl, "Вторые блюда"));
  click(w.trvMenu, w.trvMenu->topLevelItem(1));
  addThroughWindow("Котлета");
  EXPECT_EQ(w.model().Ration(2)->Count(), 1);
  EXPECT_FALSE(w.cboReal->isEnabled());  // every add locks it
  // An add locks the list at once, whichever variant it goes to, while Button() decides anew from
  // the first variant alone. A dish held only by variant 2 therefore unlocks the list here.
  w.Button();
  EXPECT_TRUE(w.cboReal->isEnabled());  // the first variant is still empty

  click(w.trvMenu, w.trvMenu->topLevelItem(0));
  addThroughWindow("Котлета");
  w.Button();
  EXPECT_FALSE(w.cboReal->isEnabled());
}

TEST_F(MenuWindow, TargetVariantComesFromAnyNodeOfTheMenuTree) {
  frmMenu& w = open();
  click(w.trvBl, findText(w.trvBl, "Вторые блюда"));
  click(w.trvMenu, w.trvMenu->topLevelItem(1));
  addThroughWindow("Котлета");
  QTreeWidgetItem* dish = w.trvMenu->topLevelItem(1)->child(0)->child(0);
  // A product line of variant 2 selected: the next dish goes to variant 2 as well.
  click(w.trvMenu, dish->child(0));
  // The product node exists because the earlier click on the dish listed its products.
  click(w.trvBl, findText(w.trvBl, "Котлета")->child(0));  // a product node adds its dish
  QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
  EXPECT_EQ(w.model().Ration(2)->Count(), 2);
  EXPECT_EQ(w.model().Ration(1)->Count(), 0);
}

TEST_F(MenuWindow, NutrientSummaryOnlyWithTheSetting) {
  frmMenu& w = open();
  click(w.trvBl, findText(w.trvBl, "Вторые блюда"));
  addThroughWindow("Котлета");
  menu_fixture::setNutrients(true);
  addThroughWindow("Котлета");
  // The summary is made when a dish is added. Turning the setting on afterwards does not fill in a
  // dish that is already in the menu.
  EXPECT_TRUE(w.model().Ration(1)->Item(1)->clsProds()->Kod.isEmpty());
  EXPECT_TRUE(w.model().Ration(1)->Item(2)->clsProds()->Kod.toText().startsWith("белки - "));
}

TEST_F(MenuWindow, RightClickShowsThePopupOnceWithTheItemsOfTheNode) {
  frmMenu& w = open();
  int corPrice = 0, prodPrice = 0;
  w.Set_Command("CorPrice", [&] { ++corPrice; });
  w.Set_Command("Price_Prod_Correct", [&] { ++prodPrice; });
  click(w.trvBl, findText(w.trvBl, "Вторые блюда"));
  addThroughWindow("Котлета");
  QTreeWidgetItem* variant = w.trvMenu->topLevelItem(0);
  QTreeWidgetItem* section = variant->child(0);
  QTreeWidgetItem* dish = section->child(0);
  QTreeWidgetItem* product = dish->child(0);

  struct Seen {
    bool cor, prod;
  } seen{};
  int choose = 0;
  QPoint shownAt;
  // The chooser takes the place of the real menu. It records which corrections are enabled and
  // where the popup would open, then returns the number of the item to choose; 0 chooses nothing,
  // so the first loop only looks.
  Popup::SetTestChooser([&](const Popup& p, const QPoint& at) {
    seen = {p.Enabled(p.IndexForKey("CorPrice")), p.Enabled(p.IndexForKey("Price_Prod_Correct"))};
    shownAt = at;
    return choose;
  });
  struct Case {
    QTreeWidgetItem* node;
    bool cor, prod;
  };
  for (const Case& c : {Case{variant, false, false}, Case{section, false, false}, Case{dish, true, false},
                        Case{product, false, true}}) {
    SCOPED_TRACE(Node_Key(c.node).toStdString());
    // The counter runs on between popups, so it is reset for each node; a click handled by two
    // event paths would show as 2.
    Popup::ResetShowCount();
    click(w.trvMenu, c.node, Qt::RightButton);
    EXPECT_EQ(Popup::ShowCount(), 1);
    EXPECT_EQ(w.trvMenu->currentItem(), c.node);
    EXPECT_EQ(seen.cor, c.cor);
    EXPECT_EQ(seen.prod, c.prod);
    // At the clicked point, in the tree's coordinates (the click lands on its viewport).
    const QPoint clicked = w.trvMenu->visualItemRect(c.node).center();
    EXPECT_EQ(shownAt, w.trvMenu->viewport()->mapTo(w.trvMenu, clicked));
  }
  choose = 18;
  click(w.trvMenu, product, Qt::RightButton);
  EXPECT_EQ(prodPrice, 1);
  // A parent item does nothing by itself; its "&Excel" entry runs the export.
  int selected = 0;
  w.Set_Command("Preview_Select_Menu", [&] { ++selected; });
  // Item 15 only opens a submenu, 14 is disabled on a product line, and 16 is the Excel entry
  // under 15, so three choices must lead to one call.
  for (int item : {15, 14, 16}) {
    choose = item;
    click(w.trvMenu, product, Qt::RightButton);
  }
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(corPrice, 0);  // disabled on a product line

  // The context-menu key opens it once too; Enter on a line or a dish runs its correction once.
  choose = 0;
  Popup::ResetShowCount();
  QTest::keyClick(w.trvMenu, Qt::Key_Menu);
  EXPECT_EQ(Popup::ShowCount(), 1);
  // Opened from the keyboard there is no clicked point, so the popup is placed by the position of
  // the tree instead of the position of a node.
  EXPECT_EQ(shownAt, QPoint(w.trvMenu->x(), w.trvMenu->y()));  // the tree's own position
  w.trvMenu->setCurrentItem(nullptr);
  QTest::keyClick(w.trvMenu, Qt::Key_Menu);
  EXPECT_FALSE(seen.cor);  // nothing selected: no dish to correct
  EXPECT_FALSE(seen.prod);
  w.trvMenu->setCurrentItem(product);
  QTest::keyClick(w.trvMenu, Qt::Key_Return);
  // One call came from popup item 18 earlier and the second from Enter on the product line.
  EXPECT_EQ(prodPrice, 2);
  w.trvMenu->setCurrentItem(dish);
  QTest::keyClick(w.trvMenu, Qt::Key_Return);
  EXPECT_EQ(corPrice, 1);
}

TEST_F(MenuWindow, ThePopupShowsARealMenuWithItsSubmenusAndReportsTheChosenNumber) {
  frmMenu& w = open();
  // Without a chooser, ShowPopupMenu opens a real QMenu and waits until it closes.
  Popup::SetTestChooser({});
  int chosen = 0;
  QStringList top, underCard;
  bool wordEnabled = true;
  // The timer has to be started before the popup is shown, because the call that shows it blocks;
  // the timer then fires inside the menu's own event loop and can inspect and close it.
  QTimer::singleShot(0, [&] {
    // Never leave the menu open on a failed check: the test would wait for ever.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      ADD_FAILURE() << "no popup shown";
      for (QWidget* t : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(t)) t->close();
      return;
    }
    QMenu* card = nullptr;
    for (QAction* a : menu->actions()) {
      top << (a->isSeparator() ? QStringLiteral("-") : a->text());
      if (a->text() == QStringLiteral("&Экспорт калькуляции")) card = a->menu();
    }
    if (!card || card->actions().size() < 2) {
      ADD_FAILURE() << "no costing export submenu";
      menu->close();
      return;
    }
    for (QAction* a : card->actions()) underCard << a->text();
    wordEnabled = card->actions().at(1)->isEnabled();
    card->actions().at(0)->trigger();  // "&Excel" under the costing export: item 8
    // Triggering an action from code does not close the menu, so it is closed here to let the
    // waiting call return.
    menu->close();
  });
  // The window's dispatcher would run the export; only the number matters here.
  w.cPMenu().OnClick([&](int index) { chosen = index; });
  // Counting through the list: items 1 and 2, the two export entries 3 and 4, item 5, a separator
  // as 6, the costing export as 7 and its Excel entry as 8. The returned number and the one passed
  // to the handler must agree.
  EXPECT_EQ(w.cPMenu().ShowPopupMenu(QPoint(5, 5)), 8);
  EXPECT_EQ(chosen, 8);
  EXPECT_EQ(top, (QStringList{"&Сохранить", "&Экспорт меню", "&Очистить", "-", "&Экспорт калькуляции",
                              "Экспорт &всей калькуляции", "-", "Корректировка цены", "&Экспорт выбранного меню", "-",
                              "Исправление цены продукта"}));
  EXPECT_EQ(underCard, (QStringList{"&Excel", "&Word"}));
  EXPECT_FALSE(wordEnabled);
}

TEST_F(MenuWindow, ClearingAsksAndEmptiesTheMenu) {
  frmMenu& w = open();
  click(w.trvBl, findText(w.trvBl, "Вторые блюда"));
  addThroughWindow("Котлета");
  queueAnswer(dlg::Answer::No);
  // Item 5 is "&Очистить". After the first answer, No, the dish must still be there.
  w.cPMenu_Click(5);
  EXPECT_EQ(w.model().Ration(1)->Count(), 1);
  queueAnswer(dlg::Answer::Yes);
  w.cPMenu_Click(5);
  ASSERT_EQ(dlg::testing::shown().size(), 2u);
  EXPECT_EQ(dlg::testing::shown()[1].text, "Активное меню удалится,\rпродолжить?");
  EXPECT_EQ(dlg::testing::shown()[1].title, "Разработка меню");
  EXPECT_EQ(w.model().Ration(1)->Count(), 0);
  EXPECT_TRUE(w.model().Has_Free_Slot());
  EXPECT_EQ(w.trvMenu->currentItem(), w.trvMenu->topLevelItem(0));
  EXPECT_TRUE(w.cboReal->isEnabled());
}

TEST_F(MenuWindow, AddWithoutAPlaceInTheMenuTreeAsksForOne) {
  frmMenu& w = open();
  click(w.trvBl, findText(w.trvBl, "Вторые блюда"));
  click(w.trvBl, findText(w.trvBl, "Котлета"));
  // Clearing the current item leaves no variant to add to. The window then asks for a place
  // instead of falling back on the first variant.
  w.trvMenu->setCurrentItem(nullptr);
  queueAnswer(dlg::Answer::Ok);
  QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Необходимо выделить область вставки");
  EXPECT_EQ(dlg::testing::shown()[0].title, "Меню");
  EXPECT_EQ(w.model().Ration(1)->Count(), 0);
}

TEST_F(MenuWindow, TypeAheadSearchesForwardAndShowsItsBuffer) {
  frmMenu& w = open();
  w.trvBl->setFocus();
  // The buffer is matched without regard to case: "ВТО" finds "Вторые блюда".
  typeText(w.trvBl, "ВТО");
  EXPECT_EQ(w.LblBuff->text(), "ВТО");
  EXPECT_EQ(w.trvBl->currentItem()->text(0), "Вторые блюда");
  QTest::keyClick(w.trvBl, Qt::Key_Backspace);
  EXPECT_EQ(w.Search_Buff, "ВТ");

  click(w.trvBl, findText(w.trvBl, "Первые блюда"));
  click(w.trvBl, findText(w.trvBl, "Без брутто"));
  // The focus has to leave the tree and come back, since it is gaining the focus that empties the
  // buffer.
  w.txtOut->setFocus();
  w.trvBl->setFocus();
  EXPECT_EQ(w.Search_Buff, "");  // emptied when the tree gets the focus
  QTest::keyClick(w.trvBl, Qt::Key_Escape);
  EXPECT_EQ(w.trvBl->currentItem()->text(0), "Без брутто     [100]");
  typeText(w.trvBl, "с");
  // The match may lie anywhere in the text: "с" is found inside "Пустое", which comes before the
  // names beginning with it. The next key makes the buffer "су", and the search moves on to "Суп".
  EXPECT_TRUE(w.trvBl->currentItem()->text(0).startsWith("Пустое"));
  typeText(w.trvBl, "у");
  EXPECT_TRUE(w.trvBl->currentItem()->text(0).startsWith("Суп"));
  // Up with a buffer goes to the nearest sibling above that holds it.
  QTest::keyClick(w.trvBl, Qt::Key_Escape);  // buffer empty: the node itself
  typeText(w.trvBl, "ое");
  EXPECT_TRUE(w.trvBl->currentItem()->text(0).startsWith("Суп"));  // nothing forward holds it
  QTest::keyClick(w.trvBl, Qt::Key_Up);
  EXPECT_TRUE(w.trvBl->currentItem()->text(0).startsWith("Пустое"));

  // Down with a buffer skips the siblings below that lack it.
  click(w.trvBl, findText(w.trvBl, "Нулевой выход"));
  QTest::keyClick(w.trvBl, Qt::Key_Escape);
  typeText(w.trvBl, "ы");
  // The search starts with the current node itself, so a node that already holds the letter stays
  // selected.
  EXPECT_TRUE(w.trvBl->currentItem()->text(0).startsWith("Нулевой выход"));
  QTest::keyClick(w.trvBl, Qt::Key_Down);
  // Down passes over "Пустое", which sorts between the two dishes but has no "ы".
  EXPECT_TRUE(w.trvBl->currentItem()->text(0).startsWith("Сезонный"));
  // Left and Right empty the buffer; Enter goes to the output field.
  QTest::keyClick(w.trvBl, Qt::Key_Left);
  EXPECT_EQ(w.LblBuff->text(), "");
  QTest::keyClick(w.trvBl, Qt::Key_Return);
  EXPECT_TRUE(w.txtOut->hasFocus());
}

TEST_F(MenuWindow, SalePointsKeepTheirIdsWhenTheTableChangesMeanwhile) {
  frmMenu& w = open();
  DB_Select(Conn_Calc);
  DB_Exec("DELETE FROM dt103 WHERE ID = 1");
  DB_Exec("INSERT INTO dt103 (l1) VALUES ('Новая точка')");
  // Positions count from 1 and refer to the list as filled when the window opened. The second
  // entry still gives ID 2 although row 1 is now gone from the table.
  EXPECT_EQ(GetIDRealByIndex(w.cboReal, 2), 2);
  queueAnswer(dlg::Answer::Ok);
  // The first entry is still listed, but its row has been deleted, so the result is -1 with a
  // message. Position 3 below gives the same: the row inserted meanwhile was not added to the
  // list.
  EXPECT_EQ(GetIDRealByIndex(w.cboReal, 1), -1);
  queueAnswer(dlg::Answer::Ok);
  EXPECT_EQ(GetIDRealByIndex(w.cboReal, 3), -1);
  ASSERT_EQ(dlg::testing::shown().size(), 2u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Ошибка, точка реализации отсутствует в списке");
}

TEST_F(MenuWindow, EmptySalePointTableStillOpensTheWindow) {
  DB_Select(Conn_Calc);
  DB_Exec("DELETE FROM dt103");
  // The answer must be queued before the window is created, because the box appears while it
  // opens.
  queueAnswer(dlg::Answer::Ok);
  frmMenu& w = open();
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Нет точек реализации\rПеред работой необходимо их добавить");
  EXPECT_EQ(dlg::testing::shown()[0].title, "Точки реализации");
  EXPECT_EQ(w.cboReal->count(), 0);
  EXPECT_EQ(w.trvBl->topLevelItem(0)->childCount(), 4);
}

TEST_F(MenuWindow, EmptyCatalogueLeavesTheRootAloneAndUnselected) {
  DB_Select(Conn_Dish);
  DB_Exec("DELETE FROM Base_ID");
  frmMenu& w = open();
  ASSERT_EQ(w.trvBl->topLevelItemCount(), 1);
  EXPECT_EQ(w.trvBl->topLevelItem(0)->childCount(), 0);
  // With no bases the root is shown but not made current, unlike the normal opening, where it is
  // selected.
  EXPECT_EQ(w.trvBl->currentItem(), nullptr);
  QTest::mouseClick(w.cmdAdd, Qt::LeftButton);  // nothing chosen: nothing added, nothing asked
  EXPECT_EQ(w.model().Dish_Count(), 0);
}

TEST_F(MenuWindow, PlacementIsRestoredAndSavedInsideTheMainWindow) {
  struct Case {
    const char* state;
    bool maximised;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"1", true}}) {
    SCOPED_TRACE(c.state ? c.state : "no settings");
    if (c.state) {
      auto s = settings::open();
      s->setValue(settings::groupOf("Меню") + "/WindowState", QString::fromLatin1(c.state));
    }
    Mdi_Host host(QSize(1200, 900));
    auto* form = new frmMenu;
    QMdiSubWindow* sub = host.open(form);
    EXPECT_EQ(sub->isMaximized(), c.maximised);
    if (!c.maximised) {
      // There are 15 twips to a pixel here: 5655 / 15 = 377 and 4755 / 15 = 317.
      EXPECT_EQ(sub->geometry(), QRect(0, 0, 377, 317));  // 5655 x 4755 twips
      sub->setGeometry(30, 20, 600, 500);
      // The move and resize events must be handled before the settings are read.
      QCoreApplication::processEvents();
      auto s = settings::open();
      s->beginGroup(settings::groupOf("Меню"));
      // Placement is stored in twips, so the pixel values come back times 15: 600 as 9000, 500 as
      // 7500, 30 as 450 and 20 as 300.
      EXPECT_EQ(s->value("Width").toString(), "9000");
      EXPECT_EQ(s->value("Height").toString(), "7500");
      EXPECT_EQ(s->value("Left").toString(), "450");
      EXPECT_EQ(s->value("Top").toString(), "300");
      EXPECT_EQ(s->value("WindowState").toString(), "0");
      s->endGroup();
      // Minimised, the placement is still saved, with its state.
      sub->showMinimized();
      QCoreApplication::processEvents();
      s->sync();
      EXPECT_EQ(settings::open()->value(settings::groupOf("Меню") + "/WindowState").toString(), "1");
    }
  }
}

TEST_F(MenuWindow, LayoutSplitsTheTreesAroundTheButtonsAndSurvivesATinyWindow) {
  frmMenu& w = open();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.trvBl->width(), w.trvMenu->width());
  EXPECT_GT(w.cmdAdd->x(), w.trvBl->geometry().right());
  EXPECT_LT(w.cmdAdd->geometry().right(), w.trvMenu->x());
  EXPECT_EQ(w.trvBl->y(), w.trvMenu->y());
  EXPECT_LT(w.cmdAdd->y(), w.cmdDel->y());
  EXPECT_GT(w.lblOut->y(), w.trvBl->y());
  const QSize treeBefore = w.trvBl->size();
  w.resize(40, 30);
  QCoreApplication::processEvents();
  // At 40 by 30 pixels the space left for the trees would be below zero, so they keep their last
  // size, while the date label still gets its usual place.
  EXPECT_EQ(w.trvBl->size(), treeBefore);  // negative sizes are skipped
  EXPECT_EQ(w.lblDate->pos(), QPoint(Twips_To_Px(50), Twips_To_Px(100)));
}

}  // namespace

namespace {

// The demo content the program ships: every dish of every base goes in without a single box.
TEST(MenuWindowDemo, EveryDemoDishIsAddedAndShown) {
  // This test has no fixture class, so it prepares by hand what the window needs: bases,
  // connections, field names and variant names, all before the window is created.
  db_fixture::makeDemoBases(testing_env::tempDir());
  db_fixture::connectAll();
  Init_Field_Names();
  Load_Menu_Names();
  menu_fixture::setNutrients(true);
  {
    // The inner block destroys the window before DB_Reset closes the work with the databases at
    // the end.
    frmMenu w;
    w.resize(900, 600);
    w.show();
    QTreeWidgetItem* root = w.trvBl->topLevelItem(0);
    ASSERT_GE(root->childCount(), 2);
    w.trvBl->setCurrentItem(root);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    int dishes = 0;
    // Adding from the root also lists the dishes of the bases on the left, so the sum of the
    // children gives the number of dishes the model must hold.
    for (int b = 0; b < root->childCount(); ++b) dishes += root->child(b)->childCount();
    EXPECT_GE(dishes, 10);
    EXPECT_EQ(w.model().Dish_Count(), dishes);
    QTreeWidgetItem* variant = w.trvMenu->topLevelItem(0);
    EXPECT_EQ(variant->childCount(), root->childCount());
    for (int i = 1; i <= w.model().Ration(1)->Count(); ++i) {
      auto entry = w.model().Ration(1)->Item(i)->clsProds();
      EXPECT_TRUE(entry->Kod.toText().startsWith("белки - ")) << entry->FullName.toStdString();
      // The ID of a dish entry is its instance number, under which the model finds both its
      // product lines and its price.
      const int k = entry->ID.toInt();
      EXPECT_GT(w.model().Dish_Instances(k)->Count(), 0);
      EXPECT_GT(Get_Price_Bludo(w.model(), k, 0), 0) << entry->FullName.toStdString();
    }
  }
  DB_Reset();
}

}  // namespace
