// Editing, adding and deleting through the current record set.
#include "core/util/error.h"
#include "tests/db/db_test_util.h"

using namespace dbtest;

namespace {

class Edit : public Bases {
 protected:
  // The sale points get the IDs 1 to 5 in the order written, and the tests below rely on these
  // numbers. dt101 stays empty for the tests that need an empty record set.
  void SetUp() override {
    Bases::SetUp();
    make(R"(
INSERT INTO dt103 (l1) VALUES ('Столовая №1'), ('Кафе'), ('Буфет'), ('Бар'), ('Ресторан');
INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, "Date") VALUES (1, 1, 10, 5, '01.02.2024');
)");
    connect();
    DB_Select(Conn_Calc);
  }
  // Reads the base by its path and not through the current record set, so it shows what was really
  // stored and leaves the current record alone.
  QList<QStringList> rows(const QString& sql) { return db_fixture::queryRows(calcPath(), sql); }
};

TEST_F(Edit, EditWritesTheFileAndTheRecordSet) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103 ORDER BY l1"));
  // Moves to the third record counted from the start. Sorted by name the rows are Бар, Буфет,
  // Кафе, Ресторан, Столовая №1, so this is Кафе, whose ID is 2.
  DB_Move(3, 1);
  ASSERT_EQ(DB_Field("l1").toText(), "Кафе");
  DB_Edit();
  DB_Set_Field("l1", "Кафе \"Д'Артаньян\"");
  EXPECT_EQ(DB_Field("l1").toText(), "Кафе \"Д'Артаньян\"") << "the edit buffer";
  DB_Update();
  EXPECT_EQ(DB_RecNo(), 3);
  EXPECT_EQ(DB_Count(), 5);
  EXPECT_EQ(DB_Field("l1").toText(), "Кафе \"Д'Артаньян\"");
  EXPECT_EQ(rows("SELECT l1 FROM dt103 WHERE ID = 2"), QList<QStringList>({{"Кафе \"Д'Артаньян\""}}));
  EXPECT_EQ(rows("SELECT count(*) FROM dt103")[0][0], "5");

  // A move drops an edit that was not stored.
  DB_Edit();
  DB_Set_Field("l1", "потеряно");
  DB_MoveFirst();
  // The move has ended the edit, so there is nothing to store. The call throws and does not pass
  // over the lost change in silence.
  EXPECT_THROW(DB_Update(), VtError);
  EXPECT_EQ(rows("SELECT count(*) FROM dt103 WHERE l1 = 'потеряно'")[0][0], "0");
}

TEST_F(Edit, AddedRowIsLastWithItsNewKey) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  // Leaves the first record, so that the position after the add shows a real return to record 2
  // and not just a reset to the start.
  DB_MoveNext();
  DB_AddNew();
  DB_Set_Field("l1", "Новая точка");
  DB_Update();
  EXPECT_EQ(DB_RecNo(), 2) << "the record current before the add";
  EXPECT_EQ(DB_Count(), 6);
  DB_MoveLast();
  EXPECT_EQ(DB_Field("l1").toText(), "Новая точка");
  EXPECT_EQ(DB_Field("ID").toInt32(), 6);
  EXPECT_EQ(rows("SELECT ID, l1 FROM dt103 WHERE ID = 6"), QList<QStringList>({{"6", "Новая точка"}}));
}

TEST_F(Edit, AddToAnEmptyRecordSetIsReachedByMoveLast) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt101"));
  ASSERT_EQ(DB_Count(), 0);
  DB_AddNew();
  DB_Set_Field("l1", "Поставщик");
  DB_Update();
  EXPECT_EQ(DB_Count(), 0) << "the last position seen is still -1";
  DB_MoveLast();
  // In an empty record set the new row is not counted until something moves to it. Code that adds
  // and then counts needs the DB_MoveLast in between.
  EXPECT_EQ(DB_Count(), 1);
  EXPECT_EQ(DB_Field("l1").toText(), "Поставщик");
  EXPECT_EQ(DB_Field("ID").toInt32(), 1);
  // A column's default shows once the row is stored.
  ASSERT_TRUE(DB_Query("SELECT * FROM dt102 WHERE 0"));
  DB_AddNew();
  DB_Update();
  DB_MoveLast();
  EXPECT_EQ(DB_Field("EdI").toInt32(), 2);
}

