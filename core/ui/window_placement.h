#pragma once
// A window's placement in the settings store, in the section named after its caption: "Height",
// "Width", "Top", "Left" in twips (defaults 4755, 5655, 0, 0) and, for some windows,
// "WindowState" (0 normal, 1 minimised, 2 maximised). Restored once when the window is first
// shown, written at each resize of its frame (the MDI child window, or the window itself)
// except while Form_Loading is set, and only when they changed. The four sizes are written only
// from the normal state, so
// a window restored after being maximised or minimised comes back at its last normal size.
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

// Set while a window restores its placement; no window stores its placement meanwhile.
extern bool Form_Loading;

class Window_Placement : public QObject {
 public:
  struct Options {
    bool writesState = false;  // also stores "WindowState"
    bool readsState = false;   // a stored "WindowState" other than "0" opens the window maximised
    // The window stores its placement itself (Save) at the end of a layout that succeeded, so a
    // size its layout refuses is never stored; the frame's resizes and moves alone store nothing.
    bool storedByLayout = false;
  };
  // content: the window's own widget; its frame is looked up when the placement is applied.
  Window_Placement(QWidget* content, const QString& section, Options options);

  // Restores the placement onto the frame the first time it is called (from the window's first
  // show, when the frame exists) and starts storing it; later calls do nothing.
  void Apply();
  bool Applied() const { return frame_ != nullptr; }
  // Stores the placement now (normally done on each resize); nothing while Form_Loading is set
  // or before Apply.
  void Save();

  QWidget* frame() const;  // the MDI child window around the content, or the content's window

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void remember();  // keeps the frame's geometry while it is in the normal state

  QWidget* content_;
  QString section_;
  Options options_;
  QWidget* frame_ = nullptr;
  QRect normal_;  // the last geometry of the normal state; empty until there is one
  // What the settings hold now (restored or last written): an unchanged placement is not
  // written again, so the frame's own resizes while it is first shown store nothing.
  QRect storedNormal_;
  int storedState_ = 0;
};

namespace ui {
void reset();  // tests: clears Form_Loading
}
