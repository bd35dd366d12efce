#include "core/config/config.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "menu/add_dish.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/db_fixture.h"

#include <gtest/gtest.h>

namespace {

using dlg::testing::queueAnswer;

// The pricing rule's own order for a price per kg with the unit "г" (factor 0.001).
double perGram(double price, double markup = 0, double salePointMarkup = 0) {
  double p = price;
  if (markup != 0) p = p * (100 + markup) / 100;
  if (salePointMarkup != 0) p = p * (100 + salePointMarkup) / 100;
  p = 0.001 * p;
  return (0 + 100) * p / 100;
}

class AddDish : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_fixture::makeBases(QStringLiteral("INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\", \"Дата\", \"Имя_Карты\", "
                                           "\"Код_Калькуляции\") VALUES (7, '2025-01-10T09:00:00', 'Старое', 1);"));
    model.Clear_Menu(QStringList{QStringLiteral("Обед"), QStringLiteral("Ужин")});
  }
  void TearDown() override {
    add_dish::setClock({});
    DB_Reset();
  }
  bool add(const char* name, QString output, int variant = 1, int salePoint = 1, bool reg = true,
           const char* table = "rec_a") {
    last_output = output;
    return Add_Bludo_To_Menu(model, QString::fromUtf8(name), QString::fromUtf8(table), last_output, variant, salePoint,
                             reg);
  }
  std::shared_ptr<clsProds> line(int k, int j) { return model.Dish_Instances(k)->Item(j)->clsProds(); }
  std::shared_ptr<clsProds> entry(int v, int pos) { return model.Ration(v)->Item(pos)->clsProds(); }
  QList<QStringList> registerRows() {
    return db_fixture::queryRows(Data_Folder + "/DB/db101.mdb",
                                 "SELECT Код, Код_Карты, Код_Калькуляции, Имя_Карты, Дата FROM Реестр_Калькуляций "
                                 "ORDER BY Код");
  }

  Menu_Model model;
  QString last_output;
};

