/*
 * Converts a tagged value to text or to a number and compares two values, each time branching on
 * the kind so that the field of another kind is not consulted.
 */
#include "core/util/variant.h"

#include "core/util/error.h"
#include "core/util/numtext.h"

QString Variant::toText() const {
  switch (kind_) {
    case Kind::Text:
      return text_;
    case Kind::Number:
      return rus::fromDouble(number_);
    default:
      return QString();
  }
}

double Variant::toNumber() const {
  switch (kind_) {
    case Kind::Number:
      return number_;
    case Kind::Text: {
      const auto v = rus::toDouble(text_, true);
      if (!v) throw typeMismatchError(text_);
      return *v;
    }
    default:
      return 0;
  }
}

// Goes through toNumber, so a bad text throws before any rounding.
int32_t Variant::toInt32() const { return rus::toInt32(toNumber()); }

// Same kind and same value: texts compare exactly, numbers by value.
bool Variant::operator==(const Variant& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Text:
      return text_ == o.text_;
    case Kind::Number:
      return number_ == o.number_;
    default:
      // Two Nulls are equal here, unlike NULLs in SQL.
      return true;
  }
}
