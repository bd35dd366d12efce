// The product price sheet of a large price table: products with two supplier rows each and a
// markup at each of five sale points, read, written and saved. Beside it, in the same run, the
// floor: the same three queries on bare sqlite3 and the same cells (formulas with cached values,
// number formats, borders, shrink-to-fit, page set-up) written by libxlsxwriter.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/db/prod_attach.h"
#include "core/util/app_state.h"
#include "core/workbook/workbook.h"
#include "refdata/price_sheet.h"
#include "bench/support/sqlite_check.h"
#include "tests/support/db_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// These shape both the generated data and the item counts: 5000 products give 10,000 price rows
// and 25,000 markup rows, and SetItemsProcessed counts the price rows.
constexpr int kSuppliers = 2;
constexpr int kPoints = 5;

// Generates the two databases in a temporary folder, connects the program's own layer to them, and
// redirects settings and output there too. The connections, output folder and opener are
// process-wide, so one instance at a time may live. The destructor body runs before the member dir
// is destroyed, so the databases are released while their folder still exists.
struct Bases {
  QTemporaryDir dir;
  explicit Bases(int products) {
    settings::useFolder(dir.filePath(QStringLiteral("settings")));
    QString calc = QStringLiteral("INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 1), (2, 'кг', 0.001);\n");
    for (int j = 1; j <= kPoints; ++j)
      calc += QStringLiteral("INSERT INTO dt103 (ID, l1) VALUES (%1, 'Точка реализации номер %1');\n").arg(j);
    QString prod;
    for (int k = 1; k <= products; ++k) {
      prod += QStringLiteral("INSERT INTO dt010 (\"Код\", \"Имя2\") VALUES (%1, 'Продукт номер %1');\n").arg(k);
      // Supplier rows carry ID_Sel and markup rows ID_Real, both in dt102; the queries tell them
      // apart by which of the two is not null. For product 1, supplier 1 gets price 40 + 1 % 97 =
      // 41, markup 12.5 and unit 1 + 1 % 2 = 2 (кг), while supplier 2 gets unit 1 (г).
      for (int s = 1; s <= kSuppliers; ++s)
        calc += QStringLiteral("INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (%1, %2, %3, 12.5, %4);\n")
                    .arg(k).arg(s).arg(40 + k % 97).arg(1 + s % 2);
      // Sale point j gets a markup of 5 * j, so the five points carry 5, 10, 15, 20 and 25 percent
      // for every product.
      for (int j = 1; j <= kPoints; ++j)
        calc += QStringLiteral("INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (%1, %2, %3);\n").arg(k).arg(j).arg(5 * j);
    }
    db_fixture::makeBases(dir.path(), calc, prod);
    db_fixture::connectAll();
    Attach_Prod_Base();
    workbook::setOutputFolder(dir.filePath(QStringLiteral("out")));
    // Answers true without opening anything, so no outside viewer is started from inside the timed
    // loop.
    workbook::setOpener([](const QString&) { return true; });
  }
  ~Bases() {
    workbook::setOpener({});
    workbook::setOutputFolder(QString());
    DB_Reset();
  }
  QByteArray calcPath() const { return QFile::encodeName(dir.filePath(QStringLiteral("DB/db101.mdb"))); }
  QByteArray prodPath() const { return QFile::encodeName(dir.filePath(QStringLiteral("DB/db011.MDB"))); }
};

// Expects a live Bases and a status sink already set. Removing the output folder happens with the
// timer paused, so each pass starts without the files of the previous one and the deletion is not
// counted.
void runCommand(benchmark::State& state) {
  for (auto _ : state) {
    Show_All_Prod_White_Price();
    state.PauseTiming();
    QDir(workbook::outputFolder()).removeRecursively();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * kSuppliers);
}

// The status line a label that is never shown.
void BM_Show_All_Prod_White_Price(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)));
  QLabel status;
  // The sink holds a reference to a local label, so it has to be cleared before this function
  // returns.
  app_state::setStatusSink([&status](const QString& text) { status.setText(text); });
  runCommand(state);
  app_state::setStatusSink({});
}

