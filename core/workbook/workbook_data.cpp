/*
 * Loads a spreadsheet package held as a list of zip entries, lets cells of its active sheet be
 * changed in memory, and yields the entries to write back. load() comes first: it parses the
 * parts, moves the sheet's rows out of sheetDoc into templateRows and indexes them in rows and
 * rowIndex. A cell that came from the file keeps its content in its XML node, while a cell made
 * later keeps it in CellRec fields and a shared text buffer, so nearly every cell method has two
 * branches. The put methods go through clearValue(), which stamps the cell from a growing clock;
 * results kept for formulas are checked against those stamps. buildPackage() evaluates formulas,
 * splices the rows back into the sheet XML and brings the related parts into line.
 */
#include "core/workbook/workbook_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

#include "core/util/error.h"
#include "core/workbook/cell_ref.h"
#include "core/workbook/xml_text.h"

namespace workbook {

using detail::Value;
using detail::ZipEntry;

namespace {

const char kSheetMainType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char kTemplateMainType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
const char kStylesType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
const char kStylesRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

bool endsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string folderOf(const std::string& path) {
  size_t p = path.rfind('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

// A relationship target resolved against the folder of its source part; "" when it leaves the package.
std::string resolveTarget(const std::string& baseFolder, const std::string& target) {
  // A target with a leading slash counts from the package root and ignores baseFolder. From "xl/",
  // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and "/xl/styles.xml" gives
  // "xl/styles.xml".
  std::string full = !target.empty() && target[0] == '/' ? target.substr(1) : baseFolder + target;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t slash = full.find('/', start);
    std::string part = full.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") {
      // A ".." with nothing left to drop would climb above the root. From "xl/", "../a.xml" gives
      // "a.xml", but "../../a.xml" ends here with "".
      if (parts.empty()) return {};
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out;
}

// The relationships of a part sit in a _rels folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels".
std::string relsPathOf(const std::string& part) {
  return folderOf(part) + "_rels/" + part.substr(folderOf(part).size()) + ".rels";
}

// The r:id of a sheet element, whatever prefix the file gives the relationships namespace.
std::string relIdOf(pugi::xml_node sheet) {
  for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
    std::string n = a.name();
    // The colon in the tail keeps the sheet's own sheetId attribute from matching; an unprefixed
    // "id" does not match either.
    if (endsWith(n, ":id")) return a.value();
  }
  return {};
}

// from_chars reads a leading integer and stops at the first other character, so "12abc" gives 12.
// An empty string, a leading space or plus sign, or a number too large for int gives the fallback.
int parseIntAttr(const char* s, int fallback) {
  int v = 0;
  auto r = std::from_chars(s, s + std::strlen(s), v);
  return r.ec == std::errc() ? v : fallback;
}

}  // namespace

// Returns a pointer into the entries vector, or null when there is no such name. Adding or erasing
// an entry can invalidate it, so look the entry up again after such a change.
detail::ZipEntry* WorkbookData::entry(const std::string& name) {
  for (auto& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

void WorkbookData::load(std::vector<ZipEntry> package) {
  entries = std::move(package);
  ZipEntry* ct = entry("[Content_Types].xml");
  ZipEntry* rootRels = entry("_rels/.rels");
  if (!ct || !rootRels) throw VtError(QStringLiteral("файл не является книгой (нет описания частей)"));
  detail::parseXml(ct->data, contentTypes, ct->name);
  pugi::xml_document rels;
  detail::parseXml(rootRels->data, rels, rootRels->name);
  for (pugi::xml_node r = rels.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship")) {
    // Relationship types are compared by their tail because the transitional and strict forms of
    // the format use different namespace prefixes with the same ending.
    if (endsWith(r.attribute("Type").value(), "/officeDocument")) {
      workbookPath = resolveTarget("", r.attribute("Target").value());
      break;
    }
  }
  if (workbookPath.empty()) throw VtError(QStringLiteral("файл не является книгой (нет основной части)"));

  // The main part must be a workbook or a template; macro-enabled and other packages are refused.
  std::string type;
  // Override part names begin with a slash and relationship targets may not, so both go through
  // resolveTarget before they are compared.
  for (pugi::xml_node o = contentTypes.child("Types").child("Override"); o; o = o.next_sibling("Override"))
    if (resolveTarget("", o.attribute("PartName").value()) == workbookPath) type = o.attribute("ContentType").value();
  // Both a plain workbook and a template are accepted; buildPackage() later turns the template
  // type into the workbook type. Macro packages get their own message, while a main part with no
  // matching Override falls through to the general one.
  if (type != kSheetMainType && type != kTemplateMainType) {
    if (type.find("macroEnabled") != std::string::npos)
      throw VtError(QStringLiteral("книги и шаблоны с макросами не поддерживаются"));
    throw VtError(QStringLiteral("файл не является книгой (тип основной части не распознан)"));
  }
  ZipEntry* wb = entry(workbookPath);
  if (!wb) throw VtError(QStringLiteral("нет основной части книги"));
  detail::parseXml(wb->data, workbookDoc, wb->name);
  pugi::xml_node workbookNode = workbookDoc.child("workbook");
  if (!workbookNode) throw VtError(QStringLiteral("основная часть книги не распознана"));

  workbookRelsPath = relsPathOf(workbookPath);
  ZipEntry* wbRels = entry(workbookRelsPath);
  if (!wbRels) throw VtError(QStringLiteral("нет связей основной части книги"));
  detail::parseXml(wbRels->data, workbookRels, wbRels->name);

  // The active sheet.
  std::vector<pugi::xml_node> sheets;
  for (pugi::xml_node s = workbookNode.child("sheets").child("sheet"); s; s = s.next_sibling("sheet")) sheets.push_back(s);
  if (sheets.empty()) throw VtError(QStringLiteral("в книге нет листов"));
  int active = workbookNode.child("bookViews").child("workbookView").attribute("activeTab").as_int(0);
  // activeTab is a zero-based index into the sheet elements. A value outside the list, such as 5
  // in a book of three sheets, falls back to the first sheet.
  if (active < 0 || active >= static_cast<int>(sheets.size())) active = 0;
  std::string rid = relIdOf(sheets[static_cast<size_t>(active)]);
  sheetName = QString::fromUtf8(sheets[static_cast<size_t>(active)].attribute("name").value());
  std::string wbFolder = folderOf(workbookPath);
  pugi::xml_node relsRoot = workbookRels.child("Relationships");
  for (pugi::xml_node r = relsRoot.child("Relationship"); r; r = r.next_sibling("Relationship")) {
    std::string relType = r.attribute("Type").value();
    if (!rid.empty() && rid == r.attribute("Id").value()) {
      // The active tab can also be a chart sheet, which has no cells; its relationship type ends
      // differently and is refused here.
      if (!endsWith(relType, "/worksheet")) throw VtError(QStringLiteral("активный лист не является листом с ячейками"));
      sheetPath = resolveTarget(wbFolder, r.attribute("Target").value());
    }
    if (endsWith(relType, "/styles")) stylesPath = resolveTarget(wbFolder, r.attribute("Target").value());
  }
  // An active sheet without a relationship id, or one whose id matches no relationship, leaves
  // sheetPath empty and ends in the same error as a part missing from the package.
  ZipEntry* sheet = sheetPath.empty() ? nullptr : entry(sheetPath);
  if (!sheet) throw VtError(QStringLiteral("нет листа книги"));
  detail::parseXml(sheet->data, sheetDoc, sheet->name);
  worksheet = sheetDoc.child("worksheet");
  if (!worksheet) throw VtError(QStringLiteral("лист книги не распознан"));

  // Shared strings are read only: cells this layer writes hold their text inline.
  for (pugi::xml_node r = relsRoot.child("Relationship"); r; r = r.next_sibling("Relationship")) {
    if (!endsWith(r.attribute("Type").value(), "/sharedStrings")) continue;
    ZipEntry* sst = entry(resolveTarget(wbFolder, r.attribute("Target").value()));
    // A relationship to an absent part leaves sharedStrings empty. The load goes on, and fails
    // later if a cell actually uses a shared string.
    if (!sst) break;
    sharedStringsPath = sst->name;
    pugi::xml_document doc;
    detail::parseXml(sst->data, doc, sst->name);
    // Strings are pushed in document order because cells refer to them by zero-based position;
    // skipping an item would shift the ones after it.
    for (pugi::xml_node si = doc.child("sst").child("si"); si; si = si.next_sibling("si"))
      sharedStrings.push_back(detail::richText(si));
    break;
  }

  // Styles: a package without a styles part gets one.
  ZipEntry* st = stylesPath.empty() ? nullptr : entry(stylesPath);
  if (st) {
    detail::parseXml(st->data, stylesDoc, st->name);
  } else {
    // The new part goes beside the workbook. A styles.xml may already exist there without a usable
    // relationship, so the second name avoids overwriting it. The entry itself, its relationship
    // and its content type are added in buildPackage(), prompted by stylesCreated.
    stylesPath = wbFolder + "styles.xml";
    if (entry(stylesPath)) stylesPath = wbFolder + "styles_vt.xml";
    detail::parseXml(detail::kDefaultStyles, stylesDoc, stylesPath);
    stylesCreated = true;
  }
  // The format checks below ask styles for its xf count, so the document has to be attached before
  // rows and columns are read.
  styles.attach(&stylesDoc);

  // Index rows and cells; rows or cells without a position get theirs.
  sheetData = worksheet.child("sheetData");
  // The schema fixes the order of a worksheet's children. The fallbacks are tried from the nearest
  // predecessor of sheetData backwards, and with none present it becomes the first child.
  if (!sheetData) {
    pugi::xml_node after = worksheet.child("cols");
    if (!after) after = worksheet.child("sheetFormatPr");
    if (!after) after = worksheet.child("sheetViews");
    if (!after) after = worksheet.child("dimension");
    if (!after) after = worksheet.child("sheetPr");
    sheetData = after ? worksheet.insert_child_after("sheetData", after) : worksheet.prepend_child("sheetData");
    sheetChanged = true;
  }
  // An absent attribute reads as format 0, so this also demands that at least one format exists.
  auto missingStyle = [&](pugi::xml_node n, const char* attr) {
    int xf = n.attribute(attr).as_int(0);
    return xf < 0 || xf >= styles.xfCount();
  };
  for (pugi::xml_node cols = worksheet.child("cols"); cols; cols = cols.next_sibling("cols"))
    for (pugi::xml_node c = cols.child("col"); c; c = c.next_sibling("col"))
      if (missingStyle(c, "style"))
        throw VtError(QStringLiteral("столбец ссылается на отсутствующий формат"));
  int lastRow = 0;
  for (pugi::xml_node sheetRow = sheetData.child("row"); sheetRow; sheetRow = sheetRow.next_sibling("row")) {
    // The row is copied into templateRows, and the records made below hold nodes of that copy.
    // This is what allows the originals to be removed from sheetData at the end.
    pugi::xml_node row = templateRows.append_copy(sheetRow);
    // A row without a number follows the one before it: rows marked 3, none, 9 become 3, 4, 9.
    // Numbers must strictly rise, so a duplicate, an out-of-order row or an unreadable number
    // (read as 0) is refused.
    int r = row.attribute("r") ? parseIntAttr(row.attribute("r").value(), 0) : lastRow + 1;
    if (r <= lastRow || r > detail::kMaxRows) throw VtError(QStringLiteral("строки листа повреждены"));
    // The number is written into the node because writeRows() copies a template row's attributes
    // as they stand and does not add r itself.
    if (!row.attribute("r")) row.append_attribute("r") = r;
    lastRow = r;
    if (missingStyle(row, "s"))
      throw VtError(QStringLiteral("строка %1 ссылается на отсутствующий формат").arg(r));
    RowRec& rowRec = addRow(r, row);
    int lastCol = 0;
    for (pugi::xml_node c = row.child("c"); c; c = c.next_sibling("c")) {
      int col;
      if (pugi::xml_attribute ref = c.attribute("r")) {
        detail::CellRef cr;
        // The address has to name the row that contains the cell; "B7" inside row 5 is refused.
        if (!detail::parseA1(ref.value(), cr) || cr.row != r) throw VtError(QStringLiteral("ячейки листа повреждены"));
        col = cr.column;
      } else {
        col = lastCol + 1;
        if (col > detail::kMaxColumns) throw VtError(QStringLiteral("ячейки листа повреждены"));
        c.append_attribute("r") = detail::a1(r, col).c_str();
      }
      // Columns must strictly rise within a row. The binary searches in findCell() and
      // ensureCell() rely on cells being sorted by column without duplicates.
      if (col <= lastCol) throw VtError(QStringLiteral("ячейки листа повреждены"));
      lastCol = col;
      uint64_t key = detail::cellKey(r, col);
      if (std::strcmp(c.attribute("t").value(), "s") == 0) {
        // a reference to a missing shared string makes readers fail: refuse it here
        int index = parseIntAttr(c.child("v").text().get(), -1);
        if (index < 0 || index >= static_cast<int>(sharedStrings.size()))
          throw VtError(QStringLiteral("ячейка %1 ссылается на отсутствующую строку").arg(QString::fromStdString(detail::a1(r, col))));
      }
      if (missingStyle(c, "s"))
        throw VtError(QStringLiteral("ячейка %1 ссылается на отсутствующий формат").arg(QString::fromStdString(detail::a1(r, col))));
      CellRec cell;
      cell.column = col;
      cell.node = c;
      widestColumn = std::max(widestColumn, col);
      rowRec.cells.push_back(std::move(cell));
      pugi::xml_node f = c.child("f");
      // Registers formulas that have text of their own. Cells that merely point to a shared
      // formula carry no text, and array and data table formulas are left out too, so
      // buildPackage() leaves the cached values of both as they are. The false marks a formula
      // that came from the file.
      if (f && f.text().get()[0] != '\0' && std::strcmp(f.attribute("t").value(), "array") != 0 &&
          std::strcmp(f.attribute("t").value(), "dataTable") != 0)
        formulaCells.emplace(key, false);
    }
  }
  while (pugi::xml_node row = sheetData.child("row")) sheetData.remove_child(row);
}

// A lookup by position instead of a search in the map. Gaps between rows hold null, and negative
// or too large numbers give null as well.
RowRec* WorkbookData::rowAt(int row) const {
  return row >= 0 && static_cast<size_t>(row) < rowIndex.size() ? rowIndex[static_cast<size_t>(row)] : nullptr;
}

// Callers make sure the row does not exist yet: load() by its rising numbers, ensureCell() by
// asking rowAt() first. An empty node marks a row that has no counterpart in the file.
RowRec& WorkbookData::addRow(int row, pugi::xml_node node) {
  // rows mostly come in order: then the new one goes to the end without a search
  const auto hint = !rows.empty() && rows.rbegin()->first < row ? rows.end() : rows.lower_bound(row);
  RowRec& made = rows.emplace_hint(hint, row, RowRec{node, {}})->second;
  // Grows with slack so that adding rows in order does not resize the index for each one: with
  // 1000 slots, row 1000 makes it 1501. The cap allows for slot 0, which stays unused because rows
  // count from 1, and presumes row is at most kMaxRows.
  if (rowIndex.size() <= static_cast<size_t>(row))
    rowIndex.resize(std::min(static_cast<size_t>(row) + 1 + rowIndex.size() / 2, static_cast<size_t>(detail::kMaxRows) + 1));
  // The index stores the address of the record inside rows, so rows must be a container that does
  // not move its elements when others are added.
  rowIndex[static_cast<size_t>(row)] = &made;
  return made;
}

const CellRec* WorkbookData::findCell(int row, int column) const {
  const RowRec* r = rowAt(row);
  if (!r) return nullptr;
  const std::vector<CellRec>& cells = r->cells;
  // The last cell is tried first, which settles lookups at the end of a row without a search.
  if (!cells.empty() && cells.back().column == column) return &cells.back();
  auto c = std::lower_bound(cells.begin(), cells.end(), column,
                            [](const CellRec& cell, int col) { return cell.column < col; });
  return c != cells.end() && c->column == column ? &*c : nullptr;
}

// Returns an empty node when there is no cols element and create is false. A new one goes directly
// before sheetData, where the schema expects it.
pugi::xml_node WorkbookData::colsNode(bool create) {
  pugi::xml_node cols = worksheet.child("cols");
  if (cols || !create) return cols;
  return worksheet.insert_child_before("cols", sheetData);
}

// Gives the format a column passes on to new cells, or 0. The ranges are cached from the col
// elements and rebuilt after isolateColumn() clears the flag, so code that changes a col's style
// should do it before the next call here, or the old style stays cached.
int WorkbookData::columnStyle(int column) {
  if (!columnStylesValid) {
    columnStyles.clear();
    for (pugi::xml_node cols = worksheet.child("cols"); cols; cols = cols.next_sibling("cols"))
      for (pugi::xml_node c = cols.child("col"); c; c = c.next_sibling("col"))
        if (int s = c.attribute("style").as_int(0); s > 0)
          columnStyles.push_back({c.attribute("min").as_int(0), c.attribute("max").as_int(0), s});
    columnStylesValid = true;
  }
  for (const auto& cs : columnStyles)
    if (column >= cs.min && column <= cs.max) return cs.style;
  return 0;
}

// Finds the cell or makes an empty one in column order. The reference points into the row's
// vector: making another cell in the same row can move the cells and leave it dangling.
CellRec& WorkbookData::ensureCell(int row, int column) {
  RowRec* found = rowAt(row);
  RowRec& rowRec = found ? *found : addRow(row, {});
  std::vector<CellRec>& cells = rowRec.cells;
  // New cells mostly go to the end of their row.
  size_t at = cells.size();
  if (!cells.empty() && cells.back().column >= column) {
    // The last column is known to be at or beyond the wanted one, so the search cannot return
    // end() and the next line may dereference it.
    auto found = std::lower_bound(cells.begin(), cells.end(), column,
                                  [](const CellRec& cell, int col) { return cell.column < col; });
    if (found->column == column) return *found;
    at = static_cast<size_t>(found - cells.begin());
  }
  // Rows of a sheet tend to be alike: room for as many cells as the row that grew last, and a
  // full row grows straight to the widest row's size rather than to twice its own.
  if (cells.empty()) cells.reserve(std::max<size_t>(rowWidth, 1));
  else if (cells.size() == cells.capacity()) cells.reserve(std::max(cells.size() + cells.size() / 2 + 1, widestRow));
  if (rowRec.node) rowRec.node.remove_attribute("spans");  // a hint that may no longer hold
  CellRec cell;
  cell.column = column;
  // A new cell takes the row's format if the row declares customFormat, and otherwise the
  // column's. The row wins where both are set.
  if (rowRec.node && rowRec.node.attribute("customFormat").as_bool()) cell.style = rowRec.node.attribute("s").as_int(0);
  else cell.style = columnStyle(column);
  if (cell.style < 0) cell.style = 0;
  touch();
  CellRec& made = *cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(at), std::move(cell));
  rowWidth = cells.size();
  widestRow = std::max(widestRow, rowWidth);
  widestColumn = std::max(widestColumn, column);
  return made;
}

// The format comes from the node's s attribute or from the record, depending on where the cell
// lives. Both go through clampXf before a caller sees them.
int WorkbookData::cellStyle(const CellRec& cell) const {
  return styles.clampXf(cell.node ? cell.node.attribute("s").as_int(0) : cell.style);
}

void WorkbookData::setCellStyle(CellRec& cell, int xf) {
  touch();
  if (cell.node) {
    pugi::xml_attribute s = cell.node.attribute("s");
    // Format 0 is the default, so it is expressed by leaving the attribute out.
    if (xf == 0) {
      cell.node.remove_attribute("s");
    } else {
      if (!s) s = cell.node.append_attribute("s");
      s.set_value(xf);
    }
    return;
  }
  // Tells whether the cell would be written with a t attribute at this moment; numbers and empty
  // cells have none.
  const bool typed =
      cell.kind == CellRec::Kind::Text || (cell.hasResult && cell.resultKind != CellRec::Result::Number);
  // Remembers attribute order so made cells come out as an edited XML node would: text first and
  // style second gives t before s, while style first gives s before t. Changing one non-zero style
  // to another does not alter the order.
  if (xf != 0 && cell.style == 0) cell.typeFirst = typed;
  cell.style = xf;
}

// Looks at content alone, so a cell that has nothing but a format counts as empty.
bool WorkbookData::isEmpty(const CellRec& cell) const {
  if (cell.node) return !cell.node.child("v") && !cell.node.child("f") && !cell.node.child("is");
  return cell.kind == CellRec::Kind::Empty;
}

// A boolean has to be ruled out separately because rawValue() reports it as the number 1 or 0.
// Formulas do not count, even when their result is a number.
bool WorkbookData::isNumber(const CellRec& cell) const {
  if (cell.node)
    return !cell.node.child("f") && rawValue(&cell).kind == Value::Kind::Number &&
           std::strcmp(cell.node.attribute("t").value(), "b") != 0;
  return cell.kind == CellRec::Kind::Number;
}

// The result is a view of either the node's text or the shared text buffer. It must not be held
// across a call to setTextOf(), which can move that buffer.
std::string_view WorkbookData::formulaText(const CellRec& cell) const {
  return cell.node ? std::string_view(cell.node.child("f").text().get()) : textOf(cell);
}

void WorkbookData::setTextOf(CellRec& cell, const std::string& text) {
  // A text written over leaves its old bytes behind: documents write few cells twice.
  if (texts.size() + text.size() > std::numeric_limits<uint32_t>::max())
    throw VtError(QStringLiteral("Слишком много текста в книге"));
  // A cell stores an offset and a length, not a pointer, so it stays valid when the buffer grows.
  // Both are 32-bit, which is why the total was checked first. The text has to arrive already
  // encoded, as textOf() hands back the stored bytes.
  cell.textAt = static_cast<uint32_t>(texts.size());
  cell.textSize = static_cast<uint32_t>(text.size());
  texts += text;
}

// In a shared formula one cell, the master, holds the text and the others refer to it by the si
// number. Before the master is cleared, this gives each dependent cell held in its range its own
// copy, with references moved by the distance between them: if B2 holds A2*2, then B5 gets A5*2.
void WorkbookData::unshareFormula(pugi::xml_node master, uint64_t key) {
  pugi::xml_node f = master.child("f");
  std::string si = f.attribute("si").value();
  detail::CellRef a, b;
  std::string ref = f.attribute("ref").value();
  size_t colon = ref.find(':');
  if (!detail::parseA1(ref.substr(0, colon), a)) return;
  // A range without a colon covers a single cell, so both corners are the same.
  b = a;
  if (colon != std::string::npos && !detail::parseA1(ref.substr(colon + 1), b)) return;
  std::string text = f.text().get();
  int mr = detail::keyRow(key), mc = detail::keyColumn(key);
  // The corners are ordered here so that a range written backwards, such as D9:B2, still covers
  // its cells.
  const int r1 = std::min(a.row, b.row), r2 = std::max(a.row, b.row);
  const int c1 = std::min(a.column, b.column), c2 = std::max(a.column, b.column);
  // the held cells, not every address of the range: an outside file may claim the whole sheet
  for (auto row = rows.lower_bound(r1); row != rows.end() && row->first <= r2; ++row) {
    for (const CellRec& cell : row->second.cells) {
      const int r = row->first, c = cell.column;
      const uint64_t depKey = detail::cellKey(r, c);
      // Cells made in memory are skipped because a shared formula is something the file's XML
      // expresses; the master itself is about to be cleared.
      if (c < c1 || c > c2 || depKey == key || !cell.node) continue;
      pugi::xml_node df = cell.node.child("f");
      if (!df || std::strcmp(df.attribute("t").value(), "shared") != 0 || si != df.attribute("si").value()) continue;
      // the cell keeps its formula as one of its own
      std::string own = detail::shiftA1(text, r - mr, c - mc);
      df.remove_attribute("t");
      df.remove_attribute("si");
      df.remove_attribute("ref");
      df.text().set(own.c_str());
      // The formula now has text, so it joins those evaluated at save. It is marked as coming from
      // the file, which lets it keep its cached value if it cannot be evaluated.
      formulaCells.emplace(depKey, false);
    }
  }
}

// Empties a cell but leaves its format alone. Each put method calls it first, so that nothing of
// the old value, type or formula mixes with the new one.
void WorkbookData::clearValue(CellRec& rec, uint64_t key) {
  if (rec.node) formulaCells.erase(key);
  touch();
  // The new stamp is higher than those handed out before, so a kept result that read this cell
  // stops holding. Even clearing the cell counts as a change.
  rec.stamp = ++clock;
  rec.kept = false;
  if (!rec.node) {
    rec.kind = CellRec::Kind::Empty;
    rec.textSize = 0;
    rec.hasResult = false;
    rec.resultText.reset();
    rec.typeFirst = false;
    return;
  }
  pugi::xml_node cell = rec.node;
  // The string stays in the shared table, as other cells may use it; only the number of references
  // is corrected, in buildPackage().
  if (std::strcmp(cell.attribute("t").value(), "s") == 0) ++droppedStringRefs;
  pugi::xml_node oldFormula = cell.child("f");
  if (oldFormula && std::strcmp(oldFormula.attribute("t").value(), "shared") == 0 && oldFormula.attribute("ref"))
    unshareFormula(cell, key);  // the other cells of a shared formula lean on this one's text
  cell.remove_child("f");
  cell.remove_child("v");
  cell.remove_child("is");
  // Without t the cell reads as a number, which is what putNumber() counts on. The cm and vm
  // attributes index metadata about the old content and would otherwise be applied to the new.
  cell.remove_attribute("t");
  cell.remove_attribute("cm");
  cell.remove_attribute("vm");
}

namespace {
// extLst has to stay the last child of a cell, so value elements go in front of it.
pugi::xml_node addValueChild(pugi::xml_node cell, const char* name) {
  if (pugi::xml_node ext = cell.child("extLst")) return cell.insert_child_before(name, ext);
  return cell.append_child(name);
}
}  // namespace

void WorkbookData::putText(CellRec& cell, uint64_t key, const std::string& utf8) {
  clearValue(cell, key);
  // XML readers may trim or fold white space at the edges of a text unless it is marked to be
  // preserved, so leading or trailing space and line breaks set the flag.
  const bool preserve = !utf8.empty() && (std::isspace(static_cast<unsigned char>(utf8.front())) ||
                                          std::isspace(static_cast<unsigned char>(utf8.back())) ||
                                          utf8.find('\n') != std::string::npos);
  if (!cell.node) {
    cell.kind = CellRec::Kind::Text;
    setTextOf(cell, detail::encodeEscapes(utf8));
    cell.preserve = preserve;
    return;
  }
  // clearValue() has removed the old t, so appending cannot produce the attribute twice.
  cell.node.append_attribute("t") = "inlineStr";
  pugi::xml_node t = addValueChild(cell.node, "is").append_child("t");
  if (preserve) t.append_attribute("xml:space") = "preserve";
  t.text().set(detail::encodeEscapes(utf8).c_str());
}

void WorkbookData::putNumber(CellRec& cell, uint64_t key, double value) {
  clearValue(cell, key);
  if (!cell.node) {
    cell.kind = CellRec::Kind::Number;
    cell.number = value;
    return;
  }
  addValueChild(cell.node, "v").text().set(detail::numberText(value).c_str());
}

void WorkbookData::putFormula(CellRec& cell, uint64_t key, const std::string& a1) {
  clearValue(cell, key);
  if (!cell.node) {
    cell.kind = CellRec::Kind::Formula;
    setTextOf(cell, detail::encodeEscapes(a1));
  } else {
    addValueChild(cell.node, "f").text().set(detail::encodeEscapes(a1).c_str());
    // True marks a formula set through this class. If it cannot be evaluated at save it is written
    // without a value, whereas one from the file keeps its old value.
    formulaCells[key] = true;
  }
  keepResult(cell, key);
}

// Tries to compute a new formula at once and records which cells it read, so that the save can
// reuse the result if none of them has changed. Cells with an XML node are left to the save.
void WorkbookData::keepResult(CellRec& cell, uint64_t key) {
  if (cell.node) return;
  struct Reads {
    uint64_t self;
    uint64_t keys[kMaxKeptReads];
    int count = 0;
  } reads{key, {}, 0};
  // Only from values at hand: a formula that needs another one computed first, or reads many
  // cells, is left to the evaluation at save. (Two captures: the lookup needs no allocation.)
  std::optional<Value> v = detail::evaluate(textOf(cell), [this, &reads](int r, int c) -> std::optional<Value> {
    const uint64_t read = detail::cellKey(r, c);
    // Each address is recorded once, so a formula that reads A1 three times uses one slot. One
    // distinct address beyond kMaxKeptReads abandons the attempt.
    if (std::find(reads.keys, reads.keys + reads.count, read) == reads.keys + reads.count) {
      if (reads.count == kMaxKeptReads) return std::nullopt;
      reads.keys[reads.count++] = read;
    }
    const CellRec* at = findCell(r, c);
    // An absent cell reads as empty, but its address is already recorded: if the cell is filled
    // later, its stamp shows that the result is out of date.
    if (!at) return Value{};
    if (!isFormula(*at, read)) return rawValue(at);
    // A formula that reads itself is given up, and so is one that reads a formula whose own kept
    // result no longer holds.
    if (read == reads.self || !keptHolds(*at)) return std::nullopt;
    return keptValue(*at);
  });
  if (!v) return;
  setResult(cell, v->kind == Value::Kind::Empty ? Value::num(0) : *v);
  // hasResult stays false at this point. buildPackage() sets it once keptHolds() has confirmed the
  // result at save.
  cell.kept = true;
  // The count is stored in eight bits, so kMaxKeptReads must not exceed 255. The addresses form
  // one run in keptReads starting at readsAt; replacing the formula adds a new run and leaves the
  // old one behind.
  cell.readCount = static_cast<uint8_t>(reads.count);
  cell.readsAt = static_cast<uint32_t>(keptReads.size());
  keptReads.insert(keptReads.end(), reads.keys, reads.keys + reads.count);
}

bool WorkbookData::keptHolds(const CellRec& cell) {
  int steps = 64;  // what a check may look at; beyond it the formula is computed again
  return keptHolds(cell, steps);
}

// The step allowance is shared by the whole walk through the formulas read, directly or through
// others. A long chain or a widely shared input runs out of steps and is reported as not holding,
// which costs a recomputation but cannot give a stale value.
bool WorkbookData::keptHolds(const CellRec& cell, int& steps) {
  if (!cell.kept || cell.node || --steps < 0) return false;
  for (uint32_t i = cell.readsAt; i < cell.readsAt + cell.readCount; ++i) {
    const uint64_t key = keptReads[i];
    const CellRec* read = findCell(detail::keyRow(key), detail::keyColumn(key));
    // The cell was absent or empty when it was read and is absent now, so it still counts as
    // empty.
    if (!read) continue;
    // If A1 was written at clock 5 and B1, which reads it, at 6, then B1 holds. Writing A1 again
    // stamps it 7, and 7 > 6 makes B1's result stale.
    if (read->stamp > cell.stamp) return false;
    // A formula that was read may carry an old stamp while its own inputs have changed, so it is
    // checked in turn.
    if (isFormula(*read, key) && !keptHolds(*read, steps))
      return false;
  }
  return true;
}

// Text results are stored encoded and must be decoded on the way out; error codes are stored as
// they are. resultText is set for those two kinds alone.
Value WorkbookData::keptValue(const CellRec& cell) {
  switch (cell.resultKind) {
    case CellRec::Result::Text: return Value::str(detail::decodeEscapes(*cell.resultText));
    case CellRec::Result::Error: return Value::err(cell.resultText->c_str());
    default: return Value::num(cell.number);
  }
}

// Resets the earlier result first, so an empty value ends up as the number 0. It does not touch
// hasResult, which callers manage themselves.
void WorkbookData::setResult(CellRec& cell, const Value& v) {
  cell.resultKind = CellRec::Result::Number;
  cell.number = 0;
  cell.resultText.reset();
  switch (v.kind) {
    case Value::Kind::Number: cell.number = v.number; break;
    case Value::Kind::Text:
      cell.resultKind = CellRec::Result::Text;
      cell.resultText = std::make_unique<std::string>(detail::encodeEscapes(v.text));
      break;
    case Value::Kind::Error:
      cell.resultKind = CellRec::Result::Error;
      cell.resultText = std::make_unique<std::string>(v.text);
      break;
    default: break;
  }
}

Value WorkbookData::rawValue(const CellRec* rec) const {
  if (!rec) return {};
  if (!rec->node) {
    switch (rec->kind) {
      case CellRec::Kind::Number: return Value::num(rec->number);
      case CellRec::Kind::Text: return Value::str(detail::decodeEscapes(std::string(textOf(*rec))));
      case CellRec::Kind::Formula:
        // A formula without a confirmed result reads as empty here. Code that needs its value goes
        // through valueAt().
        return rec->hasResult ? keptValue(*rec) : Value{};
      default: return {};
    }
  }
  pugi::xml_node cell = rec->node;
  const char* t = cell.attribute("t").value();
  pugi::xml_node v = cell.child("v");
  // An inline string keeps its text under is and has no v, so it must be handled before the test
  // for a missing v.
  if (std::strcmp(t, "inlineStr") == 0) return Value::str(detail::richText(cell.child("is")));
  if (!v) return {};
  const char* text = v.text().get();
  if (std::strcmp(t, "s") == 0) {
    int i = parseIntAttr(text, -1);
    return Value::str(i >= 0 && i < static_cast<int>(sharedStrings.size()) ? sharedStrings[static_cast<size_t>(i)] : "");
  }
  if (std::strcmp(t, "str") == 0) return Value::str(detail::decodeEscapes(text));
  if (std::strcmp(t, "e") == 0) return Value::err(text);
  if (std::strcmp(t, "b") == 0) return Value::num(parseIntAttr(text, 0) != 0 ? 1 : 0);
  if (*t == '\0' || std::strcmp(t, "n") == 0) {
    double d = 0;
    size_t n = std::strlen(text);
    auto r = std::from_chars(text, text + n, d);
    // The whole text has to be a number: "12.5" passes, while "12x", an empty v or a value outside
    // the range of double becomes #VALUE!.
    if (r.ec == std::errc() && r.ptr == text + n && n > 0) return Value::num(d);
    return Value::err("#VALUE!");
  }
  return Value::str(text);  // "d" and anything else: as written
}

// Computes a cell's value, recursing through the formulas it reads. nullopt means that no value
// could be determined, which differs from an empty Value. memo holds finished formulas and busy
// those still being computed, so both must be shared by the whole recursion.
std::optional<Value> WorkbookData::valueAt(int row, int column,
                                           std::unordered_map<uint64_t, std::optional<Value>>& memo,
                                           std::set<uint64_t>& busy) {
  // Outside files can hold any formulas: the work and the depth of one evaluation are bounded,
  // and what lies beyond the bounds simply gets no cached result.
  if (--evalBudget < 0) return std::nullopt;
  uint64_t key = detail::cellKey(row, column);
  const CellRec* cell = findCell(row, column);
  if (!cell) return Value{};
  if (!isFormula(*cell, key)) return rawValue(cell);
  // A kept result that still holds saves both the evaluation and a place in memo.
  if (keptHolds(*cell)) return keptValue(*cell);
  auto m = memo.find(key);
  if (m != memo.end()) return m->second;
  // Keys enter busy on the way down and leave on the way up, so its size is the current depth of
  // nested formulas.
  if (busy.size() >= kMaxEvalDepth) return std::nullopt;
  if (!busy.insert(key).second) return std::nullopt;  // a circular reference
  const std::string_view text = formulaText(*cell);
  std::optional<Value> result = detail::evaluate(text, [&](int r, int c) {
    return valueAt(r, c, memo, busy);
  });
  busy.erase(key);
  // When the budget runs out, formulas higher in the chain lack inputs through no fault of their
  // own, so their failure is not put in memo. The counter stays negative until a caller resets it,
  // so later lookups of the same run return at once.
  if (evalBudget < 0) return std::nullopt;  // cut short: not a result to remember
  if (result && result->kind == Value::Kind::Empty) result = Value::num(0);
  // A formula that could not be evaluated is remembered as well, so others that read it do not try
  // it again.
  memo.emplace(key, result);
  return result;
}

// Evaluates one cell with a full budget and an empty memo, so it sees the current content of the
// sheet and shares nothing with earlier calls.
std::optional<Value> WorkbookData::evaluateCell(uint64_t key) {
  evalBudget = kEvalBudget;
  std::unordered_map<uint64_t, std::optional<Value>> memo;
  std::set<uint64_t> busy;
  return valueAt(detail::keyRow(key), detail::keyColumn(key), memo, busy);
}

// Returns a col element that covers exactly this column, splitting a wider range if needed. For
// column 4 in a range 2 to 6, the copies become 2 to 3 and 5 to 6, and the original is narrowed to
// 4. The copies keep the width, style and other attributes.
pugi::xml_node WorkbookData::isolateColumn(int column) {
  pugi::xml_node cols = colsNode(true);
  // Dropped up front because the caller gets a node it can restyle, and a list cached earlier
  // would not show that.
  columnStylesValid = false;
  for (pugi::xml_node c = cols.child("col"); c; c = c.next_sibling("col")) {
    int mn = c.attribute("min").as_int(0), mx = c.attribute("max").as_int(0);
    if (column < mn || column > mx) continue;
    if (mn == column && mx == column) return c;
    if (mn < column) {
      pugi::xml_node left = cols.insert_copy_before(c, c);
      left.attribute("max").set_value(column - 1);
    }
    if (mx > column) {
      pugi::xml_node right = cols.insert_copy_after(c, c);
      right.attribute("min").set_value(column + 1);
    }
    c.attribute("min").set_value(column);
    c.attribute("max").set_value(column);
    return c;
  }
  // No range covers the column. The new element goes before the first range that starts further
  // right, since col elements are kept in ascending order.
  pugi::xml_node next;
  for (pugi::xml_node c = cols.child("col"); c; c = c.next_sibling("col"))
    if (c.attribute("min").as_int(0) > column) { next = c; break; }
  pugi::xml_node c = next ? cols.insert_child_before("col", next) : cols.append_child("col");
  c.append_attribute("min") = column;
  c.append_attribute("max") = column;
  // A col without a width would read as width 0 (a hidden column) in some programs.
  double width = worksheet.child("sheetFormatPr").attribute("defaultColWidth").as_double(0);
  if (!(width > 0 && width < 256)) width = 9.140625;
  c.append_attribute("width") = detail::numberText(width).c_str();
  return c;
}

namespace {

// Marks the spot in the serialized sheet where the rows belong. sheetXml() searches for its first
// occurrence, so the text must not appear earlier in the sheet.
const char kRowsMark[] = "vt-rows-8c1f";

// Lets pugixml print straight into a string. The target can be changed, which writeRows() does
// whenever it starts a new piece.
struct AppendWriter : pugi::xml_writer {
  std::string* out;
  explicit AppendWriter(std::string* o) : out(o) {}
  void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), size); }
};

constexpr size_t kPieceSize = 1 << 20;  // the sheet part is written in pieces of about this size

// Text and attribute values as pugixml writes them, so rows read from a template and rows made
// here look alike.
void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out += ch;
        break;
      default:
        // In an attribute, a raw tab or line break would be read back as a space, so it is written
        // as a reference: a tab becomes &#9;. In element text these stay as they are. The unsigned
        // cast keeps UTF-8 bytes above 127 out of this branch.
        if (static_cast<unsigned char>(ch) < 32 && (attribute || (ch != '\t' && ch != '\n' && ch != '\r')))
          out += "&#" + std::to_string(static_cast<int>(ch)) + ';';
        else
          out += ch;
    }
  }
}

