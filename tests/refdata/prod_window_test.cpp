// The product base window and its picker, driven by their controls: navigation and the enabled
// states, adding, renaming and deleting products, the empty table, the card popup, the picker's
// type-ahead and picks, and writes that land on the product shown whoever moved the shared cursor.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/ui/grid.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"
#include "core/util/popup.h"
#include "menu/add_dish.h"
#include "refdata/cbo_prod.h"
#include "refdata/frm_prod_new.h"
#include "tests/refdata/prod_fixture.h"
#include "tests/support/db_fixture.h"
#include "tests/support/mdi_host.h"
#include "tests/support/stored_settings.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <functional>

using dlg::testing::queueAnswer;
using prod_fixture::calcRows;
using prod_fixture::prodRows;

namespace {

using user_input::typeText;

// A double click as the window system delivers it: press, release, press, double click, release.
void doubleClick(QWidget* target, const QPoint& at) {
  QTest::mouseClick(target, Qt::LeftButton, {}, at);
  QTest::mousePress(target, Qt::LeftButton, {}, at);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &dbl);
  QTest::mouseRelease(target, Qt::LeftButton, {}, at);
}

bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 3000) QTest::qWait(10);
  return done();
}

class ProdWindow : public prod_fixture::Window_Test {
 protected:
  frmProdNew& open() { return show({900, 600}); }
  void click(QPushButton* b) {
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }
  QString code() const { return window->lblCodeActProd->text(); }
  // What can be used now: the controls that act, then the card popup's enabled items.
  QString usable() const {
    QStringList on;
    const frmProdNew& w = *window;
    for (QWidget* c : std::initializer_list<QWidget*>{w.cmdSpis, w.cmdFirst, w.cmdBack, w.cmdForw, w.cmdEnd, w.cmdAdd,
                                                      w.cmdDel, w.cmdUpdate, w.sgrPrice, w.sgrNac, w.sgrMeh, w.chkSez})
      if (c->isEnabled()) on << (c == w.chkSez ? QStringLiteral("chk") : c->objectName().startsWith("sgr")
                                                                               ? c->objectName().mid(3)
                                                                               : qobject_cast<QPushButton*>(c)->text());
    QStringList items;
    for (int i = 1; i <= window->cPMe().Count(); ++i)
      if (window->cPMe().Enabled(i) && !window->cPMe().IsSeparator(i)) items << QString::number(i);
    return on.join(' ') + " | " + items.join(' ');
  }
  cboProd* openPicker() {
    click(window->cmdSpis);
    cboProd* p = window->picker();
    EXPECT_NE(p, nullptr);
    if (p) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(p));
    }
    return p;
  }
};

const QString kAll = QStringLiteral("... << < > >> + - Price Nac Meh chk | 1 2 3 4 5 7 8");

