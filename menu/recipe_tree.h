#pragma once
// The recipe-base tree of the menu window: a root, the recipe bases of the catalogue, a base's
// dishes (read when the base is first chosen) and a dish's products (read when the dish is first
// chosen), with the type-ahead search over the nodes.
#include <QString>
#include <Qt>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// Each base node keeps its catalogue table name beside its text.
inline constexpr int kBaseTableRole = Qt::UserRole + 3;

inline constexpr int kPicRoot = 27;
inline constexpr int kPicBase = 22;
inline constexpr int kPicBlDish = 23;
inline constexpr int kPicBlProduct = 24;

// The separator between a dish name and its output in node texts: five blanks and "[".
inline const QString kNameOutSeparator = QStringLiteral("     [");

// The dish name of a node text: the text up to the first "     [", or the whole text.
QString Dish_Name_Of(const QString& nodeText);

// A row of the recipe-base catalogue, and a dish header row of a recipe table.
struct Recipe_Base {
  QString name;   // BD_Name
  QString table;  // BD_Table
};
struct Dish_Header {
  QString name;    // l1
  QString output;  // l2
  bool named = false;  // l1 is not Null
};
// Every catalogue row in table order; nullopt when the query failed (the layer has reported it).
std::optional<std::vector<Recipe_Base>> Read_Recipe_Bases();
// The dish header rows of a recipe table (the caller has made sure the file holds it), by name;
// nullopt when the query failed (reported by the layer). Connection "3" becomes current.
std::optional<std::vector<Dish_Header>> Read_Dish_Headers(const QString& table);

// The root "Основная база ВТ" and one node per catalogue row; the root selected and expanded
// when it has children.
void Prepare_Tree_Bl(QTreeWidget* tree);
// A dish node's text: the name, "     [", the output and "]".
QString Dish_Node_Text(const Dish_Header& dish);

// The tree's selection event: a base without children gets its dishes; with showProducts any
// other node lists the products of a dish (Show_Spis_Prod).
void Tree_Bl_Node_Chosen(QTreeWidgetItem* node, bool showProducts = true);
// Reads the dishes of a base node that has none yet. Returns whether any was added.
bool Load_Base_Dishes(QTreeWidgetItem* base);
// Adds the product nodes under a dish node that has none yet.
void Show_Spis_Prod(QTreeWidgetItem* node);

// The table name of the catalogue row whose BD_Name equals baseName, as the catalogue spells it;
// nullopt when no row has it. A name that matches no table of the catalogue's file is refused
// with a message.
std::optional<QString> Base_Table_By_Name(const QString& baseName);
// The recipe table as the file spells it (letter case aside, a catalogue name may differ);
// empty when the file has no such table. Connection "3" becomes current.
QString Recipe_Table_Name(const QString& table);

// Type-ahead on a typed character (code 8 Backspace, 27 Esc, else appended): edits the buffer
// and selects the first candidate from the selected node whose text contains it.
void Type_Ahead(QTreeWidget* tree, QString& buffer, QChar typed);
// Up / Down with a non-empty buffer: prepares the selection so that the tree's own move lands on
// the nearest sibling above / below whose text contains the buffer. Returns whether it matched.
bool Type_Ahead_Step(QTreeWidget* tree, const QString& buffer, bool up);
