#pragma once
// A small evaluator of A1 formulas, enough to give written formulas a cached result:
// numbers, string literals, cell references, + - * / ^ % &, parentheses, SUM, MIN, MAX, ROUND, ABS.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace workbook::detail {

struct Value {
  enum class Kind { Empty, Number, Text, Error } kind = Kind::Empty;
  double number = 0;
  std::string text;  // the text, or the error code such as "#DIV/0!"

  static Value num(double v) { Value x; x.kind = Kind::Number; x.number = v; return x; }
  static Value str(std::string s) { Value x; x.kind = Kind::Text; x.text = std::move(s); return x; }
  static Value err(const char* code) { Value x; x.kind = Kind::Error; x.text = code; return x; }
};

// The value of a cell of the same sheet; std::nullopt when it is not known (the formula then
// gets no cached result).
using CellLookup = std::function<std::optional<Value>(int row, int column)>;

// The result of a formula (without the leading "="), or std::nullopt when this evaluator cannot
// compute it (unknown functions, other sheets, unknown cells).
std::optional<Value> evaluate(std::string_view formula, const CellLookup& lookup);

}  // namespace workbook::detail