TEST_F(ProdWindow, OpensOnTheFirstProductWithItsControlsAndPopup) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  EXPECT_EQ(w.windowTitle(), "Продукты");
  struct Btn {
    QPushButton* b;
    const char* name;
    const char* text;
    const char* tip;
  };
  for (const Btn& b : {Btn{w.cmdSpis, "cmdSpis", "...", "Поиск продуктов"},
                       Btn{w.cmdFirst, "cmdFirst", "<<", "к первому продукту базы"},
                       Btn{w.cmdBack, "cmdBack", "<", "к предыдущему продукту базы"},
                       Btn{w.cmdForw, "cmdForw", ">", "к следующему продукту базы"},
                       Btn{w.cmdEnd, "cmdEnd", ">>", "к последнему продукту базы"},
                       Btn{w.cmdAdd, "cmdAdd", "+", "добавить новый продукт"},
                       Btn{w.cmdDel, "cmdDel", "-", "удалить выделенный продукт из базы"},
                       Btn{w.cmdUpdate, "cmdUpdate", "#", "запомнить введенные изменения"}}) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(w.findChild<QPushButton*>(QString::fromLatin1(b.name)), b.b);
    EXPECT_EQ(b.b->text(), QString::fromUtf8(b.text));
    EXPECT_EQ(b.b->toolTip(), QString::fromUtf8(b.tip));
  }
  // One row of buttons from the left in the order of the table above.
  EXPECT_LT(w.cmdSpis->x(), w.cmdFirst->x());
  EXPECT_LT(w.cmdDel->x(), w.cmdUpdate->x());
  EXPECT_EQ(w.cmdSpis->y(), w.cmdUpdate->y());
  EXPECT_EQ(w.lblFN->text(), "Продукт (&полное наименование)");
  EXPECT_EQ(w.lblFN->buddy(), w.txtFN);
  EXPECT_EQ(w.lblSN->text(), "Продукт (&сокращенное наименование)");
  EXPECT_EQ(w.lblSN->buddy(), w.txtSN);
  EXPECT_EQ(w.lblPrice->text(), "&Цены");
  EXPECT_EQ(w.lblNac->text(), "Правила &наценки");
  EXPECT_EQ(w.sgrNac->toolTip(), "список правил наценки для разных мест реализации");
  EXPECT_EQ(w.chkSez->text(), "Се&зонный продукт");
  EXPECT_EQ(w.lblMeh->text(), "&Мех. обработка");
  EXPECT_EQ(w.sgrMeh->toolTip(), "список вариантов потерь при механической обработке продукта");
  EXPECT_FALSE(w.lblCodeActProd->isVisible());

  EXPECT_EQ(code(), "11");
  EXPECT_EQ(w.Show_Kod_Act_Prod(), 11);
  EXPECT_EQ(w.txtFN->text(), "Молоко коровье");
  EXPECT_EQ(w.txtSN->text(), "Молоко");
  EXPECT_FALSE(w.chkSez->isChecked());  // l72 empty reads as ordinary
  EXPECT_EQ(usable(), "... > >> + - Price Nac Meh chk | 1 4 5 7 8");

  QStringList captions;
  for (int i = 1; i <= w.cPMe().Count(); ++i) captions << w.cPMe().Caption(i);
  EXPECT_EQ(captions, (QStringList{"&Список", "В &начало", "&Предыдущий", "С&ледующий", "В &конец", "-", "&Добавить...",
                                   "&Удалить", "-", "&Запомнить"}));
  EXPECT_FALSE(w.cPMe().OfficeXP());
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdWindow, NavigationShowsEachProductWithTheButtonsItsPlaceAllows) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  struct Step {
    QPushButton* frmProdNew::*button;
    const char* code;
    const char* fullName;
    bool seasonal;
    const char* usable;
  };
  const Step steps[] = {
      {&frmProdNew::cmdEnd, "31", "Кефир 2,5%", false, "... << < + - Price Nac Meh chk | 1 2 3 7 8"},
      {&frmProdNew::cmdBack, "30", "", false, "... << < > >> + - Price Nac Meh chk | 1 2 3 4 5 7 8"},
      {&frmProdNew::cmdFirst, "11", "Молоко коровье", false, "... > >> + - Price Nac Meh chk | 1 4 5 7 8"},
      {&frmProdNew::cmdForw, "12", "Говядина молодая", false, "... << < > >> + - Price Nac Meh chk | 1 2 3 4 5 7 8"},
      {&frmProdNew::cmdForw, "15", "Картофель", true, "... << < > >> + - Price Nac Meh chk | 1 2 3 4 5 7 8"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.code);
    click(w.*s.button);
    EXPECT_EQ(code(), s.code);
    EXPECT_EQ(w.txtFN->text(), QString::fromUtf8(s.fullName));
    EXPECT_EQ(w.chkSez->isChecked(), s.seasonal);
    EXPECT_EQ(usable(), s.usable);
  }
  // An edit that was not stored is dropped by a move, without a question.
  typeText(w.txtFN, QStringLiteral(" ранний"));
  EXPECT_TRUE(w.cmdUpdate->isEnabled());
  EXPECT_TRUE(w.cPMe().Enabled(10));
  click(w.cmdForw);
  click(w.cmdBack);
  EXPECT_EQ(w.txtFN->text(), "Картофель");
  EXPECT_EQ(prodRows(QStringLiteral("SELECT \"Имя2\" FROM dt010 WHERE \"Код\" = 15"))[0][0], "Картофель");
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdWindow, MovesCountFromWhereTheProductShownStandsNowWhateverAnotherCopyChanged) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  const QString first = QStringLiteral("... > >> + - Price Nac Meh chk | 1 4 5 7 8");
  const QString last = QStringLiteral("... << < + - Price Nac Meh chk | 1 2 3 7 8");
  struct Step {
    const char* elsewhere;  // what another copy did to the product table meanwhile
    QPushButton* frmProdNew::*button;
    const char* code;
    QString usable;
  };
  const Step steps[] = {
      {"DELETE FROM dt010 WHERE \"Код\" = 12", &frmProdNew::cmdForw, "15", kAll},
      {"INSERT INTO dt010 (\"Код\", \"Имя2\") VALUES (40, 'Новый')", &frmProdNew::cmdEnd, "40", last},
      // The product shown and the one before it deleted: back from where it stood.
      {"DELETE FROM dt010 WHERE \"Код\" IN (40, 31)", &frmProdNew::cmdBack, "30", last},
      {"INSERT INTO dt010 (\"Код\", \"Имя2\") VALUES (5, 'Первый')", &frmProdNew::cmdFirst, "5", first},
      {"DELETE FROM dt010 WHERE \"Код\" IN (5, 11)", &frmProdNew::cmdForw, "15", first},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.elsewhere);
    db_fixture::execSql(config::basePath(Prod_Base_File), QString::fromUtf8(s.elsewhere));
    click(w.*s.button);
    EXPECT_EQ(code(), s.code);
    EXPECT_EQ(usable(), s.usable);
  }
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdWindow, ATableOfOneProductAllowsNoMove) {
  prod_fixture::makeBases({}, QStringLiteral("DELETE FROM dt010 WHERE \"Код\" <> 15;"));
  open();
  EXPECT_EQ(code(), "15");
  EXPECT_EQ(usable(), "... + - Price Nac Meh chk | 1 7 8");
}

