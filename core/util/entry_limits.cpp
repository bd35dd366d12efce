/*
 * Checks typed numbers against fixed bounds and returns the message to show, or nothing when the
 * value may be kept. The functions share no changing state and alter nothing, so they can be
 * called in any order.
 */
#include "core/util/entry_limits.h"

#include <cmath>

namespace limits {
namespace {

const QString kTooLarge = QStringLiteral("Слишком большое число: допускается не более 1000000000.");

}  // namespace

std::optional<QString> markupError(double percent) {
  // NaN compares false with every bound and would pass the later tests, so finiteness is checked
  // first. The upper bound itself is accepted: 1000000 passes.
  if (!std::isfinite(percent) || percent > kMaxMarkup)
    return QStringLiteral("Слишком большая наценка: допускается не более 1000000 %.");
  if (percent <= -100.0) return QStringLiteral("Наценка должна быть больше -100 %.");
  return std::nullopt;
}

std::optional<QString> priceError(double value) {
  if (!std::isfinite(value) || value > kMaxNumber) return kTooLarge;
  // Zero is accepted, so only values below it are refused.
  if (value < 0.0) return QStringLiteral("Цена не может быть отрицательной.");
  return std::nullopt;
}

std::optional<QString> quantityError(double value) {
  if (!std::isfinite(value) || value > kMaxNumber) return kTooLarge;
  if (value < 0.0) return QStringLiteral("Количество не может быть отрицательным.");
  return std::nullopt;
}

std::optional<QString> retentionError(double percent) {
  if (!std::isfinite(percent) || percent > kMaxNumber) return kTooLarge;
  // Values above 100 pass, up to the general limit.
  if (percent <= 0.0) return QStringLiteral("Сохранность должна быть больше 0.");
  return std::nullopt;
}

std::optional<QString> vatError(double percent) {
  if (!std::isfinite(percent) || percent < 0.0 || percent > 100.0)
    return QStringLiteral("Ставка НДС должна быть от 0 до 100 %.");
  return std::nullopt;
}

}  // namespace limits
