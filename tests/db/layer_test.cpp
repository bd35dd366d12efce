// Connections, record sets, positions, counts and lookups of the access layer on real files.
#include "core/db/collation.h"
#include "core/util/error.h"
#include "tests/db/db_test_util.h"

#include <QFile>
#include <limits>
#include <sqlite3.h>

using namespace dbtest;

namespace {

// Five rows chosen for their odd values: an apostrophe in a name (code 3), Null in "Имя2" (code 2)
// and in "l72" (code 4), a comma and a percent sign inside text, and a fractional "Out" of 95.5.
// Many tests below count on exactly five rows with codes 1 to 5 in this order.
const char* kProducts = R"(
INSERT INTO dt010 ("Код","Имя","Имя2","l72","Out") VALUES
  (1,'Мука','Мука пшеничная',0,100), (2,'Сахар',NULL,0,100), (3,'Д''Артаньян','x',1,95.5),
  (4,'Молоко','Молоко 3,2%',NULL,100), (5,'Яйцо','Яйцо куриное',0,88);
)";

// The catalogue gets three rows: one with a real table, one naming rcp2, for which no table is
// created, and one whose table name is Null. In rcp1 the first three rows are Борщ and the last
// two Каша, and the expected counts and record numbers below follow from that order.
QString dishSql() {
  return db_fixture::recipeTableSql("rcp1") + R"(
INSERT INTO Base_ID (BD_Table, BD_Name) VALUES ('rcp1','Основная'), ('rcp2',NULL), (NULL,'Без таблицы');
INSERT INTO rcp1 (l1,l2,l13,l14,l15) VALUES
  ('Борщ','250','0',NULL,'bld0001'), ('Борщ',NULL,'1','12','pro0001'), ('Борщ',NULL,'1','4','pfx0001pro0002'),
  ('Каша','200','0',NULL,'bld0002'), ('Каша',NULL,'1','1','pro0001');
)";
}

class Layer : public Bases {
 protected:
  // The arguments of make() are the SQL for the costing, product and dish files in that order, so
  // the costing base gets no extra rows here. The files must be written before connect() opens
  // them.
  void SetUp() override {
    Bases::SetUp();
    make({}, kProducts, dishSql());
    connect();
  }
  // The tail is glued straight onto the table name, so it has to begin with a space. DB_Query
  // works on the current connection, hence the select first. A failed ASSERT here leaves just this
  // helper, and the calling test goes on.
  void products(const QString& tail = {}) {
    DB_Select(Conn_Prod);
    ASSERT_TRUE(DB_Query("SELECT * FROM dt010" + tail));
  }
};

TEST_F(Layer, StartUpConnectsTheThreeFilesInOrder) {
  ASSERT_NE(DB_Handle("1"), nullptr);
  // A connection answers to its number and to the path of its file, and both give the same handle.
  EXPECT_EQ(DB_Handle("1"), DB_Handle(calcPath()));
  EXPECT_EQ(DB_Handle("2"), DB_Handle(prodPath()));
  EXPECT_EQ(DB_Handle("3"), DB_Handle(dishPath()));
  EXPECT_EQ(DB_Handle("4"), nullptr);
  // The dish file is connected last and therefore stays current.
  EXPECT_EQ(Current_Base, dishPath());
  // The catalogue has rows: the connect leaves the first one current.
  EXPECT_EQ(Current_Position, 0);
  EXPECT_EQ(DB_Count(), 3);
  DB_Select(Conn_Calc);
  // Each connection holds the record set of its own source table, so the fields change with the
  // selected connection.
  EXPECT_TRUE(flExist("NumNak"));
  DB_Select(Conn_Prod);
  EXPECT_EQ(DB_Count(), 5);
  EXPECT_EQ(DB_Field("Код").toInt32(), 1);
}

TEST_F(Layer, EmptyResultCountsZero) {
  products(" WHERE \"Код\" < 0");
  EXPECT_EQ(Current_Position, -1);
  EXPECT_EQ(DB_Count(), 0);
  EXPECT_EQ(DB_RecNo(), 0);
  // A loop from 1 to DB_Count() has to skip its body on an empty result, which needs a count of 0
  // and not -1.
  int loops = 0;
  for (int i = 1; i <= DB_Count(); ++i) ++loops;
  EXPECT_EQ(loops, 0);
  EXPECT_THROW(DB_Field("Код"), VtError);
}

