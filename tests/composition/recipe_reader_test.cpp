// The recipe reader on small recipe tables of its own, and the whole chain up to the summary.
#include "comp_test_util.h"
#include "composition/composition.h"
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/error.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <map>

using comp_test::errText;
using comp_test::expectReports;
using comp_test::shownTexts;

namespace {

// The table that makeBase() creates and that read() asks for unless a test names another one.
const QString kTable = QStringLiteral("bl_test");
// Module and procedure name as they stand in the reader's reports.
const QString kModule = QStringLiteral("Работа с базой блюд");
const QString kProc = QStringLiteral("Base_Bl_Read3");

using Row = std::map<int, QString>;  // column number -> stored text

// Doubles single quotes, as SQL requires inside a literal: a'b becomes 'a''b'. An empty text is
// stored as an empty text, not as NULL.
QString sqlLiteral(const QString& v) {
  QString q = v;
  q.replace("'", "''");
  return "'" + q + "'";
}

// Only the columns present in the map are named, so the others are left to the table's defaults.
// Key 15 becomes column l15.
QString insertSql(const Row& row) {
  QStringList cols, vals;
  for (const auto& [k, v] : row) {
    cols << QStringLiteral("l%1").arg(k);
    // The word NULL goes in without quotes and stores a real null, which is how a test gets a
    // missing output.
    vals << (v == "NULL" ? v : sqlLiteral(v));
  }
  // One call with three arguments fills the places in a single pass, so a percent sign with a
  // digit inside a stored value is not taken for another place.
  return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3);\n").arg(kTable, cols.join(", "), vals.join(", "));
}

// A nutrient list of n elements with the given ones set.
QString nutrients(int n, const std::map<int, QString>& set) {
  // Elements count from 0 and unset ones stay empty: nutrients(3, {{1, "5"}}) gives "<Str>5<Str>".
  // A given index of n or more is dropped silently.
  QStringList parts;
  for (int k = 0; k < n; ++k) parts << (set.count(k) ? set.at(k) : QString());
  return parts.join("<Str>");
}

Row dish(const QString& name, const QString& out, const QString& kod = "bld1") {
  // l1 holds the recipe name by which the rows are found, l2 the output, l13 the parent's key, l15
  // the row's own key and l21 the full name.
  return {{1, name}, {2, out}, {13, "0"}, {15, kod}, {21, name}};
}

// Serves for semi-finished rows as well, since the key alone makes the difference. l17 and l18 are
// gross and net mass.
Row product(const QString& name, const QString& kod, const QString& parent, const QString& out,
            const QString& brutto = "", const QString& netto = "") {
  return {{1, name}, {2, out}, {13, parent}, {15, kod}, {17, brutto}, {18, netto}, {21, "Продукт " + kod}};
}

// Each test writes a small recipe table, connects to it and reads recipes into Bludo_Slots. The
// slots and the connection are global, so both are dropped afterwards.
class RecipeReader : public ::testing::Test {
 protected:
  void SetUp() override { composition::reset(); }
  void TearDown() override {
    DB_Reset();
    composition::reset();
  }

  // The rows are inserted in the given order, and the tests count on finding them in a slot in
  // that same order. It has to run before the first read().
  void makeBase(const std::vector<Row>& rows) {
    QString sql = db_fixture::recipeTableSql(kTable);
    for (const auto& r : rows) sql += insertSql(r);
    db_fixture::makeBases(testing_env::tempDir(), {}, {}, sql);
    db_fixture::connectAll();
  }

