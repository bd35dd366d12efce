/*
 * Reads SQL as tokens and edits the original text by their offsets. analyse decides whether a
 * statement is a plain one-table select and notes where its parts lie; withRowid and
 * allRowsWithRowid cut the text there to insert the rowid column. They must therefore get the same
 * string that analyse saw. translateLike makes its own token list and changes only literals that
 * follow LIKE. Quoted text is one token and comments give none, so a keyword inside either has no
 * effect.
 */
#include "core/db/sql_text.h"

#include <vector>

namespace sqltext {
namespace {

enum class Tok { Word, String, Ident, Punct, Param };

struct Token {
  Tok kind;
  int begin;
  int end;
  int depth;  // parenthesis depth before the token
};

// Everything from 0x80 up counts, so an unquoted Cyrillic name stays one word. Digits count as
// well: 1.5 becomes Word, Punct, Word.
bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// Splits the text into tokens; comments and blanks are dropped. An unterminated literal or
// comment runs to the end of the text (the engine reports it).
std::vector<Token> tokenize(const QString& s) {
  std::vector<Token> out;
  const int n = s.size();
  int depth = 0;
  int i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      while (i < n && s[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const int close = s.indexOf(QLatin1String("*/"), i + 2);
      i = close < 0 ? n : close + 2;
    } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      const QChar closeCh = c == u'[' ? QChar(u']') : c;
      const int b = i++;
      while (i < n) {
        if (s[i] == closeCh) {
          // A doubled quote stands for itself inside the literal.
          if (closeCh != u']' && i + 1 < n && s[i + 1] == closeCh) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      out.push_back({c == u'\'' ? Tok::String : Tok::Ident, b, i, depth});
    } else if (c == u'?') {
      // Digits after the mark belong to the parameter, so ?12 is one token.
      const int b = i++;
      while (i < n && s[i].isDigit()) ++i;
      out.push_back({Tok::Param, b, i, depth});
    } else if (isWordChar(c)) {
      const int b = i;
      while (i < n && isWordChar(s[i])) ++i;
      out.push_back({Tok::Word, b, i, depth});
    } else {
      // The depth is stored before it changes: the three tokens of "(a)" get 0, 1 and 1. An
      // unmatched ")" leaves it at 0.
      out.push_back({Tok::Punct, i, i + 1, depth});
      if (c == u'(') ++depth;
      if (c == u')' && depth > 0) --depth;
      ++i;
    }
  }
  return out;
}

bool isWord(const QString& s, const Token& t, const char* word) {
  return t.kind == Tok::Word && QStringView(s).mid(t.begin, t.end - t.begin).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const QString& s, const Token& t, char ch) {
  return t.kind == Tok::Punct && s[t.begin] == QLatin1Char(ch);
}

// Strips the quotes or brackets of an identifier and halves doubled quotes, so "a""b" becomes a"b.
// Other tokens come back as written.
QString unquote(const QString& s, const Token& t) {
  QString text = s.mid(t.begin, t.end - t.begin);
  if (t.kind != Tok::Ident || text.size() < 2) return text;
  const QChar open = text[0];
  text = text.mid(1, text.size() - 2);
  if (open == u'"') text.replace(QLatin1String("\"\""), QLatin1String("\""));
  if (open == u'`') text.replace(QLatin1String("``"), QLatin1String("`"));
  return text;
}

bool isAnyWord(const QString& s, const Token& t, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (isWord(s, t, w)) return true;
  return false;
}

}  // namespace

Plain_Select analyse(const QString& sql, bool* trailingText) {
  Plain_Select info;
  if (trailingText) *trailingText = false;
  const std::vector<Token> all = tokenize(sql);
  // The first statement ends at the first top-level semicolon.
  std::size_t count = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].depth == 0 && isPunct(sql, all[i], ';')) {
      // In "SELECT 1;; SELECT 2" count becomes 2, and the second SELECT sets trailingText; extra
      // semicolons alone do not.
      count = i;
      for (std::size_t j = i; j < all.size(); ++j)
        if (!isPunct(sql, all[j], ';') && trailingText) *trailingText = true;
      break;
    }
  }
  if (count == 0) return info;
  // Set before the SELECT test, so other kinds of statement get their end too.
  info.end = all[count - 1].end;
  if (!isWord(sql, all[0], "SELECT")) return info;

  // Zero can mean "not found" because token 0 is SELECT.
  std::size_t from = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const Token& t = all[i];
    // Words in parentheses belong to subqueries or calls; their FROM or ORDER says nothing about
    // the outer select.
    if (t.depth != 0) continue;
    if (isAnyWord(sql, t, {"DISTINCT", "GROUP", "HAVING", "UNION", "INTERSECT", "EXCEPT", "JOIN",
                           "WINDOW", "VALUES", "WITH", "NATURAL", "CROSS"}))
      return info;
    if (isAnyWord(sql, t, {"ORDER", "LIMIT"})) info.ordered = true;
    if (from == 0 && isWord(sql, t, "FROM")) from = i;
  }
  if (from == 0 || from + 1 >= count) return info;

  // One table reference: name, or schema "." name, then an optional alias.
  std::size_t i = from + 1;
  auto isName = [&](std::size_t k) {
    return k < count && (all[k].kind == Tok::Word || all[k].kind == Tok::Ident);
  };
  // A subquery in place of a table begins with "(" and stops here.
  if (!isName(i)) return info;
  QString table = unquote(sql, all[i]);
  ++i;
  if (i < count && isPunct(sql, all[i], '.')) {
    if (!isName(i + 1)) return info;
    table = unquote(sql, all[i + 1]);
    i += 2;
  }
  if (i < count && isWord(sql, all[i], "AS")) {
    if (!isName(i + 1)) return info;
    i += 2;
  } else if (isName(i) && !isAnyWord(sql, all[i], {"WHERE", "ORDER", "LIMIT", "INDEXED", "NOT"})) {
    ++i;
  }
  // After the table and alias only these clauses may follow, so the comma in "FROM a, b" makes the
  // query not plain.
  if (i < count && !isAnyWord(sql, all[i], {"WHERE", "ORDER", "LIMIT"})) return info;
  info.plain = true;
  info.fromEnd = all[i - 1].end;
  info.fromBegin = all[from].begin;
  info.table = table;
  return info;
}

