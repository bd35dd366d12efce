#include "menu/price_correct.h"

#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "core/util/popup.h"
#include "menu/add_dish.h"
#include "menu/frm_menu.h"
#include "menu/node_keys.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include <algorithm>
#include <optional>
#include <ostream>

// Readable failures for the table rows compared below.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using dlg::testing::queueAnswer;
using dlg::testing::queueInput;
using dlg::testing::shown;

// Rows 6..11 of the price table, after the five of the menu fixture: eggs priced per piece with
// a receipt date and quantity, milk without a price (and a markup at sale point 2), jelly with
// two supplier rows whose units sort the other way round from their row IDs, butter at 950 per
// 1000 g (5 g of it cost 950 x 0.001 x 5, which divided back by 0.001 is not 950 to the last bit).
const char* kCalcSql = R"sql(
INSERT INTO dt105 (ID, Pref, Koef) VALUES (3, 'шт', 1), (4, 'л', 0.001);
INSERT INTO dt102 (ID, KodProd, ID_Sel, ID_Real, Kol, Price, Nac, Date, EdI) VALUES
  (6, 107, 1, NULL, 30, 20, 0, '01.02.2026', 3),
  (7, 108, 1, NULL, NULL, NULL, NULL, NULL, 4),
  (8, 108, NULL, 2, NULL, NULL, 5, NULL, NULL),
  (9, 109, 1, NULL, NULL, NULL, NULL, NULL, 4),
  (10, 109, 1, NULL, NULL, 7, NULL, NULL, 3),
  (11, 110, 1, NULL, NULL, 950, NULL, '10.12.2026', 1);
)sql";

QString dishSql() {
  using menu_fixture::recipeRow;
  return recipeRow("rec_b", "Омлет", "100", nullptr, "0", "0", "bld0002", "0", "0", "Омлет", "Омлет") +
         recipeRow("rec_b", "Омлет", "5", nullptr, "bld0002", "107", "pro0001", "5", "5", "Яйцо", "Яйцо") +
         recipeRow("rec_b", "Омлет", "50", nullptr, "bld0002", "108", "pro0002", "50", "50", "Молоко", "Молоко") +
         recipeRow("rec_b", "Кисель", "200", nullptr, "0", "0", "bld0003", "0", "0", "Кисель", "Кисель") +
         recipeRow("rec_b", "Кисель", "200", nullptr, "bld0003", "109", "pro0001", "200", "200", "Ягоды", "Ягоды") +
         recipeRow("rec_b", "Бутерброд", "40", nullptr, "0", "0", "bld0004", "0", "0", "Бутерброд", "Бутерброд") +
         recipeRow("rec_b", "Бутерброд", "5", nullptr, "bld0004", "110", "pro0001", "5", "5", "Масло", "Масло");
}

QString errorReport(const QString& message, const QString& module = {}, const QString& procedure = {}, int code = 0) {
  return message + "\r" + module + "\r" + procedure + "\rКод: " + QString::number(code);
}

QString today() { return rus::dateText(QDate::currentDate()); }

