// Storing menus by date, sale point and variant, and loading them back, through the menu window.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/util/dialogs.h"
#include "menu/menu_storage.h"
#include "tests/menu/window_driver.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>


namespace {

using dlg::testing::queueAnswer;
using dlg::testing::shown;

// Everything a stored menu must give back: per variant that has dishes its name, then each dish
// in list order with its values, then each of its lines. Instance numbers are left out: a load
// numbers anew.
std::string dump(Menu_Model& m) {
  QStringList out;
  for (int32_t v = 1; v <= m.Variant_Count(); ++v) {
    if (m.Ration(v)->Count() == 0) continue;
    out << "variant " + m.Variant_Name(v);
    for (const auto& item : *m.Ration(v)) {
      const auto d = item->clsProds();
      out << QStringList{"dish", d->FullName, d->ShortName, d->out, QString::number(d->SV), d->ID_Price,
                         d->Kod.isEmpty() ? "<unset>" : d->Kod.toText()}
                 .join('|');
      for (const auto& lineItem : *m.Dish_Instances(d->ID.toInt())) {
        const auto l = lineItem->clsProds();
        out << QStringList{"  line", l->Kod.toText(), l->FullName, l->ShortName, QString::number(l->Brutto, 'g', 17),
                           QString::number(l->Netto, 'g', 17), QString::number(l->En, 'g', 17), l->NameND, l->out,
                           l->ID, l->Num_Norm, l->Num_In_Base, QString::number(l->ID_MB), l->ID_Prod, l->ID_Price}
                   .join('|');
      }
    }
  }
  return out.join('\n').toStdString();
}

// The tree as shown: every node's text, indented by depth; variants without dishes left out.
std::string treeTexts(QTreeWidget* tree) {
  QStringList out;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if (!(*it)->parent() && (*it)->childCount() == 0) continue;
    int depth = 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    out << QString(depth * 2, ' ') + (*it)->text(0);
  }
  return out.join('\n').toStdString();
}

class StoredMenu : public window_driver::ComposingTest {
 protected:
  // "&Сохранить" from the popup of the menu tree.
  void save() { window_driver::popup(window->trvMenu, window->trvMenu->topLevelItem(0), 1); }
  void clearMenu() {
    queueAnswer(dlg::Answer::Yes);
    window_driver::popup(window->trvMenu, window->trvMenu->topLevelItem(0), 5);
  }
  // Chooses item i of the date list by key and presses the load button.
  void load(int item) {
    QComboBox* list = window->cboMenu;
    list->setFocus();
    while (list->currentIndex() < item) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > item) QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentIndex(), item);
    QTest::mouseClick(window->cmdReadMenu, Qt::LeftButton);
  }
  QString calc() const { return Data_Folder + "/DB/db101.mdb"; }
  QList<QStringList> rows(const QString& columns = "NameMenu, ID_Real, Date, NameBl, FN") {
    return db_fixture::queryRows(calc(), "SELECT " + columns + " FROM Menu ORDER BY ID");
  }
  QStringList dates() const {
    QStringList items;
    for (int i = 0; i < window->cboMenu->count(); ++i) items << window->cboMenu->itemText(i);
    return items;
  }
};

