// The product window's reads on a large product table: every move reads the list of codes
// afresh, every showing finds the product by its code, every opening of the picker reads all
// names.
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "refdata/product_table.h"
#include "tests/support/db_fixture.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

// Fills a temporary product table with a given number of rows and times three reads on it: all
// codes, one product by code, and the whole list. Each benchmark builds its own Bases before its
// loop, so filling the table is not timed, and DB_Reset runs before the folder is removed.
struct Bases {
  QTemporaryDir dir;
  explicit Bases(int products) {
    settings::useFolder(dir.filePath(QStringLiteral("settings")));
    // The recursive query counts k from 1 up to the number of products, so codes have no gaps. The
    // flag l72 is 1 for every seventh product: 1 for k = 7, 0 for k = 8.
    const QString prod = QStringLiteral(
                             "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                             "INSERT INTO dt010 (\"Код\", \"Имя\", \"Имя2\", l72, \"Out\", \"Список1\", \"Потери1\") "
                             "SELECT k, 'Продукт ' || k, 'Продукт номер ' || k || ' высшего сорта', k % 7 = 0, 100, "
                             "'очистка', 80 FROM n;")
                             .arg(products);
    db_fixture::makeBases(dir.path(), QString(), prod);
    db_fixture::connectAll();
  }
  ~Bases() { DB_Reset(); }
};

void BM_Prod_Codes(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Prod_Codes());
}
BENCHMARK(BM_Prod_Codes)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_Prod_Select(benchmark::State& state) {
  const int products = static_cast<int>(state.range(0));
  Bases bases(products);
  int code = 0;
  // Walks the codes in order and wraps round, staying on existing rows: with 1000 products,
  // counter 999 asks for code 1000 and counter 1000 for code 1 again.
  for (auto _ : state) benchmark::DoNotOptimize(Prod_Select(code++ % products + 1));
}
BENCHMARK(BM_Prod_Select)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_Prod_List(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Prod_List());
}
BENCHMARK(BM_Prod_List)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
