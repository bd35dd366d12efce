// The three grids of the product window driven through their cells, editors, keys and popups:
// supplier prices, markup rules per sale point and processing losses. After each step the rows
// of the bases are read back with their own queries.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/pricing/pricing.h"
#include "core/ui/grid.h"
#include "core/util/dialogs.h"
#include "core/util/entry_limits.h"
#include "core/util/numtext.h"
#include "core/util/popup.h"
#include "refdata/frm_prod_new.h"
#include "tests/refdata/prod_fixture.h"
#include "tests/refdata/refdata_fixture.h"
#include "tests/support/db_fixture.h"
#include "tests/support/grid_drive.h"
#include "tests/support/stored_settings.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QDate>
#include <QLineEdit>
#include <QTest>

using dlg::testing::queueAnswer;
using prod_fixture::calcRows;
using prod_fixture::prodRows;
using stored_settings::store;
using stored_settings::stored;

namespace {

const QString kSection = QStringLiteral("Продукты");

// Two more sale points, both called "Буфет"; product 12's supplier row with a price and markup
// of full precision, no quantity and a receipt date.
const QString kCalc = QStringLiteral(
    "INSERT INTO dt103 (ID, l1) VALUES (2, 'Буфет'), (3, 'Буфет');"
    "UPDATE dt102 SET Price = 12.345, Nac = 7.5, Kol = NULL, Date = '05.03.2026' WHERE KodProd = 12;");

QString today() { return rus::dateText(QDate::currentDate()); }

class ProdGridsWindow : public prod_fixture::Window_Test {
 protected:
  frmProdNew& open(int32_t code, const QString& calcSql = kCalc, const QString& prodSql = {}) {
    if (!DB_Handle(QString::fromLatin1(Conn_Calc))) prod_fixture::makeBases(calcSql, prodSql);
    show({1100, 700}).Show_Code(code);  // a size where every column shows
    return *window;
  }
  static QPoint center(Grid* g, int row, int col) {
    g->scrollTo(g->model()->index(row - 1, col - 1));
    return g->visualRect(g->model()->index(row - 1, col - 1)).center();
  }
  // Double-clicks the cell; true when an editor opened.
  bool startEdit(Grid* g, int row, int col) {
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, center(g, row, col));
    return g->Editing();
  }
  // Types into the cell's text editor (an empty text clears it), then Enter or Esc.
  void type(Grid* g, int row, int col, const QString& text, bool enter = true) {
    ASSERT_TRUE(startEdit(g, row, col)) << g->objectName().toStdString() << " " << row << "," << col;
    auto* editor = qobject_cast<QLineEdit*>(g->EditorWidget());
    ASSERT_NE(editor, nullptr);
    if (text.isEmpty())
      QTest::keyClick(editor, Qt::Key_Backspace);
    else
      user_input::typeText(editor, text);
    QTest::keyClick(editor, enter ? Qt::Key_Return : Qt::Key_Escape);
  }
  // Opens the cell's list, moves to the item at `index` with the arrow keys and presses Enter.
  void choose(Grid* g, int row, int col, int index) {
    ASSERT_TRUE(startEdit(g, row, col));
    auto* list = qobject_cast<QComboBox*>(g->EditorWidget());
    ASSERT_NE(list, nullptr);
    while (list->currentIndex() < index) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > index) QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
  }
  // Right-clicks the cell and chooses item `item` of the popup that opens (0: none); returns
  // the enabled states of its items as "1"/"0", or "" when no popup opened.
  QString popup(Grid* g, int row, int col, int item) {
    QString states;
    Popup::SetTestChooser([&](const Popup& p, const QPoint&) {
      for (int i = 1; i <= p.Count(); ++i) states += p.Enabled(i) ? '1' : '0';
      return item;
    });
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, center(g, row, col));
    Popup::SetTestChooser({});
    return states;
  }
  static QStringList column(Grid* g, int col) {
    QStringList texts;
    for (int r = 1; r <= g->Rows(); ++r) texts << g->CellText(r, col);
    return texts;
  }
  // The one message shown since the last check, then forgotten.
  static QString message() {
    const auto& shown = dlg::testing::shown();
    EXPECT_EQ(shown.size(), 1u);
    const QString text = shown.empty() ? QString() : shown.back().text;
    dlg::testing::clear();
    return text;
  }
  static void execCalc(const QString& sql) { db_fixture::execSql(config::basePath(Calc_Base_File), sql); }
  static void execProd(const QString& sql) { db_fixture::execSql(config::basePath(Prod_Base_File), sql); }
};

const QString kWriteError = QStringLiteral("Ошибка записи значения в ячейку: ");
QString writeError(const char* field, const char* value) {
  return kWriteError + QString::fromUtf8(field) + QStringLiteral("\rзначение: ") + QString::fromUtf8(value) +
         QStringLiteral("\r\r\rКод: 0");
}

// ---------------------------------------------------------------------------------------------
// columns and widths

