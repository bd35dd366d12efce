// Storing and loading a menu of 3 variants, 300 dishes of 30 lines (9,000 rows): each variant
// replaced in its own transaction, and the whole stored menu read back into a model.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "menu/menu_storage.h"
#include "tests/support/db_fixture.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds one fixed menu in memory, writes it to temporary databases, and times storing its
// variants again and reading them back. Both benchmarks share a single Bases, set up on first use,
// which holds the folder and the model. Its constructor stores the menu once, so loading finds
// data whichever benchmark runs first, and storing measures replacement rather than a first
// insert.
constexpr int kVariants = 3;
constexpr int kDishes = 300;
constexpr int kLines = 30;
const QDate kDate(2026, 3, 20);

Menu_Model composedMenu() {
  Menu_Model m;
  m.Clear_Menu(QStringList{QStringLiteral("Основное меню"), QStringLiteral("Диетическое меню"),
                           QStringLiteral("Банкетное меню")});
  for (int d = 1; d <= kDishes; ++d) {
    // Dishes go round the variants: dish 1 to variant 1, dish 3 to 3, dish 4 back to 1, so each
    // variant gets 100 of the 300.
    const int v = (d - 1) % kVariants + 1;
    auto entry = m.Add_Dish_Entry(v, QStringLiteral("Блюдо %1").arg(d), QStringLiteral("150/50"));
    entry->ID_Price = QString::number(d);
    entry->Kod = QStringLiteral("белки - 10,0 г, жиры - 5,0 г, углеводы - 20,0 г, калорийность - 165 ккал.");
    auto lines = m.Dish_Instances(entry->ID.toInt());
    for (int j = 1; j <= kLines; ++j) {
      auto line = lines->Add()->clsProds();
      line->Kod = QString::number((d * 31 + j) % 400 + 1);
      line->FullName = QStringLiteral("Продукт %1").arg(j);
      line->ShortName = QStringLiteral("Прод %1").arg(j);
      line->Brutto = 10.5 + j;
      line->Netto = 8.25 + j;
      line->En = 0.37 * j + d / 100.0;
      line->NameND = entry->FullName;
      line->out = entry->out;
      line->ID = QStringLiteral("База %1").arg(d % 4 + 1);
      line->Num_Norm = QString::number(d);
      line->Num_In_Base = QStringLiteral("1");
      line->ID_MB = d;
      line->ID_Prod = QStringLiteral("15.03.2026 10:00:00");
      line->ID_Price = QStringLiteral("01.03.2026 09:00:00");
    }
  }
  return m;
}

struct Bases {
  // Declared first and so destroyed last: the folder is removed only after the destructor has run
  // DB_Reset.
  QTemporaryDir dir;
  Menu_Model menu = composedMenu();
  Bases() {
    settings::useFolder(dir.filePath(QStringLiteral("settings")));
    db_fixture::makeBases(dir.path(), QStringLiteral("INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая');"));
    DB_Init();
    DB_Connect(Calc_Base_File, Nakl_Table);
    dlg::testing::enable([](const dlg::Shown& s) {
      std::fprintf(stderr, "unexpected box: %s\n", s.text.toUtf8().constData());
    });
    store();  // the menu is there before the first load, and each store replaces it
  }
  ~Bases() { DB_Reset(); }
  void store() {
    for (int v = 1; v <= kVariants; ++v) Store_Menu_Variant(menu, kDate, 1, v);
  }
};

Bases& bases() {
  static Bases b;
  return b;
}

void BM_Store_Menu(benchmark::State& state) {
  Bases& b = bases();
  for (auto _ : state) b.store();
  state.counters["rows"] = kDishes * kLines;
}
BENCHMARK(BM_Store_Menu)->Unit(benchmark::kMillisecond);

void BM_Load_Menu(benchmark::State& state) {
  bases();
  for (auto _ : state) {
    auto loaded = Read_Stored_Menu(kDate, 1);
    // The null test comes first because Dish_Count is called through the result. The count covers
    // the dishes of all variants together, not their lines.
    if (!loaded || loaded->Dish_Count() != kDishes) state.SkipWithError("the stored menu did not load whole");
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["rows"] = kDishes * kLines;
}
BENCHMARK(BM_Load_Menu)->Unit(benchmark::kMillisecond);

}  // namespace