TEST_F(Layer, WalkReadsEveryRowThenCountIsZeroUntilMoved) {
  products();
  ASSERT_EQ(DB_Count(), 5);
  QStringList names;
  // The count is taken once, before the loop. The last DB_MoveNext goes past row 5, after which
  // DB_Count() answers 0, so a condition that asked again would depend on the position.
  for (int i = 1, n = DB_Count(); i <= n; ++i) {
    EXPECT_EQ(DB_RecNo(), i);
    names << DB_Field("Имя").toText();
    DB_MoveNext();
  }
  EXPECT_EQ(names, QStringList({"Мука", "Сахар", "Д'Артаньян", "Молоко", "Яйцо"}));
  EXPECT_EQ(Current_Position, -1);
  EXPECT_EQ(DB_Count(), 0);
  EXPECT_EQ(DB_RecNo(), 0);
  // One step past the last row is allowed, a second one throws. DB_MoveLast still works from there
  // and brings the count back to 5.
  EXPECT_THROW(DB_MoveNext(), VtError);
  DB_MoveLast();
  EXPECT_EQ(DB_RecNo(), DB_Count());
  EXPECT_EQ(DB_Count(), 5);
}

TEST_F(Layer, MovesAtBothEnds) {
  products();
  DB_MoveFirst();
  // Stepping back from the first record mirrors the end: the position becomes -1, another step
  // back throws, and DB_MoveNext returns to record 1.
  DB_MovePrevious();
  EXPECT_EQ(Current_Position, -1);
  EXPECT_EQ(DB_RecNo(), 0);
  EXPECT_THROW(DB_MovePrevious(), VtError);
  DB_MoveNext();
  EXPECT_EQ(DB_RecNo(), 1);

  products(" WHERE 0");
  DB_MoveFirst();  // ignores the empty record set
  EXPECT_EQ(Current_Position, -1);
  EXPECT_THROW(DB_MoveLast(), VtError);
  EXPECT_THROW(DB_MoveNext(), VtError);
  EXPECT_THROW(DB_MovePrevious(), VtError);
}

TEST_F(Layer, SelectKeepsEachConnectionsRecordSetAndTheLastPosition) {
  // Current_Position is one value for the whole layer, while each connection remembers its own
  // current record. The product set is left on record 3, then an empty query elsewhere sets the
  // shared position to -1.
  products();
  DB_MoveNext();
  DB_MoveNext();
  DB_Select(Conn_Calc);
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));  // empty
  DB_Select(Conn_Prod);
  EXPECT_EQ(Current_Position, -1);
  EXPECT_EQ(DB_Count(), 0) << "the position of the empty query is still the last one seen";
  // The order of these checks matters. DB_RecNo asks the record set itself and brings
  // Current_Position up to date, which is why the same DB_Count() gives 0 before this call and 5
  // after it.
  EXPECT_EQ(DB_RecNo(), 3);
  EXPECT_EQ(DB_Count(), 5);
  EXPECT_EQ(DB_Field("Имя").toText(), "Д'Артаньян");
}

TEST_F(Layer, MoveByNumber) {
  struct Case {
    int from;  // 1-based record to start on
    int n, mode, recNo;
  };
  // Mode 1 counts from the first record, so n is the record number. Mode 0 counts from the current
  // record, which is itself number 1, so the target is from + n - 1: from 2 with n = 3 goes to 4,
  // n = 1 stays on 2, and from 4 with n = -1 goes to 2.
  for (const Case& c : {Case{5, 3, 1, 3}, Case{2, 3, 0, 4}, Case{2, 1, 0, 2}, Case{4, -1, 0, 2}, Case{1, 5, 1, 5}}) {
    products();
    DB_Move(c.from, 1);
    const int32_t before = Current_Position;
    DB_Move(c.n, c.mode);
    // Compared before DB_RecNo is called, because that call refreshes Current_Position.
    EXPECT_EQ(Current_Position, before) << "DB_Move leaves Current_Position alone";
    EXPECT_EQ(DB_RecNo(), c.recNo) << c.from << " " << c.n << " " << c.mode;
  }
  products();
  // With five records, absolute moves accept 1 to 5.
  EXPECT_THROW(DB_Move(6, 1), VtError);
  EXPECT_THROW(DB_Move(0, 1), VtError);
  DB_Move(2, 1);
  // From record 2 these aim at 2 + 5 - 1 = 6 and 2 - 1 - 1 = 0, both outside the set. A refused
  // move leaves the record where it was.
  EXPECT_THROW(DB_Move(5, 0), VtError);
  EXPECT_THROW(DB_Move(-1, 0), VtError);
  EXPECT_EQ(DB_RecNo(), 2);
  DB_MoveLast();
  // Now past the last row, so a relative move has nothing to count from, even with n = 1, which
  // would otherwise stay in place.
  DB_MoveNext();
  EXPECT_THROW(DB_Move(1, 0), VtError) << "no current record";
}