class PriceCorrection : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override {
    Popup::SetTestChooser({});
    window.reset();
    add_dish::setClock({});
    DB_Reset();
  }

  // New bases and a new menu window on them, sale point 1 chosen.
  void fresh(const QString& extraCalcSql = {}, const QString& extraDishSql = {}) {
    window.reset();
    DB_Reset();
    menu_fixture::makeBases(QString::fromUtf8(kCalcSql) + extraCalcSql, dishSql() + extraDishSql);
    Init_Field_Names();
    Load_Menu_Names();
    window = std::make_unique<frmMenu>();
    window->resize(900, 600);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Adds a dish priced for the sale point chosen in the window, then rebuilds the menu tree.
  void add(const char* dish, const char* table, int variant) {
    QString output = QStringLiteral("0");
    ASSERT_TRUE(Add_Bludo_To_Menu(window->model(), QString::fromUtf8(dish), QString::fromUtf8(table), output, variant,
                                  window->Selected_Sale_Point(), false));
    window->Generate_Tree_Menu();
  }

  QTreeWidgetItem* node(const QString& key) {
    QTreeWidgetItem* found = Find_Node(window->trvMenu, key);
    EXPECT_NE(found, nullptr) << key.toStdString();
    return found;
  }
  std::shared_ptr<clsProds> line(int k, int j) { return window->model().Dish_Instances(k)->Item(j)->clsProds(); }
  std::shared_ptr<clsProds> entry(int v, int pos) { return window->model().Ration(v)->Item(pos)->clsProds(); }

  void enterOn(const QString& key) {
    QTreeWidgetItem* n = node(key);
    ASSERT_NE(n, nullptr);
    window->trvMenu->setCurrentItem(n);
    QTest::keyClick(window->trvMenu, Qt::Key_Return);
  }

  // Right-clicks the node and chooses the popup item with that key, which must be enabled.
  void popupOn(const QString& key, const QString& item) {
    QTreeWidgetItem* n = node(key);
    ASSERT_NE(n, nullptr);
    Popup::SetTestChooser([&](const Popup& p, const QPoint&) {
      const int index = p.IndexForKey(item);
      EXPECT_TRUE(p.Enabled(index)) << item.toStdString();
      return index;
    });
    user_input::clickNode(window->trvMenu, n, Qt::RightButton);
    Popup::SetTestChooser({});
  }

  // Every row of the price table, read through the database layer.
  QList<QStringList> priceRows() {
    DB_Select(Conn_Calc);
    EXPECT_TRUE(DB_Query("SELECT ID, KodProd, ID_Sel, ID_Real, Kol, Price, Nac, Date, EdI FROM dt102 ORDER BY ID"));
    QList<QStringList> rows;
    if (DB_Count() == 0) return rows;
    DB_MoveFirst();
    for (int i = 0; i < DB_Count(); ++i, DB_MoveNext()) {
      QStringList row;
      for (int c = 0; c < 9; ++c) row << DB_Field_At(c).toText();
      rows << row;
    }
    return rows;
  }
  std::vector<double> lineCosts() {
    std::vector<double> costs;
    for (int k = 1; k <= window->model().Instance_Count(); ++k)
      for (const auto& item : *window->model().Dish_Instances(k)) costs.push_back(item->clsProds()->En);
    return costs;
  }

  std::unique_ptr<frmMenu> window;
};

