#pragma once
// The frame window of the system: the menu, the MDI area of the working windows and the status line.
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;

class mdiMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit mdiMain(QWidget* parent = nullptr);
  ~mdiMain() override;

  QMdiArea* mdi() const { return mdi_; }
  QLabel* lblMEss() const { return lblMEss_; }
  // The menu item of that objectName ("base_prod", "menu", "about", ...), or null.
  QAction* menuItem(const QString& name) const;
  // Items follow the registrations: an item whose window or command is missing is disabled.
  void refreshItems();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Item {
    QAction* action;
    QString target;  // form name or command name; empty for a hidden item
    bool command;
  };
  // An item without a target keeps its place in the menu but never shows or acts.
  void addItem(class QMenu* menu, const QString& name, const QString& caption,
               const QKeySequence& shortcut, const QString& target, bool command);
  void choose(const Item& item);

  QMdiArea* mdi_ = nullptr;
  QLabel* lblMEss_ = nullptr;
  std::vector<Item> items_;
};

namespace shell {
// What closing the main window does after every window inside it is gone: by default it quits
// the application's event loop. Tests replace it to observe the end of the program.
void setQuitHandler(std::function<void()> handler);
}  // namespace shell
