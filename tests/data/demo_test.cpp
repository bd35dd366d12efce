// The demo content: the folder the build makes, and the consistency of its products, prices and
// recipes, as the costing and the nutrient totals read them.
#include "core/config/config.h"
#include "core/db/db.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

using db_fixture::queryRows;

namespace {

struct Demo {
  QString calc, prod, dish;
};

// Builds the three bases anew in a folder of their own on every call, so a test may change them
// without touching another.
Demo makeDemo() {
  const QString dir = testing_env::newSubDir("demo");
  db_fixture::makeDemoBases(dir);
  return {dir + "/DB/db101.mdb", dir + "/DB/db011.MDB", dir + "/DB/bl_base.mdb"};
}

// Quotes a name for use as an SQL identifier. Inner quotes are doubled: a"b becomes "a""b".
QString q(const QString& ident) { return '"' + QString(ident).replace('"', "\"\"") + '"'; }

// Every recipe row of every base, with the base's table name in front: table, l1 .. l28.
QList<QStringList> recipeRows(const Demo& d) {
  QList<QStringList> all;
  for (const QStringList& base : queryRows(d.dish, "SELECT BD_Table FROM Base_ID ORDER BY rowid")) {
    QStringList cols;
    for (int i = 1; i <= 28; ++i) cols << QString("l%1").arg(i);
    // The loop takes each row by value because it is changed in the next step.
    for (QStringList row :
         queryRows(d.dish, "SELECT " + cols.join(", ") + " FROM " + q(base[0]) + " ORDER BY rowid")) {
      // With the table name in front, the position in the list equals the column number: row[15]
      // is l15.
      row.prepend(base[0]);
      all << row;
    }
  }
  return all;
}

// Column lN of a row of recipeRows.
const QString& col(const QStringList& row, int n) { return row[n]; }

// Accepts "12" and "12.5", but not "12,5", ".5" or "-1". Amounts must be plain digits with a
// decimal point.
const QRegularExpression kNumber(R"(^\d+(\.\d+)?$)");

bool isDecimalText(const QString& s) { return kNumber.match(s).hasMatch(); }

}  // namespace

TEST(DemoFolder, OpensWithEveryTableAndMatchesTheSources) {
  // Work on a copy: the build's folder is the program's, not the test's.
  const QString dir = testing_env::newSubDir("built");
  // Lays out a complete data folder first. Its three files are then exchanged for the built ones.
  db_fixture::makeBases(dir);
  const Demo fromSources = makeDemo();
  for (const char* file : {"db101.mdb", "db011.MDB", "bl_base.mdb"}) {
    const QString built = testing_env::demoBasesDir() + "/" + file;
    ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
    // QFile::copy does not overwrite an existing file, so the old one has to go first.
    QFile::remove(dir + "/DB/" + file);
    ASSERT_TRUE(QFile::copy(built, dir + "/DB/" + file));
  }
  // Connects only after the exchange, so that the built files are the ones opened.
  db_fixture::connectAll();
  struct Case {
    const char* conn;
    QStringList tables;
  };
  const Case cases[] = {
      {Conn_Calc, {"dt101", "dt102", "dt103", "dt104", "dt105", "Menu", "Реестр_Калькуляций"}},
      {Conn_Prod, {"dt010"}},
      {Conn_Dish, {"Base_ID", "bl_osn", "bl_diet"}},
  };
  for (const Case& c : cases) {
    // The table check looks in the selected base, so the selection comes before the inner loop.
    DB_Select(c.conn);
    for (const QString& t : c.tables) EXPECT_TRUE(tbExist(t)) << t.toStdString();
  }
  // The built files hold what the SQL sources hold now (the build has rebuilt them).
  const QStringList counts{
      "SELECT (SELECT COUNT(*) FROM dt101) || '/' || (SELECT COUNT(*) FROM dt102) || '/' || "
      "(SELECT COUNT(*) FROM dt103) || '/' || (SELECT COUNT(*) FROM dt105)",
      "SELECT COUNT(*) || '/' || SUM(Код) FROM dt010",
      "SELECT (SELECT COUNT(*) FROM bl_osn) || '/' || (SELECT COUNT(*) FROM bl_diet)"};
  // These two lists and the queries above run in the same order: costing, products, dishes. Each
  // query joins its figures into one text such as "3/40", so a single comparison covers several
  // tables. The sum of product codes also catches a changed code where the number of rows is the
  // same.
  const QString built[] = {dir + "/DB/db101.mdb", dir + "/DB/db011.MDB", dir + "/DB/bl_base.mdb"};
  const QString src[] = {fromSources.calc, fromSources.prod, fromSources.dish};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(queryRows(built[i], counts[i]), queryRows(src[i], counts[i])) << counts[i].toStdString();
}

