/*
 * Checks how Generate_Tree_Menu turns a menu model into a tree of variants, sections, dishes and
 * lines, and how node keys and texts are read back. The fixture's tests fill or change the model,
 * build the tree and compare keys, texts and expansion. The state object carries the expansion and
 * the newest dish key from one build to the next, and it learns of expanded nodes only where a
 * test connects the tree's signals to it. An answer must be queued before a build that reports a
 * dish without lines, because the report is a dialog. The last two tests need no menu.
 */
#include "core/config/settings_store.h"
#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "menu/menu_tree.h"
#include "menu/node_keys.h"
#include "menu/recipe_tree.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

namespace {

// A dish entry in variant v with an instance whose lines carry the base name and costs.
void addDish(Menu_Model& m, int v, const QString& name, const QString& base, std::vector<double> costs,
             const QString& out = QStringLiteral("150/50")) {
  // The entry's ID is the instance number, and the lines hang on that number rather than on the
  // entry itself, so the entry has to exist before its lines can be added.
  auto entry = m.Add_Dish_Entry(v, name, out);
  auto lines = m.Dish_Instances(entry->ID.toInt());
  int j = 0;
  for (double cost : costs) {
    auto l = lines->Add()->clsProds();
    l->FullName = name + QStringLiteral(" продукт ") + QString::number(++j);
    // The base name is handed over only here, on the lines; the section a dish appears under in
    // these tests comes from it.
    l->ID = base;
    // The costs of a dish's lines add up to the first bracket of its node text, while the fixed
    // Brutto below shows as "[12,500]" on each line.
    l->En = cost;
    l->Brutto = 12.5;
  }
}

// Lists the direct children in the order shown, without descending, so an expected list fixes both
// membership and order at one level.
QStringList childKeys(const QTreeWidgetItem* node) {
  QStringList keys;
  for (int i = 0; i < node->childCount(); ++i) keys << Node_Key(node->child(i));
  return keys;
}

// Starts from two empty variants, so keys with 0001 and 0002 in the variant place are both
// available.
class MenuTree : public ::testing::Test {
 protected:
  void SetUp() override { model.Clear_Menu(QStringList{QStringLiteral("Завтрак"), QStringLiteral("Обед")}); }
  Menu_Model model;
  Menu_Tree_State state;
  // Declared last and so destroyed first: handlers connected to the tree refer to the state, which
  // must outlive it.
  QTreeWidget tree;
};

TEST_F(MenuTree, EmptyMenuShowsOneNodePerVariant) {
  Generate_Tree_Menu(&tree, model, state);
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(Node_Key(tree.topLevelItem(0)), "mmn0001");
  EXPECT_EQ(tree.topLevelItem(1)->text(0), "Обед");
  EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
  EXPECT_TRUE(state.Newest_Dish_Key.isEmpty());
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(MenuTree, DishesGroupUnderOneSectionPerBaseInEntryOrder) {
  addDish(model, 1, "А1", "База А", {10});
  addDish(model, 1, "А2", "База А", {20});
  addDish(model, 1, "Б1", "База Б", {5.5, 0.25});
  addDish(model, 1, "А3", "База А", {1});
  addDish(model, 2, "А4", "База А", {2});
  Generate_Tree_Menu(&tree, model, state);
  QTreeWidgetItem* v1 = tree.topLevelItem(0);
  ASSERT_EQ(v1->childCount(), 2);
  // A section key holds the variant and then the section's number within that variant, both
  // counted from 1 and padded to four digits.
  EXPECT_EQ(Node_Key(v1->child(0)), "smn00010001");
  EXPECT_EQ(v1->child(0)->text(0), "База А");
  // The second number of a dish key is its instance number, which runs through the whole menu. А3
  // was added fourth, after Б1, so it is 0004 although it stands third in its section; А4 opens
  // variant 2 with 0005.
  EXPECT_EQ(childKeys(v1->child(0)), (QStringList{"blu00010001", "blu00010002", "blu00010004"}));
  EXPECT_EQ(Node_Key(v1->child(1)), "smn00010002");
  EXPECT_EQ(childKeys(v1->child(1)), QStringList{"blu00010003"});
  // Each variant numbers its own sections.
  QTreeWidgetItem* v2 = tree.topLevelItem(1);
  ASSERT_EQ(v2->childCount(), 1);
  EXPECT_EQ(Node_Key(v2->child(0)), "smn00020001");
  EXPECT_EQ(childKeys(v2->child(0)), QStringList{"blu00020005"});

  QTreeWidgetItem* b1 = v1->child(1)->child(0);
  // The line costs 5.5 and 0.25 give 5,75. Dish totals show two decimals, the values of a line
  // three.
  EXPECT_EQ(b1->text(0), "Б1 [5,75] [150/50]");
  // A line key holds the dish's instance number and the line's position, not the variant: Б1 is
  // instance 3, hence 0003.
  EXPECT_EQ(childKeys(b1), (QStringList{"pro00030001", "pro00030002"}));
  EXPECT_EQ(b1->child(1)->text(0), "Б1 продукт 2   [0,250]   [12,500]");
  EXPECT_EQ(state.Newest_Dish_Key, "blu00020005");
}

TEST_F(MenuTree, KeysOfHighInstanceNumbers) {
  // Eleven dishes in variant 1 push the only dish of variant 2 to instance 12, so variant,
  // instance and position within the section all differ and a mix-up of them would show.
  for (int i = 1; i <= 11; ++i) addDish(model, 1, QStringLiteral("Б%1").arg(i), "База", {1});
  addDish(model, 2, "Двенадцатый", "База", {1, 2});
  Generate_Tree_Menu(&tree, model, state);
  QTreeWidgetItem* dish = tree.topLevelItem(1)->child(0)->child(0);
  EXPECT_EQ(Node_Key(dish), "blu00020012");
  EXPECT_EQ(Node_Key(dish->child(1)), "pro00120002");
  EXPECT_EQ(FIndex(Node_Key(dish)), 2);
  EXPECT_EQ(SIndex(Node_Key(dish)), 12);
  // The dish is added right after its section, so their positions are neighbours; an unknown key
  // gives -1, which cannot be mistaken for a position because these start at 1.
  EXPECT_EQ(GetIndexByKey("blu00020012", &tree), GetIndexByKey("smn00020001", &tree) + 1);
  EXPECT_EQ(GetIndexByKey("nothing", &tree), -1);
}

TEST_F(MenuTree, GetIndexByKeyCountsInTheOrderOfAdding) {
  // A1 (1 line), B1 (1 line), A2: A2 is shown before section B but added after it.
  addDish(model, 1, "А1", "База А", {1});
  addDish(model, 1, "Б1", "База Б", {1});
  addDish(model, 1, "А2", "База А", {1});
  Generate_Tree_Menu(&tree, model, state);
  // Positions follow creation, not display: section Б, its dish and its line take 5 to 7, so А2
  // gets 8 although it is shown above them. Variant 2 comes last, after everything under variant
  // 1.
  const std::vector<std::pair<const char*, int>> expected = {
      {"mmn0001", 1},     {"smn00010001", 2}, {"blu00010001", 3}, {"pro00010001", 4}, {"smn00010002", 5},
      {"blu00010002", 6}, {"pro00020001", 7}, {"blu00010003", 8}, {"pro00030001", 9}, {"mmn0002", 10}};
  for (const auto& [key, position] : expected) EXPECT_EQ(GetIndexByKey(key, &tree), position) << key;
}

TEST_F(MenuTree, DishWithoutLinesIsReportedAndHasNoChildren) {
  model.Add_Dish_Entry(1, "Пустышка", "100");
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  Generate_Tree_Menu(&tree, model, state);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "В рецептуре: Пустышка нет продуктов!\r\r\rКод: 0");
  // Even with no line to name a base, the dish still gets a section and a node of its own.
  QTreeWidgetItem* section = tree.topLevelItem(0)->child(0);
  ASSERT_EQ(section->childCount(), 1);
  EXPECT_EQ(section->child(0)->childCount(), 0);
}

TEST_F(MenuTree, ExpansionFollowsTheKeysAcrossRebuilds) {
  addDish(model, 1, "А1", "База А", {1});
  addDish(model, 2, "Б1", "База Б", {1});
  Generate_Tree_Menu(&tree, model, state);
  // The state hears of expansion through these two signals. They are connected after the first
  // build, so the records counted below start with the calls that follow.
  QObject::connect(&tree, &QTreeWidget::itemExpanded, [&](QTreeWidgetItem* n) { state.Record_Expand(Node_Key(n), true); });
  QObject::connect(&tree, &QTreeWidget::itemCollapsed, [&](QTreeWidgetItem* n) { state.Record_Expand(Node_Key(n), false); });
  tree.topLevelItem(0)->setExpanded(true);
  tree.topLevelItem(0)->child(0)->setExpanded(true);
  tree.topLevelItem(1)->setExpanded(true);
  // Expanding and collapsing the same node leaves two records, which with the two above makes the
  // four counted below; the later one wins and the variant stays closed.
  tree.topLevelItem(1)->setExpanded(false);

  addDish(model, 1, "А2", "База А", {1});
  Generate_Tree_Menu(&tree, model, state);
  EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
  EXPECT_TRUE(tree.topLevelItem(0)->child(0)->isExpanded());
  EXPECT_FALSE(tree.topLevelItem(0)->child(0)->child(0)->isExpanded());
  EXPECT_FALSE(tree.topLevelItem(1)->isExpanded());
  // А1 and Б1 hold instances 1 and 2, so the dish just added is 3.
  EXPECT_EQ(state.Newest_Dish_Key, "blu00010003");
  // Rebuilding records nothing of its own.
  EXPECT_EQ(state.Expand_State().size(), 4u);

  // The first variant is still open in the widget at this point; a rebuild goes by the records, so
  // without them it closes.
  state.Reset_Expand();
  Generate_Tree_Menu(&tree, model, state);
  EXPECT_FALSE(tree.topLevelItem(0)->isExpanded());
}

TEST_F(MenuTree, RebuildShowsLinesAsTheyAreNow) {
  addDish(model, 1, "А1", "База А", {1, 2});
  addDish(model, 1, "А2", "База А", {3});
  Generate_Tree_Menu(&tree, model, state);
  // A corrected cost and mass, a renamed product, a dish removed and the later one moved down.
  auto line = model.Dish_Instances(1)->Item(2)->clsProds();
  line->En = 7.25;
  // Half a thousandth must appear as 0,001 and not vanish as 0,000.
  line->Brutto = 0.0005;
  model.Dish_Instances(1)->Item(1)->clsProds()->FullName = "Мука";
  Generate_Tree_Menu(&tree, model, state);
  QTreeWidgetItem* a1 = tree.topLevelItem(0)->child(0)->child(0);
  EXPECT_EQ(a1->child(0)->text(0), "Мука   [1,000]   [12,500]");
  EXPECT_EQ(a1->child(1)->text(0), "А1 продукт 2   [7,250]   [0,001]");
  // The total is worked out again from the changed line: 1 + 7.25 = 8,25.
  EXPECT_EQ(a1->text(0), "А1 [8,25] [150/50]");

  // Removal renumbers the later dishes. А2 takes over instance 1 and with it the keys that
  // belonged to А1, so equal keys before and after do not mean the same dish, and the node must
  // take its text and line count anew.
  model.Remove_Dish(1, 1);
  Generate_Tree_Menu(&tree, model, state);
  QTreeWidgetItem* a2 = tree.topLevelItem(0)->child(0)->child(0);
  EXPECT_EQ(Node_Key(a2), "blu00010001");
  ASSERT_EQ(a2->childCount(), 1);
  EXPECT_EQ(Node_Key(a2->child(0)), "pro00010001");
  EXPECT_EQ(a2->child(0)->text(0), "А2 продукт 1   [3,000]   [12,500]");
}

TEST_F(MenuTree, NewestDishIsForgottenWhenTheMenuEmpties) {
  addDish(model, 1, "А1", "База А", {1});
  Generate_Tree_Menu(&tree, model, state);
  EXPECT_EQ(state.Newest_Dish_Key, "blu00010001");
  model.Clear_Menu(QStringList{QStringLiteral("Завтрак")});
  Generate_Tree_Menu(&tree, model, state);
  EXPECT_TRUE(state.Newest_Dish_Key.isEmpty());
}

// A node and everything under it as the tree shows it: text, key, place, picture, expansion.
QStringList described(const QTreeWidgetItem* node, int depth = 0) {
  // The first arg call fills %1 to %3 in one go, and each later call fills the lowest marker left.
  // The icon's cacheKey is equal only for icons sharing the same contents, so both trees must draw
  // on the same pictures.
  QStringList lines{QStringLiteral("%1%2 | %3 | %4 | %5 | %6")
                        .arg(QString(depth * 2, u' '), Node_Key(node), node->text(0))
                        .arg(node->data(0, kNodeOrderRole).toInt())
                        .arg(node->icon(0).cacheKey())
                        .arg(node->isExpanded() ? "+" : "-")};
  for (int i = 0; i < node->childCount(); ++i) lines += described(node->child(i), depth + 1);
  return lines;
}

QStringList described(const QTreeWidget& tree) {
  QStringList lines;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) lines += described(tree.topLevelItem(i));
  return lines;
}

