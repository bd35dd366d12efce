// By hand: shows the delivery-note window on its own, with the user's settings, since no menu
// item opens it. Not a test of the suite.
#include "core/shell/translation.h"
#include "core/config/config.h"
#include "refdata/frm_postavka_new.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  shell::installQtTranslation(config::programFolder());
  frmPostavkaNew window;
  window.show();
  return QApplication::exec();
}