TEST_F(Edit, FieldWriteErrorsAreReportedAndTheRestIsStored) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt102"));
  DB_AddNew();
  // Four writes, two of them bad: a field that does not exist and a text that is no number. Each
  // reports by itself and neither cancels the pending row, so the good values before and after
  // them are kept.
  const auto shown = expectMessages(2, [] {
    DB_Set_Field("KodProd", 7);
    DB_Set_Field("Нет", 5);
    DB_Set_Field("Price", "abc");
    DB_Set_Field("Nac", "12,5");
  });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Ошибка записи значения в ячейку: Нет\rзначение: 5\r\r\rКод: 0");
  EXPECT_EQ(shown[0].title, "Велтаро");
  EXPECT_EQ(shown[0].icon, dlg::Icon::Critical);
  EXPECT_TRUE(shown[1].text.startsWith("Ошибка записи значения в ячейку: Price\rзначение: abc"));
  DB_Update();
  // The refused price stays NULL, and "12,5" with a decimal comma is stored as the real number
  // 12.5, not as text.
  EXPECT_EQ(rows("SELECT KodProd, Price IS NULL, Nac, typeof(Nac) FROM dt102 WHERE ID = 2"),
            QList<QStringList>({{"7", "1", "12.5", "real"}}));

  // A Null value: nothing after the colon.
  DB_MoveLast();
  DB_Edit();
  const auto nul = expectMessages(1, [] { DB_Set_Field("Нет", Variant::null()); });
  EXPECT_TRUE(nul[0].text.startsWith("Ошибка записи значения в ячейку: Нет\rзначение: \r"));
  // Without Edit or AddNew the write is refused and reported.
  DB_Update();
  expectMessages(1, [] { DB_Set_Field("Nac", 1); });
}

TEST_F(Edit, ValuesFollowTheColumnType) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt102"));
  DB_Edit();
  // Half to even gives 2 for 2.5 and 4 for the 3.5 below. Rounding halves upwards would turn the
  // first into 3.
  DB_Set_Field("ID_Real", 2.5);    // a whole-number column rounds half to even
  DB_Set_Field("KodProd", "3,5");  // a number typed as text
  DB_Set_Field("Price", "");       // an empty text in a number column is no value
  DB_Set_Field("Date", 12);        // a text column keeps the number's text
  DB_Update();
  EXPECT_EQ(rows("SELECT ID_Real, KodProd, Price IS NULL, \"Date\", typeof(\"Date\") FROM dt102"),
            QList<QStringList>({{"2", "4", "1", "12", "text"}}));
  // The record set must show the converted values at once, without a new query, so that screen and
  // file agree.
  EXPECT_EQ(DB_Field("KodProd").numberRef(), 4);
  EXPECT_TRUE(DB_Field("Price").isNull());
  EXPECT_EQ(DB_Field("Date").toText(), "12");
}

TEST_F(Edit, FieldNamesInAnotherCaseReachTheColumn) {
  // The price correction names the unit field "EDI"; the product card writes "имя2".
  ASSERT_TRUE(DB_Query("SELECT * FROM dt102"));
  DB_Edit();
  DB_Set_Field("EDI", 3);
  DB_Set_Field("nac", "7,5");
  DB_Update();
  EXPECT_EQ(rows("SELECT EdI, Nac FROM dt102"), QList<QStringList>({{"3", "7.5"}}));
  db_fixture::execSql(prodPath(), "INSERT INTO dt010 (\"Код\") VALUES (1)");
  DB_Select(Conn_Prod);
  ASSERT_TRUE(DB_Query("SELECT * FROM dt010"));
  DB_Edit();
  // SQLite ignores case in Latin letters only. A Cyrillic name in another case therefore has to be
  // matched to its column by the layer.
  DB_Set_Field("имя2", "Мука пшеничная");
  DB_Update();
  EXPECT_EQ(DB_Field("Имя2").toText(), "Мука пшеничная");
  EXPECT_EQ(db_fixture::queryRows(prodPath(), "SELECT \"Имя2\" FROM dt010"), QList<QStringList>({{"Мука пшеничная"}}));
}

TEST_F(Edit, DeleteRemovesTheRowAndTheNextMoveGoesOn) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  DB_Move(2, 1);
  DB_Delete();
  EXPECT_THROW(DB_Field("l1"), VtError) << "a deleted record";
  EXPECT_EQ(DB_Count(), 4);
  // Deleting leaves no current record but keeps the place, so the next move reaches Буфет and not
  // the row after it. With Кафе gone, Буфет is now record 2.
  DB_MoveNext();
  EXPECT_EQ(DB_Field("l1").toText(), "Буфет");
  EXPECT_EQ(DB_RecNo(), 2);
  DB_Delete();
  DB_MovePrevious();
  EXPECT_EQ(DB_Field("l1").toText(), "Столовая №1");
  DB_MoveLast();
  DB_Delete();
  DB_MoveNext();
  EXPECT_EQ(DB_RecNo(), 0) << "beyond the last";
  EXPECT_EQ(rows("SELECT l1 FROM dt103 ORDER BY ID"), QList<QStringList>({{"Столовая №1"}, {"Бар"}}));
  DB_MoveFirst();
  DB_Delete();
  DB_MoveFirst();
  DB_Delete();
  EXPECT_EQ(DB_Count(), 0);
  // With the last row gone there is nothing left to delete, and this is an error, not a call
  // without effect.
  EXPECT_THROW(DB_Delete(), VtError);
}

