/*
 * Exercises the composed menu's model without a window: dishes are entered under variants,
 * removed, withdrawn and cleared. An entry in a variant's ration carries in its ID the number of
 * an instance, and that instance holds the dish's lines, so the tests check that both sides stay
 * in step. Instances are numbered from 1 through the whole menu, not per variant. A menu without
 * dishes still counts one instance, the free slot, which the next dish takes.
 */
#include "core/config/config.h"
#include "core/model/menu_model.h"
#include "core/util/error.h"

#include <gtest/gtest.h>

namespace {

// Three names, so Clear_Menu(kNames) gives rations 1 to 3; tests that count rations or pick
// variant 3 rely on it.
const QStringList kNames = {QStringLiteral("Основное меню"), QStringLiteral("Диетическое меню"),
                            QStringLiteral("Банкетное меню")};

// Adds a dish with the given number of lines, each line's En = 1, 2, ...
std::shared_ptr<clsProds> addDish(Menu_Model& m, int v, const QString& name, int lines = 1) {
  auto entry = m.Add_Dish_Entry(v, name, QStringLiteral("150/50"));
  // The ID is decimal text and is the only link from the entry to its lines, so it is converted to
  // reach the instance.
  auto instance = m.Dish_Instances(entry->ID.toInt());
  for (int i = 1; i <= lines; ++i) {
    auto line = instance->Add()->clsProds();
    line->NameND = name;
    line->En = i;
  }
  return entry;
}

QStringList ids(Menu_Model& m, int v) {
  QStringList out;
  // Ration(v) creates a missing ration, so asking for a variant past the last one changes
  // Ration_Count.
  for (const auto& item : *m.Ration(v)) out << item->clsProds()->ID;
  return out;
}

TEST(MenuModel, OpeningStateHasOnlyTheFreeSlot) {
  Menu_Model m;
  EXPECT_EQ(m.Instance_Count(), 1);
  EXPECT_TRUE(m.Has_Free_Slot());
  EXPECT_EQ(m.Variant_Count(), 0);
  EXPECT_EQ(m.Dish_Count(), 0);
}

TEST(MenuModel, InstancesAreNumberedInAddingOrderAcrossVariants) {
  Menu_Model m;
  m.Clear_Menu(kNames);
  auto first = addDish(m, 2, QStringLiteral("Борщ"));
  EXPECT_EQ(first->ID, "1");
  EXPECT_EQ(first->FullName, "Борщ");
  EXPECT_EQ(first->ShortName, "Борщ");
  EXPECT_EQ(first->out, "150/50");
  EXPECT_FALSE(m.Has_Free_Slot());
  auto second = addDish(m, 1, QStringLiteral("Каша"));
  // Variant 1 comes before variant 2, yet its dish gets 2: the order of adding decides, not the
  // variant.
  EXPECT_EQ(second->ID, "2");
  for (int n = 3; n <= 10; ++n) addDish(m, 3, QStringLiteral("Блюдо %1").arg(n));
  EXPECT_EQ(m.Instance_Count(), 10);
  EXPECT_EQ(ids(m, 3).last(), "10");  // decimal text, no padding
  EXPECT_EQ(m.Dish_Count(), 10);
}

TEST(MenuModel, SameDishTwiceMakesTwoEntriesAndSeparateLines) {
  Menu_Model m;
  m.Clear_Menu(kNames);
  auto a = addDish(m, 1, QStringLiteral("Суп"), 2);
  auto b = addDish(m, 2, QStringLiteral("Суп"), 2);
  EXPECT_NE(a->ID, b->ID);
  auto la = m.Dish_Instances(a->ID.toInt());
  auto lb = m.Dish_Instances(b->ID.toInt());
  // Both entries need their own lines, or changing the output of one dish would change the other.
  ASSERT_NE(la, lb);
  la->Item(1)->clsProds()->En = 99;
  EXPECT_EQ(lb->Item(1)->clsProds()->En, 1);
}

TEST(MenuModel, RationsGrowOnFirstUseOfAVariant) {
  Menu_Model m;
  m.Clear_Menu({QStringLiteral("Одно")});
  EXPECT_EQ(m.Ration_Count(), 1);
  EXPECT_EQ(m.Ration(4)->Count(), 0);  // a read creates it empty
  // Reading variant 4 also creates 2 and 3, so that the rations stay an unbroken row from 1.
  EXPECT_EQ(m.Ration_Count(), 4);
  addDish(m, 6, QStringLiteral("Чай"));
  EXPECT_EQ(m.Ration_Count(), 6);
  EXPECT_EQ(m.Ration(6)->Count(), 1);
  // Growth works only upwards: variants count from 1, so zero and negative numbers throw instead
  // of creating anything.
  EXPECT_THROW(m.Menu_Rations(0), VtError);
  EXPECT_THROW(m.Menu_Rations(-3), VtError);
}

TEST(MenuModel, ClearingEmptiesEveryVariantAndFreesInstanceOne) {
  Menu_Model m;
  m.Clear_Menu(kNames);
  addDish(m, 1, QStringLiteral("А"));
  addDish(m, 3, QStringLiteral("Б"));
  Menu_Names = {QStringLiteral("Завтрак"), QStringLiteral("Обед")};
  // Without an argument the names come from the global Menu_Names; it holds two, so the three
  // rations shrink to two.
  m.Clear_Menu();
  EXPECT_EQ(m.Menu_Variants(), Menu_Names);
  EXPECT_EQ(m.Ration_Count(), 2);
  for (int v = 1; v <= 2; ++v) EXPECT_EQ(m.Ration(v)->Count(), 0);
  EXPECT_TRUE(m.Has_Free_Slot());
  EXPECT_EQ(addDish(m, 2, QStringLiteral("В"))->ID, "1");
  // The global outlives this test, so it is emptied for those that run after it in the same
  // process.
  Menu_Names.clear();
}

TEST(MenuModel, ResetDishesKeepsVariantNames) {
  Menu_Model m;
  m.Clear_Menu(kNames);
  addDish(m, 3, QStringLiteral("А"));
  addDish(m, 2, QStringLiteral("Б"));
  m.Reset_Dishes();
  EXPECT_EQ(m.Menu_Variants(), kNames);
  // All three rations remain, emptied, because the variants themselves are kept.
  EXPECT_EQ(m.Ration_Count(), 3);
  EXPECT_EQ(m.Dish_Count(), 0);
  EXPECT_TRUE(m.Has_Free_Slot());
}

TEST(MenuModel, RemovingRenumbersLaterInstancesInEveryVariant) {
  struct Case {
    int removeEntryOf;  // instance number whose entry is removed
    QStringList v1, v2;  // IDs left in variant 1 and 2
    QList<double> firstEn;  // the first line's En of each remaining instance
  };
  // Instances 1..4 alternate between variants 1 and 2; instance k's first line has En = 10 * k.
  const Case cases[] = {
      {1, {"2"}, {"1", "3"}, {20, 30, 40}},
      {2, {"1", "2"}, {"3"}, {10, 30, 40}},
      {4, {"1", "3"}, {"2"}, {10, 20, 30}},  // the highest: nothing renumbered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removeEntryOf);
    Menu_Model m;
    m.Clear_Menu(kNames);
    for (int k = 1; k <= 4; ++k) {
      auto e = addDish(m, k % 2 ? 1 : 2, QStringLiteral("Блюдо %1").arg(k));
      // Marks the lines with their original number, so that after renumbering it shows which dish
      // each instance really holds.
      m.Dish_Instances(k)->Item(1)->clsProds()->En = 10 * k;
      EXPECT_EQ(e->ID.toInt(), k);
    }
    const int v = c.removeEntryOf % 2 ? 1 : 2;
    // Remove_Dish takes a position in the variant, not an instance number: instance 4 is at
    // position 2 of variant 2. Zero would mean not found.
    const int pos = m.Find_Entry(v, c.removeEntryOf);
    ASSERT_GT(pos, 0);
    // For the highest instance there is no next one; Find_Instance then gives null where
    // Dish_Instances would throw.
    auto movedLines = m.Find_Instance(c.removeEntryOf + 1);
    m.Remove_Dish(v, pos);
    EXPECT_EQ(ids(m, 1), c.v1);
    EXPECT_EQ(ids(m, 2), c.v2);
    ASSERT_EQ(m.Instance_Count(), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(m.Dish_Instances(k)->Item(1)->clsProds()->En, c.firstEn[k - 1]);
    // Moved down, not copied.
    if (movedLines) {
      EXPECT_EQ(m.Dish_Instances(c.removeEntryOf), movedLines);
    }
  }
}

TEST(MenuModel, RemovingTheOnlyDishLeavesTheFreeSlot) {
  Menu_Model m;
  m.Clear_Menu(kNames);
  addDish(m, 1, QStringLiteral("А"), 3);
  m.Remove_Dish(1, 1);
  EXPECT_EQ(m.Ration(1)->Count(), 0);
  EXPECT_TRUE(m.Has_Free_Slot());
  // The next dish gets number 1 again, even in another variant.
  EXPECT_EQ(addDish(m, 3, QStringLiteral("Б"))->ID, "1");
}

TEST(MenuModel, BadPositionsThrowAndChangeNothing) {
  Menu_Model m;
  m.Clear_Menu(kNames);
  addDish(m, 1, QStringLiteral("А"));
  addDish(m, 1, QStringLiteral("Б"));
  EXPECT_THROW(m.Remove_Dish(1, 3), VtError);
  // Variant 2 exists but has no dishes, so even position 1 is out of range.
  EXPECT_THROW(m.Remove_Dish(2, 1), VtError);
  EXPECT_THROW(m.Remove_Instance(0), VtError);
  EXPECT_THROW(m.Remove_Instance(3), VtError);
  EXPECT_THROW(m.Dish_Instances(0), VtError);
  EXPECT_THROW(m.Dish_Instances(3), VtError);
  EXPECT_EQ(m.Find_Instance(3), nullptr);
  // An entry whose ID names no instance is refused before anything is removed.
  m.Ration(1)->Item(2)->clsProds()->ID = QStringLiteral("7");
  // Instances 1 and 2 exist, 7 does not. Had the entry gone before this was noticed, one entry
  // would face two instances.
  EXPECT_THROW(m.Remove_Dish(1, 2), VtError);
  EXPECT_EQ(m.Ration(1)->Count(), 2);
  EXPECT_EQ(m.Instance_Count(), 2);
  EXPECT_EQ(m.Find_Entry(1, 5), 0);
}

TEST(MenuModel, WithdrawingAnUnusableDishRestoresTheMenu) {
  Menu_Model m;
  m.Clear_Menu(kNames);
  // In an empty menu the free slot stays free.
  m.Add_Dish_Entry(2, QStringLiteral("Пусто"), QStringLiteral("100"));
  // The entry was given no lines; withdrawing it must leave instance 1 in place and empty, not
  // bring the count to zero.
  m.Withdraw_Last_Dish(2);
  EXPECT_EQ(m.Ration(2)->Count(), 0);
  EXPECT_TRUE(m.Has_Free_Slot());
  // With dishes in place only the new entry and instance go.
  addDish(m, 1, QStringLiteral("А"));
  addDish(m, 2, QStringLiteral("Б"));
  m.Add_Dish_Entry(2, QStringLiteral("Пусто"), QStringLiteral("100"));
  m.Withdraw_Last_Dish(2);
  EXPECT_EQ(ids(m, 1), QStringList{"1"});
  EXPECT_EQ(ids(m, 2), QStringList{"2"});
  EXPECT_EQ(m.Instance_Count(), 2);
  // The soup-like check on lines matters here: dish 2 keeps its one line, so it was the third
  // instance that went and not the last filled one.
  EXPECT_EQ(m.Dish_Instances(2)->Count(), 1);
}

TEST(MenuModel, VariantLookupIgnoresCaseAndTakesTheFirst) {
  Menu_Model m;
  m.Clear_Menu({QStringLiteral("Обед"), QStringLiteral("Ёлка"), QStringLiteral("обед")});
  // Names 1 and 3 are equal when case is ignored, and the lower number wins.
  EXPECT_EQ(m.Variant_By_Name(QStringLiteral("ОБЕД")), 1);
  EXPECT_EQ(m.Variant_By_Name(QStringLiteral("ёЛКА")), 2);
  EXPECT_EQ(m.Variant_By_Name(QStringLiteral("Ужин")), 0);
  EXPECT_EQ(m.Variant_Name(2), "Ёлка");
  // Numbers outside 1 to 3 give empty text, unlike Menu_Rations, which throws on zero.
  EXPECT_EQ(m.Variant_Name(0), "");
  EXPECT_EQ(m.Variant_Name(4), "");
}

TEST(MenuModel, TwoModelsDoNotShareState) {
  Menu_Model window, preliminary;
  window.Clear_Menu(kNames);
  addDish(window, 1, QStringLiteral("А"));
  addDish(window, 3, QStringLiteral("Б"));
  preliminary.Clear_Menu(kNames);
  preliminary.Reset_Dishes();
  addDish(preliminary, 1, QStringLiteral("В"));
  // The second model was cleared, reset and given one dish after the first was filled; with shared
  // state this would be 1.
  EXPECT_EQ(window.Instance_Count(), 2);
  EXPECT_EQ(window.Ration_Count(), 3);
  EXPECT_EQ(ids(window, 3), QStringList{"2"});
}

}  // namespace
