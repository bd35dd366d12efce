// Which query texts give an editable record set, and the LIKE pattern translation.
#include "core/db/sql_text.h"

#include <gtest/gtest.h>

namespace {

// A query counts as plain when its outermost level reads one named table without a join, DISTINCT,
// GROUP BY or UNION. The same keywords inside parentheses, string literals or comments must not
// disqualify it, so a plain text search for them would fail here.
TEST(SqlText, PlainSelectsOfOneTable) {
  struct Case {
    const char* sql;
    bool plain;
    // True for LIMIT as well as ORDER BY: withRowid adds its own ORDER BY to an unordered query,
    // and SQL does not accept one after LIMIT.
    bool ordered;
  };
  const Case cases[] = {
      {"SELECT * FROM dt010", true, false},
      {"select Код, Имя from \"dt010\" where Код = ?", true, false},
      {"SELECT * FROM prod.\"dt010\" AS p WHERE p.l72 = 1 ORDER BY Имя", true, true},
      {"SELECT * FROM [Base_ID] b LIMIT 3", true, true},
      {"SELECT * FROM t WHERE a IN (SELECT x FROM u JOIN v ON 1) ;", true, false},
      {"SELECT * FROM t WHERE name = 'a JOIN b GROUP BY c'", true, false},
      {"SELECT * FROM t -- GROUP BY x\n", true, false},
      {"SELECT (SELECT max(x) FROM u) AS m FROM t", true, false},
      {"SELECT * FROM a, b", false, false},
      {"SELECT * FROM a JOIN b ON a.x = b.x", false, false},
      {"SELECT * FROM a LEFT JOIN b ON 1", false, false},
      {"SELECT l1 FROM t GROUP BY l1", false, false},
      {"SELECT DISTINCT l1 FROM t", false, false},
      {"SELECT 1 UNION SELECT 2", false, false},
      {"SELECT * FROM (SELECT * FROM t)", false, false},
      {"WITH x AS (SELECT 1) SELECT * FROM x", false, false},
      {"SELECT 1", false, false},
      {"DELETE FROM t", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    const auto info = sqltext::analyse(QString::fromUtf8(c.sql));
    EXPECT_EQ(info.plain, c.plain) << c.sql;
    // For queries that are not plain the ordered column of the table is not checked.
    if (c.plain) {
      EXPECT_EQ(info.ordered, c.ordered) << c.sql;
    }
  }
}

TEST(SqlText, TableNameIsUnquoted) {
  EXPECT_EQ(sqltext::analyse("SELECT * FROM dt010").table, "dt010");
  // The schema prefix and the alias are dropped, and a doubled quote inside the quoted name
  // becomes one.
  EXPECT_EQ(sqltext::analyse("SELECT * FROM prod.\"dt\"\"010\" p").table, "dt\"010");
  EXPECT_EQ(sqltext::analyse("SELECT * FROM [Реестр Калькуляций]").table, "Реестр Калькуляций");
}

TEST(SqlText, TrailingStatementsAreNoticed) {
  // Shared by the four calls: the last check, coming after a true result, also proves that analyse
  // resets the flag to false.
  bool trailing = false;
  sqltext::analyse("SELECT * FROM t;", &trailing);
  EXPECT_FALSE(trailing);
  sqltext::analyse("SELECT * FROM t; -- done\n;", &trailing);
  EXPECT_FALSE(trailing);
  sqltext::analyse("SELECT * FROM t; DROP TABLE t", &trailing);
  EXPECT_TRUE(trailing);
  sqltext::analyse("SELECT * FROM t WHERE a = ';DROP'", &trailing);
  EXPECT_FALSE(trailing);
}

TEST(SqlText, RowidIsAddedFirstAndOrdersWholeTables) {
  const QString sql = "SELECT * FROM t WHERE a = 1;";
  EXPECT_EQ(sqltext::withRowid(sql, sqltext::analyse(sql)),
            "SELECT * , rowid AS \"__vt_rowid__\" FROM t WHERE a = 1 ORDER BY \"__vt_rowid__\"");
  // ORDER BY 2 counts columns, so rowid has to follow the query's own columns; placed in front, it
  // would make 2 mean a instead of b.
  const QString ordered = "SELECT a, b FROM t ORDER BY 2";
  EXPECT_EQ(sqltext::withRowid(ordered, sqltext::analyse(ordered)),
            "SELECT a, b , rowid AS \"__vt_rowid__\" FROM t ORDER BY 2");
  EXPECT_TRUE(sqltext::withRowid("SELECT 1", sqltext::analyse("SELECT 1")).isEmpty());
  // For searches: the select list and the table, without the query's own filter and order.
  const QString filtered = "SELECT l1 AS n FROM \"t\" p WHERE l2 = ? ORDER BY l1 LIMIT 3";
  // Dropping WHERE also drops its ? parameter, so the result needs no bound value. The alias p
  // stays.
  EXPECT_EQ(sqltext::allRowsWithRowid(filtered, sqltext::analyse(filtered)),
            "SELECT l1 AS n , rowid AS \"__vt_rowid__\" FROM \"t\" p");
}

TEST(SqlText, LikePatterns) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Wildcards change only in a literal that follows the LIKE keyword: * becomes % and ? becomes _.
  // A bare ? is a parameter and stays, and a doubled apostrophe does not end the literal.
  const Case cases[] = {
      {"SELECT l1 FROM t WHERE l15 LIKE '*bld*' ORDER BY l1", "SELECT l1 FROM t WHERE l15 LIKE '%bld%' ORDER BY l1"},
      {"SELECT * FROM t WHERE l15 like 'pro*' AND l1 = '*'", "SELECT * FROM t WHERE l15 like 'pro%' AND l1 = '*'"},
      {"SELECT * FROM t WHERE a NOT LIKE 'x?y'", "SELECT * FROM t WHERE a NOT LIKE 'x_y'"},
      {"SELECT * FROM t WHERE a LIKE ?", "SELECT * FROM t WHERE a LIKE ?"},
      {"SELECT * FROM t WHERE a LIKE '%it''s*'", "SELECT * FROM t WHERE a LIKE '%it''s%'"},
      {"SELECT * FROM \"LIKE\" WHERE b = 'LIKE ''*'''", "SELECT * FROM \"LIKE\" WHERE b = 'LIKE ''*'''"},
  };
  for (const Case& c : cases) EXPECT_EQ(sqltext::translateLike(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

}  // namespace
