// The access layer beside a bare prepared statement reading the same rows in the same run:
// a full walk of 5,000 product rows, and one 25-row recipe out of a 60,000-row recipe table.
// Layer: DB_Query, then DB_Field of every column of every row and DB_MoveNext.
// Bare: prepare, step, every column read as a caller needs it (texts as QString), finalize.
// BareRaw: the same without the QString; BareKept: prepared once and reset, as the layer keeps it.
// BM_Ratio_*: all four alternating in each iteration; their counters are the figures to read.
#include "core/config/config.h"
#include "core/db/db.h"
#include "bench/support/sqlite_cells.h"
#include "bench/support/sqlite_check.h"
#include "core/util/dialogs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

// Builds one SQLite file with a product table and a recipe table, then times the same reads
// through the access layer and through statements on g_bare. buildBase also fills the two column
// lists, from which layerWalk asks for fields by name, so both sides read the same cells. Every
// reader folds its cells into a sum given to DoNotOptimize, which keeps the compiler from dropping
// the reads. main sets the order: build the file, open g_bare, connect the layer, run, then reset
// and close.
constexpr int kProducts = 5000;
constexpr int kRecipes = 2400;  // 25 rows each: 60,000 rows
constexpr int kRowsPerRecipe = 25;

// Filled by buildBase next to the SQL that creates the columns. A column added to a table must be
// added here too, or the layer would read fewer cells than the bare statements.
QStringList g_productColumns;
QStringList g_recipeColumns;
sqlite3* g_bare = nullptr;  // a second handle on the same file for the bare statements

using bench::check;

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }

