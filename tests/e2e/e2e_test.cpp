// The program as a cost accountant uses it: the real start-up on the demo bases, the menu window
// opened with F5, dishes chosen in the recipe-base tree and added with ">", then the costing card
// and the menu written through the menu tree's popup. Every figure is checked against costs
// worked out straight from the database files (expected_costs.h).
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/shell/main_window.h"
#include "core/shell/start_up.h"
#include "core/shell/window_registry.h"
#include "core/util/dialogs.h"
#include "core/util/numtext.h"
#include "core/util/popup.h"
#include "core/workbook/workbook.h"
#include "menu/add_dish.h"
#include "core/ui/grid.h"
#include "menu/frm_calc_mini.h"
#include "menu/frm_menu.h"
#include "menu/node_keys.h"
#include "refdata/cbo_prod.h"
#include "refdata/frm_prod_new.h"
#include "refdata/register_windows.h"
#include "tests/e2e/expected_costs.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <memory>

namespace {

constexpr int kMarch = 3;
const QString kMain = QStringLiteral("Основные блюда");
const QString kDiet = QStringLiteral("Диетическое питание");
const QString kBorsch = QStringLiteral("Борщ с капустой и картофелем");

// The relative closeness of two money values computed in different orders of operations.
void expectClose(double actual, double wanted, const std::string& what) {
  EXPECT_NEAR(actual, wanted, 1e-9 * std::max(1.0, std::fabs(wanted))) << what;
}

// Every written cell, read back by openpyxl (a reader nobody here wrote).
QJsonObject readWithOpenpyxl(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {testing_env::sourceDir() + QStringLiteral("/tests/e2e/read_cells.py"), path});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("cells")).toObject();
}

QJsonObject pyCell(const QJsonObject& cells, const QString& a1) { return cells.value(a1).toObject(); }

// No cell of a sheet may show a number that is not one.
void expectNoBrokenNumbers(const QJsonObject& cells, const QString& file) {
  static const QRegularExpression broken(QStringLiteral("(?i)\\b(nan|inf|infinity)\\b"));
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    const QJsonValue v = it.value().toObject().value(QStringLiteral("v"));
    if (v.isString()) {
      EXPECT_FALSE(broken.match(v.toString()).hasMatch()) << file.toStdString() << " " << it.key().toStdString();
    }
    if (v.isDouble()) {
      EXPECT_TRUE(std::isfinite(v.toDouble())) << file.toStdString() << " " << it.key().toStdString();
    }
  }
}

// "белки - P г, жиры - F г, углеводы - C г, калорийность - E ккал."
struct Summary {
  double protein = 0, fat = 0, carbs = 0, energy = 0;
};

