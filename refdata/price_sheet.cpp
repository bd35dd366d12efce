#include "refdata/price_sheet.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/db/prod_attach.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/workbook/cell_ref.h"
#include "core/workbook/workbook.h"
#include "refdata/read_rows.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace price_sheet {
namespace {

const QString kFormat = QStringLiteral("0.000");

// The columns of a price row.
constexpr int kCode = 1, kName = 2, kPrice = 3, kRub = 4, kPer = 5, kUnit = 6, kNac = 7, kWithNac = 8;

// The text of an R1C1 reference to column `to` from a cell in column `from` of the same row.
QString rc(int from, int to) { return QStringLiteral("RC[%1]").arg(to - from); }

// Column c + 1 of a sale point: the price with markup times the sale point's own markup.
QString pointFormula(int c) {
  return QStringLiteral("=") + rc(c + 1, kWithNac) + QStringLiteral("*(100+") + rc(c + 1, c) +
         QStringLiteral(")/100");
}

// A field value as it comes: a number stays a number, a text a text, Null leaves the cell empty.
// A number that is not finite is never shown.
void put(workbook::Cell cell, const Variant& value) {
  if (value.isNumber() && !std::isfinite(value.numberRef())) return;
  cell.setValue(value);
}

// A value taken as a whole number, as the sheet compares codes and IDs; nullopt for Null or a
// value that is no whole number of 32 bits (it matches nothing).
std::optional<int32_t> whole(const Variant& value) {
  if (value.isBlank()) return std::nullopt;
  try {
    return value.toInt32();
  } catch (const VtError&) {
    return std::nullopt;
  }
}

// Runs the query on the costing connection and calls take for each of its rows in order;
// false when the query failed.
template <typename Take>
bool readAll(const QString& sql, Take take) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  return Read_Rows(sql, {}, take);
}

// Width of each of a sale point's two columns: its name spans both.
double pointWidth(const Variant& name) {
  const double half = std::ceil(name.toText().size() / 2.0) + 1;
  return std::clamp(half, 12.0, 30.0);
}

}  // namespace

std::optional<Sheet_Rows> Read_Sheet_Rows() {
  Sheet_Rows rows;
  const QString price = DB_Ident(Price_Table);
  if (!readAll(QStringLiteral("SELECT K.KodProd, P.\"Имя2\", K.Price, K.Nac, E.Pref FROM ") + price +
                   QStringLiteral(" K, ") + Prod_Table_Ref + QStringLiteral(" P, ") + DB_Ident(EDI_Table) +
                   QStringLiteral(" E WHERE K.ID_Sel IS NOT NULL AND K.KodProd=P.\"Код\" AND K.EdI=E.ID"
                                  " ORDER BY K.KodProd, K.ID"),
               [&] {
                 rows.prices.push_back({DB_Field_At(0), DB_Field_At(1), DB_Field_At(2), DB_Field_At(3),
                                        DB_Field_At(4)});
               }))
    return std::nullopt;
  auto points = Load_Real_Points();
  if (!points) return std::nullopt;
  rows.points = std::move(*points);
  if (!readAll(QStringLiteral("SELECT K.KodProd, P.l1, K.Nac, K.ID_Real FROM ") + price +
                   QStringLiteral(" K, ") + DB_Ident(Real_Table) +
                   QStringLiteral(" P WHERE K.ID_Real IS NOT NULL AND K.ID_Real=P.ID ORDER BY K.ID"),
               [&] { rows.markups.push_back({DB_Field_At(0), DB_Field_At(2), DB_Field_At(3)}); }))
    return std::nullopt;
  return rows;
}

