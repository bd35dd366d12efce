// A second copy of the start-up's structure upgrade, for the test of two copies upgrading one
// base at once. Argument: the data folder. Connects, says "ready", waits for a line on its
// input, upgrades, says "done". A box is a fault: its text goes to the error output, exit 3.
#include "core/config/config.h"
#include "core/db/costing_base.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Data_Folder = QString::fromLocal8Bit(argv[1]);
  dlg::testing::enable([](const dlg::Shown& s) {
    std::fprintf(stderr, "box: %s\n", s.text.toUtf8().constData());
    std::fflush(stderr);
    _exit(3);
  });
  DB_Init();
  if (!DB_Connect(Calc_Base_File, Nakl_Table)) return 2;
  std::puts("ready");
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) return 2;
  Check_Base_Struct();
  std::puts("done");
  return 0;
}