  // Reads the recipe into slot 1 of a freshly dimensioned array; returns the slot.
  colBludo& read(const QString& recipe, QString& output, int16_t slot = 1, QDate date = QDate(),
                 const QString& version = QString(), const QString& table = kTable) {
    // Dimensions the array only when there is none, so a second read in the same test still meets
    // the rows of the first.
    if (slot == 1 && Bludo_Slots.UBound() < 1) Bludo_Slots.ReDim(1);
    // The reader gets variables of its own because it writes some of them back, among them the
    // slot number and the base file.
    QString name = recipe, tableName = table, baseFile, versionValue = version;
    int16_t ration = 1;
    Base_Bl_Read3(name, ration, tableName, slot, baseFile, date, versionValue, output);
    // A request for slot -1 comes back as the number actually used. It is kept for the tests and
    // needed below, where -1 would be no valid index.
    lastSlot = slot;
    lastBaseFile = baseFile;
    return Bludo_Slots(slot);
  }
  // For tests that do not look at the output afterwards: the copy takes what the reader writes
  // back.
  colBludo& read(const QString& recipe, const QString& output) {
    QString o = output;
    return read(recipe, o);
  }

  // Rows count from 1, like the slots.
  static clsProds& rec(colBludo& slot, int k) { return *slot.Item(k)->clsProds(); }

  int16_t lastSlot = 0;
  QString lastBaseFile;
};

TEST_F(RecipeReader, ScalesProductRowsToTheRequestedOutput) {
  Row d = dish("Суп", "150");
  // No l16 is given here, so Num_In_Base falls back to this number from l3.
  d[3] = "К-17";
  d[17] = "7";
  d[18] = "6";
  d[23] = nutrients(16, {{1, "80"}});
  // Semi-finished rows are not scaled: output 60, the masses and the retention of 90 stay as
  // stored although the request doubles the recipe.
  Row p = product("Суп", "pfx1", "bld1", "60", "30", "25");
  p[23] = nutrients(16, {{1, "90"}});
  Row a = product("Суп", "pro1", "pfx1", "50", "12.5", "10");
  a[14] = "123";
  a[20] = "морк.";
  a[21] = "Морковь";
  a[23] = nutrients(16, {{1, "1.2"}, {4, "0.5"}});
  // The other recipe uses the same keys bld1 and pro1. A count of 3 shows that rows are chosen by
  // recipe name and not by key.
  makeBase({dish("Каша", "200"), d, product("Каша", "pro1", "bld1", "100", "100", "100"), p, a});

  // 300 against the stored 150 gives the factor 2, so the product goes from 50 to 100, its gross
  // mass from 12.5 to 25 and its Bel from 1.2 to 2.4.
  QString output = "300";
  colBludo& slot = read("Суп", output);

  ASSERT_EQ(slot.Count(), 3);
  EXPECT_EQ(output, "300");
  EXPECT_EQ(lastBaseFile, Dish_Base_File);
  const clsProds& rd = rec(slot, 1);
  EXPECT_EQ(rd.Kod.toText(), "bld1");
  // The dish row takes over the requested output, while its masses 7 and 6 are left unscaled.
  EXPECT_EQ(rd.out, "300");
  EXPECT_EQ(rd.ID, "1");
  EXPECT_EQ(rd.NameND, "К-17");
  EXPECT_EQ(rd.Num_In_Base, "К-17");
  EXPECT_EQ(rd.ID_Prod, "0");
  EXPECT_DOUBLE_EQ(rd.Brutto, 7);
  EXPECT_DOUBLE_EQ(rd.Netto, 6);
  EXPECT_DOUBLE_EQ(rd.Bel, 80);
  const clsProds& rp = rec(slot, 2);
  EXPECT_EQ(rp.out, "60");
  EXPECT_DOUBLE_EQ(rp.Brutto, 30);
  EXPECT_DOUBLE_EQ(rp.Netto, 25);
  EXPECT_DOUBLE_EQ(rp.Bel, 90);
  const clsProds& ra = rec(slot, 3);
  EXPECT_EQ(ra.out, "100");
  EXPECT_DOUBLE_EQ(ra.Brutto, 25);
  EXPECT_DOUBLE_EQ(ra.Netto, 20);
  EXPECT_DOUBLE_EQ(ra.Bel, 2.4);
  EXPECT_DOUBLE_EQ(ra.Gir, 1);
  EXPECT_EQ(ra.ID, "123");
  EXPECT_EQ(ra.ID_Prod, "pfx1");
  EXPECT_EQ(ra.ShortName, "морк.");
  EXPECT_EQ(ra.FullName, "Морковь");
  // A busy cursor must not be left behind; the tests check this after failures too.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Conn_Dish stays current with the reader's record set.
  EXPECT_EQ(DB_Count(), 3);
  EXPECT_EQ(DB_Field("l15").toText(), "bld1");
}