// The status line in a shown main window, as a user has it: each text shown is painted.
void BM_Show_All_Prod_White_Price_Shown(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)));
  QMainWindow main;
  auto* status = new QLabel(&main);
  main.statusBar()->addWidget(status, 1);
  main.resize(1000, 700);
  main.show();
  // Handles the events queued by show() now, so that the window's first layout and painting do not
  // fall into the first timed pass.
  QApplication::processEvents();
  app_state::setStatusSink([status](const QString& text) { status->setText(text); });
  runCommand(state);
  app_state::setStatusSink({});
}

// ---- the floor ----

struct Text {
  // Null is kept apart from an empty string; a default-constructed Text or Num is null, which is
  // why the readers return {} for a missing value.
  bool null = true;
  std::string utf8;
};
struct Num {
  bool null = true;
  double v = 0;
};
struct FloorPrice {
  Num code;
  Text name;
  Num price, nac;
  Text unit;
};
struct FloorPoint {
  int id;
  Text name;
};
struct FloorMarkup {
  Num code, nac, id;
};
struct FloorRows {
  std::vector<FloorPrice> prices;
  std::vector<FloorPoint> points;
  std::vector<FloorMarkup> markups;
};

// The type is asked first because sqlite3_column_double turns NULL into 0, which would make a
// missing price look like a real zero.
Num numAt(sqlite3_stmt* st, int i) {
  if (sqlite3_column_type(st, i) == SQLITE_NULL) return {};
  return {false, sqlite3_column_double(st, i)};
}
// Copies the bytes out, because the engine's pointer is valid only until the statement is stepped
// or finalized. The NULL test also keeps a null pointer away from std::string.
Text textAt(sqlite3_stmt* st, int i) {
  if (sqlite3_column_type(st, i) == SQLITE_NULL) return {};
  return {false, std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                             static_cast<size_t>(sqlite3_column_bytes(st, i)))};
}

// Calls take once per row while that row is current; take must copy what it needs before
// returning. The loop ends on SQLITE_DONE or an error code, and check lets the first pass and ends
// the program on the second.
template <typename Take>
void query(sqlite3* db, const char* sql, Take take) {
  sqlite3_stmt* st = nullptr;
  bench::check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) take(st);
  bench::check(rc, db);
  sqlite3_finalize(st);
}

