#pragma once
// What a window needs of its frame besides a kept placement: the size it opens with, and a call
// at each activation. Both work for a child window inside the MDI area and for a window of its
// own; call them from the window's constructor, before it is shown or put into the MDI area.
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace ui {
enum class Frame { Sizable, Fixed };
// The design size in twips, given to the window's frame before it is first shown. A fixed
// window also loses its minimise and maximise buttons and cannot be resized.
void Design_Size(QWidget* window, int widthTwips, int heightTwips, Frame frame = Frame::Sizable);
// Runs onActivate every time the window becomes the active child window (or, on its own, the
// active window), the first time right after it is shown.
void On_Activate(QWidget* window, std::function<void()> onActivate);
// Gives a frame its normal geometry and then, if asked or if the MDI area already shows it
// maximised (as it shows a new child while another one is), maximises it once its own showing
// is done: "restore" then has a normal size to go back to, and the content fills the frame.
void Place_Frame(QWidget* frame, const QRect& normal, bool maximise);
// The window's outer size in twips (its MDI frame, or the window itself), on which the layouts
// measure, as the design sizes are outer sizes.
QSize Outer_Size_Twips(const QWidget* window);
}  // namespace ui
