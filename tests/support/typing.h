#pragma once
// Typing into a widget as a user does, for window tests.
#include <QString>

class QWidget;

namespace testing_env {
// Types text key by key (QTest's own typing knows Latin letters only).
void typeText(QWidget* target, const QString& text);
}  // namespace testing_env
