// The menu window's heavy paths: adding dishes of a large recipe base one by one (nutrients on,
// registered, every line priced and seasonally corrected), adding a whole base through the
// window, and rebuilding the menu tree.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "menu/add_dish.h"
#include "menu/frm_menu.h"
#include "menu/menu_tree.h"
#include "tests/support/db_fixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

constexpr int kDishes = 2000;
constexpr int kRowsPerDish = 30;  // a header and 29 products: 60,000 rows
constexpr int kProducts = 400;

QString dishName(int i) { return QStringLiteral("Блюдо %1").arg(i, 4, 10, QLatin1Char('0')); }

// A full nutrient list of 98 elements with "." decimals.
QByteArray nutrientList(int seed) {
  QByteArray list;
  for (int e = 0; e < 98; ++e) {
    if (e) list += "<Str>";
    list += QByteArray::number((seed * 7 + e * 13) % 50) + "." + QByteArray::number(e % 10);
  }
  return list;
}

// The three bases in a temporary folder: priced products (one in five seasonal), one recipe base
// of kDishes dishes of kRowsPerDish rows each.
struct Bases {
  QTemporaryDir dir;
  Bases() {
    settings::useFolder(dir.filePath(QStringLiteral("settings")));

    QByteArray prod;
    for (int k = 1; k <= kProducts; ++k)
      prod += QStringLiteral("INSERT INTO dt010 (\"Код\", \"Имя\", \"Имя2\", l72, \"Потери1\", \"Потери2\", \"Потери3\", "
                             "\"Потери4\", \"Потери5\", \"Потери6\", \"Потери7\", \"Потери8\", \"Потери9\", \"Потери10\", "
                             "\"Потери11\", \"Потери12\") VALUES (%1, 'Прод %1', 'Продукт %1', %2, 80, 80, 80, 80, 85, 85, "
                             "90, 90, 90, 85, 80, 80);\n")
                  .arg(k)
                  .arg(k % 5 == 0 ? 1 : 0)
                  .toUtf8();

    QByteArray calc = "DELETE FROM dt105; INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 0.001), (2, 'кг', 1);\n";
    calc += "INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая'), (2, 'Кафе');\n";
    for (int k = 1; k <= kProducts; ++k) {
      calc += QStringLiteral("INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (%1, 1, %2, 10, 1);\n")
                  .arg(k)
                  .arg(50 + k % 97)
                  .toUtf8();
      calc += QStringLiteral("INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (%1, 1, 20);\n").arg(k).toUtf8();
    }

    QByteArray dish = db_fixture::recipeTableSql(QStringLiteral("big")).toUtf8();
    dish += "INSERT INTO Base_ID (BD_Table, BD_Name) VALUES ('big', 'Большая база');\n";
    for (int i = 1; i <= kDishes; ++i) {
      const QByteArray name = dishName(i).toUtf8();
      dish += "INSERT INTO big (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21, l23) VALUES ('" + name +
              "', '150/50', '" + QByteArray::number(i) + "', '0', '0', 'bld0001', '200', '200', '" + name + "', '" +
              name + "', '" + nutrientList(i) + "');\n";
      for (int j = 1; j < kRowsPerDish; ++j) {
        const int code = (i * 31 + j * 17) % kProducts + 1;
        dish += "INSERT INTO big (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21, l23) VALUES ('" + name + "', '10', '" +
                QByteArray::number(i) + "', 'bld0001', '" + QByteArray::number(code) + "', 'pro" +
                QByteArray::number(j).rightJustified(4, '0') + "', '" + QByteArray::number(10 + j) + ".5', '" +
                QByteArray::number(8 + j) + ".25', 'Прод', 'Продукт " + QByteArray::number(code) + "', '" +
                nutrientList(code) + "');\n";
      }
    }
    // Each file is built in one transaction.
    db_fixture::makeBases(dir.path(), QString::fromUtf8(calc), QString::fromUtf8(prod), QString::fromUtf8(dish));

    config::reset();
    Load_Paths();
    Init_Field_Names();
    Load_Menu_Names();
    Data_Folder = dir.path();
    db_fixture::connectAll();
    Reg_Save(15, QStringLiteral("bShowHSMenu"), QStringLiteral("1"));
    // Nothing in these dishes asks; any box would be a fault of the benchmark's data.
    dlg::testing::enable([](const dlg::Shown& s) {
      std::fprintf(stderr, "unexpected box: %s\n", s.text.toUtf8().constData());
    });
  }
  ~Bases() { DB_Reset(); }
};

Bases& bases() {
  static Bases b;
  return b;
}

// One dish per iteration, the dishes of the base in turn, all into one menu (nutrients on,
// registered): the per-dish time.
void BM_Add_Bludo_To_Menu(benchmark::State& state) {
  bases();
  Menu_Model model;
  model.Clear_Menu(Menu_Names);
  int i = 0;
  for (auto _ : state) {
    QString output = QStringLiteral("300");
    const bool added = Add_Bludo_To_Menu(model, dishName(i % kDishes + 1), QStringLiteral("big"), output, 1, 1, true);
    if (!added) state.SkipWithError("dish not added");
    ++i;
  }
  state.counters["dishes"] = i;
}
BENCHMARK(BM_Add_Bludo_To_Menu)->Iterations(kDishes)->Unit(benchmark::kMillisecond);

// Rebuilding the menu tree of n dishes (29 lines each).
void BM_Generate_Tree_Menu(benchmark::State& state) {
  bases();
  const int n = static_cast<int>(state.range(0));
  Menu_Model model;
  model.Clear_Menu(Menu_Names);
  for (int i = 1; i <= n; ++i) {
    QString output = QStringLiteral("0");
    Add_Bludo_To_Menu(model, dishName(i), QStringLiteral("big"), output, 1 + i % 3, 1, false);
  }
  Menu_Tree_State treeState;
  QTreeWidget tree;
  tree.resize(400, 600);
  tree.show();
  for (auto _ : state) {
    Generate_Tree_Menu(&tree, model, treeState);
    benchmark::DoNotOptimize(tree.topLevelItemCount());
  }
  state.counters["nodes"] = static_cast<double>(n) * kRowsPerDish;
}
BENCHMARK(BM_Generate_Tree_Menu)->Arg(300)->Unit(benchmark::kMillisecond);

// The whole base through the window: the base chosen in the left tree, ">" pressed; every dish
// is added and the menu tree rebuilt once at the end.
void BM_Add_Whole_Base_Through_Window(benchmark::State& state) {
  bases();
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<frmMenu>();
    window->resize(900, 600);
    window->show();
    QTreeWidgetItem* base = window->trvBl->topLevelItem(0)->child(0);
    window->trvBl->setCurrentItem(base);
    state.ResumeTiming();
    window->cmdAdd_Click();
    state.PauseTiming();
    if (window->model().Dish_Count() != kDishes) state.SkipWithError("not every dish was added");
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Add_Whole_Base_Through_Window)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
