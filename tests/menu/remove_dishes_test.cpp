// Taking dishes out of the composed menu: one dish, a section, a variant; the instance numbers.
#include "core/config/settings_store.h"
#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "menu/node_keys.h"
#include "menu/remove_dishes.h"
#include "tests/menu/window_driver.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>

namespace {

using dlg::testing::queueAnswer;
using dlg::testing::shown;
using window_driver::click;

// Test fixture for taking dishes out through the menu window. entries reads the model while press
// and node work on the tree, so a test can catch the two drifting apart. The tests add dishes
// first, because an instance number, and with it a node's key, follows the order of adding across
// the whole menu.
class RemoveDishes : public window_driver::ComposingTest {
 protected:
  // Each dish of variant v as "name:instance", in list order.
  QStringList entries(int v) {
    QStringList out;
    for (const auto& item : *window->model().Ration(v))
      out << item->clsProds()->FullName + ":" + item->clsProds()->ID;
    return out;
  }
  // Looked up by key on each call, since a removal rebuilds the tree and an item kept from before
  // may be gone.
  QTreeWidgetItem* node(const QString& key) { return Find_Node(window->trvMenu, key); }
  void press(const QString& key) {
    click(window->trvMenu, node(key));
    // A failed assertion here leaves only press, so the button is not clicked but the calling test
    // runs on.
    ASSERT_EQ(Node_Key(window->trvMenu->currentItem()), key);
    QTest::mouseClick(window->cmdDel, Qt::LeftButton);
  }
};

TEST_F(RemoveDishes, TheOnlyDishLeavesTheFreeSlotForTheNext) {
  frmMenu& w = open();
  EXPECT_TRUE(w.cmdDel->isEnabled());
  add(1, "Вторые блюда", "Котлета");
  // The key holds the variant and then the instance, four digits each: variant 1, instance 1.
  press("blu00010001");
  EXPECT_EQ(w.model().Dish_Count(), 0);
  EXPECT_TRUE(w.model().Has_Free_Slot());
  EXPECT_EQ(w.trvMenu->topLevelItem(0)->childCount(), 0);
  EXPECT_EQ(Node_Key(w.trvMenu->currentItem()), "mmn0001");
  EXPECT_TRUE(w.cboReal->isEnabled());
  add(1, "Первые блюда", "Суп");
  EXPECT_EQ(entries(1), QStringList{"Суп:1"});
}

TEST_F(RemoveDishes, LaterInstancesMoveDownInEveryVariant) {
  frmMenu& w = open();
  add(1, "Вторые блюда", "Котлета");
  add(1, "Первые блюда", "Суп");
  add(1, "Вторые блюда", kPie);
  add(2, "Салаты", "Салат летний");
  add(2, "Вторые блюда", "Котлета", "80");
  // Instances so far: cutlet 1, soup 2, pie 3, salad 4, second cutlet 5. The pointer to the
  // salad's lines is kept to show later that they were not copied.
  const auto saladLines = w.model().Dish_Instances(4);

  // The first cutlet (instance 1) with the Delete key: every later instance moves down by one.
  click(w.trvMenu, node("blu00010001"));
  QTest::keyClick(w.trvMenu, Qt::Key_Delete);
  EXPECT_EQ(entries(1), (QStringList{"Суп:1", kPie + ":2"}));
  EXPECT_EQ(entries(2), (QStringList{"Салат летний:3", "Котлета:4"}));
  // Five instances less the removed one; numbers stay without gaps.
  EXPECT_EQ(w.model().Instance_Count(), 4);
  EXPECT_EQ(w.model().Dish_Instances(3), saladLines);  // the same lines, moved
  // The pie took its place in the tree and is selected: Delete again would take the pie only.
  EXPECT_EQ(Node_Key(w.trvMenu->currentItem()), "blu00010002");
  // The salad's node must carry its new number, 3 instead of 4, or later lookups by key would miss
  // it.
  ASSERT_NE(node("blu00020003"), nullptr);

  // The highest instance renumbers nothing; the last dish of its variant gone, the one before it
  // is selected.
  press("blu00020004");
  EXPECT_EQ(entries(1), (QStringList{"Суп:1", kPie + ":2"}));
  EXPECT_EQ(entries(2), QStringList{"Салат летний:3"});
  EXPECT_EQ(w.model().Instance_Count(), 3);
  EXPECT_EQ(Node_Key(w.trvMenu->currentItem()), "blu00020003");
  EXPECT_FALSE(w.cboReal->isEnabled());
}

TEST_F(RemoveDishes, ASectionGoesWholeWithOneRebuildAndLeavesItsVariantSelected) {
  frmMenu& w = open();
  add(1, "Вторые блюда", "Котлета");
  click(w.trvBl, window_driver::findText(w.trvBl, "Салаты"));
  QTest::mouseClick(w.cmdAdd, Qt::LeftButton);  // the three salads
  add(2, "Первые блюда", "Суп");
  ASSERT_EQ(entries(1).size(), 4);

  // Created after the adding, so that only rebuilds caused by the removal are counted.
  QSignalSpy rebuilds(&w, &frmMenu::menuTreeRebuilt);
  press("smn00010002");
  EXPECT_EQ(rebuilds.count(), 1);
  EXPECT_EQ(entries(1), QStringList{"Котлета:1"});
  // The cutlet is 1, the salads 2 to 4 and the soup 5; with three instances below it gone, the
  // soup becomes 2.
  EXPECT_EQ(entries(2), QStringList{"Суп:2"});
  EXPECT_EQ(Node_Key(w.trvMenu->currentItem()), "mmn0001");
  EXPECT_TRUE(w.Rebuild_Menu_Tree);
}

TEST_F(RemoveDishes, AVariantGoesWholeSectionBySectionAndStaysSelected) {
  frmMenu& w = open();
  add(1, "Вторые блюда", "Котлета");
  add(1, "Первые блюда", "Суп");
  add(2, "Вторые блюда", kPie);
  add(1, "Салаты", "Салат зимний");
  add(1, "Вторые блюда", "Котлета", "70");

  QSignalSpy rebuilds(&w, &frmMenu::menuTreeRebuilt);
  click(w.trvMenu, node("mmn0001"));
  QTest::keyClick(w.trvMenu, Qt::Key_Delete);
  // Variant 1 has four dishes but three sections, as the second cutlet joins the section of the
  // first.
  EXPECT_EQ(rebuilds.count(), 3);  // once after each of its three sections
  EXPECT_TRUE(entries(1).isEmpty());
  // The pie was instance 3; instances 1 and 2 went from below it, while 4 and 5 lay above and do
  // not affect its number.
  EXPECT_EQ(entries(2), QStringList{kPie + ":1"});
  EXPECT_EQ(w.model().Instance_Count(), 1);
  EXPECT_EQ(Node_Key(w.trvMenu->currentItem()), "mmn0001");
  EXPECT_EQ(w.trvMenu->topLevelItem(0)->childCount(), 0);
  EXPECT_TRUE(w.Rebuild_Menu_Tree);
  // Variant 2 still holds the pie, so this does not depend on the whole menu being empty.
  EXPECT_TRUE(w.cboReal->isEnabled());
  EXPECT_TRUE(shown().empty());
}

TEST_F(RemoveDishes, AProductLineOrNoSelectionRemovesNothing) {
  frmMenu& w = open();
  add(1, "Первые блюда", "Суп");
  press("pro00010002");
  EXPECT_EQ(entries(1), QStringList{"Суп:1"});
  // With no current item the button has nothing to act on, and must not fall back on the node used
  // last.
  w.trvMenu->setCurrentItem(nullptr);
  QTest::mouseClick(w.cmdDel, Qt::LeftButton);
  EXPECT_EQ(entries(1), QStringList{"Суп:1"});
  EXPECT_TRUE(shown().empty());
}

TEST_F(RemoveDishes, TheVariantIsTheDishNodesOwnNotTheFirstOfTheSameName) {
  Reg_Save(15, "Menu1", "Обед");
  Reg_Save(15, "Menu2", "ОБЕД");
  // SetUp has already loaded the names, so they are loaded again after the change and before the
  // window opens.
  Load_Menu_Names();
  open();
  add(1, "Вторые блюда", "Котлета");
  add(2, "Первые блюда", "Суп");
  // The two names differ only in case, and a lookup by name would find variant 1, which has no
  // instance 2. The variant therefore has to come from the node.
  press("blu00020002");
  EXPECT_EQ(entries(1), QStringList{"Котлета:1"});
  EXPECT_TRUE(entries(2).isEmpty());
  EXPECT_TRUE(shown().empty());

  // A dish node whose key names no dish of its variant: the box, and nothing removed.
  node("blu00010001")->setData(0, kNodeKeyRole, "blu00010007");
  queueAnswer(dlg::Answer::Ok);
  press("blu00010007");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "Не удалось идентифицировать рецептуру");
  EXPECT_EQ(shown()[0].title, "Меню");
  EXPECT_EQ(shown()[0].icon, dlg::Icon::Critical);
  EXPECT_EQ(entries(1), QStringList{"Котлета:1"});
}

