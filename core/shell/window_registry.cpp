#include "core/shell/window_registry.h"

#include "core/util/app_state.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <map>
#include <set>

namespace {

struct Registry {
  std::map<QString, std::function<QWidget*()>> factories;
  std::map<QString, std::function<void()>> commands;
  std::map<QString, QPointer<QWidget>> open;
  std::set<QString> running;
  std::function<void()> listener;
};

Registry& registry() {
  static Registry r;
  return r;
}

void notify() {
  if (registry().listener) registry().listener();
}

QMdiSubWindow* frameOf(QWidget* widget) {
  for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
  return nullptr;
}

// What is shown and hidden for a window: its MDI frame, or the window itself.
QWidget* outerOf(QWidget* widget) {
  QMdiSubWindow* sub = frameOf(widget);
  return sub ? static_cast<QWidget*>(sub) : widget;
}

// A dialog stands on its own; any other widget is a child window of the main window.
bool ownWindow(QWidget* widget) {
  return qobject_cast<QDialog*>(widget) || widget->windowType() == Qt::Dialog ||
         widget->windowType() == Qt::Tool;
}

void bringUp(QWidget* widget) {
  if (QMdiSubWindow* sub = frameOf(widget)) {
    if (sub->isMinimized()) sub->showNormal();
    sub->show();
    widget->show();
    if (QMdiArea* mdi = sub->mdiArea()) mdi->setActiveSubWindow(sub);
    sub->raise();
    widget->setFocus();
    return;
  }
  if (widget->isMinimized()) widget->showNormal();
  widget->show();
  widget->raise();
  widget->activateWindow();
}

}  // namespace

void Shell_Register_Window(const QString& formName, std::function<QWidget*()> factory) {
  registry().factories[formName] = std::move(factory);
  notify();
}

void Shell_Register_Command(const QString& name, std::function<void()> command) {
  registry().commands[name] = std::move(command);
  notify();
}

namespace shell {

bool isWindowRegistered(const QString& formName) {
  auto it = registry().factories.find(formName);
  return it != registry().factories.end() && it->second;
}

bool isCommandRegistered(const QString& name) {
  auto it = registry().commands.find(name);
  return it != registry().commands.end() && it->second;
}

QWidget* openInstance(const QString& formName) {
  auto it = registry().open.find(formName);
  return it == registry().open.end() ? nullptr : it->second.data();
}

QWidget* showWindow(const QString& formName) {
  if (QWidget* existing = openInstance(formName)) {
    bringUp(existing);
    return existing;
  }
  if (!isWindowRegistered(formName)) return nullptr;
  // Copy: the factory may register windows itself.
  auto factory = registry().factories[formName];
  QWidget* widget = factory();
  if (!widget) return nullptr;
  if (widget->objectName().isEmpty()) widget->setObjectName(formName);

  if (ownWindow(widget)) {
    // Still a window of its own (it may stand outside the frame), but without a task-bar entry.
    if (!widget->parentWidget() && app_state::mainWindow())
      widget->setParent(app_state::mainWindow(), widget->windowFlags());
    widget->setAttribute(Qt::WA_DeleteOnClose);
  } else {
    QMdiArea* mdi = app_state::mdiArea();
    if (!mdi) {
      delete widget;
      return nullptr;
    }
    QMdiSubWindow* sub = mdi->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(widget->windowTitle());
    sub->setWindowIcon(widget->windowIcon());
  }
  registry().open[formName] = widget;
  bringUp(widget);
  return widget;
}

bool runCommand(const QString& name) {
  if (!isCommandRegistered(name) || isCommandRunning(name)) return false;
  // Marked for the whole run, on every way out, and the menu told at both ends.
  struct Running {
    QString name;
    explicit Running(QString n) : name(std::move(n)) {
      registry().running.insert(name);
      notify();
    }
    ~Running() {
      registry().running.erase(name);
      notify();
    }
  } running(name);
  auto command = registry().commands[name];
  command();
  return true;
}

bool isCommandRunning(const QString& name) { return registry().running.count(name) > 0; }

void setRegistryListener(std::function<void()> listener) { registry().listener = std::move(listener); }

void closeAllWindows() {
  auto open = registry().open;
  for (auto& [name, widget] : open) {
    // Deleted outright: nothing may ask or stay behind when the program ends.
    if (widget) delete outerOf(widget);
  }
  registry().open.clear();
}

void hideAllWindows() {
  for (auto& [name, widget] : registry().open) {
    if (widget) outerOf(widget)->hide();
  }
}

void resetRegistry() {
  closeAllWindows();
  registry().factories.clear();
  registry().commands.clear();
  registry().running.clear();
  registry().listener = nullptr;
}

}  // namespace shell