TEST_F(RecipeReader, OutputsOfProductRows) {
  struct Case {
    // The factor is the requested output divided by the recipe's, with compound texts added up
    // first: 75 / (100 + 50) = 0.5, and 20/10 counts as 30 and becomes 15.
    QString recipeOut, requested, rowOut;
    QString expectedOut, expectedRequested;
    double factor;
  };
  const std::vector<Case> cases{
      {"150", "150", "150/50", "150/50", "150", 1},  // equal outputs keep compound texts
      {"100/50", "75", "20/10", "15", "75", 0.5},
      {"150", "", "50", "50", "150", 1},             // empty request takes the recipe output
      {"150", "300", "", "0", "300", 2},             // no output on the row
      {"2.5", "5", "1.5", "3", "5", 2},              // outputs with a decimal point
      {"150", "100", "50", "33,3333333333333", "100", 100.0 / 150},
  };
  std::vector<Row> rows;
  // Each case is a recipe of its own in one shared table, so the base is built only once.
  for (size_t k = 0; k < cases.size(); ++k) {
    const QString name = QStringLiteral("Блюдо %1").arg(k);
    rows.push_back(dish(name, cases[k].recipeOut));
    rows.push_back(product(name, "pro1", "bld1", cases[k].rowOut, "12", "9"));
  }
  makeBase(rows);

  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(k);
    Bludo_Slots.ReDim(1);
    QString output = c.requested;
    colBludo& slot = read(QStringLiteral("Блюдо %1").arg(k), output);
    ASSERT_EQ(slot.Count(), 2);
    EXPECT_EQ(output, c.expectedRequested);
    EXPECT_EQ(rec(slot, 1).out, c.expectedRequested);
    EXPECT_EQ(rec(slot, 2).out, c.expectedOut);
    // The masses use the unrounded factor: for 100 of 150 the gross mass is 12 * 100 / 150 = 8,
    // while the output text is cut to 15 digits.
    EXPECT_DOUBLE_EQ(rec(slot, 2).Brutto, 12 * c.factor);
    EXPECT_DOUBLE_EQ(rec(slot, 2).Netto, 9 * c.factor);
  }
}

TEST_F(RecipeReader, FirstDishRowGivesTheOutputWhereverItStands) {
  Row second = dish("Суп", "999", "bld2");
  second[17] = "40";
  // The product stands before the dish row, so the reader has to know the dish's output before it
  // can scale the first row: 50 * 200 / 100 = 100.
  makeBase({product("Суп", "pro1", "bld1", "50", "10", "10"), dish("Суп", "100"), second,
            product("Суп", "BLD3", "bld1", "20", "4", "4")});

  colBludo& slot = read("Суп", "200");

  ASSERT_EQ(slot.Count(), 4);
  EXPECT_EQ(rec(slot, 1).out, "100");
  EXPECT_DOUBLE_EQ(rec(slot, 1).Brutto, 20);
  // Dish rows carry the ID "1" and the requested output. The 999 of the second one is neither used
  // for the factor nor kept.
  for (int k : {2, 3}) {
    EXPECT_EQ(rec(slot, k).ID, "1");
    EXPECT_EQ(rec(slot, k).out, "200");
  }
  EXPECT_DOUBLE_EQ(rec(slot, 3).Brutto, 40);  // dish rows are not scaled
  EXPECT_EQ(rec(slot, 4).out, "40");          // capitals: not a dish row, scaled
}

