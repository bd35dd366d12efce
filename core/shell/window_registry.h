#pragma once
// The windows the main window can show, by form name, and the single instance of each.
// A window that is not registered has its menu item present but disabled.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Registers how a window is made. A dialog (a QDialog, or a widget of window type Qt::Dialog or
// Qt::Tool) is shown on its own, as a window of its own that belongs to the main window (so it
// has no task-bar entry); any other widget becomes a child window inside the main window's MDI
// area. The factory makes the widget without a parent. Registering a name again replaces its
// factory.
void Shell_Register_Window(const QString& formName, std::function<QWidget*()> factory);
// Registers a command that runs to its end inside a menu handler ("Show_All_Prod_White_Price").
void Shell_Register_Command(const QString& name, std::function<void()> command);

namespace shell {
bool isWindowRegistered(const QString& formName);
bool isCommandRegistered(const QString& name);
// Shows the single instance of a window: creates it on first use, otherwise shows and activates
// the open one. Returns the window's widget (not its MDI frame); null when it is not registered,
// when the factory gave nothing, or before the main window exists for a child window.
QWidget* showWindow(const QString& formName);
// The open instance, or null.
QWidget* openInstance(const QString& formName);
// Runs a registered command; false when none is registered or it is still running (a command
// that lets window events run may be chosen again meanwhile: it never starts a second time).
bool runCommand(const QString& name);
// Whether the command is running now; its menu item stays disabled until it ends.
bool isCommandRunning(const QString& name);
// Called when the registrations change (the main window refreshes its menu items).
void setRegistryListener(std::function<void()> listener);
// Closes every window the registry opened, without asking.
void closeAllWindows();
// Hides every window the registry opened, without asking and without destroying any: one of them
// may be running a handler that let events run (Show_Mess) when the program was told to end.
void hideAllWindows();
// Forgets every registration and open instance (tests).
void resetRegistry();
}  // namespace shell
