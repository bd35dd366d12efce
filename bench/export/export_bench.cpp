// A costing card of a 30-line dish written and saved, and the menu of a 30-dish variant, from the
// shipped templates into a temporary output folder.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "core/workbook/workbook.h"
#include "menu/export_card.h"
#include "menu/export_menu.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// Fills a Menu_Model with invented dishes and times Preview_Calc and Preview_Menu as they write
// workbooks from it. main points the settings, templates and output at a temporary folder and
// replaces the dialogs and the opener, so a run needs nobody at the screen. Both loops empty the
// output after every 50 exports with the timer paused, which keeps the files from piling up.
QTemporaryDir* g_dir = nullptr;

// The new entry's ID, read as a number, is the key of its line collection in Dish_Instances.
void addDish(Menu_Model& menu, int32_t v, int n, int lines) {
  const QString name = QStringLiteral("Блюдо %1").arg(n);
  const auto entry = menu.Add_Dish_Entry(v, name, QStringLiteral("150/50"));
  entry->SV = 10;
  const int32_t k = entry->ID.toInt();
  for (int j = 1; j <= lines; ++j) {
    const auto line = menu.Dish_Instances(k)->Add()->clsProds();
    line->FullName = QStringLiteral("Продукт номер %1").arg(j);
    line->Brutto = 0.01 * j;
    line->Netto = 0.009 * j;
    line->En = 0.37 * j;
    line->NameND = name;
    line->out = QStringLiteral("150/50");
    // Spreads the dishes over four base names; dish 5 gets the same as dish 1.
    line->ID = QStringLiteral("База %1").arg(n % 4);
    line->Num_Norm = QStringLiteral("12");
    line->Num_In_Base = QStringLiteral("3");
    line->ID_Prod = QStringLiteral("07.03.2024 10:15:00");
    line->ID_Price = QStringLiteral("05.03.2024 09:00:00");
  }
}

// Removes the folder itself, not just its files, so the next export has to find it missing and
// make it again.
void clearOutput() {
  QDir out(workbook::outputFolder());
  out.removeRecursively();
}

void BM_CostingCard30Lines(benchmark::State& state) {
  Menu_Model menu;
  menu.Clear_Menu({QStringLiteral("Обед")});
  addDish(menu, 1, 1, 30);
  Start_Excel();
  int n = 0;
  for (auto _ : state) {
    if (!Preview_Calc(menu, 1, QDate(2024, 3, 20), 10, QStringLiteral("54-1"))) state.SkipWithError("no card");
    // Counted before the test, so the first clearing follows the 50th export.
    if (++n % 50 == 0) {
      state.PauseTiming();
      Start_Excel();  // drop the session's saved books
      clearOutput();
      state.ResumeTiming();
    }
  }
  clearOutput();
}
BENCHMARK(BM_CostingCard30Lines)->Unit(benchmark::kMillisecond);

void BM_MenuOf30Dishes(benchmark::State& state) {
  Menu_Model menu;
  menu.Clear_Menu({QStringLiteral("Обед")});
  // 30 dishes of 10 lines, 300 lines in all.
  for (int i = 1; i <= 30; ++i) addDish(menu, 1, i, 10);
  int n = 0;
  for (auto _ : state) {
    Preview_Menu(menu, nullptr, QDate(2024, 3, 20), QString());
    if (++n % 50 == 0) {
      state.PauseTiming();
      clearOutput();
      state.ResumeTiming();
    }
  }
  clearOutput();
}
BENCHMARK(BM_MenuOf30Dishes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication, which reads it when constructed; a platform already chosen in the
  // environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  g_dir = &dir;
  settings::useFolder(dir.path() + QStringLiteral("/settings"));
  dlg::testing::enable([](const dlg::Shown& s) {
    std::fprintf(stderr, "unexpected dialog: %s\n", s.text.toUtf8().constData());
    std::exit(1);
  });
  Data_Folder = dir.path();
  Templates_Folder = QStringLiteral("Шаблоны");
  // QFile::copy does not create folders, so the target must exist first.
  QDir().mkpath(dir.path() + QStringLiteral("/Шаблоны"));
  for (const char* name : {"calc.xltx", "menucalc.xltx"}) {
    const QString from = QStringLiteral(VELTARO_DATA_DIR "/Шаблоны/") + QString::fromLatin1(name);
    if (!QFile::copy(from, config::templatePath(QString::fromLatin1(name)))) {
      std::fprintf(stderr, "no template %s (build veltaro_templates first)\n", from.toUtf8().constData());
      return 1;
    }
  }
  workbook::setOutputFolder(dir.path() + QStringLiteral("/out"));
  // Reports success without opening the saved file.
  workbook::setOpener([](const QString&) { return true; });
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  settings::useFolder(QString());
  return 0;
}
