// Start_Excel, the session's workbooks, and the two border routines on its selection.
#include <gtest/gtest.h>

#include <QFile>

#include "core/util/error.h"
#include "core/workbook/workbook.h"
#include "tests/workbook/wb_support.h"

using workbook::Line;

namespace {
class ExcelSession : public wbtest::WorkbookTest {};
}  // namespace

TEST_F(ExcelSession, EachStartMakesANewSessionAndEarlierWorkbooksStay) {
  EXPECT_EQ(Excel_App, nullptr);
  Start_Excel();
  auto first = Excel_App;
  ASSERT_NE(first, nullptr);
  first->Add().cell("A1").setText(QStringLiteral("первая"));
  first->Show();
  Start_Excel();
  EXPECT_NE(Excel_App, first);
  EXPECT_EQ(Excel_App->Count(), 0);
  EXPECT_EQ(Excel_App->ActiveWorkbook(), nullptr);
  Excel_App->Add().cell("A1").setText(QStringLiteral("вторая"));
  Excel_App->Show();
  ASSERT_EQ(opened_.size(), 2);
  for (const QString& p : opened_) EXPECT_TRUE(QFile::exists(p));
  EXPECT_EQ(first->Item(1).cell("A1").text(), QStringLiteral("первая"));
  EXPECT_THROW(first->Item(2), VtError);
}

TEST_F(ExcelSession, OneFailedStartIsRetriedQuietlyTwoReachTheCaller) {
  excel_testing::failNextStarts(1);
  EXPECT_NO_THROW(Start_Excel());  // no dialog either: the test fails on any unexpected one
  auto kept = Excel_App;
  ASSERT_NE(kept, nullptr);
  excel_testing::failNextStarts(2);
  EXPECT_THROW(Start_Excel(), VtError);
  EXPECT_EQ(Excel_App, kept);
  // the failures are counted per attempt: three planned failures fail one start and the first
  // attempt of the next, whose retry succeeds
  excel_testing::failNextStarts(3);
  EXPECT_THROW(Start_Excel(), VtError);
  EXPECT_EQ(Excel_App, kept);
  Start_Excel();
  EXPECT_NE(Excel_App, kept);
}

TEST_F(ExcelSession, BordersActOnTheSelection) {
  Start_Excel();
  workbook::Workbook& wb = Excel_App->Add();
  // one cell: all four edges; the cells around it are not touched
  Excel_App->Select(QStringLiteral("C3"));
  Border_Around();
  auto b = wb.borders(3, 3);
  EXPECT_EQ(b.left, Line::Medium);
  EXPECT_EQ(b.top, Line::Medium);
  EXPECT_EQ(b.bottom, Line::Medium);
  EXPECT_EQ(b.right, Line::Medium);
  for (auto [r, c] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}}) {
    auto n = wb.borders(r, c);
    EXPECT_EQ(n.left, Line::None);
    EXPECT_EQ(n.right, Line::None);
    EXPECT_EQ(n.top, Line::None);
    EXPECT_EQ(n.bottom, Line::None);
  }
  // inside lines of a one-row selection: none, and no failure
  Excel_App->Select(QStringLiteral("A10:E10"));
  EXPECT_NO_THROW(Border_Inside());
  for (int c = 1; c <= 5; ++c) {
    EXPECT_EQ(wb.borders(10, c).top, Line::None);
    EXPECT_EQ(wb.borders(10, c).bottom, Line::None);
  }
  // the outline leaves the inside alone, the inside lines leave the outline alone
  Excel_App->Select(QStringLiteral("B20:D22"));
  Border_Around();
  EXPECT_EQ(wb.borders(21, 3).top, Line::None);
  Border_Inside();
  EXPECT_EQ(wb.borders(21, 3).top, Line::Thin);
  EXPECT_EQ(wb.borders(21, 3).left, Line::None);  // no inside vertical lines
  EXPECT_EQ(wb.borders(20, 2).top, Line::Medium);
  EXPECT_EQ(wb.borders(22, 4).bottom, Line::Medium);
  EXPECT_EQ(wb.borders(20, 2).bottom, Line::Thin);
}

TEST_F(ExcelSession, BorderFailuresFollowTheirRules) {
  EXPECT_THROW(Border_Around(), VtError);  // no session
  EXPECT_NO_THROW(Border_Inside());
  Start_Excel();
  EXPECT_THROW(Border_Around(), VtError);  // no workbook
  EXPECT_NO_THROW(Border_Inside());
  EXPECT_THROW(Excel_App->Select(QStringLiteral("A1")), VtError);
  Excel_App->Add();
  EXPECT_THROW(Border_Around(), VtError);  // nothing selected
  EXPECT_NO_THROW(Border_Inside());
  EXPECT_THROW(Excel_App->Select(QStringLiteral("A1:")), VtError);
}

TEST_F(ExcelSession, ShowSavesEachWorkbookOnceAndSavesAgainOnlyWhenWritten) {
  Start_Excel();
  Excel_App->Add().cell("A1").setNumber(1);
  EXPECT_FALSE(Excel_App->Visible());
  QStringList first = Excel_App->Show();
  EXPECT_TRUE(Excel_App->Visible());
  ASSERT_EQ(first.size(), 1);
  EXPECT_TRUE(Excel_App->Show().isEmpty());  // nothing new, nothing written
  Excel_App->Item(1).cell("A1").setNumber(2);
  Excel_App->Add().cell("A1").setNumber(3);
  QStringList second = Excel_App->Show();
  ASSERT_EQ(second.size(), 2);
  EXPECT_EQ(second[0], first[0]);  // the shown workbook keeps its file
  EXPECT_EQ(opened_.size(), 2);    // and is not opened again
  EXPECT_EQ(workbook::Workbook::fromTemplate(first[0])->cell("A1").number(), 2);
}
