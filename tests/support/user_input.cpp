/*
 * Turns text into pairs of key events and a tree node into a mouse click on the spot where the
 * node is drawn.
 */
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>

namespace user_input {
void typeText(QWidget* target, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
  }
}

void clickNode(QTreeWidget* tree, QTreeWidgetItem* node, Qt::MouseButton button) {
  ASSERT_NE(node, nullptr);
  // A node under a closed parent has no rectangle to click, so the whole chain of parents is
  // opened first.
  for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
  tree->scrollToItem(node);
  QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(node).center());
}
}  // namespace user_input
