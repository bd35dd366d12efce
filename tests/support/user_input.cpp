/*
 * Drives widgets with key and mouse events sent to them directly, so a test runs the same event
 * handlers a user would. The click helpers use fatal asserts, which leave only the helper: the
 * calling test goes on.
 */
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>

namespace user_input {
void typeText(QWidget* target, const QString& text) {
  for (QChar c : text) {
    // Key code 0 leaves the text as the only sign of which character was typed, so a Cyrillic
    // letter goes the same way as a Latin one.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
  }
}

void clickNode(QTreeWidget* tree, QTreeWidgetItem* node, Qt::MouseButton button) {
  ASSERT_NE(node, nullptr);
  for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
  tree->scrollToItem(node);
  QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(node).center());
}

void clickListEntry(QComboBox* list, int index) {
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(list, Qt::LeftButton);
  QAbstractItemView* view = list->view();
  ASSERT_TRUE(view->isVisible());
  // A release soon after the opening press is taken as the end of that press, not as a choice.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
}
}  // namespace user_input