bool parseSummary(const QString& text, Summary& s) {
  static const QRegularExpression form(QStringLiteral(
      "^белки - (\\d+,\\d) г, жиры - (\\d+,\\d) г, углеводы - (\\d+,\\d) г, калорийность - (\\d+) ккал\\.$"));
  const auto m = form.match(text);
  if (!m.hasMatch()) return false;
  const auto num = [](const QString& t) { return QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
  s = {num(m.captured(1)), num(m.captured(2)), num(m.captured(3)), num(m.captured(4))};
  return true;
}

// Energy lies between 3.8 and 4.1 kcal per gram of carbohydrate on top of protein and fat (each
// part rounded to a tenth, the energy to a whole number).
void expectPlausibleEnergy(const Summary& s, const std::string& what) {
  const double base = 4.0 * s.protein + 9.0 * s.fat;
  EXPECT_GE(s.energy, base + 3.8 * s.carbs - 1.5) << what;
  EXPECT_LE(s.energy, base + 4.1 * s.carbs + 1.5) << what;
  EXPECT_GT(s.energy, 0) << what;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::setLockFolder(testing_env::newSubDir(QStringLiteral("run")));
    shell::setQuitHandler([] {});
    dataDir = testing_env::newSubDir(QStringLiteral("data"));
    // The demo bases as the build makes them, fresh for this test (the program's own copy may
    // carry costings of earlier runs).
    db_fixture::makeDemoBases(dataDir);
    QDir().mkpath(dataDir + QStringLiteral("/Шаблоны"));
    for (const char* name : {"calc.xltx", "menucalc.xltx"}) {
      const QString from = testing_env::dataDir() + QStringLiteral("/Шаблоны/") + QString::fromLatin1(name);
      ASSERT_TRUE(QFile::copy(from, dataDir + QStringLiteral("/Шаблоны/") + QString::fromLatin1(name)))
          << from.toStdString();
    }
    config::reset();  // start-up reads everything itself
    Reg_Save(0, QStringLiteral("Dir_book"), dataDir);
    outDir = testing_env::newSubDir(QStringLiteral("out"));
    workbook::setOutputFolder(outDir);
    workbook::setOpener([this](const QString& path) {
      opened << path;
      return true;
    });
    // Mid-March: the seasonal products take their March values, the register its dates.
    add_dish::setClock([] { return QDateTime(QDate(2026, 3, 15), QTime(10, 0, 0)); });
    Shell_Register_Window(QStringLiteral("frmMenu"), [] { return new frmMenu; });
    frmMenu::Reset_Run_State();
  }

  void TearDown() override {
    Popup::SetTestChooser({});
    shell::resetStartUp();
    shell::resetRegistry();
    shell::setQuitHandler(nullptr);
    DB_Reset();
    config::reset();
    workbook::setOpener({});
    workbook::setOutputFolder(QString());
    add_dish::setClock({});
    excel_testing::reset();
  }

  // The program started as main() starts it, then F5 in the main window.
  frmMenu* startAndOpenMenu() {
    const Start_Result started = Main();
    EXPECT_TRUE(started.running);
    if (!started.running || Main_Form.isNull()) return nullptr;
    Main_Form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Main_Form.data()));
    QTest::keyClick(Main_Form.data(), Qt::Key_F5);
    auto* w = qobject_cast<frmMenu*>(shell::openInstance(QStringLiteral("frmMenu")));
    EXPECT_NE(w, nullptr);
    if (!w) return nullptr;
    EXPECT_EQ(w->windowTitle(), "Меню");
    EXPECT_EQ(Main_Form->mdi()->activeSubWindow()->widget(), w);
    Main_Form->mdi()->activeSubWindow()->showMaximized();
    QCoreApplication::processEvents();
    return w;
  }

  // The menu window closed (it is gone) and opened again by F5.
  void reopenMenu() {
    Main_Form->mdi()->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shell::openInstance(QStringLiteral("frmMenu")), nullptr) << "the window is gone";
    QTest::keyClick(Main_Form.data(), Qt::Key_F5);
    window = qobject_cast<frmMenu*>(shell::openInstance(QStringLiteral("frmMenu")));
    ASSERT_NE(window, nullptr);
  }

  // The program started with the reference windows registered, then F2 in the main window.
  frmProdNew* startAndOpenProducts() {
    Refdata_Register_Windows();
    EXPECT_TRUE(Main().running);
    if (Main_Form.isNull()) return nullptr;
    Main_Form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Main_Form.data()));
    QTest::keyClick(Main_Form.data(), Qt::Key_F2);
    return qobject_cast<frmProdNew*>(shell::openInstance(QStringLiteral("frmProdNew")));
  }

  template <typename T>
  T* control(const char* name) {
    T* c = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  static QTreeWidgetItem* childByText(QTreeWidgetItem* parent, const QString& start) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
      if (parent->child(i)->text(0).startsWith(start)) return parent->child(i);
    return nullptr;
  }

  static void click(QTreeWidget* tree, QTreeWidgetItem* node, Qt::MouseButton button = Qt::LeftButton) {
    user_input::clickNode(tree, node, button);
  }

  // The recipe base node of the left tree, chosen once so that its dishes are listed.
  QTreeWidgetItem* base(const QString& name) {
    auto* trvBl = control<QTreeWidget>("trvBl");
    QTreeWidgetItem* node = childByText(trvBl->topLevelItem(0), name);
    EXPECT_NE(node, nullptr) << name.toStdString();
    if (node && node->childCount() == 0) click(trvBl, node);
    return node;
  }

  // Chooses the dish under its base, types the output (empty: none) and presses ">".
  void addDish(const QString& baseName, const QString& dish, const QString& output) {
    auto* trvBl = control<QTreeWidget>("trvBl");
    QTreeWidgetItem* node = childByText(base(baseName), dish + QStringLiteral("     ["));
    ASSERT_NE(node, nullptr) << dish.toStdString();
    click(trvBl, node);
    auto* txtOut = control<QLineEdit>("txtOut");
    txtOut->selectAll();
    QTest::keyClick(txtOut, Qt::Key_Backspace);
    for (QChar c : output) QTest::keyClick(txtOut, c.toLatin1());
    EXPECT_EQ(txtOut->text(), output);
    QTest::mouseClick(control<QPushButton>("cmdAdd"), Qt::LeftButton);
  }

  void selectMenuNode(const QString& key) {
    auto* trvMenu = control<QTreeWidget>("trvMenu");
    click(trvMenu, Find_Node(trvMenu, key));
    ASSERT_EQ(Node_Key(trvMenu->currentItem()), key);
  }

  // Right-clicks the node of the menu tree and picks "&Excel" under the popup item `parent`,
  // which must be enabled. Returns the files the export opened.
  QStringList exportFrom(const QString& nodeKey, const QString& parent) {
    auto* trvMenu = control<QTreeWidget>("trvMenu");
    QTreeWidgetItem* node = Find_Node(trvMenu, nodeKey);
    EXPECT_NE(node, nullptr) << nodeKey.toStdString();
    if (!node) return {};
    bool found = false;
    Popup::SetTestChooser([&](const Popup& p, const QPoint&) {
      for (int i = 1; i <= p.Count(); ++i)
        if (p.Caption(i) == "&Excel" && p.Parent(i) > 0 && p.Caption(p.Parent(i)) == parent) {
          EXPECT_TRUE(p.Enabled(i) && p.Enabled(p.Parent(i))) << parent.toStdString();
          found = true;
          return i;
        }
      return 0;
    });
    const qsizetype before = opened.size();
    click(trvMenu, node, Qt::RightButton);
    Popup::SetTestChooser({});
    EXPECT_TRUE(found) << parent.toStdString();
    EXPECT_EQ(Node_Key(trvMenu->currentItem()), nodeKey);
    return opened.mid(before);
  }

  // The dish node of the menu tree shows its name, its sale price and its output, and under it
  // one node per product line with its cost and gross mass.
  void expectDishNode(const QString& key, const expected::Dish& d, double price, const QString& output) {
    QTreeWidgetItem* node = Find_Node(control<QTreeWidget>("trvMenu"), key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    EXPECT_EQ(node->text(0), d.name + QStringLiteral(" [") + expected::shown(price, 2) + QStringLiteral("] [") +
                                 output + QStringLiteral("]"));
    ASSERT_EQ(node->childCount(), static_cast<int>(d.lines.size())) << d.name.toStdString();
    for (size_t j = 0; j < d.lines.size(); ++j) {
      const expected::Line& l = d.lines[j];
      EXPECT_EQ(node->child(static_cast<int>(j))->text(0),
                l.name + QStringLiteral("   [") + expected::shown(l.cost, 3) + QStringLiteral("]   [") +
                    expected::shown(l.brutto, 3) + QStringLiteral("]"));
    }
  }

  // The costing card: header, one row per product line from row 8, the totals, the output.
  void expectCard(const QString& path, const expected::Dish& d, const QString& numbers, const QString& code,
                  double vat, const QString& output) {
    SCOPED_TRACE(path.toStdString());
    const auto wb = workbook::Workbook::fromTemplate(path);
    EXPECT_EQ(wb->cell("F4").text(), d.name);
    EXPECT_EQ(wb->cell("A3").text(), "КАЛЬКУЛЯЦИОННАЯ КАРТОЧКА № ");
    EXPECT_EQ(wb->cell("L3").text(), numbers);
    EXPECT_EQ(wb->cell("C5").text(), "15");
    EXPECT_EQ(wb->cell("E5").text(), "марта");
    EXPECT_EQ(wb->cell("H5").text(), "2026 г.");
    EXPECT_EQ(wb->cell("L5").text(), "15.03.2026");
    EXPECT_EQ(wb->cell("M4").text(), code);
    const int n = static_cast<int>(d.lines.size());
    for (int j = 1; j <= n; ++j) {
      const expected::Line& l = d.lines[j - 1];
      SCOPED_TRACE(l.name.toStdString());
      EXPECT_EQ(wb->cell(7 + j, 1).number(), j);
      EXPECT_EQ(wb->cell(7 + j, 2).text(), l.name);
      expectClose(wb->cell(7 + j, 9).number(), l.brutto * 100, "norm");
      expectClose(wb->cell(7 + j, 10).number(), l.cost / l.brutto, "unit price");
      expectClose(wb->cell(7 + j, 12).number(), l.cost * 100, "sum for 100");
    }
    int row = 8 + n;
    const double cost = d.portionCost();
    EXPECT_EQ(wb->cell(row, 1).text(), "Общая стоимость сырьевого набора на 100 блюд");
    expectClose(wb->cell(row, 12).number(), cost * 100, "raw set for 100");
    EXPECT_TRUE(wb->cell(row, 12).bold());
    ++row;
    EXPECT_EQ(wb->cell(row, 1).text(), "Продажная цена одного блюда");
    expectClose(wb->cell(row, 12).number(), cost, "sale price");
    ++row;
    if (vat != 0) {
      EXPECT_EQ(wb->cell(row, 1).text(), "Цена с НДС");
      expectClose(wb->cell(row, 12).number(), cost * (100 + vat) / 100, "price with VAT");
      ++row;
    }
    EXPECT_EQ(wb->cell(row, 1).text(), "Выход в готовом виде");
    EXPECT_EQ(wb->cell(row, 9).text(), output);
    EXPECT_EQ(wb->cell(row + 2, 2).text(), "Зав. производством");
    EXPECT_EQ(wb->cell(row + 3, 2).text(), "Экономист по ценам");
    EXPECT_EQ(wb->cell(row + 4, 2).text(), "УТВЕРЖДАЮ: Директор");
    EXPECT_TRUE(wb->cell(row + 5, 2).isEmpty());

    // The same figures through openpyxl: the totals as stored numbers, the output as a text
    // formula that no spreadsheet turns into a date or a fraction.
    const QJsonObject cells = readWithOpenpyxl(path);
    expectNoBrokenNumbers(cells, path);
    EXPECT_EQ(pyCell(cells, QStringLiteral("F4")).value(QStringLiteral("v")).toString(), d.name);
    const QJsonValue total = pyCell(cells, QStringLiteral("L%1").arg(8 + n)).value(QStringLiteral("v"));
    ASSERT_TRUE(total.isDouble());
    expectClose(total.toDouble(), cost * 100, "raw set for 100 (openpyxl)");
    EXPECT_EQ(pyCell(cells, QStringLiteral("I%1").arg(row)).value(QStringLiteral("v")).toString(),
              QStringLiteral("=\"") + output + QStringLiteral("\""));
  }

  int registerRows() const {
    return static_cast<int>(db_fixture::queryRows(dataDir + QStringLiteral("/DB/db101.mdb"),
                                                  QStringLiteral("SELECT * FROM \"Реестр_Калькуляций\""))
                                .size());
  }

  QString dataDir;
  QString outDir;
  QStringList opened;
  frmMenu* window = nullptr;
};

