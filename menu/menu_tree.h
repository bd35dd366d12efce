#pragma once
// The menu tree of the menu window: one node per variant, a section per recipe base under it,
// the dishes with their sale price and output, and under each dish its priced product lines.
// Each rebuild shows the in-memory menu as it is now, as if made anew; only the expansion carries
// over, by key. Nodes whose key is still at their place are kept and brought up to date, so that
// a rebuild after one dish is added touches little more than that dish.
#include <QString>
#include <QHash>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Menu_Model;
struct clsProds;
class QTreeWidget;
class QTreeWidgetItem;
struct Menu_Tree_Shown;

// Picture numbers of the shared picture list.
inline constexpr int kPicVariant = 24;
inline constexpr int kPicSection = 28;
inline constexpr int kPicDish = 23;
inline constexpr int kPicProduct = 24;

class Menu_Tree_State {
 public:
  Menu_Tree_State() { Reset_Expand(); }
  // Back to a single pair with an empty key (each opening of the window).
  void Reset_Expand();
  // Appends a pair for a new key, overwrites the flag of a listed one; nothing while building.
  void Record_Expand(const QString& key, bool expanded);
  // The flag of the first pair with that key; false when none.
  bool ShowExpandByKey(const QString& key) const;
  const std::vector<std::pair<QString, bool>>& Expand_State() const { return pairs_; }

  bool Menu_Tree_Building = false;
  // Key of the node of the dish added last, as the latest rebuild met it; empty when none.
  QString Newest_Dish_Key;

  // What the latest rebuild read of each dish instance: its base, the sum of its line costs and
  // the text and key of each product node. Read again only when the menu's stamp of the
  // instance has changed, and then a text is made again only for a line whose name, cost or
  // gross mass changed.
  struct Product_Node_Texts {
    const clsProds* line = nullptr;
    QString name;
    double cost = 0, gross = 0;
    QString text, key;
  };
  struct Instance_Texts {
    uint64_t stamp = 0;  // 0: not read yet
    QString baseName;
    double lineSum = 0;
    std::vector<Product_Node_Texts> lines;
  };
  std::vector<Instance_Texts> Instances;
  // What the latest rebuild left in its tree, node by node.
  std::shared_ptr<Menu_Tree_Shown> Shown;
  // How many times the expansion was reset: a rebuild after a reset applies it to every node.
  uint64_t Expand_Resets() const { return resets_; }

 private:
  std::vector<std::pair<QString, bool>> pairs_;
  QHash<QString, int> index_;
  uint64_t resets_ = 0;
};

// The dish node text: name, " [", sale price "0.00", "]", " [", output, "]".
QString Dish_Node_Text(const QString& name, double price, const QString& output);
// The product node text: name, "   [", cost "0.000", "]", "   [", gross mass "0.000", "]".
QString Product_Node_Text(const QString& name, double cost, double gross);

// The variant nodes only, without pictures; the first selected.
void Prepare_Tree_Menu(QTreeWidget* tree, const Menu_Model& model);
// Shows the model as it is now, as a tree made anew would. Selects nothing. A dish instance
// without lines is reported ("В рецептуре: ... нет продуктов!") and left without children.
void Generate_Tree_Menu(QTreeWidget* tree, Menu_Model& model, Menu_Tree_State& state);
// The dish node with that key, looked for among the dishes only (not their thousands of lines).
QTreeWidgetItem* Find_Dish_Node(const QTreeWidget* tree, const QString& key);
