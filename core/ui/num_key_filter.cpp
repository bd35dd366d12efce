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
  if (text.isEmpty()) return false;
  const char16_t code = text.at(0).unicode();
  if (code < 27) return false;
  return !(code < 256 && Is_Num_Key(code, allowSlashes));
}

void installNumKeyFilter(QLineEdit* field, bool allowSlashes) {
  if (field) field->installEventFilter(new NumKeyFilter(field, allowSlashes));
}

}  // namespace ui
