// The costing card: layout, header forms, totals, re-calculated prices, the commands of the menu
// tree, and every way a card can fail without leaving a file or a bad number behind.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"
#include "core/workbook/workbook.h"
#include "menu/export_card.h"
#include "menu/menu_tree.h"
#include "menu/node_keys.h"
#include "tests/export/export_fixture.h"
#include "tests/support/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <cmath>

using workbook::Line;

namespace {

// The number passed to Reg_Save for the settings of the card itself: cell addresses, VAT, factors
// and the starting cost. The organisation and enterprise names are saved under 9 instead.
constexpr int kCalc = 15;

// The worked example behind nearly every number below. Each line holds the gross mass and the cost
// for one portion, so the costs add up to 2.0 + 1.5 + 1.5 = 5 a portion, or 500 for 100 portions.
// Tests take a copy and alter one field, so changing a mass or a cost here shifts the expected
// totals throughout.
DishSpec borscht() {
  DishSpec d;
  d.name = QStringLiteral("Борщ");
  // Per 100 portions these give norms of 10, 5 and 20, unit prices of 2.0 / 0.1 = 20, 1.5 / 0.05 =
  // 30 and 1.5 / 0.2 = 7.5, and sums of 200, 150 and 150.
  d.lines = {{QStringLiteral("Свёкла"), 0.1, 2.0},
             {QStringLiteral("Капуста"), 0.05, 1.5},
             {QStringLiteral("Картофель"), 0.2, 1.5}};
  d.code = QStringLiteral("54-1");
  return d;
}

// Adds a shortcut for the usual case of one dish and one card. The menu date defaults to 20 March
// 2024, which differs from both register dates of the example, so a card that took the wrong date
// would show it.
class CardTest : public ExportTest {
 protected:
  // One card of the dish through Preview_Calc; the path of the saved file.
  QString card(int32_t k, double markup, const QString& code = QStringLiteral("54-1"),
               const QDate& menuDate = QDate(2024, 3, 20)) {
    // Preview_Calc is called inside a session, so the start comes first. Tests that print several
    // cards repeat this call themselves and read opened().back(), because the helper insists on
    // exactly one opened file.
    Start_Excel();
    EXPECT_TRUE(Preview_Calc(menu, k, menuDate, markup, code));
    EXPECT_EQ(opened().size(), 1);
    // The EXPECT checks above do not stop the helper, so an empty list has to be caught here
    // before back() is called on it.
    return opened().isEmpty() ? QString() : opened().back();
  }
};

TEST_F(CardTest, DefaultLayoutOfTheWorkedExample) {
  const int32_t k = addDish(1, borscht());
  const QString path = card(k, 10);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(path.startsWith(outDir));
  EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Калькуляция Борщ ")));
  EXPECT_EQ(statusLines, QStringList{QStringLiteral("Калькуляция сохранена: ") + path});

  const auto wb = readBack(path);
  // Header.
  EXPECT_EQ(wb->cell("A3").text(), QStringLiteral("КАЛЬКУЛЯЦИОННАЯ КАРТОЧКА № "));
  // The card number 12 and the costing number 3 share this cell and are joined by a slash. It has
  // to stay text, since a numeric or date reading of 12/3 would lose the two numbers.
  EXPECT_EQ(wb->cell("L3").text(), QStringLiteral("12/3"));
  EXPECT_FALSE(wb->cell("L3").isNumber());
  EXPECT_EQ(wb->cell("F4").text(), QStringLiteral("Борщ"));
  EXPECT_EQ(wb->cell("M4").text(), QStringLiteral("54-1"));
  // The split date is the register's first date, 5 March, while L5 below carries the date of this
  // costing, 7 March. Neither is the menu date passed to the command.
  EXPECT_EQ(wb->cell("C5").text(), QStringLiteral("05"));
  EXPECT_EQ(wb->cell("E5").text(), QStringLiteral("марта"));
  EXPECT_EQ(wb->cell("H5").text(), QStringLiteral("2024 г."));
  EXPECT_EQ(wb->cell("L5").text(), QStringLiteral("07.03.2024"));
  EXPECT_TRUE(wb->cell("D1").isEmpty());
  EXPECT_TRUE(wb->cell("D2").isEmpty());

  // Product lines from row 8: number, name, norm for 100 portions, unit price, sum for 100.
  const DishSpec d = borscht();
  // Entry j lands in row 7 + j, so the three products fill rows 8 to 10 and the totals start at
  // row 11.
  for (int j = 1; j <= 3; ++j) {
    const LineSpec& l = d.lines[static_cast<size_t>(j - 1)];
    const int r = 7 + j;
    SCOPED_TRACE(r);
    EXPECT_EQ(wb->cell(r, 1).number(), j);
    EXPECT_EQ(wb->cell(r, 2).text(), l.name);
    EXPECT_DOUBLE_EQ(wb->cell(r, 9).number(), l.brutto * 100);
    // The price is the line cost divided by its gross mass, so norm times price gives back the sum
    // in column 12: for the first product 10 * 20 = 200.
    EXPECT_DOUBLE_EQ(wb->cell(r, 10).number(), l.en / l.brutto);
    EXPECT_DOUBLE_EQ(wb->cell(r, 12).number(), l.en * 100);
  }
  // Totals: 100-portion cost 500, markup 50, sale price 5.5; no VAT row; the output.
  EXPECT_EQ(wb->cell("A11").text(), QStringLiteral("Общая стоимость сырьевого набора на 100 блюд"));
  EXPECT_DOUBLE_EQ(wb->cell("L11").number(), 500);
  EXPECT_EQ(wb->cell("A12").text(), QStringLiteral("Наценка (10,%):"));
  EXPECT_DOUBLE_EQ(wb->cell("L12").number(), 50);
  EXPECT_EQ(wb->cell("A13").text(), QStringLiteral("Продажная цена одного блюда"));
  // The rows above are for 100 portions, this one is for a single dish: (500 + 50) / 100 = 5.5.
  EXPECT_DOUBLE_EQ(wb->cell("L13").number(), 5.5);
  for (const char* a : {"A11", "L11", "A12", "L12", "A13", "L13", "A14", "I14"}) EXPECT_TRUE(wb->cell(a).bold()) << a;
  EXPECT_EQ(wb->cell("A14").text(), QStringLiteral("Выход в готовом виде"));
  // The inner quotes make the formula return a string. Without them =150/50 would be a division
  // and the cell would show 3.
  EXPECT_EQ(wb->cell("I14").formula(), QStringLiteral("=\"150/50\""));
  EXPECT_EQ(wb->cell("I14").text(), QStringLiteral("150/50"));
  EXPECT_TRUE(wb->cell("L14").isEmpty());
  // One empty row, then the signature lines in column B, bold and italic.
  EXPECT_TRUE(wb->cell("A15").isEmpty());
  EXPECT_TRUE(wb->cell("B15").isEmpty());
  const QStringList titles{QStringLiteral("Зав. производством"), QStringLiteral("Экономист по ценам"),
                           QStringLiteral("УТВЕРЖДАЮ: Директор")};
  for (int i = 0; i < 3; ++i) {
    // The totals end at row 14 and row 15 stays blank, so the signatures take rows 16 to 18. With
    // a markup row missing or a VAT row present the rows after it move by one.
    EXPECT_EQ(wb->cell(16 + i, 2).text(), titles[i]);
    EXPECT_TRUE(wb->cell(16 + i, 2).bold());
    EXPECT_TRUE(wb->cell(16 + i, 2).italic());
  }
  EXPECT_TRUE(wb->cell("B19").isEmpty());
  // Bold is shared by the totals and the signatures, italic belongs to the signatures; this
  // catches a style that spills over to the totals.
  EXPECT_FALSE(wb->cell("A11").italic());

  // The bordered block A8:L10: medium outline, thin lines between its rows.
  EXPECT_EQ(wb->borders(8, 1).left, Line::Medium);
  EXPECT_EQ(wb->borders(8, 1).top, Line::Medium);
  EXPECT_EQ(wb->borders(8, 12).right, Line::Medium);
  EXPECT_EQ(wb->borders(10, 12).bottom, Line::Medium);
  EXPECT_EQ(wb->borders(10, 1).bottom, Line::Medium);
  // A line between two rows can be stored as the bottom of the upper cell or the top of the lower
  // one. Both look the same, so either is accepted.
  EXPECT_EQ(wb->borders(8, 5).bottom == Line::Thin || wb->borders(9, 5).top == Line::Thin, true);

  // The same file as an independent reader sees it.
  const QJsonObject py = readWithOpenpyxl(path);
  EXPECT_EQ(pyText(py, "L3"), QStringLiteral("12/3"));
  // The type "s" is openpyxl's mark for a string cell, which confirms in the saved file that 12/3
  // was not turned into a number or a date.
  EXPECT_EQ(pyCell(py, "L3").value("type").toString(), QStringLiteral("s"));
  EXPECT_EQ(pyText(py, "F4"), QStringLiteral("Борщ"));
  EXPECT_EQ(pyText(py, "E5"), QStringLiteral("марта"));
  EXPECT_EQ(pyText(py, "H5"), QStringLiteral("2024 г."));
  EXPECT_EQ(pyText(py, "A12"), QStringLiteral("Наценка (10,%):"));
  EXPECT_DOUBLE_EQ(pyCell(py, "L11").value("value").toDouble(), 500);
  EXPECT_DOUBLE_EQ(pyCell(py, "L12").value("value").toDouble(), 50);
  EXPECT_DOUBLE_EQ(pyCell(py, "L13").value("value").toDouble(), 5.5);
  EXPECT_DOUBLE_EQ(pyCell(py, "J9").value("value").toDouble(), 1.5 / 0.05);
  EXPECT_EQ(pyText(py, "I14"), QStringLiteral("=\"150/50\""));
  // openpyxl does not calculate formulas. The value read here therefore has to be the result
  // stored in the file next to the formula, and a writer that saved the formula alone would fail
  // this check.
  EXPECT_EQ(pyText(py, "I14", true), QStringLiteral("150/50"));
  EXPECT_TRUE(pyCell(py, "L13").value("bold").toBool());
  EXPECT_TRUE(pyCell(py, "B18").value("bold").toBool());
  EXPECT_TRUE(pyCell(py, "B18").value("italic").toBool());
  EXPECT_EQ(pyCell(py, "A8").value("left").toString(), QStringLiteral("medium"));
  EXPECT_EQ(pyCell(py, "A8").value("top").toString(), QStringLiteral("medium"));
  EXPECT_EQ(pyCell(py, "L10").value("bottom").toString(), QStringLiteral("medium"));
  EXPECT_EQ(pyCell(py, "L10").value("right").toString(), QStringLiteral("medium"));
  const bool thinBetween = pyCell(py, "E8").value("bottom").toString() == QLatin1String("thin") ||
                           pyCell(py, "E9").value("top").toString() == QLatin1String("thin");
  EXPECT_TRUE(thinBetween);
}

TEST_F(CardTest, OrganisationNamesAreWrittenOnlyWhenSet) {
  Reg_Save(9, QStringLiteral("Name_Org"), QStringLiteral("ООО \"Столовая\""));
  const auto wb = readBack(card(addDish(1, borscht()), 0));
  EXPECT_EQ(wb->cell("D1").text(), QStringLiteral("ООО \"Столовая\""));
  EXPECT_TRUE(wb->cell("D2").isEmpty());

  // The enterprise name comes first, so in a shared cell the organisation name stays.
  Reg_Save(9, QStringLiteral("Name_Pop"), QStringLiteral("Столовая № 5"));
  // Moves the enterprise name from its usual D2 into the cell of the organisation name, so that
  // the two writes compete for D1.
  Reg_Save(kCalc, QStringLiteral("sNamePOP"), QStringLiteral("D1"));
  Start_Excel();
  ASSERT_TRUE(Preview_Calc(menu, 1, QDate(2024, 3, 20), 0, QString()));
  EXPECT_EQ(readBack(opened().back())->cell("D1").text(), QStringLiteral("ООО \"Столовая\""));
  // An empty name skips its write instead of blanking the cell, so the enterprise name written
  // earlier to D1 now stays visible.
  Reg_Save(9, QStringLiteral("Name_Org"), QString());
  Start_Excel();
  ASSERT_TRUE(Preview_Calc(menu, 1, QDate(2024, 3, 20), 0, QString()));
  EXPECT_EQ(readBack(opened().back())->cell("D1").text(), QStringLiteral("Столовая № 5"));
}

// The label has at most two decimals, drops trailing zeros and a leading zero, and keeps the comma
// even when nothing follows it. So 0.5 gives ",5", 10 gives "10,", and 0.999 rounds up to 1.00 and
// gives "1,".
TEST_F(CardTest, MarkupLabelPattern) {
  struct Case {
    double percent;
    const char* text;
  };
  for (const Case& c : {Case{15, "15,"}, Case{12.5, "12,5"}, Case{0.5, ",5"}, Case{10, "10,"},
                        Case{12.345, "12,35"}, Case{-5, "-5,"}, Case{0.999, "1,"}})
    EXPECT_EQ(export_card::markupText(c.percent), QString::fromUtf8(c.text)) << c.percent;
}

// A markup of zero drops its row altogether, and the following rows move up: the price goes to row
// 12 and the output to row 13. Later tests that pass 0 look for the output in I13 for this reason.
TEST_F(CardTest, NoMarkupRowWithoutMarkup) {
  const auto wb = readBack(card(addDish(1, borscht()), 0));
  EXPECT_DOUBLE_EQ(wb->cell("L11").number(), 500);
  EXPECT_EQ(wb->cell("A12").text(), QStringLiteral("Продажная цена одного блюда"));
  EXPECT_DOUBLE_EQ(wb->cell("L12").number(), 5);
  EXPECT_EQ(wb->cell("A13").text(), QStringLiteral("Выход в готовом виде"));
}

// The row needs both the switch set to 1 and a percentage that reads as a number other than zero;
// an empty text or a word counts as no percentage and raises no report.
TEST_F(CardTest, VatRowOnlyWhenVatIsOnAndAPercent) {
  struct Case {
    const char* bNDS;
    const char* dNDS;
    bool row;
  };
  for (const Case& c : {Case{"1", "18", true}, Case{"1", "0", false}, Case{"1", "", false},
                        Case{"1", "много", false}, Case{"0", "18", false}}) {
    SCOPED_TRACE(std::string(c.bNDS) + "/" + c.dNDS);
    Reg_Save(kCalc, QStringLiteral("bNDS"), QString::fromUtf8(c.bNDS));
    Reg_Save(kCalc, QStringLiteral("dNDS"), QString::fromUtf8(c.dNDS));
    Menu_Model fresh;
    // Each case works on a model of its own, so no dish from the case before is left in it. The
    // old model is destroyed with `fresh` at the end of the pass.
    std::swap(menu, fresh);
    menu.Clear_Menu({QStringLiteral("Обед")});
    const int32_t k = addDish(1, borscht());
    Start_Excel();
    ASSERT_TRUE(Preview_Calc(menu, k, QDate(2024, 3, 20), 10, QString()));
    const auto wb = readBack(opened().back());
    EXPECT_DOUBLE_EQ(wb->cell("L13").number(), 5.5);
    if (c.row) {
      EXPECT_EQ(wb->cell("A14").text(), QStringLiteral("Цена с НДС"));
      // VAT is taken on the price that already holds the markup: 118 * 5.5 / 100 = 6.49. The sale
      // price in row 13 stays as it was.
      EXPECT_DOUBLE_EQ(wb->cell("L14").number(), ((18.0 + 100) * 5.5) / 100);
      EXPECT_TRUE(wb->cell("L14").bold());
      EXPECT_EQ(wb->cell("A15").text(), QStringLiteral("Выход в готовом виде"));
    } else {
      EXPECT_EQ(wb->cell("A14").text(), QStringLiteral("Выход в готовом виде"));
    }
  }
}

// The starting cost is added per portion, before the factor of 100 and before the markup. The
// stored text uses a decimal comma and is rounded half to even: 2,5 becomes 2 and 3,5 becomes 4, a
// pair that neither truncation nor rounding half up would give. With 3,5 the total is (4 + 5) *
// 100 = 900, the markup 90 and the price 9.9.
TEST_F(CardTest, StartingCostIsAWholeNumber) {
  for (const auto& [stored, start] : {std::pair{"5", 5.0}, std::pair{"2,5", 2.0}, std::pair{"3,5", 4.0}}) {
    SCOPED_TRACE(stored);
    Reg_Save(kCalc, QStringLiteral("dSumm"), QString::fromUtf8(stored));
    const int32_t k = addDish(1, borscht());
    Start_Excel();
    ASSERT_TRUE(Preview_Calc(menu, k, QDate(2024, 3, 20), 10, QString()));
    const auto wb = readBack(opened().back());
    EXPECT_DOUBLE_EQ(wb->cell("L11").number(), (start + 5) * 100);
    EXPECT_DOUBLE_EQ(wb->cell("L12").number(), (((start + 5) * 100) * 10) / 100);
    EXPECT_DOUBLE_EQ(wb->cell("L13").number(), ((100 + 10) * (start + 5)) / 100);
  }
}

TEST_F(CardTest, DateAndNumberCellForms) {
  struct Case {
    const char* day;
    const char* month;
    const char* year;
    QDate first;
    std::vector<std::pair<const char*, const char*>> cells;
  };
  // When the three settings are equal the whole date goes into one cell. Otherwise day, month and
  // year are written separately in that order, so in a shared cell the later part replaces the
  // earlier one: with C5, C5 and H5 the month is what remains in C5.
  const std::vector<Case> cases = {
      {"C5", "C5", "C5", QDate(2024, 3, 5), {{"C5", "05.03.2024"}}},
      {"C5", "C5", "H5", QDate(2024, 3, 5), {{"C5", "марта"}, {"H5", "2024 г."}}},
      {"C5", "E5", "H5", QDate(2024, 12, 9), {{"C5", "09"}, {"E5", "декабря"}, {"H5", "2024 г."}}},
      // Only texts that are exactly the same join the date: the split form ends with the year.
      {" C5", "C5", "C5", QDate(2024, 3, 5), {{"C5", "2024 г."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + c.month + c.year);
    Reg_Save(kCalc, QStringLiteral("sDay"), QString::fromLatin1(c.day));
    Reg_Save(kCalc, QStringLiteral("sMonth"), QString::fromLatin1(c.month));
    Reg_Save(kCalc, QStringLiteral("sYear"), QString::fromLatin1(c.year));
    DishSpec d = borscht();
    // Adds a time of day, so the date has to be picked out of a longer register text.
    d.first = c.first.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 08:00:00");
    const int32_t k = addDish(1, d);
    Start_Excel();
    ASSERT_TRUE(Preview_Calc(menu, k, QDate(2024, 3, 20), 0, QString()));
    const auto wb = readBack(opened().back());
    for (const auto& [a, text] : c.cells) EXPECT_EQ(wb->cell(a).text(), QString::fromUtf8(text)) << a;
  }
}

// The two numbers are joined by a slash only when both settings hold the same text. In a cell of
// its own each number stands alone, with no slash: 12 in L3 and 3 in N3.
TEST_F(CardTest, CardAndCostingNumbersInTheirOwnCells) {
  struct Case {
    const char* sNumCalc;
    const char* l3;
    const char* n3;
  };
  // "L3 " names the same cell but is not the same text: the costing number replaces the card's.
  for (const Case& c : {Case{"N3", "12", "3"}, Case{"L3 ", "3", ""}}) {
    SCOPED_TRACE(c.sNumCalc);
    Reg_Save(kCalc, QStringLiteral("sNumCalc"), QString::fromLatin1(c.sNumCalc));
    const int32_t k = addDish(1, borscht());
    Start_Excel();
    ASSERT_TRUE(Preview_Calc(menu, k, QDate(2024, 3, 20), 0, QString()));
    const auto wb = readBack(opened().back());
    EXPECT_EQ(wb->cell("L3").text(), QString::fromLatin1(c.l3));
    EXPECT_EQ(wb->cell("N3").text(), QString::fromLatin1(c.n3));
  }
}

// An empty first date is replaced by the menu date, here 1 July. An empty dish code has no such
// substitute and leaves M4 blank.
TEST_F(CardTest, CardDateFallsBackToTheMenuDate) {
  DishSpec d = borscht();
  d.first.clear();
  const auto wb = readBack(card(addDish(1, d), 0, QString(), QDate(2024, 7, 1)));
  EXPECT_EQ(wb->cell("C5").text(), QStringLiteral("01"));
  EXPECT_EQ(wb->cell("E5").text(), QStringLiteral("июля"));
  EXPECT_TRUE(wb->cell("M4").isEmpty());
}

TEST_F(CardTest, FirstCostingOfACardShowsTheSameDayTwice) {
  DishSpec d = borscht();
  d.first = d.stamp;
  const auto wb = readBack(card(addDish(1, d), 0));
  EXPECT_EQ(wb->cell("C5").text(), QStringLiteral("07"));
  EXPECT_EQ(wb->cell("L5").text(), QStringLiteral("07.03.2024"));
}

// A first date that is present but unreadable does not fall back to the menu date as an empty one
// does; its three cells stay blank. The costing date has no fallback either. The card is still
// made, with its totals intact.
TEST_F(CardTest, UnreadableRegisterDatesLeaveTheirCellsEmpty) {
  DishSpec d = borscht();
  d.first = QStringLiteral("вчера");
  d.stamp.clear();
  const auto wb = readBack(card(addDish(1, d), 0));
  for (const char* a : {"C5", "E5", "H5", "L5"}) EXPECT_TRUE(wb->cell(a).isEmpty()) << a;
  EXPECT_DOUBLE_EQ(wb->cell("L11").number(), 500);
}

// Accepts dd.MM.yyyy with or without a time, and the ISO form. The whole text has to fit, so a
// trailing word rejects it, and so does a day that the month lacks, such as 31 February.
TEST_F(CardTest, RegisterDateForms) {
  EXPECT_EQ(export_card::registerDate(QStringLiteral("07.03.2024 10:15:00")), QDate(2024, 3, 7));
  EXPECT_EQ(export_card::registerDate(QStringLiteral("07.03.2024")), QDate(2024, 3, 7));
  EXPECT_EQ(export_card::registerDate(QStringLiteral("2024-03-07T10:15:00")), QDate(2024, 3, 7));
  EXPECT_FALSE(export_card::registerDate(QStringLiteral("07.03.2024 вечером")));
  EXPECT_FALSE(export_card::registerDate(QStringLiteral("31.02.2024")));
  EXPECT_FALSE(export_card::registerDate(QString()));
}

// A quote inside a formula string has to be doubled, otherwise it would end the string early. The
// formula carries two quotes, while the shown text keeps the single one.
TEST_F(CardTest, OutputWithQuotesStaysText) {
  DishSpec d = borscht();
  d.output = QStringLiteral("150\"/50");
  const QString path = card(addDish(1, d), 0);
  const auto wb = readBack(path);
  EXPECT_EQ(wb->cell("I13").formula(), QStringLiteral("=\"150\"\"/50\""));
  EXPECT_EQ(wb->cell("I13").text(), QStringLiteral("150\"/50"));
  EXPECT_EQ(pyText(readWithOpenpyxl(path), "I13", true), QStringLiteral("150\"/50"));
}

// Excel allows at most 255 characters in a string literal within a formula. An output of 300
// characters is therefore written as a plain text cell, with the same bold style.
TEST_F(CardTest, OverlongOutputIsWrittenAsText) {
  DishSpec d = borscht();
  d.output = QString(300, u'5');
  const auto wb = readBack(card(addDish(1, d), 0));
  EXPECT_TRUE(wb->cell("I13").formula().isEmpty());
  EXPECT_EQ(wb->cell("I13").text(), d.output);
  EXPECT_TRUE(wb->cell("I13").bold());
}

TEST_F(CardTest, ZeroMassAndZeroFactorLeaveCellsEmpty) {
  DishSpec d = borscht();
  // The price would be 1.5 / 0, so its cell stays blank. The sum does not go through the price:
  // the line still adds 1.5 * 100 = 150 and the total remains 500.
  d.lines[1].brutto = 0;
  {
    const auto wb = readBack(card(addDish(1, d), 0));
    EXPECT_TRUE(wb->cell("J9").isEmpty());
    EXPECT_DOUBLE_EQ(wb->cell("I9").number(), 0);
    EXPECT_DOUBLE_EQ(wb->cell("L9").number(), 150);
    EXPECT_DOUBLE_EQ(wb->cell("J8").number(), 20);
    EXPECT_DOUBLE_EQ(wb->cell("L11").number(), 500);
  }
  // The norm is divided by this factor, so zero leaves nothing to print there. The price column is
  // blanked as well, instead of showing a price of 0, and the sums do not depend on the factor.
  Reg_Save(kCalc, QStringLiteral("dKoefPrice"), QStringLiteral("0"));
  Start_Excel();
  ASSERT_TRUE(Preview_Calc(menu, 1, QDate(2024, 3, 20), 0, QString()));
  const auto wb = readBack(opened().back());
  for (int r = 8; r <= 10; ++r) {
    EXPECT_TRUE(wb->cell(r, 9).isEmpty()) << r;
    EXPECT_TRUE(wb->cell(r, 10).isEmpty()) << r;
  }
  EXPECT_DOUBLE_EQ(wb->cell("L8").number(), 200);
  const QJsonObject py = readWithOpenpyxl(opened().back());
  for (const auto& cell : py.value("cells").toObject()) {
    // An infinite or undefined quotient that reached the file as text would appear here as inf or
    // nan.
    const QString v = cell.toObject().value("value").toString();
    EXPECT_FALSE(v.contains(QStringLiteral("inf")) || v.contains(QStringLiteral("nan")));
  }
}

// Dividing the norm and multiplying the price by the same factor leaves their product alone: 10 /
// 1000 = 0.01 and 20 * 1000 = 20000 still give 200.
TEST_F(CardTest, FactorDividesNormsAndMultipliesPrices) {
  Reg_Save(kCalc, QStringLiteral("dKoefPrice"), QStringLiteral("1000"));
  const auto wb = readBack(card(addDish(1, borscht()), 0));
  EXPECT_DOUBLE_EQ(wb->cell("I8").number(), (0.1 * 100) / 1000);
  EXPECT_DOUBLE_EQ(wb->cell("J8").number(), (2.0 / 0.1) * 1000);
  EXPECT_DOUBLE_EQ(wb->cell("L8").number(), 200);
}

TEST_F(CardTest, CardsThatCannotBeMadeAreReportedAndLeaveNoFile) {
  struct Case {
    const char* what;
    std::function<void(ExportTest&)> arrange;
    // Instance 1 is the full dish and 2 is the entry added without products; 9 was not added at
    // all.
    int32_t instance;
    const char* report;
  };
  const std::vector<Case> cases = {
      {"no lines", [](ExportTest&) {}, 2, "В блюде нет продуктов, калькуляция не составлена"},
      {"no such instance", [](ExportTest&) {}, 9, "Блюдо не найдено в меню, калькуляция не составлена"},
      {"missing template", [](ExportTest&) { QFile::remove(config::templatePath(QStringLiteral("calc.xltx"))); }, 1,
       "Нет шаблона калькуляции"},
      {"damaged template",
       [](ExportTest&) {
         // Opening for writing empties the template. The new content begins with the ZIP signature
         // that workbook files have, so the reader fails on the content and not on the first
         // bytes.
         QFile f(config::templatePath(QStringLiteral("calc.xltx")));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("PK\x03\x04 not a workbook");
       },
       1, "Нет шаблона калькуляции"},
      {"bad cell setting", [](ExportTest&) { Reg_Save(kCalc, QStringLiteral("sNameCard"), QStringLiteral("F0")); }, 1,
       "Неверное значение настройки sNameCard: \"F0\""},
      {"bad column setting", [](ExportTest&) { Reg_Save(kCalc, QStringLiteral("lNum"), QStringLiteral("A")); }, 1,
       "Неверное значение настройки lNum: \"A\""},
      {"output folder is a file",
       [](ExportTest& t) {
         // A plain file now occupies the path of the output folder, so the folder cannot be
         // created. This works only because the loop removes the folder before it calls arrange.
         QFile f(t.outDir);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       },
       1, "Не удалось создать папку"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Runs the whole fixture again for each case, so that a template removed or damaged by one
    // case does not decide the result of the next.
    ExportTest::TearDown();
    ExportTest::SetUp();
    QDir(outDir).removeRecursively();
    addDish(1, borscht());
    menu.Add_Dish_Entry(1, QStringLiteral("Пустое"), QStringLiteral("200"));
    c.arrange(*this);
    Start_Excel();
    // Announces a report before the command that raises it. One call stands for one report, as the
    // test with a missing template shows with its four dishes.
    expectReport();
    EXPECT_FALSE(Preview_Calc(menu, c.instance, QDate(2024, 3, 20), 10, QString()));
    EXPECT_TRUE(lastReport().startsWith(QString::fromUtf8(c.report))) << lastReport().toStdString();
    EXPECT_TRUE(opened().isEmpty());
    // In the last case outDir is itself a file, so there is no folder to list.
    if (QFileInfo(outDir).isDir()) {
      EXPECT_EQ(outputFiles(), QStringList());
    }
    // Puts the two spoiled settings back to usable values, the product name cell and the number
    // column, and clears away the file that blocks the folder.
    Reg_Save(kCalc, QStringLiteral("sNameCard"), QStringLiteral("F4"));
    Reg_Save(kCalc, QStringLiteral("lNum"), QStringLiteral("1"));
    QFile::remove(outDir);
  }
}

TEST_F(CardTest, AFailedCardIsNotSavedWithTheNextOne) {
  addDish(1, borscht());
  DishSpec big = borscht();
  big.name = QStringLiteral("Щи");
  addDish(1, big);
  // The session is started once for both cards on purpose: a workbook left over from the failed
  // first card would still be in it when the second is saved.
  Start_Excel();
  // The first card cannot be saved; the second one, in the same command, must not carry it along.
  QFile blocker(outDir);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  // Closing keeps the empty file on disk, and its presence at the path of the folder is what makes
  // the first save fail.
  blocker.close();
  expectReport();
  EXPECT_FALSE(Preview_Calc(menu, 1, QDate(2024, 3, 20), 0, QString()));
  QFile::remove(outDir);
  ASSERT_TRUE(Preview_Calc(menu, 2, QDate(2024, 3, 20), 0, QString()));
  ASSERT_EQ(outputFiles().size(), 1);
  EXPECT_TRUE(outputFiles()[0].startsWith(QStringLiteral("Калькуляция Щи ")));
}

// A card that no program opens is saved all the same: no box, the status line names the file.
TEST_F(CardTest, ACardThatNoProgramOpensIsToldOnTheStatusLineWithItsPath) {
  // The fixture's opener now reports failure. The command still returns true because the file was
  // saved, and the failed opening adds a second status line after the usual one.
  openerResult = false;
  addDish(1, borscht());
  Start_Excel();
  EXPECT_TRUE(Preview_Calc(menu, 1, QDate(2024, 3, 20), 0, QString()));
  EXPECT_TRUE(dlg::testing::shown().empty());
  ASSERT_EQ(outputFiles().size(), 1);
  const QString file = QDir(outDir).filePath(outputFiles().front());
  EXPECT_EQ(statusLines, (QStringList{QStringLiteral("Калькуляция сохранена: ") + file,
                                      QStringLiteral("Калькуляция сохранена в файл ") + file +
                                          QStringLiteral(", но открыть его не удалось")}));
}

// Opening failures are gathered over the whole command and summed up in a last line with the count
// and the folder. Three equal dishes also show that equal dish names do not overwrite each other's
// files.
TEST_F(CardTest, ManyCardsThatNoProgramOpensAreToldOnceAtTheEnd) {
  openerResult = false;
  addDish(1, borscht());
  addDish(1, borscht());
  addDish(1, borscht());
  Calc_Prev_All(menu, QDate(2024, 3, 20));
  EXPECT_TRUE(dlg::testing::shown().empty());
  EXPECT_EQ(outputFiles().size(), 3);
  ASSERT_FALSE(statusLines.isEmpty());
  EXPECT_EQ(statusLines.back(), QStringLiteral("Калькуляции сохранены (3), но открыть их не удалось. Папка: ") +
                                    QFileInfo(QDir(outDir).filePath(outputFiles().front())).absolutePath());
}

class RecalcTest : public CardTest {
 protected:
  // Adds real databases to the fixture, because the recalculation unit is looked up by code. Code
  // 501 has the coefficient 0.001 and code 502 has 0, which cannot be divided by.
  void SetUp() override {
    CardTest::SetUp();
    db_fixture::makeBases(dir, QStringLiteral("INSERT INTO dt105(ID, Pref, Koef) VALUES (501, 'тонна_т', 0.001);"
                                              "INSERT INTO dt105(ID, Pref, Koef) VALUES (502, 'ноль_т', 0);"));
    Templates_Folder = QStringLiteral("Шаблоны");
    db_fixture::connectAll();
  }
  // Undoes SetUp in reverse: the databases under the fixture's folder are reset before the base
  // fixture is torn down.
  void TearDown() override {
    DB_Reset();
    CardTest::TearDown();
  }
};

// With the switch on and a usable code the price is divided by the coefficient: 20 / 0.001 = 20000
// and 7.5 / 0.001 = 7500. A code of 0, an unknown code, a zero coefficient or the switch turned
// off each leave the price as it was, without a report. The sums do not change in any case.
TEST_F(RecalcTest, PricesPerUnitOfRecalculation) {
  struct Case {
    const char* on;
    const char* code;
    double divisor;  // 1: prices stay as first written
  };
  for (const Case& c : {Case{"1", "501", 0.001}, Case{"1", "0", 1}, Case{"0", "501", 1}, Case{"1", "999", 1},
                        Case{"1", "502", 1}}) {
    SCOPED_TRACE(std::string(c.on) + "/" + c.code);
    Reg_Save(kCalc, QStringLiteral("bReCalcPrice"), QString::fromLatin1(c.on));
    Reg_Save(kCalc, QStringLiteral("lCodeReCalc"), QString::fromLatin1(c.code));
    const int32_t k = addDish(1, borscht());
    Start_Excel();
    ASSERT_TRUE(Preview_Calc(menu, k, QDate(2024, 3, 20), 0, QString()));
    const auto wb = readBack(opened().back());
    EXPECT_DOUBLE_EQ(wb->cell("J8").number(), (2.0 / 0.1) / c.divisor);
    EXPECT_DOUBLE_EQ(wb->cell("J10").number(), (1.5 / 0.2) / c.divisor);
    EXPECT_DOUBLE_EQ(wb->cell("L8").number(), 200);
  }
}

// The commands of the menu tree's popup menu.
class CardCommandTest : public CardTest {
 protected:
  // Variant 1 gets three dishes and variant 2 one. Котлета has another base and is added between
  // two dishes of the same one, so the order of entries differs from the order in the tree. The
  // tree is built last, from the finished menu.
  void SetUp() override {
    CardTest::SetUp();
    DishSpec a = borscht();
    a.code = QStringLiteral("К-1");
    addDish(1, a);
    DishSpec b = borscht();
    b.name = QStringLiteral("Котлета");
    b.base = QStringLiteral("Горячие");
    b.code = QStringLiteral("К-2");
    addDish(1, b);
    DishSpec c = borscht();
    c.name = QStringLiteral("Щи");
    c.code = QStringLiteral("К-3");
    addDish(1, c);
    DishSpec e = borscht();
    e.name = QStringLiteral("Рассольник");
    addDish(2, e);
    Generate_Tree_Menu(&tree, menu, state);
  }
  // Reads the dish name from each saved file in order of opening, so a comparison checks both
  // which cards were made and their order.
  QStringList dishesOfOpenedCards() const {
    QStringList names;
    for (const QString& p : opened()) names << readBack(p)->cell("F4").text();
    return names;
  }
  void select(const QString& key) {
    QTreeWidgetItem* node = Find_Node(&tree, key);
    // A failed ASSERT leaves only this helper. The calling test goes on with whatever node was
    // current before.
    ASSERT_NE(node, nullptr) << key.toStdString();
    tree.setCurrentItem(node);
  }
  QTreeWidget tree;
  Menu_Tree_State state;
};

TEST_F(CardCommandTest, DishNodeGivesItsCardWithTheDishCode) {
  // The key holds the variant and the entry number, 1 and 2. The number follows the order of
  // adding and not the place in the tree, where Щи comes before this dish.
  select(QStringLiteral("blu00010002"));
  Calc_Prev(menu, &tree, QDate(2024, 3, 20));
  ASSERT_EQ(opened().size(), 1);
  const auto wb = readBack(opened()[0]);
  EXPECT_EQ(wb->cell("F4").text(), QStringLiteral("Котлета"));
  EXPECT_EQ(wb->cell("M4").text(), QStringLiteral("К-2"));
}

// The dish of variant 2 is left out, and each card gets the code of its own dish, as К-3 on the
// third one shows.
TEST_F(CardCommandTest, VariantNodeGivesEveryCardOfTheVariantInEntryOrder) {
  select(QStringLiteral("mmn0001"));
  Calc_Prev(menu, &tree, QDate(2024, 3, 20));
  EXPECT_EQ(dishesOfOpenedCards(),
            (QStringList{QStringLiteral("Борщ"), QStringLiteral("Котлета"), QStringLiteral("Щи")}));
  EXPECT_EQ(readBack(opened()[2])->cell("M4").text(), QStringLiteral("К-3"));
}

TEST_F(CardCommandTest, SectionNodeIsRefusedAndProductNodeDoesNothing) {
  select(QStringLiteral("smn00010001"));
  // The answer is queued before the command, since the box appears while the command is running.
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  Calc_Prev(menu, &tree, QDate(2024, 3, 20));
  ASSERT_FALSE(dlg::testing::shown().empty());
  const dlg::Shown& box = dlg::testing::shown().back();
  EXPECT_EQ(box.text, QStringLiteral("Просмотр группы недоступен"));
  EXPECT_EQ(box.icon, dlg::Icon::None);
  EXPECT_EQ(box.buttons, dlg::Buttons::Ok);
  // The refusal comes before a session is started, so none is left behind.
  EXPECT_FALSE(Excel_App);

  select(QStringLiteral("pro00010001"));
  Calc_Prev(menu, &tree, QDate(2024, 3, 20));
  EXPECT_TRUE(opened().isEmpty());
}

// Cards for the whole menu run through both variants and leave the dish code out, although these
// dishes have one; the commands on a dish or variant node do fill it in.
TEST_F(CardCommandTest, WholeMenuInModelOrderWithEmptyCodeCells) {
  Calc_Prev_All(menu, QDate(2024, 3, 20));
  // The tree shows Борщ, Щи under one section before Котлета; the cards follow the menu itself.
  EXPECT_EQ(dishesOfOpenedCards(), (QStringList{QStringLiteral("Борщ"), QStringLiteral("Котлета"),
                                                QStringLiteral("Щи"), QStringLiteral("Рассольник")}));
  for (const QString& p : opened()) EXPECT_TRUE(readBack(p)->cell("M4").isEmpty());
}

TEST_F(CardCommandTest, DishNodeWithoutItsEntryIsReported) {
  // The tree still shows a dish whose entry has gone from the menu (no rebuild since).
  menu.Ration(1)->Remove(2);
  // The key still names entry 2 of variant 1. The command has to report the missing entry and must
  // not print the neighbouring dish in its place.
  select(QStringLiteral("blu00010002"));
  expectReport();
  Calc_Prev(menu, &tree, QDate(2024, 3, 20));
  EXPECT_EQ(lastReport(), QStringLiteral("Блюдо не найдено в меню, калькуляция не составлена"));
  EXPECT_TRUE(opened().isEmpty());
}

TEST_F(CardCommandTest, SessionStartIsRetriedOnceThenReported) {
  // One failed start is covered by the retry, so the command goes on and makes its four cards.
  excel_testing::failNextStarts(1);
  Calc_Prev_All(menu, QDate(2024, 3, 20));
  EXPECT_EQ(opened().size(), 4);

  // Now the retry fails too. The command gives a single report, not one per dish, and the count of
  // opened files stays at the four from before.
  excel_testing::failNextStarts(2);
  expectReport();
  select(QStringLiteral("mmn0001"));
  Calc_Prev(menu, &tree, QDate(2024, 3, 20));
  EXPECT_EQ(lastReport(), QStringLiteral("Не удалось начать работу с книгами"));
  EXPECT_EQ(opened().size(), 4);
}

TEST_F(CardCommandTest, EmptyMenuGivesNoCard) {
  Menu_Model empty;
  empty.Clear_Menu({QStringLiteral("Обед")});
  Calc_Prev_All(empty, QDate(2024, 3, 20));
  EXPECT_TRUE(opened().isEmpty());
  // The session is started before the dishes are gone through, so it is there even when no card
  // follows.
  EXPECT_TRUE(Excel_App);
}

// A failed card does not stop the run: each of the four dishes is tried and gives its own report.
TEST_F(CardCommandTest, MissingTemplateIsReportedOncePerDish) {
  QFile::remove(config::templatePath(QStringLiteral("calc.xltx")));
  for (int i = 0; i < 4; ++i) expectReport();
  Calc_Prev_All(menu, QDate(2024, 3, 20));
  EXPECT_EQ(dlg::testing::shown().size(), 4u);
  EXPECT_EQ(lastReport(), QStringLiteral("Нет шаблона калькуляции"));
  // The box holds more than the message that lastReport returns: the place of the failure and an
  // error code follow, separated by carriage returns.
  EXPECT_TRUE(dlg::testing::shown().back().text.contains(QStringLiteral("frmMenu\rPreview_Calc\rКод: 0")));
  EXPECT_TRUE(opened().isEmpty());
}

}  // namespace