TEST_F(Layer, FailingQueryLeavesThePreviousRecordSet) {
  products();
  DB_MoveNext();
  const int32_t before = Current_Position;
  // The failure is shown as a message and returned as false, not thrown. The record set is
  // replaced only when the new query succeeds, so record 2 can still be read below.
  const QString text = expectLayerMessage([] { EXPECT_FALSE(DB_Query("SELECT * FROM nosuch")); });
  EXPECT_EQ(text, QStringLiteral("В базе нет таблицы nosuch"));
  EXPECT_EQ(Current_Position, before);
  EXPECT_EQ(DB_Field("Имя").toText(), "Сахар");
  EXPECT_EQ(DB_Count(), 5);

  // Statements that write or carry a second statement are refused, nothing runs.
  for (const char* sql : {"DELETE FROM dt010", "SELECT 1; DELETE FROM dt010", "", "-- nothing"}) {
    expectLayerMessage([&] { EXPECT_FALSE(DB_Query(sql)); });
  }
  // Counted straight from the file, not through the layer's record set, which would still show
  // five rows if a DELETE had run.
  EXPECT_EQ(db_fixture::queryRows(prodPath(), "SELECT count(*) FROM dt010")[0][0], "5");
  EXPECT_EQ(DB_Field("Имя").toText(), "Сахар");
}

TEST_F(Layer, FieldValuesKeepTheirKinds) {
  products(" WHERE \"Код\" = 4");
  EXPECT_TRUE(DB_Field("Код").isNumber());
  EXPECT_EQ(DB_Field("Код").numberRef(), 4);
  EXPECT_TRUE(DB_Field("Имя").isText());
  EXPECT_EQ(DB_Field("Имя2").toText(), "Молоко 3,2%");
  EXPECT_TRUE(DB_Field("l72").isNull());
  // "Потери1" is not in the insert list of kProducts, so it is Null without being set.
  EXPECT_TRUE(DB_Field("Потери1").isNull());
  products(" WHERE \"Код\" = 3");
  EXPECT_EQ(DB_Field("Out").numberRef(), 95.5);
  // An infinity written into the file by another program reads as no value.
  db_fixture::execSql(prodPath(), "UPDATE dt010 SET \"Out\" = 9e999, \"Потери1\" = -9e999 WHERE \"Код\" = 5");
  // SQLite reads 9e999 as infinity, since it is too large for a double. Both signs are covered,
  // one in each field.
  products(" WHERE \"Код\" = 5");
  EXPECT_TRUE(DB_Field("Out").isNull());
  EXPECT_TRUE(DB_Field("Потери1").isNull());
  products(" WHERE \"Код\" = 3");
  EXPECT_THROW(DB_Field("нет такого"), VtError);
  // A field is found whatever its case, as the product card writes "имя2"; flExist stays exact.
  EXPECT_EQ(DB_Field("имя2").toText(), "x");
  // Latin names are matched without regard to case too, not just Cyrillic ones.
  EXPECT_EQ(DB_Field("OUT").numberRef(), 95.5);
  EXPECT_FALSE(flExist("имя2"));
  EXPECT_EQ(DB_Field_Names().size(), 29);
  EXPECT_EQ(DB_Field_Names().first(), "Код");
}

TEST_F(Layer, UnnamedExpressionsReadAsExprOrByPosition) {
  DB_Select(Conn_Prod);
  // Columns without an alias are named from Expr1000 upwards: the maximum code 5 is Expr1000 and
  // the smallest "Out", 88, is Expr1001. DB_Field_At counts from 0, so with three columns index 3
  // is out of range.
  ASSERT_TRUE(DB_Query("SELECT MAX(\"Код\"), MIN(\"Out\"), COUNT(*) AS n FROM dt010"));
  EXPECT_EQ(DB_Field("Expr1000").toInt32(), 5);
  EXPECT_EQ(DB_Field("Expr1001").numberRef(), 88);
  EXPECT_EQ(DB_Field("n").toInt32(), 5);
  EXPECT_EQ(DB_Field_At(0).toInt32(), 5);
  EXPECT_THROW(DB_Field_At(3), VtError);
  // An aggregate without GROUP BY returns one row even when nothing matches. There is a current
  // record to read, and its value is Null.
  ASSERT_TRUE(DB_Query("SELECT MAX(\"Код\") FROM dt010 WHERE 0"));
  EXPECT_TRUE(DB_Field("Expr1000").isNull());
}

TEST_F(Layer, FlExistAndTbExistAreExact) {
  DB_Select(Conn_Prod);
  ASSERT_TRUE(DB_Query("SELECT \"Код\", \"Имя\" FROM dt010"));
  EXPECT_TRUE(flExist("Имя"));
  EXPECT_FALSE(flExist("Имя2")) << "in the table, not in the query";
  EXPECT_FALSE(flExist("имя"));
  EXPECT_TRUE(tbExist("dt010"));
  // SQLite itself would accept DT010 in a query, so an exact answer here is stricter than the
  // engine.
  EXPECT_FALSE(tbExist("DT010"));
  EXPECT_FALSE(tbExist("Base_ID"));
  EXPECT_TRUE(tbExistIn(Conn_Dish, "rcp1"));
  EXPECT_TRUE(tbExistIn(dishPath(), "Base_ID"));
  EXPECT_FALSE(tbExistIn(Conn_Dish, "RCP1"));
  // The catalogue lists rcp2, but the file has no such table: the answer comes from the file's
  // tables, not from Base_ID.
  EXPECT_FALSE(tbExistIn(Conn_Dish, "rcp2"));
  EXPECT_FALSE(tbExistIn("9", "rcp1"));
  EXPECT_EQ(Current_Base, prodPath()) << "tbExistIn changes no connection";
}

