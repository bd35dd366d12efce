#include "menu/menu_tree.h"

#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "core/util/app_state.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "menu/node_keys.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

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

// Built in one text: a rebuild makes one per node.
QString Dish_Node_Text(const QString& name, double price, const QString& output) {
  QString text;
  text.reserve(name.size() + output.size() + 24);
  text += name;
  text += QLatin1StringView(" [");
  rus::appendFixed(text, price, 2);
  text += QLatin1StringView("] [");
  text += output;
  text += u']';
  return text;
}

namespace {
// A text of a leading text and ASCII bytes, made in one allocation: a rebuild makes two per node.
QString joined(QStringView head, const char* tail, qsizetype tailSize) {
  QString text(head.size() + tailSize, Qt::Uninitialized);
  QChar* out = text.data();
  std::copy(head.begin(), head.end(), out);
  out += head.size();
  for (qsizetype i = 0; i < tailSize; ++i) out[i] = QLatin1Char(tail[i]);
  return text;
}
}  // namespace

QString Product_Node_Text(const QString& name, double cost, double gross) {
  char tail[2 * rus::kFixedChars + 16];
  char* p = tail;
  const auto put = [&p](const char* text) {
    while (*text) *p++ = *text++;
  };
  put("   [");
  p += rus::fixedChars(p, rus::kFixedChars, cost, 3);
  put("]   [");
  p += rus::fixedChars(p, rus::kFixedChars, gross, 3);
  put("]");
  return joined(name, tail, p - tail);
}

namespace {
// A key of a prefix, a number already written by Fmt4 and a second number as Fmt4 writes it.
QString nodeKey(const QString& prefixAndFirst, int32_t second) {
  if (second < 0 || second > 9999) return prefixAndFirst + Fmt4(second);  // Fmt4 says why it cannot
  const char digits[4] = {static_cast<char>('0' + second / 1000), static_cast<char>('0' + second / 100 % 10),
                          static_cast<char>('0' + second / 10 % 10), static_cast<char>('0' + second % 10)};
  return joined(prefixAndFirst, digits, 4);
}

// A node of the menu tree that keeps its key, its place in the order of adding and its picture
// itself: a rebuild makes thousands, and a plain item would store each as a variant of its own.
class Menu_Node : public QTreeWidgetItem {
 public:
  Menu_Node(QString text, QString key, int32_t order, QIcon icon)
      : text_(std::move(text)), key_(std::move(key)), order_(order), icon_(std::move(icon)) {}
  QVariant data(int column, int role) const override {
    if (column == 0) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
          return text_;
        case kNodeKeyRole:
          return key_;
        case kNodeOrderRole:
          return order_;
        case Qt::DecorationRole:
          return icon_.isNull() ? QVariant() : QVariant(icon_);
        default:
          break;
      }
    }
    return QTreeWidgetItem::data(column, role);
  }
  void setData(int column, int role, const QVariant& value) override {
    if (column == 0) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
          text_ = value.toString();
          emitDataChanged();
          return;
        case kNodeKeyRole:
          key_ = value.toString();
          emitDataChanged();
          return;
        case kNodeOrderRole:
          order_ = value.toInt();
          emitDataChanged();
          return;
        case Qt::DecorationRole:
          icon_ = qvariant_cast<QIcon>(value);
          emitDataChanged();
          return;
        default:
          break;
      }
    }
    QTreeWidgetItem::setData(column, role, value);
  }

 private:
  QString text_;
  QString key_;
  int32_t order_;
  QIcon icon_;
};

// Each node is stamped with its place in the order of adding (GetIndexByKey counts in it).
QTreeWidgetItem* makeNode(QTreeWidgetItem* parent, const QString& key, const QString& text, int picture,
                          int32_t& added) {
  auto* node = new Menu_Node(text, key, ++added, picture > 0 ? app_state::treeImage(picture) : QIcon());
  if (parent) parent->addChild(node);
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
  // Every dish is priced with the VAT settings as they are now.
  const pricing::Vat vat = pricing::readVat();
  // Instances that are gone take their texts with them.
  state.Product_Texts.resize(static_cast<std::size_t>(std::max(lastInstance, 0)) + 1);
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
                             nodeKey(QStringLiteral("smn") + v4, static_cast<int32_t>(variantNode->childCount() + 1)),
                             baseName, kPicSection, added);
          sections.insert(baseName, section);
        }
        const double price = Get_Price_Bludo(model, k, entry->SV, vat);
        const QString k4 = Fmt4(k);
        const QString dishKey = QStringLiteral("blu") + v4 + k4;
        const QString productPrefix = QStringLiteral("pro") + k4;
        QTreeWidgetItem* dish = makeNode(section, dishKey, Dish_Node_Text(entry->FullName, price, entry->out), kPicDish, added);
        if (k == lastInstance) state.Newest_Dish_Key = dishKey;
        if (!lines || lines->Count() == 0) {
          Show_Err(QStringLiteral("В рецептуре: ") + entry->FullName + QStringLiteral(" нет продуктов!"), QString(),
                   QString(), 0);
          continue;
        }
        QList<QTreeWidgetItem*> products;
        products.reserve(lines->Count());
        auto& texts = state.Product_Texts[static_cast<std::size_t>(k)];
        texts.resize(static_cast<std::size_t>(lines->Count()));
        int32_t j = 0;
        for (const auto& lineItem : *lines) {
          auto line = lineItem->clsProds();
          auto& t = texts[static_cast<std::size_t>(j++)];
          if (t.line != line.get() || t.name != line->FullName || t.cost != line->En || t.gross != line->Brutto ||
              t.text.isNull()) {
            t.line = line.get();
            t.name = line->FullName;
            t.cost = line->En;
            t.gross = line->Brutto;
            t.text = Product_Node_Text(line->FullName, line->En, line->Brutto);
          }
          if (t.key.isNull()) t.key = nodeKey(productPrefix, j);  // the same for every line at j
          products.append(new Menu_Node(t.text, t.key, ++added, productIcon));
        }
        dish->addChildren(products);
      } catch (...) {
        // A node that cannot be made is left out; the walk goes on.
      }
    }
  }
  tree->addTopLevelItems(top);

  // New nodes are collapsed: only those to be expanded need the view.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->childCount() > 0 && state.ShowExpandByKey(Node_Key(*it))) (*it)->setExpanded(true);
  }
  tree->setUpdatesEnabled(updates);
}
