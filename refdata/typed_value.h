#pragma once
// What a number typed into one of the product window's grids goes through before it is written.
#include <QString>
#include <optional>

// The number a typed text stands for (a point read as the decimal comma); nothing for a text
// that is no finite number.
std::optional<double> Typed_Number(const QString& typed);
// Refuses a typed text that is no number with the database layer's field-write report, which
// shows at most the first 50 characters typed: a paste of a page must not make a box of a page.
void Typed_Not_A_Number(const QString& field, const QString& typed);
// Shows the message of a value outside its limits (core/util/entry_limits.h); true when there
// was one, and the value is refused.
bool Typed_Out_Of_Limits(const std::optional<QString>& error);