void Write_Sheet(workbook::Workbook& wb, const Sheet_Rows& rows, const std::function<void(const QString&)>& progress) {
  using workbook::detail::kMaxColumns;
  using workbook::detail::kMaxRows;
  const qint64 count = static_cast<qint64>(rows.prices.size());
  const qint64 points = static_cast<qint64>(rows.points.size());
  if (kFirstRow + count - 1 > kMaxRows || 9 + 2 * points - 1 > kMaxColumns)
    throw VtError(QStringLiteral("Ведомость не помещается на листе"));
  const int lastRow = kFirstRow + static_cast<int>(count) - 1;
  const int lastColumn = points > 0 ? pointColumn(static_cast<int>(points)) + 1 : kWithNac;
  const auto tell = [&](const QString& text) {
    if (progress) progress(text);
  };

  wb.cell(kHeaderRow, kCode).setText(QStringLiteral("Код продукта"));
  wb.cell(kHeaderRow, kName).setText(QStringLiteral("Наименование"));
  wb.setColumnWidth(kName, 30);
  wb.cell(kHeaderRow, kPrice).setText(QStringLiteral("Цена"));
  wb.setColumnNumberFormat(kPrice, kFormat);
  wb.cell(kHeaderRow, kNac).setText(QStringLiteral("Наценка, %"));
  wb.setColumnNumberFormat(kNac, kFormat);
  wb.cell(kHeaderRow, kUnit).setText(QStringLiteral("Ед.изм."));
  wb.cell(kHeaderRow, kWithNac).setText(QStringLiteral("Цена с наценкой"));
  wb.setColumnNumberFormat(kWithNac, kFormat);

  const QString withNac = QStringLiteral("=") + rc(kWithNac, kPrice) + QStringLiteral("*(100+") +
                          rc(kWithNac, kNac) + QStringLiteral(")/100");
  // The sheet rows of each product code, for the markups below.
  std::unordered_map<int32_t, std::vector<int>> rowsOf;
  Mess_Throttle names(tell);
  int r = kFirstRow;
  for (const Price_Row& p : rows.prices) {
    names(p.Имя2.toText());
    put(wb.cell(r, kCode), p.KodProd);
    put(wb.cell(r, kName), p.Имя2);
    put(wb.cell(r, kPrice), p.Price);
    wb.cell(r, kRub).setText(QStringLiteral("руб."));
    wb.cell(r, kPer).setText(QStringLiteral("за"));
    put(wb.cell(r, kNac), p.Nac);
    put(wb.cell(r, kUnit), p.Pref);
    wb.cell(r, kWithNac).setFormulaR1C1(withNac);
    if (const auto code = whole(p.KodProd)) rowsOf[*code].push_back(r);
    ++r;
  }
  names.flush();

  tell(QStringLiteral("Формирование ведомости дополнительных наценок..."));
  struct Kept {
    int column;
    int32_t id;
  };
  std::vector<Kept> kept;
  for (int j = 1; j <= static_cast<int>(points); ++j) {
    const Real_Point& s = rows.points[static_cast<size_t>(j - 1)];
    const int c = pointColumn(j);
    kept.push_back({c, s.ID});
    wb.setColumnNumberFormat(c, kFormat);
    wb.setColumnNumberFormat(c + 1, kFormat);
    put(wb.cell(kHeaderRow, c), s.l1);
    wb.setColumnWidth(c, pointWidth(s.l1));
    wb.setColumnWidth(c + 1, pointWidth(s.l1));
  }
  // Every sheet row of the product (one per supplier row) gets the markup of every sale point
  // with that ID; a later markup row of the same pair writes over an earlier one.
  for (const Markup_Row& m : rows.markups) {
    const auto code = whole(m.KodProd);
    const auto id = whole(m.ID_Real);
    if (!code || !id) continue;
    const auto found = rowsOf.find(*code);
    if (found == rowsOf.end()) continue;
    for (const Kept& k : kept) {
      if (k.id != *id) continue;
      const QString formula = pointFormula(k.column);
      for (int row : found->second) {
        put(wb.cell(row, k.column), m.Nac);
        wb.cell(row, k.column + 1).setFormulaR1C1(formula);
      }
    }
  }

  // The look of a printed price list: a bold framed header over a framed, lined table, a long
  // name made smaller to fit its column, landscape on as many pages as it takes, one page wide,
  // the header on top of each.
  using HAlign = workbook::Cell::HAlign;
  for (int c = 1; c <= lastColumn; ++c) {
    workbook::Cell h = wb.cell(kHeaderRow, c);
    h.setBold(true);
    // A sale point's name stands over both its columns. A point without a name centres nothing,
    // or the name before it would spread over its columns too.
    const bool named = c > kWithNac && !rows.points[static_cast<size_t>((c - 9) / 2)].l1.toText().isEmpty();
    h.setHorizontalAlignment(named ? HAlign::CenterAcross : HAlign::Center);
  }
  for (int row = kFirstRow; row <= lastRow; ++row) wb.cell(row, kName).setShrinkToFit(true);
  const double widths[] = {0, 14, 30, 11, 5, 3.5, 9, 12, 17};
  for (int c = 1; c <= kWithNac; ++c)
    if (c != kName) wb.setColumnWidth(c, widths[c]);
  wb.borderAround({kHeaderRow, 1, kHeaderRow, lastColumn});
  if (lastRow >= kFirstRow) {
    wb.borderAround({kHeaderRow, 1, lastRow, lastColumn});
    wb.borderInsideHorizontal({kFirstRow, 1, lastRow, lastColumn});
  }
  workbook::Workbook::PageSetup page;
  page.landscape = true;
  page.fitToWidth = true;
  page.printArea = workbook::Range{kHeaderRow, 1, std::max(lastRow, kHeaderRow), lastColumn};
  page.titleFirstRow = page.titleLastRow = kHeaderRow;
  wb.setPageSetup(page);
}

}  // namespace price_sheet

