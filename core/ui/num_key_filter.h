#pragma once
// Numeric entry fields take only what Is_Num_Key accepts: control codes below 27, digits and the
// decimal comma (output fields also "/" and "\"). Keys that type nothing (movement, editing)
// pass.
class QKeyEvent;
class QLineEdit;

namespace ui {
// Whether the field drops this key press.
bool numKeyDropped(const QKeyEvent& key, bool allowSlashes);
// Filters the field's key presses from now on (the filter belongs to the field).
void installNumKeyFilter(QLineEdit* field, bool allowSlashes);
}  // namespace ui
