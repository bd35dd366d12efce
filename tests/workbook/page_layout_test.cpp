// Cell alignment and the printed layout of a sheet, read back by openpyxl.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "core/util/error.h"
#include "core/workbook/workbook.h"
#include "tests/workbook/wb_support.h"

using workbook::Workbook;
using wbtest::cellOf;
using HAlign = workbook::Cell::HAlign;

namespace {

// Sets alignment, shrinking and page setup through the workbook layer, saves, and checks the file
// with openpyxl, so a second reader confirms what was written. One test starts from a blank sheet
// and also covers repeated and invalid page setups. The other starts from calc.xltx and checks
// which of the template's own print settings survive.
class PageLayout : public wbtest::WorkbookTest {};

TEST_F(PageLayout, AlignmentAndPrintSetupOfABlankSheet) {
  auto wb = Workbook::blank();
  const std::pair<const char*, HAlign> aligned[] = {{"A1", HAlign::Left},   {"B1", HAlign::Center},
                                                    {"C1", HAlign::Right},  {"D1", HAlign::CenterAcross},
                                                    {"E1", HAlign::CenterAcross}, {"F1", HAlign::General}};
  for (const auto& [a1, align] : aligned) {
    wb->cell(a1).setText(QStringLiteral("заголовок"));
    wb->cell(a1).setHorizontalAlignment(align);
  }
  // F1 gets a real alignment first, so that General has something to remove. The file must then
  // hold no alignment for it, which is read back as null.
  wb->cell("F1").setHorizontalAlignment(HAlign::Center);
  wb->cell("F1").setHorizontalAlignment(HAlign::General);  // back to none
  wb->cell("A2").setText(QStringLiteral("длинное наименование продукта"));
  wb->cell("A2").setShrinkToFit(true);
  wb->cell("A2").setBold(true);  // the rest of the look stays
  wb->cell("A3").setShrinkToFit(true);
  wb->cell("A3").setShrinkToFit(false);

  // This first setup differs from the second in print area and title rows, so anything left over
  // from it would show in the values read back.
  Workbook::PageSetup first;
  first.printArea = workbook::Range{1, 1, 40, 4};
  first.titleFirstRow = 1;
  first.titleLastRow = 2;
  wb->setPageSetup(first);
  // Set again: replaced, not added twice.
  Workbook::PageSetup setup;
  setup.landscape = true;
  setup.fitToWidth = true;
  // A range is first row, first column, last row, last column: 9, 1, 20, 12 reads back as
  // $A$9:$L$20. Equal first and last title rows mean the single row $9:$9.
  setup.printArea = workbook::Range{9, 1, 20, 12};
  setup.titleFirstRow = setup.titleLastRow = 9;
  wb->setPageSetup(setup);
  const QJsonObject sheet = wbtest::readWithOpenpyxl(wb->saveToOutput());

  EXPECT_EQ(cellOf(sheet, "A1").value("halign").toString(), "left");
  EXPECT_EQ(cellOf(sheet, "B1").value("halign").toString(), "center");
  EXPECT_EQ(cellOf(sheet, "C1").value("halign").toString(), "right");
  EXPECT_EQ(cellOf(sheet, "D1").value("halign").toString(), "centerContinuous");
  EXPECT_EQ(cellOf(sheet, "E1").value("halign").toString(), "centerContinuous");
  EXPECT_TRUE(cellOf(sheet, "F1").value("halign").isNull());
  EXPECT_TRUE(cellOf(sheet, "A2").value("shrink").toBool());
  EXPECT_TRUE(cellOf(sheet, "A2").value("bold").toBool());
  EXPECT_FALSE(cellOf(sheet, "A3").value("shrink").toBool());

  const QJsonObject page = sheet.value("page").toObject();
  EXPECT_EQ(page.value("orientation").toString(), "landscape");
  EXPECT_TRUE(page.value("fitToPage").toBool());
  EXPECT_EQ(page.value("fitToWidth").toInt(), 1);
  // A height of 0 leaves the number of pages downwards open, so only the width is squeezed onto
  // one page.
  EXPECT_EQ(page.value("fitToHeight").toInt(), 0);
  EXPECT_EQ(page.value("printArea").toString(), "$A$9:$L$20");
  EXPECT_EQ(page.value("printTitleRows").toString(), "$9:$9");

  Workbook::PageSetup bad;
  // Rows count from 1, so a range starting at row 0 must be refused.
  bad.printArea = workbook::Range{0, 1, 5, 5};
  EXPECT_THROW(wb->setPageSetup(bad), VtError);
  // The reset removes the bad print area, so the second refusal can come only from title rows that
  // end before they begin.
  bad = {};
  bad.titleFirstRow = 5;
  bad.titleLastRow = 4;
  EXPECT_THROW(wb->setPageSetup(bad), VtError);
}

TEST_F(PageLayout, ATemplateKeepsItsMarginsAndLosesTheTitlesWhenNoneAreGiven) {
  auto wb = Workbook::fromTemplate(wbtest::templatePath(QStringLiteral("calc.xltx")));
  Workbook::PageSetup setup;
  setup.landscape = true;
  setup.printArea = workbook::Range{1, 1, 30, 12};
  wb->setPageSetup(setup);
  const QString path = wb->saveToOutput();
  const QJsonObject page = wbtest::readWithOpenpyxl(path).value("page").toObject();
  EXPECT_EQ(page.value("orientation").toString(), "landscape");
  EXPECT_FALSE(page.value("fitToPage").toBool());
  EXPECT_EQ(page.value("printArea").toString(), "$A$1:$L$30");
  EXPECT_TRUE(page.value("printTitleRows").isNull());
  const auto entries = wbtest::zipEntries(path);
  const QByteArray sheetXml = entries.at("xl/worksheets/sheet1.xml");
  // The margins come from the template, since the setup passed in does not mention them. The
  // single pageSetup element shows that the template's own one was replaced or updated and not
  // joined by a second.
  EXPECT_TRUE(sheetXml.contains("<pageMargins left=\"0.59\" right=\"0.39\""));
  EXPECT_EQ(sheetXml.count("<pageSetup "), 1);
}

}  // namespace
