#include "core/ui/child_window.h"

#include "core/util/helpers.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

namespace {

constexpr Qt::WindowFlags kFixedHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowCloseButtonHint;

// The MDI area maximises a child that becomes active while the active one is maximised, and
// restores that one. A fixed frame cannot be maximised: while it becomes active, the area leaves
// every window's state as it is. (The frame's signals reach this before they reach the area.)
void Keep_States_On_Activation(QMdiSubWindow* sub) {
  QMdiArea* area = sub->mdiArea();
  if (!area) return;
  auto before = std::make_shared<std::optional<bool>>();
  QObject::connect(sub, &QMdiSubWindow::aboutToActivate, sub, [area, before] {
    *before = area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  });
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [area, before] {
    if (!*before) return;
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, **before);
    before->reset();
  });
}

// Gives the frame its design size: a child window's frame as soon as the window is put into it
// (before the area sizes it itself), a window of its own at its first show. A fixed frame is
// sized at the first show, when its contents are laid out, and never smaller than they need.
class Design_Sizer : public QObject {
 public:
  Design_Sizer(QWidget* window, QSize size, ui::Frame frame)
      : QObject(window), window_(window), size_(size), frame_(frame) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || done_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ParentChange) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget())) {
        if (frame_ == ui::Frame::Fixed) {
          // Changing the flags of a shown window would hide it; this frame is not shown yet.
          if (!sub->isVisible()) sub->setWindowFlags((sub->windowFlags() & Qt::WindowType_Mask) | kFixedHints);
          Keep_States_On_Activation(sub);
        } else {
          sub->resize(size_);  // before the area gives the frame a size of its own
        }
      }
    } else if (event->type() == QEvent::Show) {
      QWidget* target = window_;
      if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget())) target = sub;
      done_ = true;
      if (frame_ == ui::Frame::Fixed)
        target->setFixedSize(size_.expandedTo(target->sizeHint()));
      else
        ui::Place_Frame(target, QRect(target->pos(), size_), false);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
  QSize size_;
  ui::Frame frame_;
  bool done_ = false;
};

// Connects to the MDI area once the window is inside its frame; on its own it watches its own
// activation.
class Activation_Watch : public QObject {
 public:
  Activation_Watch(QWidget* window, std::function<void()> onActivate)
      : QObject(window), window_(window), onActivate_(std::move(onActivate)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_) {
      if (event->type() == QEvent::ParentChange && !connected_) {
        auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
        if (QMdiArea* area = sub ? sub->mdiArea() : nullptr) {
          connected_ = true;
          connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
            if (active == sub) onActivate_();
          });
        }
      } else if (event->type() == QEvent::WindowActivate && window_->isWindow()) {
        onActivate_();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
  std::function<void()> onActivate_;
  bool connected_ = false;
};

}  // namespace

namespace ui {

void Design_Size(QWidget* window, int widthTwips, int heightTwips, Frame frame) {
  if (!window) return;
  if (frame == Frame::Fixed && (window->windowType() == Qt::Dialog || window->windowType() == Qt::Tool))
    window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) | kFixedHints);
  new Design_Sizer(window, QSize(Twips_To_Px(widthTwips), Twips_To_Px(heightTwips)), frame);
}

void On_Activate(QWidget* window, std::function<void()> onActivate) {
  if (window && onActivate) new Activation_Watch(window, std::move(onActivate));
}

void Place_Frame(QWidget* frame, const QRect& normal, bool maximise) {
  if (!frame) return;
  const bool shownMaximised = frame->isMaximized();
  if (shownMaximised) frame->showNormal();
  frame->setGeometry(normal);
  // An MDI child maximised while it is being shown keeps its content at the normal size.
  if (maximise || shownMaximised) QTimer::singleShot(0, frame, [frame] { frame->showMaximized(); });
}

QSize Outer_Size_Twips(const QWidget* window) {
  const QWidget* frame = window;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) frame = sub;
  return QSize(Px_To_Twips(frame->width()), Px_To_Twips(frame->height()));
}

}  // namespace ui
