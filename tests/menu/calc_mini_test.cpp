/*
 * Exercises the preliminary costing of a dish at two levels. The first tests pass hand-built lines
 * and settings straight to Calc_Mini_Rows and check the rows it returns. The rest open a real
 * fCalcMini over the fixture's bases, drive it with mouse and keys, and read results from the
 * grid, the register table and the dialogs shown. A base must be clicked before its dishes can be
 * found by key, except the first one, which is filled on opening. Dialog answers are queued before
 * the action that raises the dialog.
 */
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/data_classes.h"
#include "core/ui/grid.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "menu/add_dish.h"
#include "menu/calc_mini.h"
#include "menu/frm_calc_mini.h"
#include "menu/frm_menu.h"
#include "menu/node_keys.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/grid_drive.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <limits>

namespace {

using dlg::testing::queueAnswer;
using user_input::typeText;

// ---------------------------------------------------------------------------------------------
// the costing rows, without the window

colBludo linesOf(std::initializer_list<std::pair<double, double>> grossAndCost, const QString& out = "150/50") {
  // Builds the lines by hand, so the row arithmetic is tested without a base or a window. Brutto
  // and En are the amounts for one dish; the rows under test show them for 100. Names are numbered
  // from 1, and every line gets the same output.
  colBludo lines;
  int n = 0;
  for (const auto& [gross, cost] : grossAndCost) {
    auto p = lines.Add()->clsProds();
    p->FullName = QStringLiteral("Продукт %1").arg(++n);
    p->Brutto = gross;
    p->En = cost;
    p->out = out;
  }
  return lines;
}

// Only the three captions of the total rows are filled in. VAT stays off unless a test turns it
// on, which is why the plain cases expect three total rows and not four.
Calc_Mini_Settings defaults() {
  Calc_Mini_Settings s;
  s.summ100bl = "Общая стоимость сырьевого набора на 100 блюд";
  s.sale1bl = "Продажная цена одного блюда";
  s.outLabel = "Выход в готовом виде";
  return s;
}

// Keeps a number apart from an empty cell: a zero comes out as "0,000", while a value that could
// not be worked out comes out as "". The cases below rely on that difference.
QString cell(const Variant& v) { return v.isNumber() ? rus::format(v.numberRef(), "0.000") : v.toText(); }

TEST(CalcMiniRows, NormPriceAndSumOfALineUnderEachFactorAndUnit) {
  struct Case {
    const char* what;
    // An empty k stands for a factor that is not a number, and an empty unitKoef for prices that
    // are not converted to another unit.
    std::optional<int32_t> k;
    std::optional<double> unitKoef;
    double gross, cost;
    const char* norm;
    const char* price;
    const char* sum;
  };
  // Norm is gross x 100 / k, sum is cost x 100, and price is sum / norm, divided by unitKoef if
  // there is one. With gross 0,12, cost 6, k 2 and unitKoef 1000: norm 12 / 2 = 6, sum 600, price
  // 600 / 6 / 1000 = 0,100. A divisor of zero leaves the cell empty and not zero, and the sum
  // survives in every case because it depends on neither factor.
  const Case cases[] = {
      {"k 1", 1, {}, 0.12, 6, "12,000", "50,000", "600,000"},
      {"k 1000", 1000, {}, 0.12, 6, "0,012", "50000,000", "600,000"},
      {"unit of Koef 1000", 1, 1000.0, 0.12, 6, "12,000", "0,050", "600,000"},
      {"unit with k 2: k once", 2, 1000.0, 0.12, 6, "6,000", "0,100", "600,000"},
      {"gross 0", 1, {}, 0, 6, "0,000", "", "600,000"},
      {"unit Koef 0", 1, 0.0, 0.12, 6, "12,000", "", "600,000"},
      {"k 0", 0, {}, 0.12, 6, "", "", "600,000"},
      {"k not a number", {}, {}, 0.12, 6, "", "", "600,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Calc_Mini_Settings s = defaults();
    s.k = c.k;
    s.unitKoef = c.unitKoef;
    const auto rows = Calc_Mini_Rows(linesOf({{c.gross, c.cost}}), s);
    // One product line plus three totals: the cost of 100 dishes, the price of one dish and the
    // output.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].number, "1");
    EXPECT_EQ(rows[0].name, "Продукт 1");
    EXPECT_FALSE(rows[0].total);
    EXPECT_EQ(cell(rows[0].norm), QString::fromUtf8(c.norm));
    EXPECT_EQ(cell(rows[0].price), QString::fromUtf8(c.price));
    EXPECT_EQ(cell(rows[0].sum), QString::fromUtf8(c.sum));
  }
}

TEST(CalcMiniRows, TotalsWithAndWithoutVatAndTheOutputOfTheFirstLine) {
  Calc_Mini_Settings s = defaults();
  auto rows = Calc_Mini_Rows(linesOf({{0.12, 6}, {0.05, 1.5}}, "200"), s);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2].name, "Общая стоимость сырьевого набора на 100 блюд");
  // 6 x 100 + 1,5 x 100 = 750 for a hundred dishes, hence 7,5 for one in the row after it.
  EXPECT_EQ(cell(rows[2].sum), "750,000");
  EXPECT_EQ(rows[3].name, "Продажная цена одного блюда");
  EXPECT_EQ(cell(rows[3].sum), "7,500");
  EXPECT_EQ(rows[4].name, "Выход в готовом виде");
  EXPECT_EQ(rows[4].sum.toText(), "200");
  // The total rows start right after the two product lines. They fill only the name and the sum,
  // so number, norm and price have to stay empty.
  for (size_t i = 2; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i].total);
    EXPECT_TRUE(rows[i].number.isEmpty());
    EXPECT_TRUE(rows[i].norm.isEmpty() && rows[i].price.isEmpty());
  }

  s.vat = true;
  s.vatPercent = 18;
  rows = Calc_Mini_Rows(linesOf({{0.12, 6}, {0.05, 1.5}}, "200"), s);
  // The VAT row goes between the price of one dish and the output, which moves to the last place.
  // 7,5 plus 18 % is 8,85.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[4].name, "Цена с НДС");
  EXPECT_EQ(cell(rows[4].sum), "8,850");

  // No lines (the dish was refused): zero totals and no output to show.
  rows = Calc_Mini_Rows(colBludo(), defaults());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(cell(rows[0].sum), "0,000");
  EXPECT_EQ(rows[2].sum.toText(), "");
}

