// The program: builds the application, registers the windows that exist and runs the start-up.
#include "core/config/config.h"
#include "core/shell/start_up.h"
#include "core/shell/translation.h"
#include "core/shell/window_registry.h"
#include "menu/frm_menu.h"

#include <QApplication>
#include <QStringList>

namespace {

// One line per window the main window can show (form name, how it is made).
void registerWindows() {
  Shell_Register_Window(QStringLiteral("frmMenu"), [] { return new frmMenu; });
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  config::setProgramFolder(QCoreApplication::applicationDirPath());
  QStringList arguments = QCoreApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();
  config::setCommandLine(arguments.join(QLatin1Char(' ')));
  shell::installQtTranslation(config::programFolder());

  registerWindows();
  const Start_Result started = Main();
  if (!started.running) return started.exitCode;
  return QApplication::exec();
}