TEST_F(StoredMenu, TwoVariantsOfThreeBasesInMixedOrderComeBackAsComposed) {
  frmMenu& w = open();
  add(1, "Первые блюда", "Суп", "100/50");
  menu_fixture::setNutrients(true);
  add(1, "Вторые блюда", "Котлета");
  menu_fixture::setNutrients(false);
  add(2, "Вторые блюда", "Котлета", "120");
  add(1, "Салаты", "Салат летний");
  add(1, "Вторые блюда", kPie, "150");
  add(2, "Первые блюда", "Суп");
  ASSERT_EQ(w.model().Dish_Count(), 6);
  const std::string composed = dump(w.model());
  const std::string shownTree = treeTexts(w.trvMenu);

  queueAnswer(dlg::Answer::Ok);
  save();
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "В меню: Банкетное меню\rнет рецептур");
  EXPECT_EQ(shown()[0].title, "Меню");
  EXPECT_EQ(shown()[0].icon, dlg::Icon::Information);
  // One row per line; each dish numbered within its variant; no summary is Null.
  EXPECT_EQ(rows("count(*), count(DISTINCT NameMenu || '/' || NumBl)")[0], (QStringList{"10", "6"}));
  EXPECT_EQ(rows("NumBl, NameBl")[0], (QStringList{"1", "Суп"}));
  EXPECT_EQ(db_fixture::queryRows(calc(), "SELECT DISTINCT NameBl FROM Menu WHERE Хим_состав IS NOT NULL"),
            QList<QStringList>{{"Котлета"}});
  EXPECT_EQ(w.cboMenu->count(), 0) << "the date list is filled when the window opens";

  clearMenu();
  EXPECT_EQ(w.model().Dish_Count(), 0);
  frmMenu& again = open();
  ASSERT_EQ(dates(), QStringList{"20.03.2026"});
  EXPECT_EQ(again.cboMenu->currentText(), "");  // nothing chosen until the user picks a date
  again.dtpDate->setDate(QDate(2026, 1, 1));
  const std::size_t boxes = shown().size();
  load(0);
  EXPECT_EQ(shown().size(), boxes);
  EXPECT_EQ(dump(again.model()), composed);  // dishes in stored order, lines in recipe order
  EXPECT_EQ(treeTexts(again.trvMenu), shownTree);
  EXPECT_EQ(again.Loaded_Menu_Names, (QStringList{"Основное меню", "Диетическое меню"}));
  EXPECT_EQ(again.dtpDate->date(), kDate);
  EXPECT_EQ(again.trvMenu->currentItem(), again.trvMenu->topLevelItem(0));
  EXPECT_FALSE(again.cboReal->isEnabled());
  EXPECT_EQ(again.model().Instance_Count(), 6);

  // Clearing brings the variant names of the settings back.
  clearMenu();
  EXPECT_EQ(again.model().Menu_Variants(), Menu_Names);
  EXPECT_EQ(again.Loaded_Menu_Names, QStringList{QString()});
  EXPECT_TRUE(again.cboReal->isEnabled());
}

TEST_F(StoredMenu, StoringAgainAsksBeforeReplacingAndAnEmptyVariantKeepsItsRows) {
  frmMenu& w = open();
  add(1, "Вторые блюда", "Котлета");
  add(2, "Вторые блюда", "Котлета");
  queueAnswer(dlg::Answer::Ok);  // the empty third variant
  save();
  const auto first = rows();
  ASSERT_EQ(first.size(), 2);

  clearMenu();
  add(1, "Первые блюда", "Суп");
  dlg::testing::clear();
  for (auto a : {dlg::Answer::No, dlg::Answer::Ok, dlg::Answer::Ok}) queueAnswer(a);
  save();
  ASSERT_EQ(shown().size(), 3u);
  EXPECT_EQ(shown()[0].text, "Основное меню на 20.03.2026\r уже существует в базе.\r Удалить его?");
  EXPECT_EQ(shown()[0].title, "Удаление меню");
  EXPECT_EQ(shown()[0].buttons, dlg::Buttons::YesNo);
  EXPECT_EQ(shown()[0].icon, dlg::Icon::Question);
  EXPECT_EQ(shown()[1].text, "В меню: Диетическое меню\rнет рецептур");
  EXPECT_EQ(rows(), first);  // No: nothing written

  for (auto a : {dlg::Answer::Yes, dlg::Answer::Ok, dlg::Answer::Ok}) queueAnswer(a);
  save();
  const auto second = rows();
  ASSERT_EQ(second.size(), 4);
  EXPECT_EQ(second[0], (QStringList{"Диетическое меню", "1", "20.03.2026", "Котлета", "Говядина"}));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(second[i].mid(0, 4), (QStringList{"Основное меню", "1", "20.03.2026", "Суп"}));
  EXPECT_FALSE(w.cboReal->isEnabled());

  // Stored again first, the main variant still loads first, as the settings order them.
  clearMenu();
  frmMenu& again = open();
  load(0);
  EXPECT_EQ(again.model().Menu_Variants(), (QStringList{"Основное меню", "Диетическое меню"}));
}

