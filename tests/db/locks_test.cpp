// Another copy of the program, or another program, on the same files: a write transaction locks
// only the file it writes, the product table stays joined into the costing base's reads, and no
// box stands while a write lock is held.
#include "core/db/prod_attach.h"
#include "core/util/error.h"
#include "tests/db/db_test_util.h"

#include <optional>

using namespace dbtest;

namespace {

class Locks : public Bases {
 protected:
  void SetUp() override {
    Bases::SetUp();
    make("INSERT INTO dt102 (KodProd, ID_Sel, Price) VALUES (1, 1, 10), (2, 1, 20);",
         "INSERT INTO dt010 (\"Код\", \"Имя\") VALUES (1, 'Мука'), (2, 'Сахар');");
    connect();
    Attach_Prod_Base();
  }
  // The names of the priced products, read through the product table joined into the costing base.
  QStringList pricedProducts() {
    DB_Select(Conn_Calc);
    QStringList names;
    if (!DB_Query("SELECT p.\"Имя\" FROM dt102 k, " + Prod_Table_Ref + " p WHERE k.KodProd = p.\"Код\" ORDER BY k.ID"))
      return names;
    for (int i = 0, n = DB_Count(); i < n; ++i, DB_MoveNext()) names << DB_Field("Имя").toText();
    return names;
  }
  const QStringList kPriced = {"Мука", "Сахар"};
};

// A costing-base write transaction while the product base is held: by another program writing
// it, by another program holding it wholly, or by this program's own product connection (adding
// a product holds the product base, then writes the costing base). None of them waits for it.
TEST_F(Locks, CostingWritesDoNotLockTheJoinedProductBase) {
  struct Case {
    const char* holder;
    const char* begin;  // another program's lock; nullptr: the product connection's transaction
  };
  const Case cases[] = {
      {"another program writing", "BEGIN IMMEDIATE"},
      {"another program wholly", "BEGIN EXCLUSIVE"},
      {"the product connection", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    EXPECT_EQ(pricedProducts(), kPriced);  // the product base has been joined before
    std::optional<db_fixture::Held_Lock> other;
    std::optional<DB_Transaction> own;
    if (c.begin) {
      other.emplace(prodPath(), c.begin);
    } else {
      DB_Select(Conn_Prod);
      own.emplace();
    }
    DB_Select(Conn_Calc);
    try {
      DB_Transaction write;
      DB_Exec("INSERT INTO dt103 (l1) VALUES (?)", {Variant(QString::fromUtf8(c.holder))});
      write.commit();
    } catch (const VtError& e) {
      ADD_FAILURE() << e.description().toStdString();
    }
  }
  EXPECT_EQ(db_fixture::queryRows(calcPath(), "SELECT l1 FROM dt103 ORDER BY ID"),
            QList<QStringList>({{"another program writing"}, {"another program wholly"}, {"the product connection"}}));
}

// The join still reads the product base: while another program writes it, for a search in the
// joined rows, inside a read scope between reads of the costing base, and after a costing write.
TEST_F(Locks, JoinedReadsStillReachTheProductBase) {
  {
    db_fixture::Held_Lock writing(prodPath(), "BEGIN IMMEDIATE");
    EXPECT_EQ(pricedProducts(), kPriced);
    EXPECT_TRUE(DB_FindFirst("\"Имя\" = ?", {Variant(QStringLiteral("Сахар"))}));
    EXPECT_EQ(DB_RecNo(), 2);
  }
  {
    DB_Read_Scope reads;
    ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
    EXPECT_EQ(pricedProducts(), kPriced);
    ASSERT_TRUE(DB_Query("SELECT * FROM dt102"));
    EXPECT_EQ(DB_Count(), 2);
  }
  {
    DB_Transaction write;
    DB_Exec("INSERT INTO dt102 (KodProd, ID_Sel, Price) VALUES (1, 2, 12)");
    write.commit();
  }
  EXPECT_EQ(pricedProducts(), QStringList({"Мука", "Сахар", "Мука"}));
  // Named quoted and in other letters too; the product base is written through its own
  // connection, not through the join.
  ASSERT_TRUE(DB_Query("SELECT * FROM \"PROD\".\"dt010\""));
  EXPECT_EQ(DB_Count(), 2);
  EXPECT_THROW(DB_Edit(), VtError);
}

// A box shown while this program holds a base for writing keeps every other copy waiting: in
// test mode it is a fault whether it was expected or not. A read scope's lock is let go for the
// box, and after a rollback the same box is fine.
TEST_F(Locks, ABoxOverAWriteTransactionIsAFault) {
  std::vector<QString> faults;
  dlg::testing::enable([&](const dlg::Shown& s) { faults.push_back(s.text); });
  const auto box = [] {
    dlg::testing::queueAnswer(dlg::Answer::Ok);
    dlg::message("Запись не удалась");
  };
  DB_Select(Conn_Calc);
  {
    DB_Transaction write;
    box();
  }
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_TRUE(faults[0].contains(calcPath())) << faults[0].toStdString();
  EXPECT_TRUE(faults[0].endsWith("Запись не удалась"));
  box();
  {
    DB_Read_Scope reads;
    ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
    box();
  }
  EXPECT_EQ(faults.size(), 1u);
}

}  // namespace
