#pragma once
// A1 and R1C1 cell references of a worksheet, on UTF-8 text.
#include <cstdint>
#include <string>
#include <string_view>

namespace workbook::detail {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

inline bool validCell(int row, int column) {
  return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
}
inline uint64_t cellKey(int row, int column) {
  return (static_cast<uint64_t>(row) << 15) | static_cast<uint64_t>(column);
}
inline int keyRow(uint64_t key) { return static_cast<int>(key >> 15); }
inline int keyColumn(uint64_t key) { return static_cast<int>(key & 0x7FFF); }

std::string columnLetters(int column);  // 1 -> "A", 28 -> "AB"; "" outside the sheet
int columnNumber(std::string_view letters);  // any case; 0 when not a column of the sheet

struct CellRef {
  int row = 0;
  int column = 0;
  bool absRow = false;
  bool absColumn = false;
};
// The whole text is one A1 reference (any case, "$" allowed): true and ref filled.
bool parseA1(std::string_view text, CellRef& ref);
// Reads an A1 reference at the start of text; returns its length, 0 when there is none.
size_t scanA1(std::string_view text, CellRef& ref);
std::string a1(int row, int column, bool absRow = false, bool absColumn = false);
void appendA1(std::string& out, int row, int column);  // a1(row, column) added to out

// Converts the R1C1 references of a formula to A1 for the cell (row, column). Text inside
// string literals stays. Throws VtError when a reference falls outside the sheet.
std::string r1c1ToA1(std::string_view formula, int row, int column);

// Moves the relative A1 references of a formula by (rows, columns), as copying the formula does;
// a reference moved off the sheet becomes #REF!.
std::string shiftA1(std::string_view formula, int rows, int columns);

}  // namespace workbook::detail
