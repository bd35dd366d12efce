/*
 * Builds the recipe tree level by level and searches its nodes. Prepare_Tree_Bl makes the root and
 * the bases; Tree_Bl_Node_Chosen then adds dishes or products under the chosen node, and a node
 * that has children is not read again. The numbers in a node's key are handed down to the keys
 * below it, while a product query finds its base and dish by the node texts, so keys and texts
 * both have to keep their form. The queries share the current result of connection Conn_Dish, so
 * each function selects it first and reads its rows out before the next query.
 */
#include "menu/recipe_tree.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "menu/node_keys.h"

#include <QTreeWidget>

// "Борщ     [250]" gives "Борщ".
QString Dish_Name_Of(const QString& nodeText) {
  const int cut = nodeText.indexOf(kNameOutSeparator);
  return cut < 0 ? nodeText : nodeText.left(cut);
}

// Dish_Name_Of has to be able to undo this text: Show_Spis_Prod takes the dish name for its query
// from the node, not from stored data.
QString Dish_Node_Text(const Dish_Header& dish) { return dish.name + kNameOutSeparator + dish.output + u']'; }

namespace {
QTreeWidgetItem* makeNode(const QString& key, const QString& text, int picture) {
  auto* node = new QTreeWidgetItem();
  node->setText(0, text);
  Set_Node_Key(node, key);
  node->setIcon(0, app_state::treeImage(picture));
  return node;
}

void missingTable(const QString& table) {
  dlg::message(QStringLiteral("В базе рецептур нет таблицы «") + table + QStringLiteral("»"), dlg::Buttons::Ok,
               dlg::Icon::Critical, QStringLiteral("Меню"));
}

// A number, or text that reads as one, goes through the "0.000" pattern; other text is shown
// unchanged.
QString massText(const Variant& value) {
  if (value.isNumber()) return rus::format(value.numberRef(), QStringLiteral("0.000"));
  const QString text = value.toText();
  if (auto number = rus::toDouble(text.trimmed(), true)) return rus::format(*number, QStringLiteral("0.000"));
  return text;
}
}  // namespace

QString Recipe_Table_Name(const QString& table) {
  DB_Select(Conn_Dish);
  return DB_Table_Name(Conn_Dish, table);
}

// When several rows bear the name, the lowest rowid wins. The result keeps the catalogue's
// spelling, so it still has to pass through Recipe_Table_Name before it goes into a query.
std::optional<QString> Base_Table_By_Name(const QString& baseName) {
  DB_Select(Conn_Dish);
  if (!DB_Query("SELECT * FROM " + DB_Ident(Bl_Bases_Table) + " WHERE BD_Name = ? ORDER BY rowid",
                {Variant(baseName)}))
    return std::nullopt;
  if (DB_Count() < 1) return std::nullopt;
  DB_MoveFirst();
  const QString table = DB_Field("BD_Table").toText();
  if (Recipe_Table_Name(table).isEmpty()) {
    missingTable(table);
    return std::nullopt;
  }
  return table;
}

std::optional<std::vector<Recipe_Base>> Read_Recipe_Bases() {
  DB_Select(Conn_Dish);
  if (!DB_Query("SELECT * FROM " + DB_Ident(Bl_Bases_Table) + " ORDER BY rowid")) return std::nullopt;
  const int32_t count = DB_Count();
  std::vector<Recipe_Base> bases;
  // A negative count would turn into a huge unsigned size in reserve.
  bases.reserve(count > 0 ? count : 0);
  DB_MoveFirst();
  for (int32_t r = 1; r <= count; ++r) {
    bases.push_back({DB_Field("BD_Name").toText(), DB_Field("BD_Table").toText()});
    DB_MoveNext();
  }
  return bases;
}

std::optional<std::vector<Dish_Header>> Read_Dish_Headers(const QString& table) {
  DB_Select(Conn_Dish);
  // rowid settles the order of equal names, so the positions that Load_Base_Dishes puts into the
  // keys do not depend on chance.
  if (!DB_Query("SELECT l1, l2 FROM " + DB_Ident(table) + " WHERE l15 LIKE ? ORDER BY l1 COLLATE RU, rowid",
                {Variant("%bld%")}))
    return std::nullopt;
  const int32_t count = DB_Count();
  std::vector<Dish_Header> dishes;
  dishes.reserve(count > 0 ? count : 0);
  DB_MoveFirst();
  for (int32_t i = 1; i <= count; ++i) {
    const Variant name = DB_Field("l1");
    dishes.push_back({name.toText(), DB_Field("l2").toText(), !name.isBlank()});
    DB_MoveNext();
  }
  return dishes;
}

