/*
 * Prepares the bases that the menu tests run on. makeBases assembles SQL text for prices, products
 * and recipes, has the bases created in the test's temporary directory, connects them and fixes
 * the dish clock in March. Tests can append SQL of their own to the price and recipe parts. The
 * clock stays fixed after a test unless the test's teardown clears it.
 */
#include "tests/menu/menu_fixture.h"

#include "core/config/settings_store.h"
#include "menu/add_dish.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

namespace menu_fixture {

QDateTime marchClock() { return QDateTime(QDate(2026, 3, 15), QTime(10, 0, 0)); }

namespace {
// Null becomes the bare word NULL, whereas an empty string becomes '', so a recipe can have either
// a missing or an empty value. Single quotes inside a value are doubled, as SQL requires.
QString quoted(const char* value) {
  if (!value) return QStringLiteral("NULL");
  return "'" + QString::fromUtf8(value).replace("'", "''") + "'";
}

// Fifteen nutrient elements (protein, fat, carbohydrate, ... as the list orders them).
const char* kNutrients = "10<Str>5<Str>20<Str>1<Str>2<Str>3<Str>4<Str>5<Str>6<Str>7<Str>8<Str>9<Str>10<Str>11<Str>12";

// A unit price is Price plus the markup Nac, times the unit's Koef. For product 102: 500 + 10
// percent = 550, times 0.001 = 0.55. Its second row has no price but adds 20 percent at sale point
// 2: 550 * 1.2 * 0.001 = 0.66. dt105 is emptied first, so that it holds just these two units.
const char* kCalcSql = R"sql(
INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая №1'), (2, 'Кафе «Уют»');
DELETE FROM dt105;
INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 0.001), (2, 'кг', 1);
INSERT INTO dt101 (ID, l1) VALUES (1, 'Поставщик');
INSERT INTO dt102 (KodProd, ID_Sel, ID_Real, Price, Nac, EdI) VALUES
  (101, 1, NULL, 200, NULL, 1),
  (102, 1, NULL, 500, 10, 1),
  (102, NULL, 2, NULL, 20, NULL),
  (103, 1, NULL, 100, NULL, 1),
  (104, 1, NULL, 300, NULL, 1);
)sql";

// l72 set to 1 marks a seasonal product, and "Потери3" and "Потери4" hold its values for March and
// April. With the clock in March, 101 has a usable value, 103 has Null and 104 has 0.
const char* kProdSql = R"sql(
INSERT INTO dt010 ("Код", "Имя", "Имя2", l72, "Потери3", "Потери4") VALUES
  (101, 'Картоф.', 'Картофель', 1, 80, 50),
  (102, 'Говяд.', 'Говядина', NULL, 70, 70),
  (103, 'Морк.', 'Морковь', 1, NULL, 90),
  (104, 'Свёкла', 'Свёкла', 1, 0, 90),
  (105, 'Соль', 'Соль', 0, 100, 100);
)sql";
}  // namespace

// The result ends with a semicolon and a line break, so that rows can simply be joined into one
// script.
QString recipeRow(const char* table, const char* l1, const char* l2, const char* l3, const char* l13,
                  const char* l14, const char* l15, const char* l17, const char* l18, const char* l20,
                  const char* l21, const char* l23) {
  return QStringLiteral(
             "INSERT INTO \"%1\" (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21, l23) VALUES (%2, %3, %4, %5, %6, %7, "
             "%8, %9, %10, %11, %12);\n")
      .arg(QString::fromUtf8(table), quoted(l1), quoted(l2), quoted(l3), quoted(l13), quoted(l14), quoted(l15),
           quoted(l17), quoted(l18), quoted(l20))
      .arg(quoted(l21), quoted(l23));
}

