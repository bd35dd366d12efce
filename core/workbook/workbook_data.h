#pragma once
// The inside of a workbook: its package parts and the parsed parts the layer edits.
#include <pugixml.hpp>

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/workbook/formula_eval.h"
#include "core/workbook/styles.h"
#include "core/workbook/workbook.h"
#include "core/workbook/zip_io.h"

namespace workbook {

struct ColumnStyle {
  int min, max, style;
};

// A cell of the active sheet.
struct CellRec {
  // A cell read from the template, kept as its XML (in WorkbookData::templateRows) and edited
  // there, so that what this layer does not know of it stays as it was. Null for the cells this
  // layer made, which are kept as the fields below and written straight into the sheet part.
  pugi::xml_node node;
  double number = 0;   // a number, or the numeric result of a formula
  uint64_t stamp = 0;  // WorkbookData::clock when its value was last written
  // The cached result of a formula as last saved when it is a text or an error code (escaped).
  std::unique_ptr<std::string> resultText;
  int column = 0;
  int style = 0;  // the format index s; 0 writes none
  // The text, or the A1 formula, as the part holds it (escaped), in WorkbookData::texts.
  uint32_t textAt = 0, textSize = 0;
  // A formula written here keeps the result computed then with the cells it read (in
  // WorkbookData::keptReads): it holds while none of them has been written since, so the save
  // need not parse and compute it again.
  uint32_t readsAt = 0;
  uint8_t readCount = 0;
  bool kept = false;
  enum class Kind : uint8_t { Empty, Number, Text, Formula } kind = Kind::Empty;
  bool typeFirst = false;  // t was added before s: attributes keep the order they were added in
  bool preserve = false;   // the text has outer spaces or a line break (xml:space)
  bool hasResult = false;  // a result was saved
  enum class Result : uint8_t { Number, Text, Error } resultKind = Result::Number;
};

struct RowRec {
  pugi::xml_node node;         // the template's row element (its cells and the rest); null for rows made here
  std::vector<CellRec> cells;  // by column
};

struct WorkbookData {
  std::vector<detail::ZipEntry> entries;  // the package, in stored order
  std::string workbookPath, workbookRelsPath, sheetPath, stylesPath;
  pugi::xml_document contentTypes, workbookDoc, workbookRels, sheetDoc, stylesDoc;
  bool stylesCreated = false;
  std::vector<std::string> sharedStrings;
  std::string sharedStringsPath;
  long droppedStringRefs = 0;  // cells that referred to a shared string and were written over
  detail::StyleBook styles;
  QString sheetName;

  pugi::xml_node worksheet, sheetData;
  // The rows of the sheet part: the template's rows are moved out of sheetDoc into their own
  // document, and every row is written straight from here when the sheet is saved.
  pugi::xml_document templateRows;
  std::map<int, RowRec> rows;
  std::vector<RowRec*> rowIndex;  // rows by number, for the look-ups of every cell written
  size_t rowWidth = 0;   // the cells of the row that grew last
  size_t widestRow = 0;  // the cells of the widest row
  int widestColumn = 0;  // the last column of any cell held
  RowRec* rowAt(int row) const;
  RowRec& addRow(int row, pugi::xml_node node);
  // The template's cells holding a formula of their own text; true for those this layer wrote
  // (a cell this layer made is a formula by its kind).
  std::map<uint64_t, bool> formulaCells;
  std::vector<ColumnStyle> columnStyles;
  bool columnStylesValid = false;
  bool sheetChanged = false;
  static constexpr long kEvalBudget = 10'000'000;  // cell look-ups per evaluation run
  static constexpr size_t kMaxEvalDepth = 200;     // formulas waiting on other formulas
  long evalBudget = kEvalBudget;
  uint64_t clock = 0;  // counts the values written
  static constexpr int kMaxKeptReads = 4;  // a formula reading more is computed at save
  std::vector<uint64_t> keptReads;
  // The texts and formulas of the cells made here, one after another: no allocation per cell.
  std::string texts;
  std::string_view textOf(const CellRec& cell) const { return std::string_view(texts).substr(cell.textAt, cell.textSize); }
  void setTextOf(CellRec& cell, const std::string& text);

  std::optional<Range> selection;
  QString kind = QStringLiteral("Книга");
  QString subject;
  QString savedPath;
  bool modified = true;

  // Loading (throws VtError with the reason; the caller adds which file).
  void load(std::vector<detail::ZipEntry> package);

  // Cells. A reference into a row stays good until another cell of that row is made.
  const CellRec* findCell(int row, int column) const;
  CellRec* findCell(int row, int column) {
    return const_cast<CellRec*>(static_cast<const WorkbookData*>(this)->findCell(row, column));
  }
  CellRec& ensureCell(int row, int column);
  int cellStyle(const CellRec& cell) const;
  void setCellStyle(CellRec& cell, int xf);
  void clearValue(CellRec& cell, uint64_t key);
  // Values; each clears what the cell held.
  void putText(CellRec& cell, uint64_t key, const std::string& utf8);
  void putNumber(CellRec& cell, uint64_t key, double value);
  void putFormula(CellRec& cell, uint64_t key, const std::string& a1);
  bool isFormula(const CellRec& cell, uint64_t key) const {
    return cell.node ? formulaCells.count(key) > 0 : cell.kind == CellRec::Kind::Formula;
  }
  bool isEmpty(const CellRec& cell) const;
  bool isNumber(const CellRec& cell) const;
  std::string_view formulaText(const CellRec& cell) const;  // as the part holds it (escaped)
  void unshareFormula(pugi::xml_node master, uint64_t key);
  detail::Value rawValue(const CellRec* cell) const;
  std::optional<detail::Value> valueAt(int row, int column,
                                       std::unordered_map<uint64_t, std::optional<detail::Value>>& memo,
                                       std::set<uint64_t>& busy);
  std::optional<detail::Value> evaluateCell(uint64_t key);
  void keepResult(CellRec& cell, uint64_t key);
  bool keptHolds(const CellRec& cell);
  bool keptHolds(const CellRec& cell, int& steps);
  static detail::Value keptValue(const CellRec& cell);
  static void setResult(CellRec& cell, const detail::Value& v);
  void touch() { sheetChanged = true; modified = true; }

  // Columns.
  pugi::xml_node colsNode(bool create);
  pugi::xml_node isolateColumn(int column);
  int columnStyle(int column);

  // Saving.
  std::vector<const detail::ZipEntry*> buildPackage();
  std::vector<std::string> sheetXml();
  void writeRows(std::vector<std::string>& pieces) const;

  detail::ZipEntry* entry(const std::string& name);
};

}  // namespace workbook