TEST(DemoData, UnitsSalePointsAndSuppliers) {
  const Demo d = makeDemo();
  // Koef reads as units per gram: 0.001 for a kilogram, and 0.02 for a piece, which makes a piece
  // 50 g.
  const QList<QStringList> units{{"1", "г", "1.0"}, {"2", "кг", "0.001"}, {"3", "л", "0.001"},
                                 {"4", "шт", "0.02"}};
  EXPECT_EQ(queryRows(d.calc, "SELECT ID, Pref, Koef FROM dt105 ORDER BY ID"), units);
  EXPECT_EQ(queryRows(d.calc, "SELECT COUNT(*) FROM dt103")[0][0], "3");
  const auto suppliers = queryRows(d.calc, "SELECT ID FROM dt101 ORDER BY ID");
  EXPECT_GE(suppliers.size(), 3);
  EXPECT_LE(suppliers.size(), 4);
  EXPECT_EQ(suppliers[0][0], "1");
  // A supplier row added with only the product and supplier 1 shows in the price grid's join.
  db_fixture::execSql(d.calc, "INSERT INTO dt102 (KodProd, ID_Sel) VALUES (999, 1);");
  // The insert names no unit, so the row passes the join on EdI only if that column's default is
  // an existing unit.
  EXPECT_EQ(queryRows(d.calc, "SELECT COUNT(*) FROM dt102 P JOIN dt101 S ON S.ID = P.ID_Sel "
                              "JOIN dt105 U ON U.ID = P.EdI WHERE P.KodProd = 999")[0][0],
            "1");
}

TEST(DemoData, EveryProductHasOnePricedSupplierRowAndValidMarkups) {
  const Demo d = makeDemo();
  const auto products = queryRows(d.prod, "SELECT Код FROM dt010 ORDER BY Код");
  EXPECT_GE(products.size(), 35);
  QSet<QString> codes;
  for (const auto& p : products) codes << p[0];

  // One supplier row per product, so the line pricing (any supplier) finds exactly one.
  const auto priced = queryRows(
      d.calc,
      "SELECT P.KodProd, COUNT(*), MIN(P.Price) FROM dt102 P JOIN dt101 S ON S.ID = P.ID_Sel "
      "JOIN dt105 U ON U.ID = P.EdI WHERE P.ID_Sel > 0 GROUP BY P.KodProd");
  // The inner joins above drop price rows whose supplier or unit does not exist. A product priced
  // only by such rows would be missing from this set.
  QSet<QString> pricedCodes;
  for (const auto& r : priced) {
    pricedCodes << r[0];
    EXPECT_EQ(r[1], "1") << "product " << r[0].toStdString();
    EXPECT_GT(r[2].toDouble(), 0) << "product " << r[0].toStdString();
  }
  // Equal sets show both that no product lacks a price and that no price belongs to an unknown
  // product.
  EXPECT_EQ(pricedCodes, codes);

  // Markup rows: an existing sale point and product, at most one per pair, no supplier set.
  const auto markups = queryRows(
      d.calc, "SELECT KodProd, ID_Real, COUNT(*), MAX(ID_Sel IS NOT NULL), MIN(Date) FROM dt102 "
              "WHERE ID_Real IS NOT NULL GROUP BY KodProd, ID_Real");
  EXPECT_GE(markups.size(), 5);
  const QSet<QString> realIds{"1", "2", "3"};
  for (const auto& m : markups) {
    EXPECT_TRUE(codes.contains(m[0])) << m[0].toStdString();
    EXPECT_TRUE(realIds.contains(m[1])) << m[1].toStdString();
    EXPECT_EQ(m[2], "1");
    // The maximum of a yes/no test over the group: "0" means that none of its rows names a
    // supplier.
    EXPECT_EQ(m[3], "0");
    EXPECT_TRUE(QRegularExpression(R"(^\d\d\.\d\d\.\d{4}$)").match(m[4]).hasMatch());
  }
}

