/*
 * Covers the value type that can be empty, null, text or a number, and its conversions. Empty and
 * null turn into "" and 0, yet they stay different from each other and from real "" and 0 when
 * compared.
 */
#include "core/util/error.h"
#include "core/util/variant.h"

#include <gtest/gtest.h>

namespace {

TEST(VariantTest, TextForm) {
  EXPECT_EQ(Variant().toText(), "");
  EXPECT_EQ(Variant::null().toText(), "");
  EXPECT_EQ(Variant("блюдо").toText(), "блюдо");
  EXPECT_EQ(Variant(12.5).toText(), "12,5");
  EXPECT_EQ(Variant(3).toText(), "3");
  EXPECT_EQ(Variant(-40000L).toText(), "-40000");
}

TEST(VariantTest, NumberForm) {
  EXPECT_EQ(Variant().toNumber(), 0);
  EXPECT_EQ(Variant::null().toNumber(), 0);
  EXPECT_EQ(Variant("12,5").toNumber(), 12.5);
  EXPECT_EQ(Variant("12.5").toNumber(), 12.5);  // recipe texts carry a decimal point
  EXPECT_EQ(Variant(7.25).toNumber(), 7.25);
  // Empty text is an error here, unlike an empty Variant, which counts as 0. A number followed by
  // a unit is not read in part.
  for (const char* bad : {"abc", "", "1,2,3", "12 кг"}) {
    try {
      Variant(bad).toNumber();
      ADD_FAILURE() << "no error for " << bad;
    } catch (const VtError& e) {
      EXPECT_EQ(e.code(), 13) << bad;
    }
  }
}

TEST(VariantTest, WholeNumberForm) {
  // Text is read as a number first and then rounded half to even: 2,5 gives 2, 3.5 gives 4.
  EXPECT_EQ(Variant("2,5").toInt32(), 2);
  EXPECT_EQ(Variant(3.5).toInt32(), 4);
  EXPECT_EQ(Variant().toInt32(), 0);
  EXPECT_EQ(Variant(40000).toInt32(), 40000);
  // 3e9 is a good number but above 2147483647, so only the whole form fails.
  EXPECT_THROW(Variant(3e9).toInt32(), VtError);
  EXPECT_THROW(Variant("x").toInt32(), VtError);
}

TEST(VariantTest, EqualityNeedsSameKindAndValue) {
  EXPECT_EQ(Variant(), Variant());
  EXPECT_EQ(Variant::null(), Variant::null());
  EXPECT_EQ(Variant("a"), Variant(QStringLiteral("a")));
  // Whole and fractional arguments end up as the same kind, number.
  EXPECT_EQ(Variant(2), Variant(2.0));
  EXPECT_NE(Variant("a"), Variant("A"));
  EXPECT_NE(Variant(), Variant::null());
  EXPECT_NE(Variant(), Variant(0));
  EXPECT_NE(Variant(), Variant(""));
  EXPECT_NE(Variant("5"), Variant(5));
  EXPECT_NE(Variant(1), Variant(1.0000001));
}

}  // namespace