// Writes both tables in one transaction and closes its handle. It is meant for a new file and a
// single call: CREATE TABLE needs the names free, and g_recipeColumns is appended to.
void buildBase(const QString& path) {
  sqlite3* db = nullptr;
  check(sqlite3_open(path.toUtf8().constData(), &db), db);
  exec(db, "BEGIN");
  QString sql = "CREATE TABLE dt010 (\"Код\" INTEGER PRIMARY KEY, \"Имя\" TEXT, \"Имя2\" TEXT, l72 INTEGER, \"Out\" REAL";
  g_productColumns = {"Код", "Имя", "Имя2", "l72", "Out"};
  for (int i = 1; i <= 12; ++i) {
    sql += QString(", \"Список%1\" TEXT").arg(i);
    g_productColumns << QString("Список%1").arg(i);
  }
  for (int i = 1; i <= 12; ++i) {
    sql += QString(", \"Потери%1\" REAL").arg(i);
    g_productColumns << QString("Потери%1").arg(i);
  }
  exec(db, (sql + ")").toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  QString ins = "INSERT INTO dt010 VALUES (?";
  // Starts at 1 because the text already holds the first placeholder; 5 + 12 + 12 columns make 29
  // in all.
  for (int i = 1; i < g_productColumns.size(); ++i) ins += ",?";
  check(sqlite3_prepare_v2(db, (ins + ")").toUtf8().constData(), -1, &st, nullptr), db);
  for (int k = 1; k <= kProducts; ++k) {
    const QByteArray name = QString("Продукт %1").arg(k).toUtf8();
    const QByteArray full = QString("Продукт номер %1, высший сорт").arg(k).toUtf8();
    sqlite3_bind_int(st, 1, k);
    sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, full.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, k % 7 == 0 ? 1 : 0);
    sqlite3_bind_double(st, 5, 80 + k % 20);
    // The twelve text columns take parameters 6 to 17 and the twelve REAL ones 18 to 29. Only the
    // first three texts are filled and the rest are NULL, so a walk meets texts, numbers and
    // NULLs.
    for (int i = 1; i <= 12; ++i) {
      if (i <= 3) {
        const QByteArray v = QString("Вариант %1").arg(i).toUtf8();
        sqlite3_bind_text(st, 5 + i, v.constData(), -1, SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(st, 5 + i);
      }
      // Stays within 70 to 99: product 4, column 1 gives 70 + 5 = 75.
      sqlite3_bind_double(st, 17 + i, 70 + (k + i) % 30);
    }
    check(sqlite3_step(st), db);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  sql = "CREATE TABLE rcp (";
  for (int i = 1; i <= 28; ++i) {
    sql += QString(i > 1 ? ", l%1 TEXT" : "l%1 TEXT").arg(i);
    g_recipeColumns << QString("l%1").arg(i);
  }
  exec(db, (sql + ")").toUtf8().constData());
  ins = "INSERT INTO rcp VALUES (?";
  for (int i = 1; i < 28; ++i) ins += ",?";
  check(sqlite3_prepare_v2(db, (ins + ")").toUtf8().constData(), -1, &st, nullptr), db);
  // Recipes interleaved, as a table filled over the years would hold them.
  for (int row = 0; row < kRowsPerRecipe; ++row) {
    for (int r = 0; r < kRecipes; ++r) {
      const QByteArray l1 = QString("Блюдо %1").arg(r).toUtf8();
      sqlite3_bind_text(st, 1, l1.constData(), -1, SQLITE_TRANSIENT);
      for (int c = 2; c <= 28; ++c) {
        // Column 15 is a code, "bld0000" in row 0 and "pro0003" in row 3. The others are decimals
        // kept as text: column 2, row 3 of recipe 1234 gives 2 * 10 + 3 and 1234 % 10, so "23.4".
        const QByteArray v = c == 15 ? QString(row ? "pro%1" : "bld%1").arg(row, 4, 10, QChar('0')).toUtf8()
                                     : QString("%1.%2").arg(c * 10 + row).arg(r % 10).toUtf8();
        sqlite3_bind_text(st, c, v.constData(), -1, SQLITE_TRANSIENT);
      }
      check(sqlite3_step(st), db);
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  // Made after the rows, so the inserts need not maintain it. The rows of one recipe lie 2,400
  // apart, so the index finds them but each is fetched from a different place in the table.
  exec(db, "CREATE INDEX rcp_l1 ON rcp (l1)");
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Constants, because they are passed as template arguments to keptQuery and bareQuery; the loop is
// compiled separately for each reader.
constexpr auto readValue = bench::readCell<true>;
constexpr auto readRaw = bench::readCell<false>;

// Turns a cell into a number for the sum: a number counts as itself, a text as its length
// ("Продукт 7" gives 9) and anything else as 0.
inline double layerValue(const Variant& v) {
  return v.isNumber() ? v.numberRef() : v.isText() ? static_cast<double>(v.textRef().size()) : 0;
}

// Starts from the current row without moving first, so it has to follow a fresh DB_Query. It moves
// on after the last row as well, so a second walk needs a new query.
double layerWalk(const QStringList& columns) {
  double sum = 0;
  for (int i = 0, n = DB_Count(); i < n; ++i) {
    for (const QString& c : columns) sum += layerValue(DB_Field(c));
    DB_MoveNext();
  }
  return sum;
}

// Binds the parameter, reads every row and resets the statement.
template <double (*Read)(sqlite3_stmt*, int)>
double keptQuery(sqlite3_stmt* st, const char* param) {
  // A null param means the statement has no placeholder, as in the product walk.
  if (param) sqlite3_bind_text(st, 1, param, -1, SQLITE_TRANSIENT);
  double sum = 0;
  const int n = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int i = 0; i < n; ++i) sum += Read(st, i);
  // Makes the statement ready for the next binding and run, and ends its read of the file.
  sqlite3_reset(st);
  return sum;
}

// The statement prepared for each run, as a caller without the layer's kept statements would.
template <double (*Read)(sqlite3_stmt*, int)>
double bareQuery(const char* sql, const char* param) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(g_bare, sql, -1, &st, nullptr), g_bare);
  // Shares the loop of keptQuery, so the two forms differ only by the prepare before and the
  // finalize after.
  const double sum = keptQuery<Read>(st, param);
  sqlite3_finalize(st);
  return sum;
}

// The caller owns the statement and must finalize it before main closes g_bare.
sqlite3_stmt* prepared(const char* sql) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(g_bare, sql, -1, &st, nullptr), g_bare);
  return st;
}

