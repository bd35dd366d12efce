#pragma once
// Helpers shared by the reader and the totals.
#include "core/model/data_classes.h"

#include <QString>

namespace composition {

// The value of an output text: parts split at "/" and "\" are summed, an empty part counts 0.
// A decimal point reads like the comma (recipe texts carry points). Throws VtError when a part
// is not a number or the sum is not finite.
double outValue(const QString& text);
// The same, as an optional: nothing for a text that is not an output.
bool tryOutValue(const QString& text, double& value);

// A number written back into a text member: up to 15 significant digits, decimal comma,
// no trailing zeros.
QString numberText(double value);

// A row key or a total key as text (Kod is a variant).
inline QString kodText(const clsProds& record) { return record.Kod.toText(); }

}  // namespace composition