TEST_F(RecipeReader, NewSlotsRereadingAndRecipesWithoutRows) {
  makeBase({dish("Суп", "100"), product("Суп", "pro1", "bld1", "50"), dish("Каша", "100")});

  // -1 with an empty first slot: the array is cut back to element 1.
  Bludo_Slots.ReDim(3);
  QString output = "100";
  read("Суп", output, -1);
  EXPECT_EQ(lastSlot, 1);
  EXPECT_EQ(Bludo_Slots.UBound(), 1);
  EXPECT_EQ(Bludo_Slots(1).Count(), 2);

  // -1 while element 1 holds rows: a new last element.
  read("Каша", output, -1);
  EXPECT_EQ(lastSlot, 2);
  EXPECT_EQ(Bludo_Slots.UBound(), 2);
  // The new element takes the single row of Каша, and element 1 must come through the enlargement
  // with its two rows.
  EXPECT_EQ(Bludo_Slots(2).Count(), 1);
  EXPECT_EQ(Bludo_Slots(1).Count(), 2);

  // Reading again replaces the rows.
  read("Каша", output, 1);
  EXPECT_EQ(Bludo_Slots(1).Count(), 1);

  // No rows: the message, the old rows stay.
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  // The message waits for an answer, so one is queued before the read.
  read("Борщ", output, 1);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  const dlg::Shown& box = dlg::testing::shown()[0];
  EXPECT_EQ(box.text, "В данном блюде нет продуктов\rКод ошибки 0060-00003");
  EXPECT_EQ(box.title, "База блюд");
  EXPECT_EQ(box.icon, dlg::Icon::Critical);
  EXPECT_EQ(Bludo_Slots(1).Count(), 1);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // Slot 5 lies beyond the upper bound of 2. The exception must still put the cursor back.
  EXPECT_THROW(read("Суп", output, 5), VtError);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RecipeReader, VersionFilter) {
  Row d1 = dish("Суп", "100");
  // l26 holds the date of a version as day.month.year and l27 its number. The filter compares
  // both.
  d1[26] = "01.02.2024";
  d1[27] = "2";
  Row p1 = product("Суп", "pro1", "bld1", "50");
  p1[26] = "01.02.2024";
  p1[27] = "2";
  Row old = product("Суп", "pro2", "bld1", "70");
  old[26] = "01.01.2023";
  old[27] = "1";
  makeBase({d1, p1, old});

  QString output = "100";
  EXPECT_EQ(read("Суп", output, 1, QDate(2024, 2, 1), "2").Count(), 2);
  EXPECT_EQ(read("Суп", output, 1).Count(), 3);  // the zero date: every row
  // 30.12.1899 is day zero of the automation date type and means no date, just like the null date
  // above; the version "x" is then ignored.
  EXPECT_EQ(read("Суп", output, 1, QDate(1899, 12, 30), "x").Count(), 3);

  dlg::testing::queueAnswer(dlg::Answer::Ok);
  // The date alone fits two rows, but version "9" fits none, which counts as a recipe without
  // rows.
  read("Суп", output, 1, QDate(2024, 2, 1), "9");
  EXPECT_EQ(dlg::testing::shown().size(), 1u);
}

TEST_F(RecipeReader, DishRowWithoutOutputIsReadFor100) {
  Row d = dish("Суп", "NULL");
  // The report quotes this full name from l21, not the name in l1 by which the recipe was found.
  d[21] = "Суп харчо";
  makeBase({d, product("Суп", "pro1", "bld1", "50", "10", "8")});

  expectReports(1);
  QString output = "200";
  colBludo& slot = read("Суп", output);

  EXPECT_EQ(shownTexts(), QStringList{errText("Для рецептуры 'Суп харчо' в базе не установлен выход! \r"
                                              "Для продолжения работы выход установлен 100 г.",
                                              kModule, kProc)});
  ASSERT_EQ(slot.Count(), 2);
  // With the fallback of 100 a request for 200 doubles the row: 50 becomes 100 and the gross mass
  // 10 becomes 20.
  EXPECT_EQ(rec(slot, 2).out, "100");
  EXPECT_DOUBLE_EQ(rec(slot, 2).Brutto, 20);

  // An empty request takes the fallback.
  Bludo_Slots.ReDim(1);
  expectReports(1);
  QString none;
  read("Суп", none);
  EXPECT_EQ(none, "100");
}