void BM_BareKept_Products(benchmark::State& state) {
  // Prepared and finalized outside the loop, so the timing covers only binding, stepping, reading
  // and resetting.
  sqlite3_stmt* st = prepared("SELECT * FROM dt010");
  for (auto _ : state) benchmark::DoNotOptimize(keptQuery<readValue>(st, nullptr));
  sqlite3_finalize(st);
  // Items are rows here, so the reported rate is rows per second.
  state.SetItemsProcessed(state.iterations() * kProducts);
}

void BM_BareKept_Recipe(benchmark::State& state) {
  sqlite3_stmt* st = prepared("SELECT * FROM rcp WHERE l1 = ?");
  for (auto _ : state) benchmark::DoNotOptimize(keptQuery<readValue>(st, "Блюдо 1234"));
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kRowsPerRecipe);
}

void BM_Layer_Products(benchmark::State& state) {
  DB_Select("1");
  // The query belongs to the timed work: each iteration runs it again and then reads every field.
  for (auto _ : state) {
    if (!DB_Query("SELECT * FROM dt010")) state.SkipWithError("query failed");
    benchmark::DoNotOptimize(layerWalk(g_productColumns));
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

void BM_Bare_Products(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bareQuery<readValue>("SELECT * FROM dt010", nullptr));
  state.SetItemsProcessed(state.iterations() * kProducts);
}

void BM_BareRaw_Products(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bareQuery<readRaw>("SELECT * FROM dt010", nullptr));
  state.SetItemsProcessed(state.iterations() * kProducts);
}

// The seasonal lookup's pattern: a product found by code in the whole product table.
void BM_Layer_FindFirst_Product(benchmark::State& state) {
  DB_Select("1");
  // Queried once before the loop, so only the search and one field read are timed.
  if (!DB_Query("SELECT * FROM dt010")) state.SkipWithError("query failed");
  // Codes run from 1 to 5000, so this one exists and lies far into the table.
  const std::vector<Variant> code{Variant(4321)};
  for (auto _ : state) {
    if (!DB_FindFirst("\"Код\" = ?", code)) state.SkipWithError("not found");
    benchmark::DoNotOptimize(DB_Field("Имя"));
  }
}
BENCHMARK(BM_Layer_FindFirst_Product)->Unit(benchmark::kMicrosecond);

// Built once at namespace scope: the timed loops don't pay for making the parameter, and the
// lambda in BM_Ratio_Recipe can use it without a capture.
const std::vector<Variant> kRecipeName{Variant("Блюдо 1234")};

void BM_Layer_Recipe(benchmark::State& state) {
  DB_Select("1");
  for (auto _ : state) {
    if (!DB_Query("SELECT * FROM rcp WHERE l1 = ?", kRecipeName)) state.SkipWithError("query failed");
    // Confirms that the whole recipe came back, so the rate below is based on the true number of
    // rows.
    if (DB_Count() != kRowsPerRecipe) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(layerWalk(g_recipeColumns));
  }
  state.SetItemsProcessed(state.iterations() * kRowsPerRecipe);
}

void BM_Bare_Recipe(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bareQuery<readValue>("SELECT * FROM rcp WHERE l1 = ?", "Блюдо 1234"));
  state.SetItemsProcessed(state.iterations() * kRowsPerRecipe);
}

void BM_BareRaw_Recipe(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bareQuery<readRaw>("SELECT * FROM rcp WHERE l1 = ?", "Блюдо 1234"));
  state.SetItemsProcessed(state.iterations() * kRowsPerRecipe);
}

