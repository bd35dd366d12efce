#pragma once
// What a kitchen can type into a number field. A value outside these bounds is a slip of the
// hand (a markup that makes a price negative, a price of 1e20); it is refused with the text
// returned here and nothing is written. Within them every value is kept as typed.
#include <QString>
#include <optional>

namespace limits {

inline constexpr double kMaxNumber = 1e9;  // any price, quantity, retention or sum
inline constexpr double kMaxMarkup = 1e6;  // percent

// Each gives the message for a refused value, or nothing when the value is acceptable.
// A markup must stay above -100 % (at -100 % the price is 0, below it negative).
std::optional<QString> markupError(double percent);
// A price, a quantity or a mass: not negative.
std::optional<QString> priceError(double value);
std::optional<QString> quantityError(double value);
// A retention percent: above 0 (it divides).
std::optional<QString> retentionError(double percent);
// A VAT rate: 0 to 100 %.
std::optional<QString> vatError(double percent);

}  // namespace limits