TEST(DemoData, SeasonalAndOrdinaryLossValues) {
  const Demo d = makeDemo();
  // The query gives 28 columns: 0 to 3 are these, 4 to 15 the variant names and 16 to 27 the loss
  // values. Missing values come as empty text or 0, so the checks below need no separate null
  // case.
  QStringList cols{"Код", "Имя", "COALESCE(l72, 0)", "Out"};
  for (int i = 1; i <= 12; ++i) cols << QString("COALESCE(Список%1, '')").arg(i);
  for (int i = 1; i <= 12; ++i) cols << QString("COALESCE(Потери%1, '')").arg(i);
  int seasonal = 0;
  for (const auto& p : queryRows(d.prod, "SELECT " + cols.join(", ") + " FROM dt010")) {
    const double out = p[3].toDouble();
    EXPECT_TRUE(out > 0 && out <= 100) << p[1].toStdString();
    // A seasonal product needs a value above 0 and up to 100 for each of the twelve months. For
    // the others the twelve places hold named variants, and only the used ones need a value.
    if (p[2] == "1") {
      ++seasonal;
      for (int m = 0; m < 12; ++m) {
        const double v = p[16 + m].toDouble();
        EXPECT_TRUE(v > 0 && v <= 100) << p[1].toStdString() << " month " << m + 1;
      }
    } else {
      // Named variants without gaps, each with its value.
      bool gap = false;
      for (int i = 0; i < 12; ++i) {
        const bool used = !p[4 + i].isEmpty();
        EXPECT_FALSE(used && gap) << p[1].toStdString();
        // Once an empty place is met, gap stays true. With places used, used, empty, used, the
        // fourth one fails the check above.
        gap = gap || !used;
        if (used) {
          EXPECT_FALSE(p[16 + i].isEmpty()) << p[1].toStdString();
        }
      }
    }
  }
  // Without a minimum the seasonal branch could go untested if the data had no such product.
  EXPECT_GE(seasonal, 3);
  for (const char* root : {"Картофель", "Морковь", "Свёкла"})
    EXPECT_EQ(queryRows(d.prod, QString("SELECT l72 FROM dt010 WHERE Имя = '%1'").arg(root)),
              QList<QStringList>{{"1"}})
        << root;
}

TEST(DemoData, RecipeRowsNameExistingProductsWithTheirNames) {
  const Demo d = makeDemo();
  // Maps a product code to its two names, which each recipe row repeats in l20 and l21.
  QHash<QString, QPair<QString, QString>> names;
  for (const auto& p : queryRows(d.prod, "SELECT Код, Имя, Имя2 FROM dt010"))
    names[p[0]] = {p[1], p[2]};
  int productRows = 0;
  for (const QStringList& r : recipeRows(d)) {
    // Only product rows carry a product code and masses. Dish and semi-finished rows are checked
    // as part of the tree test.
    if (!col(r, 15).startsWith("pro")) continue;
    ++productRows;
    const std::string where = (col(r, 1) + " / " + col(r, 15)).toStdString();
    // Stops here for an unknown code, because looking it up with [] below would add an empty entry
    // and report misleading name differences.
    ASSERT_TRUE(names.contains(col(r, 14))) << where << " code " << col(r, 14).toStdString();
    EXPECT_EQ(col(r, 20), names[col(r, 14)].first) << where;
    EXPECT_EQ(col(r, 21), names[col(r, 14)].second) << where;
    // Masses with a decimal point; netto never above brutto.
    ASSERT_TRUE(isDecimalText(col(r, 17)) && isDecimalText(col(r, 18))) << where;
    // Netto above zero and not above brutto also means that brutto is above zero.
    EXPECT_GT(col(r, 18).toDouble(), 0) << where;
    EXPECT_LE(col(r, 18).toDouble(), col(r, 17).toDouble()) << where;
  }
  // Shows that the loop really met product rows. With empty recipe tables every check in it would
  // be skipped.
  EXPECT_GT(productRows, 60);
}