TEST_F(Layer, GetBaseNameWalksTheCatalogue) {
  EXPECT_EQ(Get_Base_Name("rcp1"), "Основная");
  EXPECT_EQ(Current_Base, dishPath());
  // The search moves the catalogue's own record set and stops on the matching row, so callers find
  // its position changed.
  EXPECT_EQ(DB_RecNo(), 1);
  EXPECT_EQ(Get_Base_Name("rcp2"), "") << "a Null name";
  // The comparison is exact, so a miss in letter case runs through the whole catalogue like an
  // unknown name and gives an empty string.
  EXPECT_EQ(Get_Base_Name("RCP1"), "");
  EXPECT_EQ(Get_Base_Name("nope"), "");
  EXPECT_EQ(Get_Base_Name(""), "") << "a Null table never matches";
  EXPECT_EQ(DB_RecNo(), 0) << "beyond the last row";
}

TEST_F(Layer, BoundValuesAndQuotedNamesAreTakenLiterally) {
  DB_Select(Conn_Prod);
  ASSERT_TRUE(DB_Query("SELECT * FROM dt010 WHERE \"Имя\" = ?", {Variant("Д'Артаньян")}));
  ASSERT_EQ(DB_Count(), 1);
  EXPECT_EQ(DB_Field("Код").toInt32(), 3);
  // The quotes inside a bound value remain part of the text compared, so no product has this name
  // and the condition is not widened.
  ASSERT_TRUE(DB_Query("SELECT * FROM dt010 WHERE \"Имя\" = ?", {Variant("x' OR '1'='1")}));
  EXPECT_EQ(DB_Count(), 0);
  // The number of values must equal the number of placeholders. One too few and one too many are
  // both refused with a message.
  expectLayerMessage([] { EXPECT_FALSE(DB_Query("SELECT * FROM dt010 WHERE \"Код\" = ?", {})); });
  expectLayerMessage([] { EXPECT_FALSE(DB_Query("SELECT * FROM dt010", {Variant(1)})); });

  EXPECT_EQ(DB_Ident("dt010"), "\"dt010\"");
  // A double quote inside a name is doubled and the whole is wrapped in quotes, so the semicolon
  // and the dashes stay part of one identifier.
  EXPECT_EQ(DB_Ident("Реестр\"; DROP TABLE dt010; --"), "\"Реестр\"\"; DROP TABLE dt010; --\"");
  // Creates, fills and reads a table with a quote in its name, to show that the quoted form leads
  // back to the same table. tbExist takes the plain name, not the quoted one.
  DB_Exec("CREATE TABLE " + DB_Ident("we\"ird") + " (a TEXT)");
  DB_Exec("INSERT INTO " + DB_Ident("we\"ird") + " VALUES (?)", {Variant("x")});
  ASSERT_TRUE(DB_Query("SELECT * FROM " + DB_Ident("we\"ird")));
  EXPECT_EQ(DB_Field("a").toText(), "x");
  EXPECT_TRUE(tbExist("we\"ird"));
}

TEST_F(Layer, JetLikePatternsAfterLikeAreTranslated) {
  DB_Select(Conn_Dish);
  // The star becomes the engine's percent sign: bld0001 and bld0002 match.
  ASSERT_TRUE(DB_Query("SELECT l1,l2 FROM rcp1 WHERE l15 LIKE '*bld*' ORDER BY l1"));
  EXPECT_EQ(DB_Count(), 2);
  ASSERT_TRUE(DB_Query("SELECT * FROM rcp1 WHERE l1 = ? AND l15 LIKE 'pro*'", {Variant("Борщ")}));
  EXPECT_EQ(DB_Count(), 1) << "begins with pro";
  // A question mark outside quotes is still a placeholder, and the percent sign keeps its meaning.
  // Three rows contain pro: two with pro0001 and one with pfx0001pro0002.
  ASSERT_TRUE(DB_Query("SELECT * FROM rcp1 WHERE l15 LIKE ?", {Variant("%pro%")}));
  EXPECT_EQ(DB_Count(), 3);
  // Inside a quoted pattern the question mark stands for exactly one character.
  ASSERT_TRUE(DB_Query("SELECT * FROM rcp1 WHERE l15 LIKE 'bld000?'"));
  EXPECT_EQ(DB_Count(), 2);
  // Nothing equals the literal text *bld*, so both hits come from the second half: pfx0001pro0002
  // and bld0002.
  ASSERT_TRUE(DB_Query("SELECT * FROM rcp1 WHERE l1 = '*bld*' OR l15 LIKE '%0002'"));
  EXPECT_EQ(DB_Count(), 2) << "only a pattern after LIKE changes";
}

