// Reads inside DB_Read_Scope share one read transaction per connection; writes and boxes end it.
// Statements kept by the layer for readers of their own.
#include "core/util/error.h"
#include "tests/db/db_test_util.h"

#include <sqlite3.h>

using namespace dbtest;

namespace {

class ReadScope : public Bases {
 protected:
  void SetUp() override {
    Bases::SetUp();
    make({}, "INSERT INTO dt010 (\"Код\",\"Имя\") VALUES (1,'Мука'), (2,'Сахар');");
    connect();
    ASSERT_EQ(sqlite3_open(calcPath().toUtf8().constData(), &other_), SQLITE_OK);
  }
  void TearDown() override {
    sqlite3_close(other_);
    Bases::TearDown();
  }
  // Whether another program can write the costing base now, without waiting: a shared lock
  // held by the layer stops its commit.
  bool otherCanWrite() {
    const int rc = sqlite3_exec(other_, "BEGIN IMMEDIATE; INSERT INTO dt101 (l1) VALUES ('x'); COMMIT", nullptr, nullptr,
                                nullptr);
    if (rc != SQLITE_OK) sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
  }
  QList<QStringList> salePoints() { return db_fixture::queryRows(calcPath(), "SELECT l1 FROM dt103 ORDER BY ID"); }
  sqlite3* other_ = nullptr;
};

TEST_F(ReadScope, ReadsShareOneTransactionUntilTheLastScopeEnds) {
  DB_Select(Conn_Calc);
  {
    DB_Read_Scope reads;
    ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
    EXPECT_FALSE(sqlite3_get_autocommit(DB_Handle(Conn_Calc)));
    EXPECT_FALSE(otherCanWrite());
    {
      DB_Read_Scope inner;
      ASSERT_TRUE(DB_Query("SELECT * FROM dt105"));
      EXPECT_TRUE(tbExist("dt105"));
    }
    EXPECT_FALSE(otherCanWrite()) << "an inner scope leaves the outer one's transaction open";
  }
  EXPECT_TRUE(sqlite3_get_autocommit(DB_Handle(Conn_Calc)));
  EXPECT_TRUE(otherCanWrite());
  // Without a scope each statement lets go at once.
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  EXPECT_TRUE(otherCanWrite());
}

TEST_F(ReadScope, WritesInsideAreCommittedAtOnce) {
  DB_Select(Conn_Calc);
  DB_Read_Scope reads;
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  DB_Exec("INSERT INTO dt103 (l1) VALUES ('кафе')");
  EXPECT_EQ(salePoints(), QList<QStringList>({{"кафе"}}));
  EXPECT_TRUE(otherCanWrite());

  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  {
    DB_Transaction t;  // no "transaction within a transaction"
    DB_Exec("INSERT INTO dt103 (l1) VALUES ('буфет')");
    t.commit();
  }
  EXPECT_EQ(salePoints(), QList<QStringList>({{"кафе"}, {"буфет"}}));

  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  DB_MoveFirst();
  DB_Edit();
  DB_Set_Field("l1", "столовая");
  DB_Update();
  EXPECT_EQ(salePoints(), QList<QStringList>({{"столовая"}, {"буфет"}}));
  DB_Delete();
  EXPECT_EQ(salePoints(), QList<QStringList>({{"буфет"}}));
  EXPECT_TRUE(otherCanWrite());
}

TEST_F(ReadScope, ABoxLetsGoOfEveryLock) {
  DB_Read_Scope reads;
  DB_Select(Conn_Prod);
  ASSERT_TRUE(DB_Query("SELECT * FROM dt010"));
  DB_Select(Conn_Calc);
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  EXPECT_FALSE(otherCanWrite());
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  dlg::message("Для продукта: Мука");
  EXPECT_TRUE(sqlite3_get_autocommit(DB_Handle(Conn_Prod)));
  EXPECT_TRUE(otherCanWrite());
  // The next read takes the lock again.
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  EXPECT_FALSE(otherCanWrite());
}

TEST_F(ReadScope, KeptStatementIsPreparedOnceAndLeavesTheRecordSetAlone) {
  DB_Select(Conn_Prod);
  ASSERT_TRUE(DB_Query("SELECT * FROM dt010 ORDER BY \"Код\""));
  DB_MoveLast();
  const QString sql = "SELECT \"Имя\" FROM dt010 WHERE \"Код\" = ?";
  sqlite3_stmt* st = DB_Kept_Statement(Conn_Prod, sql);
  ASSERT_NE(st, nullptr);
  sqlite3_bind_int(st, 1, 1);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "Мука");
  // Handed out again: the same statement, reset, its value unbound (so nothing matches).
  EXPECT_EQ(DB_Kept_Statement(Conn_Prod, sql), st);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_reset(st);
  EXPECT_EQ(DB_Field("Имя").toText(), "Сахар") << "connection 2's record set and position stay";

  QString error;
  EXPECT_EQ(DB_Kept_Statement(Conn_Prod, "SELECT * FROM nosuch", &error), nullptr);
  EXPECT_EQ(error, "В базе нет таблицы nosuch");
  EXPECT_EQ(DB_Kept_Statement(Conn_Prod, "SELECT 1; SELECT 2", &error), nullptr);
  EXPECT_EQ(DB_Kept_Statement("7", "SELECT 1", &error), nullptr);
  EXPECT_EQ(error, "Нет такого подключения к базе");
}

}  // namespace