void Prepare_Tree_Bl(QTreeWidget* tree) {
  if (!tree) return;
  const auto read = Read_Recipe_Bases();
  tree->clear();
  const QString root4 = Fmt4(1);
  QTreeWidgetItem* root = makeNode(QStringLiteral("mbl") + root4, QStringLiteral("Основная база ВТ"), kPicRoot);
  tree->addTopLevelItem(root);
  // After a failed query the tree holds the bare root, neither selected nor expanded.
  if (!read) return;
  QList<QTreeWidgetItem*> bases;
  int32_t r = 0;
  for (const Recipe_Base& b : *read) {
    // The third base gets "bbl" + Fmt4(1) + Fmt4(3): the root's number, then its own.
    QTreeWidgetItem* base = makeNode(QStringLiteral("bbl") + root4 + Fmt4(++r), b.name, kPicBase);
    base->setData(0, kBaseTableRole, b.table);
    bases.append(base);
  }
  root->addChildren(bases);
  if (root->childCount() > 0) {
    tree->setCurrentItem(root);
    root->setExpanded(true);
  }
}

// Having children is the only mark of a loaded base, so a base that gave no dishes is queried
// again each time it is chosen.
bool Load_Base_Dishes(QTreeWidgetItem* base) {
  if (!base || !isBB(base) || base->childCount() > 0) return false;
  const QString catalogued = base->data(0, kBaseTableRole).toString();
  const QString table = Recipe_Table_Name(catalogued);
  if (table.isEmpty()) {
    missingTable(catalogued);
    return false;
  }
  // The base's own number opens the keys of its dishes; the root's number is dropped. The fifth
  // row of base 3 gets "blu" + Fmt4(3) + Fmt4(5).
  const int16_t r = Key_Last_Num(Node_Key(base));
  const auto read = Read_Dish_Headers(table);
  if (!read) return false;
  const QString r4 = Fmt4(r);
  QList<QTreeWidgetItem*> dishes;
  int32_t i = 0;
  for (const Dish_Header& d : *read) {
    ++i;
    // A header row without a name cannot be added; its position still counts.
    if (d.named)
      dishes.append(makeNode(QStringLiteral("blu") + r4 + Fmt4(i), Dish_Node_Text(d), kPicBlDish));
  }
  base->addChildren(dishes);
  return !dishes.isEmpty();
}

// Works from texts alone: the dish name from the node, the base from its parent. A product node
// can arrive here too; its parent's text is then a dish text, and unless a base bears that very
// name no table is found and nothing is added.
void Show_Spis_Prod(QTreeWidgetItem* node) {
  if (!node || node->childCount() > 0) return;
  QTreeWidgetItem* parent = node->parent();
  if (!parent) return;
  const QString dish = Dish_Name_Of(node->text(0));
  auto table = Base_Table_By_Name(parent->text(0));
  if (!table) return;
  DB_Select(Conn_Dish);
  // Product rows repeat the dish name in l1 and are told from the header row by l15, which must
  // begin with "pro"; rowid keeps them in table order.
  if (!DB_Query("SELECT l1, l18, l21 FROM " + DB_Ident(Recipe_Table_Name(*table)) + " WHERE l1 = ? AND l15 LIKE ? ORDER BY rowid",
                {Variant(dish), Variant("pro%")}))
    return;
  const int32_t count = DB_Count();
  if (count < 1) return;
  // The second product of dish 5 in base 3 gets "pro" + Fmt4(3) + Fmt4(5) + Fmt4(2).
  const QString prefix =
      QStringLiteral("pro") + Fmt4(Key_Last_Num(Node_Key(parent))) + Fmt4(Key_Last_Num(Node_Key(node)));
  QList<QTreeWidgetItem*> products;
  DB_MoveFirst();
  for (int32_t j = 1; j <= count; ++j) {
    products.append(makeNode(prefix + Fmt4(j),
                             DB_Field("l21").toText() + kNameOutSeparator + massText(DB_Field("l18")) + QStringLiteral("]"),
                             kPicBlProduct));
    DB_MoveNext();
  }
  node->addChildren(products);
}

