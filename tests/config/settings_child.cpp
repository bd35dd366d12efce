// A second copy of the program for the settings-store tests: saves one setting of "Calc" into the
// store kept in the folder given, as that copy's settings window would. Arguments: the folder,
// the key and the value.
#include "core/config/settings_store.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) return 2;
  settings::useFolder(QString::fromLocal8Bit(argv[1]));
  try {
    Reg_Save(15, QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