TEST_F(ProdGridsWindow, ColumnsOfTheThreeGridsWithTheirStoredWidths) {
  prod_fixture::makeBases(kCalc);
  store(kSection, "col3", "80");
  store(kSection, "ncl2", "широко");  // no number: the default
  store(kSection, "pcl2", "90");
  frmProdNew& w = open(12);
  struct Col {
    Grid* grid;
    int col;
    const char* key;
    const char* header;
    int width;
    bool visible;
  };
  const Col cols[] = {
      {w.sgrPrice, 1, "pro01", "Поставщик", 200, true},     {w.sgrPrice, 2, "kol01", "Количество", 50, true},
      {w.sgrPrice, 3, "prc01", "Цена за 1 ед.", 80, true},  {w.sgrPrice, 4, "nac01", "Наценка, %", 50, true},
      {w.sgrPrice, 5, "dat01", "Дата поступления", 50, true}, {w.sgrPrice, 6, "kod01", "Код продукта", 50, false},
      {w.sgrPrice, 7, "idd01", "Код строки", 50, false},    {w.sgrPrice, 8, "edi01", "Ед.изм.", 50, true},
      {w.sgrNac, 1, "nam01", "Место реализации", 150, true}, {w.sgrNac, 2, "nac01", "Наценка, %", 50, true},
      {w.sgrNac, 3, "prc01", "Цена", 50, true},             {w.sgrMeh, 1, "nam01", "Обработка", 150, true},
      {w.sgrMeh, 2, "pot01", "Сохранность", 90, true},
  };
  for (const Col& c : cols) {
    SCOPED_TRACE(c.grid->objectName().toStdString() + " " + c.key);
    EXPECT_EQ(c.grid->ColumnKey(c.col), c.key);
    EXPECT_EQ(c.grid->ColumnHeader(c.col), QString::fromUtf8(c.header));
    EXPECT_EQ(c.grid->ColumnWidth(c.col), c.width);
    EXPECT_EQ(c.grid->ColumnVisible(c.col), c.visible);
    EXPECT_EQ(c.grid->ColumnAlignment(c.col), 2);
    EXPECT_FALSE(c.grid->ColumnFixedWidth(c.col));
  }
  EXPECT_EQ(w.sgrPrice->Columns(), 8);
  EXPECT_EQ(w.sgrNac->Columns(), 3);
  EXPECT_EQ(w.sgrMeh->Columns(), 2);

  // A border dragged stores the width under the grid's own key, and the next opening uses it.
  grid_drive::dragColumnBorder(*w.sgrPrice, 3, 20);
  grid_drive::dragColumnBorder(*w.sgrNac, 2, 30);
  grid_drive::dragColumnBorder(*w.sgrMeh, 1, -40);
  EXPECT_EQ(stored(kSection, "col3"), "100");
  EXPECT_EQ(stored(kSection, "ncl2"), "80");
  EXPECT_EQ(stored(kSection, "pcl1"), "110");
  // A markup column moved stores the order in the older form.
  grid_drive::dragColumn(*w.sgrNac, 3, 1);
  EXPECT_EQ(stored(kSection, "sgrNacCol3Order"), "1");
  EXPECT_EQ(stored(kSection, "sgrNacCol1Order"), "2");

  Reg_Save(15, QStringLiteral("boolProcUseInBase"), QStringLiteral("False"));
  frmProdNew& again = open(12);
  EXPECT_EQ(again.sgrPrice->ColumnWidth(3), 100);
  EXPECT_EQ(again.sgrNac->ColumnWidth(2), 80);
  EXPECT_EQ(again.sgrMeh->ColumnWidth(1), 110);
  EXPECT_EQ(again.sgrMeh->ColumnHeader(2), "Выход, г");
  EXPECT_TRUE(dlg::testing::shown().empty());
}

// ---------------------------------------------------------------------------------------------
// supplier prices