TEST(RemoveDishByKey, OnlyAKeyThatNamesADishOfItsVariantRemoves) {
  Menu_Model m;
  m.Clear_Menu(QStringList{"Обед", "Ужин"});
  m.Dish_Instances(m.Add_Dish_Entry(1, "Суп", "200")->ID.toInt())->Add();
  m.Dish_Instances(m.Add_Dish_Entry(2, "Чай", "200")->ID.toInt())->Add();
  for (const char* key : {"blu00030001", "blu00000001", "blu00010003", "blu00010000", "blu00020001", "blu0001",
                          "mmn00010001", "bluabcd0001", "blu0001000x", ""}) {
    // The keys fail in turn on: a variant past the last, variant 0, an instance past the last,
    // instance 0, an instance that belongs to the other variant, a missing half, another prefix,
    // letters in the variant, a letter in the instance, and empty text.
    SCOPED_TRACE(key);
    EXPECT_FALSE(Remove_Dish_By_Key(m, key));
    EXPECT_EQ(m.Dish_Count(), 2);
    // Checked beside the dish count, because a half-done removal could drop an entry and keep its
    // instance, or the reverse.
    EXPECT_EQ(m.Instance_Count(), 2);
  }
  EXPECT_TRUE(Remove_Dish_By_Key(m, "blu00010001"));
  // The tea was instance 2 and moves down although it is in the other variant.
  EXPECT_EQ(m.Ration(2)->Item(1)->clsProds()->ID, "1");
  EXPECT_EQ(m.Instance_Count(), 1);
}

}  // namespace