// Each way a new unit price is stored, and every line of the product recosted to gross x price x
// unit factor, across variants, whatever cost the line had.
TEST_F(PriceCorrection, ANewUnitPriceGoesToItsRowAndRecostsEveryLineOfTheProduct) {
  struct Line {
    int k, j;
    double koef;
  };
  struct Case {
    const char* what;
    int salePoint;  // list position in cboReal, from 0
    std::vector<std::pair<const char*, int>> dishes;  // and their variants; the soup is of rec_a, the rest of rec_b
    Line chosen;
    std::vector<Line> recosted;  // every line of the product
    bool viaPopup;
    const char* prompt;
    std::optional<const char*> offered;  // the default text, when it is a round figure
    const char* typed;
    // The expected table: rows changed (by ID) or appended.
    std::vector<QStringList> changed;
    const char* globalNac = nullptr;
  };
  const QString t = today();
  const Case cases[] = {
      {"a piece price equal to the supplier's overwrites it, date, markup and quantity kept",
       0, {{"Омлет", 1}}, {1, 1, 1}, {{1, 1, 1}}, false, "Введите новую цену за шт", "20", "25",
       {{"6", "107", "1", "", "30", "25", "0", "01.02.2026", "3"}}},
      {"a line of cost 0 (no supplier price) takes gross x price x factor",
       0, {{"Омлет", 1}}, {1, 2, 0.001}, {{1, 2, 0.001}}, true, "Введите новую цену за л", "0", "80",
       {{"7", "108", "1", "", "", "80", "", "", "4"}}},
      {"the sale point's markup row is edited and takes the supplier row's unit",
       1, {{"Котлета", 1}}, {1, 1, 0.001}, {{1, 1, 0.001}}, false, "Введите новую цену за г", std::nullopt, "700",
       {{"3", "102", "", "2", "", "", "40", t, "1"}}},
      {"a new markup row for the sale point; the product recosted in both variants",
       0, {{"Котлета", 1}, {"Суп", 2}, {"Котлета", 2}}, {3, 1, 0.001}, {{1, 1, 0.001}, {2, 2, 0.001}, {3, 1, 0.001}},
       true, "Введите новую цену за г", std::nullopt, "600",
       {{"12", "102", "", "1", "", "", "20", t, "1"}}},
      {"a price only near the supplier's (a general markup of 0,01 %) is a markup, not a new supplier price",
       0, {{"Омлет", 1}}, {1, 1, 1}, {{1, 1, 1}}, false, "Введите новую цену за шт", "20,002", "25",
       {{"12", "107", "", "1", "", "", "25", t, "3"}}, "0,01"},
      {"a line costed at the supplier's price per 1000 g offers exactly that price and overwrites it",
       0, {{"Бутерброд", 1}}, {1, 1, 0.001}, {{1, 1, 0.001}}, false, "Введите новую цену за г", "950", "1000",
       {{"11", "110", "1", "", "", "1000", "", "10.12.2026", "1"}}},
      {"of two supplier rows the first by row ID is used",
       0, {{"Кисель", 1}}, {1, 1, 0.001}, {{1, 1, 0.001}}, false, "Введите новую цену за л", "0", "90",
       {{"9", "109", "1", "", "", "90", "", "", "4"}}},
      {"a typed decimal point is the decimal comma",
       0, {{"Омлет", 1}}, {1, 1, 1}, {{1, 1, 1}}, false, "Введите новую цену за шт", "20", "9.99",
       {{"6", "107", "1", "", "30", "9,99", "0", "01.02.2026", "3"}}},
      {"so is a pasted one, blanks around",
       0, {{"Омлет", 1}}, {1, 1, 1}, {{1, 1, 1}}, true, "Введите новую цену за шт", "20", " 9.99 ",
       {{"6", "107", "1", "", "30", "9,99", "0", "01.02.2026", "3"}}},
      {"the largest price taken is kept as typed",
       0, {{"Омлет", 1}}, {1, 1, 1}, {{1, 1, 1}}, false, "Введите новую цену за шт", "20", "1000000000",
       {{"6", "107", "1", "", "30", "1000000000", "0", "01.02.2026", "3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    Reg_Save(15, QStringLiteral("GlobalNac"), QString::fromUtf8(c.globalNac ? c.globalNac : "0"));
    window->cboReal->setCurrentIndex(c.salePoint);
    for (const auto& [dish, variant] : c.dishes)
      add(dish, QString::fromUtf8(dish) == "Суп" ? "rec_a" : "rec_b", variant);
    // A line whose cost was 0 when its dish was added is priced afresh like the others.
    if (c.dishes.size() > 1) line(1, 1)->En = 0;

    QList<QStringList> wanted = priceRows();
    for (const QStringList& row : c.changed) {
      const int id = row[0].toInt();
      if (id <= wanted.size()) wanted[id - 1] = row;
      else wanted << row;
    }
    std::vector<double> costs = lineCosts();
    const auto chosen = line(c.chosen.k, c.chosen.j);
    const double unitPrice = chosen->En / chosen->Brutto / c.chosen.koef;

    queueInput(QString::fromUtf8(c.typed));
    const QString key = "pro" + Fmt4(c.chosen.k) + Fmt4(c.chosen.j);
    if (c.viaPopup) popupOn(key, "Price_Prod_Correct");
    else enterOn(key);

    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].kind, dlg::Shown::Kind::Input);
    EXPECT_EQ(shown()[0].text, QString::fromUtf8(c.prompt));
    EXPECT_EQ(shown()[0].title, "Корректировка цены в меню");
    // The offered price reads back exactly as the line's cost per gross mass and unit factor.
    const auto offered = rus::toDouble(shown()[0].defaultText);
    ASSERT_TRUE(offered.has_value()) << shown()[0].defaultText.toStdString();
    if (c.offered) {
      EXPECT_EQ(shown()[0].defaultText, QString::fromUtf8(*c.offered));
    } else {
      EXPECT_NEAR(*offered, unitPrice, 1e-9);
    }
    EXPECT_EQ(priceRows(), wanted);

    const double x = *rus::toDouble(QString::fromUtf8(c.typed), true);
    for (const Line& l : c.recosted) {
      auto recosted = line(l.k, l.j);
      EXPECT_NEAR(recosted->En, recosted->Brutto * x * l.koef, 1e-9) << l.k << "/" << l.j;
      EXPECT_EQ(node("pro" + Fmt4(l.k) + Fmt4(l.j))->text(0),
                Product_Node_Text(recosted->FullName, recosted->En, recosted->Brutto));
    }
    // Lines of other products keep their cost.
    std::vector<double> after = lineCosts();
    int changedLines = 0;
    for (size_t i = 0; i < after.size(); ++i) changedLines += after[i] != costs[i];
    EXPECT_LE(changedLines, static_cast<int>(c.recosted.size()));
    EXPECT_EQ(Node_Key(window->trvMenu->currentItem()), key);  // the line stays selected
    dlg::testing::clear();
  }
}

// A line costed at the supplier's own price is corrected as that price whatever its mass: the box
// offers the price itself, and a new one replaces the supplier's instead of adding a markup row.
TEST_F(PriceCorrection, ALineAtTheSuppliersPriceReplacesItWhateverItsMass) {
  using menu_fixture::recipeRow;
  QString sample = recipeRow("rec_b", "Проба", "100", nullptr, "0", "0", "bld0009", "0", "0", "Проба", "Проба");
  for (int g = 1; g <= 120; ++g) {
    const QByteArray grams = QByteArray::number(g), key = "pro" + Fmt4(g).toLatin1();
    sample += recipeRow("rec_b", "Проба", grams, nullptr, "bld0009", "111", key, grams, grams, "Мука", "Мука");
  }
  // 120 per 1000 g.
  fresh("INSERT INTO dt102 (ID, KodProd, ID_Sel, Price, EdI) VALUES (20, 111, 1, 120, 1);", sample);
  add("Проба", "rec_b", 1);
  const auto productRows = [this] {
    QList<QStringList> rows = priceRows();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QStringList& r) { return r[1] != "111"; }),
               rows.end());
    return rows;
  };
  QString price = QStringLiteral("120");
  for (int g = 1; g <= 120; ++g) {
    SCOPED_TRACE(g);
    ASSERT_EQ(line(1, g)->Brutto, g);
    const QString typed = price == "120" ? QStringLiteral("150") : QStringLiteral("120");
    queueInput(typed);
    enterOn("pro0001" + Fmt4(g));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].defaultText, price);
    ASSERT_EQ(productRows(), (QList<QStringList>{{"20", "111", "1", "", "", typed, "", "", "1"}}));
    price = typed;
    dlg::testing::clear();
  }
}

