// The nutrient totals on recipes built in memory: sums, losses, folding order, bad links.
#include "comp_test_util.h"
#include "composition/composition.h"
#include "composition/nutrients.h"
#include "core/util/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using comp_test::addRow;
using comp_test::errText;
using comp_test::expectReports;
using comp_test::shownTexts;

namespace {

// Both names go into the reports that refuse a summary. The reports about a single product pass
// empty texts in their place.
const QString kModule = QStringLiteral("Блюдо_ХС");
const QString kProc = QStringLiteral("Summ_Rec_New");

// The tests fill the global Bludo_Slots, run sum() and read the global HS_Totals. The start of a
// key tells the kind of row: bld a dish, pfx a semi-finished product, pro a product; the parent is
// named by its key. Nutrient members hold retention percentages on dish and semi-finished rows,
// but amounts on product rows.
class NutrientTotals : public ::testing::Test {
 public:
  void SetUp() override {
    composition::reset();
    // Slots count from 1, and one that was not dimensioned makes the sum throw, so slot 1 has to
    // exist before rows are added.
    Bludo_Slots.ReDim(1);
  }
  void TearDown() override { composition::reset(); }

  // Looked up again on each call, because tests dimension the array anew halfway through and an
  // older reference would point at the dropped slot.
  colBludo& slot() { return Bludo_Slots(1); }

  // The parent "0" means that the dish belongs to nothing. The name is needed too: reports about
  // the whole recipe quote it as 'Суп'.
  clsProds& dishRow(const QString& kod = QStringLiteral("bld1")) {
    clsProds& d = addRow(slot(), kod, QStringLiteral("0"));
    d.FullName = QStringLiteral("Суп");
    return d;
  }

  // Sets every retention percentage of a dish or semi-finished row to `percent`.
  static void keepAll(clsProds& row, double percent = 100) {
    // A percentage left at zero removes the nutrient completely, so tests that expect amounts to
    // survive call this first and then set the members they want to differ.
    for (const auto& n : composition::kNutrients) row.*n.member = percent;
  }