TEST_F(ProdWindow, AddsRenamesAndDeletesProducts) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  click(w.cmdForw);
  // "+": an empty card, nothing written, the areas off until "#".
  click(w.cmdAdd);
  EXPECT_EQ(w.txtFN->text(), "");
  EXPECT_EQ(w.txtSN->text(), "");
  EXPECT_TRUE(w.txtFN->hasFocus());
  EXPECT_EQ(usable(), "... << < > >> + # | 1 2 3 4 5 7 10");
  typeText(w.txtFN, QStringLiteral("Творог 9%"));
  typeText(w.txtSN, QStringLiteral("Творог"));
  EXPECT_EQ(prodRows(QStringLiteral("SELECT COUNT(*) FROM dt010"))[0][0], "7");

  // "#": the next code, the standard value, the default supplier row; then shown as the last one.
  click(w.cmdUpdate);
  EXPECT_EQ(prodRows(QStringLiteral("SELECT \"Код\", \"Имя\", \"Имя2\", \"Out\" FROM dt010 WHERE \"Код\" = 32")),
            (QList<QStringList>{{"32", "Творог", "Творог 9%", "100.0"}}));
  EXPECT_EQ(calcRows(QStringLiteral("SELECT ID_Sel, EdI FROM dt102 WHERE KodProd = 32")), (QList<QStringList>{{"1", "2"}}));
  EXPECT_EQ(code(), "32");
  EXPECT_EQ(w.txtFN->text(), "Творог 9%");
  EXPECT_EQ(usable(), "... << < + - Price Nac Meh chk | 1 2 3 7 8");

  // "#" on the product shown: its names, nothing else.
  w.txtSN->setFocus();
  w.txtSN->selectAll();
  typeText(w.txtSN, QStringLiteral("Творог жирный"));
  EXPECT_EQ(usable(), "... << < + - # Price Nac Meh chk | 1 2 3 7 8 10");
  click(w.cmdUpdate);
  EXPECT_EQ(prodRows(QStringLiteral("SELECT \"Код\", \"Имя\" FROM dt010 WHERE \"Имя\" LIKE 'Творог%'")),
            (QList<QStringList>{{"32", "Творог жирный"}}));
  EXPECT_EQ(usable(), "... << < + - Price Nac Meh chk | 1 2 3 7 8");

  // "-" asks; No keeps the product.
  queueAnswer(dlg::Answer::No);
  click(w.cmdDel);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  const dlg::Shown& asked = dlg::testing::shown()[0];
  EXPECT_EQ(asked.text, "Удалить продукт - 'Творог 9%' ?");
  EXPECT_EQ(asked.title, "Калькуляция");
  EXPECT_EQ(asked.buttons, dlg::Buttons::YesNo);
  EXPECT_EQ(asked.icon, dlg::Icon::Question);
  EXPECT_EQ(code(), "32");
  // Yes deletes it and shows the one before it; its supplier row stays.
  queueAnswer(dlg::Answer::Yes);
  click(w.cmdDel);
  EXPECT_EQ(code(), "31");
  EXPECT_EQ(prodRows(QStringLiteral("SELECT COUNT(*) FROM dt010 WHERE \"Код\" = 32"))[0][0], "0");
  EXPECT_EQ(calcRows(QStringLiteral("SELECT COUNT(*) FROM dt102 WHERE KodProd = 32"))[0][0], "1");

  // Deleting the first product shows the new first one; a name that is empty shows as such.
  click(w.cmdFirst);
  queueAnswer(dlg::Answer::Yes);
  click(w.cmdDel);
  EXPECT_EQ(code(), "12");
  EXPECT_EQ(usable(), "... > >> + - Price Nac Meh chk | 1 4 5 7 8");
  for (int i = 0; i < 4; ++i) click(w.cmdForw);
  EXPECT_EQ(code(), "30");
  queueAnswer(dlg::Answer::Yes);
  click(w.cmdDel);
  EXPECT_EQ(dlg::testing::shown().back().text, "Удалить продукт - '' ?");
  EXPECT_EQ(code(), "21");
}

