#include "menu/remove_dishes.h"

#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "menu/frm_menu.h"
#include "menu/node_keys.h"

#include <QTreeWidget>

#include <algorithm>

namespace {

// What a removal left the menu tree as.
enum class Tree { Unchanged, Rebuilt, Stale };

// "blu" + Fmt4(v) + Fmt4(k); false for any other key.
bool dishNumbers(const QString& key, int32_t& v, int32_t& k) {
  if (!key.startsWith(QLatin1String("blu")) || key.size() != 11) return false;
  try {
    v = FIndex(key);
    k = SIndex(key);
  } catch (const VtError&) {
    return false;
  }
  return true;
}

// The dish nodes of a variant node in display order.
QList<QTreeWidgetItem*> dishNodes(QTreeWidgetItem* variant) {
  QList<QTreeWidgetItem*> dishes;
  for (int s = 0; variant && s < variant->childCount(); ++s)
    for (int d = 0; d < variant->child(s)->childCount(); ++d) dishes << variant->child(s)->child(d);
  return dishes;
}

// Where a removed dish stood: its section's name, its place there and in the whole variant.
struct Place {
  int32_t variant = 0;
  QString section;
  int inSection = 0;
  int inVariant = 0;
};

Place placeOf(QTreeWidgetItem* dish) {
  Place p;
  QTreeWidgetItem* section = dish->parent();
  if (!section) return p;
  p.section = section->text(0);
  p.inSection = section->indexOfChild(dish);
  p.inVariant = std::max(0, static_cast<int>(dishNodes(section->parent()).indexOf(dish)));
  return p;
}

// After one dish went, the dish that took its place in its section (or the one before it) is
// selected, so "<" again takes one dish more; a section gone leaves the nearest dish of the
// variant selected, and only a variant without dishes selects the variant itself.
void selectNear(frmMenu& w, const Place& p) {
  QTreeWidgetItem* variant = Find_Node(w.trvMenu, QStringLiteral("mmn") + Fmt4(p.variant));
  if (!variant) return;
  for (int i = 0; i < variant->childCount(); ++i) {
    QTreeWidgetItem* section = variant->child(i);
    if (section->text(0) == p.section && section->childCount() > 0) {
      w.trvMenu->setCurrentItem(section->child(std::min(p.inSection, section->childCount() - 1)));
      return;
    }
  }
  const QList<QTreeWidgetItem*> dishes = dishNodes(variant);
  w.trvMenu->setCurrentItem(dishes.isEmpty() ? variant
                                             : dishes.at(std::min(p.inVariant, static_cast<int>(dishes.size()) - 1)));
}

Tree removeGroup(frmMenu& w);

Tree removeSelected(frmMenu& w) {
  QTreeWidgetItem* node = w.trvMenu->currentItem();
  if (!node) return Tree::Unchanged;  // nothing selected: nothing to remove
  if (!isBl(node)) {
    const Tree tree = removeGroup(w);
    w.Button();
    return tree;
  }
  const QString key = Node_Key(node);
  Place place = placeOf(node);
  int32_t v = 0, k = 0;
  if (!dishNumbers(key, v, k) || !Remove_Dish_By_Key(w.model(), key)) {
    dlg::message(QStringLiteral("Не удалось идентифицировать рецептуру"), dlg::Buttons::Ok, dlg::Icon::Critical,
                 QStringLiteral("Меню"));
    w.Button();
    return Tree::Unchanged;
  }
  Tree tree = Tree::Stale;
  if (w.Rebuild_Menu_Tree) {
    w.Generate_Tree_Menu();
    place.variant = v;
    selectNear(w, place);
    tree = Tree::Rebuilt;
  }
  w.Button();
  return tree;
}

Tree removeGroup(frmMenu& w) {
  QTreeWidgetItem* group = w.trvMenu->currentItem();
  if (!group || group->childCount() == 0) return Tree::Unchanged;
  const QString key = Node_Key(group);
  const QString parentKey = Node_Key(group->parent());
  group->setExpanded(true);
  w.Rebuild_Menu_Tree = false;
  Tree tree = Tree::Unchanged;
  // The last child first: removing a dish renumbers only the instances above it, so the keys of
  // the children still to come stay valid until the tree is rebuilt.
  for (int c = group->childCount(); c >= 1; --c) {
    if (c > group->childCount()) continue;
    w.trvMenu->setCurrentItem(group->child(c - 1));
    if (c == 1) w.Rebuild_Menu_Tree = true;
    const Tree step = removeSelected(w);
    if (step == Tree::Unchanged) continue;
    tree = step;
    // A rebuild (after a section, or when the window's activation released the hold) replaced
    // every node: find the group again by its key.
    if (step == Tree::Rebuilt) {
      group = Find_Node(w.trvMenu, key);
      if (!group) break;
    }
  }
  // A group whose last removal failed has not been shown yet.
  if (tree == Tree::Stale) {
    w.Generate_Tree_Menu();
    tree = Tree::Rebuilt;
  }
  // A section leaves its variant selected; a variant (top level) stays selected itself.
  w.trvMenu->setCurrentItem(Find_Node(w.trvMenu, parentKey.isEmpty() ? key : parentKey));
  w.Rebuild_Menu_Tree = true;
  return tree;
}

}  // namespace

bool Remove_Dish_By_Key(Menu_Model& model, const QString& dishKey) {
  int32_t v = 0, k = 0;
  if (!dishNumbers(dishKey, v, k)) return false;
  if (v < 1 || v > model.Variant_Count() || k < 1 || k > model.Instance_Count()) return false;
  const int32_t pos = model.Find_Entry(v, k);
  if (pos < 1) return false;
  model.Remove_Dish(v, pos);
  return true;
}

void cmdDel_Click(frmMenu& w) { removeSelected(w); }

void Del_Group(frmMenu& w) { removeGroup(w); }