// On a machine set up in English the program still speaks Russian in its calendar, and the
// menu date chosen once in a run outlives the window: closed and opened again, it is kept.
TEST_F(EndToEnd, TheCalendarIsRussianAndTheMenuDateOutlivesTheWindow) {
  const QLocale machine;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  window = startAndOpenMenu();
  ASSERT_NE(window, nullptr);
  auto* date = control<QDateEdit>("dtpDate");
  EXPECT_EQ(date->date(), QDate::currentDate());
  date->setDate(QDate(2026, 3, 20));
  QCalendarWidget* calendar = date->calendarWidget();
  ASSERT_NE(calendar, nullptr);
  calendar->setCurrentPage(2026, 3);
  auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_NE(month, nullptr);
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  EXPECT_EQ(month->text(), russian.standaloneMonthName(3));
  EXPECT_NE(month->text(), QStringLiteral("March"));
  auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
  ASSERT_NE(days, nullptr);
  QStringList header;
  for (int c = 0; c < days->model()->columnCount(); ++c) header << days->model()->data(days->model()->index(0, c)).toString();
  EXPECT_TRUE(header.contains(russian.dayName(1, QLocale::ShortFormat))) << header.join(' ').toStdString();
  EXPECT_FALSE(header.contains(QStringLiteral("Mon")));

  ASSERT_NO_FATAL_FAILURE(reopenMenu());
  EXPECT_EQ(control<QDateEdit>("dtpDate")->date(), QDate(2026, 3, 20));
  QLocale::setDefault(machine);
}

// One dish at a typed output for a sale point with its own markups, priced line by line, then
// its costing card and the menu. A mistyped output adds nothing and registers nothing.
TEST_F(EndToEnd, OneDishAtATypedOutputToItsCardAndTheMenu) {
  window = startAndOpenMenu();
  ASSERT_NE(window, nullptr);
  auto* cboReal = control<QComboBox>("cboReal");
  ASSERT_EQ(cboReal->count(), 3);
  EXPECT_EQ(cboReal->currentText(), "Столовая главного корпуса");
  QTest::keyClick(cboReal, Qt::Key_Down);
  ASSERT_EQ(cboReal->currentText(), "Буфет административного здания");  // sale point 2
  control<QDateEdit>("dtpDate")->setDate(QDate(2026, 3, 20));
  EXPECT_EQ(Node_Key(control<QTreeWidget>("trvMenu")->currentItem()), "mmn0001");

  // A lone comma is no output: the dish is refused, the menu and the register stay as they were.
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  addDish(kMain, kBorsch, QStringLiteral(","));
  ASSERT_FALSE(dlg::testing::shown().empty());
  EXPECT_TRUE(dlg::testing::shown().back().text.startsWith(QStringLiteral("Неверно указан выход")));
  EXPECT_EQ(Find_Node(control<QTreeWidget>("trvMenu"), QStringLiteral("blu00010001")), nullptr);
  EXPECT_EQ(registerRows(), 0);
  EXPECT_EQ(window->model().Ration(1)->Count(), 0);
  // The rebuild after the refused add leaves no node selected in an empty menu: choose the
  // variant again, as the user does.
  selectMenuNode(QStringLiteral("mmn0001"));

  // Borsch (recipe 250) at 150/50: every mass scaled by 200/250, the potato, carrot and beet
  // recomputed from their net mass and the March retention, the prices with sale point 2.
  addDish(kMain, kBorsch, QStringLiteral("150/50"));
  const expected::Dish borsch = expected::dish(dataDir, QStringLiteral("bl_osn"), kBorsch, QStringLiteral("150/50"), 2, kMarch);
  ASSERT_EQ(borsch.lines.size(), 11u);
  expectDishNode(QStringLiteral("blu00010001"), borsch, borsch.portionCost(), QStringLiteral("150/50"));
  EXPECT_EQ(Find_Node(control<QTreeWidget>("trvMenu"), QStringLiteral("blu00010001"))->parent()->text(0), kMain);
  EXPECT_FALSE(cboReal->isEnabled());
  EXPECT_EQ(Node_Key(control<QTreeWidget>("trvMenu")->currentItem()), "blu00010001");
  const auto reg = db_fixture::queryRows(
      dataDir + QStringLiteral("/DB/db101.mdb"),
      QStringLiteral("SELECT \"Код_Карты\", \"Код_Калькуляции\", \"Имя_Карты\", \"Дата\" FROM \"Реестр_Калькуляций\""));
  ASSERT_EQ(reg.size(), 1);
  EXPECT_EQ(reg[0], (QStringList{"1", "1", kBorsch, "2026-03-15T10:00:00"}));

  // Goulash (recipe 75/75) at 200 joins the same section; beef carries the sale point's 15 %.
  addDish(kMain, QStringLiteral("Гуляш из говядины"), QStringLiteral("200"));
  const expected::Dish goulash =
      expected::dish(dataDir, QStringLiteral("bl_osn"), QStringLiteral("Гуляш из говядины"), QStringLiteral("200"), 2, kMarch);
  expectDishNode(QStringLiteral("blu00010002"), goulash, goulash.portionCost(), QStringLiteral("200"));
  EXPECT_EQ(Find_Node(control<QTreeWidget>("trvMenu"), QStringLiteral("smn00010001"))->childCount(), 2);

  // "&Экспорт калькуляции" > "&Excel" on the borsch: one card.
  const QStringList card = exportFrom(QStringLiteral("blu00010001"), QStringLiteral("&Экспорт калькуляции"));
  ASSERT_EQ(card.size(), 1);
  EXPECT_TRUE(card[0].startsWith(outDir));
  EXPECT_TRUE(QFileInfo(card[0]).fileName().startsWith(QStringLiteral("Калькуляция ") + kBorsch));
  expectCard(card[0], borsch, QStringLiteral("1/1"), borsch.code, 0, QStringLiteral("150/50"));

  // "&Экспорт меню" > "&Excel": the menu of the chosen date, the dishes under their base.
  const QStringList menu = exportFrom(QStringLiteral("mmn0001"), QStringLiteral("&Экспорт меню"));
  ASSERT_EQ(menu.size(), 1);
  const QJsonObject cells = readWithOpenpyxl(menu[0]);
  expectNoBrokenNumbers(cells, menu[0]);
  const auto v = [&](const char* a1) { return pyCell(cells, QString::fromLatin1(a1)).value(QStringLiteral("v")).toString(); };
  EXPECT_EQ(v("A5"), "20.03.2026");
  EXPECT_EQ(v("B10"), kMain);
  EXPECT_TRUE(pyCell(cells, QStringLiteral("B10")).value(QStringLiteral("b")).toBool());
  EXPECT_EQ(v("A11"), "=\"2/1\"");
  EXPECT_EQ(v("B11"), kBorsch);
  EXPECT_EQ(v("I11"), "150/50");
  EXPECT_EQ(v("J11"), expected::shown(borsch.portionCost(), 2));
  EXPECT_EQ(v("A12"), "=\"2/2\"");
  EXPECT_EQ(v("B12"), "Гуляш из говядины");
  EXPECT_EQ(v("I12"), "200");
  EXPECT_EQ(v("J12"), expected::shown(goulash.portionCost(), 2));
  EXPECT_FALSE(cells.contains(QStringLiteral("B13")));
  EXPECT_EQ(registerRows(), 2);  // exports only read
}

