/*
 * Turns cell positions into A1 text and back, and rewrites the references inside whole formulas.
 * Both formula rewriters walk the text once from left to right: quoted runs are copied as they
 * are, a reference that stands alone is replaced, and the rest passes through copyToken. All A1
 * text is read by scanA1, behind parseA1 and shiftA1, and both rewriters write their results with
 * a1.
 */
#include "core/workbook/cell_ref.h"

#include <cctype>
#include <charconv>

#include "core/util/error.h"

namespace workbook::detail {

namespace {
// Bytes from 0x80 up are parts of multibyte UTF-8 characters; counting them as word characters
// keeps a Cyrillic name in one piece, so no reference is found inside it.
bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}
}  // namespace

std::string columnLetters(int column) {
  if (column < 1 || column > kMaxColumns) return {};
  std::string s;
  while (column > 0) {
    // There is no zero digit, hence the minus 1 here and below: 28 gives remainder 1 (B) and
    // leaves 1, which gives A, so "AB".
    int rem = (column - 1) % 26;
    s.insert(s.begin(), static_cast<char>('A' + rem));
    column = (column - 1) / 26;
  }
  return s;
}

int columnNumber(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char c : letters) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u < 'A' || u > 'Z') return 0;
    n = n * 26 + (u - 'A' + 1);
  }
  // XFD is 24*676 + 6*26 + 4 = 16384, the last column; XFE gives 16385 and so 0.
  return n <= kMaxColumns ? n : 0;
}

// Does not look at what follows the reference: "A1B" returns 2, so callers check the next
// character themselves. ref is written only on success.
size_t scanA1(std::string_view t, CellRef& ref) {
  size_t i = 0;
  CellRef r;
  if (i < t.size() && t[i] == '$') { r.absColumn = true; ++i; }
  size_t ls = i;
  while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])) && i - ls < 4) ++i;
  // The loop above takes up to four letters, so a word too long for a column is refused here
  // instead of being cut to three.
  if (i == ls || i - ls > 3) return 0;
  r.column = columnNumber(t.substr(ls, i - ls));
  if (r.column == 0) return 0;
  if (i < t.size() && t[i] == '$') { r.absRow = true; ++i; }
  size_t ds = i;
  long long row = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && i - ds < 8) {
    row = row * 10 + (t[i] - '0');
    ++i;
  }
  if (i == ds || t[ds] == '0' || row > kMaxRows) return 0;
  r.row = static_cast<int>(row);
  ref = r;
  return i;
}

bool parseA1(std::string_view text, CellRef& ref) {
  CellRef r;
  size_t n = scanA1(text, r);
  // The test for 0 matters for an empty text, where n equals the size.
  if (n == 0 || n != text.size()) return false;
  ref = r;
  return true;
}

void appendA1(std::string& out, int row, int column) {
  // Letters come out last first and are added in reverse. The column is not checked here; one
  // within the sheet needs three letters at most.
  char letters[4];
  int n = 0;
  while (column > 0 && n < 4) {
    letters[n++] = static_cast<char>('A' + (column - 1) % 26);
    column = (column - 1) / 26;
  }
  while (n > 0) out += letters[--n];
  char digits[12];
  auto r = std::to_chars(digits, digits + sizeof digits, row);
  out.append(digits, r.ptr);
}

std::string a1(int row, int column, bool absRow, bool absColumn) {
  std::string s;
  if (absColumn) s += '$';
  s += columnLetters(column);
  if (absRow) s += '$';
  s += std::to_string(row);
  return s;
}

