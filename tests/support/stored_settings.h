#pragma once
// The settings store read and written directly, as windows and grid layouts use it.
#include <QString>

namespace stored_settings {
// The value under a section ("Меню", "Documents\TTK"); the empty text when there is none.
QString stored(const QString& section, const QString& key);
void store(const QString& section, const QString& key, const QString& value);
}  // namespace stored_settings