// A whole recipe base into one variant, the same dish twice into another, the nutrient summary
// and VAT on: every price, every card of "Экспорт всей калькуляции" and both menus.
TEST_F(EndToEnd, AWholeBaseTheSameDishTwiceNutrientsAndVat) {
  Reg_Save(15, QStringLiteral("bShowHSMenu"), QStringLiteral("1"));
  Reg_Save(15, QStringLiteral("bNDS"), QStringLiteral("1"));
  Reg_Save(15, QStringLiteral("dNDS"), QStringLiteral("20"));
  window = startAndOpenMenu();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(control<QComboBox>("cboReal")->currentText(), "Столовая главного корпуса");  // sale point 1
  auto* trvMenu = control<QTreeWidget>("trvMenu");
  auto* trvBl = control<QTreeWidget>("trvBl");

  // The diet base chosen with the second variant selected: ">" adds each of its dishes at the
  // recipe's own output, in the order of the left tree.
  selectMenuNode(QStringLiteral("mmn0002"));
  QTreeWidgetItem* diet = base(kDiet);
  ASSERT_NE(diet, nullptr);
  click(trvBl, diet);
  control<QLineEdit>("txtOut")->clear();
  QTest::mouseClick(control<QPushButton>("cmdAdd"), Qt::LeftButton);
  QStringList treeOrder;
  for (int i = 0; i < diet->childCount(); ++i) treeOrder << diet->child(i)->text(0).section(QStringLiteral("     ["), 0, 0);
  QStringList inDb = expected::dishNames(dataDir, QStringLiteral("bl_diet"));
  QStringList sortedTree = treeOrder;
  sortedTree.sort();
  inDb.sort();
  ASSERT_EQ(sortedTree, inDb);
  ASSERT_EQ(window->model().Ration(2)->Count(), treeOrder.size());
  QTreeWidgetItem* dietSection = Find_Node(trvMenu, QStringLiteral("smn00020001"));
  ASSERT_NE(dietSection, nullptr);
  EXPECT_EQ(dietSection->text(0), kDiet);
  ASSERT_EQ(dietSection->childCount(), treeOrder.size());
  std::vector<expected::Dish> dietDishes;
  for (int i = 0; i < treeOrder.size(); ++i) {
    SCOPED_TRACE(treeOrder[i].toStdString());
    dietDishes.push_back(expected::dish(dataDir, QStringLiteral("bl_diet"), treeOrder[i], QString(), 1, kMarch));
    const expected::Dish& d = dietDishes.back();
    expectDishNode(Node_Key(dietSection->child(i)), d, d.portionCost() * 1.2, d.recipeOutput);
    EXPECT_EQ(window->model().Ration(2)->Item(i + 1)->clsProds()->FullName, d.name);
  }

  // The borsch twice into the first variant: at 150/50 and at its own output. One card, two
  // costings.
  selectMenuNode(QStringLiteral("mmn0001"));
  addDish(kMain, kBorsch, QStringLiteral("150/50"));
  addDish(kMain, kBorsch, QString());
  const int first = static_cast<int>(treeOrder.size()) + 1;
  const QString k1 = QStringLiteral("blu0001") + QStringLiteral("%1").arg(first, 4, 10, QLatin1Char('0'));
  const QString k2 = QStringLiteral("blu0001") + QStringLiteral("%1").arg(first + 1, 4, 10, QLatin1Char('0'));
  const expected::Dish small = expected::dish(dataDir, QStringLiteral("bl_osn"), kBorsch, QStringLiteral("150/50"), 1, kMarch);
  const expected::Dish full = expected::dish(dataDir, QStringLiteral("bl_osn"), kBorsch, QString(), 1, kMarch);
  expectDishNode(k1, small, small.portionCost() * 1.2, QStringLiteral("150/50"));
  expectDishNode(k2, full, full.portionCost() * 1.2, QStringLiteral("250"));
  EXPECT_EQ(registerRows(), treeOrder.size() + 2);

  // Every card of the whole menu, variant by variant: card numbers follow the order of adding,
  // the borsch keeps one card with costings 1 and 2; no dish code on these cards.
  const QStringList cards = exportFrom(k1, QStringLiteral("Экспорт &всей калькуляции"));
  ASSERT_EQ(cards.size(), treeOrder.size() + 2);
  expectCard(cards[0], small, QStringLiteral("%1/1").arg(first), QString(), 20, QStringLiteral("150/50"));
  expectCard(cards[1], full, QStringLiteral("%1/2").arg(first), QString(), 20, QStringLiteral("250"));
  for (int i = 0; i < treeOrder.size(); ++i)
    expectCard(cards[i + 2], dietDishes[i], QStringLiteral("%1/1").arg(i + 1), QString(), 20, dietDishes[i].recipeOutput);

  // The menu of every variant: one workbook each for the two that hold dishes; each dish line is
  // followed by its nutrient summary, in italics two points smaller.
  const QStringList menus = exportFrom(QStringLiteral("mmn0001"), QStringLiteral("&Экспорт меню"));
  ASSERT_EQ(menus.size(), 2);
  const QJsonObject main = readWithOpenpyxl(menus[0]);
  expectNoBrokenNumbers(main, menus[0]);
  const auto text = [](const QJsonObject& c, const QString& a1) {
    return pyCell(c, a1).value(QStringLiteral("v")).toString();
  };
  EXPECT_EQ(text(main, "B10"), kMain);
  EXPECT_EQ(text(main, "A11"), "=\"2/1\"");
  EXPECT_EQ(text(main, "I11"), "150/50");
  EXPECT_EQ(text(main, "J11"), expected::shown(small.portionCost() * 1.2, 2));
  EXPECT_EQ(text(main, "A13"), "=\"2/2\"");
  EXPECT_EQ(text(main, "I13"), "250");
  EXPECT_EQ(text(main, "J13"), expected::shown(full.portionCost() * 1.2, 2));
  Summary s200, s250;
  ASSERT_TRUE(parseSummary(text(main, "B12"), s200)) << text(main, "B12").toStdString();
  ASSERT_TRUE(parseSummary(text(main, "B14"), s250)) << text(main, "B14").toStdString();
  EXPECT_TRUE(pyCell(main, QStringLiteral("B12")).value(QStringLiteral("i")).toBool());
  EXPECT_EQ(pyCell(main, QStringLiteral("B12")).value(QStringLiteral("sz")).toDouble() + 2,
            pyCell(main, QStringLiteral("B11")).value(QStringLiteral("sz")).toDouble());
  expectPlausibleEnergy(s200, "borsch 200");
  expectPlausibleEnergy(s250, "borsch 250");
  // The summary follows the portion: 250 against 200 is 1.25 times as much, up to rounding.
  EXPECT_NEAR(s250.protein, s200.protein * 1.25, 0.15);
  EXPECT_NEAR(s250.fat, s200.fat * 1.25, 0.15);
  EXPECT_NEAR(s250.carbs, s200.carbs * 1.25, 0.15);
  EXPECT_NEAR(s250.energy, s200.energy * 1.25, 1.5);

  const QJsonObject dietMenu = readWithOpenpyxl(menus[1]);
  expectNoBrokenNumbers(dietMenu, menus[1]);
  EXPECT_EQ(text(dietMenu, "B10"), kDiet);
  for (int i = 0; i < treeOrder.size(); ++i) {
    const int row = 11 + 2 * i;
    SCOPED_TRACE(row);
    EXPECT_EQ(text(dietMenu, QStringLiteral("A%1").arg(row)),
              QStringLiteral("=\"%1/%2\"").arg(treeOrder.size()).arg(i + 1));
    EXPECT_EQ(text(dietMenu, QStringLiteral("B%1").arg(row)), dietDishes[i].name);
    EXPECT_EQ(text(dietMenu, QStringLiteral("J%1").arg(row)), expected::shown(dietDishes[i].portionCost() * 1.2, 2));
    Summary s;
    EXPECT_TRUE(parseSummary(text(dietMenu, QStringLiteral("B%1").arg(row + 1)), s))
        << text(dietMenu, QStringLiteral("B%1").arg(row + 1)).toStdString();
    expectPlausibleEnergy(s, dietDishes[i].name.toStdString());
  }
  EXPECT_FALSE(dietMenu.contains(QStringLiteral("B%1").arg(11 + 2 * treeOrder.size())));
}