TEST_F(Layer, FindFirstUsesTheEnginesMeaningOfTheCondition) {
  products(" ORDER BY \"Имя\" DESC");
  // The first match is taken in the record set's order, not in code order: codes 3, 4 and 5 all
  // qualify, and Яйцо with code 5 comes first when names run downwards.
  EXPECT_TRUE(DB_FindFirst("\"Код\" > 2"));
  EXPECT_EQ(DB_Field("Имя").toText(), "Яйцо");
  EXPECT_TRUE(DB_FindFirst("\"Код\" = 1"));
  EXPECT_EQ(DB_RecNo(), 3);  // Яйцо, Сахар, Мука, Молоко, Д'Артаньян
  EXPECT_TRUE(DB_FindFirst("\"Имя\" = ?", {Variant("Д'Артаньян")}));
  EXPECT_EQ(DB_Field("Код").toInt32(), 3);
  // No match is an ordinary false, while a condition the engine cannot compile throws.
  EXPECT_FALSE(DB_FindFirst("\"Код\" = 99"));
  EXPECT_THROW(DB_FindFirst("\"Код\" = = 1"), VtError);
  EXPECT_THROW(DB_FindFirst("nosuch = 1"), VtError);

  // A number compared with a text column matches as it would in the query itself.
  DB_Select(Conn_Dish);
  ASSERT_TRUE(DB_Query("SELECT * FROM rcp1 WHERE l1 = ?", {Variant("Борщ")}));
  // l14 holds the text '4'. The comparison has to happen in the engine, where the column's type
  // turns the number into text before comparing.
  EXPECT_TRUE(DB_FindFirst("l14 = 4"));
  EXPECT_EQ(DB_Field("l15").toText(), "pfx0001pro0002");
  // The record set stands on row 3 here, yet row 2 is found: a search begins at the first record,
  // not after the current one.
  EXPECT_TRUE(DB_FindFirst("l15 LIKE 'pro*'"));
  EXPECT_EQ(DB_RecNo(), 2);

  // A record set that cannot be edited is searched by its values.
  ASSERT_TRUE(DB_Query("SELECT l1, COUNT(*) AS n FROM rcp1 GROUP BY l1 ORDER BY l1 DESC"));
  // n exists only in the grouped result, Каша with 2 and Борщ with 3, so the condition cannot be
  // put to the table rcp1 itself.
  EXPECT_TRUE(DB_FindFirst("n = 3"));
  EXPECT_EQ(DB_Field("l1").toText(), "Борщ");
  EXPECT_EQ(DB_RecNo(), 2);
  EXPECT_FALSE(DB_FindFirst("n > 3"));

  // A closing semicolon or comment of the query does not spoil the search.
  ASSERT_TRUE(DB_Query("SELECT l1, COUNT(*) AS n FROM rcp1 GROUP BY l1; -- by name"));
  // A condition simply added after that text would fall into the comment and be ignored.
  EXPECT_TRUE(DB_FindFirst("n = 2"));
  EXPECT_EQ(DB_Field("l1").toText(), "Каша");
  ASSERT_TRUE(DB_Query("SELECT * FROM rcp1 -- all\n;"));
  // Only the last row has exactly '1'; the value '12' in row 2 must not match.
  EXPECT_TRUE(DB_FindFirst("l14 = '1'"));
  EXPECT_EQ(DB_RecNo(), 5);
}

TEST_F(Layer, WholeTableComesBackInRowidOrder) {
  DB_Select(Conn_Calc);
  // The codes go in as 3, 1, 2 so that insertion order and index order differ.
  DB_Exec("INSERT INTO dt102 (KodProd, Price) VALUES (3, 1), (1, 2), (2, 3)");
  // Only the indexed column: the engine would rather walk the index.
  ASSERT_TRUE(DB_Query("SELECT KodProd FROM dt102"));
  QStringList codes;
  for (int i = 0, n = DB_Count(); i < n; ++i, DB_MoveNext()) codes << DB_Field("KodProd").toText();
  EXPECT_EQ(codes, QStringList({"3", "1", "2"}));
  ASSERT_TRUE(DB_Query("SELECT KodProd FROM dt102 ORDER BY KodProd"));
  EXPECT_EQ(DB_Field("KodProd").toInt32(), 1) << "an order of its own is kept";
  // Ordinal 2 is KodProd, giving 3 first. If a column were placed ahead of the query's own, 2
  // would mean Price, and the row with the highest price, KodProd 2, would come first.
  ASSERT_TRUE(DB_Query("SELECT Price, KodProd FROM dt102 ORDER BY 2 DESC"));
  EXPECT_EQ(DB_Field("KodProd").toInt32(), 3) << "ordinals name the query's own columns";
  DB_Edit();  // and the record set is still editable
  DB_Set_Field("Price", 9);
  DB_Update();
  // The 9 comes back as 9.0 because the column stores real numbers.
  EXPECT_EQ(db_fixture::queryRows(calcPath(), "SELECT Price FROM dt102 WHERE KodProd = 3")[0][0], "9.0");
}

