#pragma once
// The inside of a workbook: its package parts and the parsed parts the layer edits.
#include <pugixml.hpp>

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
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
  std::map<int, pugi::xml_node> rows;
  std::unordered_map<uint64_t, pugi::xml_node> cells;
  // Cells holding a formula of their own text; true for those this layer wrote.
  std::map<uint64_t, bool> formulaCells;
  std::vector<ColumnStyle> columnStyles;
  bool columnStylesValid = false;
  bool sheetChanged = false;
  static constexpr long kEvalBudget = 10'000'000;  // cell look-ups per evaluation run
  static constexpr size_t kMaxEvalDepth = 200;     // formulas waiting on other formulas
  long evalBudget = kEvalBudget;

  std::optional<Range> selection;
  QString kind = QStringLiteral("Книга");
  QString subject;
  QString savedPath;
  bool modified = true;

  // Loading (throws VtError with the reason; the caller adds which file).
  void load(std::vector<detail::ZipEntry> package);

  // Cells.
  pugi::xml_node findCell(int row, int column) const;
  pugi::xml_node ensureCell(int row, int column);
  int cellStyle(pugi::xml_node cell) const;
  void setCellStyle(pugi::xml_node cell, int xf);
  void clearValue(pugi::xml_node cell, uint64_t key);
  void unshareFormula(pugi::xml_node master, uint64_t key);
  detail::Value rawValue(pugi::xml_node cell) const;
  std::optional<detail::Value> valueAt(int row, int column,
                                       std::unordered_map<uint64_t, std::optional<detail::Value>>& memo,
                                       std::set<uint64_t>& busy);
  std::optional<detail::Value> evaluateCell(uint64_t key);
  void touch() { sheetChanged = true; modified = true; }

  // Columns.
  pugi::xml_node colsNode(bool create);
  pugi::xml_node isolateColumn(int column);
  int columnStyle(int column);

  // Saving.
  std::vector<const detail::ZipEntry*> buildPackage();

  detail::ZipEntry* entry(const std::string& name);
};

}  // namespace workbook
