#include "menu/menu_tree.h"

#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "core/util/app_state.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "menu/menu_node.h"
#include "menu/node_keys.h"

#include <QTreeWidget>
#include <algorithm>
#include <cmath>

void Menu_Tree_State::Reset_Expand() {
  pairs_.clear();
  index_.clear();
  pairs_.emplace_back(QString(), false);
  index_.insert(QString(), 0);
  ++resets_;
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

// Same text without reading it when both share one buffer, as an unchanged text does.
bool sameText(const QString& a, const QString& b) {
  return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Same number, a NaN included, so that a value that stays NaN does not count as a change.
bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool sameVat(const pricing::Vat& a, const pricing::Vat& b) { return a.on == b.on && sameNumber(a.percent, b.percent); }

using Instance_Texts = Menu_Tree_State::Instance_Texts;
using Product_Texts = std::vector<Menu_Tree_State::Product_Node_Texts>;

// Instance k read again when the menu's stamp of it changed since the latest rebuild; a product
// text is made again only for a line whose name, cost or gross mass changed. Says whether any
// product text or the number of lines changed.
bool readInstance(const colBludo& lines, int32_t k, uint64_t stamp, Instance_Texts& cache) {
  if (stamp != 0 && cache.stamp == stamp) return false;
  cache.stamp = stamp;
  cache.baseName = lines.Count() > 0 ? (*lines.begin())->Record().ID : QString();
  cache.lineSum = pricing::Line_Sum(lines);
  auto& texts = cache.lines;
  const std::size_t count = static_cast<std::size_t>(lines.Count());
  bool changed = texts.size() != count;
  texts.resize(count);
  const QString productPrefix = QStringLiteral("pro") + Fmt4(k);
  std::size_t j = 0;
  for (const auto& lineItem : lines) {
    const clsProds& line = lineItem->Record();
    auto& t = texts[j++];
    if (t.line != &line || !sameText(t.name, line.FullName) || !sameNumber(t.cost, line.En) ||
        !sameNumber(t.gross, line.Brutto) || t.text.isNull()) {
      t.line = &line;
      t.name = line.FullName;
      t.cost = line.En;
      t.gross = line.Brutto;
      t.text = Product_Node_Text(line.FullName, line.En, line.Brutto);
      changed = true;
    }
    // The same for every line at j of instance k, whatever the line.
    if (t.key.isNull()) t.key = nodeKey(productPrefix, static_cast<int32_t>(j));
  }
  return changed;
}
}  // namespace

// What the latest rebuild left in its tree, variant by variant: each entry as it was read and
// each node it made, so that the next rebuild can tell what changed without reading the nodes.
struct Menu_Tree_Shown {
  struct Dish {
    int32_t k = 0;  // 0: the entry is not shown (its ID is not a number, or it could not be made)
    uint64_t stamp = 0;
    bool noLines = false;
    QString name;  // for the report of a dish without lines, made again on every rebuild
  };
  struct Section {
    Menu_Node* node = nullptr;
    int32_t order = 0;  // its place after the variant's
    std::vector<Menu_Node*> dishes;
  };
  struct Variant {
    Menu_Node* node = nullptr;
    uint64_t rationStamp = 0;
    pricing::Vat vat;
    QString name;
    int32_t made = 0;  // nodes made under the variant; a new one takes the place after them
    std::vector<Dish> dishes;  // one per entry, in the order of the entries
    std::vector<Section> sections;
    QHash<QString, std::size_t> sectionByBase;
  };
  std::vector<Variant> variants;
  uint64_t expandResets = 0;
};

namespace {
using Shown = Menu_Tree_Shown;

// What one rebuild needs at hand.
struct Rebuild {
  Menu_Model& model;
  Menu_Tree_State& state;
  pricing::Vat vat;
  int32_t lastInstance;
  QIcon productIcon;
  std::vector<QTreeWidgetItem*> toExpand;  // nodes whose expansion is to be set from the state
};

Menu_Node* makeProduct(const Menu_Tree_State::Product_Node_Texts& t, int32_t line, const QIcon& icon) {
  return new Menu_Node(t.text, t.key, line, icon, kPicProduct);
}

void reportNoLines(const QString& name) {
  Show_Err(QStringLiteral("В рецептуре: ") + name + QStringLiteral(" нет продуктов!"), QString(), QString(), 0);
}

void dropChildrenFrom(QTreeWidgetItem& parent, int count) {
  while (parent.childCount() > count) delete parent.takeChild(parent.childCount() - 1);
}

// The product nodes of a dish brought to the texts; a node is read only when something may
// have changed, and each line is a node of its own at its line number.
void setProducts(Menu_Node& dish, const Product_Texts* texts, bool changed, const QIcon& icon) {
  const int count = texts ? static_cast<int>(texts->size()) : 0;
  if (!changed && dish.childCount() == count) return;
  const int kept = std::min(dish.childCount(), count);
  for (int j = 0; j < kept; ++j) {
    const auto& t = (*texts)[static_cast<std::size_t>(j)];
    auto* node = dynamic_cast<Menu_Node*>(dish.child(j));
    if (!node) {
      delete dish.takeChild(j);
      dish.insertChild(j, makeProduct(t, j + 1, icon));
      continue;
    }
    if (!sameText(node->text(), t.text)) node->setText(0, t.text);
    if (node->key() != t.key) Set_Node_Key(node, t.key);
  }
  dropChildrenFrom(dish, count);
  QList<QTreeWidgetItem*> more;
  for (int j = kept; j < count; ++j) more.append(makeProduct((*texts)[static_cast<std::size_t>(j)], j + 1, icon));
  if (!more.isEmpty()) dish.addChildren(more);
}

void setNode(Menu_Node& node, const QString& key, const QString& text, int32_t order, int picture) {
  if (node.key() != key) Set_Node_Key(&node, key);
  if (!sameText(node.text(), text)) node.setText(0, text);
  if (node.picture() != picture) node.setPicture(picture);
  node.setOrder(order);
}

// An entry of the variant put under the variant's node: into its section by base, made when
// the base is new, at the next place of its section. Existing nodes at that place are brought
// up to date (the variant is being made again in place); past them new nodes are made.
void placeEntry(Rebuild& r, const QString& v4, const clsProds& entry, Shown::Variant& variant) {
  Shown::Dish& shown = variant.dishes.emplace_back();
  bool ok = false;
  const int32_t k = QStringView(entry.ID).trimmed().toInt(&ok);
  if (!ok) return;
  const colBludo* lines = r.model.Read_Instance(k);
  const Instance_Texts* read = nullptr;
  bool productsChanged = false;
  if (lines) {
    auto& cache = r.state.Instances[static_cast<std::size_t>(k)];
    productsChanged = readInstance(*lines, k, r.model.Instance_Stamp(k), cache);
    read = &cache;
  }
  const QString baseName = read ? read->baseName : QString();

  auto found = variant.sectionByBase.constFind(baseName);
  if (found == variant.sectionByBase.constEnd()) {
    const std::size_t s = variant.sections.size();
    const QString key = nodeKey(QStringLiteral("smn") + v4, static_cast<int32_t>(s + 1));
    const int32_t order = ++variant.made;
    Shown::Section& section = variant.sections.emplace_back();
    section.order = order;
    if (static_cast<int>(s) < variant.node->childCount()) {
      section.node = static_cast<Menu_Node*>(variant.node->child(static_cast<int>(s)));
      setNode(*section.node, key, baseName, order, kPicSection);
    } else {
      section.node = new Menu_Node(baseName, key, order, kPicSection);
      variant.node->addChild(section.node);
      r.toExpand.push_back(section.node);
    }
    found = variant.sectionByBase.insert(baseName, s);
  }
  Shown::Section& section = variant.sections[*found];

  const bool hasLines = read && !read->lines.empty();
  const double price = hasLines ? pricing::Price_Of_Line_Sum(read->lineSum, entry.SV, r.vat) : 0;
  const QString key = QStringLiteral("blu") + v4 + Fmt4(k);
  const QString text = Dish_Node_Text(entry.FullName, price, entry.out);
  const int32_t order = ++variant.made - section.order;
  const std::size_t place = section.dishes.size();
  Menu_Node* dish = nullptr;
  if (static_cast<int>(place) < section.node->childCount()) {
    dish = static_cast<Menu_Node*>(section.node->child(static_cast<int>(place)));
    const bool moved = dish->key() != key;
    setNode(*dish, key, text, order, kPicDish);
    setProducts(*dish, hasLines ? &read->lines : nullptr, productsChanged || moved, r.productIcon);
    if (moved) r.toExpand.push_back(dish);
  } else {
    // Its lines first, so that a shown section is told of the dish once.
    dish = new Menu_Node(text, key, order, kPicDish);
    setProducts(*dish, hasLines ? &read->lines : nullptr, true, r.productIcon);
    section.node->addChild(dish);
    r.toExpand.push_back(dish);
  }
  section.dishes.push_back(dish);
  if (hasLines) variant.made += static_cast<int32_t>(read->lines.size());

  shown.k = k;
  shown.stamp = r.model.Instance_Stamp(k);
  if (k == r.lastInstance) r.state.Newest_Dish_Key = key;
  if (!hasLines) {
    shown.noLines = true;
    shown.name = entry.FullName;
    reportNoLines(entry.FullName);
  }
}

// The entries of variant v from `from` on, each put under the variant's node.
void placeEntries(Rebuild& r, int32_t v, Shown::Variant& variant, std::size_t from) {
  const QString v4 = Fmt4(v);
  std::size_t index = 0;
  for (const auto& item : r.model.Read_Ration(v)) {
    if (index++ < from) continue;
    try {
      placeEntry(r, v4, item->Record(), variant);
    } catch (...) {
      // A node that cannot be made is left out; the walk goes on.
    }
  }
}

// Whether the entries of variant v that the latest rebuild showed are all as they were: none
// handed out for writing since, their instances' lines neither, and priced with the same VAT.
bool entriesAsShown(const Rebuild& r, int32_t v, const Shown::Variant& variant) {
  if (variant.rationStamp != r.model.Ration_Stamp(v) || !sameVat(variant.vat, r.vat) ||
      variant.name != r.model.Variant_Name(v))
    return false;
  if (static_cast<std::size_t>(r.model.Read_Ration(v).Count()) < variant.dishes.size()) return false;
  for (const Shown::Dish& d : variant.dishes)
    if (d.k != 0 && r.model.Instance_Stamp(d.k) != d.stamp) return false;
  return true;
}

// The variant made again under its node, in place: the nodes at each place are brought up to
// date, those past the end dropped.
void remakeVariant(Rebuild& r, int32_t v, Shown::Variant& variant) {
  Menu_Node* node = variant.node;
  variant = Shown::Variant();
  variant.node = node;
  placeEntries(r, v, variant, 0);
  for (std::size_t s = 0; s < variant.sections.size(); ++s)
    dropChildrenFrom(*variant.sections[s].node, static_cast<int>(variant.sections[s].dishes.size()));
  dropChildrenFrom(*node, static_cast<int>(variant.sections.size()));
  // Its nodes may carry other keys now.
  r.toExpand.push_back(node);
  for (const auto& section : variant.sections) {
    r.toExpand.push_back(section.node);
    r.toExpand.insert(r.toExpand.end(), section.dishes.begin(), section.dishes.end());
  }
}

// The tree's note of the state that rebuilt it last.
constexpr char kBuiltBy[] = "menuTreeState";

// The tree is as the latest rebuild of this state left it: rebuilt last by this state, and every
// node the state remembers still at its place (no two live nodes share an address, so nodes of
// another tree never pass).
bool asShown(const QTreeWidget& tree, const Menu_Tree_State& state) {
  if (!state.Shown || tree.property(kBuiltBy).value<quintptr>() != reinterpret_cast<quintptr>(&state))
    return false;
  const auto& variants = state.Shown->variants;
  if (tree.topLevelItemCount() != static_cast<int>(variants.size())) return false;
  for (std::size_t v = 0; v < variants.size(); ++v) {
    const QTreeWidgetItem* node = tree.topLevelItem(static_cast<int>(v));
    if (node != variants[v].node || node->childCount() != static_cast<int>(variants[v].sections.size())) return false;
    for (std::size_t s = 0; s < variants[v].sections.size(); ++s) {
      const auto& section = variants[v].sections[s];
      if (node->child(static_cast<int>(s)) != section.node ||
          section.node->childCount() != static_cast<int>(section.dishes.size()))
        return false;
      for (std::size_t d = 0; d < section.dishes.size(); ++d)
        if (section.node->child(static_cast<int>(d)) != section.dishes[d]) return false;
    }
  }
  return true;
}

void markBuilt(QTreeWidget& tree, Menu_Tree_State& state) {
  tree.setProperty(kBuiltBy, QVariant::fromValue(reinterpret_cast<quintptr>(&state)));
}

void setExpansion(QTreeWidgetItem* node, const Menu_Tree_State& state) {
  const bool expanded = node->childCount() > 0 && state.ShowExpandByKey(Node_Key(node));
  if (node->isExpanded() != expanded) node->setExpanded(expanded);
}

// Every node that can have children, for a tree made anew or an expansion that was reset.
void allParents(QTreeWidget& tree, std::vector<QTreeWidgetItem*>& nodes) {
  nodes.clear();
  for (int v = 0; v < tree.topLevelItemCount(); ++v) {
    QTreeWidgetItem* variant = tree.topLevelItem(v);
    nodes.push_back(variant);
    for (int s = 0; s < variant->childCount(); ++s) {
      QTreeWidgetItem* section = variant->child(s);
      nodes.push_back(section);
      for (int d = 0; d < section->childCount(); ++d) nodes.push_back(section->child(d));
    }
  }
}
}  // namespace

void Prepare_Tree_Menu(QTreeWidget* tree, const Menu_Model& model) {
  if (!tree) return;
  tree->clear();
  QList<QTreeWidgetItem*> top;
  int32_t added = 0;
  for (int32_t v = 1; v <= model.Variant_Count(); ++v)
    top.append(new Menu_Node(model.Variant_Name(v), QStringLiteral("mmn") + Fmt4(v), ++added, 0));
  tree->addTopLevelItems(top);
  if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
}

void Generate_Tree_Menu(QTreeWidget* tree, Menu_Model& model, Menu_Tree_State& state) {
  if (!tree) return;
  FlagGuard building(state.Menu_Tree_Building);
  state.Newest_Dish_Key.clear();
  const int32_t lastInstance = model.Instance_Count();
  // Every dish is priced with the VAT settings as they are now.
  Rebuild r{model, state, pricing::readVat(), lastInstance, app_state::treeImage(kPicProduct), {}};
  // Instances that are gone take their texts with them.
  state.Instances.resize(static_cast<std::size_t>(std::max(lastInstance, 0)) + 1);

  const bool updates = tree->updatesEnabled();
  tree->setUpdatesEnabled(false);
  // As a tree made anew: nothing selected.
  tree->selectionModel()->clear();
  const bool inPlace = asShown(*tree, state);
  if (!inPlace) {
    tree->clear();
    state.Shown = std::make_shared<Menu_Tree_Shown>();
  }
  auto& variants = state.Shown->variants;
  const std::size_t count = static_cast<std::size_t>(std::max(model.Variant_Count(), 0));
  while (variants.size() > count) {
    delete variants.back().node;
    variants.pop_back();
  }
  int32_t added = 0;
  for (int32_t v = 1; v <= model.Variant_Count(); ++v) {
    const QString key = QStringLiteral("mmn") + Fmt4(v);
    const QString name = model.Variant_Name(v);
    const int32_t order = ++added;
    const bool kept = static_cast<std::size_t>(v) <= variants.size();
    if (!kept) variants.emplace_back().node = new Menu_Node(name, key, order, kPicVariant);
    Shown::Variant& variant = variants[static_cast<std::size_t>(v) - 1];
    if (kept) setNode(*variant.node, key, name, order, kPicVariant);
    if (kept && entriesAsShown(r, v, variant)) {
      // Only dishes added at the end are new; the others are shown as they are.
      for (const Shown::Dish& d : variant.dishes) {
        if (d.k == lastInstance && d.k != 0) state.Newest_Dish_Key = QStringLiteral("blu") + Fmt4(v) + Fmt4(d.k);
        if (d.noLines) reportNoLines(d.name);
      }
      placeEntries(r, v, variant, variant.dishes.size());
      // A variant that had no sections may have one now.
      r.toExpand.push_back(variant.node);
    } else {
      remakeVariant(r, v, variant);
      // A new variant is shown once it is whole, so the view is told of it once.
      if (!kept) tree->addTopLevelItem(variant.node);
    }
    variant.rationStamp = model.Ration_Stamp(v);
    variant.vat = r.vat;
    variant.name = name;
    added += variant.made;
  }
  markBuilt(*tree, state);
  if (!inPlace || state.Shown->expandResets != state.Expand_Resets()) allParents(*tree, r.toExpand);
  state.Shown->expandResets = state.Expand_Resets();
  for (QTreeWidgetItem* node : r.toExpand) setExpansion(node, state);
  tree->setUpdatesEnabled(updates);
}

QTreeWidgetItem* Find_Dish_Node(const QTreeWidget* tree, const QString& key) {
  if (!tree) return nullptr;
  for (int v = 0; v < tree->topLevelItemCount(); ++v) {
    const QTreeWidgetItem* variant = tree->topLevelItem(v);
    for (int s = 0; s < variant->childCount(); ++s) {
      const QTreeWidgetItem* section = variant->child(s);
      for (int d = 0; d < section->childCount(); ++d)
        if (Node_Key(section->child(d)) == key) return section->child(d);
    }
  }
  return nullptr;
}
