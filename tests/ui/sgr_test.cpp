/*
 * Checks how a grid's layout is stored in the settings and restored when its window opens again.
 * GridLayout.open() builds the window, adds three columns, loads their order and connects the
 * handlers that save widths and moves. Tests put values in the store before open() to see them
 * applied, or drag columns afterwards to see them written. Keys combine the grid's object name
 * with the column's key, under a section named after the form. The remaining tests cover the
 * stored sort column, the older order format and widths kept under a plain key.
 */
#include "core/config/settings_store.h"
#include "core/ui/grid.h"
#include "core/ui/sgr.h"
#include "tests/support/grid_drive.h"
#include "tests/support/mdi_host.h"
#include "tests/support/stored_settings.h"

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

using stored_settings::store;
using stored_settings::stored;

// Asks for the key itself, so a key stored with an empty text still counts as present.
bool has(const QString& section, const QString& key) {
  return settings::open()->contains(settings::groupOf(section) + QLatin1Char('/') + key);
}
// The preliminary costing grid as its window lays it out, inside an MDI child window named
// "fCalcMini", built afresh by each open() as a new opening of the window would.
class GridLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    host.main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.main));
  }
  Grid& open() {
    // Deleting the frame also deletes the form and grid inside it. A Grid& from an earlier open()
    // is therefore invalid after the next call. At the first call the pointer is null and nothing
    // happens.
    delete sub;
    form = new QWidget;
    form->setObjectName(QStringLiteral("fCalcMini"));
    form->setWindowTitle(QStringLiteral("Предварительная калькуляция"));
    auto* layout = new QVBoxLayout(form);
    grid = new Grid(form);
    grid->setObjectName(QStringLiteral("sCalc"));
    layout->addWidget(grid);
    sub = mdi->addSubWindow(form);
    sub->resize(800, 400);
    sub->show();
    grid->SetRedraw(false);
    SGR_Add_Column(*grid, "ном", "№", 200, -1, 0, false, false, "", "");
    SGR_Add_Column(*grid, "сыр", "Сырье", 300, -1, 0, true, false, "", "");
    SGR_Add_Column(*grid, "нор", "Норма", 200, -1, 0, true, false, "0.000", "");
    // The order is loaded after all columns are added, since a place among three columns has no
    // meaning before they exist.
    SGR_Load_Order(*grid);
    grid->SetRedraw(true);
    // The handlers are connected last, so laying out the window cannot store anything through
    // them.
    grid->onColumnWidthChanged = [this](int col, int width) {
      SGR_Save_Width(*grid, "fCalcMini", grid->ColumnKey(col), width);
    };
    grid->onColumnOrderChanged = [this] { SGR_Save_Order(*grid); };
    return *grid;
  }
  Mdi_Host host{QSize(1000, 700)};
  QMdiArea* const mdi = host.mdi;
  QMdiSubWindow* sub = nullptr;
  QWidget* form = nullptr;
  Grid* grid = nullptr;
};

TEST_F(GridLayout, AFirstOpeningShowsTheCallersValues) {
  Grid& g = open();
  EXPECT_EQ(Grid_Form(g), form);
  ASSERT_EQ(g.Columns(), 3);
  EXPECT_EQ(g.ColumnKey(2), "сыр");
  EXPECT_EQ(g.ColumnHeader(2), "Сырье");
  EXPECT_EQ(g.ColumnWidth(2), 300);
  EXPECT_EQ(g.ColumnWidth(1), 200);
  EXPECT_FALSE(g.ColumnVisible(1));
  EXPECT_TRUE(g.ColumnVisible(3));
  EXPECT_EQ(g.ColumnFormat(3), "0.000");
  EXPECT_EQ(g.ColumnAlignment(3), 0);
  EXPECT_FALSE(g.ColumnFixedWidth(3));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(g.ColumnOrder(i), i);
  EXPECT_TRUE(settings::open()->allKeys().isEmpty());  // opening writes nothing
}

TEST_F(GridLayout, StoredValuesReplaceTheCallersAndOneAlignmentServesEveryColumn) {
  store("fCalcMini", "сыр_Text", "Продукт");
  // This key names the grid and no column, which is why the value applies to all three. Header,
  // visibility and fixed width are stored under the column's key alone, and the width under grid
  // and column together.
  store("fCalcMini", "sCalc_Aling", "2");
  store("fCalcMini", "ном_Visible", "True");
  store("fCalcMini", "нор_FixWight", "True");
  store("fCalcMini", "sCalc@нор@Width", "90");
  // Values that are not numbers or truth values count as absent.
  store("fCalcMini", "sCalc@сыр@Width", "широко");
  store("fCalcMini", "сыр_Visible", "может быть");
  Grid& g = open();
  EXPECT_EQ(g.ColumnHeader(2), "Продукт");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(g.ColumnAlignment(i), 2) << i;
  EXPECT_TRUE(g.ColumnVisible(1));
  EXPECT_TRUE(g.ColumnFixedWidth(3));
  EXPECT_EQ(g.ColumnWidth(3), 90);
  EXPECT_EQ(g.ColumnWidth(2), 300);
  EXPECT_TRUE(g.ColumnVisible(2));
}