  // The index is a copy, so literals such as sum(2) can be passed.
  void sum(int32_t index = 1) { Summ_Rec_New(index); }
};

TEST_F(NutrientTotals, DishWithProductsSumsIntoOneTotalAndTakesItsLosses) {
  clsProds& d = dishRow();
  // The total starts from the dish's own output and the product outputs are added to it: 300 + 200
  // + 100 = 600.
  d.out = "300";
  d.Bel = 50;
  d.Gir = 100;
  // Hol is not carried into the totals. If it were, the 5 of pro1 at 77 % would give 3.85 instead
  // of the expected 0.
  d.Hol = 77;
  // On these two members the dish's value is neither a percentage nor an addend: UG_SV stays 3 + 1
  // = 4, not 0.4 and not 14.
  d.UG_SV = 10;
  d.Gir_SV = 10;
  clsProds& p1 = addRow(slot(), "pro1", "bld1");
  p1.out = "200";
  p1.Brutto = 250;
  p1.Netto = 200;
  p1.Bel = 6;
  p1.Gir = 2;
  p1.Hol = 5;
  p1.UG_SV = 3;
  p1.En = 40;
  clsProds& p2 = addRow(slot(), "pro2", "bld1");
  p2.out = "100";
  p2.Brutto = 120;
  p2.Netto = 100;
  p2.Bel = 4;
  p2.Gir = 1;
  p2.UG_SV = 1;

  sum();

  ASSERT_EQ(HS_Totals.UBound(), 1);
  const clsProds& t = HS_Totals(1);
  EXPECT_EQ(t.Kod.toText(), "bld1");
  EXPECT_EQ(t.out, "600");
  EXPECT_DOUBLE_EQ(t.Brutto, 370);
  EXPECT_DOUBLE_EQ(t.Netto, 300);
  EXPECT_DOUBLE_EQ(t.Bel, 5);     // 10 at 50 %
  EXPECT_DOUBLE_EQ(t.Gir, 3);     // 3 at 100 %
  EXPECT_DOUBLE_EQ(t.En, 0);      // retention not set on the dish row: removed
  EXPECT_DOUBLE_EQ(t.UG_SV, 4);   // takes no losses
  EXPECT_DOUBLE_EQ(t.Gir_SV, 0);  // takes no losses, none added
  EXPECT_EQ(t.Hol, 0);
  EXPECT_EQ(t.Zn, 0);
  EXPECT_EQ(t.i, 0);
  EXPECT_EQ(t.TN_Vid, 1);
  // Num_In_Base of a total holds, as text, how many child totals are still to be folded in. With
  // products only, there is nothing to wait for.
  EXPECT_EQ(t.Num_In_Base, "0");
  // HS_Full marks a total that was folded into its parent, which does not happen to the dish
  // total.
  EXPECT_FALSE(t.HS_Full);
  // The rows are only read.
  EXPECT_DOUBLE_EQ(p1.Bel, 6);
  // p1 and d were taken before more rows were added, so the test also relies on addRow leaving
  // existing rows in place.
  EXPECT_EQ(d.out, "300");
}

TEST_F(NutrientTotals, SemiFinishedInsideSemiFinishedFoldsInTheOrderOfTheRows) {
  struct Case {
    bool outerFirst;   // rows dish, P2, P1 (true) or dish, P1, P2
    // P1 is 10 at 50 % = 5 either way, and P2 then holds 4 + 5 = 9. With P2 first, its own losses
    // still apply, 9 at 50 % = 4.5, and the dish gets 1 + 4.5 = 5.5. With P1 first, P2 hands on
    // the full 9 and the dish gets 10.
    double outerBel;   // P2 total after the sweeps
    double dishBel;
  };
  // With P1 first, P2 becomes ready and is folded in the same pass, without its losses.
  for (const Case c : {Case{true, 4.5, 5.5}, Case{false, 9, 10}}) {
    SCOPED_TRACE(c.outerFirst ? "dish, P2, P1" : "dish, P1, P2");
    composition::reset();
    Bludo_Slots.ReDim(1);
    clsProds& d = dishRow();
    d.out = "300";
    keepAll(d);
    auto addP2 = [&] {
      clsProds& p2 = addRow(slot(), "pfx2", "bld1");
      keepAll(p2, 50);
      p2.out = "200";
      p2.Netto = 10;
    };
    // The parent is named by key only, so this row may stand before the row of pfx2 that it refers
    // to.
    auto addP1 = [&] {
      clsProds& p1 = addRow(slot(), "pfx1", "pfx2");
      keepAll(p1, 50);
      p1.out = "80";
    };
    if (c.outerFirst) {
      addP2();
      addP1();
    } else {
      addP1();
      addP2();
    }
    addRow(slot(), "pro_a", "pfx1").Bel = 10;
    addRow(slot(), "pro_b", "pfx2").Bel = 4;
    addRow(slot(), "pro_c", "bld1").Bel = 1;

    sum();

    ASSERT_EQ(HS_Totals.UBound(), 3);
    // The dish total is at 1 and the semi-finished totals follow in the order of their rows;
    // product rows take no index.
    const int outer = c.outerFirst ? 2 : 3, inner = c.outerFirst ? 3 : 2;
    EXPECT_DOUBLE_EQ(HS_Totals(inner).Bel, 5);
    EXPECT_DOUBLE_EQ(HS_Totals(outer).Bel, c.outerBel);
    EXPECT_DOUBLE_EQ(HS_Totals(outer).Netto, 90);  // own 10 + inner output 80
    EXPECT_DOUBLE_EQ(HS_Totals(1).Bel, c.dishBel);
    // Folding adds the child's output, not its net mass: the dish has no net mass of its own and
    // receives the 200 of P2, not its 90.
    EXPECT_DOUBLE_EQ(HS_Totals(1).Netto, 200);
    EXPECT_TRUE(HS_Totals(inner).HS_Full);
    EXPECT_TRUE(HS_Totals(outer).HS_Full);
    EXPECT_FALSE(HS_Totals(1).HS_Full);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(HS_Totals(k).Num_In_Base, "0");
  }
}

TEST_F(NutrientTotals, ParentWithTwoChildrenReceivesBoth) {
  clsProds& d = dishRow();
  d.out = "250";
  keepAll(d);
  clsProds& p = addRow(slot(), "pfxP", "bld1");
  keepAll(p);
  // The parent's own output stays as it is. The 100 and 50 of the children go to its net mass, 1 +
  // 100 + 50 = 151, and its gross mass keeps the 2.
  p.out = "250";
  p.Netto = 1;
  p.Brutto = 2;
  clsProds& c1 = addRow(slot(), "pfxC1", "pfxP");
  keepAll(c1);
  c1.out = "100";
  clsProds& c2 = addRow(slot(), "pfxC2", "pfxP");
  keepAll(c2);
  c2.out = "50";
  clsProds& a = addRow(slot(), "pro1", "pfxC1");
  a.Bel = 2;
  // A second nutrient shows that folding carries more than Bel: 0.5 + 0.25 = 0.75 reaches the
  // parent.
  a.арахидоновая = 0.5;
  clsProds& b = addRow(slot(), "pro2", "pfxC2");
  b.Bel = 3;
  b.арахидоновая = 0.25;

  sum();

  ASSERT_EQ(HS_Totals.UBound(), 4);
  const clsProds& pt = HS_Totals(2);
  // The count began at two, one for each child, and both folds must lower it before the parent
  // itself can be folded.
  EXPECT_EQ(pt.Num_In_Base, "0");
  EXPECT_DOUBLE_EQ(pt.Netto, 151);
  EXPECT_DOUBLE_EQ(pt.Brutto, 2);
  EXPECT_EQ(pt.out, "250");
  EXPECT_DOUBLE_EQ(pt.Bel, 5);
  EXPECT_DOUBLE_EQ(pt.арахидоновая, 0.75);
  EXPECT_DOUBLE_EQ(HS_Totals(1).Bel, 5);
  EXPECT_DOUBLE_EQ(HS_Totals(3).Bel, 2);  // a folded total keeps its own values
}

TEST_F(NutrientTotals, ProductsWithoutTheirTotalAreReportedAndLeftOut) {
  clsProds& d = dishRow();
  d.out = "100";
  keepAll(d);
  clsProds& good = addRow(slot(), "pfxA", "bld1");
  keepAll(good);
  // No row has the key pfxX, so there is no total to add the 5 to.
  clsProds& x = addRow(slot(), "pro_x", "pfxX");
  x.FullName = "Морковь";
  x.Bel = 5;
  // "0" is the mark of a row without a parent, not a key, so a product that carries it is as lost
  // as one with an unknown parent.
  clsProds& y = addRow(slot(), "pro_y", "0");
  y.FullName = "Лук";
  y.Bel = 5;
  clsProds& z = addRow(slot(), "pro_z", "pro_a");  // names another product row
  z.FullName = "Соль";
  addRow(slot(), "pro_a", "pfxA").Bel = 2;

  // Announced before the run, since the reports come up while the sum is being made.
  expectReports(3);
  sum();

  // The reports follow the order of the rows. Only the 2 of pro_a, which goes through pfxA,
  // arrives in the dish.
  EXPECT_EQ(shownTexts(),
            (QStringList{errText("Не обнаружен полуфабрикат (pfxX) к которому подчинен продукт: Морковь", "", ""),
                         errText("Не обнаружен полуфабрикат (0) к которому подчинен продукт: Лук", "", ""),
                         errText("Не обнаружен полуфабрикат (pro_a) к которому подчинен продукт: Соль", "", "")}));
  EXPECT_DOUBLE_EQ(HS_Totals(1).Bel, 2);
}

// A semi-finished product whose parents never lead to the dish would leave its products out of
// a dish total that still completes: one report and no summary instead of a wrong one.
TEST_F(NutrientTotals, SemiFinishedOutsideTheDishGivesNoSummary) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> semis;  // key, parent
    // Only the middle of the report differs between the cases; the dish name before it and the
    // closing sentence after it are fixed.
    const char* reason;
  };
  // In the last case pfxA stands first and is cut off as well, but the report names pfxB, the row
  // where the chain to the dish ends. In a circle it names the first row.
  const std::vector<Case> cases{
      {"two name each other", {{"pfxA", "pfxB"}, {"pfxB", "pfxA"}},
       "полуфабрикат 'П/ф pfxA' (pfxA) не входит в блюдо: его родительские полуфабрикаты ссылаются друг на друга по "
       "кругу"},
      {"one names itself", {{"pfxA", "pfxA"}},
       "полуфабрикат 'П/ф pfxA' (pfxA) не входит в блюдо: его родительские полуфабрикаты ссылаются друг на друга по "
       "кругу"},
      {"parent not in the recipe", {{"pfxA", "bld1"}, {"pfxB", "pfxZ"}},
       "полуфабрикат 'П/ф pfxB' (pfxB) не входит в блюдо: не нашли 'родительский' п/ф - pfxZ"},
      {"no parent below a good one", {{"pfxA", "pfxB"}, {"pfxB", "0"}},
       "полуфабрикат 'П/ф pfxB' (pfxB) не входит в блюдо: не указан его родительский полуфабрикат"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    composition::reset();
    Bludo_Slots.ReDim(1);
    // The comparison below takes the whole list of shown texts, so reports of an earlier round
    // must be gone.
    dlg::testing::clear();
    clsProds& d = dishRow();
    d.out = "100";
    keepAll(d);
    addRow(slot(), "pro0", "bld1").Bel = 1;  // the dish total alone would complete
    for (const auto& [key, parent] : c.semis) {
      clsProds& p = addRow(slot(), key, parent);
      p.FullName = QStringLiteral("П/ф ") + key;
      keepAll(p);
      // This amount is what a wrong summary would lack: with the bad link ignored, the dish would
      // complete without the 4 under the cut-off row.
      addRow(slot(), QStringLiteral("pro_") + key, key).Bel = 4;
    }

    expectReports(1);
    sum();

    EXPECT_EQ(shownTexts(), QStringList{errText(QStringLiteral("Рецептура 'Суп': ") + QString::fromUtf8(c.reason) +
                                                    QStringLiteral(". Пищевая ценность блюда не рассчитана."),
                                                kModule, kProc)});
    // An empty argument asks for the values of the whole total, so the empty answer comes from the
    // refused sum and not from the argument.
    QString empty;
    EXPECT_EQ(HS_Text(empty), QString());
  }
}

