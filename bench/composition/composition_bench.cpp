// Reading and summing one 40-row recipe with two levels of semi-finished products out of a
// 60,000-row recipe table.
#include "composition/composition.h"
#include "core/config/config.h"
#include "core/db/db.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Times the reading of a stored recipe, the summing of it, and the database query beneath them.
// Each benchmark first calls bases(), which on its first call writes SQLite files to a temporary
// folder, points the program's global settings at them and connects. readRecipe then loads a
// recipe into slot 1 of Bludo_Slots, and Summ_Rec_New and HS_Text work on that slot. The slots,
// settings and connections are global, so a sum needs a read before it.
constexpr int kRecipes = 1500;
constexpr int kRowsPerRecipe = 40;  // 1500 x 40 = 60,000 rows

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    const std::string message = err ? err : "sqlite error";
    sqlite3_free(err);
    throw std::runtime_error(message);
  }
}

sqlite3* openFile(const QString& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) throw std::runtime_error("cannot open");
  return db;
}

// Makes 98 fields, with 16 to 23 left empty; join keeps the empty ones, so later fields hold their
// positions. With seed 5, field 3 is 8 % 37 and 38 % 10, giving "8.8".
QString nutrientList(int seed) {
  QStringList parts;
  for (int k = 0; k < 98; ++k)
    parts << ((k >= 16 && k <= 23) ? QString() : QStringLiteral("%1.%2").arg((seed + k) % 37).arg((seed * 7 + k) % 10));
  return parts.join(QStringLiteral("<Str>"));
}

QString retentionList() {
  QStringList parts;
  for (int k = 0; k < 98; ++k) parts << ((k >= 16 && k <= 23) ? QString() : QStringLiteral("9%1.5").arg(k % 10));
  return parts.join(QStringLiteral("<Str>"));
}

