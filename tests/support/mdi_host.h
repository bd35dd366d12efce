#pragma once
// A shown main window with an MDI area, as the program's windows live in.
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSize>

struct Mdi_Host {
  explicit Mdi_Host(QSize size);
  // The widget as a child window of the area, shown, with the events of its showing run.
  QMdiSubWindow* open(QWidget* content);

  QMainWindow main;
  QMdiArea* mdi;
};
