// The quick check start-up runs on each base before anything is written into it, on a costing
// base grown over years of use: stored menus of N product lines (N/8 costings in the register,
// a price table of 20,000 rows). The counter MB is the file's size.
#include "bench/support/sqlite_check.h"
#include "core/config/config.h"
#include "core/db/db.h"
#include "tests/support/db_fixture.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

namespace {

using bench::check;

// Fills a costing base with a chosen number of rows, connects it and times DB_Quick_Check on it.
// insertRows prepares one INSERT and hands each row number to a binder (menuLine, costing or
// priceRow), which derives all values from that number, so every run gets the same data. A
// binder's parameter numbers must follow the column list of its INSERT. CostingBase does the
// writing through its own handle, and closes it before the program's connections open.
void insertRows(sqlite3* db, const char* sql, int rows, void (*bind)(sqlite3_stmt*, int)) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
  for (int i = 0; i < rows; ++i) {
    bind(st, i);
    check(sqlite3_step(st), db);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

// The bytes die when this returns, before the row is stepped, so SQLite must take its own copy.
void text(sqlite3_stmt* st, int column, const QString& value) {
  const QByteArray b = value.toUtf8();
  sqlite3_bind_text(st, column, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void menuLine(sqlite3_stmt* st, int i) {
  const int dish = i / 8, day = dish / 60;
  text(st, 1, QString::asprintf("%02d.%02d.%04d", day % 28 + 1, day / 28 % 12 + 1, 2020 + day / 336));
  sqlite3_bind_int(st, 2, 1 + dish % 3);
  text(st, 3, QStringLiteral("Основное меню"));
  text(st, 4, QStringLiteral("Первые блюда"));
  text(st, 5, QStringLiteral("Борщ с капустой и картофелем %1").arg(dish % 400));
  sqlite3_bind_double(st, 6, 250);
  sqlite3_bind_int(st, 7, 100 + i % 300);
  sqlite3_bind_double(st, 8, 1.25 + i % 17);
  sqlite3_bind_double(st, 9, 40 + i % 60);
  sqlite3_bind_double(st, 10, 35 + i % 50);
  text(st, 11, QStringLiteral("Картоф."));
  text(st, 12, QStringLiteral("Картофель продовольственный"));
  sqlite3_bind_int(st, 13, 1 + dish);
  text(st, 14, QStringLiteral("2024-03-15T10:00:00"));
  text(st, 15, QStringLiteral("белки - 4,1 г, жиры - 5,2 г, углеводы - 12,0 г, калорийность - 112 ккал."));
}

void costing(sqlite3_stmt* st, int i) {
  // Row 850 is card 51 and its third costing (850 / 400 = 2, plus 1). The name uses the same
  // remainder by 400 as menuLine.
  sqlite3_bind_int(st, 1, 1 + i % 400);
  text(st, 2, QStringLiteral("2024-03-15T10:00:00"));
  text(st, 3, QStringLiteral("Борщ с капустой и картофелем %1").arg(i % 400));
  sqlite3_bind_int(st, 4, 1 + i / 400);
}

void priceRow(sqlite3_stmt* st, int i) {
  // Two rows per product: rows 0 and 1 are both product 100, with ID_Sel 0 and 1.
  sqlite3_bind_int(st, 1, 100 + i / 2);
  sqlite3_bind_int(st, 2, i % 2 ? 1 : 0);
  sqlite3_bind_double(st, 3, 50 + i % 97);
}

struct CostingBase {
  QTemporaryDir dir;
  qint64 bytes = 0;
  explicit CostingBase(int menuLines) {
    // Comes first, as it makes the tables filled below.
    db_fixture::makeBases(dir.path());
    const QString path = config::basePath(Calc_Base_File);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    insertRows(db,
               "INSERT INTO Menu (Date, ID_Real, NameMenu, BaseName, NameBl, Out, KodProd, Price, Brutto, Netto, SN, "
               "FN, \"Реестр_Код\", \"Дата_Утв\", \"Хим_состав\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
               menuLines, menuLine);
    insertRows(db,
               "INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\", \"Дата\", \"Имя_Карты\", \"Код_Калькуляции\") "
               "VALUES (?,?,?,?)",
               menuLines / 8, costing);
    insertRows(db, "INSERT INTO dt102 (KodProd, ID_Sel, Price) VALUES (?,?,?)", 20000, priceRow);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // Closed before the size is taken, so that bytes covers all the rows.
    sqlite3_close(db);
    bytes = QFileInfo(path).size();
    db_fixture::connectAll();
  }
  // Runs before dir is destroyed, so the folder is removed last.
  ~CostingBase() { DB_Reset(); }
};

void BM_Quick_Check_Costing_Base(benchmark::State& state) {
  // Built before the loop and therefore not timed, but built anew on each call of this function.
  CostingBase base(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const QString damage = DB_Quick_Check(QString::fromLatin1(Conn_Calc));
    // An empty answer means no damage was found.
    if (!damage.isEmpty()) state.SkipWithError("the base is damaged");
  }
  state.counters["MB"] = static_cast<double>(base.bytes) / (1024.0 * 1024.0);
  state.SetBytesProcessed(state.iterations() * base.bytes);
}
BENCHMARK(BM_Quick_Check_Costing_Base)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