namespace {
QString rowidColumn() { return QStringLiteral(", rowid AS \"") + QLatin1String(kRowidAlias) + QStringLiteral("\" "); }
}  // namespace

// "SELECT a FROM t;" becomes SELECT a , rowid AS "__vt_rowid__" FROM t ORDER BY "__vt_rowid__".
// Cutting at info.end drops the semicolon, which would otherwise stand before the added ORDER BY.
QString withRowid(const QString& sql, const Plain_Select& info) {
  if (!info.plain) return {};
  QString out = sql.left(info.fromBegin);
  out += rowidColumn();
  out += QStringView(sql).mid(info.fromBegin, info.end - info.fromBegin);
  // Whole-table record sets come back in the order rows were added.
  if (!info.ordered) out += QStringLiteral(" ORDER BY \"") + QLatin1String(kRowidAlias) + '"';
  return out;
}

QString allRowsWithRowid(const QString& sql, const Plain_Select& info) {
  if (!info.plain) return {};
  QString out = sql.left(info.fromBegin);
  out += rowidColumn();
  // Stopping at fromEnd drops WHERE, ORDER BY and LIMIT but keeps the alias, which the select list
  // may use.
  out += QStringView(sql).mid(info.fromBegin, info.fromEnd - info.fromBegin);
  return out;
}

QString translateLike(const QString& sql) {
  if (!sql.contains(QLatin1String("like"), Qt::CaseInsensitive)) return sql;
  const std::vector<Token> all = tokenize(sql);
  QString out;
  int copied = 0;
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    if (!isWord(sql, all[i], "LIKE") || all[i + 1].kind != Tok::String) continue;
    const Token& lit = all[i + 1];
    QString text = sql.mid(lit.begin, lit.end - lit.begin);
    if (!text.contains(u'*') && !text.contains(u'?')) continue;
    // 'a*b?' becomes 'a%b_'. Each replacement is one character for one, so the literal keeps its
    // length.
    text.replace(u'*', u'%');
    text.replace(u'?', u'_');
    out += QStringView(sql).mid(copied, lit.begin - copied);
    out += text;
    copied = lit.end;
  }
  // A replaced literal cannot end at offset 0, so zero means nothing was changed.
  if (copied == 0) return sql;
  out += QStringView(sql).mid(copied);
  return out;
}

}  // namespace sqltext
