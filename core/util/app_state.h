#pragma once
// Process-wide user-interface anchors that the windows of every subsystem reach without
// depending on core/shell: the main window, its MDI area, the status line and the tree pictures.
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>

class QMainWindow;
class QMdiArea;
class QWidget;

namespace app_state {
void setMainWindow(QMainWindow* window, QMdiArea* mdi);
QMainWindow* mainWindow();  // null before the main window exists
QMdiArea* mdiArea();        // null before the main window exists

// The status line writer; Show_Mess calls it (harmless while unset).
void setStatusSink(std::function<void(const QString&)> sink);
void writeStatus(const QString& text);

// The shared picture list of the menu window's trees, by their 1-based picture numbers.
void setTreeImage(int number, const QIcon& icon);
QIcon treeImage(int number);  // a null icon when unset

// The main window's second picture list (imlMain), which the product window hands to its card
// popup; empty until the main window exists. Made at its first read: the style's pictures are
// decoded from files, which start-up need not wait for.
void setMainImages(std::function<QList<QIcon>()> make);
const QList<QIcon>& mainImages();
QIcon mainImage(int number);  // by its 1-based picture number; a null icon when there is none

// Showing a child window by its form name: the shell registers how, windows call it.
void setWindowOpener(std::function<void(const QString& formName)> opener);
void openWindow(const QString& formName);

void reset();  // for tests
}  // namespace app_state