TEST_F(StoredMenu, LikeDishesInOneVariantLoadBackEachWithItsOwnLines) {
  frmMenu& w = open();
  add(1, "Первые блюда", "Суп", "100/50");
  add(1, "Первые блюда", "Суп", "300");
  add(1, "Первые блюда", "Суп", "300");
  const std::string composed = dump(w.model());
  const std::string shownTree = treeTexts(w.trvMenu);
  for (int i = 0; i < 2; ++i) queueAnswer(dlg::Answer::Ok);
  save();

  clearMenu();
  frmMenu& again = open();
  load(0);
  ASSERT_EQ(again.model().Ration(1)->Count(), 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(again.model().Dish_Instances(k)->Count(), 3) << k;
  EXPECT_EQ(dump(again.model()), composed);
  EXPECT_EQ(treeTexts(again.trvMenu), shownTree);
}

TEST_F(StoredMenu, DatesAreListedPerSalePointAndTheLoadTakesTheChosenSalePoint) {
  frmMenu& w = open();
  add(1, "Вторые блюда", "Котлета");
  for (int i = 0; i < 2; ++i) queueAnswer(dlg::Answer::Ok);
  save();
  clearMenu();
  QTest::keyClick(w.cboReal, Qt::Key_Down);
  ASSERT_EQ(w.cboReal->currentIndex(), 1);
  add(1, "Первые блюда", "Суп");
  for (int i = 0; i < 2; ++i) queueAnswer(dlg::Answer::Ok);
  save();
  clearMenu();
  QTest::keyClick(w.cboReal, Qt::Key_Up);
  w.dtpDate->setDate(QDate(2026, 4, 5));
  add(1, "Салаты", "Салат летний");
  for (int i = 0; i < 2; ++i) queueAnswer(dlg::Answer::Ok);
  save();
  EXPECT_EQ(rows("DISTINCT Date, ID_Real, NameBl"),
            (QList<QStringList>{{"20.03.2026", "1", "Котлета"}, {"20.03.2026", "2", "Суп"}, {"05.04.2026", "1", "Салат летний"}}));

  frmMenu& again = open();
  // In the order of the date text: by day first.
  ASSERT_EQ(dates(), (QStringList{"05.04.2026", "20.03.2026", "20.03.2026"}));
  // Without a chosen date, or with a typed one that is not listed, the button does nothing.
  QTest::mouseClick(again.cmdReadMenu, Qt::LeftButton);
  QTest::keyClicks(again.cboMenu->lineEdit(), "21.03.2026");
  QTest::mouseClick(again.cmdReadMenu, Qt::LeftButton);
  EXPECT_EQ(again.model().Dish_Count(), 0);
  EXPECT_EQ(again.cboMenu->count(), 3) << "a typed date is never added to the list";
  again.cboMenu->lineEdit()->clear();
  again.cboMenu->setCurrentIndex(-1);

  // Either entry of the date loads the menu of the sale point chosen in cboReal.
  load(2);
  ASSERT_EQ(again.model().Dish_Count(), 1);
  EXPECT_EQ(again.model().Ration(1)->Item(1)->clsProds()->FullName, "Котлета");
  clearMenu();
  QTest::keyClick(again.cboReal, Qt::Key_Down);
  load(1);
  ASSERT_EQ(again.model().Dish_Count(), 1);
  EXPECT_EQ(again.model().Ration(1)->Item(1)->clsProds()->FullName, "Суп");

  // A sale point with no menu on that date: the composed menu stays, nothing is shown.
  again.cboMenu->setCurrentIndex(-1);
  const std::size_t boxes = shown().size();
  load(0);
  EXPECT_EQ(again.model().Ration(1)->Item(1)->clsProds()->FullName, "Суп");
  EXPECT_EQ(again.dtpDate->date(), kDate);
  EXPECT_EQ(shown().size(), boxes);
}

TEST_F(StoredMenu, QuotesInNamesAndVariantNamesDifferingInCaseRoundTrip) {
  const QStringList names{"Обед 'Праздничный'", "ОБЕД 'ПРАЗДНИЧНЫЙ'", "Ужин \"Лёгкий\""};
  for (int i = 0; i < names.size(); ++i) Reg_Save(15, QStringLiteral("Menu%1").arg(i + 1), names[i]);
  Load_Menu_Names();
  ASSERT_EQ(Menu_Names, names);
  frmMenu& w = open();
  add(1, "Вторые блюда", kPie);
  add(2, "Вторые блюда", "Котлета");
  add(3, "Первые блюда", "Суп");
  save();
  // The replace question finds each of them by its exact name.
  for (int i = 0; i < 3; ++i) queueAnswer(dlg::Answer::Yes);
  save();
  ASSERT_EQ(shown().size(), 3u);
  EXPECT_EQ(shown()[1].text, "ОБЕД 'ПРАЗДНИЧНЫЙ' на 20.03.2026\r уже существует в базе.\r Удалить его?");
  const std::string composed = dump(w.model());

  clearMenu();
  frmMenu& again = open();
  load(0);
  EXPECT_EQ(again.model().Menu_Variants(), names);
  EXPECT_EQ(dump(again.model()), composed);
  EXPECT_EQ(again.model().Ration(1)->Item(1)->clsProds()->FullName, kPie);
}

// Stored rows are matched by variant name: two variants of one name are one stored variant, asked
// about once and written together, their dishes numbered on, so each loads back with its lines.
TEST_F(StoredMenu, TwoVariantsOfOneNameAreStoredAsOne) {
  const QStringList names{"Обед", "Ужин", "Обед"};
  for (int i = 0; i < names.size(); ++i) Reg_Save(15, QStringLiteral("Menu%1").arg(i + 1), names[i]);
  Load_Menu_Names();
  open();
  add(1, "Первые блюда", "Суп");
  add(2, "Вторые блюда", "Котлета");
  add(3, "Вторые блюда", "Котлета", "120");
  add(3, "Салаты", "Салат летний");
  dlg::testing::clear();
  save();
  EXPECT_TRUE(shown().empty()) << "nothing was stored before";
  const QList<QStringList> dishes{{"Обед", "1", "Суп", "150/50"},
                                  {"Обед", "2", "Котлета", "120"},
                                  {"Обед", "3", "Салат летний", "100"},
                                  {"Ужин", "1", "Котлета", "100"}};
  EXPECT_EQ(rows("DISTINCT NameMenu, NumBl, NameBl, sOut"), dishes);

  for (int i = 0; i < 2; ++i) queueAnswer(dlg::Answer::Yes);
  save();
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[0].text, "Обед на 20.03.2026\r уже существует в базе.\r Удалить его?");
  EXPECT_EQ(shown()[1].text, "Ужин на 20.03.2026\r уже существует в базе.\r Удалить его?");
  EXPECT_EQ(rows("DISTINCT NameMenu, NumBl, NameBl, sOut"), dishes);
  EXPECT_EQ(rows("count(*)")[0][0], "6");

  clearMenu();
  frmMenu& again = open();
  load(0);
  Menu_Model& m = again.model();
  ASSERT_EQ(m.Menu_Variants(), (QStringList{"Обед", "Ужин"}));
  QStringList loaded;
  for (int v = 1; v <= 2; ++v)
    for (const auto& item : *m.Ration(v)) {
      const auto d = item->clsProds();
      loaded << m.Variant_Name(v) + "/" + d->FullName + "/" + d->out + "/" +
                    QString::number(m.Dish_Instances(d->ID.toInt())->Count());
    }
  EXPECT_EQ(loaded, (QStringList{"Обед/Суп/150/50/3", "Обед/Котлета/120/1", "Обед/Салат летний/100/1",
                                 "Ужин/Котлета/100/1"}));
}

