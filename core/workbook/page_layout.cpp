// Alignment of cells and the printed layout of the active sheet.
#include "core/util/error.h"
#include "core/workbook/cell_ref.h"
#include "core/workbook/workbook.h"
#include "core/workbook/workbook_data.h"
#include "core/workbook/xml_text.h"

#include <string>

namespace workbook {

// General maps to an empty value, which makes withAlignment drop the attribute. The cell gets the
// index of a format that differs only in alignment; the old format is not edited, as other cells
// may use it.
void Cell::setHorizontalAlignment(HAlign align) {
  const char* value = "";
  switch (align) {
    case HAlign::General: value = ""; break;
    case HAlign::Left: value = "left"; break;
    case HAlign::Center: value = "center"; break;
    case HAlign::Right: value = "right"; break;
    case HAlign::CenterAcross: value = "centerContinuous"; break;
  }
  CellRec& c = data_->ensureCell(row_, column_);
  data_->setCellStyle(c, data_->styles.withAlignment(data_->cellStyle(c), "horizontal", value));
}

// Off removes the attribute instead of writing "0", since a missing shrinkToFit already means no
// shrinking.
void Cell::setShrinkToFit(bool on) {
  CellRec& c = data_->ensureCell(row_, column_);
  data_->setCellStyle(c, data_->styles.withAlignment(data_->cellStyle(c), "shrinkToFit", on ? "1" : ""));
}

namespace {

using detail::childInOrder;
using detail::setAttr;

// The worksheet's children in the order CT_Worksheet requires (those this file may add, and
// every one that can stand between them).
const char* const kSheetOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
    "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
    "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
    "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts",
    "extLst"};

// The file format also fixes the order of children in sheetPr and in workbook, so a new
// pageSetUpPr or definedNames has to be put in its place and not just appended.
const char* const kSheetPrOrder[] = {"tabColor", "outlinePr", "pageSetUpPr"};
const char* const kWorkbookOrder[] = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches",
    "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};

// 'Лист1' with any apostrophe doubled, as a defined name refers to a sheet.
std::string quotedSheet(const QString& name) {
  QString q = name;
  q.replace(QLatin1Char('\''), QStringLiteral("''"));
  return ("'" + q + "'").toStdString();
}

// Sets (or with an empty text removes) a defined name that belongs to the sheet at index.
void setSheetName(pugi::xml_node workbook, const char* name, int sheetIndex, const std::string& text) {
  // Old entries are removed before the new one is added, so a repeated call replaces the name and
  // does not duplicate it. Without a definedNames list the handle is null and the loop does not
  // run.
  pugi::xml_node names = workbook.child("definedNames");
  for (pugi::xml_node d = names.child("definedName"); d;) {
    // Taken before the removal, because a removed node can no longer lead to its sibling.
    pugi::xml_node next = d.next_sibling("definedName");
    // A name without localSheetId belongs to the whole workbook; it reads as -1, matches no sheet
    // index and stays.
    if (std::string(d.attribute("name").value()) == name && d.attribute("localSheetId").as_int(-1) == sheetIndex)
      names.remove_child(d);
    d = next;
  }
  if (text.empty()) return;
  if (!names)
    names = childInOrder(workbook, "definedNames", kWorkbookOrder);
  pugi::xml_node d = names.append_child("definedName");
  d.append_attribute("name") = name;
  d.append_attribute("localSheetId") = sheetIndex;
  d.text().set(text.c_str());
}

}  // namespace

void Workbook::setPageSetup(const PageSetup& setup) {
  // Both checks come before the first change to the document, so a refused setup leaves the sheet
  // as it was.
  if (setup.printArea) {
    const Range& r = *setup.printArea;
    if (!detail::validCell(r.firstRow, r.firstColumn) || !detail::validCell(r.lastRow, r.lastColumn))
      throw VtError(QStringLiteral("Область печати за пределами листа"));
  }
  // 0 and 0 mean no title rows. Once either is set both must be rows of the sheet in ascending
  // order, so 1 and 0 is refused. Column 1 is passed only because validCell wants one.
  if (setup.titleFirstRow != 0 || setup.titleLastRow != 0) {
    if (!detail::validCell(setup.titleFirstRow, 1) || !detail::validCell(setup.titleLastRow, 1) ||
        setup.titleLastRow < setup.titleFirstRow)
      throw VtError(QStringLiteral("Неверные строки заголовка печати"));
  }
  WorkbookData& d = *data_;

  pugi::xml_node sheetPr = childInOrder(d.worksheet, "sheetPr", kSheetOrder);
  pugi::xml_node fit = childInOrder(sheetPr, "pageSetUpPr", kSheetPrOrder);
  // This flag makes the fitToWidth and fitToHeight values below count; without it the sheet prints
  // by its scale.
  setAttr(fit, "fitToPage", setup.fitToWidth ? "1" : "0");
  pugi::xml_node margins = childInOrder(d.worksheet, "pageMargins", kSheetOrder);
  // Margins the template already has are kept. Otherwise all six are written, in inches, since the
  // format requires each of them.
  if (!margins.first_attribute()) {
    for (const auto& [name, value] : {std::pair{"left", "0.5"}, {"right", "0.5"}, {"top", "0.6"}, {"bottom", "0.6"},
                                      {"header", "0.3"}, {"footer", "0.3"}})
      margins.append_attribute(name) = value;
  }
  pugi::xml_node page = childInOrder(d.worksheet, "pageSetup", kSheetOrder);
  if (!page.attribute("paperSize")) page.append_attribute("paperSize") = "9";  // A4
  setAttr(page, "orientation", setup.landscape ? "landscape" : "portrait");
  setAttr(page, "fitToWidth", "1");
  // A height of 0 sets no limit on pages: one page wide and as many tall as the rows need. Height
  // 1 has no effect while fitToPage is 0.
  setAttr(page, "fitToHeight", setup.fitToWidth ? "0" : "1");

  // The sheet's position among the sheets names its print area and titles.
  pugi::xml_node wb = d.workbookDoc.child("workbook");
  // Counted from 0, as localSheetId expects.
  int index = 0;
  for (pugi::xml_node s = wb.child("sheets").child("sheet"); s; s = s.next_sibling("sheet"), ++index)
    if (QString::fromUtf8(s.attribute("name").value()) == d.sheetName) break;
  const std::string sheet = quotedSheet(d.sheetName);
  // Both names are set on each call, and an unset area or title passes an empty text, which clears
  // what an earlier call left. Title rows 1 to 2 of Лист1 give 'Лист1'!$1:$2.
  setSheetName(wb, "_xlnm.Print_Area", index, setup.printArea ? sheet + "!" + setup.printArea->address().toStdString() : "");
  setSheetName(wb, "_xlnm.Print_Titles", index,
               setup.titleFirstRow > 0
                   ? sheet + "!$" + std::to_string(setup.titleFirstRow) + ":$" + std::to_string(setup.titleLastRow)
                   : "");
  d.touch();
}

}  // namespace workbook
