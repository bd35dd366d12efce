#pragma once
// The product price sheet: every supplier price of every product with its unit and markup, and
// the extra markup of every sale point, written into a new blank workbook that is saved to the
// output folder and opened. Nothing is written to any database.
#include "core/db/sale_points.h"
#include "core/util/variant.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace workbook {
class Workbook;
}

namespace price_sheet {

// A supplier price row whose product and unit exist.
struct Price_Row {
  Variant KodProd, Имя2, Price, Nac, Pref;
};
// A sale-point markup row whose sale point exists.
struct Markup_Row {
  Variant KodProd, Nac, ID_Real;
};

struct Sheet_Rows {
  std::vector<Price_Row> prices;
  std::vector<Real_Point> points;  // in the order of every sale-point list
  std::vector<Markup_Row> markups;
};

// Every row the sheet needs, read in full on the costing connection before anything is written,
// so that queries of other windows while the sheet is written cannot change or cut them.
// nullopt when a query failed (the database layer has reported it).
std::optional<Sheet_Rows> Read_Sheet_Rows();

constexpr int kHeaderRow = 9;
constexpr int kFirstRow = 10;
// The first of the two columns of sale point j (counted from 1).
constexpr int pointColumn(int j) { return 9 + 2 * (j - 1); }

// Writes the sheet onto the active sheet of wb. progress gets the product names as their rows are
// written, about every 50 ms and the last one always (Mess_Throttle), then the text of the
// markup phase. Throws VtError when the workbook refuses a write.
void Write_Sheet(workbook::Workbook& wb, const Sheet_Rows& rows,
                 const std::function<void(const QString&)>& progress = {});

}  // namespace price_sheet

// The main-menu command: reads the rows, writes the sheet, saves and opens it, telling its
// progress on the status line under the wait pointer. Every failure is reported once.
void Show_All_Prod_White_Price();