TEST_F(AddDish, ScalesMassesToTheOutputAndPricesEachLine) {
  struct Case {
    const char* output;
    const char* storedOutput;
    double K;  // the output's value; the recipe's is 200
  };
  const Case cases[] = {{"0", "150/50", 200}, {"300", "300", 300}, {"100/50", "100/50", 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    model.Clear_Menu(QStringList{QStringLiteral("Обед")});
    ASSERT_TRUE(add("Суп", QString::fromUtf8(c.output)));
    EXPECT_EQ(last_output, QString::fromUtf8(c.storedOutput));  // "0" is replaced by the recipe's output
    auto dish = entry(1, 1);
    EXPECT_EQ(dish->ID, "1");
    EXPECT_EQ(dish->FullName, "Суп");
    EXPECT_EQ(dish->out, QString::fromUtf8(c.storedOutput));
    EXPECT_EQ(dish->ID_Price, "12");
    ASSERT_EQ(model.Dish_Instances(1)->Count(), 3);
    // Line 1 is seasonal (March 80): gross from net; lines 2 and 3 keep the scaled recipe masses.
    auto beef = line(1, 2);
    EXPECT_EQ(beef->Brutto, (100.5 * c.K) / 200);
    EXPECT_EQ(beef->Netto, (80.25 * c.K) / 200);
    EXPECT_EQ(beef->En, perGram(500, 10) * beef->Brutto);
    EXPECT_EQ(beef->Kod.toText(), "102");
    EXPECT_EQ(beef->FullName, "Говядина");
    EXPECT_EQ(beef->ShortName, "Говяд.");
    EXPECT_EQ(beef->NameND, "Суп");
    EXPECT_EQ(beef->out, QString::fromUtf8(c.storedOutput));
    EXPECT_EQ(beef->ID, "Первые блюда");
    auto salt = line(1, 3);
    EXPECT_EQ(salt->Brutto, (2.0 * c.K) / 200);
    EXPECT_EQ(salt->En, 0);  // no price row
    auto potato = line(1, 1);
    const double gross = (45.0 * c.K) / 200, net = (40.0 * c.K) / 200;
    EXPECT_EQ(potato->Netto, net);
    EXPECT_EQ(potato->Brutto, net / (80.0 / 100));
    const double before = perGram(200) * gross;
    EXPECT_EQ(potato->En, (before / gross) * potato->Brutto);
  }
}

TEST_F(AddDish, FollowsTheOrderOfOperationsToTheLastBit) {
  // Masses chosen so that another order of scaling, of the seasonal division or of the cost
  // rescaling gives a different last bit.
  const QString rows =
      menu_fixture::recipeRow("rec_a", "Точный", "150/50", nullptr, "0", "0", "bld0010", "0", "0", "Т", "Точный") +
      menu_fixture::recipeRow("rec_a", "Точный", "10", nullptr, "bld0010", "101", "pro0001", "3.2", "2.6", "К",
                              "Картофель") +
      menu_fixture::recipeRow("rec_a", "Точный", "10", nullptr, "bld0010", "102", "pro0002", "45.7", "40.1", "Г",
                              "Говядина");
  db_fixture::execSql(Data_Folder + "/DB/bl_base.mdb", rows);
  ASSERT_TRUE(add("Точный", "170", 1, 1, false));
  const double K = 170, L = 200;
  auto potato = line(1, 1);
  const double gross = (3.2 * K) / L, net = (2.6 * K) / L;
  const double corrected = net / (80.0 / 100);
  EXPECT_EQ(potato->Netto, net);
  EXPECT_EQ(potato->Brutto, corrected);
  EXPECT_EQ(potato->En, ((perGram(200) * gross) / gross) * corrected);
  auto beef = line(1, 2);
  EXPECT_EQ(beef->Brutto, (45.7 * K) / L);
  EXPECT_EQ(beef->Netto, (40.1 * K) / L);
  EXPECT_EQ(beef->En, perGram(500, 10) * ((45.7 * K) / L));
}

TEST_F(AddDish, SeasonalLineWithoutGrossMassKeepsItsCost) {
  db_fixture::execSql(Data_Folder + "/DB/bl_base.mdb",
                      menu_fixture::recipeRow("rec_a", "Сезонный ноль", "100", nullptr, "0", "0", "bld0011", "0", "0",
                                              "С", "Сезонный ноль") +
                          menu_fixture::recipeRow("rec_a", "Сезонный ноль", "10", nullptr, "bld0011", "101", "pro0001",
                                                  "0", "0", "К", "Картофель"));
  queueAnswer(dlg::Answer::Ok);  // gross 0 (net 0 too)
  ASSERT_TRUE(add("Сезонный ноль", "0", 1, 1, false));
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(line(1, 1)->Brutto, 0);
  EXPECT_EQ(line(1, 1)->En, 0);  // not 0 / 0
}

TEST_F(AddDish, SalePointMarkupGoesIntoTheLinePrice) {
  ASSERT_TRUE(add("Котлета", "0", 1, 2, false, "rec_b"));
  EXPECT_DOUBLE_EQ(line(1, 1)->En, perGram(500, 10, 20) * 60);
  EXPECT_EQ(line(1, 1)->ID, "Вторые блюда");
  EXPECT_TRUE(entry(1, 1)->ID_Price.isEmpty());  // a Null dish code leaves it unset
}

TEST_F(AddDish, SeasonalCorrectionFollowsTheMonthAndReportsBadValues) {
  // March: 101 has 80, 103 has Null, 104 has 0; 106 is not in the product table.
  queueAnswer(dlg::Answer::Ok);  // 103: Null value
  queueAnswer(dlg::Answer::Ok);  // 104: 0
  ASSERT_TRUE(add("Сезонный", "0"));
  const auto& shown = dlg::testing::shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Для продукта: Морковь\rИмеется нулевое значение выхода\rfrmMenu\rAdd_Bludo_To_Menu\rКод: 0");
  EXPECT_EQ(shown[1].text,
            "Для продукта: Свёкла в базе установлена сохранность 100%\rКорректировка массы брутто завершена "
            "ошибкой\r\r\rКод: 0");
  // The worked example: net 40, gross 45, cost 9 -> gross 50, cost 10.
  EXPECT_DOUBLE_EQ(line(1, 1)->Brutto, 50);
  EXPECT_DOUBLE_EQ(line(1, 1)->En, (9.0 / 45) * 50);
  EXPECT_DOUBLE_EQ(line(1, 2)->Brutto, 30);  // Null: unchanged
  EXPECT_DOUBLE_EQ(line(1, 2)->En, perGram(100) * 30);
  EXPECT_DOUBLE_EQ(line(1, 3)->Brutto, 15);  // 0: gross := net, cost scaled
  EXPECT_DOUBLE_EQ(line(1, 3)->En, (perGram(300) * 20 / 20) * 15);
  EXPECT_DOUBLE_EQ(line(1, 4)->Brutto, 10);  // not found: unchanged
  EXPECT_EQ(line(1, 4)->En, 0);

  // The same dish in April (101 has 50) gets another gross mass and cost.
  add_dish::setClock([] { return QDateTime(QDate(2026, 4, 2), QTime(8, 0)); });
  ASSERT_TRUE(add("Суп", "0"));
  EXPECT_DOUBLE_EQ(line(2, 1)->Brutto, 40 / (50.0 / 100));
  EXPECT_DOUBLE_EQ(line(2, 1)->En, (perGram(200) * 45 / 45) * 80);
}

TEST_F(AddDish, SeasonalLookupLeavesTheProductWindowsRecordAlone) {
  DB_Select(Conn_Prod);
  ASSERT_TRUE(DB_Query("SELECT * FROM dt010 ORDER BY \"Код\""));
  DB_MoveFirst();
  DB_MoveNext();  // the product window shows 102
  ASSERT_TRUE(add("Суп", "0"));
  DB_Select(Conn_Prod);
  EXPECT_EQ(DB_Count(), 5);
  EXPECT_EQ(DB_RecNo(), 2);
  EXPECT_EQ(DB_Field("Код").toInt32(), 102);
}

TEST_F(AddDish, RegistersEachCostingAndCopiesItsNumbersIntoEveryLine) {
  ASSERT_TRUE(add("Суп", "0"));
  add_dish::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(11, 30, 5)); });
  ASSERT_TRUE(add("Суп", "300", 2));
  ASSERT_TRUE(add("Котлета", "0", 1, 1, true, "rec_b"));

  // Card of a new name: the register's highest card (7) plus one; its costings count from 1.
  struct Expect {
    int k;
    const char* card;
    const char* costing;
    const char* date;
    const char* first;
  };
  const Expect expected[] = {{1, "8", "1", "15.03.2026 10:00:00", "15.03.2026 10:00:00"},
                             {2, "8", "2", "16.03.2026 11:30:05", "15.03.2026 10:00:00"},
                             {3, "9", "1", "16.03.2026 11:30:05", "16.03.2026 11:30:05"}};
  const auto rows = registerRows();
  ASSERT_EQ(rows.size(), 4);
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.k);
    const QStringList& row = rows[e.k];
    EXPECT_EQ(row[1], e.card);
    EXPECT_EQ(row[2], e.costing);
    for (const auto& item : *model.Dish_Instances(e.k)) {
      auto l = item->clsProds();
      EXPECT_EQ(l->Num_Norm, e.card);
      EXPECT_EQ(l->Num_In_Base, e.costing);
      EXPECT_EQ(l->ID_MB, row[0].toInt());
      EXPECT_EQ(l->ID_Prod, e.date);
      EXPECT_EQ(l->ID_Price, e.first);
    }
  }
  EXPECT_EQ(rows[1][3], "Суп");
  EXPECT_EQ(rows[1][4], "2026-03-15T10:00:00");
}

