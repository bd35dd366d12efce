// The menu window's heavy paths, each beside its floor in the same run:
// - adding one dish of a large recipe base (nutrients on, registered, every line priced and
//   seasonally corrected) beside the same SQL on bare prepared statements, with the same read
//   transactions and the same one committed register transaction, on a copy of the same files;
// - the same add with a register of 100,000 rows beside an empty register;
// - rebuilding the menu tree after an add at 300, 1,000 and 3,000 dishes, and its first rebuild
//   (every node made) beside the same nodes made with bare Qt;
// - adding a whole base through the window; colBludo::Add.
// Figures and floors alternate within each iteration, so a busy machine slows both alike; the
// counters are the figures to read (wall time; "cpu" counters are the thread's CPU time).
#include "bench/support/sqlite_cells.h"
#include "bench/support/sqlite_check.h"
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "menu/add_dish.h"
#include "menu/frm_menu.h"
#include "menu/menu_tree.h"
#include "menu/node_keys.h"
#include "tests/support/db_fixture.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kDishes = 2000;
constexpr int kRowsPerDish = 30;  // a header and 29 products: 60,000 rows
constexpr int kProducts = 400;
constexpr int kRegisterRows = 100000;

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

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

// A copy of the three files of one folder into another.
void copyBases(const QString& from, const QString& to) {
  QDir().mkpath(to + "/DB");
  for (const char* file : {"db101.mdb", "db011.MDB", "bl_base.mdb"})
    if (!QFile::copy(from + "/DB/" + file, to + "/DB/" + file)) fail("cannot copy the bases");
}

// The bases in a temporary folder: priced products (one in five seasonal), one recipe base of
// kDishes dishes of kRowsPerDish rows each; copies for the floor and for the large register.
struct Bases {
  QTemporaryDir dir;
  QString main, floor, emptyRegister, largeRegister;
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
    main = dir.filePath("main");
    // Each file is built in one transaction.
    db_fixture::makeBases(main, QString::fromUtf8(calc), QString::fromUtf8(prod), QString::fromUtf8(dish));
    floor = dir.filePath("floor");
    emptyRegister = dir.filePath("empty");
    largeRegister = dir.filePath("large");
    copyBases(main, floor);
    copyBases(main, emptyRegister);
    copyBases(main, largeRegister);
    // Years of costings: every dish of the base has 50 earlier costings on its card.
    db_fixture::execSql(largeRegister + "/DB/db101.mdb",
                        QStringLiteral("BEGIN; INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\", \"Дата\", \"Имя_Карты\", "
                                       "\"Код_Калькуляции\") WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                       "WHERE i < %1) SELECT i % %2 + 1, strftime('%Y-%m-%dT%H:%M:%S', '2015-01-01', '+' || i "
                                       "|| ' hours'), printf('Блюдо %04d', i % %2 + 1), i / %2 + 1 FROM n; COMMIT;")
                            .arg(kRegisterRows - 1)
                            .arg(kDishes));

    config::reset();
    Load_Paths();
    Init_Field_Names();
    Load_Menu_Names();
    use(main);
    Reg_Save(15, QStringLiteral("bShowHSMenu"), QStringLiteral("1"));
    // Nothing in these dishes asks; any box would be a fault of the benchmark's data.
    dlg::testing::enable([](const dlg::Shown& s) {
      std::fprintf(stderr, "unexpected box: %s\n", s.text.toUtf8().constData());
      std::exit(1);
    });
  }
  ~Bases() { DB_Reset(); }
  // The three connections on the bases of one folder.
  static void use(const QString& folder) {
    Data_Folder = folder;
    db_fixture::connectAll();
  }
};

Bases& bases() {
  static Bases b;
  return b;
}

using Clock = std::chrono::steady_clock;

double threadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and CPU time of the work done between start() and stop(), summed.
struct Stopwatch {
  double wall = 0, cpu = 0;
  Clock::time_point w0;
  double c0 = 0;
  void start() {
    w0 = Clock::now();
    c0 = threadCpu();
  }
  void stop() {
    cpu += threadCpu() - c0;
    wall += std::chrono::duration<double>(Clock::now() - w0).count();
  }
};