// ---------------------------------------------------------------------------------------------
// the window

void store(const QString& key, const QString& value) { Reg_Save(15, key, value); }

// Holds the window under test and the widgets the tests drive. The raw pointers belong to the
// current window and are valid only after open(); each further open() replaces them.
class CalcMiniWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_fixture::makeBases();
    Init_Field_Names();
    Load_Menu_Names();
  }
  void TearDown() override {
    // Both windows are destroyed before DB_Reset, so their destructors still run against the
    // database state the test worked with.
    window.reset();
    menuWindow.reset();
    add_dish::setClock({});
    DB_Reset();
  }
  fCalcMini& open() {
    // On a second call the new window is constructed before the assignment destroys the previous
    // one, so pointers taken from the earlier window must not be used afterwards.
    window = std::make_unique<fCalcMini>();
    window->show();
    window->activateWindow();
    // EXPECT is used here because the ASSERT macros of gtest need a function that returns void,
    // and this one returns the window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    tree = window->findChild<QTreeWidget*>("tvBases");
    grid = window->findChild<Grid*>("sCalc");
    output = window->findChild<QLineEdit*>("tOut");
    EXPECT_TRUE(tree && grid && output);
    return *window;
  }
  QTreeWidgetItem* node(const QString& key) { return Find_Node(tree, key); }
  void click(QTreeWidgetItem* item) { user_input::clickNode(tree, item); }
  void doubleClick(QTreeWidgetItem* item) {
    // The single click comes first so that the item is already the current one when the double
    // click arrives.
    click(item);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  }
  // Types the output, then double-clicks the dish.
  void cost(const QString& key, const QString& typed = QString()) {
    // The field is cleared first because it keeps what an earlier costing typed. With no text
    // given it stays empty, and the dish is costed at its own output.
    output->clear();
    QTest::keyClicks(output, typed);
    doubleClick(node(key));
  }
  // The grid as it shows: one list per row of the five columns' texts.
  QList<QStringList> shown() {
    QList<QStringList> rows;
    // Grid rows and columns count from 1, while the lists returned count from 0.
    for (int r = 1; r <= grid->Rows(); ++r) {
      QStringList row;
      for (int c = 1; c <= grid->Columns(); ++c) row << grid->CellText(r, c);
      rows << row;
    }
    return rows;
  }
  int registerRows() {
    // Selects the costing connection before the query and leaves it selected; DB_Count then gives
    // the number of rows that query found.
    DB_Select(Conn_Calc);
    EXPECT_TRUE(DB_Query("SELECT * FROM \"Реестр_Калькуляций\""));
    return DB_Count();
  }
  std::unique_ptr<fCalcMini> window;
  std::unique_ptr<frmMenu> menuWindow;
  QTreeWidget* tree = nullptr;
  Grid* grid = nullptr;
  QLineEdit* output = nullptr;
};

