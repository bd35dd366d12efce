/*
 * Computes a formula in one recursive descent over its text, without building a tree: each
 * precedence level calls the next tighter one, from concat down to primary. Failure takes two
 * forms. A spreadsheet error such as #DIV/0! travels as a Value through the operators, while
 * whatever cannot be computed here throws Unknown, which evaluate turns into std::nullopt. Cell
 * contents come from the lookup callback.
 */
#include "core/workbook/formula_eval.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/workbook/cell_ref.h"

namespace workbook::detail {

namespace {

struct Unknown {};  // thrown inside: the formula cannot be computed here

// Cap on the cells one range argument may cover, since each of them costs a lookup.
constexpr long kMaxRangeCells = 200000;
// Parentheses, signs and function calls inside each other, counted over all the formulas that
// wait on one another: a cell's formula is parsed inside the parse of the formula that uses it,
// so only a count over the whole chain keeps the stack bounded.
constexpr int kMaxNesting = 600;
constexpr size_t kMaxFormulaLength = 8192;

// Kept outside the parser because parsers nested through the lookup must share one count; each
// thread has its own.
thread_local int t_nesting = 0;

// Keeps the recursion of the parser bounded whatever the formulas hold.
class Nest {
 public:
  Nest() {
    if (++t_nesting > kMaxNesting) {
      // A destructor does not run when its constructor throws, so the count is taken back by hand.
      --t_nesting;
      throw Unknown{};
    }
  }
  ~Nest() { --t_nesting; }
  Nest(const Nest&) = delete;
  Nest& operator=(const Nest&) = delete;
};

class Parser {
 public:
  // Both the text and the lookup are held without a copy, so they must outlive the parser.
  Parser(std::string_view text, const CellLookup& lookup) : t_(text), lookup_(lookup) {}

  Value run() {
    Value v = concat();
    skip();
    // Text left over means the grammar stopped early, as at the "=" of "A1=2".
    if (i_ != t_.size()) throw Unknown{};
    return v;
  }

 private:
  std::string_view t_;
  size_t i_ = 0;
  const CellLookup& lookup_;

  void skip() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }
  bool eat(char c) {
    // Blanks stay consumed even when the character does not match.
    skip();
    if (i_ < t_.size() && t_[i_] == c) { ++i_; return true; }
    return false;
  }

  static bool isError(const Value& v) { return v.kind == Value::Kind::Error; }

  static Value toNumber(const Value& v) {
    switch (v.kind) {
      case Value::Kind::Empty: return Value::num(0);
      case Value::Kind::Number: return v;
      case Value::Kind::Error: return v;
      case Value::Kind::Text: {
        double d = 0;
        const char* b = v.text.data();
        const char* e = b + v.text.size();
        auto r = std::from_chars(b, e, d);
        // The whole text must be a number with a decimal point: "1,5" and "12 " give #VALUE!. An
        // empty text does too, although an empty cell counts as 0.
        if (v.text.empty() || r.ec != std::errc() || r.ptr != e) return Value::err("#VALUE!");
        return Value::num(d);
      }
    }
    return Value::err("#VALUE!");
  }
  static Value checked(double d) { return std::isfinite(d) ? Value::num(d) : Value::err("#NUM!"); }

  Value concat() {
    Value a = additive();
    while (eat('&')) {
      Value b = additive();
      // The right operand is parsed even after an error, to move the cursor past it; the leftmost
      // error is the one kept.
      if (isError(a)) continue;
      if (isError(b)) { a = b; continue; }
      a = Value::str(asText(a) + asText(b));
    }
    return a;
  }
  static std::string asText(const Value& v) {
    if (v.kind == Value::Kind::Text) return v.text;
    if (v.kind == Value::Kind::Empty) return {};
    throw Unknown{};  // number to text follows the reader's locale: leave it to the reader
  }

