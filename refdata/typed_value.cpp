/*
 * Turns typed text into a finite number and reports text or values that are refused; callers parse
 * first, then check limits.
 */
#include "refdata/typed_value.h"

#include "core/db/db.h"
#include "core/util/dialogs.h"
#include "core/util/numtext.h"
#include "core/util/variant.h"

#include <cmath>

namespace {
constexpr int kShownTyped = 50;
}  // namespace

std::optional<double> Typed_Number(const QString& typed) {
  const auto value = rus::toDouble(typed, /*allowPoint=*/true);
  // Infinity and NaN can parse as doubles, so they are turned away here before a limit check sees
  // them.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

void Typed_Not_A_Number(const QString& field, const QString& typed) {
  DB_Write_Error(field, Variant(typed.left(kShownTyped)));
}

bool Typed_Out_Of_Limits(const std::optional<QString>& error) {
  if (!error) return false;
  dlg::message(*error);
  return true;
}
