#include "core/ui/date_field.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>

namespace {

class SectionOnClick : public QObject {
 public:
  explicit SectionOnClick(QDateTimeEdit* edit) : QObject(edit), edit_(edit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // After the press has put the cursor into a part, and so after a drag has chosen its own text.
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* line = qobject_cast<QLineEdit*>(watched);
      if (line && !line->hasSelectedText()) edit_->setSelectedSection(edit_->currentSection());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QDateTimeEdit* edit_;
};

}  // namespace

namespace ui {

void makeDateTypeable(QDateTimeEdit* edit) {
  if (!edit) return;
  if (auto* line = edit->findChild<QLineEdit*>()) line->installEventFilter(new SectionOnClick(edit));
}

}  // namespace ui