  Value additive() {
    Value a = term();
    // Looping instead of recursing groups from the left: 7-2-1 is (7-2)-1 = 4.
    for (;;) {
      if (eat('+')) a = arith(a, term(), '+');
      else if (eat('-')) a = arith(a, term(), '-');
      else return a;
    }
  }
  Value term() {
    Value a = power();
    for (;;) {
      if (eat('*')) a = arith(a, power(), '*');
      else if (eat('/')) a = arith(a, power(), '/');
      else return a;
    }
  }
  Value power() {
    // The operands are unary, so a sign binds tighter than the power, as in spreadsheets: -2^2 is
    // 4. Chains group from the left: 2^3^2 is 8^2 = 64.
    Value a = unary();
    while (eat('^')) a = arith(a, unary(), '^');
    return a;
  }
  Value arith(const Value& x, const Value& y, char op) {
    Value a = toNumber(x), b = toNumber(y);
    if (isError(a)) return a;
    if (isError(b)) return b;
    switch (op) {
      case '+': return checked(a.number + b.number);
      case '-': return checked(a.number - b.number);
      case '*': return checked(a.number * b.number);
      case '/': return b.number == 0 ? Value::err("#DIV/0!") : checked(a.number / b.number);
      default: return checked(std::pow(a.number, b.number));
    }
  }
  Value unary() {
    Nest nest;
    if (eat('-')) {
      Value v = toNumber(unary());
      return isError(v) ? v : Value::num(-v.number);
    }
    if (eat('+')) return unary();
    Value v = primary();
    // Percent signs may repeat: 50%% is 0.5 and then 0.005.
    while (eat('%')) {
      v = toNumber(v);
      if (!isError(v)) v = Value::num(v.number / 100);
    }
    return v;
  }

  struct Area {
    int r1, c1, r2, c2;
  };

