// The product and price tables as the product window writes them: the next-code rule, the
// standard values of a new product, what a delete removes and keeps, writes by code whatever the
// shared cursor does, and table names from the settings quoted.
#include "core/config/config.h"
#include "core/db/db.h"
#include "refdata/price_table.h"
#include "refdata/product_table.h"
#include "tests/refdata/prod_fixture.h"
#include "tests/support/db_fixture.h"

#include <gtest/gtest.h>

using prod_fixture::calcRows;
using prod_fixture::prodRows;

namespace {

class ProductTable : public ::testing::Test {
 protected:
  void TearDown() override { DB_Reset(); }
};

TEST_F(ProductTable, CodesAndPickerLinesInRecordOrder) {
  prod_fixture::makeBases();
  EXPECT_EQ(Prod_Codes(), (std::vector<int32_t>{11, 12, 15, 20, 21, 30, 31}));
  const auto lines = Prod_List();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1].code, 12);
  EXPECT_EQ(lines[1].text, "Говядина молодая");
  EXPECT_EQ(lines[5].text, "[без имени]");  // a Null full name
  prod_fixture::makeEmptyBases();
  EXPECT_TRUE(Prod_Codes().empty());
  EXPECT_TRUE(Prod_List().empty());
}

TEST_F(ProductTable, NewProductTakesTheNextCodeAndTheStandardValues) {
  prod_fixture::makeEmptyBases();
  EXPECT_EQ(Prod_Next_Code(), 1);
  EXPECT_EQ(Prod_Create(QString(), QString()), 1);
  EXPECT_EQ(Prod_Create(QStringLiteral("Мука"), QStringLiteral("Мука пшеничная")), 2);
  // Names as typed, empty text rather than Null; Out 100; everything else left empty.
  EXPECT_EQ(prodRows(QStringLiteral("SELECT \"Код\", typeof(\"Имя\"), \"Имя\", \"Имя2\", \"Out\", typeof(l72), "
                                    "typeof(\"Список1\"), typeof(\"Потери1\") FROM dt010 ORDER BY rowid")),
            (QList<QStringList>{{"1", "text", "", "", "100.0", "null", "null", "null"},
                                {"2", "text", "Мука", "Мука пшеничная", "100.0", "null", "null", "null"}}));
}

TEST_F(ProductTable, HighestCodeComesBackWithoutTheRowsItsOldProductLeft) {
  prod_fixture::makeBases();
  const QString rowsOf31 = QStringLiteral("SELECT COUNT(*) FROM dt102 WHERE KodProd = 31");
  ASSERT_TRUE(Prod_Delete(31));
  // The delete takes only the product record.
  EXPECT_EQ(prodRows(QStringLiteral("SELECT COUNT(*) FROM dt010 WHERE \"Код\" = 31"))[0][0], "0");
  EXPECT_EQ(calcRows(rowsOf31)[0][0], "2");
  EXPECT_FALSE(Prod_Delete(31));

  EXPECT_EQ(Prod_Create(QStringLiteral("Ряженка"), QStringLiteral("Ряженка 4%")), 31);
  EXPECT_EQ(calcRows(rowsOf31)[0][0], "0");
  // Nothing of the other products went.
  EXPECT_EQ(calcRows(QStringLiteral("SELECT COUNT(*) FROM dt102"))[0][0], "5");
  EXPECT_EQ(Prod_Next_Code(), 32);
}

TEST_F(ProductTable, WritesFindTheProductByItsCodeWhereverTheCursorStands) {
  prod_fixture::makeBases();
  // The cursor of connection "2" on another product, as a lookup elsewhere leaves it.
  DB_Select(QString::fromLatin1(Conn_Prod));
  ASSERT_TRUE(DB_Query(QStringLiteral("SELECT * FROM dt010")));
  ASSERT_TRUE(DB_FindFirst(QStringLiteral("\"Код\" = 31")));
  ASSERT_TRUE(Prod_Save_Names(15, QStringLiteral("Картоф."), QStringLiteral("Картофель ранний")));
  ASSERT_TRUE(Prod_Save_Seasonal(20, true));
  ASSERT_TRUE(Prod_Save_Seasonal(15, false));
  EXPECT_EQ(prodRows(QStringLiteral("SELECT \"Код\", \"Имя\", \"Имя2\", l72 FROM dt010 WHERE \"Код\" IN (15, 20, 31)")),
            (QList<QStringList>{{"15", "Картоф.", "Картофель ранний", "0"},
                                {"20", "Капуста", "Капуста белокочанная", "1"},
                                {"31", "Кефир", "Кефир 2,5%", "0"}}));
  // A product that is not there is not written, and nothing else is.
  EXPECT_FALSE(Prod_Save_Names(99, QStringLiteral("x"), QStringLiteral("y")));
  EXPECT_FALSE(Prod_Save_Seasonal(99, true));
  EXPECT_EQ(prodRows(QStringLiteral("SELECT COUNT(*) FROM dt010"))[0][0], "7");
}

