/*
 * Turns SQLite rows into compact cells and back into Variants or comparison keys. appendRow and
 * replaceRow go through readCell, which stores numbers in the cell and text in the shared buffer,
 * and value rebuilds a Variant from them. rowKey and stmtRowKey feed the same appendKey, so a row
 * in memory can be matched with a row of a running statement. Cells lie row after row, so the
 * number of columns must stay fixed once rows are held.
 */
#include "core/db/record_set.h"

#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace dbimpl {
namespace {

Cell readCell(sqlite3_stmt* st, int i, std::string& text) {
  Cell c;
  c.off = 0;
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      c.kind = 1;
      // Integers and floats both become doubles, so 1 and 1.0 give equal values and equal keys.
      c.num = static_cast<double>(sqlite3_column_int64(st, i));
      break;
    case SQLITE_FLOAT:
      // A file can hold an infinity; it reads as no value, so it never reaches a sum or a cell.
      c.num = sqlite3_column_double(st, i);
      c.kind = std::isfinite(c.num) ? 1 : 0;
      break;
    case SQLITE_NULL:
      c.kind = 0;
      break;
    default: {
      // Blobs come here too and are read as text. The text call must precede the byte count, which
      // then measures the UTF-8 form.
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      const int n = sqlite3_column_bytes(st, i);
      c.kind = 2;
      // An offset stays good when the buffer grows and moves; a pointer would not.
      c.off = text.size();
      c.len = static_cast<uint32_t>(n);
      if (n > 0) text.append(p, static_cast<std::size_t>(n));
      break;
    }
  }
  return c;
}

void appendKey(std::string& key, uint8_t kind, double num, const char* p, std::size_t n) {
  key.push_back(static_cast<char>('0' + kind));
  if (kind == 1) {
    char b[sizeof(double)];
    std::memcpy(b, &num, sizeof b);
    key.append(b, sizeof b);
  } else if (kind == 2) {
    // The length prefix keeps neighbouring texts apart: without it "ab", "c" and "a", "bc" could
    // give the same bytes.
    const auto len = static_cast<uint32_t>(n);
    char b[sizeof len];
    std::memcpy(b, &len, sizeof b);
    key.append(b, sizeof b);
    key.append(p, n);
  }
}

}  // namespace

int Record_Set::columnOf(const QString& name) const {
  const int n = static_cast<int>(cols.size());
  if (n == 0) return -1;
  const QString& guess = cols[static_cast<std::size_t>(hint < n ? hint : 0)].name;
  // The hint is taken only for the first column of a name, so duplicates resolve as they do
  // through the index.
  if (hint < n && cols[static_cast<std::size_t>(hint)].firstOfName && guess.size() == name.size() &&
      std::memcmp(guess.constData(), name.constData(), static_cast<std::size_t>(name.size()) * sizeof(QChar)) == 0) {
    const int found = hint;
    hint = found + 1 < n ? found + 1 : 0;
    return found;
  }
  const auto it = index.constFind(name);
  if (it != index.constEnd()) {
    hint = it.value() + 1 < n ? it.value() + 1 : 0;
    return it.value();
  }
  // An unnamed expression is read the way Jet named it: Expr1000, Expr1001, ...
  if (name.startsWith(QLatin1String("Expr"))) {
    bool ok = false;
    const int n = QStringView(name).mid(4).toInt(&ok);
    if (ok && n >= 1000) {
      // Only columns without an origin are counted: Expr1001 gives k = 1, which passes the first
      // expression and returns the second.
      int k = n - 1000;
      for (int i = 0; i < static_cast<int>(cols.size()); ++i)
        if (cols[i].origin.isEmpty() && k-- == 0) return i;
    }
  }
  // Jet found fields whatever their case ("имя2" is Имя2, "EDI" is EdI); an
  // exact name always wins, so only a name that matches nothing exactly gets here.
  for (int i = 0; i < n; ++i)
    if (cols[static_cast<std::size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

Variant Record_Set::value(int64_t row, int col) const {
  // Both indexes must be in range. With 3 columns, row 2 and column 1 is cell 2 * 3 + 1 = 7.
  const Cell& c = cells[static_cast<std::size_t>(row) * cols.size() + static_cast<std::size_t>(col)];
  switch (c.kind) {
    case 1:
      return Variant(c.num);
    case 2:
      return Variant(QString::fromUtf8(text.data() + c.off, static_cast<qsizetype>(c.len)));
    default:
      return Variant::null();
  }
}

void Record_Set::appendRow(sqlite3_stmt* st) {
  const int n = static_cast<int>(cols.size());
  for (int i = 0; i < n; ++i) cells.push_back(readCell(st, i, text));
  ++rows;
}

void Record_Set::replaceRow(int64_t row, sqlite3_stmt* st) {
  const int n = static_cast<int>(cols.size());
  // The old bytes stay in the buffer unused; edits are rare next to reads.
  for (int i = 0; i < n; ++i)
    cells[static_cast<std::size_t>(row) * cols.size() + static_cast<std::size_t>(i)] = readCell(st, i, text);
}

std::string Record_Set::rowKey(int64_t row) const {
  std::string key;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const Cell& c = cells[static_cast<std::size_t>(row) * cols.size() + i];
    appendKey(key, c.kind, c.kind == 1 ? c.num : 0, c.kind == 2 ? text.data() + c.off : nullptr,
              c.kind == 2 ? c.len : 0);
  }
  return key;
}

std::string Record_Set::stmtRowKey(sqlite3_stmt* st, int count) {
  std::string key;
  std::string scratch;
  for (int i = 0; i < count; ++i) {
    // Clearing for each column puts its text at offset 0, so scratch.data() is where the cell
    // begins.
    scratch.clear();
    const Cell c = readCell(st, i, scratch);
    appendKey(key, c.kind, c.kind == 1 ? c.num : 0, scratch.data(), c.kind == 2 ? c.len : 0);
  }
  return key;
}

}  // namespace dbimpl