TEST_F(AddDish, WithoutRegistrationNoRowAndNoNumbers) {
  ASSERT_TRUE(add("Суп", "0", 1, 1, false));
  EXPECT_EQ(registerRows().size(), 1);
  auto l = line(1, 1);
  EXPECT_TRUE(l->Num_Norm.isEmpty());
  EXPECT_TRUE(l->Num_In_Base.isEmpty());
  EXPECT_EQ(l->ID_MB, 0);
  EXPECT_TRUE(l->ID_Prod.isEmpty());
  EXPECT_TRUE(l->ID_Price.isEmpty());
}

// A register that cannot be read: the dish is added unregistered and one box says why, shown
// once the register's write transaction has been rolled back (another program can write the
// costing base while it stands).
TEST_F(AddDish, UnreadableRegisterAddsTheDishUnregisteredAndSaysSo) {
  DB_Select(Conn_Calc);
  DB_Exec("DROP TABLE \"Реестр_Калькуляций\"");
  bool otherCouldWrite = false;
  queueAnswer([&](const dlg::Shown&) {
    otherCouldWrite = db_fixture::canWriteNow(Data_Folder + "/DB/db101.mdb");
    return dlg::Answer::Ok;
  });
  ASSERT_TRUE(add("Суп", "0"));
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text,
            "Не удалось записать калькуляцию блюда «Суп» в реестр калькуляций:\rВ базе нет таблицы "
            "Реестр_Калькуляций\rБлюдо добавлено в меню без регистрации в реестре.");
  EXPECT_TRUE(otherCouldWrite);
  EXPECT_EQ(model.Dish_Instances(1)->Count(), 3);
  EXPECT_TRUE(line(1, 1)->Num_Norm.isEmpty());
}