namespace {

const QString kModule = QStringLiteral("mPRods");
const QString kProcedure = QStringLiteral("Show_All_Prod_White_Price");

// What the command ended with, shown once the wait pointer is gone.
struct Outcome {
  enum class Kind { Done, NoRows, Failed } kind = Kind::Done;
  QString error;
  int code = 0;
  QString unopened;  // the saved file when no program opened it
};

Outcome makeSheet() {
  Show_Mess(QStringLiteral("Формирование сводной ведомости цен на продукты..."));
  const auto rows = price_sheet::Read_Sheet_Rows();
  if (!rows) return {};  // the database layer has reported the failed query
  if (rows->prices.empty()) return {Outcome::Kind::NoRows, {}, 0, {}};
  try {
    Start_Excel();
    // Held here: another export started while events run replaces Excel_App.
    const std::shared_ptr<Excel_Session> session = Excel_App;
    workbook::Workbook& wb = session->Add();
    price_sheet::Write_Sheet(wb, *rows, Show_Mess);
    wb.setDocumentName(QStringLiteral("Сводная ведомость"));
    const QString saved = wb.saveToOutput();
    // The sheet is saved: a machine without a program for it is told where the file is.
    if (!workbook::openFile(saved)) return {Outcome::Kind::Done, {}, 0, saved};
  } catch (const VtError& e) {
    return {Outcome::Kind::Failed, e.description(), e.code(), {}};
  } catch (const std::exception& e) {
    return {Outcome::Kind::Failed, errorText(e), 0, {}};
  }
  return {};
}

}  // namespace

void Show_All_Prod_White_Price() {
  Outcome outcome;
  {
    const WaitCursor wait;
    try {
      outcome = makeSheet();
    } catch (const std::exception& e) {
      outcome = {Outcome::Kind::Failed, errorText(e), 0, {}};
    }
  }
  if (outcome.kind == Outcome::Kind::NoRows)
    dlg::message(QStringLiteral("Не удалось составить таблицу!"), dlg::Buttons::Ok, dlg::Icon::None,
                 QString::fromUtf8(dlg::kAppTitle));
  else if (outcome.kind == Outcome::Kind::Failed)
    Show_Err(QStringLiteral("Ошибка выполнения функции: ") + outcome.error, kModule, kProcedure, outcome.code);
  Show_Mess(QStringLiteral("Формирование ведомости окончено"));
  if (!outcome.unopened.isEmpty())
    app_state::writeStatus(workbook::unopenedText({outcome.unopened}, QStringLiteral("Ведомость сохранена"), QString()));
}
