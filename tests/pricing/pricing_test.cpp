/*
 * Checks the price of one product, computed from the price and unit tables of the costing base,
 * and the price of a dish, computed from the amounts in the menu model. A product price starts
 * from the supplier's row, then takes the supplier markup, the sale point's markup, the unit
 * factor and the general markup from the settings. A dish price is the sum of its lines, raised by
 * a markup and then by VAT if the settings switch it on. Both give 0 when there is no usable row
 * or the result is not finite. Settings outlive a single call, so the cases set or delete their
 * keys before each price is asked for.
 */
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int kCalc = 15;

// Removes a Calc key (the delete works in "Calc" only right after a read of that section).
void unset(const char* key) {
  Reg_Read(kCalc, QString::fromLatin1(key), {});
  Reg_Delete(kCalc, QString::fromLatin1(key));
}

// Units: 1 "г" (0.001), 2 "кг" (1), 3 "шт" without a factor.
// Product 1: one supplier row. Product 7: price 100, markup 10, unit 0.001, a sale point 5 markup 20.
// Product 8: two suppliers. Product 9: no unit, no markup. Product 10: empty price.
const char* kCalcSql = R"sql(
DELETE FROM dt105;
INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 0.001), (2, 'кг', 1), (3, 'шт', NULL), (4, 'уп', 12.5);
INSERT INTO dt101 (ID, l1) VALUES (1, 'Первый'), (2, 'Второй');
INSERT INTO dt102 (KodProd, ID_Sel, ID_Real, Price, Nac, EdI) VALUES
  (1, 1, NULL, 42.5, NULL, 2),
  (7, 1, NULL, 100, 10, 1),
  (7, NULL, 5, NULL, 20, NULL),
  (7, NULL, 6, NULL, NULL, NULL),
  (8, 1, NULL, 50, NULL, 2),
  (8, 2, NULL, 60, NULL, 2),
  (9, 2, NULL, 30, NULL, NULL),
  (10, 1, NULL, NULL, 15, 2),
  (11, 1, NULL, 1e308, 1e308, 2);
)sql";

class Pricing : public ::testing::Test {
 protected:
  void SetUp() override {
    db_fixture::makeBases(testing_env::tempDir(), QString::fromUtf8(kCalcSql));
    db_fixture::connectAll();
  }
  void TearDown() override { DB_Reset(); }
};

// The rule's own order: each markup multiplies by (100 + percent), then divides by 100.
double markup(double p, double percent) {
  // Kept as separate steps because the results are compared with EXPECT_EQ: regrouping the product
  // and the division could change the last bit of the double.
  const double s = 100 + percent;
  p = p * s;
  return p / 100;
}