TEST(DemoData, EveryRecipeIsAWellFormedTree) {
  const Demo d = makeDemo();
  QMap<QString, QList<QStringList>> recipes;  // "table/name" -> rows
  // The table name is part of the key, so dishes of the same name in two bases stay separate
  // recipes.
  for (const QStringList& r : recipeRows(d)) recipes[col(r, 0) + "/" + col(r, 1)] << r;
  EXPECT_GE(recipes.size(), 15);
  int withSemi = 0, nested = 0, compound = 0;
  for (auto it = recipes.cbegin(); it != recipes.cend(); ++it) {
    const std::string dish = it.key().toStdString();
    QHash<QString, QString> kindOfKey;  // l15 -> its prefix
    QSet<QString> keys;
    int headers = 0;
    // The first pass collects all keys of the recipe, and the parents are checked in a second one.
    // A row may stand before its parent, so one pass would reject good data.
    for (const auto& r : it.value()) {
      EXPECT_FALSE(keys.contains(col(r, 15))) << dish << " duplicate key " << col(r, 15).toStdString();
      keys << col(r, 15);
      kindOfKey[col(r, 15)] = col(r, 15).left(3);
      if (col(r, 13) == "0") {
        ++headers;
        // The header row the adding of a dish finds: l13 "0", a non-empty output, "bld".
        EXPECT_TRUE(col(r, 15).startsWith("bld")) << dish;
        EXPECT_TRUE(QRegularExpression(R"(^\d+(\.\d+)?(/\d+(\.\d+)?)*$)").match(col(r, 2)).hasMatch())
            << dish << " output " << col(r, 2).toStdString();
        if (col(r, 2).contains('/')) ++compound;
      }
    }
    // Exactly one row may have "0" as its parent. It is the root that the other rows hang from.
    EXPECT_EQ(headers, 1) << dish;
    bool hasSemi = false;
    for (const auto& r : it.value()) {
      if (col(r, 13) == "0") continue;
      // Every other row stands under the dish row or a semi-finished row of the same recipe.
      const QString parentKind = kindOfKey.value(col(r, 13));
      EXPECT_TRUE(parentKind == "bld" || parentKind == "pfx")
          << dish << " row " << col(r, 15).toStdString() << " parent " << col(r, 13).toStdString();
      if (col(r, 15).startsWith("pfx")) {
        hasSemi = true;
        EXPECT_TRUE(isDecimalText(col(r, 2))) << dish;
        // Counts a semi-finished row that stands under another one, so the data is known to hold a
        // tree deeper than one level.
        if (parentKind == "pfx") ++nested;
      } else {
        EXPECT_TRUE(col(r, 15).startsWith("pro")) << dish << " " << col(r, 15).toStdString();
      }
    }
    // Adds 1 for a recipe with at least one semi-finished row, however many it has.
    withSemi += hasSemi;
  }
  // These minimums keep the demo data varied: recipes with preparations, at least one nested
  // preparation, and outputs in several parts such as "150/50".
  EXPECT_GE(withSemi, 3);
  EXPECT_GE(nested, 1);
  EXPECT_GE(compound, 3);
}

