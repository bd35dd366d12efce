// A 10,000 x 8 sheet of numbers and texts written to a blank workbook and saved, beside the same
// cells written by libxlsxwriter in the same run.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "core/workbook/workbook.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 8;

// Column c of row r: numbers in the even columns, texts in the odd ones.
double numberAt(int r, int c) { return r * 1.25 + c / 7.0; }

// Built on the first call and shared by both benchmarks, which fetch it before their timed loops,
// so making the texts is in neither figure. Index 0 holds the text of sheet row 1.
const std::vector<QString>& texts() {
  static std::vector<QString> t = [] {
    std::vector<QString> v;
    v.reserve(kRows);
    for (int r = 0; r < kRows; ++r) v.push_back(QStringLiteral("Продукт номер %1, кг").arg(r));
    return v;
  }();
  return t;
}

void BM_LayerWriteAndSave(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("layer.xlsx"));
  const auto& t = texts();
  for (auto _ : state) {
    auto wb = workbook::Workbook::blank();
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kColumns; ++c) {
        // Rows and columns count from 1 here: cell(1, 1) gets t[0], cell(1, 2) gets 1.25 + 2 /
        // 7.0, about 1.536.
        if (c % 2 == 0) wb->cell(r, c).setNumber(numberAt(r, c));
        else wb->cell(r, c).setText(t[static_cast<size_t>(r - 1)]);
      }
    wb->saveAs(path);
  }
  // Taken before dir goes out of scope, which removes the folder and the file of the last
  // iteration with it.
  state.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(BM_LayerWriteAndSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_XlsxwriterWriteAndSave(benchmark::State& state) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("xlsxwriter.xlsx")));
  std::vector<QByteArray> utf8;
  // Converted ahead of the loop, so this figure holds no UTF-8 conversion by the caller.
  for (const QString& s : texts()) utf8.push_back(s.toUtf8());
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(path.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        // libxlsxwriter counts from 0; the + 1 on row and column gives each cell the same value as
        // in the layer's sheet.
        if ((c + 1) % 2 == 0) worksheet_write_number(ws, r, static_cast<lxw_col_t>(c), numberAt(r + 1, c + 1), nullptr);
        else worksheet_write_string(ws, r, static_cast<lxw_col_t>(c), utf8[static_cast<size_t>(r)].constData(), nullptr);
      }
    // The file is written in this call, which also frees wb, so it belongs inside the timed loop.
    if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  state.counters["bytes"] = static_cast<double>(QFile(QFile::decodeName(path)).size());
}
BENCHMARK(BM_XlsxwriterWriteAndSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