TEST_F(CalcMiniWindow, OpensWithItsControlsTheBasesAndTheFirstBasesDishes) {
  fCalcMini& w = open();
  EXPECT_EQ(w.windowTitle(), "Предварительная калькуляция");
  EXPECT_EQ(w.findChild<QLabel*>("lblReal")->text(), "Калькуляция д&ля");
  EXPECT_EQ(w.findChild<QLabel*>("lblBl")->text(), "&База изделий (блюд) \"Велтаро...\"");
  EXPECT_EQ(w.findChild<QLabel*>("lOut")->text(), "Выход:");
  auto* real = w.findChild<QComboBox*>("cboReal");
  EXPECT_EQ(real->toolTip(), "Для кого составляется меню");
  EXPECT_FALSE(real->isEditable());
  ASSERT_EQ(real->count(), 2);
  EXPECT_EQ(real->currentIndex(), 0);
  // At 15 twips to a pixel, 10155 / 15 = 677 and 6765 / 15 = 451.
  EXPECT_EQ(w.size(), QSize(677, 451));  // 10155 x 6765 twips at its first place

  ASSERT_EQ(tree->topLevelItemCount(), 4);
  const char* names[] = {"Первые блюда", "Вторые блюда", "Пропавшая база", "Салаты"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Node_Key(tree->topLevelItem(i)), QStringLiteral("lst%1").arg(i + 1));
    EXPECT_EQ(tree->topLevelItem(i)->text(0), QString::fromUtf8(names[i]));
  }
  QTreeWidgetItem* first = tree->topLevelItem(0);
  EXPECT_EQ(tree->currentItem(), first);
  ASSERT_EQ(first->childCount(), 9);  // loaded at once, by name
  EXPECT_EQ(first->child(0)->text(0), "Без брутто     [100]");
  EXPECT_EQ(Node_Key(first->child(8)), "bld00010009");
  EXPECT_EQ(first->child(8)->text(0), "Суп     [150/50]");

  // The grid: five columns, the line number hidden, nothing to edit.
  ASSERT_EQ(grid->Columns(), 5);
  const char* keys[] = {"ном", "сыр", "нор", "цен", "сум"};
  const char* headers[] = {"№", "Сырье", "Норма", "Цена", "Сумма"};
  const int widths[] = {200, 300, 200, 200, 200};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(grid->ColumnKey(i), QString::fromUtf8(keys[i - 1]));
    EXPECT_EQ(grid->ColumnHeader(i), QString::fromUtf8(headers[i - 1]));
    EXPECT_EQ(grid->ColumnWidth(i), widths[i - 1]);
    EXPECT_EQ(grid->ColumnVisible(i), i != 1);
    // Only norm, price and sum are formatted as numbers; the line number and the name are shown as
    // they are.
    EXPECT_EQ(grid->ColumnFormat(i), i >= 3 ? "0.000" : "");
  }
  EXPECT_FALSE(grid->Editable());
}

TEST_F(CalcMiniWindow, BasesGetTheirDishesOnceAndAMissingTableIsReported) {
  open();
  click(node("lst2"));
  ASSERT_EQ(node("lst2")->childCount(), 1);
  EXPECT_EQ(Node_Key(node("lst2")->child(0)), "bld00020001");
  EXPECT_EQ(node("lst2")->child(0)->text(0), "Котлета     [100]");
  // Going back and forth would double the children if a base were loaded on every click, so the
  // counts must stay at 9 and 1.
  click(node("lst1"));
  click(node("lst2"));
  EXPECT_EQ(node("lst1")->childCount(), 9);
  EXPECT_EQ(node("lst2")->childCount(), 1);

  queueAnswer(dlg::Answer::Ok);
  click(node("lst3"));
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text,
            "Ошибка формирования списка рецептур!\rВ базе рецептур нет таблицы «no_such»\rmDishes\rtrShowDishes\rКод: 0");
  EXPECT_EQ(node("lst3")->childCount(), 0);
}

