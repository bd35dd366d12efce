/*
 * Checks the product record clsProds, the holders clsBludo and colRation, and the ordered
 * collection colBludo. A holder creates its content on the first read and then hands out the same
 * shared pointer, so a change made through one reference shows through the others. The collection
 * numbers its elements from 1, closes the gap after a removal and can also find an element by an
 * optional text key. Failed lookups, removals and additions throw VtError and have to leave the
 * collection as it was.
 */
#include "core/model/data_classes.h"
#include "core/util/error.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

namespace {

// The widths the costing register and the nutrient totals rely on.
static_assert(std::is_same_v<decltype(clsProds::ID_MB), int32_t>);
static_assert(std::is_same_v<decltype(clsProds::TN_Vid), int16_t>);

TEST(ClsProds, NewRecordIsBlank) {
  const clsProds p;
  for (const QString* text : {&p.ID_Prod, &p.ID, &p.NameND, &p.ID_Price, &p.Oform, &p.Num_Norm, &p.out, &p.ND,
                              &p.Num_In_Base, &p.FullName, &p.ShortName})
    EXPECT_TRUE(text->isEmpty());
  for (double v : {p.En, p.PH, p.РПВ, p.валин, p.арахидоновая, p.c, p.i, p.Zn, p.Zola, p.SV, p.Bel, p.Gir, p.Kr,
                   p.MD, p.Voda, p.Netto, p.Brutto})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(p.ID_MB, 0);
  EXPECT_EQ(p.TN_Vid, 0);
  EXPECT_FALSE(p.Expand);
  EXPECT_FALSE(p.HS_Full);
  EXPECT_FALSE(p.OkRead);
  EXPECT_TRUE(p.Kod.isEmpty());
  EXPECT_EQ(p.Kod.toNumber(), 0);
  EXPECT_EQ(p.Kod.toText(), "");
  EXPECT_EQ(p.Form_Num(), 0);
}

TEST(ClsProds, HoldsWhatItIsGiven) {
  clsProds p;
  p.ID_MB = 40000;  // a register code past 16 bits reaches a product line unchanged
  p.TN_Vid = -32768;
  p.Kod = Variant("pro000100020003");
  EXPECT_EQ(p.ID_MB, 40000);
  EXPECT_EQ(p.TN_Vid, -32768);
  EXPECT_EQ(p.Kod.toText(), "pro000100020003");
  p.Kod = Variant(125);
  EXPECT_EQ(p.Kod.toInt32(), 125);
}

TEST(ClsBludo, RecordIsCreatedOnFirstReadAndShared) {
  clsBludo b;
  auto first = b.clsProds();
  ASSERT_NE(first, nullptr);
  first->FullName = "Борщ";
  // Shared pointers compare by address, so equality here means the second read returned the same
  // record and did not build a new one.
  EXPECT_EQ(b.clsProds(), first);
  EXPECT_EQ(b.clsProds()->FullName, "Борщ");

  auto other = std::make_shared<clsProds>();
  other->FullName = "Щи";
  b.setClsProds(other);
  EXPECT_EQ(b.clsProds()->FullName, "Щи");
  EXPECT_EQ(first->FullName, "Борщ");  // the caller's reference stays alive
}

TEST(ColRation, CollectionIsCreatedOnFirstReadAndShared) {
  colRation r;
  auto c = r.colBludo();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Count(), 0);
  c->Add();
  EXPECT_EQ(r.colBludo(), c);
  EXPECT_EQ(r.colBludo()->Count(), 1);

  auto replacement = std::make_shared<colBludo>();
  r.setColBludo(replacement);
  EXPECT_EQ(r.colBludo(), replacement);
}

TEST(ColBludo, PositionsAreOneBasedAndDense) {
  colBludo c;
  auto a = c.Add();
  auto b = c.Add("");
  a->clsProds()->ShortName = "a";
  b->clsProds()->ShortName = "b";
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.Item(1), a);
  EXPECT_EQ(c.Item(2), b);
  c.Item(2)->clsProds()->Netto = 150;  // written through Item, seen everywhere
  EXPECT_EQ(b->clsProds()->Netto, 150);

  auto third = c.Add();
  // Removing position 1 shifts the rest down: b moves from 2 to 1 and third from 3 to 2.
  c.Remove(1);
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.Item(1), b);
  EXPECT_EQ(c.Item(2), third);
  EXPECT_EQ(a->clsProds()->ShortName, "a");  // still alive for whoever holds it

  std::vector<std::shared_ptr<clsBludo>> walked(c.begin(), c.end());
  EXPECT_EQ(walked, (std::vector<std::shared_ptr<clsBludo>>{b, third}));
}

TEST(ColBludo, BadPositionsFailAndChangeNothing) {
  colBludo empty;
  EXPECT_THROW(empty.Item(1), VtError);
  EXPECT_THROW(empty.Remove(1), VtError);

  colBludo c;
  auto a = c.Add();
  auto b = c.Add();
  // With two elements the valid positions are 1 and 2. 0 and 3 lie just outside them, and the
  // largest int32_t would overflow in a check that adds to the position.
  for (int bad : {0, 3, -1, std::numeric_limits<int32_t>::max()}) {
    EXPECT_THROW(c.Item(bad), VtError) << bad;
    EXPECT_THROW(c.Remove(bad), VtError) << bad;
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(1), a);
    EXPECT_EQ(c.Item(2), b);
  }
}

TEST(ColBludo, KeyedElements) {
  colBludo c;
  // The element without a key still takes position 1, so x and y sit at 2 and 3.
  auto plain = c.Add();
  auto x = c.Add("x");
  auto y = c.Add("y");
  EXPECT_EQ(c.Item("y"), y);
  EXPECT_EQ(c.Item(QStringLiteral("x")), x);

  EXPECT_THROW(c.Add("x"), VtError);  // duplicate key: nothing added
  EXPECT_EQ(c.Count(), 3);
  EXPECT_THROW(c.Item("z"), VtError);
  EXPECT_THROW(c.Item(""), VtError);  // elements without a key are not found by the empty key
  EXPECT_THROW(c.Remove("z"), VtError);
  EXPECT_EQ(c.Count(), 3);

  c.Remove("x");
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.Item(1), plain);
  // y was third and is now second, yet its key still finds it: a key follows its element, not a
  // remembered position.
  EXPECT_EQ(c.Item(2), y);
  EXPECT_EQ(c.Item("y"), y);
  EXPECT_THROW(c.Item("x"), VtError);
  EXPECT_EQ(c.Add("x")->clsProds()->ShortName, "");  // the key is free again
  EXPECT_EQ(c.Count(), 3);

  // Position 2 is y here, because the x added again went to the end.
  c.Remove(2);  // by position, its key goes with it
  EXPECT_THROW(c.Item("y"), VtError);
  EXPECT_NE(c.Item("x"), nullptr);
}

}  // namespace
