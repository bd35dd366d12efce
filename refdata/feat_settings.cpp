/*
 * Passes settings between the store and the settings window as text, and holds the text rules of
 * the number boxes, flags and spin buttons. Saving checks nothing, so a caller that must keep bad
 * text out of the store runs Check_Number_Text first.
 */
#include "refdata/feat_settings.h"

#include "core/config/settings_store.h"
#include "core/util/numtext.h"

#include <algorithm>
#include <cmath>

QString Feat_Read(const Feat_Setting& setting) {
  return Reg_Read(setting.section, QString::fromLatin1(setting.key), QString::fromUtf8(setting.defaultValue));
}

void Feat_Save(const Feat_Setting& setting, const QString& value) {
  Reg_Save(setting.section, QString::fromLatin1(setting.key), value);
}

Number_Text Check_Number_Text(const QString& text) {
  if (text.isEmpty()) return Number_Text::Good;
  // The boxes take the characters their keys take, pasted or typed.
  for (QChar c : text)
    if ((c < u'0' || c > u'9') && c != u',') return Number_Text::Bad;
  // A run of digits too long for a double must not get through as infinity, hence the finite test.
  if (const auto number = rus::toDouble(text)) return std::isfinite(*number) ? Number_Text::Good : Number_Text::Bad;
  // Digits and commas that are no number: a lone comma can still become one.
  return text == QLatin1String(",") ? Number_Text::Unfinished : Number_Text::Bad;
}

QString Format_Number_Text(const QString& text) {
  const auto number = rus::toDouble(text);
  if (!number || !std::isfinite(*number)) return text;
  return rus::format(*number, QStringLiteral("0.00"));
}

std::optional<bool> Check_Box_State(const QString& stored) {
  const auto number = rus::toDouble(stored);
  if (!number) return std::nullopt;
  // Only 0 and 1 are states: a stored 2 or -1 gives none.
  if (*number == 0) return false;
  if (*number == 1) return true;
  return std::nullopt;
}

QString Step_Markup(const QString& text, int delta) {
  const auto number = rus::toDouble(text);
  // Empty text counts as 0, so a step up gives 1 and a step down stays at 0.
  const double current = number && std::isfinite(*number) ? *number : 0;
  return rus::format(std::clamp(current + delta, 0.0, 10000.0), QStringLiteral("0.00"));
}
