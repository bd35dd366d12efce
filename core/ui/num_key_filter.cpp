#include "core/ui/num_key_filter.h"

#include "core/util/helpers.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
class NumKeyFilter : public QObject {
 public:
  NumKeyFilter(QObject* parent, bool allowSlashes) : QObject(parent), allowSlashes_(allowSlashes) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && ui::numKeyDropped(*static_cast<QKeyEvent*>(event), allowSlashes_))
      return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  bool allowSlashes_;
};
}  // namespace

namespace ui {

bool numKeyDropped(const QKeyEvent& key, bool allowSlashes) {
  const QString text = key.text();
  if (text.isEmpty()) return false;  // arrows, Home and End type nothing
  const QChar typed = text.at(0);
  // Control codes pass: Backspace arrives as "\b", Delete as "\x7f" on Linux. Escape does not.
  if (typed.unicode() != 27 && typed.category() == QChar::Other_Control) return false;
  return !(typed.unicode() < 256 && Is_Num_Key(typed.unicode(), allowSlashes));
}

void installNumKeyFilter(QLineEdit* field, bool allowSlashes) {
  if (field) field->installEventFilter(new NumKeyFilter(field, allowSlashes));
}

}  // namespace ui
