/*
 * Shows a main window, which owns its MDI area, and opens test widgets there as child windows.
 */
#include "tests/support/mdi_host.h"

#include <QCoreApplication>

Mdi_Host::Mdi_Host(QSize size) : mdi(new QMdiArea) {
  main.setCentralWidget(mdi);
  main.resize(size);
  main.show();
}

QMdiSubWindow* Mdi_Host::open(QWidget* content) {
  QMdiSubWindow* sub = mdi->addSubWindow(content);
  sub->show();
  QCoreApplication::processEvents();
  return sub;
}
