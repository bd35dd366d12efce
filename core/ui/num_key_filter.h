#pragma once
// Numeric entry fields take only what Is_Num_Key accepts: control codes below 27, digits and the
// decimal comma (output fields also "/" and "\"). A point typed or pasted is the decimal comma,
// as a kitchen types it on the numeric keypad. Keys that type nothing (movement, editing) pass.
// One rule serves these fields and the grid's text editors, whatever their set.
#include <QString>
#include <QValidator>
#include <optional>

class QKeyEvent;
class QLineEdit;

namespace ui {

// The characters a numeric entry field takes.
QString numKeySet(bool allowSlashes);

// A text typed or pasted into a field of that set, as the field takes it: a point becomes the
// decimal comma (when the set has the comma and not the point), blanks and line breaks go.
// Nothing when any other character outside the set remains: the whole text is refused, so a
// paste of "12 руб./кг" never enters as "12/".
std::optional<QString> numEntryText(const QString& text, const QString& set);

// Whether the field drops this key press. A key the field takes in another form (a point, or the
// paste keys) is rewritten in place into the press that types it, so a field's own filter that
// only asks this still types the comma or the checked clipboard text.
bool numKeyDropped(QKeyEvent& key, const QString& set);

// Holds a field's whole text to the same rule, for text that reaches it other than by keys
// (the context menu's paste, a drop): points become commas, a text with anything else outside
// the set is refused and the field keeps what it had.
class Num_Entry_Validator : public QValidator {
 public:
  explicit Num_Entry_Validator(const QString& set, QObject* parent = nullptr) : QValidator(parent), set_(set) {}
  void setSet(const QString& set) { set_ = set; }
  State validate(QString& input, int& pos) const override;

 private:
  QString set_;
};

// Filters the field's key presses and every other change of its text from now on (the filter
// belongs to the field). A spin box's line edit is filtered through its spin box, which receives
// the keys, and keeps the spin box's own validator.
void installNumKeyFilter(QLineEdit* field, bool allowSlashes);

}  // namespace ui