void Tree_Bl_Node_Chosen(QTreeWidgetItem* node, bool showProducts) {
  if (!node) return;
  if (isBB(node)) {
    Load_Base_Dishes(node);  // reads only a base that has no dishes yet
    return;
  }
  if (showProducts && !isMBase(node)) Show_Spis_Prod(node);
}

namespace {
// A top-level item has no parent item in Qt, so its siblings have to be taken from the tree
// itself.
QList<QTreeWidgetItem*> siblingsOf(QTreeWidget* tree, QTreeWidgetItem* node) {
  QList<QTreeWidgetItem*> list;
  if (QTreeWidgetItem* parent = node->parent()) {
    for (int i = 0; i < parent->childCount(); ++i) list.append(parent->child(i));
  } else {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) list.append(tree->topLevelItem(i));
  }
  return list;
}

// The buffer must already be in lower case; an empty one matches every node.
bool contains(const QTreeWidgetItem* node, const QString& lowerBuffer) {
  return node->text(0).toLower().contains(lowerBuffer);
}
}  // namespace

// The buffer is edited even when there is no tree or no selection to search from.
void Type_Ahead(QTreeWidget* tree, QString& buffer, QChar typed) {
  if (typed.unicode() == 8) {
    if (!buffer.isEmpty()) buffer.chop(1);
  } else if (typed.unicode() == 27) {
    buffer.clear();
  } else {
    buffer.append(typed);
  }
  if (!tree) return;
  QTreeWidgetItem* s = tree->currentItem();
  if (!s) return;
  QList<QTreeWidgetItem*> candidates;
  // The root, and an open base or dish with children, are searched inside; any other node is
  // searched from itself downwards among its siblings. Starting with the node itself keeps the
  // selection in place while a longer buffer still matches it.
  if (isMBase(s) || ((isBB(s) || isBl(s)) && s->childCount() > 0 && s->isExpanded())) {
    for (int i = 0; i < s->childCount(); ++i) candidates.append(s->child(i));
  } else {
    const QList<QTreeWidgetItem*> siblings = siblingsOf(tree, s);
    const int from = siblings.indexOf(s);
    for (int i = std::max(0, from); i < siblings.size(); ++i) candidates.append(siblings[i]);
  }
  const QString lower = buffer.toLower();
  // The search does not wrap round: without a match both the selection and the typed buffer stay.
  for (QTreeWidgetItem* candidate : candidates) {
    if (contains(candidate, lower)) {
      tree->setCurrentItem(candidate);
      // Left open, a base or dish with children would send the next typed character into its
      // children instead of on through the siblings.
      candidate->setExpanded(false);
      return;
    }
  }
}

bool Type_Ahead_Step(QTreeWidget* tree, const QString& buffer, bool up) {
  if (!tree || buffer.isEmpty()) return false;
  QTreeWidgetItem* s = tree->currentItem();
  if (!s) return false;
  const QList<QTreeWidgetItem*> siblings = siblingsOf(tree, s);
  const int at = siblings.indexOf(s);
  if (at < 0) return false;
  const QString lower = buffer.toLower();
  if (up) {
    // Stops one below the match, for the tree's own Up to finish: from position 4 with a match at
    // 1, position 2 is selected.
    for (int m = at - 1; m >= 0; --m) {
      if (contains(siblings[m], lower)) {
        tree->setCurrentItem(siblings[m + 1]);
        siblings[m + 1]->setExpanded(false);
        return true;
      }
    }
  } else {
    // Stops one above the match: from position 1 with a match at 4, position 3 is selected and the
    // tree's Down moves on to 4. If the very next sibling matches, the selection stays where it
    // is.
    for (int m = at + 1; m < siblings.size(); ++m) {
      if (contains(siblings[m], lower)) {
        tree->setCurrentItem(siblings[m - 1]);
        // Closed, because Down on an open node would enter its children instead of reaching the
        // next sibling.
        siblings[m - 1]->setExpanded(false);
        return true;
      }
    }
  }
  return false;
}