TEST_F(Pricing, UnitPriceFollowsTheFixedOrderOfOperations) {
  struct Case {
    const char* what;
    int idSel, kod;
    bool withNac;
    int idReal;
    bool perUnit;
    const char* globalNac;  // nullptr: not stored
    double expected;
  };
  // 100 * 110 / 100 = 110 for product 7 with its supplier markup; sale point 5 raises that to 110
  // * 120 / 100 = 132.
  const double p110 = markup(100, 10);
  // Supplier 0 means any supplier, but works only while a single supplier row matches: product 8
  // has two and gives 0, while asking for supplier 2 gives 60. Sale point rows have no supplier
  // and do not count, so product 7 still resolves. Dropping the supplier markup keeps the other
  // two: 100 * 120 / 100 = 120, then 105 * 120 / 100 = 126. An empty or unreadable general markup
  // counts as 0, and "2,5" is read with its decimal comma, giving 30.75 from 30.
  const Case cases[] = {
      {"per unit", 0, 7, true, 0, true, nullptr, (0 + 100) * (0.001 * p110) / 100},
      {"not per unit", 0, 7, true, 0, false, nullptr, (0 + 100) * p110 / 100},
      {"sale point", 0, 7, true, 5, true, nullptr, (0 + 100) * (0.001 * markup(p110, 20)) / 100},
      {"sale point, not per unit", 1, 7, true, 5, false, nullptr, markup(p110, 20)},
      {"without supplier markup", 0, 7, false, 5, false, "5", (5 + 100) * markup(100, 20) / 100},
      {"sale point with empty markup", 0, 7, true, 6, false, nullptr, p110},
      {"sale point without a row", 0, 7, true, 99, false, nullptr, p110},
      {"empty unit gives factor 1", 0, 9, true, 0, true, nullptr, 30},
      {"general markup", 2, 9, true, 0, true, "5", (5 + 100) * 30.0 / 100},
      {"general markup empty", 2, 9, true, 0, true, "", 30},
      {"general markup with comma", 2, 9, true, 0, true, "2,5", (2.5 + 100) * 30.0 / 100},
      {"general markup not a number", 2, 9, true, 0, true, "abc", 30},
      {"code 0 is product 1", 0, 0, true, 0, true, nullptr, 42.5},
      {"two suppliers, any", 0, 8, true, 0, true, nullptr, 0},
      {"two suppliers, the second", 2, 8, true, 0, true, nullptr, 60},
      {"supplier without a row", 2, 7, true, 0, true, nullptr, 0},
      {"no price row", 0, 12345, true, 5, true, "5", 0},
      {"empty price", 0, 10, true, 0, true, nullptr, 0},
      {"overflow is never returned", 0, 11, true, 0, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A markup stored by one case would still apply to the next, so a case without one deletes the
    // key instead of just skipping the save.
    if (c.globalNac)
      Reg_Save(kCalc, QStringLiteral("GlobalNac"), QString::fromUtf8(c.globalNac));
    else
      unset("GlobalNac");
    // The code is passed by reference and may be rewritten, so each case works on its own copy.
    int32_t kod = c.kod;
    const double got = Get_Price_Prod(c.idSel, kod, c.withNac, c.idReal, c.perUnit);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(kod, c.kod == 0 ? 1 : c.kod);  // a code of 0 comes back to the caller as 1
    EXPECT_TRUE(std::isfinite(got));
  }
  // The worked example of the rule, to double precision.
  unset("GlobalNac");
  int32_t kod = 7;
  EXPECT_DOUBLE_EQ(Get_Price_Prod(0, kod, true, 0, true), 0.11);
  EXPECT_DOUBLE_EQ(Get_Price_Prod(0, kod, true, 5, false), 132);
}

TEST_F(Pricing, LeavesTheCostingConnectionCurrentWithItsLastQuery) {
  // Another connection is made current first; otherwise the checks below could pass without the
  // price call having switched to the costing base.
  DB_Select(QString::fromLatin1(Conn_Prod));
  int32_t kod = 7;
  Get_Price_Prod(0, kod, true, 0, true);  // last query: the unit factor
  EXPECT_EQ(Current_Base, config::basePath(Calc_Base_File));
  EXPECT_EQ(DB_Field_Names(), QStringList{"Koef"});
  EXPECT_EQ(DB_Field(QStringLiteral("Koef")).toNumber(), 0.001);

  DB_Select(QString::fromLatin1(Conn_Dish));
  Get_Price_Prod(0, kod, true, 5, true);  // last query: the sale point's markup
  EXPECT_EQ(Current_Base, config::basePath(Calc_Base_File));
  EXPECT_EQ(DB_Field_Names(), QStringList{"Nac"});
}

TEST_F(Pricing, UnitFactor) {
  EXPECT_EQ(Koef_EdI(1), 0.001);
  EXPECT_EQ(Koef_EdI(4), 12.5);
  EXPECT_EQ(Koef_EdI(3), 1);    // empty factor
  EXPECT_EQ(Koef_EdI(77), 1);   // no such unit
  EXPECT_EQ(Koef_EdI(-1), 1);
  EXPECT_EQ(Current_Base, config::basePath(Calc_Base_File));
}

TEST_F(Pricing, UnitsAreListedInIdOrder) {
  // Unit 0 is inserted last but has the lowest ID, so it comes first in the list only if the rows
  // are sorted by ID.
  db_fixture::execSql(config::basePath(Calc_Base_File),
                      QStringLiteral("INSERT INTO dt105 (ID, Pref, Koef) VALUES (0, 'л', 1)"));
  const auto units = Load_Units();
  ASSERT_EQ(units.size(), 5u);
  QStringList prefs;
  for (const auto& u : units) prefs << u.Pref;
  EXPECT_EQ(prefs, (QStringList{"л", "г", "кг", "шт", "уп"}));
  EXPECT_EQ(units[3].Koef, 1);  // empty factor
  auto found = Find_Unit_By_Pref(units, QStringLiteral("уп"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->ID, 4);
  EXPECT_EQ(found->Koef, 12.5);
  EXPECT_FALSE(Find_Unit_By_Pref(units, QStringLiteral("УП")));
}

TEST_F(Pricing, TableNamesFromTheSettingsAreQuoted) {
  db_fixture::execSql(config::basePath(Calc_Base_File), QStringLiteral(
      "CREATE TABLE \"цены; DROP TABLE dt105\" (ID INTEGER PRIMARY KEY, KodProd INTEGER, ID_Sel INTEGER,"
      " ID_Real INTEGER, Price REAL, Nac REAL, EdI INTEGER);"
      "INSERT INTO \"цены; DROP TABLE dt105\" (KodProd, ID_Sel, Price, EdI) VALUES (3, 1, 12, 4);"));
  // The name holds a space and a semicolon, so the query finds the table only if the whole text is
  // quoted as one identifier. The row has no markup: 12.5 * 12 = 150.
  Price_Table = QStringLiteral("цены; DROP TABLE dt105");
  int32_t kod = 3;
  EXPECT_EQ(Get_Price_Prod(1, kod, true, 0, true), (0 + 100) * (12.5 * 12) / 100);
  EXPECT_EQ(Koef_EdI(4), 12.5);  // the units table is still there
}

class DishPrice : public ::testing::Test {
 protected:
  void SetUp() override {
    menu.Clear_Menu({QStringLiteral("Основное меню")});
    auto entry = menu.Add_Dish_Entry(1, QStringLiteral("Суп"), QStringLiteral("250"));
    auto lines = menu.Dish_Instances(entry->ID.toInt());
    // Three lines with one amount each; the dish price is built from these En values and needs no
    // price row from the costing base.
    for (double en : {10.0, 20.0, 30.0}) lines->Add()->clsProds()->En = en;
  }
  Menu_Model menu;
};

TEST_F(DishPrice, SumMarkupAndVat) {
  struct Case {
    const char* bNDS;  // nullptr: not stored
    const char* dNDS;
    double m;
    double expected;
  };
  // Adds in the same order as the lines were added, again so that the exact comparison holds.
  double s = 0;
  for (double en : {10.0, 20.0, 30.0}) s = en + s;
  const double s10 = (10 + 100) * s / 100;
  // VAT is added only when bNDS reads as the whole number 1. The default rate of 18 stands in for
  // a missing dNDS key alone: a stored empty or unreadable rate counts as 0 and leaves the
  // marked-up sum unchanged.
  const Case cases[] = {
      {nullptr, nullptr, 0, s},
      {"0", "18", 10, s10},
      {"1", nullptr, 10, (18 + 100) * s10 / 100},  // the default rate
      {"1", "18", 10, (18 + 100) * s10 / 100},
      {"1", "10,5", 0, (10.5 + 100) * s / 100},
      {"1", "0", 10, s10},
      {"1", "abc", 10, s10},
      {"1", "1,,5", 10, s10},
      {"1", "", 10, s10},
      {"2", "18", 10, s10},
      {"x", "18", 10, s10},
      {"", "18", 10, s10},
      {"1,2", "18", 0, (18 + 100) * s / 100},  // read as the whole number 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bNDS ? c.bNDS : "-") + " / " + (c.dNDS ? c.dNDS : "-"));
    auto set = [](const char* key, const char* value) {
      if (value)
        Reg_Save(kCalc, QString::fromLatin1(key), QString::fromUtf8(value));
      else
        unset(key);
    };
    set("bNDS", c.bNDS);
    set("dNDS", c.dNDS);
    EXPECT_EQ(Get_Price_Bludo(menu, 1, c.m), c.expected);
  }
  // The last case left VAT on at 18: 60 becomes 66 with the markup of 10, then 66 * 118 / 100 =
  // 77.88.
  EXPECT_DOUBLE_EQ(Get_Price_Bludo(menu, 1, 10), 77.88);
}

TEST_F(DishPrice, MissingOrEmptyInstancesAndOverflowGiveZero) {
  EXPECT_EQ(Get_Price_Bludo(menu, 2, 0), 0);
  EXPECT_EQ(Get_Price_Bludo(menu, 0, 0), 0);
  EXPECT_EQ(Get_Price_Bludo(menu, -1, 0), 0);
  Menu_Model empty;
  EXPECT_EQ(Get_Price_Bludo(empty, 1, 10), 0);
  // The sum itself stays finite, since adding 20 and 30 to the largest double is lost in rounding;
  // multiplying by 150 for the markup is what overflows.
  menu.Dish_Instances(1)->Item(1)->clsProds()->En = std::numeric_limits<double>::max();
  EXPECT_EQ(Get_Price_Bludo(menu, 1, 50), 0);
  menu.Dish_Instances(1)->Item(1)->clsProds()->En = std::nan("");
  EXPECT_EQ(Get_Price_Bludo(menu, 1, 0), 0);
}

}  // namespace