// A new card takes the highest whole card number plus one; a text typed into the column by hand
// is no number, and a register whose highest number is the largest 32-bit one is full.
TEST_F(AddDish, NewCardNumbersComeFromTheWholeNumbersAndNeverWrap) {
  struct Case {
    const char* rows;   // more register rows
    const char* card;   // the new dish's card, or nullptr when it is refused
  };
  const Case cases[] = {
      {"('abc', 'Текст')", "8"},
      {"(12.0, 'Целое'), (20.5, 'Дробь'), ('', 'Пусто')", "13"},
      {"(2147483646, 'Почти')", "2147483647"},
      {"(2147483647, 'Последняя')", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    SetUp();
    db_fixture::execSql(Data_Folder + "/DB/db101.mdb",
                        QStringLiteral("INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\", \"Имя_Карты\") VALUES ") +
                            QString::fromUtf8(c.rows));
    const auto before = registerRows();
    dlg::testing::clear();
    if (!c.card) queueAnswer(dlg::Answer::Ok);
    ASSERT_TRUE(add("Суп", "0"));
    if (c.card) {
      EXPECT_TRUE(dlg::testing::shown().empty());
      EXPECT_EQ(line(1, 1)->Num_Norm, QString::fromUtf8(c.card));
      EXPECT_EQ(registerRows().size(), before.size() + 1);
    } else {
      ASSERT_EQ(dlg::testing::shown().size(), 1u);
      EXPECT_TRUE(dlg::testing::shown()[0].text.contains("Номера карточек исчерпаны: в реестре уже есть карточка № 2147483647"))
          << dlg::testing::shown()[0].text.toStdString();
      EXPECT_EQ(registerRows(), before);  // nothing written
      EXPECT_TRUE(line(1, 1)->Num_Norm.isEmpty());
    }
    DB_Reset();
  }
}

// A price table the pricing cannot read (no Nac column) is reported once, not once per line,
// and the dish is not added at a cost of 0.
TEST_F(AddDish, AnUnreadablePriceTableWithdrawsTheDishAfterOneReport) {
  DB_Select(Conn_Calc);
  DB_Exec("ALTER TABLE dt102 DROP COLUMN Nac");
  queueAnswer(dlg::Answer::Ok);
  EXPECT_FALSE(add("Суп", "0"));
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "В таблице нет поля Nac");
  EXPECT_EQ(model.Ration(1)->Count(), 0);
  EXPECT_TRUE(model.Has_Free_Slot());
  EXPECT_EQ(registerRows().size(), 1);
}

// A catalogue that spells a recipe table in another letter case (Cyrillic included) still
// reaches it, for the dish, its lines, its base name and its nutrient summary.
TEST_F(AddDish, ACatalogueNameInAnotherLetterCaseFindsItsTable) {
  const QString dish = Data_Folder + "/DB/bl_base.mdb";
  db_fixture::execSql(dish, "CREATE TABLE \"Рецептуры_Д\" AS SELECT * FROM rec_a;"
                            "INSERT INTO Base_ID (BD_Table, BD_Name) VALUES ('РЕЦЕПТУРЫ_д', 'Третьи блюда');");
  menu_fixture::setNutrients(true);
  ASSERT_TRUE(add("Суп", "0", 1, 1, false, "РЕЦЕПТУРЫ_д"));
  EXPECT_TRUE(dlg::testing::shown().empty());
  ASSERT_EQ(model.Dish_Instances(1)->Count(), 3);
  EXPECT_EQ(line(1, 2)->ID, "Третьи блюда");
  EXPECT_TRUE(entry(1, 1)->Kod.toText().startsWith("белки - ")) << entry(1, 1)->Kod.toText().toStdString();
}

