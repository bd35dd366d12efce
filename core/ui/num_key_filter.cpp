#include "core/ui/num_key_filter.h"

#include "core/util/helpers.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// QKeyEvent keeps its key and text for its subclasses; a subclass may name them to rewrite a
// press that is on its way to the field.
struct Key_Rewrite : QKeyEvent {
  static void retype(QKeyEvent& e, int key, const QString& text) {
    e.*(&Key_Rewrite::m_key) = key;
    e.*(&Key_Rewrite::m_text) = text;
    e.setModifiers(Qt::NoModifier);  // with Ctrl still held a field would type nothing
  }
};

class NumKeyFilter : public QObject {
 public:
  NumKeyFilter(QObject* parent, const QString& set) : QObject(parent), set_(set) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && ui::numKeyDropped(*static_cast<QKeyEvent*>(event), set_)) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  QString set_;
};

}  // namespace

namespace ui {

QString numKeySet(bool allowSlashes) {
  QString set;
  for (int c = 32; c < 128; ++c)
    if (Is_Num_Key(c, allowSlashes)) set += QChar(c);
  return set;
}

std::optional<QString> numEntryText(const QString& text, const QString& set) {
  const bool pointIsComma = set.contains(u',') && !set.contains(u'.');
  QString entered;
  entered.reserve(text.size());
  for (QChar c : text) {
    if (set.contains(c)) {
      entered += c;
    } else if (c == u'.' && pointIsComma) {
      entered += u',';
    } else if (!c.isSpace()) {
      return std::nullopt;
    }
  }
  return entered;
}

bool numKeyDropped(QKeyEvent& key, const QString& set) {
  if (key.matches(QKeySequence::Paste)) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const auto pasted = numEntryText(clipboard ? clipboard->text() : QString(), set);
    if (!pasted || pasted->isEmpty()) return true;
    Key_Rewrite::retype(key, 0, *pasted);
    return false;
  }
  const QString text = key.text();
  if (text.isEmpty()) return false;  // arrows, Home and End type nothing
  // Control codes pass: Backspace arrives as "\b", Delete as "\x7f" on Linux. Escape does not.
  const QChar typed = text.at(0);
  if (typed.unicode() != 27 && typed.category() == QChar::Other_Control) return false;
  const auto entered = numEntryText(text, set);
  if (!entered || entered->isEmpty()) return true;
  if (*entered != text) Key_Rewrite::retype(key, Qt::Key_Comma, *entered);
  return false;
}

QValidator::State Num_Entry_Validator::validate(QString& input, int& pos) const {
  const auto entered = numEntryText(input, set_);
  if (!entered) return Invalid;
  if (*entered != input) {
    pos = static_cast<int>(numEntryText(input.left(pos), set_)->size());  // after the same characters
    input = *entered;
  }
  return Acceptable;
}

void installNumKeyFilter(QLineEdit* field, bool allowSlashes) {
  if (!field) return;
  const QString set = numKeySet(allowSlashes);
  QWidget* keys = field;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
    keys = spin;
  else
    field->setValidator(new Num_Entry_Validator(set, field));
  keys->installEventFilter(new NumKeyFilter(field, set));
}

}  // namespace ui