// A menu stored through the popup, the window closed and opened again, the menu loaded back by
// its date: the same tree, the same menus and the same costing cards as before it was stored.
TEST_F(EndToEnd, AStoredMenuLoadsBackAndPrintsTheSame) {
  window = startAndOpenMenu();
  ASSERT_NE(window, nullptr);
  control<QDateEdit>("dtpDate")->setDate(QDate(2026, 3, 20));
  addDish(kMain, kBorsch, QStringLiteral("150/50"));
  addDish(kMain, QStringLiteral("Гуляш из говядины"), QStringLiteral("200"));
  selectMenuNode(QStringLiteral("mmn0002"));
  const QStringList diet = expected::dishNames(dataDir, QStringLiteral("bl_diet"));
  ASSERT_FALSE(diet.isEmpty());
  addDish(kDiet, diet[0], QString());
  selectMenuNode(QStringLiteral("mmn0001"));
  addDish(kMain, kBorsch, QString());  // the same dish again, at its own output

  const auto treeOf = [this] {
    QStringList texts;
    for (QTreeWidgetItemIterator it(control<QTreeWidget>("trvMenu")); *it; ++it)
      if ((*it)->parent() || (*it)->childCount() > 0) texts << (*it)->text(0);
    return texts.join('\n').toStdString();
  };
  const auto cellsOf = [](const QStringList& files) {
    QList<QJsonObject> cells;
    for (const QString& f : files) cells << readWithOpenpyxl(f);
    return cells;
  };
  const std::string tree = treeOf();
  const auto menus = cellsOf(exportFrom(QStringLiteral("mmn0001"), QStringLiteral("&Экспорт меню")));
  const auto cards = cellsOf(exportFrom(QStringLiteral("mmn0001"), QStringLiteral("Экспорт &всей калькуляции")));
  ASSERT_EQ(menus.size(), 2);
  ASSERT_EQ(cards.size(), 4);

  // "&Сохранить": the third variant has no dish and says so.
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  Popup::SetTestChooser([](const Popup&, const QPoint&) { return 1; });
  click(control<QTreeWidget>("trvMenu"), Find_Node(control<QTreeWidget>("trvMenu"), QStringLiteral("mmn0001")),
        Qt::RightButton);
  Popup::SetTestChooser({});
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, QStringLiteral("В меню: Банкетное меню\rнет рецептур"));

  ASSERT_NO_FATAL_FAILURE(reopenMenu());
  EXPECT_EQ(window->model().Dish_Count(), 0);
  auto* dates = control<QComboBox>("cboMenu");
  ASSERT_EQ(dates->count(), 1);
  EXPECT_EQ(dates->itemText(0), "20.03.2026");
  QTest::keyClick(dates, Qt::Key_Down);
  QTest::mouseClick(control<QPushButton>("cmdReadMenu"), Qt::LeftButton);

  EXPECT_EQ(treeOf(), tree);
  EXPECT_EQ(control<QDateEdit>("dtpDate")->date(), QDate(2026, 3, 20));
  EXPECT_EQ(cellsOf(exportFrom(QStringLiteral("mmn0001"), QStringLiteral("&Экспорт меню"))), menus);
  EXPECT_EQ(cellsOf(exportFrom(QStringLiteral("mmn0001"), QStringLiteral("Экспорт &всей калькуляции"))), cards);
  EXPECT_EQ(registerRows(), 4);  // loading registers nothing
  EXPECT_EQ(dlg::testing::shown().size(), 1u);
}