TEST_F(Layer, RussianCollation) {
  DB_Select(Conn_Calc);
  DB_Exec("CREATE TABLE names (n TEXT)");
  for (const char* n : {"ёж", "Елка", "яблоко", "Арбуз", "арка", "Zebra", "ель", "Юла", "apple", "Ежевика"})
    DB_Exec("INSERT INTO names VALUES (?)", {Variant(n)});
  ASSERT_TRUE(DB_Query("SELECT n FROM names ORDER BY n COLLATE RU"));
  QStringList order;
  for (int i = 0, c = DB_Count(); i < c; ++i, DB_MoveNext()) order << DB_Field("n").toText();
  // Case is ignored and ё counts as е, so ёж compares as еж and goes before Ежевика, of which it
  // is the beginning. By bare code points ё would come after я. Latin words precede Cyrillic ones.
  EXPECT_EQ(order, QStringList({"apple", "Zebra", "Арбуз", "арка", "ёж", "Ежевика", "Елка", "ель", "Юла", "яблоко"}));
  // Equality folds in the same way: ЕЖ finds ёж.
  ASSERT_TRUE(DB_Query("SELECT n FROM names WHERE n = ? COLLATE RU", {Variant("ЕЖ")}));
  EXPECT_EQ(DB_Count(), 1);
  EXPECT_EQ(ruFoldCodePoint(U'Ё'), U'е');
  EXPECT_EQ(ruFoldCodePoint(U'Я'), U'я');
  // Other Cyrillic capitals just become small letters; Ї keeps its dots, unlike Ё. Characters
  // without case are returned unchanged.
  EXPECT_EQ(ruFoldCodePoint(U'Ї'), U'ї');
  EXPECT_EQ(ruFoldCodePoint(U'7'), U'7');
}

// Adds no set-up of its own: nothing is connected until a test calls make() and connect() itself.
class NoConnection : public Bases {};

TEST_F(NoConnection, EveryOperationSaysSoAndAnswersNeutrally) {
  const QString msg = "Нет такого подключения к базе";
  EXPECT_EQ(expectLayerMessage([] { EXPECT_EQ(DB_Count(), 0); }), msg);
  // Without a connection the record number is -1, which differs from the 0 given beyond either end
  // of a record set.
  EXPECT_EQ(expectLayerMessage([] { EXPECT_EQ(DB_RecNo(), -1); }), msg);
  EXPECT_EQ(expectLayerMessage([] { EXPECT_FALSE(DB_Query("SELECT 1")); }), msg);
  EXPECT_EQ(expectLayerMessage([] { EXPECT_TRUE(DB_Field("x").isEmpty()); }), msg);
  EXPECT_EQ(expectLayerMessage([] { EXPECT_FALSE(flExist("x")); }), msg);
  EXPECT_EQ(expectLayerMessage([] { EXPECT_FALSE(tbExist("x")); }), msg);
  EXPECT_EQ(expectLayerMessage([] { DB_MoveFirst(); }), msg);
  EXPECT_EQ(expectLayerMessage([] { EXPECT_FALSE(DB_FindFirst("1")); }), msg);
  EXPECT_EQ(expectLayerMessage([] { EXPECT_EQ(Get_Base_Name("x"), ""); }), msg);
  // Writing and opening a transaction throw here, where the reading calls above show a message and
  // return a neutral value.
  EXPECT_THROW(DB_Exec("SELECT 1"), VtError);
  EXPECT_THROW(DB_Transaction(), VtError);
  DB_Rollback();  // never throws
  EXPECT_TRUE(DB_Field_Names().isEmpty());
}

TEST_F(NoConnection, SelectOfAnUnknownConnection) {
  make();
  connect();
  const QString before = Current_Base;
  // Neither an unused number nor an unknown path changes the current connection.
  EXPECT_EQ(expectLayerMessage([] { DB_Select("4"); }), "Нет такого подключения к базе");
  EXPECT_EQ(expectLayerMessage([] { DB_Select("/no/such/path"); }), "Нет такого подключения к базе");
  EXPECT_EQ(Current_Base, before);
}

TEST_F(NoConnection, SelectByPathGoesToTheLastRecord) {
  make({}, kProducts);
  connect();
  DB_Select(Conn_Prod);
  ASSERT_TRUE(DB_Query("SELECT * FROM dt010"));
  DB_Select(Conn_Calc);
  // Selecting by path also moves to the last record, here position 4 counted from 0, or record 5.
  // Selecting by number keeps the record, so the two forms are not interchangeable.
  DB_Select(prodPath());
  EXPECT_EQ(Current_Base, prodPath());
  EXPECT_EQ(Current_Position, 4);
  EXPECT_EQ(DB_RecNo(), 5);
  DB_Select(Conn_Calc);
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  EXPECT_THROW(DB_Select(calcPath()), VtError) << "the last-record move of an empty record set";
}

