// Addresses, R1C1 conversion and the cached-result evaluator.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/util/error.h"
#include "core/workbook/cell_ref.h"
#include "core/workbook/formula_eval.h"

using namespace workbook::detail;

TEST(CellRef, ColumnLettersBothWays) {
  // Letters count in base 26 without a zero: ZZ is 26 * 26 + 26 = 702, and AAA follows. XFD is 24
  // * 676 + 6 * 26 + 4 = 16384, the last column.
  const std::pair<int, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"},
                                               {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const auto& [n, s] : cases) {
    EXPECT_EQ(columnLetters(n), s);
    EXPECT_EQ(columnNumber(s), n) << s;
  }
  // Out of range gives empty text one way and 0 the other, with no exception.
  EXPECT_EQ(columnLetters(0), "");
  EXPECT_EQ(columnLetters(16385), "");
  for (const char* bad : {"", "XFE", "AAAA", "A1", "Ж"}) EXPECT_EQ(columnNumber(bad), 0) << bad;
  EXPECT_EQ(columnNumber("xfd"), 16384);
}

TEST(CellRef, ParsesA1InAnyCaseWithOrWithoutDollars) {
  struct Case { const char* text; int row, col; bool absRow, absCol; };
  const Case good[] = {{"A1", 1, 1, false, false}, {"l3", 3, 12, false, false}, {"$L$3", 3, 12, true, true},
                       {"$a5", 5, 1, false, true}, {"B$8", 8, 2, true, false}, {"XFD1048576", 1048576, 16384, false, false}};
  for (const Case& c : good) {
    CellRef r;
    ASSERT_TRUE(parseA1(c.text, r)) << c.text;
    EXPECT_EQ(r.row, c.row) << c.text;
    EXPECT_EQ(r.column, c.col) << c.text;
    EXPECT_EQ(r.absRow, c.absRow) << c.text;
    EXPECT_EQ(r.absColumn, c.absCol) << c.text;
  }
  // Rows have no leading zero and run from 1 to 1048576, so "A0", "A01" and "A1048577" all fail,
  // as does a column past XFD.
  for (const char* bad : {"", "A", "1", "A0", "A01", "XFE1", "A1048577", "A1B", "$$A1", "A 1", "1A", "A-1"}) {
    CellRef r;
    EXPECT_FALSE(parseA1(bad, r)) << bad;
  }
}

TEST(CellRef, ConvertsR1C1RelativeToTheCell) {
  struct Case { const char* r1c1; int row, col; const char* a1; };
  // Numbers in brackets are offsets from the cell, bare ones are absolute and get dollars. For row
  // 10, column 8, RC[-5] is column 3, so C10.
  const Case cases[] = {
      {"=RC[-5]*(100+RC[-1])/100", 10, 8, "=C10*(100+G10)/100"},
      {"=RC[-2]*(100+RC[-1])/100", 10, 10, "=H10*(100+I10)/100"},
      {"=RC[-4]*(100+RC[-1])/100", 12, 12, "=H12*(100+K12)/100"},
      {"=R1C1+R[1]C[1]+rc", 5, 5, "=$A$1+F6+E5"},
      {"=SUM(R[-3]C:R[-1]C)", 4, 2, "=SUM(B1:B3)"},
      {"=ROUND(RC[-1],2)", 2, 3, "=ROUND(B2,2)"},            // ROUND is a name, not a reference
      {"=\"RC[-1]\"&RC[-1]", 1, 2, "=\"RC[-1]\"&A1"},        // text inside quotes stays
      {"=R2C3", 1, 1, "=$C$2"},
  };
  for (const Case& c : cases) EXPECT_EQ(r1c1ToA1(c.r1c1, c.row, c.col), c.a1) << c.r1c1;
  // Column 3 - 9 = -6 is off the sheet, and so is row 1 - 1 = 0 below; both throw instead of
  // giving a wrong address.
  EXPECT_THROW(r1c1ToA1("=RC[-9]", 1, 3), VtError);
  EXPECT_THROW(r1c1ToA1("=R[-1]C", 1, 3), VtError);
}