// Layer and bare statements alternating within each iteration, so a busy machine slows both
// alike: the counters are the layer's time over each bare form's.
template <typename Layer, typename Bare, typename Raw, typename Kept>
void ratios(benchmark::State& state, Layer layer, Bare bare, Raw raw, Kept kept) {
  using Clock = std::chrono::steady_clock;
  // Totals in seconds as doubles, started at zero by the braces.
  std::chrono::duration<double> tl{}, tb{}, tr{}, tk{};
  for (auto _ : state) {
    // Five time stamps bound four adjoining spans; the end of one is the start of the next.
    auto t0 = Clock::now();
    layer();
    auto t1 = Clock::now();
    bare();
    auto t2 = Clock::now();
    raw();
    auto t3 = Clock::now();
    kept();
    auto t4 = Clock::now();
    tl += t1 - t0;
    tb += t2 - t1;
    tr += t3 - t2;
    tk += t4 - t3;
  }
  // Mean microseconds per iteration: 0.5 s over 100 iterations gives 5,000.
  state.counters["layer_us"] = tl.count() * 1e6 / static_cast<double>(state.iterations());
  // Dividing one duration by another gives a plain number. These are ratios of the totals, not
  // means of single ratios: 3 s against 2 s gives 1.5, and above 1 the layer is the slower.
  state.counters["x_bare"] = tl / tb;
  state.counters["x_raw"] = tl / tr;
  state.counters["x_kept"] = tl / tk;
}

void BM_Ratio_Products(benchmark::State& state) {
  DB_Select("1");
  // Lives across the whole call to ratios; the last lambda holds a copy of the pointer, so the
  // finalize has to come after.
  sqlite3_stmt* st = prepared("SELECT * FROM dt010");
  ratios(
      state,
      [] {
        DB_Query("SELECT * FROM dt010");
        benchmark::DoNotOptimize(layerWalk(g_productColumns));
      },
      [] { benchmark::DoNotOptimize(bareQuery<readValue>("SELECT * FROM dt010", nullptr)); },
      [] { benchmark::DoNotOptimize(bareQuery<readRaw>("SELECT * FROM dt010", nullptr)); },
      [st] { benchmark::DoNotOptimize(keptQuery<readValue>(st, nullptr)); });
  sqlite3_finalize(st);
}

void BM_Ratio_Recipe(benchmark::State& state) {
  DB_Select("1");
  sqlite3_stmt* st = prepared("SELECT * FROM rcp WHERE l1 = ?");
  ratios(
      state,
      [] {
        DB_Query("SELECT * FROM rcp WHERE l1 = ?", kRecipeName);
        benchmark::DoNotOptimize(layerWalk(g_recipeColumns));
      },
      [] { benchmark::DoNotOptimize(bareQuery<readValue>("SELECT * FROM rcp WHERE l1 = ?", "Блюдо 1234")); },
      [] { benchmark::DoNotOptimize(bareQuery<readRaw>("SELECT * FROM rcp WHERE l1 = ?", "Блюдо 1234")); },
      [st] { benchmark::DoNotOptimize(keptQuery<readValue>(st, "Блюдо 1234")); });
  sqlite3_finalize(st);
}

BENCHMARK(BM_Ratio_Products)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_Recipe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Layer_Products)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_Products)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRaw_Products)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareKept_Products)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Layer_Recipe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_Recipe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRaw_Recipe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareKept_Recipe)->Unit(benchmark::kMicrosecond);

}  // namespace

// Sets up the data and both routes to it, then runs the benchmarks. tmp is destroyed on return,
// after DB_Reset and the close of g_bare, so the file is let go before its folder is removed.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Nothing may open a window here: any layer message is a failure of the benchmark.
  dlg::testing::enable([](const dlg::Shown& s) {
    std::fprintf(stderr, "unexpected message: %s\n", s.text.toUtf8().constData());
    std::exit(1);
  });
  QTemporaryDir tmp;
  // SQLite creates a missing file but not a missing folder, so this comes before buildBase.
  QDir(tmp.path()).mkpath("DB");
  Data_Folder = tmp.path();
  Base_Subfolder = "DB";
  const QString path = QDir(tmp.path()).filePath("DB/bench.db");
  buildBase(path);
  // Opened without the create flag, since the file must already exist. NOMUTEX drops the
  // connection's own locking, so g_bare must not be used by two threads at once.
  check(sqlite3_open_v2(path.toUtf8().constData(), &g_bare, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), g_bare);
  DB_Init();
  if (!DB_Connect("bench.db", "dt010")) return 1;

  // Takes the library's own flags out of argc and argv before the run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DB_Reset();
  sqlite3_close(g_bare);
  return 0;
}