TEST_F(AddDish, ADishThatCannotBeCompletedLeavesTheMenuAsItWas) {
  struct Case {
    const char* dish;
    const char* output;
    const char* message;  // start of the one box shown
  };
  const Case cases[] = {
      {"Пустое", "0", "В блюде нет продуктов!\rДобавление невозможно"},
      {"Без выхода", "0", "Ошибка в блюде.\rВозможно для данной рецептуры не указан выход"},
      {"Нулевой выход", "0", "Невозможно определить выход данной рецептуры\rfrmMenu\rAdd_Bludo_To_Menu"},
      {"Нет такого", "0", "Ошибка в блюде."},
      {"Суп", ",", "Неверно указан выход: ,"},
      {"Суп", "1,2,3", "Неверно указан выход"},
      {"Плохой код", "0", "Ошибка в блюде: Плохой код\rДля компонента: Хлеб"},
      {"Без брутто", "0", "Ошибка в блюде: Без брутто"},
      {"Плохое нетто", "0", "Ошибка в блюде: Плохое нетто"},
  };
  // One dish already in the menu, so a withdrawal must keep it and its instance.
  ASSERT_TRUE(add("Котлета", "0", 1, 1, false, "rec_b"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dish);
    dlg::testing::clear();
    queueAnswer(dlg::Answer::Ok);
    EXPECT_FALSE(add(c.dish, QString::fromUtf8(c.output), 2));
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    EXPECT_TRUE(dlg::testing::shown()[0].text.startsWith(QString::fromUtf8(c.message)))
        << dlg::testing::shown()[0].text.toStdString();
    EXPECT_EQ(model.Instance_Count(), 1);
    EXPECT_EQ(model.Dish_Instances(1)->Count(), 1);
    EXPECT_EQ(model.Ration(1)->Count(), 1);
    EXPECT_EQ(model.Ration(2)->Count(), 0);
  }
  EXPECT_EQ(registerRows().size(), 1);
}

TEST_F(AddDish, WithdrawnFirstDishKeepsTheFreeSlot) {
  queueAnswer(dlg::Answer::Ok);
  EXPECT_FALSE(add("Пустое", "0"));
  EXPECT_TRUE(model.Has_Free_Slot());
  EXPECT_EQ(model.Ration(1)->Count(), 0);
  ASSERT_TRUE(add("Суп", "0"));
  EXPECT_EQ(entry(1, 1)->ID, "1");
}

TEST_F(AddDish, ZeroGrossMassTakesTheNetMass) {
  queueAnswer(dlg::Answer::Ok);  // gross 0 of the beef
  queueAnswer(dlg::Answer::Ok);  // "Масса брутто приравнена к массе нетто!"
  queueAnswer(dlg::Answer::Ok);  // gross 0 of the salt (net 0 too: no second box)
  ASSERT_TRUE(add("Брутто ноль", "0", 1, 1, false));
  const auto& shown = dlg::testing::shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text,
            "Для компонента:Говядина\rзакладка по брутто равна нулю, калькуляция невозможна!\r\r\rКод: 0");
  EXPECT_EQ(shown[1].text, "Масса брутто приравнена к массе нетто!");
  EXPECT_EQ(shown[1].icon, dlg::Icon::Information);
  EXPECT_EQ(shown[1].title, "Калькуляция");
  EXPECT_TRUE(shown[2].text.startsWith("Для компонента:Соль"));
  EXPECT_DOUBLE_EQ(line(1, 1)->Brutto, 12.5);
  EXPECT_DOUBLE_EQ(line(1, 1)->En, perGram(500, 10) * 12.5);
  EXPECT_EQ(line(1, 2)->Brutto, 0);
  EXPECT_EQ(line(1, 2)->Netto, 0);
}

TEST_F(AddDish, NutrientSummaryOnlyWithTheSetting) {
  menu_fixture::setNutrients(false);
  ASSERT_TRUE(add("Суп", "0", 1, 1, false));
  EXPECT_TRUE(entry(1, 1)->Kod.isEmpty());

  menu_fixture::setNutrients(true);
  ASSERT_TRUE(add("Суп", "0", 1, 1, false));
  const QString summary = entry(1, 2)->Kod.toText();
  EXPECT_TRUE(summary.startsWith("белки - ")) << summary.toStdString();
  EXPECT_TRUE(summary.endsWith(" ккал.")) << summary.toStdString();
  EXPECT_TRUE(entry(1, 1)->Kod.isEmpty());  // switching the setting on adds nothing to earlier dishes
}

TEST_F(AddDish, FailingNutrientSummaryAddsTheDishWithoutItAndReportsOnce) {
  // A nutrient list of a wrong length: the recipe reader reports it, the dish goes in without a summary.
  db_fixture::execSql(Data_Folder + "/DB/bl_base.mdb", "UPDATE rec_b SET l23 = '1<Str>2<Str>3' WHERE l15 = 'pro0001'");
  menu_fixture::setNutrients(true);
  queueAnswer(dlg::Answer::Ok);
  ASSERT_TRUE(add("Котлета", "0", 1, 1, false, "rec_b"));
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_TRUE(dlg::testing::shown()[0].text.contains("l23"));
  EXPECT_TRUE(entry(1, 1)->Kod.isEmpty());
  EXPECT_EQ(model.Dish_Instances(1)->Count(), 1);
  EXPECT_DOUBLE_EQ(line(1, 1)->En, perGram(500, 10) * 60);
}

}  // namespace