// A dish is one head row plus its product rows. The head has "0" in l13 and its own key in l15; a
// product row repeats the dish name in l1, names the head's key in l13 and has the product code in
// l14. l17 is the gross and l18 the net mass. The order of the Base_ID rows gives the tree keys
// lst1 to lst4.
void makeBases(const QString& extraCalcSql, const QString& extraDishSql) {
  QString dish = db_fixture::recipeTableSql(QStringLiteral("rec_a")) + "\n" +
                 db_fixture::recipeTableSql(QStringLiteral("rec_b")) + "\n" +
                 db_fixture::recipeTableSql(QStringLiteral("rec_c")) + "\n" +
                 QStringLiteral("INSERT INTO Base_ID (BD_Table, BD_Name) VALUES ('rec_a', 'Первые блюда'), "
                                "('rec_b', 'Вторые блюда'), ('no_such', 'Пропавшая база'), ('rec_c', 'Салаты');\n");
  const char* n = kNutrients;
  // The soup: output 150/50 (worth 200), dish code 12, three products.
  dish += recipeRow("rec_a", "Суп", "150/50", "12", "0", "0", "bld0001", "200", "200", "Суп", "Суп", n);
  dish += recipeRow("rec_a", "Суп", "45", "12", "bld0001", "101", "pro0001", "45", "40", "Картоф.", "Картофель", n);
  dish += recipeRow("rec_a", "Суп", "80", "12", "bld0001", "102", "pro0002", "100.5", "80.25", "Говяд.", "Говядина", n);
  dish += recipeRow("rec_a", "Суп", "2", "12", "bld0001", "105", "pro0003", "2", "2", "Соль", "Соль", n);
  dish += recipeRow("rec_a", "Пустое", "200", nullptr, "0", "0", "bld0002", "0", "0", "Пустое", "Пустое");
  dish += recipeRow("rec_a", "Без выхода", "", nullptr, "0", "0", "bld0003", "0", "0", "Без выхода", "Без выхода");
  dish += recipeRow("rec_a", "Без выхода", "10", nullptr, "bld0003", "102", "pro0001", "10", "10", "Г", "Говядина");
  dish += recipeRow("rec_a", "Нулевой выход", "0", nullptr, "0", "0", "bld0004", "0", "0", "Н", "Нулевой выход");
  dish += recipeRow("rec_a", "Нулевой выход", "10", nullptr, "bld0004", "102", "pro0001", "10", "10", "Г", "Говядина");
  dish += recipeRow("rec_a", "Плохой код", "100", nullptr, "0", "0", "bld0005", "0", "0", "П", "Плохой код");
  // The first product of this dish is valid, so the bad code "abc" is met only after one line has
  // been read.
  dish += recipeRow("rec_a", "Плохой код", "10", nullptr, "bld0005", "102", "pro0001", "10", "10", "Г", "Говядина");
  dish += recipeRow("rec_a", "Плохой код", "10", nullptr, "bld0005", "abc", "pro0002", "10", "10", "Х", "Хлеб");
  dish += recipeRow("rec_a", "Без брутто", "100", nullptr, "0", "0", "bld0006", "0", "0", "Б", "Без брутто");
  dish += recipeRow("rec_a", "Без брутто", "10", nullptr, "bld0006", "102", "pro0001", nullptr, "10", "Г", "Говядина");
  dish += recipeRow("rec_a", "Плохое нетто", "100", nullptr, "0", "0", "bld0007", "0", "0", "П", "Плохое нетто");
  dish += recipeRow("rec_a", "Плохое нетто", "10", nullptr, "bld0007", "102", "pro0001", "10", "x", "Г", "Говядина");
  dish += recipeRow("rec_a", "Брутто ноль", "100", nullptr, "0", "0", "bld0008", "0", "0", "Б", "Брутто ноль");
  dish += recipeRow("rec_a", "Брутто ноль", "10", nullptr, "bld0008", "102", "pro0001", "0", "12.5", "Г", "Говядина");
  dish += recipeRow("rec_a", "Брутто ноль", "10", nullptr, "bld0008", "105", "pro0002", "0", "0", "С", "Соль");
  // Covers the seasonal cases within one dish: a March value of 80, a Null, a zero, and product
  // 106, which has no product row at all.
  dish += recipeRow("rec_a", "Сезонный", "100", nullptr, "0", "0", "bld0009", "0", "0", "С", "Сезонный");
  dish += recipeRow("rec_a", "Сезонный", "45", nullptr, "bld0009", "101", "pro0001", "45", "40", "К", "Картофель");
  dish += recipeRow("rec_a", "Сезонный", "30", nullptr, "bld0009", "103", "pro0002", "30", "25", "М", "Морковь");
  dish += recipeRow("rec_a", "Сезонный", "20", nullptr, "bld0009", "104", "pro0003", "20", "15", "С", "Свёкла");
  dish += recipeRow("rec_a", "Сезонный", "10", nullptr, "bld0009", "106", "pro0004", "10", "8", "Л", "Лук");
  dish += recipeRow("rec_b", "Котлета", "100", nullptr, "0", "0", "bld0001", "0", "0", "Котлета", "Котлета", n);
  dish += recipeRow("rec_b", "Котлета", "60", nullptr, "bld0001", "102", "pro0001", "60", "50", "Говяд.", "Говядина", n);
  // All three salads share the key bld0001, so only the name in l1 tells which product row belongs
  // to which salad. They are also inserted out of alphabetical order.
  for (const char* salad : {"Салат летний", "Салат весенний", "Салат зимний"}) {
    dish += recipeRow("rec_c", salad, "100", nullptr, "0", "0", "bld0001", "0", "0", salad, salad);
    dish += recipeRow("rec_c", salad, "50", nullptr, "bld0001", "102", "pro0001", "50", "40", "Говяд.", "Говядина");
  }
  // The extra statements run after the standard rows and can therefore change or delete them.
  dish += extraDishSql;
  db_fixture::makeBases(testing_env::tempDir(), QString::fromUtf8(kCalcSql) + extraCalcSql, QString::fromUtf8(kProdSql),
                        dish);
  // Connecting needs the bases created just above. The clock is passed as a function that returns
  // the same moment on each call.
  db_fixture::connectAll();
  add_dish::setClock(marchClock);
}

void setNutrients(bool on) { Reg_Save(15, QStringLiteral("bShowHSMenu"), on ? QStringLiteral("1") : QStringLiteral("0")); }

}  // namespace menu_fixture
