#pragma once
// The recipe-base tree of the menu window: a root, the recipe bases of the catalogue, a base's
// dishes (read when the base is first chosen) and a dish's products (read when the dish is first
// chosen), with the type-ahead search over the nodes.
#include <QString>
#include <Qt>
#include <optional>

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

// The root "Основная база ВТ" and one node per catalogue row; the root selected and expanded
// when it has children.
void Prepare_Tree_Bl(QTreeWidget* tree);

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