// The tree kept up to date across rebuilds against a tree made anew from the same menu and the
// same recorded expansion, after each kind of change a menu goes through.
TEST_F(MenuTree, ARebuiltTreeIsTheTreeMadeAnew) {
  QObject::connect(&tree, &QTreeWidget::itemExpanded, [&](QTreeWidgetItem* n) { state.Record_Expand(Node_Key(n), true); });
  QObject::connect(&tree, &QTreeWidget::itemCollapsed, [&](QTreeWidgetItem* n) { state.Record_Expand(Node_Key(n), false); });
  // Rebuilds the kept tree first, then builds a fresh one from a copy of the records, replayed in
  // order so that a later record for a key still overrides an earlier one. The fresh tree's
  // signals are not connected, so building it cannot alter the state under test.
  const auto compare = [&](const char* after) {
    SCOPED_TRACE(after);
    const std::size_t reportsBefore = dlg::testing::shown().size();
    Generate_Tree_Menu(&tree, model, state);
    const std::size_t reports = dlg::testing::shown().size() - reportsBefore;
    QTreeWidget fresh;
    Menu_Tree_State freshState;
    for (const auto& [key, expanded] : state.Expand_State()) freshState.Record_Expand(key, expanded);
    Generate_Tree_Menu(&fresh, model, freshState);
    EXPECT_EQ(described(tree), described(fresh));
    EXPECT_EQ(state.Newest_Dish_Key, freshState.Newest_Dish_Key);
    // The dialogs counted since the start, less those of the kept tree, are those of the fresh
    // one; both must report equally often.
    EXPECT_EQ(reports, dlg::testing::shown().size() - reportsBefore - reports);
    EXPECT_EQ(tree.currentItem(), nullptr);
  };
  addDish(model, 1, "А1", "База А", {1, 2});
  addDish(model, 2, "Б1", "База Б", {3});
  compare("the first dishes");
  tree.topLevelItem(0)->setExpanded(true);
  tree.topLevelItem(0)->child(0)->setExpanded(true);
  tree.topLevelItem(0)->child(0)->child(0)->setExpanded(true);
  // Gives the tree a current node, so that the check in compare for no current item has something
  // to clear.
  tree.setCurrentItem(tree.topLevelItem(1));

  addDish(model, 1, "Б2", "База Б", {4, 5, 6});
  addDish(model, 1, "А3", "База А", {7});
  addDish(model, 2, "Б4", "База Б", {8});
  compare("dishes added at the ends, a new section among them");

  model.Dish_Instances(1)->Item(2)->clsProds()->En = 2.5;
  compare("a line cost corrected");
  // Instance 3 is Б2, the third dish added. The new line has no base name, unlike the ones made by
  // addDish.
  model.Dish_Instances(3)->Add()->clsProds()->FullName = "Соль";
  compare("a line added");
  model.Ration(2)->Item(1)->clsProds()->SV = 10;
  compare("a dish's markup corrected");

  // These settings change while the model stays untouched, so a rebuild that looked only for
  // changes in the model would keep outdated texts.
  Reg_Save(15, QStringLiteral("bNDS"), QStringLiteral("1"));
  Reg_Save(15, QStringLiteral("dNDS"), QStringLiteral("20"));
  compare("VAT on");
  Reg_Save(15, QStringLiteral("bNDS"), QStringLiteral("0"));
  compare("VAT off");

  model.Add_Dish_Entry(2, "Пустышка", "100");
  // One compare builds two trees and each reports the dish, so two answers are needed. The next
  // round queues two more because the report is repeated on every build.
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  compare("a dish without lines, reported by each tree");
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  compare("and again on the next rebuild");
  model.Withdraw_Last_Dish(2);
  compare("the last dish withdrawn");

  model.Remove_Dish(1, 1);
  compare("the first dish removed, the later ones renumbered");
  tree.topLevelItem(1)->setExpanded(true);
  // Variant 1 now holds Б2 and then А3, so this takes Б2, the only dish of База Б there, and its
  // section has to go.
  model.Remove_Dish(1, 1);
  compare("a section emptied");

  state.Reset_Expand();
  compare("the expansion reset");

  // Empties the widget outside Generate_Tree_Menu, so the next build cannot count on finding the
  // nodes it made before.
  Prepare_Tree_Menu(&tree, model);
  compare("the tree cleared by the window's opening");

  // One variant replaces two and instance numbers start again, so old keys such as mmn0001 now
  // stand for other content and the surplus variant node must disappear.
  model.Clear_Menu(QStringList{QStringLiteral("Ужин")});
  addDish(model, 1, "В1", "База В", {1});
  compare("a menu of other variants");
}