TEST_F(ProductTable, DefaultSupplierRowIsAddedOnceAndOnlyWhenNoRowShows) {
  prod_fixture::makeBases(QStringLiteral("UPDATE dt102 SET ID_Sel = 7 WHERE KodProd = 20;"));
  auto rowsOf = [](int code) {
    return calcRows(QStringLiteral("SELECT ID_Sel, COALESCE(Price, '-'), EdI FROM dt102 WHERE KodProd = %1 "
                                   "AND ID_Real IS NULL ORDER BY ID")
                        .arg(code));
  };
  struct Case {
    const char* what;
    int code;
    int shown;
    QList<QStringList> rows;
  };
  const Case cases[] = {
      {"a row that shows", 12, 1, {{"1", "620.0", "2"}}},
      {"no row: supplier 1, the table's unit", 30, 1, {{"1", "-", "2"}}},
      {"again: no second row", 30, 1, {{"1", "-", "2"}}},
      {"its only supplier is gone: a second row", 20, 1, {{"7", "35.0", "2"}, {"1", "-", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Price_Add_Default_Supplier_Row(c.code), c.shown);
    EXPECT_EQ(rowsOf(c.code), c.rows);
    EXPECT_EQ(Current_Base, config::basePath(Calc_Base_File));
  }
  // Without supplier 1 the default row cannot show: it is added once, never piled up, and a
  // product whose supplier-1 row no longer shows gets none.
  db_fixture::execSql(config::basePath(Calc_Base_File), QStringLiteral("DELETE FROM dt101 WHERE ID = 1"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Price_Add_Default_Supplier_Row(77), 0);
    EXPECT_EQ(rowsOf(77), (QList<QStringList>{{"1", "-", "2"}}));
    EXPECT_EQ(Price_Add_Default_Supplier_Row(12), 0);
    EXPECT_EQ(rowsOf(12), (QList<QStringList>{{"1", "620.0", "2"}}));
  }
}

TEST_F(ProductTable, TableNamesFromTheSettingsAreQuoted) {
  const QString prod = QStringLiteral("товары \"новые\"; DROP TABLE dt010");
  const QString price = QStringLiteral("цены; DELETE FROM dt102");
  prod_fixture::makeBases(
      QStringLiteral("CREATE TABLE \"цены; DELETE FROM dt102\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, KodProd INTEGER,"
                     " ID_Sel INTEGER, ID_Real INTEGER, Kol REAL, Price REAL, Nac REAL, Date TEXT, EdI INTEGER DEFAULT 2);"
                     "INSERT INTO \"цены; DELETE FROM dt102\" SELECT * FROM dt102;"),
      QStringLiteral("CREATE TABLE \"товары \"\"новые\"\"; DROP TABLE dt010\" AS SELECT * FROM dt010;"));
  Prod_Table = prod;
  Price_Table = price;
  ASSERT_TRUE(Prod_Delete(31));
  EXPECT_EQ(Prod_Create(QStringLiteral("O'Брайен"), QStringLiteral("Сыр \"Российский\"")), 31);
  EXPECT_EQ(Price_Add_Default_Supplier_Row(31), 1);
  ASSERT_TRUE(Prod_Save_Names(31, QStringLiteral("'; DROP TABLE dt010; --"), QStringLiteral("x")));
  EXPECT_EQ(prodRows(QStringLiteral("SELECT \"Имя\" FROM \"товары \"\"новые\"\"; DROP TABLE dt010\" WHERE \"Код\" = 31")),
            (QList<QStringList>{{"'; DROP TABLE dt010; --"}}));
  // The tables of the default names are untouched.
  EXPECT_EQ(prodRows(QStringLiteral("SELECT COUNT(*) FROM dt010"))[0][0], "7");
  EXPECT_EQ(calcRows(QStringLiteral("SELECT COUNT(*) FROM dt102"))[0][0], "7");
  EXPECT_EQ(calcRows(QStringLiteral("SELECT COUNT(*) FROM \"цены; DELETE FROM dt102\" WHERE KodProd = 31"))[0][0], "1");
}

}  // namespace
