#pragma once
// A light reading of SQL texts for the access layer: which queries give an editable record set,
// and the Jet wildcards of LIKE patterns. Not a parser: whatever it cannot classify is treated as
// a read-only query and handed to the engine unchanged.
#include <QString>

namespace sqltext {

// The hidden first column that carries each row's rowid in an editable record set.
inline const char* kRowidAlias = "__vt_rowid__";

struct Plain_Select {
  bool plain = false;      // SELECT ... FROM one table [WHERE] [ORDER BY] [LIMIT], no join/group
  bool ordered = false;    // has its own ORDER BY or LIMIT at the top level
  int fromBegin = 0;       // offset of the FROM keyword
  int end = 0;             // offset past the last token (trailing ";" and comments dropped)
  QString table;           // the table named after FROM, unquoted
  int fromEnd = 0;         // offset past the table reference (and its alias)
};

// Classifies one statement. trailingText is set when something other than blanks, comments and
// semicolons follows the first statement.
Plain_Select analyse(const QString& sql, bool* trailingText = nullptr);

// The statement text with rowid as its hidden last column (so ordinals of ORDER BY keep their
// meaning) and, when it has no order of its own, in rowid order; empty when the statement is
// not a plain select.
QString withRowid(const QString& sql, const Plain_Select& info);

// The select list and table reference alone, with the rowid last: every row of the table, in no
// particular order; empty when the statement is not a plain select.
QString allRowsWithRowid(const QString& sql, const Plain_Select& info);

// Jet patterns written as literals right after LIKE: "*" becomes "%" and "?" becomes "_".
// Everything else, bound patterns included, is left as it is.
QString translateLike(const QString& sql);

}  // namespace sqltext
