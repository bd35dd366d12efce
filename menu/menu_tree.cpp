#include "menu/menu_tree.h"

#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "core/util/app_state.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "menu/node_keys.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

void Menu_Tree_State::Reset_Expand() {
  pairs_.clear();
  index_.clear();
  pairs_.emplace_back(QString(), false);
  index_.insert(QString(), 0);
}

void Menu_Tree_State::Record_Expand(const QString& key, bool expanded) {
  if (Menu_Tree_Building) return;
  auto found = index_.constFind(key);
  if (found != index_.constEnd()) {
    pairs_[*found].second = expanded;
    return;
  }
  index_.insert(key, static_cast<int>(pairs_.size()));
  pairs_.emplace_back(key, expanded);
}

bool Menu_Tree_State::ShowExpandByKey(const QString& key) const {
  auto found = index_.constFind(key);
  return found != index_.constEnd() && pairs_[*found].second;
}

QString Dish_Node_Text(const QString& name, double price, const QString& output) {
  return name + QStringLiteral(" [") + rus::format(price, QStringLiteral("0.00")) + QStringLiteral("]") +
         QStringLiteral(" [") + output + QStringLiteral("]");
}

QString Product_Node_Text(const QString& name, double cost, double gross) {
  return name + QStringLiteral("   [") + rus::format(cost, QStringLiteral("0.000")) + QStringLiteral("]") +
         QStringLiteral("   [") + rus::format(gross, QStringLiteral("0.000")) + QStringLiteral("]");
}

namespace {
// Each node is stamped with its place in the order of adding (GetIndexByKey counts in it).
QTreeWidgetItem* makeNode(QTreeWidgetItem* parent, const QString& key, const QString& text, int picture,
                          int32_t& added) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
  node->setText(0, text);
  Set_Node_Key(node, key);
  node->setData(0, kNodeOrderRole, ++added);
  if (picture > 0) node->setIcon(0, app_state::treeImage(picture));
  return node;
}
}  // namespace

void Prepare_Tree_Menu(QTreeWidget* tree, const Menu_Model& model) {
  if (!tree) return;
  tree->clear();
  QList<QTreeWidgetItem*> top;
  int32_t added = 0;
  for (int32_t v = 1; v <= model.Variant_Count(); ++v)
    top.append(makeNode(nullptr, QStringLiteral("mmn") + Fmt4(v), model.Variant_Name(v), 0, added));
  tree->addTopLevelItems(top);
  if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
}

void Generate_Tree_Menu(QTreeWidget* tree, Menu_Model& model, Menu_Tree_State& state) {
  if (!tree) return;
  FlagGuard building(state.Menu_Tree_Building);
  state.Newest_Dish_Key.clear();
  const bool updates = tree->updatesEnabled();
  tree->setUpdatesEnabled(false);
  tree->clear();

  const int32_t lastInstance = model.Instance_Count();
  const QIcon productIcon = app_state::treeImage(kPicProduct);
  QList<QTreeWidgetItem*> top;
  int32_t added = 0;
  for (int32_t v = 1; v <= model.Variant_Count(); ++v) {
    const QString v4 = Fmt4(v);
    QTreeWidgetItem* variantNode =
        makeNode(nullptr, QStringLiteral("mmn") + v4, model.Variant_Name(v), kPicVariant, added);
    top.append(variantNode);
    // Sections of this variant by base name, so each base has its one section.
    QHash<QString, QTreeWidgetItem*> sections;
    auto list = model.Ration(v);
    for (const auto& item : *list) {
      try {
        auto entry = item->clsProds();
        bool ok = false;
        const int32_t k = entry->ID.trimmed().toInt(&ok);
        if (!ok) continue;
        auto lines = model.Find_Instance(k);
        const QString baseName = (lines && lines->Count() > 0) ? lines->Item(1)->clsProds()->ID : QString();

        QTreeWidgetItem* section = sections.value(baseName, nullptr);
        if (!section) {
          section = makeNode(variantNode,
                             QStringLiteral("smn") + v4 + Fmt4(static_cast<int32_t>(variantNode->childCount() + 1)),
                             baseName, kPicSection, added);
          sections.insert(baseName, section);
        }
        const double price = Get_Price_Bludo(model, k, entry->SV);
        const QString k4 = Fmt4(k);
        const QString dishKey = QStringLiteral("blu") + v4 + k4;
        QTreeWidgetItem* dish = makeNode(section, dishKey, Dish_Node_Text(entry->FullName, price, entry->out), kPicDish, added);
        if (k == lastInstance) state.Newest_Dish_Key = dishKey;
        if (!lines || lines->Count() == 0) {
          Show_Err(QStringLiteral("В рецептуре: ") + entry->FullName + QStringLiteral(" нет продуктов!"), QString(),
                   QString(), 0);
          continue;
        }
        QList<QTreeWidgetItem*> products;
        products.reserve(lines->Count());
        int32_t j = 0;
        for (const auto& lineItem : *lines) {
          ++j;
          auto line = lineItem->clsProds();
          auto* node = new QTreeWidgetItem();
          node->setText(0, Product_Node_Text(line->FullName, line->En, line->Brutto));
          Set_Node_Key(node, QStringLiteral("pro") + k4 + Fmt4(j));
          node->setData(0, kNodeOrderRole, ++added);
          node->setIcon(0, productIcon);
          products.append(node);
        }
        dish->addChildren(products);
      } catch (...) {
        // A node that cannot be made is left out; the walk goes on.
      }
    }
  }
  tree->addTopLevelItems(top);

  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->childCount() > 0) (*it)->setExpanded(state.ShowExpandByKey(Node_Key(*it)));
  }
  tree->setUpdatesEnabled(updates);
}