TEST_F(ProdWindow, ANewProductIsDroppedByAMoveAndTakesEmptyNamesWhenStoredSo) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  click(w.cmdForw);
  click(w.cmdAdd);
  typeText(w.txtFN, QStringLiteral("Забытый"));
  click(w.cmdFirst);
  EXPECT_EQ(code(), "11");
  EXPECT_EQ(usable(), "... > >> + - Price Nac Meh chk | 1 4 5 7 8");
  EXPECT_EQ(prodRows(QStringLiteral("SELECT COUNT(*) FROM dt010"))[0][0], "7");
  click(w.cmdAdd);
  click(w.cmdUpdate);
  EXPECT_EQ(prodRows(QStringLiteral("SELECT \"Имя\", \"Имя2\", typeof(\"Имя2\"), \"Out\" FROM dt010 WHERE \"Код\" = 32")),
            (QList<QStringList>{{"", "", "text", "100.0"}}));
  EXPECT_EQ(code(), "32");
}

TEST_F(ProdWindow, TheHighestCodeComesBackWithoutTheOldProductsPricesAndMarkups) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  click(w.cmdEnd);
  queueAnswer(dlg::Answer::Yes);
  click(w.cmdDel);
  EXPECT_EQ(code(), "30");
  EXPECT_EQ(calcRows(QStringLiteral("SELECT COUNT(*) FROM dt102 WHERE KodProd = 31"))[0][0], "2");
  click(w.cmdAdd);
  typeText(w.txtFN, QStringLiteral("Ряженка"));
  click(w.cmdUpdate);
  EXPECT_EQ(code(), "31");
  // Only the default supplier row of the new product: no price of 90, no markup of 15.
  EXPECT_EQ(calcRows(QStringLiteral("SELECT ID_Sel, COALESCE(ID_Real, '-'), COALESCE(Price, '-'), COALESCE(Nac, '-') "
                                    "FROM dt102 WHERE KodProd = 31")),
            (QList<QStringList>{{"1", "-", "-", "-"}}));
}

TEST_F(ProdWindow, WithoutAProductOnlyAddingAndThePickerAct) {
  prod_fixture::makeEmptyBases();
  queueAnswer(dlg::Answer::Ok);
  frmProdNew& w = open();
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Продукт не обнаружен");
  EXPECT_EQ(dlg::testing::shown()[0].buttons, dlg::Buttons::Ok);
  EXPECT_EQ(w.txtFN->text(), "");
  EXPECT_EQ(w.Show_Kod_Act_Prod(), -1);
  EXPECT_EQ(usable(), "... + | 1 7");
  EXPECT_FALSE(w.txtFN->isEnabled());

  // The first product of an empty table gets the code 1; deleting it ends in the same state.
  click(w.cmdAdd);
  typeText(w.txtFN, QStringLiteral("Соль"));
  click(w.cmdUpdate);
  EXPECT_EQ(code(), "1");
  EXPECT_EQ(usable(), "... + - Price Nac Meh chk | 1 7 8");
  queueAnswer(dlg::Answer::Yes);
  queueAnswer(dlg::Answer::Ok);
  click(w.cmdDel);
  EXPECT_EQ(dlg::testing::shown().back().text, "Продукт не обнаружен");
  EXPECT_EQ(w.txtFN->text(), "");
  EXPECT_EQ(usable(), "... + | 1 7");
  EXPECT_EQ(prodRows(QStringLiteral("SELECT COUNT(*) FROM dt010"))[0][0], "0");
}