// A price the correction refuses leaves the price table, the line costs and the tree as they were.
TEST_F(PriceCorrection, RefusedPricesChangeNothing) {
  struct Case {
    const char* what;
    int salePoint;
    const char* dish;
    const char* table;
    int j;
    bool asked;
    std::optional<QString> typed;
    QString report;
  };
  const QString notNumber = errorReport("Необходимо указать число!");
  const Case cases[] = {
      {"letters", 0, "Омлет", "rec_b", 1, true, QStringLiteral("abc"), notNumber},
      {"two decimal points", 0, "Омлет", "rec_b", 1, true, QStringLiteral("20.5.1"), notNumber},
      {"empty", 0, "Омлет", "rec_b", 1, true, QString(), notNumber},
      {"cancel", 0, "Омлет", "rec_b", 1, true, std::nullopt, notNumber},
      {"zero", 0, "Омлет", "rec_b", 1, true, QStringLiteral("0"), errorReport("Не допускается значения 0")},
      {"the offered price", 0, "Омлет", "rec_b", 1, true, QStringLiteral("20"), errorReport("Значение не изменено!")},
      {"the same price written otherwise", 0, "Омлет", "rec_b", 1, true, QStringLiteral(" 20,00 "),
       errorReport("Значение не изменено!")},
      {"the same price with a decimal point", 0, "Омлет", "rec_b", 1, true, QStringLiteral("20.00"),
       errorReport("Значение не изменено!")},
      {"a negative price", 0, "Омлет", "rec_b", 1, true, QStringLiteral("-5"),
       errorReport("Цена не может быть отрицательной.")},
      {"a price above 10^9", 0, "Омлет", "rec_b", 1, true, QStringLiteral("1000000000.5"),
       errorReport("Слишком большое число: допускается не более 1000000000.")},
      {"no supplier row", 0, "Суп", "rec_a", 3, false, std::nullopt, errorReport("Продукт не найден в базе цен!")},
      {"gross mass 0", 0, "Брутто ноль", "rec_a", 2, false, std::nullopt,
       errorReport("Ошибка выполнения функции:\rМасса брутто продукта равна 0: цену за единицу определить нельзя",
                   "frmMenu", "Price_Prod_Correct", 11)},
      {"a markup over a supplier price of 0", 1, "Омлет", "rec_b", 2, true, QStringLiteral("80"),
       errorReport("Ошибка выполнения функции:\rЦена поставщика равна 0: наценку определить нельзя", "frmMenu",
                   "Price_Prod_Correct", 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    window->cboReal->setCurrentIndex(c.salePoint);
    if (QString::fromUtf8(c.dish) == "Брутто ноль")
      for (int i = 0; i < 3; ++i) queueAnswer(dlg::Answer::Ok);  // adding reports the zero masses
    add(c.dish, c.table, 1);
    dlg::testing::clear();
    const QList<QStringList> rows = priceRows();
    const std::vector<double> costs = lineCosts();
    const QString text = node("pro0001" + Fmt4(c.j))->text(0);

    if (c.asked) queueInput(c.typed);
    queueAnswer(dlg::Answer::Ok);
    enterOn("pro0001" + Fmt4(c.j));

    ASSERT_EQ(shown().size(), c.asked ? 2u : 1u);
    EXPECT_EQ(shown().back().text, c.report);
    EXPECT_EQ(shown().back().title, "Велтаро");
    EXPECT_EQ(priceRows(), rows);
    EXPECT_EQ(lineCosts(), costs);
    EXPECT_EQ(node("pro0001" + Fmt4(c.j))->text(0), text);
    dlg::testing::clear();
  }
}

// The typed sale price is reached exactly whatever markup the dish had, with VAT off or on; the
// dish of a later variant is found through the instance its node names. A price below 0 or above
// 10^9, or one that needs a markup of -100 % or less or above 10^6 %, is refused.
TEST_F(PriceCorrection, ADishSellsAtTheTypedPrice) {
  struct Case {
    const char* what;
    bool vat;
    double markupBefore;
    bool viaPopup;
    std::optional<QString> typed;
    const char* offered;
    std::optional<double> markup;  // nullopt: unchanged
    const char* shownPrice;
    QString report;
  };
  const Case cases[] = {
      {"no markup, VAT off", false, 0, false, QStringLiteral("150"), "100,00", 50, "150,00", {}},
      {"a markup of 20 % is replaced, not added to", false, 20, true, QStringLiteral("150"), "120,00", 50, "150,00", {}},
      {"VAT on", true, 0, false, QStringLiteral("150"), "118,00", 150.0 / 118 * 100 - 100, "150,00", {}},
      {"a typed decimal point is the decimal comma", false, 0, false, QStringLiteral("9.99"), "100,00", -90.01,
       "9,99", {}},
      {"so is a pasted one", false, 0, true, QStringLiteral(" 150.5 "), "100,00", 50.5, "150,50", {}},
      {"a markup just above -100 %", false, 0, false, QStringLiteral("0,01"), "100,00", -99.99, "0,01", {}},
      {"a markup of 10^6 %", false, 0, false, QStringLiteral("1000100"), "100,00", 1e6, "1000100,00", {}},
      {"a price of 0: a markup of -100 %", false, 20, false, QStringLiteral("0"), "120,00", std::nullopt, "120,00",
       errorReport("Наценка должна быть больше -100 %.")},
      {"a markup above 10^6 %", false, 0, false, QStringLiteral("1000100,5"), "100,00", std::nullopt, "100,00",
       errorReport("Слишком большая наценка: допускается не более 1000000 %.")},
      {"a negative price", false, 0, false, QStringLiteral("-50"), "100,00", std::nullopt, "100,00",
       errorReport("Цена не может быть отрицательной.")},
      {"a price above 10^9", false, 0, false, QStringLiteral("1000000001"), "100,00", std::nullopt, "100,00",
       errorReport("Слишком большое число: допускается не более 1000000000.")},
      {"letters", false, 20, false, QStringLiteral("x"), "120,00", std::nullopt, "120,00",
       errorReport("Цена может быть указана только числом!")},
      {"empty", false, 20, false, QString(), "120,00", std::nullopt, "120,00", {}},
      {"cancel", false, 20, false, std::nullopt, "120,00", std::nullopt, "120,00", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    Reg_Save(15, QStringLiteral("bNDS"), c.vat ? QStringLiteral("1") : QStringLiteral("0"));
    add("Котлета", "rec_b", 1);
    add("Омлет", "rec_b", 2);  // instance 2, first of variant 2
    ASSERT_DOUBLE_EQ(Get_Price_Bludo(window->model(), 2, 0), c.vat ? 118 : 100);
    entry(2, 1)->SV = c.markupBefore;
    window->Generate_Tree_Menu();
    const double kotleta = entry(1, 1)->SV;

    queueInput(c.typed);
    if (!c.report.isEmpty()) queueAnswer(dlg::Answer::Ok);
    if (c.viaPopup) popupOn("blu00020002", "CorPrice");
    else enterOn("blu00020002");

    ASSERT_GE(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Введите стоимость готового изделия:");
    EXPECT_EQ(shown()[0].title, "Корректировка цены");
    EXPECT_EQ(shown()[0].defaultText, QString::fromUtf8(c.offered));
    ASSERT_EQ(shown().size(), c.report.isEmpty() ? 1u : 2u);
    if (!c.report.isEmpty()) {
      EXPECT_EQ(shown()[1].text, c.report);
    }

    EXPECT_NEAR(entry(2, 1)->SV, c.markup.value_or(c.markupBefore), 1e-9);
    EXPECT_EQ(entry(1, 1)->SV, kotleta);
    EXPECT_EQ(node("blu00020002")->text(0), QStringLiteral("Омлет [") + c.shownPrice + "] [100]");
    if (c.markup) {
      EXPECT_EQ(Node_Key(window->trvMenu->currentItem()), "blu00020002");
      EXPECT_TRUE(window->trvMenu->hasFocus());
    }
    dlg::testing::clear();
  }
}

TEST_F(PriceCorrection, ADishWithoutCostAndNodesThatAreNoDishAskNothing) {
  add("Кисель", "rec_b", 1);  // its two supplier rows price it at 0
  ASSERT_EQ(Get_Price_Bludo(window->model(), 1, 0), 0);
  queueAnswer(dlg::Answer::Ok);
  enterOn("blu00010001");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, errorReport("Стоимость блюда равна 0: наценку рассчитать невозможно!"));
  EXPECT_EQ(entry(1, 1)->SV, 0);

  // Enter on a variant or a section runs the dish correction, which does nothing there.
  dlg::testing::clear();
  enterOn("mmn0001");
  enterOn("smn00010001");
  enterOn("mmn0002");
  EXPECT_TRUE(shown().empty());
}

TEST(PriceCorrectionRules, DivisionsThatDataCanMakeZeroAreRefused) {
  EXPECT_DOUBLE_EQ(price_correct::Line_Unit_Price(24, 2, 1), 12);    // pieces: no factor of 1000
  EXPECT_DOUBLE_EQ(price_correct::Line_Unit_Price(11, 20, 0.001), 550);
  for (const auto& [gross, koef] : {std::pair{0.0, 0.001}, std::pair{20.0, 0.0}}) {
    try {
      price_correct::Line_Unit_Price(11, gross, koef);
      ADD_FAILURE() << "no error for gross " << gross << ", factor " << koef;
    } catch (const VtError& e) {
      EXPECT_EQ(e.code(), 11);
    }
  }
  // The unit price offered is the supplier's when the two differ by rounding noise only (1e-9 of
  // the larger), else the line's own.
  struct Offer {
    double cost, gross, koef, m;
    bool supplier;
  };
  const Offer offers[] = {
      {5.3999999999999995, 45, 0.001, 120, true},  // 119,99999999999999 per 1000 g
      {1000.0000005, 1, 1, 1000, true},
      {999.9999995, 1, 1, 1000, true},
      {1000.000002, 1, 1, 1000, false},
      {20.002, 1, 1, 20, false},
      {0, 45, 0.001, 0, true},
      {0, 45, 0.001, 120, false},
      {120, 1, 1, 0, false},
  };
  for (const Offer& o : offers)
    EXPECT_EQ(price_correct::Offered_Unit_Price(o.cost, o.gross, o.koef, o.m),
              o.supplier ? o.m : price_correct::Line_Unit_Price(o.cost, o.gross, o.koef))
        << o.cost << " at " << o.m;
  EXPECT_DOUBLE_EQ(*price_correct::Markup_For_Sale_Price(100, 80), 25);
  EXPECT_FALSE(price_correct::Markup_For_Sale_Price(100, 0).has_value());
  EXPECT_THROW(price_correct::Markup_For_Sale_Price(1e308, 1e-300), VtError);
}

}  // namespace