  // A reference or a range at the cursor; false when there is none.
  bool area(Area& a) {
    skip();
    CellRef first;
    size_t n = scanA1(t_.substr(i_), first);
    if (n == 0) return false;
    size_t after = i_ + n;
    // Such a character after the match means a longer name, a function or a sheet, as in "Q1!A1".
    // The cursor stays before it so that primary can try it as a name.
    if (after < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[after])) || t_[after] == '(' ||
                              t_[after] == '_' || t_[after] == '!'))
      return false;
    i_ = after;
    a = {first.row, first.column, first.row, first.column};
    if (i_ < t_.size() && t_[i_] == ':') {
      CellRef second;
      size_t m = scanA1(t_.substr(i_ + 1), second);
      if (m == 0) throw Unknown{};
      i_ += 1 + m;
      // The corners may come in any order: "B3:A1" becomes rows 1 to 3 and columns 1 to 2.
      a = {std::min(first.row, second.row), std::min(first.column, second.column),
           std::max(first.row, second.row), std::max(first.column, second.column)};
    }
    return true;
  }

  Value cellValue(int r, int c) {
    auto v = lookup_(r, c);
    // One unknown cell makes the whole formula unknown, rather than counting as zero.
    if (!v) throw Unknown{};
    return *v;
  }

  Value primary() {
    // unary counts as well, so each level of parentheses adds two and about 300 of them reach the
    // limit.
    Nest nest;
    skip();
    if (i_ >= t_.size()) throw Unknown{};
    char c = t_[i_];
    if (c == '(') {
      ++i_;
      Value v = concat();
      if (!eat(')')) throw Unknown{};
      return v;
    }
    if (c == '"') {
      std::string s;
      ++i_;
      for (;;) {
        if (i_ >= t_.size()) throw Unknown{};
        if (t_[i_] == '"') {
          if (i_ + 1 < t_.size() && t_[i_ + 1] == '"') { s += '"'; i_ += 2; continue; }
          ++i_;
          break;
        }
        s += t_[i_++];
      }
      return Value::str(std::move(s));
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      // The scan accepts any mix of digits and points and leaves the judgement to from_chars,
      // which stops at the second point of "1.2.3", giving Unknown.
      size_t s = i_;
      while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.')) ++i_;
      if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
        ++i_;
        if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
        while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
      }
      double d = 0;
      auto r = std::from_chars(t_.data() + s, t_.data() + i_, d);
      if (r.ec != std::errc() || r.ptr != t_.data() + i_) throw Unknown{};
      return Value::num(d);
    }
    // References are tried before names because both can begin with a letter.
    Area a;
    if (area(a)) {
      if (a.r1 != a.r2 || a.c1 != a.c2) throw Unknown{};  // a range outside a function
      return cellValue(a.r1, a.c1);
    }
    if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t s = i_;
      while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.')) ++i_;
      std::string name(t_.substr(s, i_ - s));
      for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (!eat('(')) throw Unknown{};
      return function(name);
    }
    throw Unknown{};
  }

  // Arguments of SUM-like functions: numbers from ranges (texts and blanks skipped) and values.
  std::vector<double> numberArgs(Value& error) {
    std::vector<double> out;
    if (eat(')')) return out;
    for (;;) {
      // area moves the cursor, so the start is saved: in "A1+1" it takes A1, meets "+", and the
      // argument has to be parsed again as an expression.
      size_t save = i_;
      Area a;
      bool isArea = area(a);
      skip();
      // A lone cell counts as a range here, so a text in it is skipped; inside an expression such
      // as "A1+0" the same text is converted and may give #VALUE!.
      if (isArea && (i_ >= t_.size() || t_[i_] == ',' || t_[i_] == ';' || t_[i_] == ')')) {
        long cells = static_cast<long>(a.r2 - a.r1 + 1) * (a.c2 - a.c1 + 1);
        if (cells > kMaxRangeCells) throw Unknown{};
        for (int r = a.r1; r <= a.r2; ++r)
          for (int c = a.c1; c <= a.c2; ++c) {
            Value v = cellValue(r, c);
            if (v.kind == Value::Kind::Number) out.push_back(v.number);
            else if (v.kind == Value::Kind::Error && error.kind != Value::Kind::Error) error = v;
          }
      } else {
        i_ = save;
        Value v = toNumber(concat());
        if (isError(v)) { if (!isError(error)) error = v; }
        else out.push_back(v.number);
      }
      if (eat(',') || eat(';')) continue;
      if (eat(')')) return out;
      throw Unknown{};
    }
  }

  Value function(const std::string& name) {
    if (name == "SUM" || name == "MIN" || name == "MAX") {
      Value error;
      std::vector<double> xs = numberArgs(error);
      if (isError(error)) return error;
      if (name == "SUM") {
        double s = 0;
        for (double x : xs) s += x;
        return checked(s);
      }
      // With no numbers at all, MIN and MAX give 0; this also guards xs[0].
      if (xs.empty()) return Value::num(0);
      double m = xs[0];
      for (double x : xs) m = name == "MIN" ? std::min(m, x) : std::max(m, x);
      return Value::num(m);
    }
    if (name == "ROUND" || name == "ABS") {
      Value x = toNumber(concat());
      Value digits = Value::num(0);
      if (name == "ROUND") {
        if (!(eat(',') || eat(';'))) throw Unknown{};
        digits = toNumber(concat());
      }
      if (!eat(')')) throw Unknown{};
      if (isError(x)) return x;
      if (isError(digits)) return digits;
      if (name == "ABS") return Value::num(std::fabs(x.number));
      // The digits are cut toward zero and may be negative: ROUND(1234,-2) scales by 0.01 to
      // 12.34, rounds to 12 and divides back to 1200.
      double p = std::pow(10.0, std::trunc(digits.number));
      double scaled = x.number * p;
      // half away from zero, as the spreadsheet rounds
      double r = std::round(scaled) / p;
      return checked(r);
    }
    throw Unknown{};
  }
};

}  // namespace

std::optional<Value> evaluate(std::string_view formula, const CellLookup& lookup) {
  if (formula.size() > kMaxFormulaLength) return std::nullopt;
  try {
    Parser p(formula, lookup);
    return p.run();
  } catch (const Unknown&) {
    // Unwinding has already run the Nest destructors, so the nesting count is back where it was.
    // Exceptions of other types thrown by the lookup pass through.
    return std::nullopt;
  }
}

}  // namespace workbook::detail
