/*
 * Copies two look switches from a settings section into a popup, reading the second only when the
 * first holds a truth value, so an unreadable first leaves both untouched.
 */
#include "core/ui/popup_style.h"

#include "core/config/settings_store.h"
#include "core/util/popup.h"

void Popup_Load_Style(Popup& popup, const QString& section) {
  auto s = settings::open(section);
  const auto xp = settings::truthValue(s->value(QStringLiteral("Popup_Meh_XP"), QStringLiteral("False")).toString());
  if (!xp) return;
  popup.SetOfficeXP(*xp);
  const auto gradient =
      settings::truthValue(s->value(QStringLiteral("Popup_Meh_GradientHighlight"), QStringLiteral("False")).toString());
  if (!gradient) return;
  popup.SetGradientHighlight(*gradient);
}