// ---------------------------------------------------------------------------------------------
// The floor of one dish add: the SQL the add runs, on bare statements prepared once, every
// value read as a caller needs it (texts as QString), nothing computed.

using bench::check;

constexpr auto value = bench::readCell<true>;

struct Bare {
  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> statements;
  explicit Bare(const QString& path) {
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
    sqlite3_busy_timeout(db, 2000);
  }
  ~Bare() {
    for (auto* st : statements) sqlite3_finalize(st);
    sqlite3_close(db);
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr), db);
    statements.push_back(st);
    return st;
  }
  void exec(sqlite3_stmt* st) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    check(rc, db);
    sqlite3_reset(st);
  }
  // Steps through every row, reading every column; the number of rows.
  int rows(sqlite3_stmt* st, double& sum) {
    int n = 0, rc;
    const int columns = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      ++n;
      for (int i = 0; i < columns; ++i) sum += value(st, i);
    }
    check(rc, db);
    return n;
  }
};

void bindText(sqlite3_stmt* st, int i, const QByteArray& text) {
  sqlite3_bind_text(st, i, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

class Bare_Add {
 public:
  explicit Bare_Add(const QString& folder)
      : calc_(folder + "/DB/db101.mdb"), prod_(folder + "/DB/db011.MDB"), dish_(folder + "/DB/bl_base.mdb") {
    header_ = dish_.prepare("SELECT l1, l3, l2 FROM \"big\" WHERE l1 = ? AND l2 <> '' AND l13 = '0' ORDER BY rowid");
    table_ = dish_.prepare("SELECT 1 FROM main.sqlite_master WHERE type='table' AND name=?");
    recipe_ = dish_.prepare("SELECT * FROM \"big\" WHERE \"l1\" = ? ORDER BY rowid");
    products_ = dish_.prepare(
        "SELECT l2, l3, l14, l16, l17, l18, l20, l21 FROM \"big\" WHERE l1 = ? AND l15 LIKE ? ORDER BY rowid");
    catalogue_ = dish_.prepare("SELECT * FROM \"Base_ID\"");
    price_ = calc_.prepare("SELECT Price AS Price, Nac AS Nac, EdI AS EdI FROM \"dt102\" WHERE  KodProd = ? AND ID_Sel > 0");
    unit_ = calc_.prepare("SELECT Koef AS Koef  FROM \"dt105\" WHERE ID = ?");
    real_ = calc_.prepare("SELECT Nac AS Nac FROM \"dt102\" WHERE  ID_Real = ? AND KodProd = ?");
    card_ = calc_.prepare("SELECT * FROM \"Реестр_Калькуляций\" WHERE Имя_Карты = ? ORDER BY Дата, Код");
    max_ = calc_.prepare("SELECT MAX(Код_Карты) AS Expr1000 FROM \"Реестр_Калькуляций\"");
    insert_ = calc_.prepare(
        "INSERT INTO \"Реестр_Калькуляций\" (Имя_Карты, Дата, Код_Карты, Код_Калькуляции) VALUES (?, ?, ?, ?)");
    row_ = calc_.prepare("SELECT * FROM \"Реестр_Калькуляций\" WHERE rowid = ?");
    seasonal_ = prod_.prepare("SELECT * FROM \"dt010\" WHERE \"Код\" = ? ORDER BY rowid LIMIT 1");
    for (Bare* b : {&calc_, &prod_, &dish_}) {
      begin_.push_back(b->prepare("BEGIN"));
      commit_.push_back(b->prepare("COMMIT"));
    }
    immediate_ = calc_.prepare("BEGIN IMMEDIATE");
  }

  double add(const QString& name) {
    const QByteArray n = name.toUtf8();
    double sum = 0;
    beginAll();
    bindText(header_, 1, n);
    dish_.rows(header_, sum);
    sqlite3_reset(header_);
    bindText(table_, 1, "big");
    dish_.rows(table_, sum);
    sqlite3_reset(table_);
    bindText(recipe_, 1, n);
    dish_.rows(recipe_, sum);
    sqlite3_reset(recipe_);
    bindText(products_, 1, n);
    bindText(products_, 2, "pro%");
    std::vector<int> codes;
    int rc;
    while ((rc = sqlite3_step(products_)) == SQLITE_ROW) {
      for (int i = 0; i < 8; ++i) sum += value(products_, i);
      codes.push_back(sqlite3_column_int(products_, 2));
    }
    check(rc, dish_.db);
    sqlite3_reset(products_);
    for (int code : codes) {
      sqlite3_bind_int(price_, 1, code);
      int edi = 0;
      while ((rc = sqlite3_step(price_)) == SQLITE_ROW) {
        for (int i = 0; i < 3; ++i) sum += value(price_, i);
        edi = sqlite3_column_int(price_, 2);
      }
      sqlite3_reset(price_);
      sqlite3_bind_int(unit_, 1, edi);
      calc_.rows(unit_, sum);
      sqlite3_reset(unit_);
      sqlite3_bind_int(real_, 1, 1);
      sqlite3_bind_int(real_, 2, code);
      calc_.rows(real_, sum);
      sqlite3_reset(real_);
    }
    dish_.rows(catalogue_, sum);
    sqlite3_reset(catalogue_);
    for (int code : codes) {
      sqlite3_bind_int(seasonal_, 1, code);
      prod_.rows(seasonal_, sum);
      sqlite3_reset(seasonal_);
    }
    commitAll();

    calc_.exec(immediate_);
    bindText(card_, 1, n);
    const int earlier = calc_.rows(card_, sum);
    sqlite3_reset(card_);
    if (earlier == 0) {
      calc_.rows(max_, sum);
      sqlite3_reset(max_);
    }
    bindText(insert_, 1, n);
    bindText(insert_, 2, "2025-01-01T12:00:00");
    sqlite3_bind_int(insert_, 3, 1);
    sqlite3_bind_int(insert_, 4, earlier + 1);
    calc_.exec(insert_);
    sqlite3_bind_int64(row_, 1, sqlite3_last_insert_rowid(calc_.db));
    calc_.rows(row_, sum);
    sqlite3_reset(row_);
    calc_.exec(commit_[0]);
    return sum;
  }

 private:
  void beginAll() {
    calc_.exec(begin_[0]);
    prod_.exec(begin_[1]);
    dish_.exec(begin_[2]);
  }
  void commitAll() {
    calc_.exec(commit_[0]);
    prod_.exec(commit_[1]);
    dish_.exec(commit_[2]);
  }
  Bare calc_, prod_, dish_;
  sqlite3_stmt *header_, *table_, *recipe_, *products_, *catalogue_, *price_, *unit_, *real_, *card_, *max_, *insert_,
      *row_, *seasonal_, *immediate_;
  std::vector<sqlite3_stmt*> begin_, commit_;
};

bool addDish(Menu_Model& model, int i, bool registered = true) {
  QString output = QStringLiteral("300");
  return Add_Bludo_To_Menu(model, dishName(i % kDishes + 1), QStringLiteral("big"), output, 1, 1, registered);
}

// One dish per iteration, the dishes of the base in turn, all into one menu: the add through the
// layer, then the same dish on the floor.
void BM_Add_Per_Dish(benchmark::State& state) {
  Bases& b = bases();
  Bases::use(b.main);
  Bare_Add bare(b.floor);
  Menu_Model model;
  model.Clear_Menu(Menu_Names);
  Stopwatch layer, floor;
  int i = 0;
  for (auto _ : state) {
    layer.start();
    const bool added = addDish(model, i);
    layer.stop();
    if (!added) state.SkipWithError("dish not added");
    floor.start();
    benchmark::DoNotOptimize(bare.add(dishName(i % kDishes + 1)));
    floor.stop();
    ++i;
  }
  const double n = static_cast<double>(i);
  state.counters["ms"] = layer.wall * 1e3 / n;
  state.counters["floor_ms"] = floor.wall * 1e3 / n;
  state.counters["x_floor"] = layer.wall / floor.wall;
  state.counters["cpu_ms"] = layer.cpu * 1e3 / n;
  state.counters["floor_cpu_ms"] = floor.cpu * 1e3 / n;
  state.counters["x_floor_cpu"] = layer.cpu / floor.cpu;
}
BENCHMARK(BM_Add_Per_Dish)->Iterations(kDishes)->Unit(benchmark::kMillisecond);

// Blocks of adds, alternating between a costing base whose register is empty and one whose
// register holds 100,000 rows (the same dishes in both); connecting is not timed.
void BM_Add_Register_Growth(benchmark::State& state) {
  constexpr int kBlock = 25;
  Bases& b = bases();
  Stopwatch empty, large;
  int added = 0, next = 0;
  for (auto _ : state) {
    for (Stopwatch* w : {&empty, &large}) {
      Bases::use(w == &empty ? b.emptyRegister : b.largeRegister);
      Menu_Model model;
      model.Clear_Menu(Menu_Names);
      addDish(model, kDishes - 1, false);  // statements prepared before the timing
      w->start();
      for (int k = 0; k < kBlock; ++k)
        if (!addDish(model, next + k)) state.SkipWithError("dish not added");
      w->stop();
    }
    next += kBlock;
    added += kBlock;
  }
  Bases::use(b.main);
  state.counters["empty_ms"] = empty.wall * 1e3 / added;
  state.counters["large_ms"] = large.wall * 1e3 / added;
  state.counters["x_empty"] = large.wall / empty.wall;
  state.counters["x_empty_cpu"] = large.cpu / empty.cpu;
}
BENCHMARK(BM_Add_Register_Growth)->Iterations(20)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// The menu tree.

// A menu of n dishes (29 lines each) in three variants, without registration.
std::unique_ptr<Menu_Model> menuOf(int n) {
  auto model = std::make_unique<Menu_Model>();
  model->Clear_Menu(Menu_Names);
  for (int i = 1; i <= n; ++i) {
    QString output = QStringLiteral("0");
    if (!Add_Bludo_To_Menu(*model, dishName((i - 1) % kDishes + 1), QStringLiteral("big"), output, 1 + i % 3, 1, false))
      fail("dish not added");
  }
  return model;
}

// What a rebuild made, node by node, to make again with Qt alone.
struct Node {
  QString text, key;
  int order = 0;
  QIcon icon;
  std::vector<Node> children;
};

Node copyOf(const QTreeWidgetItem* item) {
  Node n{item->text(0), Node_Key(item), item->data(0, kNodeOrderRole).toInt(), item->icon(0), {}};
  for (int i = 0; i < item->childCount(); ++i) n.children.push_back(copyOf(item->child(i)));
  return n;
}

// The least an item can be that shows a text and a picture and answers a key and a place.
class Bare_Item : public QTreeWidgetItem {
 public:
  explicit Bare_Item(const Node& n) : node_(n) {}
  QVariant data(int column, int role) const override {
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) return node_.text;
    if (column == 0 && role == kNodeKeyRole) return node_.key;
    if (column == 0 && role == kNodeOrderRole) return node_.order;
    if (column == 0 && role == Qt::DecorationRole) return node_.icon;
    return QTreeWidgetItem::data(column, role);
  }

 private:
  const Node& node_;
};

QTreeWidgetItem* make(const Node& n) {
  auto* item = new Bare_Item(n);
  QList<QTreeWidgetItem*> children;
  children.reserve(static_cast<qsizetype>(n.children.size()));
  for (const Node& c : n.children) children.append(make(c));
  item->addChildren(children);
  return item;
}

// The floor of a rebuild: the old nodes removed, the same nodes made from texts and keys made
// beforehand, and shown; no menu read, nothing formatted.
void bareRebuild(QTreeWidget& tree, const std::vector<Node>& top) {
  tree.setUpdatesEnabled(false);
  tree.clear();
  QList<QTreeWidgetItem*> items;
  for (const Node& n : top) items.append(make(n));
  tree.addTopLevelItems(items);
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) benchmark::DoNotOptimize((*it)->childCount());
  tree.setUpdatesEnabled(true);
}

