#include "menu/remove_dishes.h"

#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "menu/frm_menu.h"
#include "menu/node_keys.h"

#include <QTreeWidget>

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

// After one dish went: its section when it still has dishes, else its variant.
void selectNear(frmMenu& w, int32_t v, const QString& section) {
  QTreeWidgetItem* variant = Find_Node(w.trvMenu, QStringLiteral("mmn") + Fmt4(v));
  if (!variant) return;
  for (int i = 0; i < variant->childCount(); ++i) {
    QTreeWidgetItem* child = variant->child(i);
    if (isSMenu(child) && child->text(0) == section) {
      w.trvMenu->setCurrentItem(child);
      return;
    }
  }
  w.trvMenu->setCurrentItem(variant);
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
  const QString section = node->parent() ? node->parent()->text(0) : QString();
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
    selectNear(w, v, section);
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