TEST(NodeKeys, KindTestsReadTheExactPrefix) {
  QTreeWidgetItem node;
  struct Case {
    const char* key;
    bool pro, smn, mbl, mmn, blu, bbl;
  };
  // The prefix test is case-sensitive, as the capital PRO shows, and must cope with a key shorter
  // than the prefix, such as "pr".
  const Case cases[] = {{"pro000100020003", true, false, false, false, false, false},
                        {"PRO0001", false, false, false, false, false, false},
                        {"smn00010002", false, true, false, false, false, false},
                        {"mbl0001", false, false, true, false, false, false},
                        {"mmn0003", false, false, false, true, false, false},
                        {"blu00010002", false, false, false, false, true, false},
                        {"bbl00010002", false, false, false, false, false, true},
                        {"pr", false, false, false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Set_Node_Key(&node, QString::fromUtf8(c.key));
    EXPECT_EQ(isPro(&node), c.pro);
    EXPECT_EQ(isSMenu(&node), c.smn);
    EXPECT_EQ(isMBase(&node), c.mbl);
    EXPECT_EQ(isMMenu(&node), c.mmn);
    EXPECT_EQ(isBl(&node), c.blu);
    EXPECT_EQ(isBB(&node), c.bbl);
  }
  EXPECT_TRUE(isBl(nullptr));  // no node at all counts as a dish
  // With three groups of digits, FIndex reads the first (0003) and SIndex the last (0002), not the
  // middle 0001. ShowNuimB reads all the digits as one number, dropping the leading zeros.
  Set_Node_Key(&node, "pro000300010002");
  EXPECT_EQ(FIndex(Node_Key(&node)), 3);
  EXPECT_EQ(SIndex(Node_Key(&node)), 2);
  EXPECT_DOUBLE_EQ(ShowNuimB(&node), 300010002.0);
  // Letters where the digits belong raise an error instead of giving 0, which could pass for a
  // number.
  EXPECT_THROW(FIndex("bluxxxx0001"), VtError);
}

TEST(RecipeTree, DishNameIsCutAtTheFirstFiveBlanksAndBracket) {
  // With two separators the first one decides, so "[1]" is cut off along with "[2]"; a text that
  // begins with the separator gives an empty name, and one without it comes back whole.
  const std::pair<const char*, const char*> cases[] = {
      {"Суп     [150/50]", "Суп"},       {"Суп", "Суп"},
      {"Суп    [150]", "Суп    [150]"},  // four blanks are part of the name
      {"Салат [100]", "Салат [100]"},   {"А     [1]     [2]", "А"},
      {"     [1]", ""}};
  for (const auto& [text, name] : cases) EXPECT_EQ(Dish_Name_Of(QString::fromUtf8(text)), QString::fromUtf8(name)) << text;
}

}  // namespace
