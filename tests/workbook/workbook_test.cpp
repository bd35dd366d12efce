// A blank workbook written with every cell operation, saved, and read back by the layer and by
// openpyxl; the output folder and file naming.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>
#include <limits>

#include "core/util/app_state.h"
#include "core/util/error.h"
#include "core/workbook/workbook.h"
#include "tests/support/test_env.h"
#include "tests/workbook/wb_support.h"

using workbook::Line;
using workbook::Workbook;
using wbtest::cellOf;

namespace {

// Fixture for the tests below. They start from Workbook::blank(), write cells in memory and then
// look at what a save leaves on disk, through Workbook::fromTemplate, openpyxl or the raw zip
// entries. The base class supplies out_, the folder the saves go to, and opened_, the paths handed
// to the opener.
class BlankWorkbook : public wbtest::WorkbookTest {};

// XML 1.0 allows neither U+FFFE nor U+FFFF, even as a character reference. The x and y on either
// side show that the text is neither cut short nor stripped at the ends.
QString nonXmlCharacters() { return QStringLiteral("x") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("y"); }

// Everything a blank sheet gets in the test below.
void fill(Workbook& wb) {
  wb.cell("A1").setText(QStringLiteral("Код продукта"));
  // Lower case, a row and column pair, a column letter and $ signs are mixed on purpose: the style
  // set through one form must land on the cell written through another.
  wb.cell("a1").setBold(true);
  wb.cell(2, 1).setText(QStringLiteral("курсив"));
  wb.cell(2, "A").setItalic(true);
  wb.cell("$A$3").setText(QStringLiteral("мельче"));
  // The change is relative: a blank sheet's 11 points become 9, which is what both readers are
  // asked for later.
  wb.cell("A3").growFontSize(-2);
  wb.cell("A4").setText(QStringLiteral("не жирный"));
  wb.cell("A4").setBold(true);
  // Switching bold off again has to reach the saved style too, so a setter that handled just the
  // true case would fail here.
  wb.cell("A4").setBold(false);

  // texts that look like numbers or dates stay texts
  wb.cell("B1").setText(QStringLiteral("0012"));
  wb.cell("B2").setText(QStringLiteral("01.02.2024"));
  wb.cell("B3").setText(QStringLiteral("150/50"));
  wb.cell("B4").setText(QStringLiteral("  края  "));
  // The literal is split because \x01b would be read as one hex escape. The text holds three
  // traps: a control character XML cannot carry, a literal _x0041_ that a reader would decode to
  // "A" unless its underscore is escaped, and a carriage return that XML parsers fold into the
  // line feed.
  wb.cell("B5").setText(QString::fromUtf8("a\x01" "b_x0041_\r\nc"));
  wb.cell("B6").setValue(Variant(QStringLiteral("=1+1")));  // a text, not a formula
  wb.cell("B7").setText(nonXmlCharacters());  // escaped, or other readers refuse the whole sheet

  // 0.1 + 0.2 is 0.30000000000000004, so a writer that rounds to 15 digits changes the value.
  wb.cell("C1").setNumber(0.1 + 0.2);
  wb.cell("C2").setNumber(-1e-300);
  wb.cell("C3").setValue(Variant(123456789012345678.0));
  wb.cell("C4").setNumber(5);
  wb.cell("C4").setValue(Variant());  // emptied again

  wb.cell("E2").setNumber(10);
  wb.cell("D1").setFormula(QStringLiteral("=C1*2"));
  // Relative to D2, RC[-1] is C2 and RC[1] is E2, so the stored formula becomes =C2*(100+E2)/100,
  // which gives -1e-300 * 110 / 100.
  wb.cell("D2").setFormulaR1C1(QStringLiteral("=RC[-1]*(100+RC[1])/100"));  // C2 is tiny: about 0
  wb.cell("D3").setFormula(QStringLiteral("=\"2/3\""));
  wb.cell("D4").setFormula(QStringLiteral("SUM(C1:C3)"));
  // Near 1.2e17 neighbouring doubles are 16 apart, so adding C1 and C2 to C3 changes nothing: D4
  // equals C3 and D5 comes out as exactly 0.
  wb.cell("D5").setFormula(QStringLiteral("=D4-C3"));  // uses another formula's result
  wb.cell("D6").setFormula(QStringLiteral("=1/C4"));   // C4 is empty: a division by zero

  wb.setColumnWidth(2, 30);
  // C1 to C4 already exist at this point, so the column's format has to reach them as well as
  // cells written later, such as C7, and cells never written, such as C100.
  wb.setColumnNumberFormat(3, QStringLiteral("0.000"));
  wb.cell("C7").setNumber(2.5);  // written after the column got its format

  wb.borderAround(wb.range(QStringLiteral("F10:H12")));
  // The same block as the outline above, this time with $ signs. The order matters to the checks:
  // the inside lines must leave the medium outline as it is.
  wb.borderInsideHorizontal(wb.range(QStringLiteral("$F$10:$H$12")));
}

}  // namespace

