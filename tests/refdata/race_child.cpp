// The child process of the two-copies tests: one copy of the program doing one write that depends
// on a read, on products 1..N, as soon as its parent releases it. Arguments: the data folder, the
// operation (default-row, add-variant, delete-variant, make-default, sale-point), N, and how many
// microseconds to wait once released. It prints "ready" once connected, waits for a line on its
// input, works, and ends with 0. Each query it
// runs ends with a short pause, so a read and the write it decides lie far enough apart for the
// other copy to come between them, unless a write lock keeps it out.
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "refdata/loss_variants.h"
#include "refdata/markup_rules.h"
#include "refdata/price_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

int pauseAfterQuery(unsigned, void*, void* statement, void*) {
  if (std::strncmp(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)), "SELECT", 6) == 0) usleep(2000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  Data_Folder = QString::fromLocal8Bit(argv[1]);
  // Nothing may ask here: a box would be a fault the parent must see.
  dlg::testing::enable([](const dlg::Shown& s) {
    std::fprintf(stderr, "unexpected box: %s\n", s.text.toUtf8().constData());
    _exit(3);
  });
  // Each returns whether the operation did what it was asked (a refusal that the order of the
  // two copies explains counts as done).
  const std::map<std::string, std::function<bool(int32_t)>> operations{
      {"default-row", [](int32_t code) { return Price_Add_Default_Supplier_Row(code) > 0; }},
      {"add-variant", [](int32_t code) { return Meh_Add(code, nullptr) == Meh_Result::Done; }},
      {"delete-variant", [](int32_t code) { return Meh_Delete(code, 1) == Meh_Result::Done; }},
      {"make-default", [](int32_t code) { return Meh_Make_Default(code, 1) != Meh_Result::Missing; }},
      {"sale-point", [](int32_t code) {
         Nac_Save_Point(code, 0, 1);
         return true;
       }},
  };
  const auto op = operations.find(argv[2]);
  if (op == operations.end()) return 2;
  const int count = std::atoi(argv[3]);
  DB_Init();
  if (!DB_Connect(Calc_Base_File, Nakl_Table) || !DB_Connect(Prod_Base_File, Prod_Table)) return 2;
  for (const char* connection : {Conn_Calc, Conn_Prod})
    sqlite3_trace_v2(DB_Handle(QString::fromLatin1(connection)), SQLITE_TRACE_PROFILE, pauseAfterQuery, nullptr);
  std::puts("ready");
  std::fflush(stdout);
  char go[16];
  if (!std::fgets(go, sizeof go, stdin)) return 2;
  usleep(static_cast<useconds_t>(std::atoi(argv[4])));
  try {
    for (int32_t code = 1; code <= count; ++code)
      if (!op->second(code)) {
        std::fprintf(stderr, "%s refused for product %d\n", argv[2], code);
        return 4;
      }
  } catch (const VtError& e) {
    std::fprintf(stderr, "%s failed: %s\n", argv[2], e.description().toUtf8().constData());
    return 4;
  }
  return 0;
}
