// The child process of the crash-safety test: stores the variants of the two generations in turn,
// one transaction each, until it is killed. Arguments: the data folder and the step to start at
// (step i stores variant i mod 3 + 1 of the generation (i div 3) mod 2).
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "menu/menu_storage.h"
#include "tests/menu/crash_menu.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Data_Folder = QString::fromLocal8Bit(argv[1]);
  // Nothing may ask here: a box would be a fault the parent must see.
  dlg::testing::enable([](const dlg::Shown& s) {
    std::fprintf(stderr, "unexpected box: %s\n", s.text.toUtf8().constData());
    _exit(3);
  });
  DB_Init();
  if (!DB_Connect(Calc_Base_File, Nakl_Table)) return 2;
  Menu_Model generations[2] = {crash_menu::build('B'), crash_menu::build('A')};
  std::puts("ready");
  std::fflush(stdout);
  try {
    for (long i = std::atol(argv[2]);; ++i) {
      Store_Menu_Variant(generations[(i / crash_menu::kVariants) % 2], crash_menu::kDate, crash_menu::kSalePoint,
                         static_cast<int32_t>(i % crash_menu::kVariants) + 1);
      std::puts("stored");  // the parent counts the commits before it picks its moment
      std::fflush(stdout);
    }
  } catch (const VtError& e) {
    std::fprintf(stderr, "store failed: %s\n", e.description().toUtf8().constData());
    return 4;
  }
}