TEST_F(BlankWorkbook, EveryOperationReadsBackWithTheLayerAndWithOpenpyxl) {
  auto wb = Workbook::blank();
  fill(*wb);
  wb->setDocumentName(QStringLiteral("Проба"));
  const QString path = wb->saveAndOpen();
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(opened_, QStringList{path});
  EXPECT_FALSE(wb->isModified());

  // the layer, reading the saved file as a new workbook
  auto back = Workbook::fromTemplate(path);
  // Both workbooks face the same expectations, so a failure traced "read back" but not "in memory"
  // points at saving or loading rather than at the cell operations.
  for (Workbook* w : {wb.get(), back.get()}) {
    SCOPED_TRACE(w == wb.get() ? "in memory" : "read back");
    EXPECT_EQ(w->activeSheetName(), QStringLiteral("Лист1"));
    EXPECT_TRUE(w->cell("A1").bold());
    EXPECT_TRUE(w->cell("A2").italic());
    EXPECT_FALSE(w->cell("A2").bold());
    EXPECT_DOUBLE_EQ(w->cell("A3").fontSize(), 9);
    EXPECT_FALSE(w->cell("A4").bold());
    EXPECT_EQ(w->cell("B1").text(), QStringLiteral("0012"));
    EXPECT_FALSE(w->cell("B1").isNumber());
    EXPECT_EQ(w->cell("B2").text(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(w->cell("B4").text(), QStringLiteral("  края  "));
    EXPECT_EQ(w->cell("B5").text(), QString::fromUtf8("a\x01" "b_x0041_\r\nc"));
    EXPECT_EQ(w->cell("B6").text(), QStringLiteral("=1+1"));
    EXPECT_EQ(w->cell("B6").formula(), QString());
    EXPECT_EQ(w->cell("B7").text(), nonXmlCharacters());
    // EXPECT_EQ is deliberate for the numbers: EXPECT_DOUBLE_EQ would accept a neighbour up to 4
    // representable steps away and hide a lossy round trip.
    EXPECT_EQ(w->cell("C1").number(), 0.1 + 0.2);  // the very same double
    EXPECT_EQ(w->cell("C2").number(), -1e-300);
    EXPECT_EQ(w->cell("C3").number(), 123456789012345678.0);
    EXPECT_TRUE(w->cell("C4").isEmpty());
    // An emptied cell reads as 0 instead of throwing, which is also why =1/C4 divides by zero.
    EXPECT_EQ(w->cell("C4").number(), 0);
    EXPECT_EQ(w->cell("D1").formula(), QStringLiteral("=C1*2"));
    EXPECT_EQ(w->cell("D1").number(), (0.1 + 0.2) * 2);
    EXPECT_EQ(w->cell("D2").formula(), QStringLiteral("=C2*(100+E2)/100"));
    EXPECT_EQ(w->cell("D3").text(), QStringLiteral("2/3"));
    // The expected value repeats the evaluator's order of operations, C1 + C2 + C3 and then minus
    // C3, because floating-point addition gives other results when regrouped.
    EXPECT_EQ(w->cell("D5").number(), (0.1 + 0.2 - 1e-300 + 123456789012345678.0) - 123456789012345678.0);
    // A formula that ends in an error has no number to return, so reading it throws; the error
    // text itself is checked in the file further down.
    EXPECT_THROW(w->cell("D6").number(), VtError);
    EXPECT_DOUBLE_EQ(w->columnWidth(2), 30);
    EXPECT_EQ(w->cell("C1").numberFormat(), QStringLiteral("0.000"));
    EXPECT_EQ(w->cell("C7").numberFormat(), QStringLiteral("0.000"));
    EXPECT_EQ(w->cell("C100").numberFormat(), QStringLiteral("0.000"));  // the column's format
    EXPECT_EQ(w->cell("D1").numberFormat(), QStringLiteral("General"));
    // Arguments are row, then column: (10, 6) is F10, the top left corner. Left and top come from
    // the outline, the bottom from the first inside line, and the right stays empty because inside
    // lines are horizontal only.
    auto b = w->borders(10, 6);
    EXPECT_EQ(b.left, Line::Medium);
    EXPECT_EQ(b.top, Line::Medium);
    EXPECT_EQ(b.bottom, Line::Thin);
    EXPECT_EQ(b.right, Line::None);
    // G11 is the middle of the block: inside lines above and below it, nothing from the outline.
    b = w->borders(11, 7);
    EXPECT_EQ(b.top, Line::Thin);
    EXPECT_EQ(b.bottom, Line::Thin);
    EXPECT_EQ(b.left, Line::None);
    b = w->borders(12, 8);
    EXPECT_EQ(b.bottom, Line::Medium);
    EXPECT_EQ(b.right, Line::Medium);
    EXPECT_EQ(b.top, Line::Thin);
  }

  // openpyxl, an independent reader
  QJsonObject sheet = wbtest::readWithOpenpyxl(path);
  // An assertion, since an empty object means that nothing was read, and the lookups after it
  // would just add a long list of follow-up failures.
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_EQ(sheet["title"].toString(), QStringLiteral("Лист1"));
  struct Text { const char* cell; QString value; };
  for (const Text& t : {Text{"A1", QStringLiteral("Код продукта")}, Text{"B1", QStringLiteral("0012")},
                        Text{"B2", QStringLiteral("01.02.2024")}, Text{"B3", QStringLiteral("150/50")},
                        Text{"B4", QStringLiteral("  края  ")}, Text{"B6", QStringLiteral("=1+1")}}) {
    QJsonObject c = cellOf(sheet, QString::fromLatin1(t.cell));
    EXPECT_EQ(c["value"].toString(), t.value) << t.cell;
    // openpyxl marks strings with "s". A guessed number would show as "n" and a formula as "f", so
    // the type catches what comparing the text alone might miss.
    EXPECT_EQ(c["type"].toString(), QStringLiteral("s")) << t.cell;
  }
  EXPECT_EQ(cellOf(sheet, "C1")["value"].toDouble(), 0.1 + 0.2);
  EXPECT_EQ(cellOf(sheet, "C2")["value"].toDouble(), -1e-300);
  EXPECT_EQ(cellOf(sheet, "C3")["value"].toDouble(), 123456789012345678.0);
  EXPECT_TRUE(cellOf(sheet, "C4")["value"].isNull());
  EXPECT_EQ(cellOf(sheet, "D1")["value"].toString(), QStringLiteral("=C1*2"));
  // "value" holds the formula and "cached" the result stored beside it, which programs that do not
  // calculate rely on.
  EXPECT_EQ(cellOf(sheet, "D1")["cached"].toDouble(), (0.1 + 0.2) * 2);
  EXPECT_EQ(cellOf(sheet, "D2")["value"].toString(), QStringLiteral("=C2*(100+E2)/100"));
  EXPECT_EQ(cellOf(sheet, "D3")["cached"].toString(), QStringLiteral("2/3"));
  EXPECT_DOUBLE_EQ(cellOf(sheet, "D4")["cached"].toDouble(), 0.1 + 0.2 + 123456789012345678.0);
  EXPECT_EQ(cellOf(sheet, "D6")["cached"].toString(), QStringLiteral("#DIV/0!"));
  EXPECT_TRUE(cellOf(sheet, "A1")["bold"].toBool());
  EXPECT_TRUE(cellOf(sheet, "A2")["italic"].toBool());
  EXPECT_DOUBLE_EQ(cellOf(sheet, "A3")["size"].toDouble(), 9);
  EXPECT_FALSE(cellOf(sheet, "A4")["bold"].toBool());
  EXPECT_DOUBLE_EQ(sheet["widths"].toObject()["B"].toDouble(), 30);
  EXPECT_EQ(cellOf(sheet, "C1")["format"].toString(), QStringLiteral("0.000"));
  EXPECT_EQ(cellOf(sheet, "C7")["format"].toString(), QStringLiteral("0.000"));
  QJsonObject f10 = cellOf(sheet, "F10"), h12 = cellOf(sheet, "H12"), g11 = cellOf(sheet, "G11");
  EXPECT_EQ(f10["left"].toString(), QStringLiteral("medium"));
  EXPECT_EQ(f10["top"].toString(), QStringLiteral("medium"));
  EXPECT_EQ(f10["bottom"].toString(), QStringLiteral("thin"));
  EXPECT_TRUE(f10["right"].isNull());
  EXPECT_EQ(h12["right"].toString(), QStringLiteral("medium"));
  EXPECT_EQ(h12["bottom"].toString(), QStringLiteral("medium"));
  EXPECT_EQ(g11["top"].toString(), QStringLiteral("thin"));
  EXPECT_EQ(g11["bottom"].toString(), QStringLiteral("thin"));
  EXPECT_TRUE(g11["left"].isNull());
  for (const QJsonValue& autoColor : f10["autoColor"].toArray()) EXPECT_TRUE(autoColor.toBool());
}

// A formula's result is computed when it is written; every later write of a cell it reads,
// directly or through another formula, still shows in the result saved.
TEST_F(BlankWorkbook, ACachedResultFollowsEveryLaterWriteOfTheCellsItReads) {
  // One scenario: write fills a blank workbook, and cached is the result expected in cell. It is a
  // QJsonValue so that a case can expect either a number or a text.
  struct Case {
    const char* what;
    std::function<void(Workbook&)> write;
    const char* cell;
    QJsonValue cached;
  };
  const Case cases[] = {
      {"an input written over",
       [](Workbook& wb) {
         wb.cell("A1").setNumber(2);
         wb.cell("B1").setFormula("=A1*3");
         // B1 was 6 when the formula was written; with the new input it must be 5 * 3 = 15.
         wb.cell("A1").setNumber(5);
       },
       "B1", 15},
      {"an input of the formula it reads",
       [](Workbook& wb) {
         wb.cell("A1").setNumber(2);
         wb.cell("B1").setFormula("=A1+1");
         wb.cell("C1").setFormula("=B1*2");
         // The change has to travel two steps: B1 goes from 3 to 11, and C1, which never mentions
         // A1, from 6 to 22.
         wb.cell("A1").setNumber(10);
       },
       "C1", 22},
      {"a formula it reads written over by a number",
       [](Workbook& wb) {
         wb.cell("B1").setFormula("=A1+1");
         wb.cell("C1").setFormula("=B1*2");
         // B1 stops being a formula here. C1 must follow the plain number, 7 * 2 = 14, and not the
         // old =A1+1.
         wb.cell("B1").setNumber(7);
       },
       "C1", 14},
      {"an input written only after the formula",
       [](Workbook& wb) {
         // A1 is still empty and counts as 0, so B1 first comes to 1. The dependency must be
         // remembered even for a cell that has no content yet.
         wb.cell("B1").setFormula("=A1+1");
         wb.cell("A1").setNumber(4);
       },
       "B1", 5},
      {"an input cleared",
       [](Workbook& wb) {
         wb.cell("A1").setNumber(3);
         wb.cell("B1").setFormula("=A1*2");
         // Clearing counts as a write: the result falls from 6 to 0 * 2 = 0.
         wb.cell("A1").clear();
       },
       "B1", 0},
      {"a text input",
       [](Workbook& wb) {
         wb.cell("A1").setText("x");
         wb.cell("B1").setFormula("=A1&\"y\"");
         wb.cell("A1").setText("z");
       },
       "B1", "zy"},
      {"one of many inputs",
       [](Workbook& wb) {
         for (int r = 1; r <= 6; ++r) wb.cell(r, 1).setNumber(r);
         wb.cell("B1").setFormula("=A1+A2+A3+A4+A5+A6");
         // The sum starts at 21; with the last input replaced it is 15 + 100 = 115.
         wb.cell("A6").setNumber(100);
       },
       "B1", 115},
      {"the formula rewritten",
       [](Workbook& wb) {
         wb.cell("A1").setNumber(3);
         wb.cell("B1").setFormula("=A1*2");
         wb.cell("C1").setFormula("=B1+1");
         // C1 is 3 * 2 + 1 = 7 until its input's formula is replaced, then 30 + 1 = 31.
         wb.cell("B1").setFormula("=A1*10");
       },
       "C1", 31},
      {"a cell written over between two saves",
       [](Workbook& wb) {
         wb.cell("A1").setNumber(1);
         wb.cell("B1").setFormula("=A1+1");
         wb.saveToOutput();
         // The earlier save must not freeze B1 at 2: the second file has to carry 42.
         wb.cell("A1").setNumber(41);
       },
       "B1", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto wb = Workbook::blank();
    c.write(*wb);
    // The value is checked in memory first and then in the saved file, which separates a stale
    // calculation from a stale write.
    if (c.cached.isString()) EXPECT_EQ(wb->cell(c.cell).text(), c.cached.toString());
    else EXPECT_EQ(wb->cell(c.cell).number(), c.cached.toDouble());
    const QJsonObject sheet = wbtest::readWithOpenpyxl(wb->saveToOutput());
    EXPECT_EQ(cellOf(sheet, c.cell)["cached"], c.cached);
  }
}

// A sheet of some megabytes is written in pieces: it reads back whole, every row in its place.
TEST_F(BlankWorkbook, ALongSheetReadsBackWhole) {
  auto wb = Workbook::blank();
  const int rows = 30000;
  for (int r = 1; r <= rows; ++r) {
    wb->cell(r, 1).setText(QStringLiteral("Продукт номер %1").arg(r));
    wb->cell(r, 2).setNumber(r * 0.5);
    wb->cell(r, 3).setFormula(QStringLiteral("=B%1*2").arg(r));
  }
  // The part is taken raw from the zip, so its structure is judged without the layer's own reader.
  const QByteArray sheet = wbtest::zipEntries(wb->saveToOutput())["xl/worksheets/sheet1.xml"];
  // 2 << 20 is 2 MiB, about 70 bytes for each of the 30000 rows. The check keeps the test honest:
  // a smaller sheet might never be split into pieces.
  ASSERT_GT(sheet.size(), 2 << 20);
  QXmlStreamReader xml(sheet);
  int row = 0;
  bool inOrder = true;
  QString lastText, lastCached;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // ++row runs only while inOrder still holds, because && stops at the first false. After one
    // misplaced row the count stands still, so the row total below fails too.
    if (xml.name() == u"row") inOrder = inOrder && xml.attributes().value(QStringLiteral("r")).toInt() == ++row;
    else if (xml.name() == u"t") lastText = xml.readElementText();
    else if (xml.name() == u"v") lastCached = xml.readElementText();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(row, rows);
  EXPECT_EQ(lastText, QStringLiteral("Продукт номер %1").arg(rows));
  // The last v element belongs to C30000: B30000 is 15000 and its double is 30000, the row count
  // itself.
  EXPECT_EQ(lastCached, QString::number(rows));
}

TEST_F(BlankWorkbook, FormulasBeyondTheEvaluatorSaveWithoutACachedResult) {
  auto wb = Workbook::blank();
  // a long chain that runs upwards, a circle, a function the layer does not know
  const int n = 3000;
  // Each cell needs the one below it, which is not written yet, so the values can be settled only
  // from the far end: A3000 is 1, A2999 is 2, and in general row r is worth 3001 - r.
  for (int r = 1; r < n; ++r) wb->cell(r, 1).setFormula(QStringLiteral("=A%1+1").arg(r + 1));
  wb->cell(n, 1).setNumber(1);
  wb->cell("B1").setFormula(QStringLiteral("=C1"));
  wb->cell("C1").setFormula(QStringLiteral("=B1+1"));
  wb->cell("D1").setFormula(QStringLiteral("=VLOOKUP(1,A1:A3,1)"));
  // B1 and C1 read each other, so there is no value to return; it must throw rather than recurse
  // without end.
  EXPECT_THROW(wb->cell("B1").number(), VtError);
  EXPECT_EQ(wb->cell(n - 1, 1).number(), 2);
  const QString path = wb->saveToOutput();
  QJsonObject sheet = wbtest::readWithOpenpyxl(path);
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_DOUBLE_EQ(cellOf(sheet, QStringLiteral("A%1").arg(n - 1))["cached"].toDouble(), 2);
  // Row 2850 lies 150 steps from the number at the end, so 1 + 150 = 151. A chain of this depth is
  // still calculated.
  EXPECT_DOUBLE_EQ(cellOf(sheet, QStringLiteral("A%1").arg(n - 150))["cached"].toDouble(), 151);
  // A1 sits 2999 steps from the number and gets no result, like the circle and the unknown
  // function. The formula text must still be in the file, so that the spreadsheet can work it out.
  for (const char* none : {"A1", "B1", "C1", "D1"}) {
    EXPECT_TRUE(cellOf(sheet, QString::fromLatin1(none))["cached"].isNull()) << none;
    EXPECT_FALSE(cellOf(sheet, QString::fromLatin1(none))["value"].toString().isEmpty()) << none;
  }
}

TEST_F(BlankWorkbook, RefusesBadInputAndKeepsTheCell) {
  auto wb = Workbook::blank();
  wb->cell("A1").setNumber(7);
  // A cell's number has no form in the file for NaN or the infinities. Both setters must refuse
  // them before touching the 7 already there.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(wb->cell("A1").setNumber(bad), VtError);
    EXPECT_THROW(wb->cell("A1").setValue(Variant(bad)), VtError);
  }
  EXPECT_EQ(wb->cell("A1").number(), 7);
  // One character over the spreadsheet's limit of 32767 for a cell's text.
  EXPECT_THROW(wb->cell("A1").setText(QString(32768, u'я')), VtError);
  EXPECT_EQ(wb->cell("A1").number(), 7);
  // Rows start at 1, and XFD is the last column, so XFE is one too far. A range or an address with
  // a sheet name does not name a single cell of this sheet.
  for (const char* bad : {"", "A0", "XFE1", "1A", "A1:B2", "Лист1!A1"})
    EXPECT_THROW(wb->cell(QString::fromUtf8(bad)), VtError) << bad;
  EXPECT_THROW(wb->cell(0, 1), VtError);
  // Column 16385 is XFE again, this time given as a number.
  EXPECT_THROW(wb->cell(1, 16385), VtError);
  EXPECT_THROW(wb->cell(1, QStringLiteral("1")), VtError);
  EXPECT_THROW(wb->range(QStringLiteral("A1:")), VtError);
  EXPECT_THROW(wb->setColumnWidth(1, std::nan("")), VtError);
  // 255 is the widest column the spreadsheet accepts.
  EXPECT_THROW(wb->setColumnWidth(1, 256), VtError);
  // format codes that XML or the spreadsheet cannot hold; the cell's format stays
  for (const QString& bad : {QString(), QStringLiteral("0.0\n0"), QString(256, u'0'), QStringLiteral("0") + QChar(0xFFFF)}) {
    EXPECT_THROW(wb->cell("A1").setNumberFormat(bad), VtError);
    EXPECT_THROW(wb->setColumnNumberFormat(1, bad), VtError);
  }
  EXPECT_EQ(wb->cell("A1").numberFormat(), QStringLiteral("General"));
  // From B1, two columns to the left would be column 0. The refusal must come before the cell is
  // changed, hence the check that B1 is still empty.
  EXPECT_THROW(wb->cell("B1").setFormulaR1C1(QStringLiteral("=RC[-2]")), VtError);
  EXPECT_TRUE(wb->cell("B1").isEmpty());
  wb->cell("B2").setText(QStringLiteral("двенадцать"));
  EXPECT_THROW(wb->cell("B2").number(), VtError);
  wb->cell("B3").setText(QStringLiteral("12,5"));
  EXPECT_EQ(wb->cell("B3").number(), 12.5);  // a text that reads as a number, as the spreadsheet reads it
  EXPECT_THROW(wb->selection(), VtError);
}

TEST_F(BlankWorkbook, SavesUnderNewNamesInTheOutputFolderAndNeverOverwrites) {
  auto wb = Workbook::blank();
  wb->cell("A1").setText(QStringLiteral("первый"));
  wb->setDocumentName(QStringLiteral("Калькуляция"), QStringLiteral("Борщ/с \"мясом\": 1*2? <б>|\\"));
  QStringList paths;
  // Saved in quick succession under one document name, so the names must differ even when the
  // clock has barely moved.
  for (int i = 0; i < 3; ++i) paths << wb->saveToOutput();
  EXPECT_EQ(paths.size(), 3);
  EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 3);
  QFile plain(testing_env::tempDir() + QStringLiteral("/plain.txt"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // An ordinary file created by the same process shows the permissions that the current umask
  // gives; comparing with it avoids assuming a fixed mode.
  const QFileDevice::Permissions usual = QFileInfo(plain.fileName()).permissions();
  QDir dir(out_);
  // Hidden files are listed too, because a leftover temporary file may well have a name that
  // starts with a dot.
  QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(files.size(), 3) << files.join(u',').toStdString();  // no temporary file left behind
  for (const QString& p : paths) {
    QFileInfo info(p);
    EXPECT_EQ(info.absolutePath(), QFileInfo(out_).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("Калькуляция Борщ_с _мясом__ 1_2_ _б___ "))) << p.toStdString();
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(info.permissions(), usual);  // not left private like a temporary file
    EXPECT_EQ(Workbook::fromTemplate(p)->cell("A1").text(), QStringLiteral("первый"));
  }
  EXPECT_TRUE(opened_.isEmpty());  // saving alone opens nothing

  // a missing output folder is made; a failing opener is not an error
  workbook::setOutputFolder(out_ + QStringLiteral("/новая/папка"));
  // The file is already saved when the opener is asked, so its refusal must not cost the caller
  // the path.
  workbook::setOpener([](const QString&) { return false; });
  QString p = wb->saveAndOpen();
  EXPECT_TRUE(QFile::exists(p));

  // an output folder that cannot be made: a clear error, nothing written
  QFile blocker(out_ + QStringLiteral("/файл"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  workbook::setOutputFolder(blocker.fileName() + QStringLiteral("/внутри"));
  EXPECT_THROW(wb->saveToOutput(), VtError);
}

// The desktop's opener that starts but finds no program for the file shows nothing itself: the
// status line says so, with the file's path. One that opens the file leaves the line alone.
TEST_F(BlankWorkbook, TheDesktopOpenerWithoutAProgramIsToldOnTheStatusLine) {
  const QString bin = testing_env::newSubDir(QStringLiteral("bin"));
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ':' + path);
  QStringList status;
  app_state::setStatusSink([&](const QString& text) { status << text; });
  // Replaces the fixture's recording opener with the desktop's own, which is the one under test
  // here.
  workbook::setOpener(nullptr);
  const QString file = Workbook::blank()->saveToOutput();
  for (const int code : {3, 0}) {
    SCOPED_TRACE(code);
    status.clear();
    QFile script(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script notes the path it was given in the file "asked", then ends with the chosen code.
    // The note appears before the exit, so it proves the start but not yet the answer.
    script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > \"%1/asked\"\nexit %2\n").arg(bin).arg(code).toUtf8());
    // Closed before it is run: Linux refuses to execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Without this the second round would find the note of the first and stop waiting at once.
    QFile::remove(bin + QStringLiteral("/asked"));
    // True means that the opener was started; its exit code is not known yet, so both rounds
    // expect the same answer here.
    EXPECT_TRUE(workbook::openFile(file));
    // The opener's answer comes through the event loop once it has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(bin + QStringLiteral("/asked")); }, 5000));
    if (code != 0) {
      // qWaitFor keeps the event loop running, which the message needs to arrive at all; a
      // blocking sleep would never see it.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !status.isEmpty(); }, 5000));
      EXPECT_EQ(status, QStringList{QStringLiteral("Файл сохранён, но на компьютере нет программы, открывающей файлы .xlsx: ") +
                                    file});
    } else {
      // A message that should not come cannot be waited for, so the loop runs a little longer to
      // give a wrong one time to show up.
      QTest::qWait(300);
      EXPECT_TRUE(status.isEmpty());
    }
  }
  qputenv("PATH", path);
}

TEST(WorkbookNames, SafeFileNamePartsAndTheDefaultFolder) {
  struct Case { const char* in; const char* out; };
  // The last but one case shows the order: the trailing tab becomes an underscore and stays, so
  // control characters are replaced before the ends are trimmed of spaces and dots.
  const Case cases[] = {{"Борщ", "Борщ"}, {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
                        {"  ..скрытый. ", "скрытый"}, {"строка\nвторая\t", "строка_вторая_"}, {"", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(workbook::safeFileNamePart(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  // The limit counts UTF-16 units. This letter takes two bytes in UTF-8, so 80 of them are 160
  // bytes, which leaves room for the rest of the name within the usual 255 bytes.
  EXPECT_LE(workbook::safeFileNamePart(QString(300, u'щ')).size(), 80);

  // Drops any redirected folder, after which outputFolder() falls back to a subfolder of the
  // user's documents.
  workbook::setOutputFolder(QString());
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(workbook::outputFolder(), QDir(docs).filePath(QStringLiteral("Велтаро")));
}