// Opens its own read-only connection on every call, so opening, attaching and closing are part of
// the floor's time, not just the three queries.
FloorRows readFloor(const Bases& bases) {
  sqlite3* db = nullptr;
  bench::check(sqlite3_open_v2(bases.calcPath().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
  sqlite3_stmt* attach = nullptr;
  bench::check(sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS prod", -1, &attach, nullptr), db);
  // prodPath() returns a temporary that is gone when this statement ends, before the step below,
  // so SQLITE_TRANSIENT is needed to make the engine take its own copy. Binding also spares
  // quoting the path inside the SQL.
  sqlite3_bind_text(attach, 1, bases.prodPath().constData(), -1, SQLITE_TRANSIENT);
  bench::check(sqlite3_step(attach), db);
  sqlite3_finalize(attach);
  FloorRows rows;
  // An inner join: a supplier row whose product or unit has no match yields no price row. The
  // order by product, then row ID, fixes the order of the sheet's rows.
  query(db,
        "SELECT K.KodProd, P.\"Имя2\", K.Price, K.Nac, E.Pref FROM \"dt102\" K, prod.\"dt010\" P, \"dt105\" E"
        " WHERE K.ID_Sel IS NOT NULL AND K.KodProd=P.\"Код\" AND K.EdI=E.ID ORDER BY K.KodProd, K.ID",
        [&](sqlite3_stmt* st) {
          rows.prices.push_back({numAt(st, 0), textAt(st, 1), numAt(st, 2), numAt(st, 3), textAt(st, 4)});
        });
  // Reads by position, so dt103 must keep ID as its first column and the name as its second.
  query(db, "SELECT * FROM \"dt103\" ORDER BY ID",
        [&](sqlite3_stmt* st) { rows.points.push_back({sqlite3_column_int(st, 0), textAt(st, 1)}); });
  // Ordered by row ID because writeFloor lets a later markup overwrite an earlier one for the same
  // product and point.
  query(db,
        "SELECT K.KodProd, P.l1, K.Nac, K.ID_Real FROM \"dt102\" K, \"dt103\" P"
        " WHERE K.ID_Real IS NOT NULL AND K.ID_Real=P.ID ORDER BY K.ID",
        [&](sqlite3_stmt* st) { rows.markups.push_back({numAt(st, 0), numAt(st, 2), numAt(st, 3)}); });
  sqlite3_close(db);
  return rows;
}

// Anything that is not a number, a text holding digits included, becomes null and ends up as a
// blank cell.
Num numOf(const Variant& v) { return v.isNumber() ? Num{false, v.numberRef()} : Num{}; }
Text textOf(const Variant& v) { return v.isBlank() ? Text{} : Text{false, v.toText().toStdString()}; }

// The rows the layer gets, as the floor holds them.
FloorRows floorOf(const price_sheet::Sheet_Rows& rows) {
  FloorRows out;
  for (const auto& p : rows.prices)
    out.prices.push_back({numOf(p.KodProd), textOf(p.Имя2), numOf(p.Price), numOf(p.Nac), textOf(p.Pref)});
  for (const auto& s : rows.points) out.points.push_back({s.ID, textOf(s.l1)});
  for (const auto& m : rows.markups) out.markups.push_back({numOf(m.KodProd), numOf(m.Nac), numOf(m.ID_Real)});
  return out;
}

// The cell formats of the sheet: one per combination of what a cell carries.
class Formats {
 public:
  // The formats belong to the workbook, which frees them in workbook_close; the cached pointers
  // must not be used after that.
  explicit Formats(lxw_workbook* wb) : wb_(wb) {}
  // edges: bit 0 left medium, 1 right medium, 2 top medium, 3 bottom medium, 4 top thin, 5 bottom thin
  lxw_format* get(bool number, bool shrink, bool bold, uint8_t align, int edges) {
    // Packs the whole combination into one integer: three flags in bits 0 to 2, align in bits 3 to
    // 7, edges from bit 8. An align above 31 would spill into the edges and make different formats
    // share a key.
    const int key = (number ? 1 : 0) | (shrink ? 2 : 0) | (bold ? 4 : 0) | (align << 3) | (edges << 8);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    lxw_format* f = workbook_add_format(wb_);
    if (number) format_set_num_format(f, "0.000");
    if (shrink) format_set_shrink(f);
    if (bold) format_set_bold(f);
    if (align) format_set_align(f, align);
    if (edges & 1) format_set_left(f, LXW_BORDER_MEDIUM);
    if (edges & 2) format_set_right(f, LXW_BORDER_MEDIUM);
    // Medium wins over thin when both bits are set for the same side, here and for the bottom
    // edge.
    if (edges & 4) format_set_top(f, LXW_BORDER_MEDIUM);
    else if (edges & 16) format_set_top(f, LXW_BORDER_THIN);
    if (edges & 8) format_set_bottom(f, LXW_BORDER_MEDIUM);
    else if (edges & 32) format_set_bottom(f, LXW_BORDER_THIN);
    cache_.emplace(key, f);
    return f;
  }

 private:
  lxw_workbook* wb_;
  std::unordered_map<int, lxw_format*> cache_;
};

// Writes the price sheet with libxlsxwriter as the layer writes it (A1 formulas with cached values).
void writeFloor(const FloorRows& rows, const char* path) {
  const int count = static_cast<int>(rows.prices.size());
  const int points = static_cast<int>(rows.points.size());
  // With three rows, first is 9 and last is 11. With none, last is 8 and coincides with the
  // header.
  const int header = 8, first = 9, last = first + count - 1;  // 0-based rows
  // Each sale point takes two columns from index 8 on, markup then price: five points end at 8 +
  // 10 - 1 = 17, column R.
  const int lastColumn = points > 0 ? 8 + 2 * points - 1 : 7;  // 0-based
  lxw_workbook* wb = workbook_new(path);
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  Formats formats(wb);
  const auto numberColumn = [&](int c) { return c == 2 || c == 6 || c >= 7; };
  // Builds the edge bits of one cell: a medium frame round the table and the header, thin lines
  // between data rows. With rows 9 to 11, row 9 gets a thin bottom, row 10 thin top and bottom,
  // and row 11 a thin top and a medium bottom. Row 9 has no thin top, since the header's medium
  // bottom already draws that line.
  const auto edgesOf = [&](int r, int c) {
    int e = 0;
    if (c == 0) e |= 1;
    if (c == lastColumn) e |= 2;
    if (r == header) e |= 4 | 8;
    if (r == last) e |= 8;
    if (r > first) e |= 16;
    if (r >= first && r < last) e |= 32;
    return e;
  };
  // For data cells; the header asks formats.get directly because it alone is bold and aligned.
  // Only the name column below the header shrinks to fit.
  const auto fmt = [&](int r, int c) {
    return formats.get(numberColumn(c), r > header && c == 1, false, 0, edgesOf(r, c));
  };

  const double widths[] = {14, 30, 11, 5, 3.5, 9, 12, 17};
  for (int c = 0; c <= 7; ++c)
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c],
                         numberColumn(c) ? formats.get(true, false, false, 0, 0) : nullptr);
  for (int j = 0; j < points; ++j) {
    // Half the name's length, since the name spreads over two columns. The length is taken from a
    // QString because Cyrillic letters are two bytes each in UTF-8. "Точка реализации номер 1" has
    // 24 characters, giving 24 / 2 + 1 = 13, within the limits 12 and 30.
    const double half = std::clamp(std::ceil(QString::fromStdString(rows.points[static_cast<size_t>(j)].name.utf8).size() / 2.0) + 1, 12.0, 30.0);
    worksheet_set_column(ws, static_cast<lxw_col_t>(8 + 2 * j), static_cast<lxw_col_t>(9 + 2 * j), half,
                         formats.get(true, false, false, 0, 0));
  }

  const char* headers[] = {"Код продукта", "Наименование", "Цена", nullptr, nullptr, "Ед.изм.", "Наценка, %",
                           "Цена с наценкой"};
  for (int c = 0; c <= lastColumn; ++c) {
    // Centring across a selection shows the name over both columns of its point without merging;
    // it needs the right-hand cell to be blank and to carry the same alignment, hence the
    // formatted blank written below.
    const bool named = c > 7 && !rows.points[static_cast<size_t>((c - 8) / 2)].name.utf8.empty();
    lxw_format* f = formats.get(numberColumn(c), false, true, named ? LXW_ALIGN_CENTER_ACROSS : LXW_ALIGN_CENTER,
                                edgesOf(header, c));
    const char* text = c <= 7 ? headers[c] : (c % 2 == 0 ? rows.points[static_cast<size_t>((c - 8) / 2)].name.utf8.c_str() : nullptr);
    if (text && *text) worksheet_write_string(ws, header, static_cast<lxw_col_t>(c), text, f);
    else worksheet_write_blank(ws, header, static_cast<lxw_col_t>(c), f);
  }

  // Maps a product code to its row indices. A product has one row per supplier, so a markup found
  // by code has to reach several rows.
  std::unordered_map<long long, std::vector<int>> rowsOf;
  std::vector<double> withNac(static_cast<size_t>(count));
  char formula[96];
  const auto number = [&](int r, int c, const Num& v) {
    if (v.null) worksheet_write_blank(ws, r, static_cast<lxw_col_t>(c), fmt(r, c));
    else worksheet_write_number(ws, r, static_cast<lxw_col_t>(c), v.v, fmt(r, c));
  };
  const auto text = [&](int r, int c, const Text& v) {
    if (v.null || v.utf8.empty()) worksheet_write_blank(ws, r, static_cast<lxw_col_t>(c), fmt(r, c));
    else worksheet_write_string(ws, r, static_cast<lxw_col_t>(c), v.utf8.c_str(), fmt(r, c));
  };
  for (int i = 0; i < count; ++i) {
    const FloorPrice& p = rows.prices[static_cast<size_t>(i)];
    const int r = first + i;
    number(r, 0, p.code);
    text(r, 1, p.name);
    number(r, 2, p.price);
    worksheet_write_string(ws, r, 3, "руб.", fmt(r, 3));
    worksheet_write_string(ws, r, 4, "за", fmt(r, 4));
    text(r, 5, p.unit);
    number(r, 6, p.nac);
    // A null price or markup counts as 0, as a blank cell does in the formula, so the cached value
    // agrees with it. Price 41 with markup 12.5 gives 41 * 112.5 / 100 = 46.125.
    const double v = (p.price.null ? 0 : p.price.v) * (100 + (p.nac.null ? 0 : p.nac.v)) / 100;
    withNac[static_cast<size_t>(i)] = v;
    // Formulas use 1-based rows: the first data row, r = 9, yields "=C10*(100+G10)/100".
    std::snprintf(formula, sizeof formula, "=C%d*(100+G%d)/100", r + 1, r + 1);
    worksheet_write_formula_num(ws, r, 7, formula, fmt(r, 7), v);
    if (!p.code.null) rowsOf[static_cast<long long>(p.code.v)].push_back(i);
  }
  // The last markup of a (product, sale point) pair wins, as on the sheet.
  std::map<std::pair<int, int>, Num> cells;  // (row index, point) -> markup
  // Markups without a code or point, or for a product that has no price row, are dropped. A null
  // markup value is still stored, and replaces an earlier one.
  for (const FloorMarkup& m : rows.markups) {
    if (m.code.null || m.id.null) continue;
    const auto found = rowsOf.find(static_cast<long long>(m.code.v));
    if (found == rowsOf.end()) continue;
    for (int j = 0; j < points; ++j)
      if (rows.points[static_cast<size_t>(j)].id == static_cast<int>(m.id.v))
        for (int i : found->second) cells[{i, j}] = m.nac;
  }
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < points; ++j) {
      const int r = first + i, c = 8 + 2 * j;
      const auto found = cells.find({i, j});
      // No markup for this pair: both cells are still written as formatted blanks, because
      // otherwise the grid lines would have gaps there.
      if (found == cells.end()) {
        worksheet_write_blank(ws, r, static_cast<lxw_col_t>(c), fmt(r, c));
        worksheet_write_blank(ws, r, static_cast<lxw_col_t>(c + 1), fmt(r, c + 1));
        continue;
      }
      number(r, c, found->second);
      char col[4], nacCol[4];
      lxw_col_to_name(col, 7, 0);
      lxw_col_to_name(nacCol, static_cast<lxw_col_t>(c), 0);
      // Builds on the marked-up price in column H, not on the supplier's price. For the first row
      // and point this is "=H10*(100+I10)/100" in column J, with cached value 46.125 * 105 / 100 =
      // 48.43125.
      std::snprintf(formula, sizeof formula, "=%s%d*(100+%s%d)/100", col, r + 1, nacCol, r + 1);
      const double nac = found->second.null ? 0 : found->second.v;
      worksheet_write_formula_num(ws, r, static_cast<lxw_col_t>(c + 1), formula, fmt(r, c + 1),
                                  withNac[static_cast<size_t>(i)] * (100 + nac) / 100);
    }

  worksheet_set_landscape(ws);
  // One page wide and as many pages tall as the rows need; the header row is repeated on each.
  worksheet_fit_to_pages(ws, 1, 0);
  worksheet_print_area(ws, header, 0, static_cast<lxw_row_t>(std::max(last, header)), static_cast<lxw_col_t>(lastColumn));
  worksheet_repeat_rows(ws, header, header);
  // The file is assembled and written here, so this call is a real part of the measured time and
  // the place where a write failure shows.
  if (workbook_close(wb) != LXW_NO_ERROR) {
    std::fprintf(stderr, "libxlsxwriter failed\n");
    std::exit(1);
  }
}

