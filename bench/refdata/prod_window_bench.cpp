// The product window's reads on a large product table: a move finds the neighbouring product
// with one query (beside its floor, the bare neighbour query on the engine), every showing finds
// the product by its code, every opening of the picker reads all names; the whole list of codes,
// which moves once read each time, for comparison.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "refdata/product_table.h"
#include "bench/support/sqlite_check.h"
#include "tests/support/db_fixture.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <sqlite3.h>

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

// The whole list of codes, which a move once read.
void BM_Prod_Codes(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Prod_Codes());
}
BENCHMARK(BM_Prod_Codes)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A move to the next product as the window makes it: the neighbour with its place, then the
// product's record; from the last product on to the first again.
void BM_Prod_Move(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)));
  Prod_Place at = *Prod_Move(Prod_Step::First, {});
  for (auto _ : state) {
    at = *Prod_Move(at.last ? Prod_Step::First : Prod_Step::Forw, at);
    benchmark::DoNotOptimize(Prod_Select(at.code));
  }
}
BENCHMARK(BM_Prod_Move)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The floor: the next code by rowid on a prepared statement of a connection of its own.
void BM_Prod_Move_Floor(benchmark::State& state) {
  const int products = static_cast<int>(state.range(0));
  Bases bases(products);
  sqlite3* db = nullptr;
  bench::check(sqlite3_open_v2(config::basePath(Prod_Base_File).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
               db);
  sqlite3_stmt* st = nullptr;
  bench::check(
      sqlite3_prepare_v2(db, "SELECT rowid, \"Код\" FROM dt010 WHERE rowid > ? ORDER BY rowid LIMIT 1", -1, &st, nullptr),
      db);
  sqlite3_int64 row = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, row);
    row = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    benchmark::DoNotOptimize(sqlite3_column_int(st, 1));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
}
BENCHMARK(BM_Prod_Move_Floor)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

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