// A base of the kitchen's own whose names carry quotes, apostrophes and a slash, as real dish
// names do: found, added, priced and written under those names; the files get safe names.
TEST_F(EndToEnd, NamesWithQuotesApostrophesAndSlashesGoTheWholeRoad) {
  const QString baseName = QStringLiteral("Кафе \"У Петровича\"");
  const QString salad = QStringLiteral("Салат \"Столичный\"/порция");
  const QString pie = QStringLiteral("Пирог 'Домашний'");
  const auto sqlText = [](const QString& t) { return QStringLiteral("'") + QString(t).replace(QStringLiteral("'"), QStringLiteral("''")) + QStringLiteral("'"); };
  QString sql = QStringLiteral("INSERT INTO \"Base_ID\" (\"BD_Table\", \"BD_Name\") VALUES ('bl_cafe', %1);\n").arg(sqlText(baseName));
  sql += db_fixture::recipeTableSql(QStringLiteral("bl_cafe")) + QStringLiteral(";\n");
  const auto row = [&](const QString& dish, const char* l2, const char* l3, const char* l13, const char* l14,
                       const char* l15, const char* l17, const char* l18, const QString& l20, const QString& l21) {
    return QStringLiteral("INSERT INTO bl_cafe (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) VALUES "
                          "(%1, '%2', '%3', '%4', '%5', '%6', '%7', '%8', %9, %10);\n")
        .arg(sqlText(dish), QString::fromLatin1(l2), QString::fromLatin1(l3), QString::fromLatin1(l13),
             QString::fromLatin1(l14), QString::fromLatin1(l15), QString::fromLatin1(l17), QString::fromLatin1(l18),
             sqlText(l20), sqlText(l21));
  };
  sql += row(salad, "150/50", "77", "0", "0", "bld0001", "0", "0", salad, salad);
  sql += row(salad, "60", "77", "bld0001", "1", "pro0001", "80", "60", QStringLiteral("Картофель"),
             QStringLiteral("Картофель продовольственный"));
  sql += row(salad, "20", "77", "bld0001", "4", "pro0002", "24", "20", QStringLiteral("Лук репч."),
             QStringLiteral("Лук \"репчатый\""));
  sql += row(pie, "100", "78", "0", "0", "bld0001", "0", "0", pie, pie);
  sql += row(pie, "50", "78", "bld0001", "19", "pro0001", "50", "50", QStringLiteral("Мука пш."),
             QStringLiteral("Мука пшеничная высшего сорта"));
  db_fixture::makeDemoBases(dataDir, {}, {}, sql);

  window = startAndOpenMenu();
  ASSERT_NE(window, nullptr);
  // The base's dishes are listed, and each product under its dish.
  QTreeWidgetItem* cafe = base(baseName);
  ASSERT_NE(cafe, nullptr);
  ASSERT_EQ(cafe->childCount(), 2);
  addDish(baseName, salad, QStringLiteral("100"));
  addDish(baseName, pie, QString());
  QTreeWidgetItem* saladNode = childByText(cafe, salad + QStringLiteral("     ["));
  ASSERT_NE(saladNode, nullptr);
  ASSERT_EQ(saladNode->childCount(), 2);
  EXPECT_TRUE(saladNode->child(1)->text(0).startsWith(QStringLiteral("Лук \"репчатый\"     [")));

  const expected::Dish s = expected::dish(dataDir, QStringLiteral("bl_cafe"), salad, QStringLiteral("100"), 1, kMarch);
  const expected::Dish p = expected::dish(dataDir, QStringLiteral("bl_cafe"), pie, QString(), 1, kMarch);
  ASSERT_EQ(s.lines.size(), 2u);
  ASSERT_GT(s.portionCost(), 0);
  expectDishNode(QStringLiteral("blu00010001"), s, s.portionCost(), QStringLiteral("100"));
  expectDishNode(QStringLiteral("blu00010002"), p, p.portionCost(), QStringLiteral("100"));
  EXPECT_EQ(Find_Node(control<QTreeWidget>("trvMenu"), QStringLiteral("smn00010001"))->text(0), baseName);

  const QStringList card = exportFrom(QStringLiteral("blu00010001"), QStringLiteral("&Экспорт калькуляции"));
  ASSERT_EQ(card.size(), 1);
  EXPECT_TRUE(QFileInfo(card[0]).fileName().startsWith(QStringLiteral("Калькуляция ")));
  EXPECT_EQ(QFileInfo(card[0]).absolutePath(), QDir(outDir).absolutePath());
  expectCard(card[0], s, QStringLiteral("1/1"), QStringLiteral("77"), 0, QStringLiteral("100"));

  const QStringList menu = exportFrom(QStringLiteral("mmn0001"), QStringLiteral("&Экспорт меню"));
  ASSERT_EQ(menu.size(), 1);
  const QJsonObject cells = readWithOpenpyxl(menu[0]);
  const auto v = [&](const char* a1) { return pyCell(cells, QString::fromLatin1(a1)).value(QStringLiteral("v")).toString(); };
  EXPECT_EQ(v("B10"), baseName);
  EXPECT_EQ(v("B11"), salad);
  EXPECT_EQ(v("B12"), pie);
  EXPECT_EQ(v("J12"), expected::shown(p.portionCost(), 2));
}

TEST_F(EndToEnd, F2OpensTheProductWindowOnTheFirstProduct) {
  frmProdNew* w = startAndOpenProducts();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Main_Form->mdi()->activeSubWindow()->widget(), w);
  EXPECT_EQ(Main_Form->mdi()->activeSubWindow()->windowTitle(), "Продукты");
  EXPECT_EQ(w->txtFN->text(), "Картофель продовольственный");
  EXPECT_EQ(w->txtSN->text(), "Картофель");
  EXPECT_TRUE(w->chkSez->isChecked());
  EXPECT_EQ(w->Show_Kod_Act_Prod(), 1);
  EXPECT_FALSE(w->cmdFirst->isEnabled());
  EXPECT_TRUE(w->cmdForw->isEnabled());
  // F2 again brings the same window to the front without loading it anew.
  QTest::mouseClick(w->cmdEnd, Qt::LeftButton);
  QTest::keyClick(Main_Form.data(), Qt::Key_F2);
  EXPECT_EQ(shell::openInstance(QStringLiteral("frmProdNew")), w);
  EXPECT_EQ(w->txtFN->text(), "Макаронные изделия высшего сорта");
  EXPECT_TRUE(dlg::testing::shown().empty());
}

// A cost accountant finds the beef in the product window (F2) with its picker, raises its supplier
// price in the price grid, sees the buffet's sale price follow, and then adds goulash for the
// buffet in the menu window (F5): the beef line is priced with the new figure.
TEST_F(EndToEnd, APriceEditedInTheProductWindowPricesTheNextDish) {
  frmProdNew* prod = startAndOpenProducts();
  ASSERT_NE(prod, nullptr);
  Main_Form->mdi()->activeSubWindow()->showMaximized();
  QCoreApplication::processEvents();

  QTest::mouseClick(prod->cmdSpis, Qt::LeftButton);
  cboProd* picker = prod->picker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
  user_input::typeText(picker->list, QStringLiteral("говядина"));
  QTest::keyClick(picker->list, Qt::Key_Return);
  for (int i = 0; i < 300 && prod->picker(); ++i) QTest::qWait(10);
  ASSERT_EQ(prod->Show_Kod_Act_Prod(), 9);

  Grid* prices = prod->sgrPrice;
  ASSERT_EQ(prices->Rows(), 1);
  EXPECT_EQ(prices->CellText(1, 3), "620,00");
  const QRect cell = prices->visualRect(prices->model()->index(0, 2));
  QTest::mouseDClick(prices->viewport(), Qt::LeftButton, {}, cell.center());
  auto* editor = prod->findChild<QLineEdit*>(QStringLiteral("txtEditPrice"));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  user_input::typeText(editor, QStringLiteral("700"));
  QTest::keyClick(editor, Qt::Key_Return);
  const QString db = dataDir + QStringLiteral("/DB/db101.mdb");
  EXPECT_EQ(db_fixture::queryRows(db, QStringLiteral("SELECT Price, Kol, Date FROM dt102 WHERE KodProd = 9 AND ID_Sel > 0")),
            (QList<QStringList>{{"700.0", "50.0", "10.12.2026"}}));
  ASSERT_EQ(prod->sgrNac->Rows(), 2);
  EXPECT_EQ(prod->sgrNac->CellText(1, 1), "Буфет административного здания");
  EXPECT_EQ(prod->sgrNac->CellText(1, 3), "805,00");  // 700 with the buffet's 15 %
  EXPECT_EQ(prod->sgrNac->CellText(2, 3), "875,00");  // and the summer café's 25 %

  // The picker was a window of its own: the main window takes the keys again once it is gone.
  Main_Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main_Form.data()));
  QTest::keyClick(Main_Form.data(), Qt::Key_F5);
  window = qobject_cast<frmMenu*>(shell::openInstance(QStringLiteral("frmMenu")));
  ASSERT_NE(window, nullptr);
  Main_Form->mdi()->activeSubWindow()->showMaximized();
  QCoreApplication::processEvents();
  auto* cboReal = control<QComboBox>("cboReal");
  QTest::keyClick(cboReal, Qt::Key_Down);
  ASSERT_EQ(cboReal->currentText(), "Буфет административного здания");  // sale point 2
  addDish(kMain, QStringLiteral("Гуляш из говядины"), QStringLiteral("200"));
  const expected::Dish goulash =
      expected::dish(dataDir, QStringLiteral("bl_osn"), QStringLiteral("Гуляш из говядины"), QStringLiteral("200"), 2, kMarch);
  ASSERT_EQ(goulash.lines[0].code, 9);
  expectClose(goulash.lines[0].cost, goulash.lines[0].brutto * 700 * 1.15 * 0.001, "beef at the new price");
  expectDishNode(QStringLiteral("blu00010001"), goulash, goulash.portionCost(), QStringLiteral("200"));
  EXPECT_TRUE(dlg::testing::shown().empty());
}