// The floor of the whole command: the three queries on bare sqlite3 and libxlsxwriter.
void BM_PriceSheetFloor(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)));
  const QByteArray path = QFile::encodeName(bases.dir.filePath(QStringLiteral("floor.xlsx")));
  // Each pass reads and writes afresh over the same path; the size counter below therefore
  // describes the last file written.
  for (auto _ : state) writeFloor(readFloor(bases), path.constData());
  state.SetItemsProcessed(state.iterations() * state.range(0) * kSuppliers);
  state.counters["bytes"] = static_cast<double>(QFile(QFile::decodeName(path)).size());
}

// The sheet's write and save alone, from rows read once: the layer, then libxlsxwriter.
void BM_PriceSheetLayerWrite(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)));
  // Read before the loop, so neither the queries nor the conversion of their values enters the
  // write time.
  const auto rows = price_sheet::Read_Sheet_Rows();
  if (!rows) {
    state.SkipWithError("no rows");
    return;
  }
  const QString path = bases.dir.filePath(QStringLiteral("layer.xlsx"));
  for (auto _ : state) {
    auto wb = workbook::Workbook::blank();
    price_sheet::Write_Sheet(*wb, *rows);
    wb->saveAs(path);
  }
  state.counters["bytes"] = static_cast<double>(QFile(path).size());
}

