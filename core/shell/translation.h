#pragma once
// Qt's own Russian texts for standard buttons and dialogs («Да», «Нет», «ОК», «Отмена») and the
// Russian locale.
#include <QString>

namespace shell {
// Loads qtbase_ru from Qt's translations folder, or from "translations" beside the program
// when Qt's folder lacks it, and installs it on the application; the standard button texts
// («Да», «Нет», «ОК», «Отмена») are installed in any case. Returns whether qtbase_ru was loaded.
bool installQtTranslation(const QString& programFolder);
// Russian (Russia) as the default locale whatever the machine's, so month and day names, the
// calendar and Qt's own texts are Russian; numbers go by rus:: as everywhere.
void installRussianLocale();
}  // namespace shell