TEST_F(NutrientTotals, KeysCompareExactly) {
  clsProds& d = dishRow();
  keepAll(d);
  // Neither letter case nor a trailing space is smoothed over: "BLD1" and "bld1 " are both unknown
  // parents, and each costs one report.
  addRow(slot(), "pro1", "BLD1").FullName = "А";
  addRow(slot(), "pro2", "bld1 ").FullName = "Б";
  addRow(slot(), "pro3", "bld1").Bel = 1;

  expectReports(2);
  sum();

  EXPECT_EQ(dlg::testing::shown().size(), 2u);
  EXPECT_DOUBLE_EQ(HS_Totals(1).Bel, 1);
}

TEST_F(NutrientTotals, RepeatedKeyFeedsTheLowerIndex) {
  clsProds& d = dishRow();
  keepAll(d);
  // Two totals with one key do no harm while no semi-finished row lies below them: both are ready
  // at once and both fold into the dish, 5 + 0 = 5.
  keepAll(addRow(slot(), "pfxD", "bld1"));
  keepAll(addRow(slot(), "pfxD", "bld1"));
  addRow(slot(), "pro1", "pfxD").Bel = 5;

  sum();

  EXPECT_DOUBLE_EQ(HS_Totals(2).Bel, 5);
  EXPECT_DOUBLE_EQ(HS_Totals(3).Bel, 0);
  EXPECT_DOUBLE_EQ(HS_Totals(1).Bel, 5);
}