TEST_F(CalcMiniWindow, ADishCostedAtItsOwnAndATypedOutputWithTheTotalsAndVat) {
  open();
  click(node("lst2"));
  cost("bld00020001");  // Котлета, recipe 100: beef 60 g at 0,55 per gram
  // 60 g x 100 dishes = 6000, at 0,55 that is 3300, and 33 for one dish.
  EXPECT_EQ(shown(), (QList<QStringList>{
                         {"1", "Говядина", "6000,000", "0,550", "3300,000"},
                         {"", "Общая стоимость сырьевого набора на 100 блюд", "", "", "3300,000"},
                         {"", "Продажная цена одного блюда", "", "", "33,000"},
                         {"", "Выход в готовом виде", "", "", "100"},
                     }));
  EXPECT_TRUE(grid->CellBold(2, 2));
  EXPECT_FALSE(grid->CellBold(1, 2));
  EXPECT_EQ(registerRows(), 1);

  store("bNDS", "1");
  store("dNDS", "18");
  cost("bld00020001", "150");
  // An output of 150 against the recipe's 100 scales the beef to 90 g: 9000 x 0,55 = 4950, so 49,5
  // for one dish and 58,41 with 18 % VAT.
  EXPECT_EQ(shown(), (QList<QStringList>{
                         {"1", "Говядина", "9000,000", "0,550", "4950,000"},
                         {"", "Общая стоимость сырьевого набора на 100 блюд", "", "", "4950,000"},
                         {"", "Продажная цена одного блюда", "", "", "49,500"},
                         {"", "Цена с НДС", "", "", "58,410"},
                         {"", "Выход в готовом виде", "", "", "150"},
                     }));
  // Each costing adds a row to the register, but the window's own model holds just the last dish:
  // one instance after two costings.
  EXPECT_EQ(registerRows(), 2);
  EXPECT_EQ(window->model().Instance_Count(), 1);
  EXPECT_EQ(window->model().Ration(1)->Count(), 1);

  // A VAT percent of 0 or one that is not a number gives no VAT row.
  for (const char* percent : {"0", "восемнадцать"}) {
    // bNDS is still "1" from above, so the VAT row is dropped because of the percent alone.
    store("dNDS", percent);
    cost("bld00020001", "150");
    EXPECT_EQ(grid->Rows(), 4) << percent;
  }
}

TEST_F(CalcMiniWindow, PricesReCalculatedIntoTheChosenUnit) {
  open();
  click(node("lst2"));
  store("bReCalcPrice", "1");
  store("lCodeReCalc", "1");  // "г", Koef 0,001
  cost("bld00020001");
  // The price per gram is divided by the unit's Koef: 0,55 / 0,001 = 550.
  EXPECT_EQ(grid->CellText(1, 4), "550,000");
  store("lCodeReCalc", "99");  // no such unit: prices stay
  cost("bld00020001");
  EXPECT_EQ(grid->CellText(1, 4), "0,550");
  // The unit is valid again here, so the unchanged price can only come from the switch being off.
  store("lCodeReCalc", "1");
  store("bReCalcPrice", "0");
  cost("bld00020001");
  EXPECT_EQ(grid->CellText(1, 4), "0,550");
}