struct Tree_Case {
  std::unique_ptr<Menu_Model> model;
  Menu_Tree_State state;
  QTreeWidget tree, bare;
  std::vector<Node> nodes;
  explicit Tree_Case(int dishes) : model(menuOf(dishes)) {
    for (QTreeWidget* t : {&tree, &bare}) t->resize(400, 600);
    tree.show();
    Generate_Tree_Menu(&tree, *model, state);
    for (int i = 0; i < tree.topLevelItemCount(); ++i) nodes.push_back(copyOf(tree.topLevelItem(i)));
  }
  // A dish added as Add_Bludo_To_Menu leaves it in the menu: a new entry at the end of its
  // variant and a new instance with lines of their own, here copied from dish i of the menu.
  void addCopy(int i) {
    const int32_t source = (i - 1) % model->Instance_Count() + 1;
    const auto lines = model->Dish_Instances(source);
    auto entry = model->Add_Dish_Entry(1 + i % 3, lines->Item(1)->Record().NameND, QStringLiteral("0"));
    auto target = model->Dish_Instances(entry->ID.toInt());
    for (const auto& line : *lines) target->Add()->setClsProds(std::make_shared<clsProds>(line->Record()));
  }
};

// The rebuild after each add: a dish added, then the tree rebuilt, one after another. The menu
// grows by one dish each time, so the counter is per dish of the mean size.
void BM_Generate_Tree_Menu(benchmark::State& state) {
  bases();
  const int n = static_cast<int>(state.range(0));
  Tree_Case c(n);
  Stopwatch w;
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    c.addCopy(n + ++added);
    state.ResumeTiming();
    w.start();
    Generate_Tree_Menu(&c.tree, *c.model, c.state);
    w.stop();
    benchmark::DoNotOptimize(c.tree.topLevelItemCount());
  }
  const double k = static_cast<double>(state.iterations());
  state.counters["ms"] = w.wall * 1e3 / k;
  state.counters["us_per_dish"] = w.wall * 1e6 / k / (n + (added + 1) / 2.0);
}
BENCHMARK(BM_Generate_Tree_Menu)->Arg(300)->Arg(1000)->Arg(3000)->Iterations(60)->Unit(benchmark::kMillisecond);