TEST_F(ProdGridsWindow, PriceLinesAndTheDefaultSupplierRowAddedOnlyWhenMissing) {
  frmProdNew& w = open(12);
  ASSERT_EQ(w.sgrPrice->Rows(), 1);
  const QString id = calcRows(QStringLiteral("SELECT ID FROM dt102 WHERE KodProd = 12"))[0][0];
  QStringList cells;
  for (int c = 1; c <= 8; ++c) cells << w.sgrPrice->CellText(1, c);
  EXPECT_EQ(cells, (QStringList{"Оптовая база", "", "12,35", "7,50", "05.03.2026", "1", id, "кг"}));
  EXPECT_EQ(w.sgrPrice->SelectedRow(), 1);
  EXPECT_EQ(w.sgrPrice->SelectedCol(), 1);

  // Product 30 has no supplier row: one for supplier 1 is added, with the table's unit, once.
  const QString rowsOf30 = QStringLiteral("SELECT ID_Sel, EdI, Price FROM dt102 WHERE KodProd = 30");
  for (int showing = 0; showing < 2; ++showing) {
    w.Show_Code(30);
    w.Show_Code(11);
    w.Show_Code(30);
    EXPECT_EQ(calcRows(rowsOf30), (QList<QStringList>{{"1", "2", ""}}));
    ASSERT_EQ(w.sgrPrice->Rows(), 1);
    EXPECT_EQ(w.sgrPrice->CellText(1, 1), "Оптовая база");
    EXPECT_EQ(w.sgrPrice->CellText(1, 3), "");
    EXPECT_EQ(w.sgrPrice->CellText(1, 8), "кг");
  }
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdGridsWindow, APriceEditWritesOnlyItsFieldAndARefusedTextWritesNothing) {
  frmProdNew& w = open(12);
  const QString row = QStringLiteral("SELECT Kol, Price, Nac, Date, EdI FROM dt102 WHERE KodProd = 12");
  Grid* g = w.sgrPrice;
  for (int col : {1, 2, 5}) {
    EXPECT_FALSE(startEdit(g, 1, col)) << col;
  }
  ASSERT_TRUE(startEdit(g, 1, 3));
  EXPECT_EQ(g->EditorWidget()->objectName(), "txtEditPrice");
  QTest::keyClick(g->EditorWidget(), Qt::Key_Escape);
  ASSERT_TRUE(startEdit(g, 1, 8));
  EXPECT_EQ(g->EditorWidget()->objectName(), "cboEDI");
  auto* list = qobject_cast<QComboBox*>(g->EditorWidget());
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentText(), "кг");
  QTest::keyClick(list, Qt::Key_Escape);

  struct Case {
    const char* what;
    int col;
    const char* typed;  // for the unit column the item's index
    bool enter;
    const char* cell;
    const char* db;  // Kol|Price|Nac|Date|EdI
    QString shown;   // the message, if any
  };
  const Case cases[] = {
      // Only the unit is written: the price keeps every digit, the empty quantity stays empty.
      {"unit", 8, "0", true, "г", "|12.345|7.5|05.03.2026|1", {}},
      {"cancelled", 3, "99", false, "12,35", "|12.345|7.5|05.03.2026|1", {}},
      {"letters dropped, a point is the comma", 3, "1a.5", true, "1,5", "|1.5|7.5|05.03.2026|1", {}},
      {"markup cleared", 4, "", true, "", "|1.5|0.0|05.03.2026|1", {}},
      // A refused text leaves the cell as it showed before the edit.
      {"two commas", 3, "1,,2", true, "1,5", "|1.5|0.0|05.03.2026|1", writeError("Price", "1,,2")},
      {"a lone comma", 4, ",", true, "", "|1.5|0.0|05.03.2026|1", writeError("Nac", ",")},
      {"markup", 4, "2,5", true, "2,5", "|1.5|2.5|05.03.2026|1", {}},
      {"price cleared", 3, "", true, "", "|0.0|2.5|05.03.2026|1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.shown.isEmpty()) queueAnswer(dlg::Answer::Ok);
    if (c.col == 8)
      choose(g, 1, 8, QString::fromLatin1(c.typed).toInt());
    else
      type(g, 1, c.col, QString::fromUtf8(c.typed), c.enter);
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(g->CellText(1, c.col), QString::fromUtf8(c.cell));
    EXPECT_EQ(calcRows(row)[0].join('|'), QString::fromUtf8(c.db));
    if (!c.shown.isEmpty()) {
      EXPECT_EQ(message().toStdString(), c.shown.toStdString());
    }
    EXPECT_TRUE(dlg::testing::shown().empty());
  }

  // A row deleted meanwhile: reported, nothing written, the cell shows what it held.
  execCalc(QStringLiteral("DELETE FROM dt102 WHERE KodProd = 12"));
  queueAnswer(dlg::Answer::Ok);
  type(g, 1, 3, QStringLiteral("7"));
  EXPECT_EQ(message(), QStringLiteral("Не удалось найти запись\rfrmProdNew\rRec_Postav\rКод: 0"));
  EXPECT_EQ(g->CellText(1, 3), "");
  EXPECT_TRUE(calcRows(row).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// markup rules

// Product 31: supplier rows of suppliers 2 (90, no markup) and 1 (100 with 10 %); rules for
// sale points 1 (15 %) and 3 (12,5 %); the general markup 4 %.
TEST_F(ProdGridsWindow, MarkupPricesAreThePricingRulesPriceOfTheSelectedSupplierLine) {
  Reg_Save(15, QStringLiteral("GlobalNac"), QStringLiteral("4"));
  frmProdNew& w = open(31, kCalc + QStringLiteral("INSERT INTO dt102 (KodProd, ID_Sel, Kol, Price, Nac, EdI) VALUES "
                                                  "(31, 1, 5, 100, 10, 2);"
                                                  "INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (31, 3, 12.5);"));
  ASSERT_EQ(w.sgrPrice->Rows(), 2);
  ASSERT_EQ(w.sgrNac->Rows(), 2);
  EXPECT_EQ(column(w.sgrNac, 1), (QStringList{"Столовая", "Буфет"}));
  EXPECT_EQ(column(w.sgrNac, 2), (QStringList{"15,00", "12,50"}));
  auto expectRulePrices = [&](int priceRow) {
    const int32_t idSel = w.priceLines()[priceRow - 1].ID_Sel;
    for (int r = 1; r <= w.sgrNac->Rows(); ++r) {
      const double rule = Get_Price_Prod(idSel, 31, true, w.nacLines()[r - 1].ID_Real, false);
      EXPECT_EQ(w.sgrNac->CellText(r, 3), rus::format(rule, QStringLiteral("0.00"))) << priceRow << " " << r;
      EXPECT_NEAR(Nac_Sale_Price(Nac_Base_Price(idSel, 31), w.nacLines()[r - 1].Nac), rule, 1e-12 * rule);
    }
  };
  expectRulePrices(1);
  EXPECT_EQ(column(w.sgrNac, 3), (QStringList{"107,64", "105,30"}));  // 90 × 1,04 × 1,15 and × 1,125
  QTest::mouseClick(w.sgrPrice->viewport(), Qt::LeftButton, {}, center(w.sgrPrice, 2, 1));
  expectRulePrices(2);
  EXPECT_EQ(column(w.sgrNac, 3), (QStringList{"131,56", "128,70"}));  // 100 × 1,1 × 1,04 × ...
  EXPECT_EQ(column(w.sgrNac, 2), (QStringList{"15,00", "12,50"}));  // the markups stay
  // A price edit on the selected line moves every sale price with it.
  type(w.sgrPrice, 2, 3, QStringLiteral("200"));
  expectRulePrices(2);
  EXPECT_EQ(w.sgrNac->CellText(1, 3), "263,12");
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdGridsWindow, MarkupRulesAreAddedAndChosenBySalePointIdNotName) {
  frmProdNew& w = open(31);
  Grid* g = w.sgrNac;
  const QString rules = QStringLiteral("SELECT ID_Real, COALESCE(Nac, '-'), Date FROM dt102 WHERE KodProd = 31 AND "
                                       "ID_Real IS NOT NULL ORDER BY ID");
  ASSERT_EQ(g->Rows(), 1);
  EXPECT_EQ(popup(g, 1, 1, 1), "11");  // "&Добавить"
  ASSERT_EQ(g->Rows(), 2);
  EXPECT_EQ(g->SelectedRow(), 2);
  EXPECT_EQ(calcRows(rules).size(), 1);  // nothing written yet

  // The list offers the sale points without a rule; the line has none chosen, so Enter waits.
  ASSERT_TRUE(startEdit(g, 2, 1));
  auto* list = qobject_cast<QComboBox*>(g->EditorWidget());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->objectName(), "cboEdit");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0), "Буфет");
  EXPECT_EQ(list->itemText(1), "Буфет");
  EXPECT_EQ(list->currentIndex(), -1);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(g->Editing());
  QTest::keyClick(list, Qt::Key_Escape);

  choose(g, 2, 1, 1);  // the second "Буфет": sale point 3
  EXPECT_EQ(calcRows(rules), (QList<QStringList>{{"1", "15.0", "01.12.2026"}, {"3", "-", today()}}));
  EXPECT_EQ(column(g, 3), (QStringList{"103,50", "90,00"}));  // a new rule sells at the base
  EXPECT_EQ(g->CellText(2, 2), "");

  popup(g, 2, 1, 1);
  choose(g, 3, 1, 0);  // the one left: sale point 2
  EXPECT_EQ(calcRows(rules).size(), 3);
  EXPECT_EQ(column(g, 1), (QStringList{"Столовая", "Буфет", "Буфет"}));
  queueAnswer(dlg::Answer::Ok);
  popup(g, 3, 1, 1);
  EXPECT_EQ(message(), "Все точки реализации уже использованы");
  EXPECT_EQ(g->Rows(), 3);
  EXPECT_FALSE(startEdit(g, 1, 1));  // no sale point left to move to

  // Two lines named alike are edited apart: row 2 is sale point 3, row 3 sale point 2.
  type(g, 3, 2, QStringLiteral("10"));
  type(g, 2, 3, QStringLiteral("99"));  // the price: (99 − 90) ÷ 90 × 100
  const auto after = calcRows(rules);
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after[1][0], "3");
  EXPECT_NEAR(after[1][1].toDouble(), 10, 1e-12);
  EXPECT_EQ(after[2], (QStringList{"2", "10.0", today()}));
  EXPECT_EQ(column(g, 2), (QStringList{"15,00", "10,00", "10,00"}));
  EXPECT_EQ(column(g, 3), (QStringList{"103,50", "99,00", "99,00"}));

  // Deleting the rule of sale point 3 frees it; the line of sale point 2 then offers it before
  // its own, which comes last and is chosen.
  g->SetSelected(2, 1);
  QTest::keyClick(g, Qt::Key_Delete);
  EXPECT_EQ(calcRows(rules).size(), 2);
  ASSERT_TRUE(startEdit(g, 2, 1));
  list = qobject_cast<QComboBox*>(g->EditorWidget());
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentIndex(), 1);
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);  // the rule moves to sale point 3 with its markup
  EXPECT_EQ(calcRows(rules)[1], (QStringList{"3", "10.0", today()}));
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdGridsWindow, TypedMarkupsAndPricesAndTheirRefusals) {
  frmProdNew& w = open(31, kCalc + QStringLiteral("INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (30, 1, 5);"));
  Grid* g = w.sgrNac;
  const QString rule = QStringLiteral("SELECT Nac FROM dt102 WHERE KodProd = 31 AND ID_Real = 1");
  ASSERT_TRUE(startEdit(g, 1, 2));
  EXPECT_EQ(g->EditorWidget()->objectName(), "txtEdit");
  QTest::keyClick(g->EditorWidget(), Qt::Key_Escape);
  struct Case {
    const char* what;
    int col;
    const char* typed;
    const char* nac;   // stored
    const char* cells; // markup | price
    QString shown;
  };
  const Case cases[] = {
      {"markup", 2, "20", "20.0", "20,00|108,00", {}},
      {"letters dropped, minus kept", 2, "-5x", "-5.0", "-5,00|85,50", {}},
      {"the base price itself", 3, "90", "0.0", "0,00|90,00", {}},
      {"a price below the base", 3, "72", "-20.0", "-20,00|72,00", {}},
      {"a lone minus", 2, "-", "-20.0", "-20,00|72,00", writeError("Nac", "-")},
      {"two commas in the price", 3, "1,,2", "-20.0", "-20,00|72,00", writeError("Nac", "1,,2")},
      {"markup cleared", 2, "", "0.0", "0,00|90,00", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.shown.isEmpty()) queueAnswer(dlg::Answer::Ok);
    type(g, 1, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(calcRows(rule)[0][0], c.nac);
    EXPECT_EQ(g->CellText(1, 2) + "|" + g->CellText(1, 3), QString::fromUtf8(c.cells));
    if (!c.shown.isEmpty()) {
      EXPECT_EQ(message().toStdString(), c.shown.toStdString());
    }
    EXPECT_TRUE(dlg::testing::shown().empty());
  }

  // Product 30's only supplier row has no price: a typed price has no base to divide by.
  w.Show_Code(30);
  ASSERT_EQ(g->Rows(), 1);
  EXPECT_EQ(g->CellText(1, 3), "0,00");
  queueAnswer(dlg::Answer::Ok);
  type(g, 1, 3, QStringLiteral("100"));
  EXPECT_EQ(message(), writeError("Nac", "100"));
  EXPECT_EQ(calcRows(QStringLiteral("SELECT Nac FROM dt102 WHERE KodProd = 30 AND ID_Real = 1"))[0][0], "5.0");
  EXPECT_EQ(g->CellText(1, 3), "0,00");

  // A new line whose sale point was never chosen takes no markup.
  popup(g, 1, 1, 1);
  queueAnswer(dlg::Answer::Ok);
  type(g, 2, 2, QStringLiteral("7"));
  EXPECT_EQ(message(), "Ошибка определения точки реализации");
  EXPECT_EQ(g->CellText(2, 2), "");
  EXPECT_EQ(calcRows(QStringLiteral("SELECT COUNT(*) FROM dt102 WHERE KodProd = 30"))[0][0], "2");
}

TEST_F(ProdGridsWindow, DeletingRulesByKeyAtOnceAndByThePopupAfterAQuestion) {
  frmProdNew& w = open(31, kCalc + QStringLiteral("INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (31, 2, 3), (31, 3, 4);"));
  Grid* g = w.sgrNac;
  const QString rules = QStringLiteral("SELECT ID_Real FROM dt102 WHERE KodProd = 31 AND ID_Real IS NOT NULL ORDER BY ID");
  ASSERT_EQ(g->Rows(), 3);
  // Without a selected line neither the keys nor the popup's "&Удалить" act.
  g->SetSelected(0, 0);
  QTest::keyClick(g, Qt::Key_Delete);
  QTest::keyClick(g, Qt::Key_Backspace);
  EXPECT_EQ(calcRows(rules).size(), 3);
  Popup::SetTestChooser([](const Popup& p, const QPoint&) {
    EXPECT_FALSE(p.Enabled(2));
    return 0;
  });
  QTest::keyClick(g, Qt::Key_Menu);
  Popup::SetTestChooser({});

  // Backspace on the markup cell of line 3 deletes sale point 3's rule, without a question.
  g->SetSelected(3, 2);
  QTest::keyClick(g, Qt::Key_Backspace);
  EXPECT_EQ(calcRows(rules), (QList<QStringList>{{"1"}, {"2"}}));
  // The popup asks; No keeps, Yes deletes that line's rule, not the other "Буфет".
  queueAnswer(dlg::Answer::No);
  EXPECT_EQ(popup(g, 2, 3, 2), "11");
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Удалить правило реализации для 'Буфет' ?");
  EXPECT_EQ(dlg::testing::shown()[0].buttons, dlg::Buttons::YesNo);
  EXPECT_EQ(dlg::testing::shown()[0].icon, dlg::Icon::Question);
  EXPECT_EQ(dlg::testing::shown()[0].title, "Калькуляция");
  dlg::testing::clear();
  EXPECT_EQ(calcRows(rules).size(), 2);
  queueAnswer(dlg::Answer::Yes);
  popup(g, 1, 1, 2);
  dlg::testing::clear();
  EXPECT_EQ(calcRows(rules), (QList<QStringList>{{"2"}}));

  // A line whose sale point was never chosen stays: there is no rule to delete.
  popup(g, 1, 1, 1);
  ASSERT_EQ(g->Rows(), 2);
  QTest::keyClick(g, Qt::Key_Delete);
  EXPECT_EQ(g->Rows(), 2);
  EXPECT_EQ(calcRows(rules).size(), 1);
  queueAnswer(dlg::Answer::Ok);
  w.cPNac_Click(3);
  EXPECT_EQ(message(), "Для данной функции нет ассоциаций");
}

// ---------------------------------------------------------------------------------------------
// processing losses

// Product 20: variants "очистка" 80 and "шинковка" 90; 21: variants in slots 1 and 3 with a value
// left in the free slot 2; 15 seasonal; 11 without a variant (Out 100).
const QString kLosses = QStringLiteral(
    "UPDATE dt010 SET \"Список1\" = 'очистка', \"Потери1\" = 80, \"Список2\" = 'шинковка', \"Потери2\" = 90 "
    "WHERE \"Код\" = 20;"
    "UPDATE dt010 SET \"Список1\" = 'а', \"Потери1\" = 70, \"Потери2\" = 55, \"Список3\" = 'в', \"Потери3\" = 60 "
    "WHERE \"Код\" = 21;"
    "UPDATE dt010 SET \"Потери3\" = 0 WHERE \"Код\" = 15;");

const QString kSlots = QStringLiteral(
    "SELECT COALESCE(\"Список1\", ''), \"Потери1\", COALESCE(\"Список2\", ''), \"Потери2\", COALESCE(\"Список3\", ''), "
    "\"Потери3\", \"Out\" FROM dt010 WHERE \"Код\" = ");

TEST_F(ProdGridsWindow, LossCellsThatMayBeEditedAndTheirWrites) {
  frmProdNew& w = open(20, kCalc, kLosses);
  Grid* g = w.sgrMeh;
  struct Cell {
    int32_t code;
    int row, col;
    bool editable;
  };
  const Cell cells[] = {
      {15, 1, 1, false}, {15, 3, 2, true},  // month names are fixed, their values are not
      {11, 1, 1, false}, {11, 1, 2, true},  // so is the standard row's name
      {20, 2, 1, true},  {20, 2, 2, true},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.row) + "," + std::to_string(c.col));
    w.Show_Code(c.code);
    EXPECT_EQ(startEdit(g, c.row, c.col), c.editable);
    if (g->Editing()) {
      EXPECT_EQ(g->EditorWidget()->objectName(), "txtEdit2");
      QTest::keyClick(g->EditorWidget(), Qt::Key_Escape);
    }
  }

  struct Case {
    const char* what;
    int32_t code;
    int row, col;
    const char* typed;
    const char* cell;
    const char* record;  // kSlots of the code
    QString shown;
  };
  const Case cases[] = {
      {"a variant's value, letters dropped", 20, 2, 2, "8x5", "85", "очистка|80.0|шинковка|85.0|||80.0", {}},
      {"a variant's name, any text", 20, 2, 1, "нарезка 1.", "нарезка 1.", "очистка|80.0|нарезка 1.|85.0|||80.0", {}},
      {"an empty name", 20, 1, 1, "", "очистка", "очистка|80.0|нарезка 1.|85.0|||80.0",
       QStringLiteral("Название обработки не может быть пустым")},
      {"an empty value", 20, 1, 2, "", "80,00", "очистка|80.0|нарезка 1.|85.0|||80.0", writeError("Потери1", "")},
      {"the standard value", 11, 1, 2, "95", "95", "||||||95.0", {}},
      {"a month's value", 15, 3, 2, "72", "72", "|80.0||80.0||72.0|75.0", {}},
      // Row 2 of product 21 is slot 3: the free slot 2 keeps its value.
      {"a value after a gap", 21, 2, 2, "65", "65", "а|70.0||55.0|в|65.0|100.0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.Show_Code(c.code);
    if (!c.shown.isEmpty()) queueAnswer(dlg::Answer::Ok);
    type(g, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(g->CellText(c.row, c.col), QString::fromUtf8(c.cell));
    EXPECT_EQ(prodRows(kSlots + QString::number(c.code))[0].join('|'), QString::fromUtf8(c.record));
    if (!c.shown.isEmpty()) {
      EXPECT_EQ(message().toStdString(), c.shown.toStdString());
    }
    EXPECT_TRUE(dlg::testing::shown().empty());
  }
}

TEST_F(ProdGridsWindow, LossValuesShownAndTypedAsOutput) {
  Reg_Save(15, QStringLiteral("boolProcUseInBase"), QStringLiteral("False"));
  frmProdNew& w = open(20, kCalc, kLosses);
  Grid* g = w.sgrMeh;
  EXPECT_EQ(g->ColumnHeader(2), "Выход, г");
  EXPECT_EQ(column(g, 2), (QStringList{"125,00", "111,11"}));
  type(g, 2, 2, QStringLiteral("125"));
  EXPECT_EQ(prodRows(kSlots + "20")[0][3], "80.0");
  for (const char* typed : {"0", ","}) {
    queueAnswer(dlg::Answer::Ok);
    type(g, 1, 2, QString::fromLatin1(typed));
    EXPECT_EQ(message().toStdString(), writeError("Потери1", typed).toStdString());
    EXPECT_EQ(g->CellText(1, 2), "125,00");
  }
  EXPECT_EQ(prodRows(kSlots + "20")[0][1], "80.0");
  w.Show_Code(11);
  EXPECT_EQ(column(g, 2), (QStringList{"100,00"}));  // the standard row follows the same rule
  type(g, 1, 2, QStringLiteral("125"));
  EXPECT_EQ(prodRows(kSlots + "11")[0][6], "80.0");
  // A stored 0 (March of product 15) has no output and shows empty.
  w.Show_Code(15);
  EXPECT_EQ(g->CellText(3, 2), "");
  EXPECT_EQ(g->CellText(1, 2), "125,00");
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdGridsWindow, TheSeasonalSwitchShowsTheMonthsOverTheVariantValues) {
  frmProdNew& w = open(20, kCalc, kLosses);
  Grid* g = w.sgrMeh;
  EXPECT_EQ(column(g, 1), (QStringList{"очистка", "шинковка"}));
  QTest::mouseClick(w.chkSez, Qt::LeftButton, {}, QPoint(8, w.chkSez->height() / 2));
  EXPECT_EQ(prodRows(QStringLiteral("SELECT l72 FROM dt010 WHERE \"Код\" = 20"))[0][0], "1");
  EXPECT_EQ(column(g, 1), (QStringList{"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август",
                                       "сентябрь", "октябрь", "ноябрь", "декабрь"}));
  EXPECT_EQ(column(g, 2).mid(0, 3), (QStringList{"80,00", "90,00", ""}));
  // A seasonal product has no popup and no delete keys.
  Popup::ResetShowCount();
  EXPECT_EQ(popup(g, 1, 2, 1), "");
  EXPECT_EQ(Popup::ShowCount(), 0);
  g->SetSelected(1, 2);
  QTest::keyClick(g, Qt::Key_Delete);
  EXPECT_EQ(g->Rows(), 12);
  QTest::mouseClick(w.chkSez, Qt::LeftButton, {}, QPoint(8, w.chkSez->height() / 2));
  EXPECT_EQ(column(g, 1), (QStringList{"очистка", "шинковка"}));
  EXPECT_EQ(prodRows(kSlots + "20")[0].join('|'), "очистка|80.0|шинковка|90.0|||80.0");
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdGridsWindow, LossVariantsAddedDeletedAndMadeTheDefault) {
  frmProdNew& w = open(11, kCalc, kLosses);
  Grid* g = w.sgrMeh;
  // The standard row: only "&Добавить"; its Delete is refused with a message.
  g->SetSelected(1, 1);
  queueAnswer(dlg::Answer::Ok);
  QTest::keyClick(g, Qt::Key_Delete);
  EXPECT_EQ(message(), "Удалить единственную обработку невозможно\r");
  EXPECT_EQ(popup(g, 1, 1, 1), "100");
  EXPECT_EQ(column(g, 1), (QStringList{"потери", "очистка"}));
  EXPECT_EQ(g->SelectedRow(), 2);
  EXPECT_EQ(prodRows(kSlots + "11")[0].join('|'), "потери|100.0|очистка|100.0|||100.0");

  // Product 21 has a gap at slot 2: the new variant takes it, between the two.
  w.Show_Code(21);
  EXPECT_EQ(popup(g, 1, 1, 1), "111");
  EXPECT_EQ(column(g, 1), (QStringList{"а", "очистка", "в"}));
  EXPECT_EQ(prodRows(kSlots + "21")[0].join('|'), "а|70.0|очистка|100.0|в|60.0|100.0");
  // "&По-умолчанию" on "в" (slot 3) copies its value to Out; the grid stays.
  popup(g, 3, 1, 3);
  EXPECT_EQ(prodRows(kSlots + "21")[0][6], "60.0");
  EXPECT_EQ(g->Rows(), 3);
  // Delete on "а" at once: the later slots move down; Backspace on the next; with no row selected
  // neither key acts.
  g->SetSelected(1, 2);
  QTest::keyClick(g, Qt::Key_Delete);
  EXPECT_EQ(column(g, 1), (QStringList{"очистка", "в"}));
  EXPECT_EQ(g->SelectedRow(), 1);
  g->SetSelected(0, 0);
  QTest::keyClick(g, Qt::Key_Backspace);
  EXPECT_EQ(g->Rows(), 2);
  g->SetSelected(2, 1);
  QTest::keyClick(g, Qt::Key_Backspace);
  // Of two, the remaining one's value becomes the standard value.
  EXPECT_EQ(column(g, 1), (QStringList{"(стандартн.)"}));
  EXPECT_EQ(column(g, 2), (QStringList{"100,00"}));
  EXPECT_EQ(prodRows(kSlots + "21")[0].join('|'), "|100.0||60.0||60.0|100.0");
  queueAnswer(dlg::Answer::Ok);
  w.cPMeh_Click(4);
  EXPECT_EQ(message(), "Для данной функции нет ассоциаций");

  // The popup's items as the library gets them.
  QStringList items;
  for (int i = 1; i <= w.cPMeh().Count(); ++i) items << w.cPMeh().Caption(i) + "/" + w.cPMeh().HelpText(i);
  EXPECT_EQ(items, (QStringList{"&Добавить/Добавление механической обработки", "&Удалить/Удаление механической обработки",
                                "&По-умолчанию/Установка механической обработки по-умолчанию"}));
}

TEST_F(ProdGridsWindow, GridWritesLandOnTheProductShownWhereverTheSharedCursorStands) {
  frmProdNew& w = open(20, kCalc, kLosses);
  // Another window moves the product cursor of "2" to the last product.
  auto moveCursor = [] {
    DB_Select(QString::fromLatin1(Conn_Prod));
    ASSERT_TRUE(DB_Query(QStringLiteral("SELECT * FROM dt010")));
    DB_MoveLast();
  };
  moveCursor();
  type(w.sgrMeh, 1, 2, QStringLiteral("77"));
  moveCursor();
  popup(w.sgrMeh, 1, 1, 1);
  moveCursor();
  type(w.sgrPrice, 1, 3, QStringLiteral("36"));
  EXPECT_EQ(prodRows(kSlots + "20")[0].join('|'), "очистка|77.0|шинковка|90.0|очистка|100.0|80.0");
  EXPECT_EQ(prodRows(kSlots + "31")[0].join('|'), "||||||100.0");
  EXPECT_EQ(calcRows(QStringLiteral("SELECT KodProd, Price FROM dt102 WHERE Price = 36")),
            (QList<QStringList>{{"20", "36.0"}}));
  // Focus on a filled grid with no selection selects its first cell.
  w.sgrMeh->SetSelected(0, 0);
  w.txtFN->setFocus();
  w.sgrMeh->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(w.sgrMeh->SelectedRow(), 1);
  EXPECT_EQ(w.sgrMeh->SelectedCol(), 1);
}


// Opening an editor and pressing Enter on the text it shows writes nothing: that text is the
// stored value rounded to "0.00", and writing it back would change every costing made after.
TEST_F(ProdGridsWindow, AShownValueConfirmedUnchangedKeepsItsStoredDigits) {
  frmProdNew& w = open(12, kCalc + QStringLiteral("UPDATE dt102 SET Nac = 12.3456 WHERE KodProd = 31 AND ID_Real = 1;"),
                       QStringLiteral("UPDATE dt010 SET \"Список1\" = 'очистка', \"Потери1\" = 30 WHERE \"Код\" = 20;"));
  struct Case {
    const char* what;
    int32_t code;
    Grid* grid;
    int row, col;
    const char* shown;
    QString query;
    const char* stored;
  };
  const QString price = QStringLiteral("SELECT Price, Nac FROM dt102 WHERE KodProd = 12");
  const QString rule = QStringLiteral("SELECT Nac, Date FROM dt102 WHERE KodProd = 31 AND ID_Real = 1");
  const QString loss = QStringLiteral("SELECT \"Потери1\" FROM dt010 WHERE \"Код\" = 20");
  const Case cases[] = {
      {"supplier price", 12, w.sgrPrice, 1, 3, "12,35", price, "12.345|7.5"},
      {"supplier markup", 12, w.sgrPrice, 1, 4, "7,50", price, "12.345|7.5"},
      {"sale-point markup", 31, w.sgrNac, 1, 2, "12,35", rule, "12.3456|01.12.2026"},
      {"sale price", 31, w.sgrNac, 1, 3, "101,11", rule, "12.3456|01.12.2026"},
      {"loss value as output", 20, w.sgrMeh, 1, 2, "333,33", loss, "30.0"},
  };
  Reg_Save(15, QStringLiteral("boolProcUseInBase"), QStringLiteral("False"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.Show_Code(c.code);
    ASSERT_EQ(c.grid->CellText(c.row, c.col).toStdString(), c.shown);
    ASSERT_TRUE(startEdit(c.grid, c.row, c.col));
    QTest::keyClick(c.grid->EditorWidget(), Qt::Key_Return);
    EXPECT_FALSE(c.grid->Editing());
    EXPECT_EQ(c.grid->CellText(c.row, c.col).toStdString(), c.shown);
    const auto rows = c.grid == w.sgrMeh ? prodRows(c.query) : calcRows(c.query);
    EXPECT_EQ(rows[0].join('|').toStdString(), c.stored);
  }
  // The same text typed is the user's own value: it is written.
  w.Show_Code(12);
  type(w.sgrPrice, 1, 3, QStringLiteral("12,35"));
  EXPECT_EQ(calcRows(price)[0][0], "12.35");
  EXPECT_TRUE(dlg::testing::shown().empty());
}


// ---------------------------------------------------------------------------------------------
// numbers as a kitchen types them, and what the cells show after a write

const QString kSupplierRow = QStringLiteral("SELECT Price, Nac FROM dt102 WHERE KodProd = 31 AND ID_Sel = 2");
const QString kRule = QStringLiteral("SELECT Nac FROM dt102 WHERE KodProd = 31 AND ID_Real = 1");
const QString kOut = QStringLiteral("SELECT \"Out\" FROM dt010 WHERE \"Код\" = 31");

// Product 31's supplier line (90, no markup), its rule for "Столовая" and its standard loss value.
struct Field {
  const char* what;
  Grid* frmProdNew::*grid;
  int col;
  QString query;
  bool prod;  // the product base, else the costing base
};
const Field kPrice{"supplier price", &frmProdNew::sgrPrice, 3, kSupplierRow, false};
const Field kSupplierMarkup{"supplier markup", &frmProdNew::sgrPrice, 4, kSupplierRow, false};
const Field kRuleMarkup{"sale-point markup", &frmProdNew::sgrNac, 2, kRule, false};
const Field kSalePrice{"sale price", &frmProdNew::sgrNac, 3, kRule, false};
const Field kRetention{"retention", &frmProdNew::sgrMeh, 2, kOut, true};

QString storedOf(const Field& f) { return (f.prod ? prodRows(f.query) : calcRows(f.query))[0].join('|'); }

// A point typed on the keypad is the decimal comma in every number cell of the three grids; a
// paste goes by the same rule.
TEST_F(ProdGridsWindow, APointTypedOrPastedInANumberCellIsTheDecimalComma) {
  frmProdNew& w = open(31);
  struct Case {
    const Field& field;
    const char* typed;
    bool paste;
    const char* cell;
    const char* stored;
  };
  const Case cases[] = {
      {kSalePrice, "99.0", false, "99,00", "10.0"},  // (99 − 90) ÷ 90 × 100
      {kRuleMarkup, "-2.5", false, "-2,50", "-2.5"},
      {kPrice, "95.5", false, "95,5", "95.5|"},
      {kSupplierMarkup, "7.25", false, "7,25", "95.5|7.25"},
      {kRetention, "85.5", false, "85,5", "85.5"},
      {kPrice, " 102.40\n", true, "102,40", "102.4|7.25"},  // a spreadsheet cell's text
      {kPrice, "12 руб.", true, "102,40", "102.4|7.25"},    // a text with letters is not pasted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field.what) + " " + c.typed);
    Grid* g = w.*c.field.grid;
    if (c.paste) {
      QGuiApplication::clipboard()->setText(QString::fromUtf8(c.typed));
      ASSERT_TRUE(startEdit(g, 1, c.field.col));
      QTest::keyClick(g->EditorWidget(), Qt::Key_V, Qt::ControlModifier);
      QTest::keyClick(g->EditorWidget(), Qt::Key_Return);
    } else {
      type(g, 1, c.field.col, QString::fromUtf8(c.typed));
    }
    EXPECT_EQ(g->CellText(1, c.field.col).toStdString(), c.cell);
    EXPECT_EQ(storedOf(c.field).toStdString(), c.stored);
  }
  EXPECT_TRUE(dlg::testing::shown().empty());
}

// A sale point picked with the mouse in the open list is stored at once: a click elsewhere
// afterwards loses nothing.
TEST_F(ProdGridsWindow, ASalePointClickedInTheListIsStored) {
  frmProdNew& w = open(31);
  Grid* g = w.sgrNac;
  const QString rules = QStringLiteral("SELECT ID_Real FROM dt102 WHERE KodProd = 31 AND ID_Real IS NOT NULL ORDER BY ID");
  popup(g, 1, 1, 1);  // a new line
  ASSERT_TRUE(startEdit(g, 2, 1));
  user_input::clickListEntry(qobject_cast<QComboBox*>(g->EditorWidget()), 1);  // the second "Буфет"
  EXPECT_FALSE(g->Editing());
  QTest::mouseClick(w.txtFN, Qt::LeftButton);
  EXPECT_EQ(calcRows(rules), (QList<QStringList>{{"1"}, {"3"}}));
  // The rule of a line moves the same way: its list offers sale point 2, then its own.
  ASSERT_TRUE(startEdit(g, 2, 1));
  user_input::clickListEntry(qobject_cast<QComboBox*>(g->EditorWidget()), 0);
  QTest::mouseClick(w.txtFN, Qt::LeftButton);
  EXPECT_EQ(calcRows(rules), (QList<QStringList>{{"1"}, {"2"}}));
  EXPECT_EQ(column(g, 1), (QStringList{"Столовая", "Буфет"}));
  EXPECT_TRUE(dlg::testing::shown().empty());
}

// A text that is no number gets the write-error report once, with at most the first 50
// characters typed; the cell shows what it showed before, and the editor is left as after any
// edit: Enter has ended it, and the next edit leaves by Tab.
TEST_F(ProdGridsWindow, ARefusedTextIsReportedOnceAndTheEditorIsLeftAsAfterAnyEdit) {
  frmProdNew& w = open(31);
  const QString longText = QStringLiteral("1,,2") + QString(56, u'3');
  struct Case {
    const Field& field;
    QString typed;
    QString shown;
  };
  const Case cases[] = {
      {kPrice, QStringLiteral("1,,2"), writeError("Price", "1,,2")},
      {kRuleMarkup, QStringLiteral("-"), writeError("Nac", "-")},
      {kSalePrice, QStringLiteral("1,,2"), writeError("Nac", "1,,2")},
      {kRetention, QStringLiteral(","), writeError("Out", ",")},
      {kSupplierMarkup, longText, writeError("Nac", qPrintable(longText.left(50)))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field.what) + " " + c.typed.toStdString());
    Grid* g = w.*c.field.grid;
    const QString before = g->CellText(1, c.field.col);
    const QString stored = storedOf(c.field);
    queueAnswer(dlg::Answer::Ok);
    type(g, 1, c.field.col, c.typed);
    EXPECT_EQ(message().toStdString(), c.shown.toStdString());
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(g->CellText(1, c.field.col), before);
    EXPECT_EQ(storedOf(c.field), stored);
    ASSERT_TRUE(startEdit(g, 1, c.field.col));
    user_input::typeText(g->EditorWidget(), QStringLiteral("5"));
    QTest::keyClick(g->EditorWidget(), Qt::Key_Tab);
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(g->CellText(1, c.field.col), before);
    EXPECT_EQ(storedOf(c.field), stored);
    EXPECT_TRUE(dlg::testing::shown().empty());
  }
}

// Another copy of the program holds a base's write lock while a value is typed: the write fails
// after the wait and is reported, and the cell shows what is stored, so nothing on screen (the
// sale prices included) stands on a value the base never took. Once the lock is gone the same
// text is written.
TEST_F(ProdGridsWindow, AWriteThatAnotherCopysLockRefusesLeavesTheStoredValueShown) {
  frmProdNew& w = open(31);
  for (const Field* f : {&kPrice, &kRuleMarkup, &kRetention}) {
    SCOPED_TRACE(f->what);
    Grid* g = w.*f->grid;
    const QString before = g->CellText(1, f->col);
    const QString stored = storedOf(*f);
    const QStringList salePrices = column(w.sgrNac, 3);
    {
      const db_fixture::Held_Lock other(config::basePath(f->prod ? Prod_Base_File : Calc_Base_File), "BEGIN IMMEDIATE");
      queueAnswer(dlg::Answer::Ok);
      type(g, 1, f->col, QStringLiteral("777"));
    }
    EXPECT_TRUE(message().contains(g->objectName() + QStringLiteral("_CommitEdit")));
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(g->CellText(1, f->col), before);
    EXPECT_EQ(storedOf(*f), stored);
    EXPECT_EQ(column(w.sgrNac, 3), salePrices);

    type(g, 1, f->col, QStringLiteral("777"));
    EXPECT_TRUE(storedOf(*f).startsWith(QStringLiteral("777.0")));
    EXPECT_TRUE(dlg::testing::shown().empty());
  }
}

// Values no kitchen has are refused with a message and nothing is written; within the limits
// every value is kept as typed.
TEST_F(ProdGridsWindow, ValuesOutsideTheirLimitsAreRefusedAndTheRestKeptAsTyped) {
  frmProdNew& w = open(31);
  const QString tooLarge = *limits::priceError(2e9);
  struct Case {
    const Field& field;
    const char* typed;
    std::optional<QString> refused;  // the message
    const char* stored;
  };
  const Case cases[] = {
      // The rule's markup and the sale price, against the base of 90.
      {kRuleMarkup, "-200", limits::markupError(-200), "15.0"},
      {kRuleMarkup, "-100", limits::markupError(-100), "15.0"},
      {kRuleMarkup, "-99,5", {}, "-99.5"},
      {kRuleMarkup, "1000001", limits::markupError(1000001), "-99.5"},
      {kRuleMarkup, "1000000", {}, "1000000.0"},
      {kSalePrice, "-5", limits::priceError(-5), "1000000.0"},
      {kSalePrice, "0", limits::markupError(-100), "1000000.0"},  // a price of 0 is a markup of -100 %
      {kSalePrice, "99999999999999999999", tooLarge, "1000000.0"},
      {kSalePrice, "45", {}, "-50.0"},
      // The supplier line.
      {kSupplierMarkup, "1000001", limits::markupError(1000001), "90.0|"},
      {kSupplierMarkup, "1000000", {}, "90.0|1000000.0"},
      {kPrice, "99999999999999999999", tooLarge, "90.0|1000000.0"},
      {kPrice, "1000000000", {}, "1000000000.0|1000000.0"},
      {kPrice, "0", {}, "0.0|1000000.0"},
      // The retention, as a percent.
      {kRetention, "0", limits::retentionError(0), "100.0"},
      {kRetention, "1000000001", tooLarge, "100.0"},
      {kRetention, "0,5", {}, "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field.what) + " " + c.typed);
    Grid* g = w.*c.field.grid;
    const QString before = g->CellText(1, c.field.col);
    if (c.refused) queueAnswer(dlg::Answer::Ok);
    type(g, 1, c.field.col, QString::fromUtf8(c.typed));
    EXPECT_EQ(storedOf(c.field).toStdString(), c.stored);
    if (c.refused) {
      EXPECT_EQ(message().toStdString(), c.refused->toStdString());
      EXPECT_EQ(g->CellText(1, c.field.col), before);
    }
    EXPECT_TRUE(dlg::testing::shown().empty());
  }

  // Typed as the output, the limit holds for the retention stored: 100 ÷ 0,000001 × 100.
  Reg_Save(15, QStringLiteral("boolProcUseInBase"), QStringLiteral("False"));
  w.Show_Code(31);
  queueAnswer(dlg::Answer::Ok);
  type(w.sgrMeh, 1, 2, QStringLiteral("0,000001"));
  EXPECT_EQ(message(), tooLarge);
  type(w.sgrMeh, 1, 2, QStringLiteral("400"));
  EXPECT_EQ(storedOf(kRetention), "25.0");
}

// A product none of whose supplier lines can be shown (here: no supplier 1 for its default row)
// has no base price: its rules are not priced at 0, the markup grid stays empty and offers no
// new rule.
TEST_F(ProdGridsWindow, WithoutASupplierLineTheMarkupGridStaysEmpty) {
  frmProdNew& w = open(30, kCalc + QStringLiteral("DELETE FROM dt101 WHERE ID = 1;"
                                                  "INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (30, 1, 5);"));
  EXPECT_EQ(w.sgrPrice->Rows(), 0);
  EXPECT_EQ(w.sgrNac->Rows(), 0);
  QString states;
  Popup::SetTestChooser([&](const Popup& p, const QPoint&) {
    for (int i = 1; i <= p.Count(); ++i) states += p.Enabled(i) ? '1' : '0';
    return 1;
  });
  QTest::mouseClick(w.sgrNac->viewport(), Qt::RightButton, {}, QPoint(10, 10));
  Popup::SetTestChooser({});
  EXPECT_EQ(states, "00");
  EXPECT_EQ(w.sgrNac->Rows(), 0);
  // A product with a line shows its rules again.
  w.Show_Code(31);
  EXPECT_EQ(column(w.sgrNac, 3), (QStringList{"103,50"}));
  EXPECT_TRUE(dlg::testing::shown().empty());
}

}  // namespace