TEST(DemoData, NutrientListsHaveNinetyEightNumericElements) {
  const Demo d = makeDemo();
  for (const QStringList& r : recipeRows(d)) {
    const std::string where = (col(r, 1) + " / " + col(r, 15)).toStdString();
    const QStringList elements = col(r, 23).split("<Str>");
    // Must stop on a wrong length, since fixed positions up to 37 are read below. 98 elements mean
    // 97 separators.
    ASSERT_EQ(elements.size(), 98) << where;
    for (int i = 0; i < elements.size(); ++i)
      ASSERT_TRUE(isDecimalText(elements[i])) << where << " element " << i << " '"
                                              << elements[i].toStdString() << "'";
    // The same list means two things. In a product row it holds amounts, in other rows
    // percentages, so each kind has its own upper limit.
    if (col(r, 15).startsWith("pro")) {
      // Amounts of the row's quantity: protein, fat and carbohydrates never exceed the mass.
      const double netto = col(r, 18).toDouble();
      const double sum = elements[1].toDouble() + elements[4].toDouble() +
                         elements[7].toDouble() + elements[8].toDouble();
      // Allows 0.1 percent for rounded figures: for a netto of 100 the sum may reach 100.1.
      EXPECT_LE(sum, netto * 1.001) << where;
    } else {
      // Retention percentages of a preparation.
      for (int i : {1, 4, 7, 8, 37})
        EXPECT_LE(elements[i].toDouble(), 100) << where << " element " << i;
    }
  }
}

TEST(DemoData, EveryRecipeTableHasAnIndexOnL1) {
  const Demo d = makeDemo();
  const auto tables = queryRows(d.dish, "SELECT BD_Table, BD_Name FROM Base_ID ORDER BY rowid");
  ASSERT_EQ(tables.size(), 2);
  for (const auto& t : tables) {
    bool indexed = false;
    // SQLite gives the index name in column 1 of index_list, and the column name in column 2 of
    // index_info.
    for (const auto& idx : queryRows(d.dish, "PRAGMA index_list(" + q(t[0]) + ")")) {
      const auto cols = queryRows(d.dish, "PRAGMA index_info(" + q(idx[1]) + ")");
      // Only an index on l1 alone counts, not a wider one that starts with it. One such index is
      // enough for the table.
      indexed = indexed || (cols.size() == 1 && cols[0][2] == "l1");
    }
    EXPECT_TRUE(indexed) << t[0].toStdString();
  }
}

// The build places the demo bases only where a data folder lacks them: a base the program has
// already written into is never replaced by a rebuild.
TEST(DemoFolder, BuildPlacesOnlyMissingBases) {
  const QString src = testing_env::newSubDir("pristine");
  const QString dst = testing_env::tempDir() + "/VT_Bases/DB";
  // The assertion ends only this lambda, not the test. An unwritten file then shows up in the
  // comparisons at the end.
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write(src + "/db101.mdb", "new costing");
  write(src + "/db011.MDB", "new products");
  ASSERT_TRUE(QDir().mkpath(dst));
  // Only one of the two source files already exists at the target, with different content, so one
  // run shows both that it is kept and that the missing one is placed.
  write(dst + "/db101.mdb", "the user's costings");

  QProcess cmake;
  // Runs the build's own copy script. CMake needs the -D values before -P for the script to see
  // them.
  cmake.start(QStringLiteral(VELTARO_CMAKE),
              {"-DSRC=" + src, "-DDST=" + dst, "-P", QStringLiteral(VELTARO_COPY_MISSING)});
  ASSERT_TRUE(cmake.waitForFinished(60000));
  ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();

  auto read = [](const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty array, which differs from both expected texts,
    // so a missing copy fails the check.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  EXPECT_EQ(read(dst + "/db101.mdb"), QByteArray("the user's costings"));
  EXPECT_EQ(read(dst + "/db011.MDB"), QByteArray("new products"));
}
