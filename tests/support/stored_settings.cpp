/*
 * Reads and writes single settings under a path built the same way in both directions, so equal
 * section and key reach one entry.
 */
#include "tests/support/stored_settings.h"

#include "core/config/settings_store.h"

#include <QSettings>

namespace stored_settings {
QString stored(const QString& section, const QString& key) {
  return settings::open()->value(settings::groupOf(section) + QLatin1Char('/') + key).toString();
}

void store(const QString& section, const QString& key, const QString& value) {
  settings::open()->setValue(settings::groupOf(section) + QLatin1Char('/') + key, value);
}
}  // namespace stored_settings