void appendInt(std::string& out, int v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// to_chars without a precision writes the shortest form that reads back as the same double,
// independent of the locale; that is at most 24 characters, so the buffer suffices.
void appendNumber(std::string& out, double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void appendCell(std::string& out, int row, const CellRec& c, std::string_view text) {
  out += "<c r=\"";
  detail::appendA1(out, row, c.column);
  out += '"';
  // An empty type means that no t is written, which readers take as a number. Formula results with
  // text or an error need "str" or "e".
  const char* type = "";
  if (c.kind == CellRec::Kind::Text) type = "inlineStr";
  else if (c.kind == CellRec::Kind::Formula && c.hasResult && c.resultKind != CellRec::Result::Number)
    type = c.resultKind == CellRec::Result::Text ? "str" : "e";
  const auto style = [&] {
    if (c.style == 0) return;
    out += " s=\"";
    appendInt(out, c.style);
    out += '"';
  };
  // The style goes before or after the type, according to the order setCellStyle() recorded.
  if (!c.typeFirst) style();
  if (*type) {
    out += " t=\"";
    out += type;
    out += '"';
  }
  if (c.typeFirst) style();
  switch (c.kind) {
    case CellRec::Kind::Empty: out += "/>"; return;
    case CellRec::Kind::Number:
      out += "><v>";
      appendNumber(out, c.number);
      out += "</v></c>";
      return;
    case CellRec::Kind::Text:
      out += c.preserve ? "><is><t xml:space=\"preserve\">" : "><is><t>";
      appendEscaped(out, text, false);
      out += "</t></is></c>";
      return;
    case CellRec::Kind::Formula:
      out += "><f>";
      appendEscaped(out, text, false);
      out += "</f>";
      // A formula without a result gets no v element, leaving its value to the program that opens
      // the file.
      if (c.hasResult) {
        out += "<v>";
        if (c.resultKind == CellRec::Result::Number) appendNumber(out, c.number);
        else appendEscaped(out, *c.resultText, false);
        out += "</v>";
      }
      out += "</c>";
      return;
  }
}

}  // namespace

// Appends the rows to the last piece and starts new ones as it fills; the caller must supply at
// least one piece. Pieces are joined in order to give the sheet.
void WorkbookData::writeRows(std::vector<std::string>& pieces) const {
  AppendWriter writer(&pieces.back());
  for (const auto& [r, row] : rows) {
    // The size is tested between rows, so a row is not split across pieces. A piece can therefore
    // run past the limit, which is what the extra eighth of capacity is for.
    if (pieces.back().size() >= kPieceSize) {
      pieces.emplace_back().reserve(kPieceSize + kPieceSize / 8);
      // emplace_back can move the strings, so the writer's pointer, like the reference taken below
      // for each row, has to be set again.
      writer.out = &pieces.back();
    }
    std::string& out = pieces.back();
    out += "<row";
    bool inside = !row.cells.empty();
    if (!row.node) {
      out += " r=\"";
      appendInt(out, r);
      out += '"';
    } else {
      for (pugi::xml_attribute a = row.node.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        appendEscaped(out, a.value(), true);
        out += '"';
      }
      // A row with no cells may still hold other elements, and then needs an opening and a closing
      // tag instead of the short form.
      for (pugi::xml_node n = row.node.first_child(); n && !inside; n = n.next_sibling())
        if (std::strcmp(n.name(), "c") != 0) inside = true;
    }
    if (!inside) {
      out += "/>";
      continue;
    }
    out += '>';
    for (const CellRec& c : row.cells) {
      if (c.node) c.node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
      else appendCell(out, r, c, textOf(c));
    }
    // Elements other than cells follow after the cells. The c children are passed over because
    // row.cells has already covered them, including those whose content was changed.
    if (row.node)
      for (pugi::xml_node n = row.node.first_child(); n; n = n.next_sibling())
        if (std::strcmp(n.name(), "c") != 0) n.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    out += "</row>";
  }
}

std::vector<std::string> WorkbookData::sheetXml() {
  // With no rows there is nothing to splice in, and the document is complete as it stands.
  if (rows.empty()) return {detail::serialize(sheetDoc)};
  pugi::xml_node mark = sheetData.append_child(pugi::node_comment);
  mark.set_value(kRowsMark);
  std::string xml = detail::serialize(sheetDoc);
  // The marker is taken out again so that sheetDoc is unchanged and a later save starts clean.
  sheetData.remove_child(mark);
  const std::string written = std::string("<!--") + kRowsMark + "-->";
  const size_t at = xml.find(written);
  std::vector<std::string> pieces(1);
  pieces.back().reserve(std::min(at + rows.size() * 512, kPieceSize + kPieceSize / 8));
  pieces.back().append(xml, 0, at);
  writeRows(pieces);
  // The first piece begins with the XML before the marker and the last ends with the XML after it;
  // for a small sheet that is the same piece.
  pieces.back().append(xml, at + written.size());
  return pieces;
}

// The pointers returned refer to this object's own entries and are valid until that list changes,
// for example through another load() or buildPackage(). An unchanged sheet keeps the entry it
// already has.
std::vector<const ZipEntry*> WorkbookData::buildPackage() {
  if (sheetChanged) {
    // Cached results of the formulas, so readers that do not recalculate still show them.
    std::unordered_map<uint64_t, std::optional<Value>> memo;
    std::set<uint64_t> busy;
    // One budget and one memo serve the whole save, so a formula read by many others is computed
    // once. If the budget runs out, the remaining formulas go without a fresh result.
    evalBudget = kEvalBudget;
    // row by row, so a formula that uses the cell above finds it computed already
    for (auto& [r, row] : rows) {
      for (CellRec& rec : row.cells) {
        const uint64_t key = detail::cellKey(r, rec.column);
        if (!rec.node) {
          if (rec.kind != CellRec::Kind::Formula) continue;
          // The type of a formula's result is settled only now, so its attribute comes after the
          // style, as in the XML branch below, where t is removed and appended again.
          rec.typeFirst = false;
          if (keptHolds(rec)) {
            rec.hasResult = true;
            continue;
          }
          std::optional<Value> v = valueAt(r, rec.column, memo, busy);
          rec.hasResult = v.has_value();
          if (v) setResult(rec, *v);
          continue;
        }
        auto formula = formulaCells.find(key);
        if (formula == formulaCells.end()) continue;
        const bool ours = formula->second;
        std::optional<Value> v = valueAt(r, rec.column, memo, busy);
        pugi::xml_node cell = rec.node;
        if (!v && !ours) continue;  // a template formula beyond this layer keeps its cache
        cell.remove_child("v");
        cell.remove_attribute("t");
        // One of our own formulas without a result leaves here with its old v and t gone, so no
        // outdated value is shown beside the new formula.
        if (!v) continue;
        // The schema wants v directly after f, so it is inserted there and not appended.
        pugi::xml_node vn = cell.insert_child_after("v", cell.child("f"));
        switch (v->kind) {
          case Value::Kind::Number: vn.text().set(detail::numberText(v->number).c_str()); break;
          case Value::Kind::Text:
            cell.append_attribute("t") = "str";
            vn.text().set(detail::encodeEscapes(v->text).c_str());
            break;
          case Value::Kind::Error:
            cell.append_attribute("t") = "e";
            vn.text().set(v->text.c_str());
            break;
          default: vn.text().set("0"); break;
        }
      }
    }
    // The used range.
    int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    for (const auto& [r, row] : rows) {
      // Rows without cells, such as those that set just a height, do not widen the used range.
      // Zero can mean "not found yet" because rows and columns count from 1.
      if (row.cells.empty()) continue;
      if (r1 == 0) r1 = r;
      r2 = r;
      if (c1 == 0 || row.cells.front().column < c1) c1 = row.cells.front().column;
      c2 = std::max(c2, row.cells.back().column);
    }
    // Cells from B2 to D7 give "B2:D7", a single cell gives "B2", and a sheet without cells gives
    // "A1".
    std::string ref = r1 == 0 ? "A1" : detail::a1(r1, c1) + (r1 == r2 && c1 == c2 ? "" : ":" + detail::a1(r2, c2));
    pugi::xml_node dim = worksheet.child("dimension");
    if (!dim) {
      pugi::xml_node pr = worksheet.child("sheetPr");
      dim = pr ? worksheet.insert_child_after("dimension", pr) : worksheet.prepend_child("dimension");
    }
    if (!dim.attribute("ref")) dim.append_attribute("ref");
    dim.attribute("ref").set_value(ref.c_str());
    ZipEntry* sheet = entry(sheetPath);
    sheet->pieces = sheetXml();
    // The sheet's content now lives in pieces; the old bytes are dropped so that the entry does
    // not hold two versions.
    sheet->data.clear();
    sheetChanged = false;
  }

  // the reference count of the shared strings follows the cells written over
  if (droppedStringRefs > 0 && !sharedStringsPath.empty()) {
    if (ZipEntry* e = entry(sharedStringsPath)) {
      pugi::xml_document doc;
      detail::parseXml(e->data, doc, e->name);
      pugi::xml_attribute count = doc.child("sst").attribute("count");
      if (count) {
        // With a count of 10 and three shared-string cells overwritten, 7 is written; the result
        // does not go below 0. The counter is then reset so that a second save does not subtract
        // the same cells again.
        count.set_value(std::max(0LL, count.as_llong() - droppedStringRefs));
        e->data = detail::serialize(doc);
      }
    }
    droppedStringRefs = 0;
  }
  if (styles.changed() || stylesCreated) {
    // Adding an entry can reallocate the list, so pointers obtained from entry() before this line
    // must not be used after it.
    if (ZipEntry* e = entry(stylesPath)) e->data = detail::serialize(stylesDoc);
    else entries.push_back({stylesPath, detail::serialize(stylesDoc)});
  }

  // The package parts that make a template into a workbook and tell readers to recalculate.
  pugi::xml_node types = contentTypes.child("Types");
  std::string calcChainPath;
  pugi::xml_node relsRoot = workbookRels.child("Relationships");
  for (pugi::xml_node r = relsRoot.child("Relationship"); r;) {
    pugi::xml_node next = r.next_sibling("Relationship");
    // The calculation chain lists the cells that hold formulas. After edits it could name cells
    // that no longer have one, so its relationship, content type and part are all dropped;
    // spreadsheet programs rebuild it.
    if (endsWith(r.attribute("Type").value(), "/calcChain")) {
      calcChainPath = resolveTarget(folderOf(workbookPath), r.attribute("Target").value());
      relsRoot.remove_child(r);
    }
    r = next;
  }
  // Runs after the styles part was written above, because clearing stylesCreated is what stops a
  // second save from registering the part again.
  if (stylesCreated) {
    int n = 1;
    std::string id;
    auto used = [&](const std::string& candidate) {
      for (pugi::xml_node r = relsRoot.child("Relationship"); r; r = r.next_sibling("Relationship"))
        if (candidate == r.attribute("Id").value()) return true;
      return false;
    };
    // Counts up from rIdVt1 until no relationship uses the id, since ids must be unique within the
    // part.
    do id = "rIdVt" + std::to_string(n++); while (used(id));
    pugi::xml_node rel = relsRoot.append_child("Relationship");
    rel.append_attribute("Id") = id.c_str();
    rel.append_attribute("Type") = kStylesRel;
    // The target is relative to the workbook's folder, from which load() built the path:
    // "xl/styles.xml" becomes "styles.xml". The content type entry below needs the full path with
    // a leading slash instead.
    rel.append_attribute("Target") = stylesPath.substr(folderOf(workbookPath).size()).c_str();
    pugi::xml_node o = types.append_child("Override");
    o.append_attribute("PartName") = ("/" + stylesPath).c_str();
    o.append_attribute("ContentType") = kStylesType;
    stylesCreated = false;
  }
  for (pugi::xml_node o = types.child("Override"); o;) {
    // The next element is fetched first because this one may be removed.
    pugi::xml_node next = o.next_sibling("Override");
    std::string part = resolveTarget("", o.attribute("PartName").value());
    // Whatever was loaded, the result is declared an ordinary workbook; a template saved under its
    // own type would open as a new, unnamed document.
    if (part == workbookPath) o.attribute("ContentType").set_value(kSheetMainType);
    if (endsWith(o.attribute("ContentType").value(), "calcChain+xml") || (!calcChainPath.empty() && part == calcChainPath))
      types.remove_child(o);
    o = next;
  }
  // calcPr: after the elements that CT_Workbook puts before it.
  pugi::xml_node wbNode = workbookDoc.child("workbook");
  pugi::xml_node calcPr = wbNode.child("calcPr");
  if (!calcPr) {
    pugi::xml_node after;
    // The names run backwards from the nearest predecessor of calcPr, so it lands after the last
    // of them that exists.
    for (const char* name : {"definedNames", "externalReferences", "functionGroups", "sheets"})
      if ((after = wbNode.child(name))) break;
    calcPr = after ? wbNode.insert_child_after("calcPr", after) : wbNode.append_child("calcPr");
  }
  if (!calcPr.attribute("fullCalcOnLoad")) calcPr.append_attribute("fullCalcOnLoad");
  calcPr.attribute("fullCalcOnLoad").set_value("1");

  // These three parts are serialized after the edits above, so their entries carry the final
  // state.
  entry("[Content_Types].xml")->data = detail::serialize(contentTypes);
  entry(workbookRelsPath)->data = detail::serialize(workbookRels);
  entry(workbookPath)->data = detail::serialize(workbookDoc);

  // Erasing moves the entries behind the removed one, so this has to happen before pointers are
  // collected for the result.
  if (!calcChainPath.empty())
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const ZipEntry& e) { return e.name == calcChainPath; }),
                  entries.end());
  std::vector<const ZipEntry*> out;
  // [Content_Types].xml first, as readers that stream the package expect.
  out.push_back(entry("[Content_Types].xml"));
  for (const auto& e : entries) {
    if (e.name == "[Content_Types].xml") continue;
    out.push_back(&e);
  }
  return out;
}

}  // namespace workbook