TEST_F(ProdWindow, CardPopupOpensOnTheWindowsSurfaceAndRunsTheButtons) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  QString enabledWhenShown;
  int choose = 4;
  Popup::SetTestChooser([&](const Popup& p, const QPoint&) {
    for (int i = 1; i <= p.Count(); ++i) enabledWhenShown += p.Enabled(i) ? '1' : '0';
    return choose;
  });
  Popup::ResetShowCount();
  const QPoint surface(w.width() - 5, 5);
  ASSERT_EQ(w.childAt(surface), nullptr);
  QTest::mouseClick(&w, Qt::RightButton, {}, surface);
  EXPECT_EQ(Popup::ShowCount(), 1);
  EXPECT_EQ(enabledWhenShown, "1001111110");
  EXPECT_EQ(code(), "12");  // item 4, as ">"

  // Over a control no popup opens; the menu key opens it while the window itself has the focus.
  QTest::mouseClick(w.cmdUpdate, Qt::RightButton);
  EXPECT_EQ(Popup::ShowCount(), 1);
  choose = 5;
  w.setFocus();
  QTest::keyClick(&w, Qt::Key_Menu);
  EXPECT_EQ(Popup::ShowCount(), 2);
  EXPECT_EQ(code(), "31");

  queueAnswer(dlg::Answer::Ok);
  w.cPMe_Click(11);
  EXPECT_EQ(dlg::testing::shown().back().text, "Для данной функции нет ассоциаций");
}

TEST_F(ProdWindow, PopupStylesComeFromTheWindowsSection) {
  prod_fixture::makeBases();
  auto s = settings::open();
  s->setValue(settings::groupOf(QStringLiteral("Продукты")) + QStringLiteral("/Popup_Meh_XP"), QStringLiteral("True"));
  s->setValue(settings::groupOf(QStringLiteral("Продукты")) + QStringLiteral("/Popup_Meh_GradientHighlight"),
              QStringLiteral("1"));
  s.reset();
  frmProdNew& w = open();
  EXPECT_TRUE(w.cPMe().OfficeXP());
  EXPECT_TRUE(w.cPMe().GradientHighlight());
}