TEST_F(RecipeReader, UnusableRecipeOutputIsReportedOnceAndNotScaled) {
  // Neither a zero nor a word can serve as divisor, so no factor can be formed for these two
  // recipes.
  makeBase({dish("Ноль", "0"), product("Ноль", "pro1", "bld1", "50", "10", "8"), dish("Буквы", "сто"),
            product("Буквы", "pro1", "bld1", "50", "10", "8"), dish("Суп", "100")});
  for (const QString name : {"Ноль", "Буквы"}) {
    SCOPED_TRACE(name.toStdString());
    Bludo_Slots.ReDim(1);
    dlg::testing::clear();
    expectReports(1);
    QString output = "200";
    colBludo& slot = read(name, output);
    // One report for the recipe, not one for each of its rows.
    EXPECT_EQ(dlg::testing::shown().size(), 1u);
    ASSERT_EQ(slot.Count(), 2);
    EXPECT_EQ(rec(slot, 2).out, "50");
    EXPECT_DOUBLE_EQ(rec(slot, 2).Brutto, 10);
    // The dish row shows the requested output even though the products keep their stored amounts.
    EXPECT_EQ(rec(slot, 1).out, "200");
  }
  // An empty request is not filled with a text that is no output.
  Bludo_Slots.ReDim(1);
  expectReports(1);
  QString none;
  read("Буквы", none);
  EXPECT_EQ(none, "");

  // A request that is no number is the caller's error, also where nothing would be scaled,
  // and the slot keeps what it held.
  for (const QString name : {"Суп", "Ноль"}) {
    SCOPED_TRACE(name.toStdString());
    dlg::testing::clear();
    QString bad = "abc";
    EXPECT_THROW(read(name, bad).Count(), VtError);
    // The rows of Буквы from the read above are still there; Суп itself has only one row.
    EXPECT_EQ(Bludo_Slots(1).Count(), 2);
    EXPECT_TRUE(dlg::testing::shown().empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

TEST_F(RecipeReader, NutrientListLengths) {
  struct Case {
    const char* what;
    QString list;
    // Expected values in the order in which each case lists them; a zero also means that no
    // element may stray into that member.
    double BelG, AO, AM, UG_SV, Gir_SV, Kl, Org, PH, Hol;
  };
  // The number of elements decides what each position means. Element 10 is AO in a list of 98 but
  // is ignored in lists of 12 and 14, and element 24 is read as Org from 99 elements but not from
  // 25. In the long list a filled element 40 replaces element 2 for BelG, while an empty one
  // leaves it standing.
  const std::vector<Case> cases{
      {"empty", "", 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"16, element 2", nutrients(16, {{2, "1.5"}, {15, "7"}}), 1.5, 0, 0, 0, 7, 0, 0, 0, 0},
      {"98, element 40 replaces 2", nutrients(98, {{2, "1.5"}, {40, "2"}, {51, "3"}, {97, "6.5"}, {44, "9"}}), 2, 3,
       0, 0, 0, 0, 0, 6.5, 9},
      {"98, element 40 empty", nutrients(98, {{2, "1.5"}, {10, "4"}}), 1.5, 4, 0, 0, 0, 0, 0, 0, 0},
      {"12", nutrients(12, {{9, "2"}, {10, "5"}, {11, "5"}}), 0, 0, 0, 0, 0, 2, 0, 0, 0},
      {"14 ignores 10 to 13", nutrients(14, {{10, "5"}, {13, "5"}}), 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"15", nutrients(15, {{14, "3"}, {11, "1"}}), 0, 0, 1, 3, 0, 0, 0, 0, 0},
      {"25: element 24 not read", nutrients(25, {{24, "8"}}), 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"99 with blanks", nutrients(99, {{24, " 8 "}}), 0, 0, 0, 0, 0, 0, 8, 0, 0},
  };
  std::vector<Row> rows;
  for (size_t k = 0; k < cases.size(); ++k) {
    const QString name = QStringLiteral("Блюдо %1").arg(k);
    rows.push_back(dish(name, "100"));
    Row p = product(name, "pro1", "bld1", "100");
    p[23] = cases[k].list;
    rows.push_back(p);
  }
  makeBase(rows);

  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    Bludo_Slots.ReDim(1);
    // Recipe and request are both 100, so the amounts arrive as stored.
    colBludo& slot = read(QStringLiteral("Блюдо %1").arg(k), "100");
    ASSERT_EQ(slot.Count(), 2);
    const clsProds& r = rec(slot, 2);
    EXPECT_DOUBLE_EQ(r.BelG, c.BelG);
    EXPECT_DOUBLE_EQ(r.AO, c.AO);
    EXPECT_DOUBLE_EQ(r.AM, c.AM);
    EXPECT_DOUBLE_EQ(r.UG_SV, c.UG_SV);
    EXPECT_DOUBLE_EQ(r.Gir_SV, c.Gir_SV);
    EXPECT_DOUBLE_EQ(r.Kl, c.Kl);
    EXPECT_DOUBLE_EQ(r.Org, c.Org);
    EXPECT_DOUBLE_EQ(r.PH, c.PH);
    EXPECT_DOUBLE_EQ(r.Hol, c.Hol);
  }
}

// Data outside the recipe format: one report, and the slot holds no made-up rows.
TEST_F(RecipeReader, RowsOutsideTheFormatAreReportedAndNotRead) {
  struct Case {
    const char* what;
    // The column is overwritten in an otherwise good product row, and the report has to name it.
    int column;
    QString value;
  };
  // Lists of 5 or 30 elements have no known layout. 40000 exceeds 32767, the most a signed 16-bit
  // number holds. "1,2,3" and "1.2.3" have one separator too many.
  const std::vector<Case> cases{
      {"list of 5", 23, nutrients(5, {})},
      {"list of 30", 23, nutrients(30, {})},
      {"element not a number", 23, nutrients(16, {{3, "1,2,3"}})},
      {"gross mass", 17, "много"},
      {"net mass", 18, "1.2.3"},
      {"l4 not whole", 4, "2.5"},
      {"l5 too large", 5, "40000"},
      {"row output", 2, "пол"},
      {"flag", 22, "может быть"},
  };
  std::vector<Row> rows;
  for (size_t k = 0; k < cases.size(); ++k) {
    const QString name = QStringLiteral("Блюдо %1").arg(k);
    rows.push_back(dish(name, "100"));
    Row p = product(name, "pro1", "bld1", "100");
    p[cases[k].column] = cases[k].value;
    rows.push_back(p);
  }
  rows.push_back(dish("Старое", "100"));
  makeBase(rows);

  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    Bludo_Slots.ReDim(1);
    // Puts a row into the slot first. The count of 0 below then shows that old rows are dropped as
    // well, unlike a read that finds no rows and leaves them.
    read("Старое", "100");
    dlg::testing::clear();
    expectReports(1);
    // The request differs from the recipe's 100, because with equal outputs a row's output text is
    // carried over as it stands.
    colBludo& slot = read(QStringLiteral("Блюдо %1").arg(k), "200");
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    EXPECT_TRUE(dlg::testing::shown()[0].text.contains(QStringLiteral("l%1").arg(cases[k].column)));
    EXPECT_EQ(slot.Count(), 0);
  }
}

TEST_F(RecipeReader, RecipeWithoutDishRow) {
  makeBase({product("Суп", "pro1", "bld1", "50", "10", "8"), dish("Каша", "100")});
  // Fills the slot with one row, so the final count of 0 proves that it was emptied.
  read("Каша", "100");
  expectReports(1);
  colBludo& slot = read("Суп", "200");
  EXPECT_EQ(shownTexts(), QStringList{errText("В рецептуре 'Суп' нет строки блюда: состав блюда не рассчитан.",
                                              kModule, kProc)});
  EXPECT_EQ(slot.Count(), 0);
}

TEST_F(RecipeReader, CarriedColumns) {
  Row d = dish("Суп", "100");
  d[4] = "5";
  // A "0" in l16 counts as no number, so Num_In_Base is taken from l3.
  d[16] = "0";
  d[3] = "К-1";
  Row onlyL8 = product("Суп", "pro1", "bld1", "10");
  // Without l6 and l7 the text in l8 is not enough, and Oform stays empty.
  onlyL8[8] = "x";
  Row onlyL6 = product("Суп", "pro2", "bld1", "10");
  onlyL6[6] = "шесть";
  Row all = product("Суп", "pro3", "bld1", "10");
  // Oform joins l7, l6 and then l8 to l12, in that order, with a separator after every part, the
  // last one included. When only l6 is filled the empty places are still written, so each part
  // keeps its position.
  for (int k = 6; k <= 12; ++k) all[k] = QStringLiteral("p%1").arg(k);
  all[5] = "-7";
  all[16] = "Н5";
  all[19] = "ND";
  all[22] = "1";
  all[24] = "цена";
  all[25] = "1";
  Row words = product("Суп", "pro4", "bld1", "10");
  // Flags are accepted as words and as digits: "False" and "0" both read as false.
  words[22] = "False";
  words[25] = "0";
  makeBase({d, onlyL8, onlyL6, all, words});

  colBludo& slot = read("Суп", "100");
  ASSERT_EQ(slot.Count(), 5);
  EXPECT_EQ(rec(slot, 1).TN_Vid, 5);
  EXPECT_EQ(rec(slot, 1).Num_In_Base, "К-1");
  EXPECT_EQ(rec(slot, 2).Oform, "");
  EXPECT_EQ(rec(slot, 3).Oform, "<Str>шесть<Str><Str><Str><Str><Str><Str>");
  const clsProds& r = rec(slot, 4);
  EXPECT_EQ(r.Oform, "p7<Str>p6<Str>p8<Str>p9<Str>p10<Str>p11<Str>p12<Str>");
  EXPECT_EQ(r.ID_MB, -7);
  EXPECT_EQ(r.Num_In_Base, "Н5");
  EXPECT_EQ(r.ND, "ND");
  EXPECT_TRUE(r.HS_Full);
  EXPECT_EQ(r.ID_Price, "цена");
  EXPECT_TRUE(r.Expand);
  EXPECT_FALSE(rec(slot, 5).HS_Full);
  EXPECT_FALSE(rec(slot, 5).Expand);
}

TEST_F(RecipeReader, TableNameMustNameATableOfTheFile) {
  makeBase({dish("Суп", "100")});
  read("Суп", "100");
  // The catalogue may spell the name in another letter case; the file's own table is read.
  {
    QString output = "100";
    EXPECT_EQ(read("Суп", output, 1, QDate(), QString(), "BL_Test").Count(), 1);
  }
  // The second name would close the quoted identifier and change the query. Names are matched
  // against the tables of the file first, so it is reported whole as a missing table.
  for (const QString table : {"нет_такой", "bl_test\" WHERE 1=1 --"}) {
    SCOPED_TRACE(table.toStdString());
    dlg::testing::clear();
    expectReports(1);
    QString output = "100";
    colBludo& slot = read("Суп", output, 1, QDate(), QString(), table);
    EXPECT_EQ(shownTexts(), QStringList{errText("В базе блюд нет таблицы рецептур '" + table + "'", kModule, kProc)});
    // The row from the first read stays, because the name is checked before the slot is touched.
    EXPECT_EQ(slot.Count(), 1);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RecipeReader, WithoutTheRecipeConnectionNothingIsRead) {
  makeBase({dish("Суп", "100")});
  // The base file exists, but after the reset and the new start no connection is opened.
  DB_Reset();
  DB_Init();
  Bludo_Slots.ReDim(1);
  // A row that must still be there after the refused read.
  comp_test::addRow(Bludo_Slots(1), "bld1", "0");
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  QString output = "100";
  colBludo& slot = read("Суп", output);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Нет такого подключения к базе");
  EXPECT_EQ(slot.Count(), 1);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The whole chain the adding of a dish runs: read scaled, sum, summary.
TEST_F(RecipeReader, DishWithNestedSemiFinishedProductsToTheSummary) {
  // Elements 1, 4, 7 and 8 are Bel, Gir, MD and Kr. On this row they are percentages, on the
  // product rows below amounts.
  const QString keep = nutrients(98, {{0, "100"}, {1, "100"}, {4, "100"}, {7, "100"}, {8, "100"}});
  Row d = dish("Рагу", "200");
  d[23] = nutrients(98, {{0, "100"}, {1, "90"}, {4, "100"}, {7, "100"}, {8, "100"}});
  Row sauce = product("Рагу", "pfx1", "bld1", "100");
  sauce[23] = keep;
  Row roux = product("Рагу", "pfx2", "pfx1", "20");
  // Only element 4 is halved, so the roux loses fat and nothing else.
  roux[23] = nutrients(98, {{1, "100"}, {4, "50"}, {7, "100"}, {8, "100"}});
  Row meat = product("Рагу", "pro1", "bld1", "100", "120", "100");
  meat[23] = nutrients(16, {{1, "18"}, {4, "6"}});
  Row milk = product("Рагу", "pro2", "pfx1", "80", "80", "80");
  milk[23] = nutrients(16, {{1, "2.4"}, {4, "2"}, {7, "4"}});
  Row flour = product("Рагу", "pro3", "pfx2", "10", "10", "10");
  flour[23] = nutrients(16, {{1, "1"}, {8, "7"}});
  Row butter = product("Рагу", "pro4", "pfx2", "10", "10", "10");
  butter[23] = nutrients(16, {{4, "8"}});
  // Each parent stands before its child, so the roux is folded into the sauce in one pass and the
  // sauce into the dish in the next.
  makeBase({d, sauce, roux, meat, milk, flour, butter});

  QString output = "100";  // half the recipe
  read("Рагу", output);
  int32_t slot = 1;
  Summ_Rec_New(slot);

  // Halved: meat Bel 9 Gir 3; milk Bel 1.2 Gir 1 MD 2; flour Bel 0.5 Kr 3.5; butter Gir 4.
  // Roux keeps half its fat: Gir 2. Dish keeps 90 % protein: (9 + 1.2 + 0.5) * 0.9 = 9.63.
  const clsProds& t = HS_Totals(1);
  EXPECT_NEAR(t.Bel, 9.63, 1e-12);
  // 3 from the meat, 1 from the milk and 2 left from the butter.
  EXPECT_NEAR(t.Gir, 6, 1e-12);
  EXPECT_NEAR(t.MD, 2, 1e-12);
  EXPECT_NEAR(t.Kr, 3.5, 1e-12);
  EXPECT_EQ(t.out, "150");  // 100 + meat 50
  QString empty;
  // energy: 2 * 3.8 + 9.63 * 4 + 3.5 * 4.1 + 6 * 9 = 114.47
  EXPECT_EQ(HS_Text(empty), "белки - 9,6 г, жиры - 6,0 г, углеводы - 5,5 г, калорийность - 114 ккал.");
  QString half = "75";
  // The argument is a portion of the total output: 75 of 150 halves the unrounded values, so 9.63
  // gives 4,8, the carbohydrates 5.5 give 2,8 and 114.47 gives 57.
  EXPECT_EQ(HS_Text(half), "белки - 4,8 г, жиры - 3,0 г, углеводы - 2,8 г, калорийность - 57 ккал.");
}

}  // namespace
