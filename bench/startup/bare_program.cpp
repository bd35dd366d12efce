// The floor of the start-up benchmark: a Qt program that opens the three database files of a
// data folder (argument 1) as the program does, reads each once, and shows a maximised main
// window with a menu bar and a status line.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

#include <sqlite3.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QByteArray folder = argc > 1 ? QByteArray(argv[1]) : QByteArray(".");
  sqlite3* bases[3] = {};
  const char* files[3] = {"/DB/db101.mdb", "/DB/db011.MDB", "/DB/bl_base.mdb"};
  for (int i = 0; i < 3; ++i) {
    if (sqlite3_open_v2((folder + files[i]).constData(), &bases[i], SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(bases[i], "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
      return 1;
  }
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Калькуляция"));
  window.menuBar()->addMenu(QStringLiteral("&Файл"))->addAction(QStringLiteral("&Выход"));
  window.statusBar()->showMessage(QStringLiteral("Программа загружена и готова к работе."));
  window.showMaximized();
  const int code = QApplication::exec();
  for (sqlite3* db : bases) sqlite3_close(db);
  return code;
}