TEST_F(ProdWindow, PickerFindsAnyPartOfTheNameInAnyCase) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  click(w.cmdEnd);
  cboProd* p = openPicker();
  ASSERT_NE(p, nullptr);
  Prod_List_Box* list = p->list;
  EXPECT_EQ(p->findChild<QListWidget*>(QStringLiteral("cboProd")), list);
  EXPECT_EQ(list->toolTip(), "Список продуктов, имеющихся в системе");
  ASSERT_EQ(list->count(), 7);
  EXPECT_EQ(list->item(5)->text(), "[без имени]");
  // Just below "...".
  const QPoint below = w.cmdSpis->mapToGlobal(QPoint(0, w.cmdSpis->height()));
  EXPECT_GE(p->y(), below.y());
  EXPECT_LE(p->y(), below.y() + 10);
  EXPECT_NEAR(p->x(), below.x(), 10);

  struct Case {
    const char* typed;
    int row;  // -1: the selection stays as it was
    const char* label;
  };
  const Case cases[] = {
      {"мол", 0, "Мол"},            // the start of the first name
      {"ЯДИНА", 1, "ЯДИНА"},        // the middle, in capitals
      {"кочанная", 3, "Кочанная"},  // the end
      {"%", 4, "%"},
      {"щи", -1, "Щи"},             // no name holds it
  };
  int before = list->currentRow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    typeText(list, QString::fromUtf8(c.typed));
    EXPECT_EQ(list->currentRow(), c.row < 0 ? before : c.row);
    EXPECT_EQ(p->lblBuff->text(), QString::fromUtf8(c.label));
    before = list->currentRow();
    QTest::keyClick(list, Qt::Key_Escape);  // empties the search and selects the first line
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(p->lblBuff->text(), "");
    before = 0;
  }
  // Down and Up go to the next line holding the search text.
  typeText(list, QStringLiteral("ка"));
  EXPECT_EQ(list->currentRow(), 2);  // Картофель
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentRow(), 3);  // Капуста
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentRow(), 4);  // the list's own move: no line below holds "ка"
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(list->currentRow(), 3);
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_EQ(p->lblBuff->text(), "К");
  QTest::keyClick(list, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(p->lblBuff->text(), "");

  // Esc with a search text empties it; a second Esc shows the first product and closes.
  typeText(list, QStringLiteral("сме"));
  EXPECT_EQ(list->currentRow(), 4);
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_EQ(code(), "31");
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return w.picker() == nullptr; }));
  EXPECT_EQ(code(), "11");
  EXPECT_EQ(usable(), "... > >> + - Price Nac Meh chk | 1 4 5 7 8");
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdWindow, PickerPicksByEnterDoubleClickAndAClickElsewhere) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  // Enter with no line selected does nothing; with one it picks.
  cboProd* p = openPicker();
  ASSERT_NE(p, nullptr);
  QTest::keyClick(p->list, Qt::Key_Return);
  EXPECT_EQ(w.picker(), p);
  typeText(p->list, QStringLiteral("смет"));
  QTest::keyClick(p->list, Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return w.picker() == nullptr; }));
  EXPECT_EQ(code(), "21");

  // A double click on a line picks it.
  p = openPicker();
  ASSERT_NE(p, nullptr);
  doubleClick(p->list->viewport(), p->list->visualItemRect(p->list->item(2)).center());
  EXPECT_TRUE(waitFor([&] { return w.picker() == nullptr; }));
  EXPECT_EQ(code(), "15");

  // A click elsewhere with the sixth line selected shows that product; the buttons follow.
  p = openPicker();
  ASSERT_NE(p, nullptr);
  p->list->setCurrentRow(5);
  w.activateWindow();
  EXPECT_TRUE(waitFor([&] { return w.picker() == nullptr; }));
  EXPECT_EQ(code(), "30");
  EXPECT_EQ(usable(), kAll);
  // ... and with no line selected, the first product.
  click(w.cmdEnd);
  p = openPicker();
  ASSERT_NE(p, nullptr);
  w.activateWindow();
  EXPECT_TRUE(waitFor([&] { return w.picker() == nullptr; }));
  EXPECT_EQ(code(), "11");
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdWindow, ClosingTheWindowWithThePickerOpenPicksNothing) {
  prod_fixture::makeBases();
  open();
  click(window->cmdEnd);
  cboProd* p = openPicker();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(waitFor([&] { return p->list->hasFocus(); }));
  window.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdWindow, WritesLandOnTheProductShownWhoeverMovedTheSharedCursor) {
  prod_fixture::makeBases();
  frmProdNew& w = open();
  cboProd* p = openPicker();
  ASSERT_NE(p, nullptr);
  typeText(p->list, QStringLiteral("капус"));
  QTest::keyClick(p->list, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return w.picker() == nullptr; }));
  ASSERT_EQ(code(), "20");

  // The menu window adds a dish with a seasonal product, and the product cursor of "2" is moved
  // the way its seasonal lookup used to move it: the whole table re-opened, on product 15.
  Menu_Model menu;
  menu.Clear_Menu({QStringLiteral("Основное меню")});
  QString output = QStringLiteral("100");
  ASSERT_TRUE(Add_Bludo_To_Menu(menu, QStringLiteral("Суп"), QStringLiteral("rec"), output, 1, 1, false));
  DB_Select(QString::fromLatin1(Conn_Prod));
  ASSERT_TRUE(DB_Query(QStringLiteral("SELECT * FROM dt010")));
  ASSERT_TRUE(DB_FindFirst(QStringLiteral("\"Код\" = 15")));

  w.txtFN->setFocus();
  w.txtFN->selectAll();
  typeText(w.txtFN, QStringLiteral("Капуста ранняя"));
  click(w.cmdUpdate);
  DB_Select(QString::fromLatin1(Conn_Prod));
  ASSERT_TRUE(DB_Query(QStringLiteral("SELECT * FROM dt010")));
  DB_MoveLast();
  QTest::mouseClick(w.chkSez, Qt::LeftButton, {}, QPoint(8, w.chkSez->height() / 2));
  EXPECT_TRUE(w.chkSez->isChecked());
  EXPECT_EQ(prodRows(QStringLiteral("SELECT \"Код\", \"Имя2\", l72 FROM dt010 WHERE \"Код\" IN (15, 20, 31)")),
            (QList<QStringList>{{"15", "Картофель", "1"}, {"20", "Капуста ранняя", "1"}, {"31", "Кефир 2,5%", "0"}}));
  EXPECT_TRUE(dlg::testing::shown().empty());
}

