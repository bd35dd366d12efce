#include "refdata/menu_names.h"

#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/util/error.h"

namespace {
constexpr int kCalc = 15;
QString key(int i) { return QStringLiteral("Menu%1").arg(i); }
}  // namespace

QStringList Read_Menu_Names() {
  Load_Menu_Names();
  return Menu_Names;
}

void Save_Menu_Names(const QStringList& names) {
  if (names.size() > kMaxMenuNames)
    throw VtError(QStringLiteral("Вариантов меню может быть не больше %1").arg(kMaxMenuNames));
  // The new names first, then the keys past them: a store that fails half-way loses no name.
  for (int i = 1; i <= names.size(); ++i)
    if (Reg_Read(kCalc, key(i), QString()) != names[i - 1]) Reg_Save(kCalc, key(i), names[i - 1]);
  for (int i = names.size() + 1; i <= kMaxMenuNames; ++i) {
    // Reg_Delete has no section 15 of its own: the read just before it chooses "Calc".
    if (!Reg_Read(kCalc, key(i), QString()).isEmpty()) Reg_Delete(kCalc, key(i));
  }
  Load_Menu_Names();
}
