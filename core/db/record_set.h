#pragma once
// The in-memory record set of one connection: every row of a query is read at once, so counts
// are exact and moves are free. Values are kept compactly (one text buffer per record set) and
// turned into Variants only when a field is read.
#include "core/util/variant.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace dbimpl {

struct Cell {
  union {
    double num;
    uint64_t off;
  };
  uint32_t len = 0;
  uint8_t kind = 0;  // 0 Null, 1 number, 2 text
};

struct Column {
  QString name;
  QString origin;          // the table column it reads, empty for an expression
  bool numeric = false;    // a text written here is converted to a number
  bool integer = false;    // ... and rounded to a whole number
  bool firstOfName = true; // no column before it has the same name
};

struct Record_Set {
  std::vector<Column> cols;
  QHash<QString, int> index;  // first column of each name
  mutable int hint = 0;       // callers read fields in the same order row after row
  std::vector<Cell> cells;    // rows * cols.size()
  std::string text;           // the bytes of every text cell
  std::vector<int64_t> rowids;  // editable record sets only
  int64_t rows = 0;

  bool editable = false;
  QString dbName;  // schema of the table ("main", or an attached one)
  QString table;
  QString sql;     // the statement for searches (with the hidden rowid column when editable)
  std::vector<Variant> params;

  int64_t pos = 0;       // -1 before the first record, rows beyond the last
  bool deleted = false;  // the current record was deleted; pos is the row that followed it

  enum class Mode { None, Edit, Add } mode = Mode::None;
  std::vector<Variant> buffer;
  std::vector<char> dirty;

  int64_t absolutePosition() const { return (deleted || pos < 0 || pos >= rows) ? -1 : pos; }
  bool hasCurrent() const { return absolutePosition() >= 0; }
  int columnOf(const QString& name) const;
  Variant value(int64_t row, int col) const;
  // Appends the first cols.size() columns of the statement's current row.
  void appendRow(sqlite3_stmt* st);
  // Replaces the values of one row by the statement's current row.
  void replaceRow(int64_t row, sqlite3_stmt* st);
  // A key that equals for equal rows (the in-memory form and a statement row).
  std::string rowKey(int64_t row) const;
  static std::string stmtRowKey(sqlite3_stmt* st, int count);
  void cancelEdit() {
    mode = Mode::None;
    buffer.clear();
    dirty.clear();
  }
};

}  // namespace dbimpl
