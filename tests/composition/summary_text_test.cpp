// The one-line summary of the dish total.
#include "composition/composition.h"
#include "core/util/error.h"

#include <gtest/gtest.h>

namespace {

class SummaryText : public ::testing::Test {
 protected:
  void SetUp() override { composition::reset(); }
  void TearDown() override { composition::reset(); }

  // Sets the one total at index 1 by hand, so HS_Text is tested without any summing before it. The
  // four masses belong to the whole output in t.out.
  static void dishTotal(const QString& out, double bel, double gir, double kr, double md) {
    HS_Totals.ReDim(1);
    clsProds& t = HS_Totals(1);
    t.out = out;
    t.Bel = bel;
    t.Gir = gir;
    t.Kr = kr;
    t.MD = md;
  }
};

TEST_F(SummaryText, ForTheDishOutputAndForAnother) {
  struct Case {
    QString totalOut;
    double bel, gir, kr, md;
    QString output;
    QString expected;
  };
  // Kr and MD together give the carbohydrates, and a gram counts 4, 9 and 4 kcal: 12 * 4 + 4 * 9 +
  // 30 * 4 = 204. An output of 150 out of 300 halves every figure. Parts of a compound output are
  // added first, so "150/150" is the whole 300. In the "150/50" case 210 kcal are divided by 4,
  // and the resulting 52.5 is expected as 52, unlike the tenths.
  const std::vector<Case> cases{
      {"300", 12, 4, 20, 10, "", "белки - 12,0 г, жиры - 4,0 г, углеводы - 30,0 г, калорийность - 204 ккал."},
      {"300", 12, 4, 20, 10, "150", "белки - 6,0 г, жиры - 2,0 г, углеводы - 15,0 г, калорийность - 102 ккал."},
      {"300", 12, 4, 20, 10, "150/150", "белки - 12,0 г, жиры - 4,0 г, углеводы - 30,0 г, калорийность - 204 ккал."},
      // Outputs with a decimal point read like the comma.
      {"300.0", 12, 4, 20, 10, "75.5/74,5", "белки - 6,0 г, жиры - 2,0 г, углеводы - 15,0 г, калорийность - 102 ккал."},
      {"200", 0, 0, 0, 0, "", "белки - 0,0 г, жиры - 0,0 г, углеводы - 0,0 г, калорийность - 0 ккал."},
      // Rounding: tenths half away from zero, energy to whole kilocalories.
      {"100", 1.25, 0.04, 0.16, 0, "", "белки - 1,3 г, жиры - 0,0 г, углеводы - 0,2 г, калорийность - 6 ккал."},
      {"150/50", 20, 10, 5, 5, "50", "белки - 5,0 г, жиры - 2,5 г, углеводы - 2,5 г, калорийность - 52 ккал."},
      // A total without an output states nothing.
      {"", 12, 4, 20, 10, "", ""},
      {"0", 12, 4, 20, 10, "150", ""},
      {"0/0", 12, 4, 20, 10, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.totalOut + " for " + c.output).toStdString());
    dishTotal(c.totalOut, c.bel, c.gir, c.kr, c.md);
    QString output = c.output;
    EXPECT_EQ(HS_Text(output), c.expected);
    EXPECT_EQ(output, c.output);  // by reference, not changed
  }
}

TEST_F(SummaryText, NothingSummedYetAndUnreadableOutput) {
  QString empty;
  EXPECT_EQ(HS_Text(empty), QString());
  // After a call with nothing summed the totals still have upper bound 1, so index 1 exists.
  EXPECT_EQ(HS_Totals.UBound(), 1);

  dishTotal("300", 12, 4, 20, 10);
  QString bad = "сто";
  // Letters in the output raise an error instead of counting as zero.
  EXPECT_THROW(HS_Text(bad), VtError);
}

}  // namespace
