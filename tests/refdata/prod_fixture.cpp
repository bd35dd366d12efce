/*
 * Fills the costing, product and recipe bases from fixed SQL, connects them, and reads rows back
 * by query for the tests to compare. A test's extra SQL is appended to the standard script, so it
 * can change rows already there. The window is separate: show makes one over the bases connected
 * before it, and TearDown clears the popup chooser, the window and the bases in that order.
 */
#include "tests/refdata/prod_fixture.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/popup.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <QTest>

namespace prod_fixture {
namespace {

// A dt102 row with ID_Sel is a supplier row, and one with ID_Real is a markup row. Product 30
// deliberately has neither: the window tests watch its default supplier row being added.
const char* kCalcSql = R"sql(
DELETE FROM dt105;
INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 1), (2, 'кг', 0.001);
INSERT INTO dt101 (ID, l1) VALUES (1, 'Оптовая база'), (2, 'Ферма');
INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая');
INSERT INTO dt102 (KodProd, ID_Sel, ID_Real, Kol, Price, Nac, Date, EdI) VALUES
  (11, 2, NULL, 10, 85, NULL, '01.12.2026', 2),
  (12, 1, NULL, 5, 620, 5, '01.12.2026', 2),
  (15, 1, NULL, 50, 45, NULL, '01.12.2026', 2),
  (20, 1, NULL, 50, 35, NULL, '01.12.2026', 2),
  (21, 2, NULL, 10, 280, NULL, '01.12.2026', 2),
  (31, 2, NULL, 10, 90, NULL, '01.12.2026', 2),
  (31, NULL, 1, NULL, NULL, 15, '01.12.2026', NULL);
)sql";

// Product 15 is seasonal through l72 = 1. Its twelve loss values are 80 while its Out is 75, so a
// check can tell which field was read.
const char* kProdSql = R"sql(
INSERT INTO dt010 ("Код", "Имя", "Имя2", l72, "Out") VALUES
  (11, 'Молоко', 'Молоко коровье', NULL, 100),
  (12, 'Говядина', 'Говядина молодая', 0, 74),
  (15, 'Картофель', 'Картофель', 1, 75),
  (20, 'Капуста', 'Капуста белокочанная', 0, 80),
  (21, 'Сметана', 'Сметана 20%', 0, 100),
  (30, 'Без имени', NULL, 0, 100),
  (31, 'Кефир', 'Кефир 2,5%', 0, 100);
UPDATE dt010 SET "Потери1" = 80, "Потери2" = 80, "Потери3" = 80, "Потери4" = 80, "Потери5" = 80, "Потери6" = 80,
  "Потери7" = 80, "Потери8" = 80, "Потери9" = 80, "Потери10" = 80, "Потери11" = 80, "Потери12" = 80
  WHERE "Код" = 15;
)sql";

QList<QStringList> rows(const QString& file, const QString& sql) {
  return db_fixture::queryRows(config::basePath(file), sql);
}

}  // namespace

void makeBases(const QString& extraCalcSql, const QString& extraProdSql) {
  // The second recipe row repeats 'bld0001' of the first in l13 and carries product code 15 in
  // l14.
  const QString dish = db_fixture::recipeTableSql(QStringLiteral("rec")) +
                       QStringLiteral("INSERT INTO Base_ID (BD_Table, BD_Name) VALUES ('rec', 'Супы');\n"
                                      "INSERT INTO rec (l1, l2, l13, l14, l15, l17, l18, l20, l21) VALUES "
                                      "('Суп', '100', '0', '0', 'bld0001', '0', '0', 'Суп', 'Суп'),"
                                      "('Суп', '50', 'bld0001', '15', 'pro0001', '60', '50', 'Картофель', 'Картофель');\n");
  db_fixture::makeBases(testing_env::tempDir(), QString::fromUtf8(kCalcSql) + extraCalcSql,
                        QString::fromUtf8(kProdSql) + extraProdSql, dish);
  db_fixture::connectAll();
}

void makeEmptyBases() {
  // Without a product script the product table gets no rows.
  db_fixture::makeBases(testing_env::tempDir(), QString::fromUtf8(kCalcSql));
  db_fixture::connectAll();
}

QList<QStringList> prodRows(const QString& sql) { return rows(Prod_Base_File, sql); }
QList<QStringList> calcRows(const QString& sql) { return rows(Calc_Base_File, sql); }

void Window_Test::TearDown() {
  // The chooser goes first, since it may hold references to locals of the finished test. The
  // window goes before the bases it works on.
  Popup::SetTestChooser({});
  window.reset();
  DB_Reset();
}

frmProdNew& Window_Test::show(const QSize& size) {
  // A second call destroys the previous window, so references from an earlier show are dead after
  // it.
  window = std::make_unique<frmProdNew>();
  window->show();
  window->resize(size);
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  return *window;
}

}  // namespace prod_fixture