TEST_F(GridLayout, AWidthDraggedAndAColumnMovedAreStoredAndRestoredAtTheNextOpening) {
  Grid& g = open();
  grid_drive::dragColumnBorder(g, 2, 40);
  // The column opened 300 wide and was dragged by 40.
  EXPECT_EQ(stored("fCalcMini", "sCalc@сыр@Width"), "340");
  EXPECT_FALSE(has("fCalcMini", "sCalc@ном@Order"));  // a width is no move

  grid_drive::dragColumn(g, 3, 2);  // "Норма" before "Сырье"
  // One move writes the place of all three columns, including the first, which did not move.
  EXPECT_EQ(stored("fCalcMini", "sCalc@ном@Order"), "1");
  EXPECT_EQ(stored("fCalcMini", "sCalc@сыр@Order"), "3");
  EXPECT_EQ(stored("fCalcMini", "sCalc@нор@Order"), "2");

  Grid& again = open();
  EXPECT_EQ(again.ColumnWidth(2), 340);
  EXPECT_EQ(again.ColumnOrder(1), 1);
  EXPECT_EQ(again.ColumnOrder(3), 2);
  EXPECT_EQ(again.ColumnOrder(2), 3);
}

TEST_F(GridLayout, StoredOrdersThatAreMissingEqualOrOutOfRangeStillGiveEveryColumnAPlace) {
  store("fCalcMini", "sCalc@ном@Order", "3");
  store("fCalcMini", "sCalc@сыр@Order", "3");
  store("fCalcMini", "sCalc@нор@Order", "x");
  Grid& g = open();  // нор keeps position 3, ties keep the order of adding
  EXPECT_EQ(g.ColumnOrder(1), 1);
  EXPECT_EQ(g.ColumnOrder(2), 2);
  EXPECT_EQ(g.ColumnOrder(3), 3);
  // Just the sequence of the stored numbers matters: 1, 3 and 99 become places 1, 2 and 3, with no
  // gaps.
  store("fCalcMini", "sCalc@нор@Order", "1");
  store("fCalcMini", "sCalc@сыр@Order", "99");
  Grid& h = open();
  EXPECT_EQ(h.ColumnOrder(3), 1);
  EXPECT_EQ(h.ColumnOrder(1), 2);
  EXPECT_EQ(h.ColumnOrder(2), 3);
}

TEST_F(GridLayout, SortingWithColumnZeroAndAnEmptyTagSortsByColumnOneAndStoresIt) {
  Grid& g = open();
  for (const char* n : {"3", "1", "2"}) g.SetCellText(g.AddRow(), 1, n);
  // Column 2 gets "в", "б", "а" from top to bottom, so the rows are 3-в, 1-б and 2-а. Sorting by
  // column 1 puts "1" on top and sorting by column 2 puts "а" there, so the two sorts can be told
  // apart.
  for (int r = 1; r <= 3; ++r) g.SetCellText(r, 2, QString(QChar(u'в' - r + 1)));
  int32_t column = 0;
  // The column is passed by reference and comes back as the one really used, here 1 in place of 0.
  SGR_Sort(&g, column);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(g.Tag(), "1");
  EXPECT_EQ(stored("fCalcMini", "sCalc@SortCol"), "1");
  EXPECT_EQ(g.CellText(1, 1), "1");
  EXPECT_TRUE(g.Redraw());

  g.SetTag("2");
  column = 0;  // the tag's column
  SGR_Sort(&g, column);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(g.CellText(1, 2), "а");
  EXPECT_EQ(stored("fCalcMini", "sCalc@SortCol"), "2");

  column = 9;  // a column the grid does not have: stored, nothing sorted, no failure
  SGR_Sort(&g, column);
  EXPECT_EQ(stored("fCalcMini", "sCalc@SortCol"), "9");
  EXPECT_EQ(g.CellText(1, 2), "а");

  g.setFocus();  // no grid given: the focused grid
  // The rows are still sorted by column 2, with "2" on top, so a "1" in the first cell proves that
  // the focused grid was sorted.
  column = 1;
  SGR_Sort(nullptr, column);
  EXPECT_EQ(g.CellText(1, 1), "1");
  EXPECT_EQ(stored("fCalcMini", "sCalc@SortCol"), "1");
}

TEST_F(GridLayout, TheOlderOrderStoreWritesInTheCaptionsSectionAndNeedsTwoColumns) {
  Grid& g = open();
  // The older store builds its keys from the grid's object name and the column's number, and takes
  // the window's title as the section.
  g.setObjectName("sgrNac");
  Save_Col_Order(g);
  EXPECT_EQ(stored("Предварительная калькуляция", "sgrNacCol1Order"), "1");
  EXPECT_EQ(stored("Предварительная калькуляция", "sgrNacCol3Order"), "3");

  // The store is emptied so that whatever appears next was written for the grid with a single
  // column.
  settings::open()->clear();
  g.ClearColumns();
  g.AddColumn({.key = "nam01", .header = "Место реализации"});
  Save_Col_Order(g);
  EXPECT_TRUE(settings::open()->allKeys().isEmpty());
  // The newer store has no such lower limit and writes the place of a lone column.
  SGR_Save_Order(g);
  EXPECT_EQ(stored("fCalcMini", "sgrNac@nam01@Order"), "1");
}

TEST_F(GridLayout, AWidthKeptUnderAWindowsOwnKeyReadsBackOrGivesTheDefault) {
  struct Case {
    const char* stored;  // nullptr: absent
    int32_t width;
  };
  // A missing, empty, negative or unreadable value gives the default of 50. A decimal comma is
  // understood and the fraction cut off, so "12,5" gives 12.
  const Case cases[] = {{nullptr, 50}, {"80", 80}, {"широко", 50}, {"-5", 50}, {"12,5", 12}, {"", 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    settings::open()->clear();
    if (c.stored) store("Продукты", "col3", c.stored);
    EXPECT_EQ(SGR_Read_Width("Продукты", "col3", 50), c.width);
  }
  SGR_Write_Number("Продукты", "ncl2", 140);
  EXPECT_EQ(stored("Продукты", "ncl2"), "140");
  EXPECT_EQ(SGR_Read_Width("Продукты", "ncl2", 50), 140);
}

}  // namespace
