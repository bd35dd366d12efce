#pragma once
// Node keys of the menu window's trees: every tree item carries its Node_Key text, and the node
// kind is decided by the key's first three characters (exact, case-sensitive).
#include <QString>
#include <Qt>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

// The item data role under which each node keeps its Node_Key.
inline constexpr int kNodeKeyRole = Qt::UserRole + 1;
// The item data role under which a node of the menu tree keeps its position in the order the
// rebuild added the nodes (from 1), which is not the display order once a later section is
// added after dishes of an earlier one.
inline constexpr int kNodeOrderRole = Qt::UserRole + 2;

QString Node_Key(const QTreeWidgetItem* node);  // empty for no node
void Set_Node_Key(QTreeWidgetItem* node, const QString& key);

bool isPro(const QTreeWidgetItem* node);    // "pro": product node
bool isSMenu(const QTreeWidgetItem* node);  // "smn": section of a variant
bool isMBase(const QTreeWidgetItem* node);  // "mbl": root of the recipe-base tree
bool isMMenu(const QTreeWidgetItem* node);  // "mmn": menu variant
bool isBl(const QTreeWidgetItem* node);     // "blu": dish node; also true for no node
bool isBB(const QTreeWidgetItem* node);     // "bbl": recipe base

// The rest of the key after its prefix read as a number; throws VtError when it is not one.
double ShowNuimB(const QTreeWidgetItem* node);
// The four characters after the prefix / the last four characters, read as a whole number;
// throw VtError when they are not a number.
int32_t FIndex(const QString& key);
int32_t SIndex(const QString& key);

// The 1-based position, in the order the nodes were added, of the first such node whose key
// equals key; -1 when none. Nodes without a stamped position count in pre-order.
int32_t GetIndexByKey(const QString& key, const QTreeWidget* tree);
// The first node (in pre-order) whose key equals key; null when none.
QTreeWidgetItem* Find_Node(const QTreeWidget* tree, const QString& key);
