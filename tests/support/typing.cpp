/*
 * Typing is simulated one QChar at a time by sending the target a key press and release that carry
 * the character as their text.
 */
#include "tests/support/typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace testing_env {

void typeText(QWidget* target, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
  }
}

}  // namespace testing_env