// Rows a hand-edited or foreign base holds: two dishes under one number load apart and are stored
// again as themselves; what cannot load as stored is loaded as far as it can, and the dishes it
// concerns are named in one box.
TEST_F(StoredMenu, RowsThatDoNotLoadAsStoredAreLoadedAndNamedOnce) {
  db_fixture::execSql(calc(), R"(
INSERT INTO Menu (Date, ID_Real, NameMenu, BaseName, NameBl, Out, sOut, Kol, KodProd, Price, Brutto, Netto, SN, FN, Код_Карты, Реестр_Код, NumBl)
VALUES
 ('20.03.2026', 1, 'Обед', 'Первые блюда', 'Щи', 200, '200', 0, 101, 5, 100, 80, 'К', 'Картофель', 3, 7, 1),
 ('20.03.2026', 1, 'Обед', 'Первые блюда', 'Борщ', 250, '250', 0, 104, 6, 50, 40, 'С', 'Свёкла', 4, 8, 1),
 ('20.03.2026', 1, 'Обед', 'Вторые блюда', 'Котлета', 100, '100', 0, 102, 'много', 60, 50, 'Г', 'Говядина', NULL, NULL, 2),
 ('20.03.2026', 1, 'Обед', 'Салаты', 'Салат летний', 100, '100', 5, 102, 1, 50, 40, 'Г', 'Говядина', '7,5', 9, 3),
 ('20.03.2026', 1, 'Обед', 'Салаты', 'Салат зимний', 100, '100', 0, 102, 1, 50, 40, 'Г', 'Говядина', 5, '12а', 4),
 ('20.03.2026', 1, 'Обед', 'Салаты', 'Салат весенний', 100, '100', 5, 102, 1, 50, 40, 'Г', 'Говядина', 5, 9, 5),
 ('20.03.2026', 1, 'Обед', 'Салаты', 'Салат весенний', 100, '100', 7, 105, 1, 2, 2, 'С', 'Соль', 5, 9, 5),
 ('20.03.2026', 1, 'Ужин', 'Вторые блюда', 'Котлета', 100, '100', 0, 102, 3, 60, 50, 'Г', 'Говядина', 6, 9, 1);
)");
  frmMenu& w = open();
  queueAnswer(dlg::Answer::Ok);
  load(0);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text.toStdString(),
            "Часть значений сохранённого меню не удалось прочитать так, как они записаны.\r"
            "Блюда, прочитанные с изменёнными значениями:\r"
            "«Обед»: Котлета, Салат зимний, Салат весенний");
  EXPECT_EQ(shown()[0].icon, dlg::Icon::Warning);
  QStringList loaded;
  for (const auto& item : *w.model().Ration(1)) {
    const auto d = item->clsProds();
    QStringList lines;
    for (const auto& l : *w.model().Dish_Instances(d->ID.toInt()))
      lines << l->clsProds()->FullName + ":" + QString::number(l->clsProds()->En) + ":" + l->clsProds()->Num_Norm;
    loaded << d->FullName + " " + QString::number(d->SV) + " " + lines.join(",");
  }
  EXPECT_EQ(loaded, (QStringList{"Щи 0 Картофель:5:3", "Борщ 0 Свёкла:6:4", "Котлета 0 Говядина:0:",
                                 "Салат летний 5 Говядина:1:7,5", "Салат зимний 0 Говядина:1:5",
                                 "Салат весенний 5 Говядина:1:5,Соль:1:5"}));

  // Stored again, each dish keeps its own rows and the card number its text.
  w.dtpDate->setDate(kDate);
  for (int i = 0; i < 2; ++i) queueAnswer(dlg::Answer::Yes);
  save();
  EXPECT_EQ(db_fixture::queryRows(calc(), "SELECT NameBl, FN, quote(Код_Карты) FROM Menu WHERE NameMenu = 'Обед' AND "
                                           "NumBl <= 4 ORDER BY ID"),
            (QList<QStringList>{{"Щи", "Картофель", "3"},
                                {"Борщ", "Свёкла", "4"},
                                {"Котлета", "Говядина", "NULL"},
                                {"Салат летний", "Говядина", "'7,5'"}}));
}

