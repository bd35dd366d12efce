#pragma once
// Typing and clicking as a user does, with real key and mouse events.
#include <QString>
#include <Qt>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace user_input {
// Each character a key press and a release (QTest's own typing knows Latin letters only).
void typeText(QWidget* target, const QString& text);
// Clicks a tree node after opening its parents and scrolling it into view.
void clickNode(QTreeWidget* tree, QTreeWidgetItem* node, Qt::MouseButton button = Qt::LeftButton);
// Opens a drop-down list with a click and clicks its entry `index` (from 0).
void clickListEntry(QComboBox* list, int index);
}  // namespace user_input