class Connect : public Bases {
 protected:
  void SetUp() override {
    Bases::SetUp();
    make();
    connect();
    ASSERT_NE(DB_Handle("3"), nullptr);
    // The connection current after a good start, which a failed connect must leave as it was.
    before_ = Current_Base;
  }
  // A failed connect adds nothing, so the next good one is number 4.
  void expectNothingAdded() {
    // Call this once, at the end of a test: it goes on to open connection 4 itself, so a second
    // call would fail on this check.
    EXPECT_EQ(DB_Handle("4"), nullptr);
    EXPECT_EQ(Current_Base, before_);
    ASSERT_TRUE(DB_Connect(Calc_Base_File, "dt103"));
    // A file already open gets a new number but shares the existing handle.
    EXPECT_EQ(DB_Handle("4"), DB_Handle("1"));
  }
  QString fileIn(const QString& name) { return QDir(dir_).filePath("DB/" + name); }
  QString before_;
};

TEST_F(Connect, MissingFile) {
  EXPECT_EQ(expectLayerMessage([] { EXPECT_FALSE(DB_Connect("nothere.mdb", "t")); }), "Файл базы отсутствует в списке");
  expectNothingAdded();
}

TEST_F(Connect, NotADatabase) {
  QFile f(fileIn("junk.mdb"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A full page of x lacks the header SQLite looks for, so the file exists and opens but is
  // refused when it is read.
  f.write(QByteArray(4096, 'x'));
  f.close();
  const QString text = expectLayerMessage([] { EXPECT_FALSE(DB_Connect("junk.mdb", "dt103")); });
  // Just the end is compared: the cause stands after a carriage return, behind the first part of
  // the message.
  EXPECT_TRUE(text.endsWith("\rФайл не является базой данных")) << text.toStdString();
  expectNothingAdded();
}

TEST_F(Connect, MissingSourceTable) {
  const QString text = expectLayerMessage([] { EXPECT_FALSE(DB_Connect(Prod_Base_File, "dt999")); });
  EXPECT_TRUE(text.endsWith("\rВ базе нет таблицы dt999")) << text.toStdString();
  expectNothingAdded();
}

TEST_F(Connect, LockedFile) {
  // The file and its table are valid, so the lock taken below is the one thing that can stop the
  // connect.
  db_fixture::execSql(fileIn("locked.mdb"), "CREATE TABLE t (a)");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(fileIn("locked.mdb").toUtf8().constData(), &other), SQLITE_OK);
  // An exclusive transaction keeps out readers as well as writers, so even reading the source
  // table fails.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
  const QString text = expectLayerMessage([] { EXPECT_FALSE(DB_Connect("locked.mdb", "t")); });
  EXPECT_TRUE(text.endsWith("\rБаза данных заблокирована другой программой")) << text.toStdString();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  expectNothingAdded();
}

TEST_F(Connect, SamePathAgainSharesTheSlot) {
  ASSERT_TRUE(DB_Connect(Calc_Base_File, "dt105"));
  DB_Select("1");
  // Connections 1 and 4 are one slot, so connecting again with another source table changes what
  // number 1 shows.
  EXPECT_TRUE(flExist("Koef")) << "the new source replaced the record set of connection 1";
  EXPECT_EQ(DB_Handle("4"), DB_Handle("1"));
  EXPECT_EQ(Current_Base, calcPath());
}

TEST_F(Connect, FileNameIsFoundWhateverItsCase) {
  ASSERT_TRUE(DB_Connect("DB011.mdb", "dt010"));
  // The differently written name is recognised as the file already open, not opened a second time.
  EXPECT_EQ(DB_Handle("4"), DB_Handle("2"));
}

// A catalogue may name a table in another letter case than the file: the file's spelling is
// found, Cyrillic included; what names no table stays empty.
TEST_F(Connect, TableNameAsTheFileSpellsIt) {
  db_fixture::execSql(dishPath(), "CREATE TABLE \"Рецептуры_Ёж\" (l1 TEXT)");
  struct Case {
    const char* asked;
    const char* found;
  };
  // Letter case is ignored, but here Ё and Е remain different letters, unlike in the RU collation.
  // The entry with a quote and dashes is compared as a plain name and finds nothing.
  const Case cases[] = {{"Base_ID", "Base_ID"},         {"base_id", "Base_ID"},
                        {"РЕЦЕПТУРЫ_ЁЖ", "Рецептуры_Ёж"}, {"рецептуры_ёж", "Рецептуры_Ёж"},
                        {"Рецептуры_Еж", ""},           {"", ""},
                        {"Base_ID\" --", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(DB_Table_Name(Conn_Dish, QString::fromUtf8(c.asked)), QString::fromUtf8(c.found)) << c.asked;
  EXPECT_EQ(DB_Table_Name("9", "Base_ID"), "");
}

// A NUL in the text stops the engine's reading: refused, nothing run, never a loop.
TEST_F(Connect, ExecRefusesANulCharacter) {
  DB_Select(Conn_Calc);
  const QString sql = QStringLiteral("DELETE FROM dt103;") + QChar(u'\0') + QStringLiteral("DROP TABLE dt103");
  EXPECT_THROW(DB_Exec(sql), VtError);
  EXPECT_TRUE(tbExistIn(Conn_Calc, "dt103"));
}

// The quick check finds pages that no longer hold together behind an intact header.
TEST_F(Connect, QuickCheckFindsDamagedPages) {
  EXPECT_EQ(DB_Quick_Check(Conn_Calc), "");
  // The result is the text of the problem, empty when there is none. An unknown connection is
  // reported in the same way, with no message box.
  EXPECT_EQ(DB_Quick_Check("9"), "Нет такого подключения к базе");
  // The connections are closed before the file is changed, so the check afterwards reads the
  // damaged pages from disk and not from an open connection's cache.
  DB_Reset();
  db_fixture::damagePages(calcPath(), "Реестр_Калькуляций");
  db_fixture::connectAll();
  EXPECT_EQ(DB_Quick_Check(Conn_Calc), "Файл базы данных повреждён");
  EXPECT_EQ(DB_Quick_Check(Conn_Prod), "");
}

TEST_F(Connect, TransactionsCommitOrRollBack) {
  DB_Select(Conn_Calc);
  {
    // The guard leaves its scope without commit(), so its destructor rolls the insert back and
    // кафе is never stored.
    DB_Transaction t;
    DB_Exec("INSERT INTO dt103 (l1) VALUES (?)", {Variant("кафе")});
  }
  {
    DB_Transaction t;
    DB_Exec("INSERT INTO dt103 (l1) VALUES (?)", {Variant("столовая")});
    t.commit();
  }
  DB_Begin();
  DB_Exec("INSERT INTO dt103 (l1) VALUES ('буфет')");
  EXPECT_THROW(DB_Begin(), VtError) << "no nesting";
  DB_Rollback();
  // A second rollback, with no transaction open, does nothing and does not throw.
  DB_Rollback();
  // Of the three inserts just the committed one remains.
  EXPECT_EQ(db_fixture::queryRows(calcPath(), "SELECT l1 FROM dt103"), QList<QStringList>({{"столовая"}}));
  EXPECT_THROW(DB_Exec("INSERT INTO nosuch VALUES (1)"), VtError);
  // An infinite number is refused as a bound value, just as one found in a file reads as Null.
  EXPECT_THROW(DB_Exec("INSERT INTO dt103 (l1) VALUES (?)", {Variant(std::numeric_limits<double>::infinity())}),
               VtError);
  // The connections closed inside the scope: the guard leaves the closed handle alone.
  {
    DB_Transaction t;
    DB_Reset();
    // The connection the transaction belonged to is closed, so committing must report failure. The
    // guard's destructor then runs with the handle already gone.
    EXPECT_THROW(t.commit(), VtError);
  }
}

}  // namespace

// The engine's failures reach the user in Russian; a name the user can act on is kept.
TEST(EngineErrors, CommonFailuresInTheUsersWords) {
  // One row gives the engine's result code, its English message and the text expected for the
  // user.
  struct Case {
    int rc;
    const char* engine;
    const char* shown;
  };
  // Several rows share SQLITE_ERROR, so the code alone cannot decide and the wording of the
  // message has to. Names are carried over as the engine wrote them, which is why Menu keeps its
  // quotes. A syntax error keeps the whole engine text behind a Russian opening.
  const Case cases[] = {
      {SQLITE_READONLY, "attempt to write a readonly database", "База данных доступна только для чтения"},
      {SQLITE_BUSY, "database is locked", "База данных заблокирована другой программой"},
      {SQLITE_NOTADB, "file is not a database", "Файл не является базой данных"},
      {SQLITE_FULL, "database or disk is full", "Недостаточно места на диске"},
      {SQLITE_ERROR, "no such table: dt102", "В базе нет таблицы dt102"},
      {SQLITE_ERROR, "no such column: Цена", "В таблице нет поля Цена"},
      {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: dt010.Код", "Значение уже есть в таблице: dt010.Код"},
      {SQLITE_ERROR, "near \"FORM\": syntax error", "Ошибка в тексте запроса: near \"FORM\": syntax error"},
      {SQLITE_ERROR, "duplicate column name: Code_Dish", "В таблице уже есть поле Code_Dish"},
      {SQLITE_ERROR, "view Реестр_Калькуляций already exists", "В базе уже есть представление Реестр_Калькуляций"},
      {SQLITE_ERROR, "table \"Menu\" already exists", "В базе уже есть таблица \"Menu\""},
      {SQLITE_ERROR, "there is already an index named ix", "В базе уже есть индекс ix"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DB_Error_Cause(c.rc, QString::fromUtf8(c.engine)), QString::fromUtf8(c.shown)) << c.engine;
}