TEST_F(ProdWindow, LayoutRuleAndStoredPlacement) {
  prod_fixture::makeBases();
  Mdi_Host host(QSize(1400, 1000));
  QMdiArea* mdi = host.mdi;
  auto* w = new frmProdNew;
  QMdiSubWindow* sub = host.open(w);
  // The restore at loading stores nothing; the default placement is 5655 x 4755 twips.
  auto s = settings::open();
  EXPECT_TRUE(s->allKeys().isEmpty());
  EXPECT_EQ(sub->size(), QSize(Twips_To_Px(5655), Twips_To_Px(4755)));

  sub->setGeometry(30, 20, 960, 720);
  QCoreApplication::processEvents();
  s = settings::open();
  s->beginGroup(settings::groupOf(QStringLiteral("Продукты")));
  EXPECT_EQ(s->value(QStringLiteral("Width")).toString(), "14400");
  EXPECT_EQ(s->value(QStringLiteral("Height")).toString(), "10800");
  EXPECT_EQ(s->value(QStringLiteral("Left")).toString(), "450");
  EXPECT_EQ(s->value(QStringLiteral("Top")).toString(), "300");
  s.reset();

  // A size the layout rule refuses (the price grid's height would be negative) is not stored,
  // so the next opening does not come back as a title bar.
  sub->setGeometry(60, 40, 960, 100);
  QCoreApplication::processEvents();
  EXPECT_EQ(stored_settings::stored(QStringLiteral("Продукты"), QStringLiteral("Height")), "10800");
  EXPECT_EQ(stored_settings::stored(QStringLiteral("Продукты"), QStringLiteral("Left")), "450");
  sub->setGeometry(30, 20, 960, 720);
  QCoreApplication::processEvents();

  // The rule's W and H: the content plus the borders and the caption it was written for.
  const double W = Px_To_Twips(w->width()) + 120, H = Px_To_Twips(w->height()) + 435;
  auto near = [](int px, double twips, int line) { EXPECT_NEAR(px, twips / 15, 1.0) << line; };
  near(w->txtFN->width(), (W - 480) / 2, __LINE__);
  EXPECT_EQ(w->txtSN->width(), w->txtFN->width());
  near(w->txtSN->x(), Px_To_Twips(w->txtFN->x() + w->txtFN->width()) + 120, __LINE__);
  EXPECT_EQ(w->lblSN->x(), w->txtSN->x());
  near(w->sgrPrice->width(), (W - 360) / 3 * 2, __LINE__);
  near(w->sgrPrice->height(), (H - Px_To_Twips(w->sgrPrice->y()) - 790) / 2, __LINE__);
  near(w->sgrMeh->x(), Px_To_Twips(w->sgrPrice->x() + w->sgrPrice->width()) + 120, __LINE__);
  near(w->sgrMeh->width(), (W - 580) / 3, __LINE__);
  near(w->sgrMeh->height(), H - Px_To_Twips(w->sgrPrice->y()) - 900, __LINE__);
  EXPECT_EQ(w->chkSez->x(), w->sgrMeh->x());
  EXPECT_EQ(w->lblMeh->x(), w->sgrMeh->x());
  EXPECT_LT(w->chkSez->y(), w->lblMeh->y());
  EXPECT_LT(w->lblMeh->y(), w->sgrMeh->y());
  EXPECT_EQ(w->lblNac->y(), w->sgrPrice->y() + w->sgrPrice->height());
  EXPECT_EQ(w->sgrNac->y(), w->lblNac->y() + w->lblNac->height());
  EXPECT_EQ(w->sgrNac->size(), w->sgrPrice->size());
  EXPECT_EQ(w->sgrNac->x(), w->sgrPrice->x());
  // Everything stays inside the window.
  for (QWidget* c : {static_cast<QWidget*>(w->txtSN), static_cast<QWidget*>(w->sgrMeh), static_cast<QWidget*>(w->sgrNac)})
    EXPECT_TRUE(w->rect().contains(c->geometry())) << c->objectName().toStdString();

  // The next opening comes back at the stored place.
  delete sub;
  auto* again = new frmProdNew;
  sub = mdi->addSubWindow(again);
  sub->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(sub->geometry(), QRect(30, 20, 960, 720));
  delete sub;
}

}  // namespace
