// The reads and writes behind the product window's grids, without the window: typed texts and
// the values they store, and the slots of the loss variants under adding, deleting and making a
// default, gaps included.
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"
#include "core/util/entry_limits.h"
#include "refdata/loss_variants.h"
#include "refdata/markup_rules.h"
#include "refdata/supplier_prices.h"
#include "tests/refdata/prod_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using prod_fixture::prodRows;

namespace {

// Fixture for tests that call the read and write functions directly, with no window. A test that
// needs tables builds them itself with makeBases; the tests of typed texts and of the setting run
// without it.
class ProdGrids : public ::testing::Test {
 protected:
  // Drops the database state after each test, so rows changed by one test cannot reach the next.
  void TearDown() override { DB_Reset(); }
};

// Text for the failure message, so that an empty optional prints as a word. It is separate from
// dlg::testing::shown(), which lists the messages displayed.
std::string shown(std::optional<double> v) { return v ? std::to_string(*v) : std::string("refused"); }

TEST_F(ProdGrids, TypedTextsAndTheValuesTheyStore) {
  struct Case {
    const char* what;
    std::optional<double> got;
    std::optional<double> wanted;
  };
  // An empty optional stands for a text that gives no value, which the table keeps apart from a
  // value of 0.
  const std::optional<double> refused;
  // Empty text means 0 for a price or a markup, but is refused for a sale price or a loss value. A
  // sale price is turned into a markup on the base: (230 − 200) ÷ 200 × 100 = 15, so a base of 0
  // is refused. An output is turned into a retention: 100 ÷ 125 × 100 = 80, so an output of 0 is
  // refused while a retention of 0 is valid.
  const Case cases[] = {
      {"price empty", Price_Typed_Value(""), 0.0},
      {"price full precision", Price_Typed_Value("12,345"), 12.345},
      {"price two commas", Price_Typed_Value("1,,2"), refused},
      {"price lone comma", Price_Typed_Value(","), refused},
      {"markup empty", Nac_Typed_Markup("", false, 200), 0.0},
      {"markup negative", Nac_Typed_Markup("-5", false, 200), -5.0},
      {"markup lone minus", Nac_Typed_Markup("-", false, 200), refused},
      {"markup two commas", Nac_Typed_Markup("1,,2", false, 200), refused},
      {"sale price above the base", Nac_Typed_Markup("230", true, 200), 15.0},
      {"sale price equal to the base", Nac_Typed_Markup("200", true, 200), 0.0},
      {"sale price below the base", Nac_Typed_Markup("150", true, 200), -25.0},
      {"sale price against a base of 0", Nac_Typed_Markup("100", true, 0), refused},
      {"sale price empty", Nac_Typed_Markup("", true, 200), refused},
      {"retention", Meh_Typed("80", true), 80.0},
      {"retention zero", Meh_Typed("0", true), 0.0},
      {"retention empty", Meh_Typed("", true), refused},
      {"retention two commas", Meh_Typed("8,,0", true), refused},
      {"output", Meh_Typed("125", false), 80.0},
      {"output zero", Meh_Typed("0", false), refused},
      {"output empty", Meh_Typed("", false), refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must be an ASSERT: it leaves the test when only one side holds a value, so the dereference
    // of c.got below cannot meet an empty optional.
    ASSERT_EQ(c.got.has_value(), c.wanted.has_value()) << shown(c.got);
    if (c.wanted) {
      // The tolerance allows for floating-point division but not for rounding to two decimals:
      // 12,345 has to come back as 12.345, not 12.35.
      EXPECT_NEAR(*c.got, *c.wanted, 1e-12);
    }
  }

  struct Display {
    Variant stored;
    bool retention;
    const char* text;
  };
  // Both forms show two decimals with a comma. A stored 30 as output is 100 ÷ 30 × 100 = 333,33. A
  // stored 0 has no output and shows empty in that form, yet shows 0,00 as a retention; Null is
  // empty in both.
  const Display displays[] = {
      {Variant(80), true, "80,00"},       {Variant(80), false, "125,00"}, {Variant(0), true, "0,00"},
      {Variant(0), false, ""},            {Variant::null(), true, ""},    {Variant::null(), false, ""},
      {Variant(12.345), true, "12,35"},   {Variant(30), false, "333,33"},
  };
  for (const Display& d : displays)
    EXPECT_EQ(Meh_Display(d.stored, d.retention), QString::fromUtf8(d.text)) << d.stored.toText().toStdString();
  // The output form is its own inverse: a value typed and stored shows again as typed.
  EXPECT_EQ(Meh_Display(Variant(*Meh_Typed("125", false)), false), "125,00");
}

TEST_F(ProdGrids, TheSettingChoosesTheFormOfTheLossValues) {
  // Has to come before the save below: it checks the form in force while this test has stored
  // nothing.
  EXPECT_TRUE(Meh_Retention_Form());
  EXPECT_EQ(Meh_Header(true), "Сохранность");
  // The setting is stored as text, and the next call must already follow it, with no window or
  // base reopened.
  Reg_Save(15, QStringLiteral("boolProcUseInBase"), QStringLiteral("False"));
  EXPECT_FALSE(Meh_Retention_Form());
  EXPECT_EQ(Meh_Header(false), "Выход, г");
}

TEST_F(ProdGrids, AUnitNotChosenOrNotInTheTableIsRefusedAndNothingWritten) {
  prod_fixture::makeBases();
  const auto lines = Price_Lines(12);
  // Checks the optional before its size, and the size before the first line is indexed. The
  // fixture gives product 12 exactly one supplier row.
  ASSERT_TRUE(lines && lines->size() == 1);
  const int32_t id = (*lines)[0].ID;
  // No unit chosen and a unit number missing from the table (99) must end the same way, with the
  // same message.
  for (const std::optional<int32_t> unit : {std::optional<int32_t>(), std::optional<int32_t>(99)}) {
    // Forgets the messages of the previous turn, so the count of one below belongs to this call
    // alone.
    dlg::testing::clear();
    dlg::testing::queueAnswer(dlg::Answer::Ok);
    EXPECT_FALSE(Price_Save_Unit(12, id, unit));
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    EXPECT_EQ(dlg::testing::shown()[0].text, "Ошибка поиска ключа системы коэффициентов\rfrmProdNew\rRec_Postav\rКод: 0");
  }
  // A row of another product is no row of this one.
  dlg::testing::clear();
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  // The row id is product 12's and unit 1 exists, so the mismatch with product 11 is what gets
  // this call refused.
  EXPECT_FALSE(Price_Save_Unit(11, id, 1));
  EXPECT_EQ(dlg::testing::shown().size(), 1u);
  // Read after the three refused calls: the unit is still 2 and the price untouched.
  EXPECT_EQ(prod_fixture::calcRows(QStringLiteral("SELECT EdI, Price FROM dt102 WHERE KodProd = 12")),
            (QList<QStringList>{{"2", "620.0"}}));
  // The same row id and unit pass once the product matches. The query below then shows the new
  // unit beside the old price.
  EXPECT_TRUE(Price_Save_Unit(12, id, 1));
  EXPECT_EQ(prod_fixture::calcRows(QStringLiteral("SELECT EdI, Price FROM dt102 WHERE KodProd = 12")),
            (QList<QStringList>{{"1", "620.0"}}));
}

// The writes hold a value to its limits whatever reaches them, a minus the grid's keys do not
// type included: refused with the limit's message and nothing written.
TEST_F(ProdGrids, TypedValuesOutsideTheirLimitsAreRefusedByTheWritesThemselves) {
  prod_fixture::makeBases();
  const auto lines = Price_Lines(12);
  ASSERT_TRUE(lines && lines->size() == 1);
  const int32_t id = (*lines)[0].ID;
  const QString supplierRow = QStringLiteral("SELECT Price, Nac FROM dt102 WHERE KodProd = 12");
  const QString out = QStringLiteral("SELECT \"Out\" FROM dt010 WHERE \"Код\" = 20");
  struct Case {
    const char* what;
    // Held as a function so that the write runs inside the loop, after the old messages are
    // cleared and the answer is queued.
    std::function<bool()> write;  // true when it was written
    std::optional<QString> refused;
    QString query;
    const char* stored;
  };
  // The cases share one base and run in order: the accepted -99,9 stays stored, so the negative
  // price after it expects -99.9 in its row. Slot 0 addresses the standard value in Out. A typed
  // output of -125 is checked as the retention it gives, 100 ÷ -125 × 100 = -80, and the message
  // is built from that number.
  const Case cases[] = {
      {"supplier markup -100 %", [&] { return Price_Save_Typed(12, id, "Nac", "-100").has_value(); },
       limits::markupError(-100), supplierRow, "620.0|5.0"},
      {"supplier markup -99,9 %", [&] { return Price_Save_Typed(12, id, "Nac", "-99,9").has_value(); }, {},
       supplierRow, "620.0|-99.9"},
      {"negative price", [&] { return Price_Save_Typed(12, id, "Price", "-0,01").has_value(); },
       limits::priceError(-0.01), supplierRow, "620.0|-99.9"},
      {"negative retention", [] { return Meh_Save_Value(20, 0, "-5", true) == Meh_Result::Done; },
       limits::retentionError(-5), out, "80.0"},
      {"negative output", [] { return Meh_Save_Value(20, 0, "-125", false) == Meh_Result::Done; },
       limits::retentionError(-80), out, "80.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dlg::testing::clear();
    if (c.refused) dlg::testing::queueAnswer(dlg::Answer::Ok);
    EXPECT_EQ(c.write(), !c.refused);
    // The query also selects the base: Out is in the product base, the supplier row in the costing
    // base.
    const auto rows = c.query == out ? prodRows(c.query) : prod_fixture::calcRows(c.query);
    EXPECT_EQ(rows[0].join('|').toStdString(), c.stored);
    if (c.refused) {
      ASSERT_EQ(dlg::testing::shown().size(), 1u);
      EXPECT_EQ(dlg::testing::shown()[0].text, *c.refused);
    } else {
      // An accepted write must be silent.
      EXPECT_TRUE(dlg::testing::shown().empty());
    }
  }
}

// Product 20 starts with the names and values of the case; the action runs on it; then the
// record's names (empty for Null), values and Out are compared, and the rows the grid reads.
TEST_F(ProdGrids, LossVariantsKeepTheirSlots) {
  enum class Act { Add, Delete, Default };
  // One action on product 20 with its expected record. Add takes no slot, so those cases carry 0;
  // for Delete, 0 means the standard row.
  struct Case {
    const char* what;
    const char* setup;  // SQL SET list for product 20 (Out 80)
    Act act;
    int slot;
    Meh_Result result;
    const char* names;   // Список1..Список5 joined by "|"
    const char* values;  // Потери1..Потери5 and Out joined by "|"
    const char* message; // shown, or empty
  };
  const QString none;
  // Adding to the standard state first turns Out into a variant, "потери" 90, then adds "очистка"
  // 100. Deleting moves later used slots down over used ones only: with slots 1, 3 and 4 used,
  // deleting 3 puts 4 into 3 and leaves 2 free. The last slot loses its name but keeps its value,
  // hence 1, 3, 4, 4 after deleting the second of four. When one of two goes, both names are
  // cleared and the survivor's value becomes Out (60).
  const Case cases[] = {
      {"add from the standard state", "\"Out\" = 90", Act::Add, 0, Meh_Result::Done, "потери|очистка|||",
       "90.0|100.0||||90.0", ""},
      {"add after two variants", "\"Список1\" = 'а', \"Потери1\" = 70, \"Список2\" = 'б', \"Потери2\" = 60",
       Act::Add, 0, Meh_Result::Done, "а|б|очистка||", "70.0|60.0|100.0|||80.0", ""},
      {"add into the first gap", "\"Список1\" = 'а', \"Потери1\" = 70, \"Потери2\" = 55, \"Список3\" = 'в', \"Потери3\" = 60",
       Act::Add, 0, Meh_Result::Done, "а|очистка|в||", "70.0|100.0|60.0|||80.0", ""},
      {"delete the second of four",
       "\"Список1\" = 'а', \"Потери1\" = 1, \"Список2\" = 'б', \"Потери2\" = 2, \"Список3\" = 'в', \"Потери3\" = 3, "
       "\"Список4\" = 'г', \"Потери4\" = 4",
       Act::Delete, 2, Meh_Result::Done, "а|в|г||", "1.0|3.0|4.0|4.0||80.0", ""},
      {"delete one of two", "\"Список1\" = 'а', \"Потери1\" = 70, \"Список2\" = 'б', \"Потери2\" = 60", Act::Delete, 1,
       Meh_Result::Done, "||||", "70.0|60.0||||60.0", ""},
      {"delete the only variant", "\"Список1\" = 'а', \"Потери1\" = 70", Act::Delete, 1, Meh_Result::Done, "||||",
       "70.0|||||80.0", ""},
      {"delete across a gap", "\"Список1\" = 'а', \"Потери1\" = 1, \"Список3\" = 'в', \"Потери3\" = 3, \"Список4\" = 'г', \"Потери4\" = 4",
       Act::Delete, 3, Meh_Result::Done, "а||г||", "1.0||4.0|4.0||80.0", ""},
      {"delete the standard row", "\"Out\" = 80", Act::Delete, 0, Meh_Result::Refused, "||||", "|||||80.0",
       "Удалить единственную обработку невозможно\r"},
      {"delete a free slot", "\"Список1\" = 'а', \"Потери1\" = 70", Act::Delete, 2, Meh_Result::Refused, "а||||",
       "70.0|||||80.0", ""},
      {"make the second the default", "\"Список1\" = 'а', \"Потери1\" = 70, \"Список2\" = 'б', \"Потери2\" = 60",
       Act::Default, 2, Meh_Result::Done, "а|б|||", "70.0|60.0||||60.0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds the bases anew for each case, so no case depends on the one before. The first
    // argument, extra SQL for the costing base, stays empty.
    prod_fixture::makeBases({}, QStringLiteral("UPDATE dt010 SET ") + QString::fromUtf8(c.setup) +
                                    QStringLiteral(" WHERE \"Код\" = 20;"));
    dlg::testing::clear();
    if (*c.message) dlg::testing::queueAnswer(dlg::Answer::Ok);
    // Starts from a result that no case expects, so an action that did not run would fail the
    // comparison.
    Meh_Result result = Meh_Result::Missing;
    int slot = 0;
    switch (c.act) {
      // Meh_Add picks the slot itself and reports it through the pointer. The number is not
      // compared here; the names show where the variant went.
      case Act::Add: result = Meh_Add(20, &slot); break;
      case Act::Delete: result = Meh_Delete(20, c.slot); break;
      case Act::Default: result = Meh_Make_Default(20, c.slot); break;
    }
    EXPECT_EQ(result, c.result);
    const QStringList row = prodRows(QStringLiteral(
        "SELECT \"Список1\", \"Список2\", \"Список3\", \"Список4\", \"Список5\", \"Потери1\", \"Потери2\", \"Потери3\", "
        "\"Потери4\", \"Потери5\", \"Out\" FROM dt010 WHERE \"Код\" = 20"))[0];
    // Columns 0 to 4 are the names; the rest, from 5 on, are the five values followed by Out.
    EXPECT_EQ(row.mid(0, 5).join('|'), QString::fromUtf8(c.names));
    EXPECT_EQ(row.mid(5).join('|'), QString::fromUtf8(c.values));
    if (*c.message) {
      ASSERT_EQ(dlg::testing::shown().size(), 1u);
      EXPECT_EQ(dlg::testing::shown()[0].text, QString::fromUtf8(c.message));
      EXPECT_EQ(dlg::testing::shown()[0].title, "Механическая обработка");
      EXPECT_EQ(dlg::testing::shown()[0].icon, dlg::Icon::Information);
    } else {
      EXPECT_TRUE(dlg::testing::shown().empty());
    }
    // The rows the grid reads: every used slot with its own number, or the standard row.
    const auto rows = Meh_Read(20);
    ASSERT_TRUE(rows.has_value());
    // Slots count from 1 and the columns read from 0, hence r.slot - 1. The standard row has slot
    // 0 and is skipped. The lookup holds because these cases use no slot above 5, where the name
    // columns end.
    for (const Meh_Row& r : rows->rows)
      if (r.slot > 0) {
        EXPECT_EQ(r.name, row[r.slot - 1]) << r.slot;
      }
    if (rows->standardOnly()) {
      EXPECT_EQ(rows->rows[0].name, "(стандартн.)");
    }
  }
}

TEST_F(ProdGrids, TwelveVariantsTakeNoMoreAndAnEleventhAddsTheTwelfth) {
  QString eleven;
  // Each arg(i) fills every %1 in the piece, so turn 3 sets Список3 to 'в3' and Потери3 to 3.
  for (int i = 1; i <= 11; ++i)
    eleven += QStringLiteral("\"Список%1\" = 'в%1', \"Потери%1\" = %1, ").arg(i);
  // The closing l72 = 0 ends the list after its trailing comma and keeps the product out of the
  // seasonal form.
  prod_fixture::makeBases({}, QStringLiteral("UPDATE dt010 SET ") + eleven + QStringLiteral("l72 = 0 WHERE \"Код\" = 20;"));
  int slot = 0;
  // Eleven slots are taken, so this add gets the last free one.
  EXPECT_EQ(Meh_Add(20, &slot), Meh_Result::Done);
  EXPECT_EQ(slot, 12);
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  EXPECT_EQ(Meh_Add(20, &slot), Meh_Result::Refused);
  // Counted after both adds: the single message is the refusal's, so the successful add showed
  // none.
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Максимально может быть 12 вариантов.\rУдалите предыдующие варианты");
  // The twelfth slot still holds what the first add wrote.
  EXPECT_EQ(prodRows(QStringLiteral("SELECT \"Список12\", \"Потери12\" FROM dt010 WHERE \"Код\" = 20"))[0],
            (QStringList{"очистка", "100.0"}));
  EXPECT_EQ(Meh_Read(20)->rows.size(), 12u);
  // An unknown product is reported as Missing, distinct from the refusal of a full record.
  EXPECT_EQ(Meh_Add(99, &slot), Meh_Result::Missing);
}

TEST_F(ProdGrids, ASeasonalProductReadsItsTwelveMonths) {
  // Gives the seasonal product a named variant in slot 1, to show that the month's name wins over
  // it while the value 70 is still read from the same field.
  prod_fixture::makeBases({}, QStringLiteral("UPDATE dt010 SET \"Список1\" = 'очистка', \"Потери1\" = 70 WHERE \"Код\" = 15;"));
  const auto rows = Meh_Read(15);
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->seasonal);
  // Stops the test before rows[11] is read from a shorter list.
  ASSERT_EQ(rows->rows.size(), 12u);
  EXPECT_EQ(rows->rows[0].name, "январь");
  EXPECT_EQ(rows->rows[0].value.toNumber(), 70);
  EXPECT_EQ(rows->rows[11].name, "декабрь");
  // A month's slot is its number, so December's value belongs to slot 12.
  EXPECT_EQ(rows->rows[11].slot, 12);
  // For an unknown product the read returns an empty optional rather than an empty list.
  EXPECT_FALSE(Meh_Read(99).has_value());
}

}  // namespace
