// The program: builds the application, registers the windows that exist and runs the start-up.
#include "core/config/config.h"
#include "core/shell/start_up.h"
#include "core/shell/translation.h"
#include "core/shell/window_registry.h"
#include "menu/frm_calc_mini.h"
#include "menu/frm_menu.h"
#include "refdata/register_windows.h"

#include <QApplication>

namespace {

// One line per window the main window can show (form name, how it is made).
void registerWindows() {
  Shell_Register_Window(QStringLiteral("frmMenu"), [] { return new frmMenu; });
  Shell_Register_Window(QStringLiteral("fCalcMini"), [] { return new fCalcMini; });
  Refdata_Register_Windows();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The program's folder and command line default to the application's own (config.h).
  shell::installQtTranslation(config::programFolder());

  registerWindows();
  const Start_Result started = Main();
  if (!started.running) return started.exitCode;
  return QApplication::exec();
}
