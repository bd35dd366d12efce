/*
 * Restores a window frame's place from the settings store and writes it back when it changes.
 * Apply reads the values, places the frame and only then starts watching its events; eventFilter
 * passes those to remember, which tracks the last normal geometry, or to Save, which compares it
 * with what the store holds. The shared Form_Loading flag silences saving in every placement
 * object while one of them is restoring.
 */
#include "core/ui/window_placement.h"

#include "core/config/settings_store.h"
#include "core/ui/child_window.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <cmath>

bool Form_Loading = false;

namespace ui {
void reset() { Form_Loading = false; }
}  // namespace ui

namespace {
// A placement value in twips; a text that is not a number gives the default.
double twipsValue(const QSettings& s, const QString& key, double defaultValue) {
  // The default goes through the same text parsing as a stored value; infinity and NaN are refused
  // as well, since they could not become pixels.
  const auto number = rus::toDouble(s.value(key, QString::number(defaultValue)).toString(), true);
  return (number && std::isfinite(*number)) ? *number : defaultValue;
}
}  // namespace

Window_Placement::Window_Placement(QWidget* content, const QString& section, Options options)
    : QObject(content), content_(content), section_(section), options_(options) {}

QWidget* Window_Placement::frame() const {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(content_->parentWidget())) return sub;
  return content_->window();
}

void Window_Placement::Apply() {
  if (frame_) return;
  QWidget* target = frame();
  // Placing the frame raises move and resize events, which must not be taken for the user's
  // changes while the flag is set.
  FlagGuard loading(Form_Loading);
  auto s = settings::open(section_);
  const double height = twipsValue(*s, QStringLiteral("Height"), 4755);
  const double width = twipsValue(*s, QStringLiteral("Width"), 5655);
  const double top = twipsValue(*s, QStringLiteral("Top"), 0);
  const double left = twipsValue(*s, QStringLiteral("Left"), 0);
  const QString state = s->value(QStringLiteral("WindowState"), QStringLiteral("0")).toString();
  const bool maximised = options_.readsState && state != QLatin1String("0");
  s->endGroup();
  ui::Place_Frame(target,
                  QRect(Twips_To_Px(left), Twips_To_Px(top), std::max(0, Twips_To_Px(width)),
                        std::max(0, Twips_To_Px(height))),
                  maximised);
  normal_ = target->geometry();
  // Taking the geometry the frame really got as already stored keeps the first resize from writing
  // back a mere rounding or adjustment.
  storedNormal_ = normal_;
  storedState_ = state.toInt();
  // Set only after placing: Save and remember return early while it is null, and Applied reports
  // true from here on.
  frame_ = target;
  // A minimised MDI child hides the content, which then gets no resize of its own: watch the frame.
  target->installEventFilter(this);
}

void Window_Placement::remember() {
  if (!frame_) return;
  if (!(frame_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
    normal_ = frame_->geometry();
}

void Window_Placement::Save() {
  if (!frame_ || Form_Loading) return;
  remember();
  int state = 0;
  if (frame_->windowState() & Qt::WindowMinimized)
    state = 1;
  else if (frame_->windowState() & Qt::WindowMaximized)
    state = 2;
  // A changed window state counts as a change only when this window stores its state.
  if (normal_ == storedNormal_ && (!options_.writesState || state == storedState_)) return;
  storedNormal_ = normal_;
  storedState_ = state;
  auto s = settings::open(section_);
  // An empty rectangle means no usable normal geometry is known, so the stored sizes are left as
  // they are.
  if (normal_.isValid()) {
    s->setValue(QStringLiteral("Height"), QString::number(Px_To_Twips(normal_.height())));
    s->setValue(QStringLiteral("Width"), QString::number(Px_To_Twips(normal_.width())));
    s->setValue(QStringLiteral("Top"), QString::number(Px_To_Twips(normal_.y())));
    s->setValue(QStringLiteral("Left"), QString::number(Px_To_Twips(normal_.x())));
  }
  if (options_.writesState) s->setValue(QStringLiteral("WindowState"), QString::number(state));
  s->endGroup();
}

bool Window_Placement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frame_) {
    switch (event->type()) {
      case QEvent::Move:
        // A move by itself is only remembered; it reaches the store with the next Save.
        if (!Form_Loading && !options_.storedByLayout) remember();
        break;
      case QEvent::Resize:
        if (!options_.storedByLayout) Save();
        break;
      case QEvent::WindowStateChange:
        // Unlike resizes, a state change is saved even when storedByLayout is set.
        Save();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}