// A cost accountant corrects the beef's price for the buffet and then rounds the goulash's sale
// price, both with Enter on the menu tree: the buffet's markup rule is rewritten, every figure of
// the dish follows, and the menu is written at the new price.
TEST_F(EndToEnd, PriceCorrectionsFromTheMenuTreeReachTheMenu) {
  window = startAndOpenMenu();
  ASSERT_NE(window, nullptr);
  auto* cboReal = control<QComboBox>("cboReal");
  QTest::keyClick(cboReal, Qt::Key_Down);
  ASSERT_EQ(cboReal->currentText(), "Буфет административного здания");  // sale point 2
  control<QDateEdit>("dtpDate")->setDate(QDate(2026, 3, 20));
  addDish(kMain, QStringLiteral("Гуляш из говядины"), QStringLiteral("200"));
  const expected::Dish goulash =
      expected::dish(dataDir, QStringLiteral("bl_osn"), QStringLiteral("Гуляш из говядины"), QStringLiteral("200"), 2, kMarch);
  ASSERT_EQ(goulash.lines[0].code, 9);  // beef: 620 per kg from its supplier, 15 % at the buffet

  const QString db = dataDir + QStringLiteral("/DB/db101.mdb");
  const QString rule = QStringLiteral("SELECT Nac, Date, EdI, Price, ID_Sel FROM dt102 WHERE KodProd = 9 AND ID_Real = 2");
  ASSERT_EQ(db_fixture::queryRows(db, rule), (QList<QStringList>{{"15.0", "01.12.2026", "2", "", ""}}));

  auto* trvMenu = control<QTreeWidget>("trvMenu");
  selectMenuNode(QStringLiteral("pro00010001"));
  dlg::testing::queueInput(QStringLiteral("750"));
  QTest::keyClick(trvMenu, Qt::Key_Return);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Введите новую цену за кг");
  expectClose(*rus::toDouble(dlg::testing::shown()[0].defaultText), 620 * 1.15, "offered price per kg");

  const auto rows = db_fixture::queryRows(db, rule);
  ASSERT_EQ(rows.size(), 1);
  expectClose(rows[0][0].toDouble(), 750.0 / 620 * 100 - 100, "buffet markup over the supplier's price");
  EXPECT_EQ(rows[0].mid(1), (QStringList{rus::dateText(QDate::currentDate()), "2", "", ""}));
  EXPECT_EQ(db_fixture::queryRows(db, QStringLiteral("SELECT Price FROM dt102 WHERE KodProd = 9 AND ID_Sel > 0")),
            (QList<QStringList>{{"620.0"}}));
  expected::Dish corrected = goulash;
  corrected.lines[0].cost = goulash.lines[0].brutto * 750 * 0.001;
  expectDishNode(QStringLiteral("blu00010001"), corrected, corrected.portionCost(), QStringLiteral("200"));
  EXPECT_EQ(Node_Key(trvMenu->currentItem()), "pro00010001");

  dlg::testing::clear();
  selectMenuNode(QStringLiteral("blu00010001"));
  dlg::testing::queueInput(QStringLiteral("250"));
  QTest::keyClick(trvMenu, Qt::Key_Return);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].defaultText, expected::shown(corrected.portionCost(), 2));
  EXPECT_TRUE(trvMenu->currentItem()->text(0).startsWith(QStringLiteral("Гуляш из говядины [250,00] [200]")));

  const QStringList menu = exportFrom(QStringLiteral("mmn0001"), QStringLiteral("&Экспорт меню"));
  ASSERT_EQ(menu.size(), 1);
  const QJsonObject cells = readWithOpenpyxl(menu[0]);
  EXPECT_EQ(pyCell(cells, QStringLiteral("B11")).value(QStringLiteral("v")).toString(), "Гуляш из говядины");
  EXPECT_EQ(pyCell(cells, QStringLiteral("J11")).value(QStringLiteral("v")).toString(), "250,00");
}

// The price sheet chosen from the main menu on the demo bases: one row per supplier price whose
// product and unit exist, the sale points' markups beside them, all as the bases hold them. While
// it runs its menu item is disabled and choosing it again starts nothing.
TEST_F(EndToEnd, TheProductPriceSheetFromTheMainMenu) {
  Refdata_Register_Windows();
  ASSERT_TRUE(Main().running);
  Main_Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main_Form.data()));
  QAction* item = Main_Form->menuItem(QStringLiteral("Prod_Svod"));
  ASSERT_TRUE(item->isEnabled());

  // Once the sheet is running, the item is tried again.
  bool triedAgain = false, enabledWhileRunning = true, startedAgain = true;
  QTimer again;
  again.setInterval(0);
  QObject::connect(&again, &QTimer::timeout, [&] {
    if (!shell::isCommandRunning(QStringLiteral("Show_All_Prod_White_Price"))) return;
    again.stop();
    triedAgain = true;
    enabledWhileRunning = item->isEnabled();
    item->trigger();
    startedAgain = shell::runCommand(QStringLiteral("Show_All_Prod_White_Price"));
  });
  again.start();

  QMenuBar* bar = Main_Form->menuBar();
  QMenu* bases = bar->findChild<QMenu*>(QStringLiteral("base"));
  ASSERT_NE(bases, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bases->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return bases->isVisible(); }));
  QTest::mouseClick(bases, Qt::LeftButton, {}, bases->actionGeometry(item).center());
  again.stop();

  EXPECT_TRUE(triedAgain);
  EXPECT_FALSE(enabledWhileRunning);
  EXPECT_FALSE(startedAgain);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_TRUE(dlg::testing::shown().empty());
  EXPECT_EQ(Main_Form->lblMEss()->text(), "Формирование ведомости окончено");
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith(QStringLiteral("Сводная ведомость ")));
  const QJsonObject cells = readWithOpenpyxl(opened[0]);
  expectNoBrokenNumbers(cells, opened[0]);
  const auto v = [&](const QString& a1) { return pyCell(cells, a1).value(QStringLiteral("v")); };
  const auto cached = [&](const QString& a1) { return pyCell(cells, a1).value(QStringLiteral("c")).toDouble(); };

  // What the bases hold, read straight from the files.
  const QString calc = dataDir + QStringLiteral("/DB/db101.mdb");
  std::map<QString, QString> names;
  for (const QStringList& p : db_fixture::queryRows(dataDir + QStringLiteral("/DB/db011.MDB"),
                                                    QStringLiteral("SELECT \"Код\", \"Имя2\" FROM dt010")))
    names[p[0]] = p[1];
  std::map<QString, std::vector<int>> rowsOf;  // product code: its sheet rows
  std::map<int, double> withNac;               // sheet row: price with the supplier's markup
  int r = 10;
  for (const QStringList& p : db_fixture::queryRows(
           calc, QStringLiteral("SELECT K.KodProd, K.Price, IFNULL(K.Nac, 0), E.Pref FROM dt102 K JOIN dt105 E"
                                " ON K.EdI = E.ID WHERE K.ID_Sel IS NOT NULL ORDER BY K.KodProd, K.ID"))) {
    if (!names.count(p[0])) continue;
    SCOPED_TRACE(r);
    EXPECT_EQ(v(QStringLiteral("A%1").arg(r)).toDouble(), p[0].toDouble());
    EXPECT_EQ(v(QStringLiteral("B%1").arg(r)).toString(), names[p[0]]);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("C%1").arg(r)).toDouble(), p[1].toDouble());
    EXPECT_EQ(v(QStringLiteral("F%1").arg(r)).toString(), p[3]);
    withNac[r] = p[1].toDouble() * (100 + p[2].toDouble()) / 100;
    expectClose(cached(QStringLiteral("H%1").arg(r)), withNac[r], "price with markup");
    rowsOf[p[0]].push_back(r);
    ++r;
  }
  ASSERT_GT(r, 20);
  EXPECT_FALSE(cells.contains(QStringLiteral("A%1").arg(r)));

  const auto letter = [](int column) { return QString(QChar(u'A' + column - 1)); };
  const auto points = db_fixture::queryRows(calc, QStringLiteral("SELECT ID, l1 FROM dt103 ORDER BY ID"));
  ASSERT_EQ(points.size(), 3);
  std::map<QString, int> columnOf;
  for (int j = 1; j <= points.size(); ++j) {
    const int c = 9 + 2 * (j - 1);
    EXPECT_EQ(v(letter(c) + QStringLiteral("9")).toString(), points[j - 1][1]);
    columnOf[points[j - 1][0]] = c;
  }
  int written = 0;
  for (const QStringList& m : db_fixture::queryRows(
           calc, QStringLiteral("SELECT KodProd, ID_Real, Nac FROM dt102 WHERE ID_Real IS NOT NULL ORDER BY ID"))) {
    if (!columnOf.count(m[1]) || !rowsOf.count(m[0])) continue;
    const int c = columnOf[m[1]];
    for (int row : rowsOf[m[0]]) {
      SCOPED_TRACE(row);
      EXPECT_DOUBLE_EQ(v(letter(c) + QString::number(row)).toDouble(), m[2].toDouble());
      expectClose(cached(letter(c + 1) + QString::number(row)), withNac[row] * (100 + m[2].toDouble()) / 100,
                  "sale point price");
      ++written;
    }
  }
  EXPECT_GT(written, 10);
}