TEST_F(CalcMiniWindow, GrossMassZeroAndARefusedDishLeaveTheWindowUsable) {
  open();
  // Beef: gross 0, net 12,5 (taken as gross); salt: both 0, so it has no price to show.
  queueAnswer(dlg::Answer::Ok);
  queueAnswer(dlg::Answer::Ok);
  queueAnswer(dlg::Answer::Ok);
  cost("bld00010003");
  // All three queued answers must be used up, which shows that the costing raised at least three
  // dialogs.
  EXPECT_EQ(dlg::testing::pendingAnswers(), 0u);
  ASSERT_EQ(grid->Rows(), 5);
  // The net mass of 12,5 stands in for the zero gross: 12,5 x 100 = 1250.
  EXPECT_EQ(grid->CellText(1, 3), "1250,000");
  EXPECT_EQ(grid->CellText(2, 2), "Соль");
  EXPECT_EQ(grid->CellText(2, 3), "0,000");
  EXPECT_EQ(grid->CellText(2, 4), "");

  // Drops the dialogs of the first dish, so that the count below covers the refused one only.
  dlg::testing::clear();
  queueAnswer(dlg::Answer::Ok);  // "В блюде нет продуктов!"
  cost("bld00010007");           // Пустое
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_TRUE(dlg::testing::shown()[0].text.startsWith("В блюде нет продуктов!"));
  // The refused dish also clears the previous one from the grid: no product lines remain, the
  // totals are zero and the output is empty.
  EXPECT_EQ(shown(), (QList<QStringList>{
                         {"", "Общая стоимость сырьевого набора на 100 блюд", "", "", "0,000"},
                         {"", "Продажная цена одного блюда", "", "", "0,000"},
                         {"", "Выход в готовом виде", "", "", ""},
                     }));
}

TEST_F(CalcMiniWindow, WithoutSalePointsItOpensAndCostsWithoutASalePointsMarkup) {
  DB_Select(Conn_Calc);
  // The sale points are removed before the window opens, because it fills its list and raises the
  // message while opening.
  DB_Exec("DELETE FROM dt103");
  queueAnswer(dlg::Answer::Ok);
  open();
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Нет точек реализации\rПеред работой необходимо их добавить");
  EXPECT_EQ(dlg::testing::shown()[0].title, "Точки реализации");
  EXPECT_EQ(window->findChild<QComboBox*>("cboReal")->count(), 0);

  dlg::testing::clear();
  queueAnswer(dlg::Answer::Ok);
  click(node("lst2"));
  cost("bld00020001");
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Ошибка, точка реализации отсутствует в списке");
  // The missing sale point is reported again on costing, yet the dish still gets its plain price
  // and its register row.
  EXPECT_EQ(grid->CellText(1, 4), "0,550");
  EXPECT_EQ(registerRows(), 1);
}

TEST_F(CalcMiniWindow, EnterCostsADishAndNothingHappensOnABase) {
  open();
  click(node("lst2"));
  // This click only selects the dish. The single register row found after Return shows that the
  // click did not cost it as well.
  click(node("bld00020001"));
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(grid->Rows(), 4);
  EXPECT_EQ(registerRows(), 1);
  // Neither Return nor a double click on a base may cost anything, so both the register and the
  // grid keep the result of the dish.
  click(node("lst2"));
  QTest::keyClick(tree, Qt::Key_Return);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node("lst2")).center());
  EXPECT_EQ(registerRows(), 1);
  EXPECT_EQ(grid->Rows(), 4);
}

TEST_F(CalcMiniWindow, TheOutputFieldTakesDigitsTheCommaAndSlashesOnly) {
  open();
  output->setFocus();
  // The letters, Latin and Cyrillic, are dropped, the point turns into a comma, and both kinds of
  // slash pass.
  typeText(output, "1a5.0б/5\\0,5");
  EXPECT_EQ(output->text(), "15,0/5\\0,5");  // the point is the decimal comma
  // Editing keys have to get through the character filter too.
  QTest::keyClick(output, Qt::Key_Backspace);
  EXPECT_EQ(output->text(), "15,0/5\\0,");
}