void BM_PriceSheetXlsxwriterWrite(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)));
  const auto rows = price_sheet::Read_Sheet_Rows();
  if (!rows) {
    state.SkipWithError("no rows");
    return;
  }
  // Converted outside the loop; both write benchmarks thus start from the same rows, and this one
  // is not charged for the change of types.
  const FloorRows floor = floorOf(*rows);
  const QByteArray path = QFile::encodeName(bases.dir.filePath(QStringLiteral("floor.xlsx")));
  for (auto _ : state) writeFloor(floor, path.constData());
  state.counters["bytes"] = static_cast<double>(QFile(QFile::decodeName(path)).size());
}

// Each size beside its floor, so that both run after the same work (a run of 20,000 products
// leaves the heap larger, which slows a small run after it).
void sized(benchmark::internal::Benchmark* b, int products) {
  b->Arg(products)->Unit(benchmark::kMillisecond)->Iterations(5);
}
BENCHMARK(BM_Show_All_Prod_White_Price)->Apply([](auto* b) { sized(b, 5000); });
BENCHMARK(BM_Show_All_Prod_White_Price_Shown)->Apply([](auto* b) { sized(b, 5000); });
BENCHMARK(BM_PriceSheetFloor)->Apply([](auto* b) { sized(b, 5000); });
// Registered a second time rather than given a second Arg above: the sizes of one registration run
// one after another, which would separate a size from its floor.
BENCHMARK(BM_Show_All_Prod_White_Price_Shown)->Apply([](auto* b) { sized(b, 20000); });
BENCHMARK(BM_PriceSheetFloor)->Apply([](auto* b) { sized(b, 20000); });
BENCHMARK(BM_PriceSheetLayerWrite)->Apply([](auto* b) { sized(b, 5000); });
BENCHMARK(BM_PriceSheetXlsxwriterWrite)->Apply([](auto* b) { sized(b, 5000); });
BENCHMARK(BM_PriceSheetLayerWrite)->Apply([](auto* b) { sized(b, 20000); });
BENCHMARK(BM_PriceSheetXlsxwriterWrite)->Apply([](auto* b) { sized(b, 20000); });

}  // namespace
