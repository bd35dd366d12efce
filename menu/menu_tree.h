#pragma once
// The menu tree of the menu window: one node per variant, a section per recipe base under it,
// the dishes with their sale price and output, and under each dish its priced product lines.
// It is always rebuilt whole from the in-memory menu; only the expansion carries over, by key.
#include <QString>
#include <QHash>
#include <utility>
#include <vector>

class Menu_Model;
struct clsProds;
class QTreeWidget;
class QTreeWidgetItem;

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

  // The text and key of each product node of the latest rebuild, by dish instance and line. A
  // rebuild after one dish is added makes them only for that dish's lines: the others are reused
  // while the line, its name, cost and gross mass are what they were.
  struct Product_Node_Texts {
    const clsProds* line = nullptr;
    QString name;
    double cost = 0, gross = 0;
    QString text, key;
  };
  std::vector<std::vector<Product_Node_Texts>> Product_Texts;

 private:
  std::vector<std::pair<QString, bool>> pairs_;
  QHash<QString, int> index_;
};

// The dish node text: name, " [", sale price "0.00", "]", " [", output, "]".
QString Dish_Node_Text(const QString& name, double price, const QString& output);
// The product node text: name, "   [", cost "0.000", "]", "   [", gross mass "0.000", "]".
QString Product_Node_Text(const QString& name, double cost, double gross);

// The variant nodes only, without pictures; the first selected.
void Prepare_Tree_Menu(QTreeWidget* tree, const Menu_Model& model);
// Rebuilds the whole tree from the model. Selects nothing. A dish instance without lines is
// reported ("В рецептуре: ... нет продуктов!") and left without children.
void Generate_Tree_Menu(QTreeWidget* tree, Menu_Model& model, Menu_Tree_State& state);