TEST_F(CalcMiniWindow, CostingLeavesAMenuComposedInTheMenuWindowAsItWas) {
  menuWindow = std::make_unique<frmMenu>();
  Menu_Model& composed = menuWindow->model();
  QString out = QStringLiteral("0");
  ASSERT_TRUE(Add_Bludo_To_Menu(composed, "Суп", "rec_a", out, 2, 1, true));
  // Set afresh before the second call, so that the second dish does not depend on what the first
  // call left in the variable.
  out = QStringLiteral("0");
  ASSERT_TRUE(Add_Bludo_To_Menu(composed, "Котлета", "rec_b", out, 1, 1, true));
  menuWindow->Generate_Tree_Menu();
  const int variants = composed.Variant_Count();

  open();
  click(node("lst2"));
  // Costs a dish that is also in the composed menu, at a different output: the menu's copy must
  // stay at 100 and not become 120.
  cost("bld00020001", "120");
  EXPECT_EQ(grid->CellText(1, 2), "Говядина");
  EXPECT_EQ(composed.Variant_Count(), variants);
  EXPECT_EQ(composed.Instance_Count(), 2);
  ASSERT_EQ(composed.Ration(2)->Count(), 1);
  EXPECT_EQ(composed.Ration(2)->Item(1)->clsProds()->FullName, "Суп");
  ASSERT_EQ(composed.Ration(1)->Count(), 1);
  EXPECT_EQ(composed.Ration(1)->Item(1)->clsProds()->out, "100");
  EXPECT_EQ(composed.Dish_Instances(2)->Item(1)->clsProds()->out, "100");
  // Two dishes added to the menu and one costed make three register rows.
  EXPECT_EQ(registerRows(), 3);
}

TEST_F(CalcMiniWindow, TheGridLayoutIsStoredUnderTheWindowsNameAndRestored) {
  open();
  grid_drive::dragColumnBorder(*grid, 2, 30);
  grid_drive::dragColumn(*grid, 5, 2);
  auto s = settings::open();
  // Read while the window is still open, so the layout must be stored at the drag itself and not
  // on closing. The width is 300 + 30, and the entries are named by column key, not by position.
  EXPECT_EQ(s->value("fCalcMini/sCalc@сыр@Width").toString(), "330");
  EXPECT_EQ(s->value("fCalcMini/sCalc@сум@Order").toString(), "2");
  s->setValue("fCalcMini/sCalc@SortCol", "3");
  open();
  EXPECT_EQ(grid->ColumnWidth(2), 330);
  EXPECT_EQ(grid->ColumnOrder(5), 2);
  // Moving column 5 to the second place pushes column 2 to the third.
  EXPECT_EQ(grid->ColumnOrder(2), 3);
  EXPECT_EQ(grid->Tag(), "3");  // the stored sort column
}

TEST_F(CalcMiniWindow, TheLayoutFollowsTheWindowsSize) {
  fCalcMini& w = open();
  w.resize(Twips_To_Px(12200), Twips_To_Px(9000));
  QCoreApplication::processEvents();
  // The layout rules are checked in twips while widgets sit on whole pixels, so a tolerance of 15
  // allows one pixel of rounding, and 30 allows two where a size is derived from other rounded
  // sizes.
  const auto tw = [](int px) { return Px_To_Twips(px); };
  const QRect t = tree->geometry();
  const QRect g = grid->geometry();
  const QRect out = output->geometry();
  const QWidget* bl = w.findChild<QWidget*>("lblBl");
  const QWidget* cbo = w.findChild<QWidget*>("cboReal");
  // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the true lower
  // edge; right() is treated the same way below.
  EXPECT_NEAR(tw(bl->y()), tw(cbo->geometry().bottom() + 1) + 70, 15);
  EXPECT_NEAR(tw(t.width()), (12200 - 200) * 2 / 5, 15);
  EXPECT_NEAR(tw(t.height()), 9000 - tw(bl->y()) - tw(bl->height()) - 750, 15);
  EXPECT_NEAR(tw(w.findChild<QWidget*>("lOut")->x()), tw(t.right() + 1) + 100, 15);
  EXPECT_EQ(out.y(), t.y());
  EXPECT_EQ(g.x(), w.findChild<QWidget*>("lOut")->x());
  EXPECT_NEAR(tw(g.y()), tw(out.bottom() + 1) + 50, 15);
  EXPECT_NEAR(tw(g.width()), tw(t.width()) / 2.0 * 3 - 300, 30);
  EXPECT_NEAR(tw(g.height()), tw(t.height()) - tw(out.height()) - 100, 30);
  w.resize(40, 30);  // too small: a height that would be negative keeps its last value
  QCoreApplication::processEvents();
  EXPECT_EQ(tree->height(), t.height());
  // The width is still positive and so is applied: 40 px are 600 twips, and (600 - 200) x 2 / 5 =
  // 160 twips.
  EXPECT_EQ(tree->width(), Twips_To_Px((600 - 200) * 2 / 5.0));
}

}  // namespace