// Recipe r: dish row, pfx1 and pfx3 under the dish, pfx2 under pfx1, 36 products over the four.
void fillRecipes(sqlite3* db) {
  // The index on l1 lets a query by dish name avoid scanning all 60,000 rows.
  exec(db,
       "CREATE TABLE bl_big (l1 TEXT, l2 TEXT, l3 TEXT, l4 TEXT, l5 TEXT, l6 TEXT, l7 TEXT, l8 TEXT, l9 TEXT,"
       " l10 TEXT, l11 TEXT, l12 TEXT, l13 TEXT, l14 TEXT, l15 TEXT, l16 TEXT, l17 TEXT, l18 TEXT, l19 TEXT,"
       " l20 TEXT, l21 TEXT, l22 TEXT, l23 TEXT, l24 TEXT, l25 INTEGER, l26 TEXT, l27 TEXT, l28 TEXT);"
       "CREATE INDEX bl_big_l1 ON bl_big (l1);");
  // One transaction for all rows; otherwise each insert would commit on its own.
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO bl_big (l1, l2, l3, l4, l13, l14, l15, l17, l18, l20, l21, l23, l25)"
                     " VALUES (?, ?, ?, '0', ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                     -1, &st, nullptr);
  const QString retention = retentionList();
  for (int r = 0; r < kRecipes; ++r) {
    // Padded to four digits, so recipe 7 ends in "0007". readRecipe and BM_QueryOnly must build
    // the name the same way to find it.
    const QByteArray name = QStringLiteral("Блюдо %1").arg(r, 4, 10, QLatin1Char('0')).toUtf8();
    for (int k = 0; k < kRowsPerRecipe; ++k) {
      QString kod, parent, out, brutto, netto, list;
      if (k == 0) {
        kod = "bld1", parent = "0", out = "250", list = retention;
      } else if (k <= 3) {
        kod = QStringLiteral("pfx%1").arg(k), parent = k == 2 ? "pfx1" : "bld1", out = "120", list = retention;
      } else {
        static const char* parents[] = {"bld1", "pfx1", "pfx2", "pfx3"};
        // Products go to the four parents in turn: row 4 under bld1, row 5 under pfx1, row 6 under
        // pfx2, nine to each.
        kod = QStringLiteral("pro%1").arg(k), parent = parents[k % 4];
        out = QStringLiteral("%1.5").arg(10 + k), brutto = QStringLiteral("%1.25").arg(12 + k),
        netto = QStringLiteral("%1.75").arg(9 + k), list = nutrientList(r + k);
      }
      // The order must match the column list of the INSERT: the row number goes to l14 and the
      // code to l15.
      const QByteArray b[] = {name, out.toUtf8(), QByteArray("К-1"), parent.toUtf8(), QByteArray::number(k),
                              kod.toUtf8(), brutto.toUtf8(), netto.toUtf8(), QByteArray("прод."),
                              QStringLiteral("Продукт %1").arg(k).toUtf8(), list.toUtf8()};
      for (int i = 0; i < 11; ++i) sqlite3_bind_text(st, i + 1, b[i].constData(), int(b[i].size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      // A statement that has been stepped must be reset before it takes new bindings.
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
}

class Bases {
 public:
  Bases() {
    const QString db = QDir(dir_.path()).filePath("DB");
    QDir().mkpath(db);
    for (const char* file : {"calc.db", "prod.db"}) {
      sqlite3* h = openFile(db + "/" + file);
      exec(h, "CREATE TABLE first (ID INTEGER)");
      sqlite3_close(h);
    }
    sqlite3* dish = openFile(db + "/dish.db");
    exec(dish, "CREATE TABLE Base_ID (BD_Table TEXT, BD_Name TEXT); INSERT INTO Base_ID VALUES ('bl_big', 'Большая');");
    fillRecipes(dish);
    sqlite3_close(dish);

    // These globals come before the connections, since DB_Connect is given bare file names.
    Data_Folder = dir_.path();
    Base_Subfolder = "DB";
    Dish_Base_File = "dish.db";
    for (int i = 1; i <= 28; ++i) Field_L[static_cast<size_t>(i)] = QStringLiteral("l%1").arg(i);
    DB_Init();
    if (!DB_Connect("calc.db", "first") || !DB_Connect("prod.db", "first") || !DB_Connect("dish.db", "Base_ID"))
      throw std::runtime_error("cannot connect");
  }
  // The destructor body runs before dir_ is destroyed, so the reset comes before the folder is
  // removed.
  ~Bases() { DB_Reset(); }

 private:
  QTemporaryDir dir_;
};

// Built once and shared, outside the timed loops, even when the library runs a benchmark function
// several times.
Bases& bases() {
  static Bases b;
  return b;
}

void readRecipe(int r) {
  QString name = QStringLiteral("Блюдо %1").arg(r, 4, 10, QLatin1Char('0')), table = "bl_big", baseFile,
          version, output = "200";
  int16_t ration = 1, slot = 1;
  QDate none;
  Bludo_Slots.ReDim(1);
  Base_Bl_Read3(name, ration, table, slot, baseFile, none, version, output);
}

void BM_ReadSumAndText(benchmark::State& state) {
  bases();
  int r = 0;
  for (auto _ : state) {
    readRecipe(r);
    // 97 and 1500 share no factor, so every recipe is read before one repeats: 0, 97, ... 1455,
    // 52.
    r = (r + 97) % kRecipes;
    int32_t slot = 1;
    Summ_Rec_New(slot);
    QString empty;
    benchmark::DoNotOptimize(HS_Text(empty));
  }
  if (Bludo_Slots(1).Count() != kRowsPerRecipe || HS_Totals.UBound() != 4) state.SkipWithError("wrong recipe");
}
BENCHMARK(BM_ReadSumAndText)->Unit(benchmark::kMicrosecond);

void BM_ReadOnly(benchmark::State& state) {
  bases();
  int r = 0;
  for (auto _ : state) {
    readRecipe(r);
    r = (r + 97) % kRecipes;
  }
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMicrosecond);

void BM_SumOnly(benchmark::State& state) {
  bases();
  // Read once before timing; every iteration sums the same slot again.
  readRecipe(7);
  for (auto _ : state) {
    int32_t slot = 1;
    Summ_Rec_New(slot);
    QString empty;
    benchmark::DoNotOptimize(HS_Text(empty));
  }
}
BENCHMARK(BM_SumOnly)->Unit(benchmark::kMicrosecond);

// The database layer's share: the recipe query alone, and the columns read through DB_Field.
void BM_QueryOnly(benchmark::State& state) {
  bases();
  DB_Select(Conn_Dish);
  int r = 0;
  for (auto _ : state) {
    const QString name = QStringLiteral("Блюдо %1").arg(r, 4, 10, QLatin1Char('0'));
    benchmark::DoNotOptimize(DB_Query(QStringLiteral("SELECT * FROM \"bl_big\" WHERE \"l1\" = ? ORDER BY rowid"),
                                      {Variant(name)}));
    r = (r + 97) % kRecipes;
    // With argument 1 the rows are walked too, 40 x 27 = 1,080 field reads; the difference from
    // argument 0 is their cost.
    if (state.range(0)) {
      DB_MoveFirst();
      for (int k = 0; k < kRowsPerRecipe; ++k) {
        if (k > 0) DB_MoveNext();
        for (int c = 1; c <= 27; ++c) benchmark::DoNotOptimize(DB_Field(Field_L[static_cast<size_t>(c)]));
      }
    }
  }
}
BENCHMARK(BM_QueryOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
