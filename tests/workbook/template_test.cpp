// The two templates filled the way the costing card and the menu fill them, and a foreign
// template with a calculation chain and formulas of its own.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include "core/util/error.h"
#include "core/workbook/workbook.h"
#include "tests/support/test_env.h"
#include "tests/workbook/wb_support.h"

using workbook::Line;
using workbook::Workbook;
using wbtest::cellOf;

namespace {

// Fills the calculation and menu templates cell by cell, saves them and checks the result three
// ways: through the workbook layer, in the raw parts of the package and with openpyxl. The first
// two tests go through the Excel session, where Open gives the workbook, Select sets the range for
// the border routines and Show saves and opens the file. The last test adds a calculation chain
// and formulas to calc.xltx and works on the Workbook directly. It checks that formulas, cached
// results and package references still agree after cells are overwritten, and after a second save.
class Templates : public wbtest::WorkbookTest {};

// Returns an empty array when the file cannot be read. Two unreadable files would therefore
// compare equal, which is why the test asserts that the first hash is not empty.
QByteArray fileHash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The main part of a template and of a workbook differ in this content type, so saving has to
// replace the second text with the first.
const char kSheetMain[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char kTemplateMain[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";

}  // namespace

TEST_F(Templates, CostingCardFilledAtItsDefaultCells) {
  const QString tpl = wbtest::templatePath(QStringLiteral("calc.xltx"));
  const QByteArray before = fileHash(tpl);
  ASSERT_FALSE(before.isEmpty()) << "template not built: " << tpl.toStdString();

  Start_Excel();
  Workbook& wb = Excel_App->Open(tpl);
  wb.setDocumentName(QStringLiteral("Калькуляция"), QStringLiteral("Борщ"));
  // the cells the card names by default are free in the template
  for (const char* free : {"A3", "L3", "F4", "M4", "C5", "E5", "H5", "L5", "D1", "D2", "A8", "B8", "I8", "J8", "L8"})
    EXPECT_TRUE(wb.cell(QString::fromLatin1(free)).isEmpty()) << free;
  EXPECT_EQ(wb.cell("A4").text(), QStringLiteral("Наименование блюда:"));

  wb.cell("F4").setText(QStringLiteral("Борщ"));
  wb.cell("C5").setText(QStringLiteral("05"));
  wb.cell("E5").setText(QStringLiteral("марта"));
  wb.cell("H5").setText(QStringLiteral("2024 г."));
  wb.cell("A3").setText(QStringLiteral("КАЛЬКУЛЯЦИОННАЯ КАРТОЧКА № "));
  wb.cell("L5").setText(QStringLiteral("05.03.2024"));
  wb.cell("L3").setText(QStringLiteral("12/3"));
  wb.cell("D2").setText(QStringLiteral("Столовая № 1"));
  wb.cell("D1").setText(QStringLiteral("ООО \"Обед\""));
  wb.cell("M4").setText(QStringLiteral("0107"));
  const double brutto[] = {0.25, 0.1, 0.012}, en[] = {2.5, 1.3, 0.06};
  double cost = 0;
  // Rows 8 to 10. For the first product, I8 is 0.25 * 100 = 25, J8 is 2.5 / 0.25 = 10 and then 10
  // / 0.001 = 10000, and L8 is 250. The costs add up to 3.86, so L11 gets 386.
  for (int j = 1; j <= 3; ++j) {
    int r = 7 + j;
    wb.cell(r, 1).setNumber(j);
    wb.cell(r, 2).setText(QStringLiteral("Продукт %1").arg(j));
    wb.cell(r, 9).setNumber(brutto[j - 1] * 100);
    wb.cell(r, "J").setNumber(en[j - 1] / brutto[j - 1]);
    wb.cell(r, "J").setNumber(wb.cell(r, "J").number() / 0.001);  // the unit re-calculation reads it back
    wb.cell(QStringLiteral("L%1").arg(r)).setNumber(en[j - 1] * 100);
    cost += en[j - 1];
  }
  // Makes the range A8:L10 from two cell addresses. The border routines take no range of their own
  // and act on this selection, so it must be set before them.
  Excel_App->Select(wb.cell(8, 1).address() + u':' + wb.cell("L10").address());
  Border_Around();
  Border_Inside();
  wb.cell(11, 1).setText(QStringLiteral("Общая стоимость сырьевого набора на 100 блюд"));
  wb.cell(11, 1).setBold(true);
  wb.cell("L11").setNumber(cost * 100);
  wb.cell("L11").setBold(true);
  wb.cell(12, 1).setText(QStringLiteral("Выход в готовом виде"));
  // A formula whose result is text: the file must hold 150/50 as its cached string, not the
  // quotient 3.
  wb.cell(12, 9).setFormula(QStringLiteral("=\"150/50\""));
  wb.cell(12, 9).setBold(true);
  wb.cell(14, 2).setText(QStringLiteral("Зав. производством"));
  wb.cell(14, 2).setBold(true);
  wb.cell(14, 2).setItalic(true);

  QStringList saved = Excel_App->Show();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(opened_, saved);
  // The name starts with the two parts given to setDocumentName, each followed by a space, and
  // only that beginning is fixed here.
  EXPECT_TRUE(QFileInfo(saved[0]).fileName().startsWith(QStringLiteral("Калькуляция Борщ ")));
  EXPECT_EQ(fileHash(tpl), before);  // the template is only read

  // the package: a workbook now; parts not written stay byte for byte
  auto tplParts = wbtest::zipEntries(tpl);
  auto outParts = wbtest::zipEntries(saved[0]);
  // The map's operator[] would add an empty entry for a missing part, so its presence is asserted
  // first.
  ASSERT_TRUE(outParts.count("[Content_Types].xml"));
  EXPECT_TRUE(outParts["[Content_Types].xml"].contains(kSheetMain));
  EXPECT_FALSE(outParts["[Content_Types].xml"].contains(kTemplateMain));
  // This flag makes Excel recalculate the whole workbook on opening, so it does not depend on the
  // cached results alone.
  EXPECT_TRUE(outParts["xl/workbook.xml"].contains("fullCalcOnLoad=\"1\""));
  // The shared strings stay unchanged although many texts were written: new texts do not go into
  // that table, and the cells filled here were empty, so no reference to it was lost.
  for (const char* same : {"_rels/.rels", "docProps/core.xml", "docProps/app.xml", "xl/sharedStrings.xml"})
    EXPECT_EQ(outParts[same], tplParts[same]) << same;

  QJsonObject sheet = wbtest::readWithOpenpyxl(saved[0]);
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_EQ(cellOf(sheet, "A4")["value"].toString(), QStringLiteral("Наименование блюда:"));
  EXPECT_EQ(cellOf(sheet, "F4")["value"].toString(), QStringLiteral("Борщ"));
  EXPECT_EQ(cellOf(sheet, "C5")["value"].toString(), QStringLiteral("05"));
  // The type s means text. As a number, 05 would lose its leading zero.
  EXPECT_EQ(cellOf(sheet, "C5")["type"].toString(), QStringLiteral("s"));
  EXPECT_EQ(cellOf(sheet, "L3")["value"].toString(), QStringLiteral("12/3"));
  EXPECT_EQ(cellOf(sheet, "M4")["value"].toString(), QStringLiteral("0107"));
  // the template's look of a written cell stays: title bold 12, right aligned
  EXPECT_TRUE(cellOf(sheet, "A3")["bold"].toBool());
  EXPECT_DOUBLE_EQ(cellOf(sheet, "A3")["size"].toDouble(), 12);
  EXPECT_EQ(cellOf(sheet, "A3")["halign"].toString(), QStringLiteral("right"));
  // No number format is set in this test, so the formats read back here come from the template.
  EXPECT_EQ(cellOf(sheet, "I9")["format"].toString(), QStringLiteral("0.000"));
  // unit prices are often fractions of a kopeck per gram: up to four decimals
  EXPECT_EQ(cellOf(sheet, "J9")["format"].toString(), QStringLiteral("0.00##"));
  EXPECT_EQ(cellOf(sheet, "L11")["format"].toString(), QStringLiteral("0.00"));
  EXPECT_TRUE(cellOf(sheet, "L11")["bold"].toBool());
  EXPECT_DOUBLE_EQ(cellOf(sheet, "L11")["value"].toDouble(), cost * 100);
  // Repeats the same divisions in the same order as the loop, so rounding cannot make the two
  // values differ.
  EXPECT_DOUBLE_EQ(cellOf(sheet, "J8")["value"].toDouble(), 2.5 / 0.25 / 0.001);
  EXPECT_EQ(cellOf(sheet, "I12")["cached"].toString(), QStringLiteral("150/50"));
  EXPECT_TRUE(cellOf(sheet, "I12")["bold"].toBool());
  EXPECT_TRUE(cellOf(sheet, "B14")["bold"].toBool());
  EXPECT_TRUE(cellOf(sheet, "B14")["italic"].toBool());
  // The four borders expected on one cell, where a null pointer means no line on that side.
  struct Edge { const char* cell; const char* left; const char* top; const char* bottom; const char* right; };
  // A8 is the top left corner: medium left and top from the outline, thin bottom from the inside
  // lines, and nothing on the right because no inside vertical lines are drawn. F10 lies on the
  // bottom edge, so it has thin above and medium below.
  for (const Edge& e : {Edge{"A8", "medium", "medium", "thin", nullptr}, Edge{"A9", "medium", "thin", "thin", nullptr},
                        Edge{"F10", nullptr, "thin", "medium", nullptr}, Edge{"L10", nullptr, "thin", "medium", "medium"},
                        Edge{"L8", nullptr, "medium", "thin", "medium"}}) {
    QJsonObject c = cellOf(sheet, QString::fromLatin1(e.cell));
    auto side = [&](const char* key, const char* expect) {
      if (expect) {
        EXPECT_EQ(c[key].toString(), QString::fromLatin1(expect)) << e.cell << " " << key;
      } else {
        EXPECT_TRUE(c[key].isNull()) << e.cell << " " << key;
      }
    };
    side("left", e.left);
    side("top", e.top);
    side("bottom", e.bottom);
    side("right", e.right);
  }
  // The merged ranges belong to the template and must survive the writing of cells such as A3,
  // which starts one of them.
  QJsonArray merged = sheet["merged"].toArray();
  EXPECT_TRUE(merged.contains(QStringLiteral("A3:K3")));
  EXPECT_TRUE(merged.contains(QStringLiteral("B6:H7")));
}

TEST_F(Templates, MenuFilledByRowAndColumn) {
  Start_Excel();
  Workbook& wb = Excel_App->Open(wbtest::templatePath(QStringLiteral("menucalc.xltx")));
  for (const char* free : {"A5", "A10", "B10", "I10", "J10"})
    EXPECT_TRUE(wb.cell(QString::fromLatin1(free)).isEmpty()) << free;
  // The address is in lower case on purpose of the check: the value must turn up in A5 below.
  wb.cell("a5").setText(QStringLiteral("05.03.2024"));
  wb.cell(10, 2).setText(QStringLiteral("Первые блюда"));
  wb.cell(10, 2).setBold(true);
  wb.cell(11, 1).setFormula(QStringLiteral("=\"2/1\""));
  wb.cell(11, 2).setText(QStringLiteral("Борщ"));
  wb.cell(11, 9).setText(QStringLiteral("250/10"));
  // Decimal comma and all, this is text and must come back unchanged, not as the number 45.5.
  wb.cell(11, 10).setText(QStringLiteral("45,50"));
  wb.cell(12, 2).setText(QStringLiteral("Б 5,2; Ж 7,1; У 12,0; ккал 130"));
  // The change is relative to the size the cell already has. The 8 read back below means that the
  // template gives 10 here.
  wb.cell(12, 2).growFontSize(-2);
  wb.cell(12, 2).setItalic(true);
  // a heading over a cell that the template made bold: not bold, the rest of its look kept
  wb.cell(3, 1).setBold(false);
  Excel_App->Show();
  ASSERT_EQ(opened_.size(), 1);

  // fromTemplate also opens a saved workbook, so the layer reads its own output before openpyxl
  // does. The text of A11 is then the result of its formula, not the formula.
  auto back = Workbook::fromTemplate(opened_[0]);
  EXPECT_EQ(back->cell("A11").text(), QStringLiteral("2/1"));
  EXPECT_DOUBLE_EQ(back->cell("B12").fontSize(), 8);
  EXPECT_FALSE(back->cell("A3").bold());
  EXPECT_DOUBLE_EQ(back->cell("A3").fontSize(), 14);

  QJsonObject sheet = wbtest::readWithOpenpyxl(opened_[0]);
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_EQ(sheet["title"].toString(), QStringLiteral("Меню"));
  EXPECT_EQ(cellOf(sheet, "A5")["value"].toString(), QStringLiteral("05.03.2024"));
  EXPECT_TRUE(cellOf(sheet, "B10")["bold"].toBool());
  EXPECT_EQ(cellOf(sheet, "A11")["value"].toString(), QStringLiteral("=\"2/1\""));
  EXPECT_EQ(cellOf(sheet, "A11")["cached"].toString(), QStringLiteral("2/1"));
  EXPECT_EQ(cellOf(sheet, "A11")["halign"].toString(), QStringLiteral("center"));  // the column's look
  EXPECT_EQ(cellOf(sheet, "I11")["value"].toString(), QStringLiteral("250/10"));
  EXPECT_EQ(cellOf(sheet, "J11")["value"].toString(), QStringLiteral("45,50"));
  EXPECT_DOUBLE_EQ(cellOf(sheet, "B12")["size"].toDouble(), 8);
  EXPECT_TRUE(cellOf(sheet, "B12")["italic"].toBool());
  EXPECT_FALSE(cellOf(sheet, "A3")["bold"].toBool());
  EXPECT_DOUBLE_EQ(cellOf(sheet, "A3")["size"].toDouble(), 14);
  EXPECT_EQ(cellOf(sheet, "A3")["value"].toString(), QStringLiteral("МЕНЮ"));
  EXPECT_EQ(cellOf(sheet, "A3")["halign"].toString(), QStringLiteral("center"));
}

TEST_F(Templates, ForeignTemplateLosesItsCalcChainAndKeepsFormulasConsistent) {
  // calc.xltx with a calculation chain and two formulas of its own
  auto parts = wbtest::zipEntries(wbtest::templatePath(QStringLiteral("calc.xltx")));
  // The reference stays valid while calcChain.xml is added below, because inserting into a
  // std::map does not move its other elements.
  QByteArray& sheetXml = parts["xl/worksheets/sheet1.xml"];
  // M30 gets the cached value 77, which COUNT could not give for three cells, so it is easy to see
  // whether it was kept or recomputed. A40 holds the text of a shared formula that A41 and A42
  // refer to only by its index.
  sheetXml.replace("</sheetData>",
                   "<row r=\"30\"><c r=\"L30\"><f>SUM(L8:L10)</f><v>0</v></c>"
                   "<c r=\"M30\"><f>COUNT(L8:L10)</f><v>77</v></c></row>"
                   "<row r=\"40\"><c r=\"A40\"><f t=\"shared\" ref=\"A40:A42\" si=\"0\">L8*2</f><v>0</v></c></row>"
                   "<row r=\"41\"><c r=\"A41\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
                   "<row r=\"42\"><c r=\"A42\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row></sheetData>");
  // A chain has to appear in three places: the part itself, a relationship of the workbook and a
  // content type. All three are added here, and all three must be gone after saving.
  parts["xl/calcChain.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><calcChain "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"L30\" i=\"1\"/></calcChain>";
  parts["xl/_rels/workbook.xml.rels"].replace(
      "</Relationships>",
      "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" "
      "Target=\"calcChain.xml\"/></Relationships>");
  parts["[Content_Types].xml"].replace(
      "</Types>",
      "<Override PartName=\"/xl/calcChain.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
  const QString tpl = testing_env::tempDir() + QStringLiteral("/chain.xltx");
  wbtest::writeZip(tpl, parts);

  auto wb = Workbook::fromTemplate(tpl);
  EXPECT_EQ(wb->cell("L30").formula(), QStringLiteral("=SUM(L8:L10)"));
  wb->cell("A4").setText(QStringLiteral("Блюдо:"));  // a label of the template written over
  // L8 to L10 become 8, 9 and 10, so L30 is 27.
  for (int r = 8; r <= 10; ++r) wb->cell(r, 12).setNumber(r);
  EXPECT_EQ(wb->cell("L30").number(), 27);
  // A formula on top of another formula: 27 * 2 gives the 54 expected in the saved file.
  wb->cell("A31").setFormula(QStringLiteral("=L30*2"));
  const QString out = wb->saveToOutput();

  auto saved = wbtest::zipEntries(out);
  EXPECT_FALSE(saved.count("xl/calcChain.xml"));
  EXPECT_FALSE(saved["xl/_rels/workbook.xml.rels"].contains("calcChain"));
  EXPECT_FALSE(saved["[Content_Types].xml"].contains("calcChain"));
  // the label written over no longer counts among the shared string references
  auto refCount = [](const QByteArray& sst) {
    // Skips the 8 characters of the attribute's name, equals sign and opening quote, then reads
    // the digits up to the closing quote.
    return sst.mid(sst.indexOf(" count=\"") + 8).split('"').value(0).toInt();
  };
  // Exactly one reference fewer: A4 is the only cell with a shared string that this test writes
  // over.
  EXPECT_EQ(refCount(saved["xl/sharedStrings.xml"]) + 1, refCount(parts["xl/sharedStrings.xml"]));
  QJsonObject sheet = wbtest::readWithOpenpyxl(out);
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_EQ(cellOf(sheet, "L30")["value"].toString(), QStringLiteral("=SUM(L8:L10)"));
  EXPECT_DOUBLE_EQ(cellOf(sheet, "L30")["cached"].toDouble(), 27);  // recomputed from the new cells
  EXPECT_DOUBLE_EQ(cellOf(sheet, "A31")["cached"].toDouble(), 54);
  EXPECT_DOUBLE_EQ(cellOf(sheet, "M30")["cached"].toDouble(), 77);  // beyond the layer: kept as it was
  EXPECT_EQ(cellOf(sheet, "A4")["value"].toString(), QStringLiteral("Блюдо:"));
  // a shared formula whose first cell is written over: the other cells keep their own formulas
  wb->cell("A40").setNumber(1);
  // Relative references move with the cell: A41 stands one row below A40 and reads L9, and A42
  // reads L10, so its result is 10 * 2 = 20.
  EXPECT_EQ(wb->cell("A41").formula(), QStringLiteral("=L9*2"));
  EXPECT_EQ(wb->cell("A42").number(), 20);
  // saving again gives the same consistent package
  const QString again = wb->saveToOutput();
  EXPECT_FALSE(wbtest::zipEntries(again).count("xl/calcChain.xml"));
  sheet = wbtest::readWithOpenpyxl(again);
  // The saved file must carry the formula for A41 itself, since A40 now holds a plain number and
  // no longer the shared text.
  EXPECT_EQ(cellOf(sheet, "A41")["value"].toString(), QStringLiteral("=L9*2"));
  EXPECT_DOUBLE_EQ(cellOf(sheet, "A42")["cached"].toDouble(), 20);
  EXPECT_DOUBLE_EQ(cellOf(sheet, "A40")["value"].toDouble(), 1);
}
