// Pricing on the hot paths: every product line of an added dish asks for a unit price (three
// queries with a sale point), and every rebuild of the menu tree asks for every dish price.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "tests/support/db_fixture.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

// Three bases in a temporary folder; the price table holds `products` products with three
// supplier rows for one in ten of them, one row otherwise, and a sale-point markup row each.
struct Bases {
  QTemporaryDir dir;
  explicit Bases(int products) {
    settings::useFolder(dir.filePath(QStringLiteral("settings")));
    QString calc = QStringLiteral("DELETE FROM dt105; INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 0.001), (2, 'кг', 1);\n");
    for (int k = 1; k <= products; ++k) {
      const int suppliers = k % 10 == 0 ? 3 : 1;
      for (int s = 1; s <= suppliers; ++s)
        calc += QStringLiteral("INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (%1, %2, %3, 10, 1);\n")
                    .arg(k).arg(s).arg(50 + k % 97);
      calc += QStringLiteral("INSERT INTO dt102 (KodProd, ID_Real, Nac, EdI) VALUES (%1, 1, 20, NULL);\n").arg(k);
    }
    db_fixture::makeBases(dir.path(), calc);
    db_fixture::connectAll();
    Reg_Save(15, QStringLiteral("GlobalNac"), QStringLiteral("5"));
  }
  ~Bases() { DB_Reset(); }
};

void BM_Get_Price_Prod(benchmark::State& state) {
  const int products = static_cast<int>(state.range(0));
  Bases bases(products);
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pick(1, products);
  for (auto _ : state) {
    int32_t kod = pick(random);
    benchmark::DoNotOptimize(Get_Price_Prod(0, kod, true, 1, true));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Get_Price_Prod)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_Get_Price_Bludo(benchmark::State& state) {
  Bases bases(1);
  Reg_Save(15, QStringLiteral("bNDS"), QStringLiteral("1"));
  Menu_Model menu;
  menu.Clear_Menu({QStringLiteral("Основное меню")});
  const int dishes = 100;
  for (int d = 0; d < dishes; ++d) {
    auto entry = menu.Add_Dish_Entry(1, QStringLiteral("Блюдо"), QStringLiteral("200"));
    auto lines = menu.Dish_Instances(entry->ID.toInt());
    for (int l = 0; l < state.range(0); ++l) lines->Add()->clsProds()->En = 0.5 + l;
  }
  // One menu-tree rebuild: the price of every dish.
  for (auto _ : state)
    for (int k = 1; k <= dishes; ++k) benchmark::DoNotOptimize(Get_Price_Bludo(menu, k, 10));
  state.SetItemsProcessed(state.iterations() * dishes);
}
BENCHMARK(BM_Get_Price_Bludo)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