namespace {
// One part of an R1C1 reference after "R" or "C": "", "[n]" (relative) or "n" (absolute).
bool scanPart(std::string_view t, size_t& i, bool& absolute, long long& value) {
  // With nothing after the letter these values stand, a relative offset of 0, so RC means the
  // formula's own cell.
  absolute = false;
  value = 0;
  if (i < t.size() && t[i] == '[') {
    size_t j = i + 1;
    bool neg = false;
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) { neg = t[j] == '-'; ++j; }
    size_t ds = j;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])) && j - ds < 8) {
      value = value * 10 + (t[j] - '0');
      ++j;
    }
    // i has not moved yet, so after a failure the caller can still copy the text unchanged.
    if (j == ds || j >= t.size() || t[j] != ']') return false;
    if (neg) value = -value;
    i = j + 1;
    return true;
  }
  size_t ds = i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && i - ds < 8) {
    value = value * 10 + (t[i] - '0');
    ++i;
  }
  if (i > ds) absolute = true;
  return true;
}
// Copies a quoted run starting at f[i] (a string literal or a quoted sheet name; a doubled quote
// stays inside) and returns the position after it.
size_t copyQuoted(std::string_view f, size_t i, std::string& out) {
  const char q = f[i];
  size_t j = i + 1;
  while (j < f.size()) {
    if (f[j] == q) {
      if (j + 1 < f.size() && f[j + 1] == q) { j += 2; continue; }
      break;
    }
    ++j;
  }
  // An unclosed quote runs to the end of the text; the min keeps the position inside it.
  j = std::min(j + 1, f.size());
  out.append(f.substr(i, j - i));
  return j;
}

// Copies one identifier, or one other character, unchanged and returns the position after it.
size_t copyToken(std::string_view f, size_t i, std::string& out) {
  if (!isWordChar(f[i])) {
    out += f[i];
    return i + 1;
  }
  size_t j = i;
  while (j < f.size() && isWordChar(f[j])) ++j;
  out.append(f.substr(i, j - i));
  return j;
}
}  // namespace

std::string r1c1ToA1(std::string_view f, int row, int column) {
  std::string out;
  out.reserve(f.size() + 8);
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c == '"') {  // string literal, "" inside is a quote
      i = copyQuoted(f, i, out);
      continue;
    }
    if (c == '\'') {  // quoted sheet name
      // A doubled apostrophe needs no special case: it ends one run and starts the next, and both
      // are copied.
      size_t j = f.find('\'', i + 1);
      j = j == std::string_view::npos ? f.size() : j + 1;
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    bool boundary = i == 0 || !(isWordChar(f[i - 1]) || f[i - 1] == '$');
    if ((c == 'R' || c == 'r') && boundary) {
      size_t j = i + 1;
      bool absR, absC;
      long long vr, vc;
      if (scanPart(f, j, absR, vr) && j < f.size() && (f[j] == 'C' || f[j] == 'c')) {
        ++j;
        if (scanPart(f, j, absC, vc) && (j >= f.size() || !(isWordChar(f[j]) || f[j] == '(' || f[j] == '$'))) {
          // In cell C5 (row 5, column 3) R[-1]C becomes C4 and R2C[1] becomes D$2.
          long long r = absR ? vr : row + vr;
          long long col = absC ? vc : column + vc;
          if (r < 1 || r > kMaxRows || col < 1 || col > kMaxColumns)
            throw VtError(QStringLiteral("Ссылка формулы выходит за пределы листа: ") +
                          QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size())));
          out += a1(static_cast<int>(r), static_cast<int>(col), absR, absC);
          i = j;
          continue;
        }
      }
    }
    i = copyToken(f, i, out);
  }
  return out;
}

std::string shiftA1(std::string_view f, int rows, int columns) {
  std::string out;
  out.reserve(f.size() + 8);
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c == '"' || c == '\'') {  // string literal or quoted sheet name
      i = copyQuoted(f, i, out);
      continue;
    }
    bool boundary = i == 0 || !isWordChar(f[i - 1]);
    if (boundary && (c == '$' || std::isalpha(static_cast<unsigned char>(c)))) {
      CellRef ref;
      size_t n = scanA1(f.substr(i), ref);
      size_t after = i + n;
      // Without the test for "(" the function name in LOG10(A1) would be moved, as LOG10 is also a
      // valid cell.
      if (n > 0 && (after >= f.size() || !(isWordChar(f[after]) || f[after] == '('))) {
        // Only parts without "$" move, in 64 bits so that the sum cannot overflow: A1+$B$2 moved
        // by (1, 1) gives B2+$B$2.
        long long r = ref.absRow ? ref.row : static_cast<long long>(ref.row) + rows;
        long long col = ref.absColumn ? ref.column : static_cast<long long>(ref.column) + columns;
        if (r < 1 || r > kMaxRows || col < 1 || col > kMaxColumns) out += "#REF!";
        else out += a1(static_cast<int>(r), static_cast<int>(col), ref.absRow, ref.absColumn);
        i = after;
        continue;
      }
    }
    i = copyToken(f, i, out);
  }
  return out;
}

}  // namespace workbook::detail
