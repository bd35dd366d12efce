// The product price sheet of a large price table: 5,000 products with two supplier rows each and
// a markup at each of five sale points, read, written and saved; the status line a real label.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/db/prod_attach.h"
#include "core/util/app_state.h"
#include "core/workbook/workbook.h"
#include "refdata/price_sheet.h"
#include "tests/support/db_fixture.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// Fills temporary databases with products, supplier prices and sale-point markups, then times
// building the price sheet from them. While a Bases lives, sheets go to a folder inside its
// temporary directory and the opener is a stub that opens nothing; its destructor undoes both and
// resets the databases. The benchmark removes the output between runs.
struct Bases {
  QTemporaryDir dir;
  Bases(int products, int suppliers, int points) {
    settings::useFolder(dir.filePath(QStringLiteral("settings")));
    QString calc = QStringLiteral("INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 1), (2, 'кг', 0.001);\n");
    for (int j = 1; j <= points; ++j)
      calc += QStringLiteral("INSERT INTO dt103 (ID, l1) VALUES (%1, 'Точка реализации номер %1');\n").arg(j);
    QString prod;
    for (int k = 1; k <= products; ++k) {
      prod += QStringLiteral("INSERT INTO dt010 (\"Код\", \"Имя2\") VALUES (%1, 'Продукт номер %1');\n").arg(k);
      // The unit alternates by supplier: s = 1 gets unit 2, s = 2 gets unit 1. Prices run from 40
      // to 136, as k % 97 is at most 96.
      for (int s = 1; s <= suppliers; ++s)
        calc += QStringLiteral("INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (%1, %2, %3, 12.5, %4);\n")
                    .arg(k).arg(s).arg(40 + k % 97).arg(1 + s % 2);
      for (int j = 1; j <= points; ++j)
        calc += QStringLiteral("INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (%1, %2, %3);\n").arg(k).arg(j).arg(5 * j);
    }
    db_fixture::makeBases(dir.path(), calc, prod);
    db_fixture::connectAll();
    Attach_Prod_Base();
    workbook::setOutputFolder(dir.filePath(QStringLiteral("out")));
    workbook::setOpener([](const QString&) { return true; });
  }
  ~Bases() {
    workbook::setOpener({});
    workbook::setOutputFolder(QString());
    DB_Reset();
  }
};

void BM_Show_All_Prod_White_Price(benchmark::State& state) {
  Bases bases(static_cast<int>(state.range(0)), 2, 5);
  QLabel status;
  app_state::setStatusSink([&status](const QString& text) { status.setText(text); });
  for (auto _ : state) {
    Show_All_Prod_White_Price();
    // Removing the written output is kept out of the measured time, and the next run starts
    // without the earlier files.
    state.PauseTiming();
    QDir(workbook::outputFolder()).removeRecursively();
    state.ResumeTiming();
  }
  // The sink holds a reference to the local label, so it has to be replaced before the label is
  // destroyed.
  app_state::setStatusSink({});
  // Items are supplier rows; the 2 must match the supplier count given to Bases above. 5000
  // products make 10,000 items a run.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_Show_All_Prod_White_Price)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