// The rebuild that makes every node: the first one after the window opened (or a menu was
// loaded into a new window), beside the same nodes made with bare Qt, alternating; the floor's
// own growth from 300 to 3,000 shows what the memory of that many nodes costs whatever makes them.
void BM_Generate_Tree_Menu_Cold(benchmark::State& state) {
  bases();
  const int n = static_cast<int>(state.range(0));
  Tree_Case c(n);
  bareRebuild(c.bare, c.nodes);
  Stopwatch rebuild, floor;
  for (auto _ : state) {
    state.PauseTiming();
    Prepare_Tree_Menu(&c.tree, *c.model);
    c.state = Menu_Tree_State();
    state.ResumeTiming();
    rebuild.start();
    Generate_Tree_Menu(&c.tree, *c.model, c.state);
    rebuild.stop();
    floor.start();
    bareRebuild(c.bare, c.nodes);
    floor.stop();
  }
  const double k = static_cast<double>(state.iterations());
  state.counters["ms"] = rebuild.wall * 1e3 / k;
  state.counters["floor_ms"] = floor.wall * 1e3 / k;
  state.counters["x_floor"] = rebuild.wall / floor.wall;
  state.counters["us_per_dish"] = rebuild.wall * 1e6 / k / n;
  state.counters["floor_us_per_dish"] = floor.wall * 1e6 / k / n;
}
BENCHMARK(BM_Generate_Tree_Menu_Cold)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

// The whole base through the window: the base chosen in the left tree, ">" pressed; every dish
// is added and the menu tree rebuilt once at the end.
void BM_Add_Whole_Base_Through_Window(benchmark::State& state) {
  Bases::use(bases().main);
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

// Appending n elements: the time per element stays flat as the collection grows.
void BM_colBludo_Add(benchmark::State& state) {
  const auto n = state.range(0);
  for (auto _ : state) {
    colBludo c;
    for (int64_t i = 0; i < n; ++i) benchmark::DoNotOptimize(c.Add());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_colBludo_Add)->Arg(30)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