TEST_F(Edit, DeletingInALoopKeepsTheOthers) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  // The count is taken once because it shrinks with every deletion; asked again at each step it
  // would end the loop early. Буфет and Бар are neighbours, so a move that skipped a row after a
  // deletion would leave Бар in place.
  for (int i = 0, n = DB_Count(); i < n; ++i) {
    if (DB_Field("l1").toText().startsWith("Б")) DB_Delete();
    DB_MoveNext();
  }
  EXPECT_EQ(rows("SELECT l1 FROM dt103 ORDER BY ID"), QList<QStringList>({{"Столовая №1"}, {"Кафе"}, {"Ресторан"}}));
}

TEST_F(Edit, ReadOnlyRecordSetsRefuseChanges) {
  // A count, a group, a join, a distinct list and a computed column: in none of these does a row
  // stand for one plain table row that a change could be written to.
  for (const char* sql : {"SELECT COUNT(*) FROM dt103", "SELECT l1, COUNT(*) FROM dt103 GROUP BY l1",
                          "SELECT a.l1 FROM dt103 a JOIN dt102 b ON b.ID_Sel = a.ID", "SELECT DISTINCT l1 FROM dt103",
                          "SELECT l1 || '!' AS x FROM dt103"}) {
    ASSERT_TRUE(DB_Query(sql)) << sql;
    EXPECT_THROW(DB_Edit(), VtError) << sql;
    EXPECT_THROW(DB_AddNew(), VtError) << sql;
    EXPECT_THROW(DB_Delete(), VtError) << sql;
  }
  EXPECT_THROW(DB_Update(), VtError) << "no Edit or AddNew";
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103 WHERE 0"));
  // This query could be edited if it had rows, so here the refusal comes from the missing record.
  EXPECT_THROW(DB_Edit(), VtError) << "no current record";
}

TEST_F(Edit, UpdateThatBreaksARuleGoesToTheCaller) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt105"));
  const int before = DB_Count();
  DB_AddNew();
  DB_Set_Field("Pref", "шт");
  DB_Update();
  DB_AddNew();
  DB_Set_Field("Pref", "шт");
  // A broken rule throws and shows no message box, unlike a bad value given to DB_Set_Field. The
  // caller has to handle it, and the refused row must not be counted afterwards.
  EXPECT_THROW(DB_Update(), VtError) << "Pref is unique";
  DB_MoveLast();
  EXPECT_EQ(DB_Count(), before + 1);
}

TEST_F(Edit, ChangingTheKeyColumnKeepsTheRowEditable) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103 WHERE ID = 3"));
  DB_Edit();
  DB_Set_Field("ID", 30);
  DB_Update();
  EXPECT_EQ(DB_Field("ID").toInt32(), 30);
  // The second edit proves that the record set has taken over the new key. Looking for the row
  // under its old ID 3 would find nothing to update.
  DB_Edit();
  DB_Set_Field("l1", "Буфет 2");
  DB_Update();
  EXPECT_EQ(rows("SELECT ID, l1 FROM dt103 WHERE ID >= 3 ORDER BY ID"),
            QList<QStringList>({{"4", "Бар"}, {"5", "Ресторан"}, {"30", "Буфет 2"}}));
  // The row is still found, although the query that opened the record set asked for ID 3.
  EXPECT_TRUE(DB_FindFirst("ID = 30"));
}

TEST_F(Edit, FindFirstSearchesTheRecordSetsOwnRows) {
  // The layer takes * as the wildcard of LIKE. The pattern selects Буфет and Бар, and the alias
  // shows that searching and writing go by the name the query gives a column.
  ASSERT_TRUE(DB_Query("SELECT l1 AS name, ID FROM dt103 WHERE l1 LIKE 'Б*'"));
  ASSERT_EQ(DB_Count(), 2);
  DB_AddNew();
  DB_Set_Field("name", "Кафе-2");
  DB_Update();
  EXPECT_TRUE(DB_FindFirst("name = 'Кафе-2'")) << "added here, though the query would not select it";
  EXPECT_EQ(DB_RecNo(), 3);
  EXPECT_FALSE(DB_FindFirst("name = 'Кафе'")) << "in the table, not in the record set";
  EXPECT_TRUE(DB_FindFirst("name LIKE 'Ба*'"));
  EXPECT_EQ(DB_RecNo(), 2);

  // A large record set: the same answers without listing its rows.
  DB_Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
          "INSERT INTO dt103 (l1) SELECT 'Точка ' || i FROM n");
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103 WHERE ID > 100 ORDER BY ID DESC"));
  ASSERT_GT(DB_Count(), 500);
  // Six rows came before these, so 'Точка 5' has ID 11 and 'Точка 999' has ID 1005. The pattern
  // fits 99 and 990 to 999; with the IDs descending, 999 is met first.
  EXPECT_TRUE(DB_FindFirst("l1 LIKE 'Точка 99*'"));
  EXPECT_EQ(DB_Field("l1").toText(), "Точка 999");
  EXPECT_FALSE(DB_FindFirst("l1 = 'Точка 5'")) << "ID 11 is not in the record set";
}