TEST(CellRef, ShiftsRelativeReferencesAsCopyingDoes) {
  struct Case { const char* in; int rows, cols; const char* out; };
  // Parts with a dollar stay put: two rows down, $C3 becomes $C5 but $C$3 does not move. Function
  // names, quoted text and sheet names that look like addresses are left alone. A reference pushed
  // off the sheet becomes #REF! in the text and does not throw.
  const Case cases[] = {{"A1*2", 1, 0, "A2*2"},
                        {"SUM(A1:B2)+$C$3+C$3+$C3", 2, 1, "SUM(B3:C4)+$C$3+D$3+$C5"},
                        {"LOG10(A1)&\"A1\"", 0, 1, "LOG10(B1)&\"A1\""},
                        {"'Лист A1'!A1", 1, 1, "'Лист A1'!B2"},
                        {"A1-B1", 0, -1, "#REF!-A1"}};
  for (const Case& c : cases) EXPECT_EQ(shiftA1(c.in, c.rows, c.cols), c.out) << c.in;
}

TEST(FormulaEval, ComputesWhatTheExportsWrite) {
  std::map<std::pair<int, int>, Value> sheet = {
      {{10, 3}, Value::num(12.5)}, {{10, 7}, Value::num(20)}, {{1, 1}, Value::num(1)},
      {{2, 1}, Value::num(2)},     {{3, 1}, Value::str("x")}, {{4, 1}, Value::num(4)}};
  // A cell that is not in the map is known to be empty, which is not the same as nullopt, an
  // unknown value.
  CellLookup lookup = [&](int r, int c) -> std::optional<Value> {
    auto it = sheet.find({r, c});
    return it == sheet.end() ? Value{} : it->second;
  };
  struct Case { const char* f; double expect; };
  // Signs bind tighter than powers, so -2^2 is 4, and powers run from left to right, so 2^3^2 is
  // 8^2 = 64. SUM(A1:A4) skips the text in A3: 1 + 2 + 4 = 7. The empty Z99 counts as 0.
  const Case numbers[] = {{"C10*(100+G10)/100", 15},   {"1+2*3", 7},       {"(1+2)*3", 9},
                          {"-2^2", 4},                 {"2^3^2", 64},      {"50%", 0.5},
                          {"SUM(A1:A4)", 7},           {"SUM(A1,A2,10)", 13}, {"sum(a1:a2)*2", 6},
                          {"Z99+1", 1},                {"ROUND(2.345,2)", 2.35}, {"MAX(A1:A4)", 4},
                          {"1e3/4", 250}};
  for (const Case& c : numbers) {
    auto v = evaluate(c.f, lookup);
    ASSERT_TRUE(v && v->kind == Value::Kind::Number) << c.f;
    EXPECT_NEAR(v->number, c.expect, 1e-12) << c.f;
  }
  auto text = evaluate("\"2/3\"", lookup);
  ASSERT_TRUE(text && text->kind == Value::Kind::Text);
  EXPECT_EQ(text->text, "2/3");
  auto quoted = evaluate("\"a\"\"b\"&\"c\"", lookup);
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->text, "a\"bc");
  // A1 is 1, so the divisor is 0. The error is a result in its own right and can be stored, unlike
  // nullopt.
  auto div0 = evaluate("1/(A1-1)", lookup);
  ASSERT_TRUE(div0 && div0->kind == Value::Kind::Error);
  EXPECT_EQ(div0->text, "#DIV/0!");
  // The text that SUM skips is an error when it is used directly in arithmetic.
  auto textMath = evaluate("A3*2", lookup);
  ASSERT_TRUE(textMath && textMath->kind == Value::Kind::Error);
  // beyond the evaluator: no cached result rather than a wrong one
  for (const char* f : {"VLOOKUP(1,A1:B2,2)", "Sheet2!A1", "A1&1", "1+", "(1", "A:A", "SUM(A1:A4"})
    EXPECT_FALSE(evaluate(f, lookup).has_value()) << f;
  // formulas of outside files can nest without end: beyond the bounds, no result and no crash
  for (const std::string& deep : {std::string(100000, '(') + "1" + std::string(100000, ')'),
                                  std::string(100000, '-') + "1", "1" + std::string(9000, '+') + "1"})
    EXPECT_FALSE(evaluate(deep, lookup).has_value());
  // The nesting bound must leave room for ordinary formulas; thirty brackets still work.
  EXPECT_TRUE(evaluate(std::string(30, '(') + "1" + std::string(30, ')'), lookup).has_value());
  // One unknown cell leaves the whole formula without a result, since counting it as 0 would give
  // a wrong number.
  CellLookup unknown = [](int, int) -> std::optional<Value> { return std::nullopt; };
  EXPECT_FALSE(evaluate("A1+1", unknown).has_value());
}