// Links that can never let the dish total become ready end with one report and an empty summary.
TEST_F(NutrientTotals, CyclesAndRepeatedParentsEndWithAReport) {
  struct Case {
    const char* what;
    // Each case fills the slot itself through the fixture, after the loop has emptied it.
    std::function<void(NutrientTotals&)> build;
  };
  const std::vector<Case> cases{
      {"dish names itself",
       [](NutrientTotals& f) {
         // dishRow() sets the parent to "0"; replacing it makes the dish wait for itself.
         clsProds& d = f.dishRow();
         d.ID_Prod = "bld1";
         d.out = "100";
         addRow(f.slot(), "pro1", "bld1").Bel = 3;
       }},
      {"dish names its own child",
       [](NutrientTotals& f) {
         clsProds& d = f.dishRow();
         // The dish and pfx1 now wait for each other, so neither can be finished first.
         d.ID_Prod = "pfx1";
         d.out = "100";
         addRow(f.slot(), "pfx1", "bld1");
         addRow(f.slot(), "pro1", "pfx1").Bel = 3;
       }},
      {"two semi-finished rows share a key and have a child",
       [](NutrientTotals& f) {
         f.dishRow().out = "100";
         addRow(f.slot(), "pfxA", "bld1");
         addRow(f.slot(), "pfxA", "bld1");
         // This child is what blocks the recipe. Without it the twin rows would complete, as in
         // RepeatedKeyFeedsTheLowerIndex.
         addRow(f.slot(), "pfxB", "pfxA");
         addRow(f.slot(), "pro1", "pfxB").Bel = 3;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    composition::reset();
    Bludo_Slots.ReDim(1);
    dlg::testing::clear();
    c.build(*this);

    expectReports(1);
    sum();

    EXPECT_EQ(shownTexts(), QStringList{errText("Рецептура 'Суп': полуфабрикаты ссылаются друг на друга по кругу или "
                                                "повторяют ключи. Пищевая ценность блюда не рассчитана.",
                                                kModule, kProc)});
    QString empty;
    EXPECT_EQ(HS_Text(empty), QString());
  }
}

// Of two totals with the parent's key only the lower index is folded into; the other keeps its
// child count, so the dish total never becomes ready.
TEST_F(NutrientTotals, RepeatedParentKeyOnlyTheFirstIsFoldedInto) {
  clsProds& d = dishRow();
  d.out = "100";
  keepAll(d);
  keepAll(addRow(slot(), "pfxD", "bld1"));
  keepAll(addRow(slot(), "pfxD", "bld1"));
  keepAll(addRow(slot(), "pfxC", "pfxD"));
  addRow(slot(), "pro1", "pfxC").Bel = 2;

  expectReports(1);
  sum();

  EXPECT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(HS_Totals(2).Num_In_Base, "0");
  EXPECT_DOUBLE_EQ(HS_Totals(2).Bel, 2);
  EXPECT_TRUE(HS_Totals(2).HS_Full);
  // pfxC was counted for both totals with its parent's key but folded only into index 2. This
  // count stays at 1, so the total is not handed on to the dish.
  EXPECT_EQ(HS_Totals(3).Num_In_Base, "1");
  EXPECT_DOUBLE_EQ(HS_Totals(3).Bel, 0);
  EXPECT_FALSE(HS_Totals(3).HS_Full);
}

// Retention percentages are applied as they stand: nothing is clamped.
TEST_F(NutrientTotals, RetentionIsNotClamped) {
  // Each pair is a percentage and what it leaves of 10: 150 % raises it to 15 and -20 % turns it
  // into -2.
  for (const auto& [percent, expected] : std::vector<std::pair<double, double>>{{100, 10}, {0, 0}, {150, 15}, {-20, -2}}) {
    SCOPED_TRACE(percent);
    composition::reset();
    Bludo_Slots.ReDim(1);
    clsProds& d = dishRow();
    d.Bel = percent;
    addRow(slot(), "pro1", "bld1").Bel = 10;

    sum();

    EXPECT_DOUBLE_EQ(HS_Totals(1).Bel, expected);
  }
}

TEST_F(NutrientTotals, FinalStepScalesSvOfTheDishTotal) {
  // With TN_Vid 5 the dish's AM is a percentage taken off SV: 50 less 20 % is 40. TN_Vid 4 leaves
  // SV alone. AM is not limited either, so 120 gives -10.
  struct Case {
    int16_t tnVid;
    double am;
    double sv;
  };
  for (const Case c : {Case{5, 20, 40}, Case{5, 0, 50}, Case{4, 20, 50}, Case{5, 100, 0}, Case{5, 120, -10}}) {
    SCOPED_TRACE(testing::Message() << "TN_Vid " << c.tnVid << " AM " << c.am);
    composition::reset();
    Bludo_Slots.ReDim(1);
    clsProds& d = dishRow();
    keepAll(d);
    d.TN_Vid = c.tnVid;
    d.AM = c.am;
    addRow(slot(), "pro1", "bld1").SV = 50;

    sum();

    EXPECT_DOUBLE_EQ(HS_Totals(1).SV, c.sv);
  }
}

TEST_F(NutrientTotals, SvRuleOfTheLosses) {
  // The first case replaces the summed 25: the output 150/50 counts as 200, and Brutto 80 taken as
  // a percentage of it gives 160. This needs a filled NameND, a retention of exactly 100 and a sum
  // other than 0. Otherwise the plain percentage applies, as in 25 * 99.5 % = 24.875.
  struct Case {
    const char* nameND;
    double retention;
    double sv;
    double expected;
  };
  for (const Case c : {Case{"1", 100, 25, 160}, Case{"1", 100, 0, 0}, Case{"", 100, 25, 25}, Case{"1", 99.5, 25, 24.875}}) {
    SCOPED_TRACE(testing::Message() << "NameND '" << c.nameND << "' SV " << c.retention << " / " << c.sv);
    composition::reset();
    Bludo_Slots.ReDim(1);
    clsProds& d = dishRow();
    d.NameND = c.nameND;
    d.SV = c.retention;
    d.out = "150/50";
    d.Brutto = 80;
    addRow(slot(), "pro1", "bld1").SV = c.sv;

    sum();

    EXPECT_NEAR(HS_Totals(1).SV, c.expected, 1e-9);
  }
}

TEST_F(NutrientTotals, OutputOfTheTotals) {
  // A row without output leaves the total's text untouched, even a compound one. Any number, 0
  // included, forces an addition, and then 150/50 is written as its sum 200.
  struct Case {
    QString totalOut;
    QStringList rowOuts;
    QString expected;
  };
  const std::vector<Case> cases{
      {"150/50", {""}, "150/50"},
      {"150/50", {"0"}, "200"},
      {"", {"45"}, "45"},
      {"100", {"2.5", "0,5"}, "103"},  // a decimal point reads like the comma
      {"0,1", {"0,2"}, "0,3"},         // written back with at most 15 digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.totalOut.toStdString());
    composition::reset();
    Bludo_Slots.ReDim(1);
    dishRow().out = c.totalOut;
    // Product keys may repeat, since a product is placed by its parent and not by its own key.
    for (const auto& o : c.rowOuts) addRow(slot(), "pro", "bld1").out = o;

    sum();

    EXPECT_EQ(HS_Totals(1).out, c.expected);
  }
}

TEST_F(NutrientTotals, FoldAddsTheOutputToTheParentNetMass) {
  // A compound output counts with the sum of its parts, 10 + 150 + 50 = 210, while its text is
  // kept. An empty output adds nothing and reads "0" afterwards.
  struct Case {
    QString childOut;
    QString childOutAfter;
    double parentNetto;
  };
  for (const Case& c : {Case{"", "0", 10}, Case{"250", "250", 260}, Case{"150/50", "150/50", 210}}) {
    SCOPED_TRACE(c.childOut.toStdString());
    composition::reset();
    Bludo_Slots.ReDim(1);
    clsProds& d = dishRow();
    keepAll(d);
    d.out = "300";
    d.Netto = 10;
    d.Brutto = 20;
    clsProds& p = addRow(slot(), "pfx1", "bld1");
    keepAll(p);
    p.out = c.childOut;
    addRow(slot(), "pro1", "bld1").Bel = 1.25;
    addRow(slot(), "pro2", "pfx1").Bel = 3.5;

    sum();

    EXPECT_EQ(HS_Totals(2).out, c.childOutAfter);
    EXPECT_DOUBLE_EQ(HS_Totals(1).Netto, c.parentNetto);
    EXPECT_DOUBLE_EQ(HS_Totals(1).Brutto, 20);
    EXPECT_EQ(HS_Totals(1).out, "300");
    EXPECT_DOUBLE_EQ(HS_Totals(1).Bel, 4.75);
    EXPECT_DOUBLE_EQ(HS_Totals(2).Bel, 3.5);
  }
}

TEST_F(NutrientTotals, IgnoredRowsAndARepeatedRun) {
  clsProds& d = dishRow();
  keepAll(d);
  // A key that starts neither with bld, pfx nor pro in small letters is passed over without a
  // report, even when its parent exists; "BLD2" below is no second dish.
  addRow(slot(), "lst1", "bld1").Bel = 5;
  addRow(slot(), "BLD2", "0").Bel = 5;
  addRow(slot(), "pro1", "bld1").Bel = 1;
  // A semi-finished row without products still gets a total, hence the upper bound of 2.
  addRow(slot(), "pfx1", "bld1");

  sum();
  ASSERT_EQ(HS_Totals.UBound(), 2);
  EXPECT_DOUBLE_EQ(HS_Totals(1).Bel, 1);

  // Another recipe in the same slot: nothing of the first stays.
  Bludo_Slots.ReDim(1);
  clsProds& d2 = dishRow("bld7");
  keepAll(d2);
  addRow(slot(), "pro1", "bld7").Gir = 2;
  sum();
  ASSERT_EQ(HS_Totals.UBound(), 1);
  EXPECT_EQ(HS_Totals(1).Kod.toText(), "bld7");
  // The first recipe left 1 here, so a zero proves that the totals were started afresh.
  EXPECT_DOUBLE_EQ(HS_Totals(1).Bel, 0);
  EXPECT_DOUBLE_EQ(HS_Totals(1).Gir, 2);
}

TEST_F(NutrientTotals, TwoDishRowsTheLaterStartsTheTotal) {
  clsProds& first = dishRow();
  keepAll(first);
  first.FullName = "Первый";
  // This row sets no TN_Vid, yet its 10 % is taken off too: the 5 set on the later row, which
  // starts the total, is enough.
  first.AM = 10;
  clsProds& second = dishRow();
  keepAll(second);
  second.FullName = "Второй";
  second.TN_Vid = 5;
  second.AM = 50;
  addRow(slot(), "pro1", "bld1").SV = 100;

  sum();

  EXPECT_EQ(HS_Totals(1).FullName, "Второй");
  // Both rows carry the dish total's key: SV is scaled by each, 100 -> 90 -> 45.
  EXPECT_DOUBLE_EQ(HS_Totals(1).SV, 45);
}

TEST_F(NutrientTotals, SlotWithoutDishRowGivesABlankTotal) {
  addRow(slot(), "pro1", "bld1").Bel = 1;
  // Without a dish row this gets no total, and the product above, although its parent is missing,
  // brings no report.
  addRow(slot(), "pfx1", "bld1");
  sum();
  ASSERT_EQ(HS_Totals.UBound(), 1);
  EXPECT_TRUE(HS_Totals(1).Kod.isEmpty());
  EXPECT_EQ(HS_Totals(1).Num_In_Base, "");
  EXPECT_EQ(HS_Totals(1).Bel, 0);
  QString empty;
  EXPECT_EQ(HS_Text(empty), QString());

  // A slot that was never filled reads as empty.
  Bludo_Slots.ReDim(2);
  // Slot 2 exists but is empty, which is allowed; with only one slot dimensioned the same call
  // throws.
  sum(2);
  EXPECT_EQ(HS_Totals.UBound(), 1);
}

TEST_F(NutrientTotals, BadSlotAndOverflowFailToTheCaller) {
  EXPECT_THROW(sum(2), VtError);
  EXPECT_THROW(sum(0), VtError);

  clsProds& d = dishRow();
  keepAll(d);
  // Either value fits into a double, but their sum exceeds its largest value of about 1.8e308.
  addRow(slot(), "pro1", "bld1").Bel = 1e308;
  addRow(slot(), "pro2", "bld1").Bel = 1e308;
  EXPECT_THROW(sum(), VtError);
  // The sum is refused before it is stored, so the total keeps a finite number after the
  // exception.
  EXPECT_TRUE(std::isfinite(HS_Totals(1).Bel));
}

}  // namespace