TEST_F(Edit, RowDeletedBehindTheRecordSet) {
  ASSERT_TRUE(DB_Query("SELECT * FROM dt103"));
  DB_Exec("DELETE FROM dt103 WHERE ID = 1");
  DB_Edit();
  DB_Set_Field("l1", "x");
  // The row under the current record has gone, so the update reaches no row. That must be an
  // error, or the user would believe the change was stored.
  EXPECT_THROW(DB_Update(), VtError);
}

TEST_F(Edit, RepeatedQuerySeesAChangedTable) {
  // The text of the query stays the same throughout while the table changes underneath, so what is
  // known about its columns must not be carried over from the earlier run.
  const QString sql = "SELECT * FROM dt101";
  ASSERT_TRUE(DB_Query(sql));
  EXPECT_FALSE(flExist("l3"));
  DB_Exec("ALTER TABLE dt101 ADD COLUMN l3 INTEGER");
  ASSERT_TRUE(DB_Query(sql));
  EXPECT_TRUE(flExist("l3"));
  DB_AddNew();
  DB_Set_Field("l3", "7");  // the new column is known as a number column
  DB_Update();
  EXPECT_EQ(rows("SELECT l3, typeof(l3) FROM dt101"), QList<QStringList>({{"7", "integer"}}));
  DB_Exec("DROP TABLE dt101");
  DB_Exec("CREATE TABLE dt101 (ID INTEGER PRIMARY KEY, l1 REAL)");
  ASSERT_TRUE(DB_Query(sql));
  // The table was dropped and made anew with other columns. Both the names and the types have to
  // be the new ones, which the REAL value stored below confirms.
  EXPECT_EQ(DB_Field_Names(), QStringList({"ID", "l1"}));
  DB_AddNew();
  DB_Set_Field("l1", "2,5");
  DB_Update();
  EXPECT_EQ(rows("SELECT l1, typeof(l1) FROM dt101"), QList<QStringList>({{"2.5", "real"}}));
  DB_Exec("DROP TABLE dt101");
  // A table that is gone gives one message and false; the query does not throw.
  expectLayerMessage([&] { EXPECT_FALSE(DB_Query(sql)); });
}

TEST_F(Edit, AttachedTableIsEditable) {
  db_fixture::execSql(prodPath(), "INSERT INTO dt010 (\"Код\", \"Имя\") VALUES (1, 'Мука')");
  // The path is passed as a parameter, so quotes or other special characters in it need no
  // escaping.
  DB_Exec("ATTACH DATABASE ? AS prod", {Variant(prodPath())});
  ASSERT_TRUE(DB_Query("SELECT * FROM prod.\"dt010\""));
  DB_Edit();
  DB_Set_Field("Имя", "Мука в/с");
  DB_Update();
  // Read from the product file itself: the edit was made through the costing connection and must
  // reach the attached base.
  EXPECT_EQ(db_fixture::queryRows(prodPath(), "SELECT \"Имя\" FROM dt010"), QList<QStringList>({{"Мука в/с"}}));
  // A join across the files is read, not edited.
  ASSERT_TRUE(DB_Query("SELECT p.\"Имя\", c.Price FROM prod.\"dt010\" p JOIN dt102 c ON c.KodProd = p.\"Код\""));
  EXPECT_EQ(DB_Field("Price").toInt32(), 10);
  EXPECT_THROW(DB_Edit(), VtError);
}

// A view can be read, counted and searched like a table, but its rows cannot be edited.
TEST_F(Edit, ViewsAreReadOnly) {
  DB_Exec("CREATE VIEW points AS SELECT * FROM dt103");
  ASSERT_TRUE(DB_Query("SELECT * FROM points"));
  EXPECT_EQ(DB_Count(), 5);
  EXPECT_THROW(DB_Edit(), VtError);
  EXPECT_TRUE(DB_FindFirst("l1 = 'Бар'"));
  EXPECT_EQ(DB_RecNo(), 4);
}

}  // namespace