// Which stored values load as they are: a number, a number kept as text with either separator,
// Null; and which do not.
TEST_F(StoredMenu, AValueLoadsAsStoredOnlyWhenItReadsAsItsNumber) {
  struct Case {
    const char* column;
    const char* stored;  // an SQL literal
    bool asStored;
  };
  const Case cases[] = {
      {"Brutto", "60", true},         {"Brutto", "'60,5'", true},   {"Brutto", "'60.5'", true},
      {"Brutto", "NULL", true},       {"Brutto", "'много'", false}, {"Netto", "'1 000'", false},
      {"Price", "'x'", false},        {"Kol", "'пять'", false},     {"Реестр_Код", "'9'", true},
      {"Реестр_Код", "'12а'", false}, {"Реестр_Код", "7.5", false}, {"Реестр_Код", "5000000000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.stored);
    db_fixture::execSql(calc(), "DELETE FROM Menu");
    db_fixture::execSql(calc(), QStringLiteral("INSERT INTO Menu (Date, ID_Real, NameMenu, BaseName, NameBl, sOut, Kol, "
                                               "KodProd, Price, Brutto, Netto, FN, NumBl) VALUES ('20.03.2026', 1, "
                                               "'Обед', 'Вторые блюда', 'Котлета', '100', 0, 102, 3, 60, 50, 'Г', 1)"));
    db_fixture::execSql(calc(), QStringLiteral("UPDATE Menu SET \"%1\" = %2").arg(c.column, c.stored));
    QStringList changed;
    const auto loaded = Read_Stored_Menu(kDate, 1, &changed);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(changed, c.asStored ? QStringList{} : QStringList{"«Обед»: Котлета"});
  }
}

TEST_F(StoredMenu, RowsStoredWithoutDishNumbersLoadGroupedByBaseAndDish) {
  // As a menu stored before the dish numbers: the second base written first; the same dish name
  // in two bases; two rows of one dish; a row without output, dish code or register numbers.
  db_fixture::execSql(calc(), R"(
INSERT INTO Menu (Date, ID_Real, NameMenu, BaseName, NameBl, Code_Dish, Out, sOut, Kol, KodProd, Price, Brutto, Netto, SN, FN, Код_Карты, Код_Калькуляции, Реестр_Код, Дата_Утв)
VALUES
 ('20.03.2026', 1, 'Обед', 'Вторые блюда', 'Котлета', '5', 100, NULL, 3, 102, 33, 60, 50, 'Говяд.', 'Говядина', 4, 2, 9, '2025-02-01T08:30:00'),
 ('20.03.2026', 1, 'Обед', 'Первые блюда', 'Котлета', NULL, NULL, NULL, 0, 101, 1.5, 10, 8, 'К', 'Картофель', NULL, NULL, NULL, NULL),
 ('20.03.2026', 1, 'Обед', 'Вторые блюда', 'Котлета', '5', 100, NULL, 3, 105, 0.5, 2, 2, 'Соль', 'Соль', 4, 2, 9, NULL),
 ('20.03.2026', 2, 'Обед', 'Вторые блюда', 'Чужая', '1', 1, '1', 0, 1, 1, 1, 1, 'Ч', 'Ч', NULL, NULL, NULL, NULL);
)");
  frmMenu& again = open();
  ASSERT_EQ(dates(), (QStringList{"20.03.2026", "20.03.2026"}));
  load(0);
  Menu_Model& m = again.model();
  ASSERT_EQ(m.Menu_Variants(), QStringList{"Обед"});
  ASSERT_EQ(m.Ration(1)->Count(), 2);
  auto first = m.Ration(1)->Item(1)->clsProds();
  EXPECT_EQ(first->out, "100");
  EXPECT_EQ(first->SV, 3);
  EXPECT_EQ(first->ID_Price, "5");
  EXPECT_EQ(first->ID_Prod, "Вторые блюда");
  auto lines = m.Dish_Instances(first->ID.toInt());
  ASSERT_EQ(lines->Count(), 2);
  EXPECT_EQ(lines->Item(1)->clsProds()->FullName, "Говядина");
  EXPECT_EQ(lines->Item(2)->clsProds()->FullName, "Соль");
  EXPECT_EQ(lines->Item(1)->clsProds()->Num_Norm, "4");
  EXPECT_EQ(lines->Item(1)->clsProds()->ID_MB, 9);
  EXPECT_EQ(lines->Item(1)->clsProds()->ID_Prod, "01.02.2025 08:30:00");
  auto second = m.Ration(1)->Item(2)->clsProds();
  EXPECT_EQ(second->out, "0");
  EXPECT_EQ(second->ID_Price, "0");
  auto own = m.Dish_Instances(second->ID.toInt());
  ASSERT_EQ(own->Count(), 1);
  EXPECT_EQ(own->Item(1)->clsProds()->FullName, "Картофель");
  EXPECT_EQ(own->Item(1)->clsProds()->Num_Norm, "");
  EXPECT_EQ(own->Item(1)->clsProds()->ID_MB, 0);
  // The sections follow the order of the rows: the second base first.
  EXPECT_EQ(again.trvMenu->topLevelItem(0)->child(0)->text(0), "Вторые блюда");
}

// The model alone: what goes into each column, and what comes back.
TEST_F(StoredMenu, EmptyRegisterNumbersAreNullAndADishWithoutLinesIsLeftOut) {
  Menu_Model m;
  m.Clear_Menu(QStringList{"Обед"});
  QString out = "0";
  ASSERT_TRUE(Add_Bludo_To_Menu(m, "Котлета", "rec_b", out, 1, 1, false));
  out = "0";
  ASSERT_TRUE(Add_Bludo_To_Menu(m, "Суп", "rec_a", out, 1, 1, true));
  m.Add_Dish_Entry(1, "Без строк", "100");  // no line: no row
  m.Ration(1)->Item(2)->clsProds()->SV = 12.5;
  ASSERT_TRUE(SaveMenuToBase(m, kDate, 1, 1));
  EXPECT_EQ(rows("DISTINCT NameBl, Код_Карты, Код_Калькуляции, Реестр_Код, Дата_Утв, Дата_Сост, quote(Хим_состав), Kol, NumBl"),
            (QList<QStringList>{{"Котлета", "", "", "0", "", "", "NULL", "0.0", "1"},
                                {"Суп", "1", "1", "1", "2026-03-15T10:00:00", "2026-03-15T10:00:00", "NULL", "12.5", "2"}}));
  EXPECT_EQ(db_fixture::queryRows(calc(), "SELECT count(*) FROM Menu WHERE Код_Карты IS NULL AND Дата_Утв IS NULL")[0][0],
            "1");

  const auto loaded = Read_Stored_Menu(kDate, 1);
  ASSERT_TRUE(loaded.has_value());
  Menu_Model copy = *loaded;
  m.Ration(1)->Remove(3);
  m.Remove_Instance(3);
  EXPECT_EQ(dump(copy), dump(m));
  EXPECT_FALSE(Read_Stored_Menu(kDate, 2).has_value());
  EXPECT_EQ(GetIDMenuGromName(copy, "обед"), 1);
  EXPECT_EQ(GetIDMenuGromName(copy, "Ужин"), -1);
}

// A table name from the settings that needs quoting, and a menu table whose upgrade could not
// add the newer columns: both store and load; without dish numbers like dishes share lines.
TEST_F(StoredMenu, OtherMenuTablesStoreAndLoadToo) {
  struct Case {
    const char* what;
    const char* table;
    const char* sql;
    int soupLines;
  };
  const Case cases[] = {
      {"quoted name", "Меню \"Зима\"", "CREATE TABLE \"Меню \"\"Зима\"\"\" AS SELECT * FROM Menu WHERE 0;", 3},
      {"older table", "Menu", "ALTER TABLE Menu DROP COLUMN NumBl; ALTER TABLE Menu DROP COLUMN Код_Карты;", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_fixture::execSql(calc(), QString::fromUtf8(c.sql));
    Menu_Table = QString::fromUtf8(c.table);
    Menu_Model m;
    m.Clear_Menu(QStringList{"Обед"});
    for (int i = 0; i < 2; ++i) {
      QString out = "0";
      ASSERT_TRUE(Add_Bludo_To_Menu(m, "Суп", "rec_a", out, 1, 1, true));
    }
    ASSERT_TRUE(SaveMenuToBase(m, kDate, 1, 1));
    EXPECT_EQ(db_fixture::queryRows(calc(), "SELECT count(*) FROM " + DB_Ident(Menu_Table))[0][0], "6");
    const auto loaded = Read_Stored_Menu(kDate, 1);
    ASSERT_TRUE(loaded.has_value());
    Menu_Model copy = *loaded;
    ASSERT_EQ(copy.Ration(1)->Count(), c.soupLines == 3 ? 2 : 1);
    EXPECT_EQ(copy.Dish_Instances(1)->Count(), c.soupLines);
    EXPECT_EQ(copy.Dish_Instances(1)->Item(1)->clsProds()->Num_Norm, c.soupLines == 3 ? "1" : "");
  }
}

TEST_F(StoredMenu, AFailedSaveLeavesTheStoredVariantAsItWasAndSaysWhy) {
  struct Case {
    const char* what;
    const char* pragma;
    const char* cause;
  };
  const Case cases[] = {
      {"disk full", "PRAGMA max_page_count = @PAGES@", "Недостаточно места на диске"},
      {"read-only", "PRAGMA query_only = 1", "База данных доступна только для чтения"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu_Model m;
    m.Clear_Menu(QStringList{"Обед"});
    QString out = "0";
    ASSERT_TRUE(Add_Bludo_To_Menu(m, "Котлета", "rec_b", out, 1, 1, false));
    DB_Select(Conn_Calc);
    DB_Exec("DELETE FROM Menu");
    ASSERT_TRUE(SaveMenuToBase(m, kDate, 1, 1));
    const auto before = rows("*");
    ASSERT_EQ(before.size(), 1);

    // A far larger variant, so the deleted rows' space cannot hold it.
    for (int i = 0; i < 200; ++i) {
      out = "0";
      ASSERT_TRUE(Add_Bludo_To_Menu(m, i % 2 ? "Суп" : "Котлета", i % 2 ? "rec_a" : "rec_b", out, 1, 1, false));
    }
    DB_Select(Conn_Calc);
    const QString pages = db_fixture::queryRows(calc(), "PRAGMA page_count")[0][0];
    DB_Exec(QString::fromUtf8(c.pragma).replace("@PAGES@", pages));
    dlg::testing::clear();
    queueAnswer(dlg::Answer::Yes);
    queueAnswer(dlg::Answer::Ok);
    EXPECT_FALSE(SaveMenuToBase(m, kDate, 1, 1));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].text.toStdString(),
              (QString("Меню «Обед» на 20.03.2026 не сохранено:\r") + QString::fromUtf8(c.cause) +
               "\rФайл базы данных: " + calc() + "\rСохранённое ранее меню не изменено.")
                  .toStdString());
    EXPECT_EQ(shown()[1].icon, dlg::Icon::Critical);
    DB_Select(Conn_Calc);
    DB_Exec("PRAGMA query_only = 0");
    DB_Exec("PRAGMA max_page_count = 1073741823");
    EXPECT_EQ(rows("*"), before);
    EXPECT_EQ(db_fixture::queryRows(calc(), "PRAGMA integrity_check")[0][0], "ok");
  }
}

// The folder of the bases without write access for this process while it lives: by its mode,
// and, as root ignores modes, by working with the rights of another user meanwhile (its files
// stay open, only new ones cannot be made). The test's own folders above it, in the temporary
// folder, are opened for that user to pass.
class Read_Only_Folder {
 public:
  explicit Read_Only_Folder(const QString& folder) : folder_(QFile::encodeName(folder)) {
    chmod(folder_.constData(), 0555);
    if (geteuid() == 0) {
      const QString temp = QDir(QDir::tempPath()).canonicalPath();
      for (QDir up(QFileInfo(folder).canonicalPath()); up.canonicalPath().startsWith(temp + '/'); up.cdUp())
        chmod(QFile::encodeName(up.canonicalPath()).constData(), 0711);
      otherUser_ = seteuid(65534) == 0;
    }
  }
  ~Read_Only_Folder() {
    if (otherUser_) {
      EXPECT_EQ(seteuid(0), 0);
    }
    chmod(folder_.constData(), 0755);
  }
  // Whether the files of the folder can still be reached (every folder above it passable).
  bool reachable(const QString& file) const {
    struct stat st;
    return stat(QFile::encodeName(file).constData(), &st) == 0;
  }
  Read_Only_Folder(const Read_Only_Folder&) = delete;
  Read_Only_Folder& operator=(const Read_Only_Folder&) = delete;

 private:
  QByteArray folder_;
  bool otherUser_ = false;
};

// A store that fails says so once, whatever the number of variants: which variants it did not
// store, why, in which file, and that the stored menu is as it was; nothing is written.
TEST_F(StoredMenu, AStoreThatFailsSaysOnceWhatFailedAndWhere) {
  struct Case {
    const char* what;
    bool storedBefore;  // so the replace question comes first
    const char* cause;
  };
  const Case cases[] = {
      {"damaged pages", false, "Файл базы данных повреждён"},
      {"a read-only folder", true, "Папка базы данных доступна только для чтения"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    add(1, "Первые блюда", "Суп");
    add(2, "Вторые блюда", "Котлета");
    if (c.storedBefore) {
      queueAnswer(dlg::Answer::Ok);  // the empty third variant
      save();
    }
    dlg::testing::clear();
    const auto bytes = [this] {
      QFile f(calc());
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    std::unique_ptr<Read_Only_Folder> readOnly;
    if (c.storedBefore) {
      readOnly = std::make_unique<Read_Only_Folder>(Data_Folder + "/DB");
      if (!readOnly->reachable(calc())) {
        readOnly.reset();
        GTEST_SKIP() << "the temporary folder cannot be passed by another user";
      }
      queueAnswer(dlg::Answer::Yes);
    } else {
      db_fixture::damagePages(calc(), "Menu");
    }
    const QByteArray before = bytes();
    queueAnswer(dlg::Answer::Ok);
    save();
    readOnly.reset();

    ASSERT_EQ(shown().size(), c.storedBefore ? 2u : 1u);
    EXPECT_EQ(shown().back().text.toStdString(),
              (QString("Меню «Основное меню», «Диетическое меню» на 20.03.2026 не сохранено:\r") +
               QString::fromUtf8(c.cause) + "\rФайл базы данных: " + calc() + "\rСохранённое ранее меню не изменено.")
                  .toStdString());
    EXPECT_EQ(shown().back().icon, dlg::Icon::Critical);
    EXPECT_EQ(bytes(), before);
    dlg::testing::clear();
    window.reset();
    DB_Reset();
    menu_fixture::makeBases({}, extraDishSql());
  }
}

}  // namespace