// The preliminary costing opened from the main menu with the mouse: a demo dish at a typed output
// for the second sale point, priced line by line as the costing card prices it, registered once,
// while the menu composed in the menu window stays as it was.
TEST_F(EndToEnd, APreliminaryCostingFromTheMainMenuLeavesTheComposedMenuAlone) {
  Shell_Register_Window(QStringLiteral("fCalcMini"), [] { return new fCalcMini; });
  window = startAndOpenMenu();
  ASSERT_NE(window, nullptr);
  addDish(kMain, kBorsch, QString());
  ASSERT_EQ(window->model().Ration(1)->Count(), 1);
  ASSERT_EQ(registerRows(), 1);

  // "&Действия" > "Предварительная &калькуляция".
  QMenuBar* bar = Main_Form->menuBar();
  auto* actions = bar->findChild<QMenu*>(QStringLiteral("deistv"));
  ASSERT_NE(actions, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(actions->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(actions));
  QAction* item = Main_Form->menuItem(QStringLiteral("mnuCalcMini"));
  ASSERT_TRUE(item->isEnabled());
  QTest::mouseClick(actions, Qt::LeftButton, {}, actions->actionGeometry(item).center());
  auto* mini = qobject_cast<fCalcMini*>(shell::openInstance(QStringLiteral("fCalcMini")));
  ASSERT_NE(mini, nullptr);
  EXPECT_EQ(Main_Form->mdi()->activeSubWindow()->widget(), mini);
  EXPECT_EQ(mini->windowTitle(), "Предварительная калькуляция");

  auto* cboReal = mini->findChild<QComboBox*>(QStringLiteral("cboReal"));
  QTest::keyClick(cboReal, Qt::Key_Down);
  ASSERT_EQ(cboReal->currentText(), "Буфет административного здания");
  auto* tvBases = mini->findChild<QTreeWidget*>(QStringLiteral("tvBases"));
  QTreeWidgetItem* main = tvBases->topLevelItem(0);
  ASSERT_EQ(main->text(0), kMain);
  EXPECT_EQ(Node_Key(main), "lst1");
  const QString goulash = QStringLiteral("Гуляш из говядины");
  QTreeWidgetItem* dish = childByText(main, goulash + QStringLiteral("     ["));
  ASSERT_NE(dish, nullptr);
  auto* tOut = mini->findChild<QLineEdit*>(QStringLiteral("tOut"));
  QTest::keyClicks(tOut, "200");
  click(tvBases, dish);
  QTest::mouseDClick(tvBases->viewport(), Qt::LeftButton, {}, tvBases->visualItemRect(dish).center());

  const expected::Dish d = expected::dish(dataDir, QStringLiteral("bl_osn"), goulash, QStringLiteral("200"), 2, kMarch);
  auto* sCalc = mini->findChild<Grid*>(QStringLiteral("sCalc"));
  const int n = static_cast<int>(d.lines.size());
  ASSERT_EQ(sCalc->Rows(), n + 3);
  for (int j = 1; j <= n; ++j) {
    const expected::Line& l = d.lines[j - 1];
    SCOPED_TRACE(l.name.toStdString());
    EXPECT_EQ(sCalc->CellText(j, 1), QString::number(j));
    EXPECT_EQ(sCalc->CellText(j, 2), l.name);
    EXPECT_EQ(sCalc->CellText(j, 3), expected::shown(l.brutto * 100, 3));
    EXPECT_EQ(sCalc->CellText(j, 4), expected::shown(l.cost / l.brutto, 3));
    EXPECT_EQ(sCalc->CellText(j, 5), expected::shown(l.cost * 100, 3));
  }
  EXPECT_EQ(sCalc->CellText(n + 1, 2), "Общая стоимость сырьевого набора на 100 блюд");
  EXPECT_EQ(sCalc->CellText(n + 1, 5), expected::shown(d.portionCost() * 100, 3));
  EXPECT_EQ(sCalc->CellText(n + 2, 2), "Продажная цена одного блюда");
  EXPECT_EQ(sCalc->CellText(n + 2, 5), expected::shown(d.portionCost(), 3));
  EXPECT_EQ(sCalc->CellText(n + 3, 2), "Выход в готовом виде");
  EXPECT_EQ(sCalc->CellText(n + 3, 5), "200");
  EXPECT_EQ(registerRows(), 2);

  // The menu window still holds its borsch.
  ASSERT_EQ(window->model().Ration(1)->Count(), 1);
  EXPECT_EQ(window->model().Ration(1)->Item(1)->clsProds()->FullName, kBorsch);
  EXPECT_EQ(window->model().Instance_Count(), 1);
  EXPECT_EQ(window->model().Dish_Instances(1)->Item(1)->clsProds()->NameND, kBorsch);
  EXPECT_NE(Find_Node(control<QTreeWidget>("trvMenu"), QStringLiteral("blu00010001")), nullptr);
}

}  // namespace
