// The settings window: what it shows, that each change is stored at once under its own key and
// nothing else, the number boxes, the unit list, activation, and every setting read back by the
// pricing rules, the costing card, the menu export and the menu tree.
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/pricing/pricing.h"
#include "core/shell/window_registry.h"
#include "core/util/dialogs.h"
#include "core/util/entry_limits.h"
#include "core/workbook/workbook.h"
#include "menu/export_card.h"
#include "menu/export_menu.h"
#include "menu/menu_tree.h"
#include "menu/node_keys.h"
#include "refdata/frm_feat.h"
#include "tests/export/export_fixture.h"
#include "tests/refdata/refdata_fixture.h"
#include "tests/support/db_fixture.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using dlg::testing::queueAnswer;
using refdata_test::changedSettings;
using refdata_test::storedSettings;
using user_input::typeText;
using refdata_test::WindowTest;

// Units out of ID order, and one supplier price of 200 for product 5.
const char* kCalcSql =
    "INSERT INTO dt105 (ID, Pref, Koef) VALUES (40, 'г', 0.001), (7, 'кг', 1), (93, 'л', 1);"
    "INSERT INTO dt101 (ID, l1) VALUES (1, 'Поставщик');"
    "INSERT INTO dt102 (KodProd, ID_Sel, Price, EdI) VALUES (5, 1, 200, NULL);";

// Reads the setting from the store on each call, not from the window, so a check against it proves
// that the change was really written. The key is given with its section, as in "Calc/GlobalNac".
QString stored(const char* key) { return settings::open()->value(QString::fromUtf8(key)).toString(); }

// Replaces the whole text of a box by typing, as a user selects all and types over it.
void typeOver(QWidget* box, const QString& text) {
  // The focus comes first because the keys are those of a user at the box. The first character
  // typed replaces the selection, so the box passes through every beginning of the text: "12,5" is
  // seen as "1", "12", "12," and "12,5", and a box that stores on change reacts to each of them.
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  // Typing nothing would leave the selected text standing, so the empty text needs a key that
  // deletes the selection.
  if (text.isEmpty())
    QTest::keyClick(box, Qt::Key_Backspace);
  else
    typeText(box, text);
}

// Puts the text in as a single change, unlike typeOver: a refused paste must leave the box as it
// was, while refused typing leaves the characters accepted before it. The system clipboard is
// overwritten.
void paste(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QApplication::clipboard()->setText(text);
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Moves the focus to another control so that the box left behind runs its leaving step
// (formatting, restoring or reporting), then handles the events still waiting before the caller
// checks the result.
void leave(QWidget* to) {
  to->setFocus();
  QCoreApplication::processEvents();
}

// The settings window opened through the window registry inside the main window. Tests that need
// other stored values must save them before openWindow, because the window reads them as it opens.
class FeatWindow : public WindowTest {
 protected:
  // The bases are made before the window opens, since its unit list is later filled from dt105 in
  // them.
  frmFeat& openWindow(const QString& calcSql = QString::fromUtf8(kCalcSql)) {
    makeBases(calcSql);
    return open<frmFeat>("frmFeat");
  }
};

// The snapshot is taken before the window exists, so the comparison at the end also catches a
// default written back while the controls are being filled.
TEST_F(FeatWindow, OpensWithTheDefaultsAndStoresNothing) {
  const auto before = storedSettings();
  frmFeat& w = openWindow();
  EXPECT_EQ(w.windowTitle(), "Настройки");
  QWidget* frame = frameOf(&w);
  EXPECT_EQ(frame->minimumSize(), frame->maximumSize());  // a fixed dialog inside the main window
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  // At 15 twips to the pixel, 5955 / 15 = 397 and 7350 / 15 = 490. The frame may be larger, as it
  // also carries the caption and borders.
  EXPECT_GE(frame->width(), 397);  // 5955 x 7350 twips at least
  EXPECT_GE(frame->height(), 490);

  struct Text {
    const char* name;
    const char* text;
  };
  for (const Text& t : {Text{"summ100bl", "Общая стоимость сырьевого набора на 100 блюд"},
                        Text{"sale1bl", "Продажная цена одного блюда"}, Text{"out", "Выход в готовом виде"},
                        Text{"ZavTit", "Зав. производством"}, Text{"EconTit", "Экономист по ценам"},
                        Text{"DirTit", "УТВЕРЖДАЮ: Директор"}}) {
    // The controls are looked up by object name, so renaming one in the window breaks this lookup.
    // The check for null stops the test before the pointer is used.
    auto* box = w.findChild<QPlainTextEdit*>(t.name);
    ASSERT_NE(box, nullptr) << t.name;
    EXPECT_EQ(box->toPlainText(), QString::fromUtf8(t.text)) << t.name;
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << t.name;
  }
  for (const Text& t : {Text{"GlobalNac", "0,00"}, Text{"dNDS", "18,00"}, Text{"tOrgName", ""}, Text{"txtName_Pop", ""}})
    EXPECT_EQ(w.findChild<QLineEdit*>(t.name)->text(), QString::fromUtf8(t.text)) << t.name;
  struct Box {
    const char* name;
    const char* caption;
    bool checked;
  };
  for (const Box& b : {Box{"chkBrutto", "Использовать вместо сохранности массу &брутто в базе продуктов", false},
                       Box{"chkReCalc", "Пересчитывать стоимость", false},
                       Box{"cNDS", "Учитывать НДС в калькуляции", false},
                       Box{"bShowRUB", "Отображать в меню цену в формате XX р. YY к.", false},
                       Box{"bShowGroupMenu", "Показывать группы блюд в меню", true},
                       Box{"bShowHSMenu", "Показывать химический состав блюд", false}}) {
    auto* box = w.findChild<QCheckBox*>(b.name);
    ASSERT_NE(box, nullptr) << b.name;
    // The text is compared with its ampersand, which marks the access key, so moving an access key
    // to another letter fails here too.
    EXPECT_EQ(box->text(), QString::fromUtf8(b.caption)) << b.name;
    EXPECT_EQ(box->isChecked(), b.checked) << b.name;
  }
  for (const Text& t : {Text{"lblSumm100", "Строка - '&Общая стоимость 100 блюд':"},
                        Text{"Label1", "Строка '&Продажная цена 1 блюда':"},
                        Text{"Label2", "Строка - 'В&ыход в готовом виде':"},
                        Text{"Label3", "Строка - '&Зав. производством':"},
                        Text{"Label4", "Строка - '&Экономист по ценам':"}, Text{"Label5", "Строка - '&Директор':"},
                        Text{"lblNac", "Общая на&ценка"}, Text{"Label6", "%"}, Text{"Label41", "Название организации"},
                        Text{"Label7", "Название предприятия"}, Text{"lPRoc", "%"}})
    EXPECT_EQ(w.findChild<QLabel*>(t.name)->text(), QString::fromUtf8(t.text)) << t.name;
  EXPECT_EQ(w.fraCalc->title(), "Шаблон калькуляции");
  EXPECT_EQ(w.chkReCalc->toolTip(), "Пересчитывать стоимость за 1 ед. в калькуляции из базовых единиц");
  EXPECT_EQ(w.cNDS->toolTip(), "Добавлять величину НДС после калькуляции стоимости");
  EXPECT_FALSE(w.cEDI->isEnabled());
  EXPECT_EQ(w.cEDI->count(), 0);  // filled only when the recalculation is switched on
  // The VAT rate and its percent sign follow the VAT check box, which is off by default; the tests
  // that type a rate must switch it on first.
  EXPECT_FALSE(w.dNDS->isEnabled());
  EXPECT_FALSE(w.lPRoc->isEnabled());
  EXPECT_TRUE(changedSettings(before, storedSettings()).empty());
}

// An MDI area by default maximises the next window activated while a maximised one is in front.
// The settings window has a fixed size, so it must come up normal without costing the window
// behind its maximised state.
TEST_F(FeatWindow, OpensNormalWithItsCaptionOverAMaximisedWindow) {
  main.resize(1200, 900);  // room for more than the design size
  makeBases(QString::fromUtf8(kCalcSql));
  QWidget* suppliers = frameOf(&open<QWidget>("frmPostavshiki"));
  suppliers->showMaximized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(suppliers->isMaximized());
  // The window is not closed between the rounds, so the first round tests its creation and the
  // second the activation of the existing instance, which take different paths.
  for (const char* when : {"first opened", "brought up again"}) {
    SCOPED_TRACE(when);
    QWidget* frame = frameOf(&open<frmFeat>("frmFeat"));
    QTest::qWait(20);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle(), "Настройки");
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowTitleHint);
    EXPECT_EQ(frame->size(), frame->minimumSize());  // its design size
    EXPECT_LT(frame->width(), mdi->viewport()->width());
    EXPECT_EQ(mdi->activeSubWindow(), frame);
    // The window behind keeps its state, and has it back when it comes to the front.
    EXPECT_TRUE(suppliers->isMaximized());
    // Brings the maximised window to the front again, which both checks its state and sets up the
    // second round, where the settings window must rise over it once more.
    open<QWidget>("frmPostavshiki");
    QTest::qWait(20);
    EXPECT_TRUE(suppliers->isMaximized());
  }
  // Closing must hand activation back to the window behind, still maximised, rather than leave the
  // area without an active window.
  frameOf(&open<frmFeat>("frmFeat"))->close();
  QTest::qWait(20);
  EXPECT_EQ(mdi->activeSubWindow(), suppliers);
  EXPECT_TRUE(suppliers->isMaximized());
}

// The cases run in order on one window and build on each other: the markup goes 3, then 4,00 and
// 3,00 by the arrows, and the VAT rate and the unit list can be used only after their check boxes
// are clicked. Moving a case may change what the later ones expect.
TEST_F(FeatWindow, EachChangeIsStoredAtOnceUnderItsKeyAndNothingElse) {
  frmFeat& w = openWindow();
  struct Case {
    const char* control;  // gets the focus first, as a user's click or tab gives it
    std::function<void()> change;
    const char* key;
    const char* value;
  };
  // Both helpers return an action to be run later, so the table can be built first and each change
  // made between its two snapshots.
  const auto click = [&w](const char* name) {
    return [&w, name] { QTest::mouseClick(w.findChild<QWidget*>(name), Qt::LeftButton); };
  };
  const auto type = [&w](const char* name, const char* text) {
    return [&w, name, text] { typeOver(w.findChild<QWidget*>(name), QString::fromUtf8(text)); };
  };
  // The first check box is stored inverted and as a word: it opens unchecked, so the first click
  // checks it and stores "False", and the second unchecks it and stores "True". The other check
  // boxes store 1 for checked and 0 for unchecked.
  const Case cases[] = {
      {"chkBrutto", click("chkBrutto"), "Calc/boolProcUseInBase", "False"},
      {"chkBrutto", click("chkBrutto"), "Calc/boolProcUseInBase", "True"},
      {"summ100bl", type("summ100bl", "Сырьё на 100 порций"), "Calc/summ100bl", "Сырьё на 100 порций"},
      {"sale1bl", type("sale1bl", "Цена порции"), "Calc/sale1bl", "Цена порции"},
      {"out", type("out", "Выход"), "Calc/out", "Выход"},
      {"ZavTit", type("ZavTit", "Шеф-повар"), "Calc/ZavTit", "Шеф-повар"},
      {"EconTit", type("EconTit", "Калькулятор"), "Calc/EconTit", "Калькулятор"},
      {"DirTit", type("DirTit", "УТВЕРЖДАЮ"), "Calc/DirTit", "УТВЕРЖДАЮ"},
      {"GlobalNac", type("GlobalNac", "3"), "Calc/GlobalNac", "3"},
      {"GlobalNac", click("UpDown1Up"), "Calc/GlobalNac", "4,00"},
      {"GlobalNac", click("UpDown1Down"), "Calc/GlobalNac", "3,00"},
      {"chkReCalc", click("chkReCalc"), "Calc/bReCalcPrice", "1"},
      {"cEDI", [&w] { QTest::keyClick(w.cEDI, Qt::Key_Down); }, "Calc/lCodeReCalc", "7"},
      {"cEDI", [&w] { QTest::keyClick(w.cEDI, Qt::Key_Down); }, "Calc/lCodeReCalc", "40"},
      {"tOrgName", type("tOrgName", "ООО «Ромашка»"), "User/Name_Org", "ООО «Ромашка»"},
      {"txtName_Pop", type("txtName_Pop", "Столовая № 5"), "User/Name_Pop", "Столовая № 5"},
      {"cNDS", click("cNDS"), "Calc/bNDS", "1"},
      {"dNDS", type("dNDS", "20"), "Calc/dNDS", "20"},
      {"bShowRUB", click("bShowRUB"), "Calc/bShowRUB", "1"},
      {"bShowGroupMenu", click("bShowGroupMenu"), "Calc/bShowGroupMenu", "0"},
      {"bShowHSMenu", click("bShowHSMenu"), "Calc/bShowHSMenu", "1"},
      {"chkReCalc", click("chkReCalc"), "Calc/bReCalcPrice", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + c.key + " " + c.value);
    leave(w.findChild<QWidget*>(c.control));  // leaving a number box may store its formatted text
    // Taken after the focus has moved. The VAT rate typed as "20" is rewritten with two decimals
    // when bShowRUB takes the focus, and an earlier snapshot would count that as a second change
    // of the bShowRUB case.
    const auto before = storedSettings();
    c.change();
    QCoreApplication::processEvents();
    const std::map<QString, QString> wanted{{QString::fromUtf8(c.key), QString::fromUtf8(c.value)}};
    // Comparing whole maps checks the new value and, at the same time, that no other key changed.
    // A change that stored the value already there would give an empty map and fail, so each case
    // must move its setting to a new value.
    EXPECT_EQ(changedSettings(before, storedSettings()), wanted);
  }
  EXPECT_FALSE(w.cEDI->isEnabled());
  EXPECT_EQ(stored("Calc/lCodeReCalc"), "40");  // switching off keeps the unit
  EXPECT_TRUE(w.dNDS->isEnabled());
}

// Storing at each key means readers elsewhere see the intermediate numbers too: typing 15 stores 1
// first. Formatting waits until the box is left, as it would otherwise get in the way of the
// typing.
TEST_F(FeatWindow, TheMarkupIsStoredAsTypedAndFormattedWhenLeft) {
  frmFeat& w = openWindow();
  w.GlobalNac->setFocus();
  w.GlobalNac->selectAll();
  typeText(w.GlobalNac, "1");
  EXPECT_EQ(stored("Calc/GlobalNac"), "1");
  typeText(w.GlobalNac, "5");
  EXPECT_EQ(stored("Calc/GlobalNac"), "15");
  leave(w.tOrgName);
  EXPECT_EQ(w.GlobalNac->text(), "15,00");
  EXPECT_EQ(stored("Calc/GlobalNac"), "15,00");
  // Focus gives the whole text, ready to be typed over.
  w.GlobalNac->setFocus();
  // The wait runs the event loop, so a selection made just after the focus event is counted as
  // well.
  QTest::qWait(20);
  EXPECT_EQ(w.GlobalNac->selectedText(), "15,00");
}

// The box has three kinds of text: a number, or the empty text, is shown and stored; a lone
// separator is shown but leaves the setting alone, since a number may still follow; anything else
// is refused and changes neither.
TEST_F(FeatWindow, NumberBoxesTakeOnlyANumberOrTheEmptyText) {
  frmFeat& w = openWindow();
  // Switches VAT on, because the rate box is disabled without it and the same cases are run on
  // both boxes.
  QTest::mouseClick(w.cNDS, Qt::LeftButton);
  struct Case {
    const char* what;
    std::function<void(QLineEdit*)> act;
    const char* text;    // the box afterwards
    const char* stored;  // the setting afterwards
  };
  // Each case starts from the text the one before left. The letter, for example, is typed after
  // "12,5", and the final "5" follows the lone comma, giving ",5", which is a number and is stored
  // again.
  const Case cases[] = {
      {"digits and a comma", [](QLineEdit* b) { typeOver(b, "12,5"); }, "12,5", "12,5"},
      {"a letter is discarded", [](QLineEdit* b) { typeText(b, "х"); }, "12,5", "12,5"},
      {"a second comma is discarded", [](QLineEdit* b) { typeText(b, ","); }, "12,5", "12,5"},
      {"a pasted double comma is refused", [](QLineEdit* b) { paste(b, "1,,5"); }, "12,5", "12,5"},
      {"pasted letters are refused", [](QLineEdit* b) { paste(b, "пять"); }, "12,5", "12,5"},
      {"a pasted minus is refused", [](QLineEdit* b) { paste(b, "-5"); }, "12,5", "12,5"},
      {"a pasted number is taken", [](QLineEdit* b) { paste(b, "7"); }, "7", "7"},
      {"a lone comma is shown, not stored", [](QLineEdit* b) { typeOver(b, ","); }, ",", "7"},
      {"the empty text is stored", [](QLineEdit* b) { typeOver(b, ""); }, "", ""},
      {"a typed point is the decimal comma", [](QLineEdit* b) { typeOver(b, "12.5"); }, "12,5", "12,5"},
      {"a point after a comma is a second separator", [](QLineEdit* b) { typeText(b, "."); }, "12,5", "12,5"},
      {"a pasted point is the decimal comma", [](QLineEdit* b) { paste(b, "7.25"); }, "7,25", "7,25"},
      {"a pasted point and comma are refused", [](QLineEdit* b) { paste(b, "1.2,3"); }, "7,25", "7,25"},
      {"a lone point is shown as the comma, not stored", [](QLineEdit* b) { typeOver(b, "."); }, ",", "7,25"},
      {"digits after it", [](QLineEdit* b) { typeText(b, "5"); }, ",5", ",5"},
  };
  for (const char* name : {"GlobalNac", "dNDS"}) {
    auto* box = w.findChild<QLineEdit*>(name);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      c.act(box);
      EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
      EXPECT_EQ(stored((std::string("Calc/") + name).c_str()), QString::fromUtf8(c.stored));
    }
  }
}

TEST_F(FeatWindow, NumbersNoKitchenHasAreRefusedWithAMessage) {
  frmFeat& w = openWindow();
  QTest::mouseClick(w.cNDS, Qt::LeftButton);
  // Still a finite double, so it is refused for its size and not because it can't be read as a
  // number.
  const QString huge = "1" + QString(308, u'0');  // 1e308
  struct Case {
    const char* box;
    std::function<void(QLineEdit*)> act;
    const char* text;    // the box afterwards
    const char* stored;  // the setting afterwards
    std::optional<QString> message;
  };
  // What remains after a refusal depends on how the text came in. Typing 101 stores 1, then 10,
  // and only the last key is refused, so 10 stays; a pasted 100,01 is refused whole and leaves
  // that same 10.
  const Case cases[] = {
      {"GlobalNac", [](QLineEdit* b) { typeOver(b, "1000000"); }, "1000000", "1000000", std::nullopt},
      // The last key makes it 1000001: refused, the box back to the stored value.
      {"GlobalNac", [](QLineEdit* b) { typeOver(b, "1000001"); }, "100000", "100000", limits::markupError(1000001)},
      {"GlobalNac", [](QLineEdit* b) { paste(b, "999999,99"); }, "999999,99", "999999,99", std::nullopt},
      {"GlobalNac", [&](QLineEdit* b) { paste(b, huge); }, "999999,99", "999999,99", limits::markupError(1e308)},
      {"GlobalNac", [](QLineEdit* b) { paste(b, "1000000.5"); }, "999999,99", "999999,99", limits::markupError(1000000.5)},
      {"GlobalNac", [](QLineEdit* b) { typeOver(b, "0"); }, "0", "0", std::nullopt},
      {"dNDS", [](QLineEdit* b) { typeOver(b, "100"); }, "100", "100", std::nullopt},
      {"dNDS", [](QLineEdit* b) { typeOver(b, "101"); }, "10", "10", limits::vatError(101)},
      {"dNDS", [](QLineEdit* b) { paste(b, "100,01"); }, "10", "10", limits::vatError(100.01)},
      {"dNDS", [&](QLineEdit* b) { paste(b, huge); }, "10", "10", limits::vatError(1e308)},
      {"dNDS", [](QLineEdit* b) { paste(b, "0"); }, "0", "0", std::nullopt},
      {"dNDS", [](QLineEdit* b) { typeOver(b, "99,99"); }, "99,99", "99,99", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " case " + std::to_string(&c - cases));
    auto* box = w.findChild<QLineEdit*>(c.box);
    // Clears the messages of the case before, so that the count below covers this case alone.
    dlg::testing::clear();
    // The answer must be waiting before the action starts, because the message comes up while the
    // action is still running.
    if (c.message) queueAnswer(dlg::Answer::Ok);
    c.act(box);
    EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(stored((std::string("Calc/") + c.box).c_str()), QString::fromUtf8(c.stored));
    if (c.message) {
      ASSERT_EQ(dlg::testing::shown().size(), 1u);
      EXPECT_EQ(dlg::testing::shown()[0].text, *c.message);
      EXPECT_EQ(dlg::testing::shown()[0].icon, dlg::Icon::Warning);
    } else {
      EXPECT_TRUE(dlg::testing::shown().empty());
    }
  }
}

// The two number boxes differ when left empty: the markup may stay empty, while the VAT rate is
// reported and keeps the user in the box.
TEST_F(FeatWindow, LeavingANumberBox) {
  frmFeat& w = openWindow();
  QTest::mouseClick(w.cNDS, Qt::LeftButton);
  // An unfinished text goes back to the last good one.
  typeOver(w.GlobalNac, "4");
  // The comma is not stored, so the setting still holds 4 when the box is left, and that value
  // returns formatted as "4,00".
  typeOver(w.GlobalNac, ",");
  leave(w.tOrgName);
  EXPECT_EQ(w.GlobalNac->text(), "4,00");
  EXPECT_EQ(stored("Calc/GlobalNac"), "4,00");
  // An empty markup counts 0 and stays empty.
  typeOver(w.GlobalNac, "");
  leave(w.tOrgName);
  EXPECT_EQ(w.GlobalNac->text(), "");
  EXPECT_EQ(stored("Calc/GlobalNac"), "");
  // VAT must be a number: the report, and the focus goes back.
  typeOver(w.dNDS, "");
  queueAnswer(dlg::Answer::Ok);
  leave(w.tOrgName);
  // Lets the focus come back to the VAT box, which happens only after the move away from it has
  // been handled.
  QTest::qWait(20);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Укажите числовое значение!\r\r\rКод: 0");
  EXPECT_EQ(dlg::testing::shown()[0].title, "Велтаро");
  EXPECT_TRUE(w.dNDS->hasFocus());
  typeOver(w.dNDS, "10");
  leave(w.tOrgName);
  EXPECT_EQ(w.dNDS->text(), "10,00");
  EXPECT_EQ(stored("Calc/dNDS"), "10,00");
}

// The list is in ID order, 7, 40, 93, though the rows were inserted as 40, 7, 93. A position
// therefore says nothing about the ID, which is kept as the item's data and is what gets stored.
TEST_F(FeatWindow, TheUnitListKeepsEachUnitsId) {
  Reg_Save(15, "lCodeReCalc", "93");
  frmFeat& w = openWindow();
  QTest::mouseClick(w.chkReCalc, Qt::LeftButton);
  ASSERT_TRUE(w.cEDI->isEnabled());
  ASSERT_EQ(w.cEDI->count(), 3);
  EXPECT_EQ(w.cEDI->itemText(0), "кг");
  EXPECT_EQ(w.cEDI->itemText(1), "г");
  EXPECT_EQ(w.cEDI->itemData(1).toInt(), 40);
  EXPECT_EQ(w.cEDI->currentText(), "л");  // the stored unit
  EXPECT_EQ(w.cEDI_Tag(), 93);

  // Off and on again: the unit stays chosen.
  QTest::mouseClick(w.chkReCalc, Qt::LeftButton);
  EXPECT_FALSE(w.cEDI->isEnabled());
  QTest::mouseClick(w.chkReCalc, Qt::LeftButton);
  EXPECT_EQ(w.cEDI->currentText(), "л");

  // A stored unit that no longer exists leaves the list without a choice.
  Reg_Save(15, "lCodeReCalc", "555");
  // Switching off and on again makes the window read the stored unit anew; 555 matches no row, so
  // nothing is chosen rather than some other unit.
  QTest::mouseClick(w.chkReCalc, Qt::LeftButton);
  QTest::mouseClick(w.chkReCalc, Qt::LeftButton);
  EXPECT_EQ(w.cEDI->currentIndex(), -1);

  // A unit deleted since the list was filled: reported, the list filled again, nothing stored.
  execCalc("DELETE FROM dt105 WHERE ID = 7");
  queueAnswer(dlg::Answer::Ok);
  w.cEDI->setFocus();
  // With no current item, the Down key lands on the first entry, кг with ID 7, which is the one
  // just deleted from the table but still in the list.
  w.cEDI->setCurrentIndex(-1);
  QTest::keyClick(w.cEDI, Qt::Key_Down);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_TRUE(dlg::testing::shown()[0].text.startsWith(
      "База ед. измерений была модифицирована!\rПовторите действие\r2-3\r"))
      << dlg::testing::shown()[0].text.toStdString();
  // The refilled list holds the two units left, and the setting keeps the 555 saved above, so the
  // failed choice wrote nothing.
  EXPECT_EQ(w.cEDI->count(), 2);
  EXPECT_EQ(stored("Calc/lCodeReCalc"), "555");

  // An empty units table: the choice does nothing.
  execCalc("DELETE FROM dt105");
  // The list still shows its two entries although the table is now empty, so the key does make a
  // choice; it must leave the setting untouched.
  w.cEDI->setCurrentIndex(-1);
  QTest::keyClick(w.cEDI, Qt::Key_Down);
  EXPECT_EQ(stored("Calc/lCodeReCalc"), "555");
}

// Activation refreshes the check boxes and what they enable, but not the texts: the label saved
// from outside stays in the store while the box goes on showing the old one.
TEST_F(FeatWindow, ActivationReadsTheCheckBoxesAgainAndStoresNothing) {
  for (const auto& [key, value] : {std::pair{"bReCalcPrice", "1"}, std::pair{"lCodeReCalc", "40"},
                                   std::pair{"bNDS", "1"}, std::pair{"bShowRUB", "1"},
                                   std::pair{"bShowGroupMenu", "0"}, std::pair{"bShowHSMenu", "1"}})
    Reg_Save(15, key, value);
  frmFeat& w = openWindow();
  EXPECT_TRUE(w.chkReCalc->isChecked());
  EXPECT_TRUE(w.cEDI->isEnabled());
  EXPECT_EQ(w.cEDI->currentText(), "г");
  EXPECT_TRUE(w.cNDS->isChecked());
  EXPECT_TRUE(w.dNDS->isEnabled());
  EXPECT_TRUE(w.bShowRUB->isChecked());
  EXPECT_FALSE(w.bShowGroupMenu->isChecked());
  EXPECT_TRUE(w.bShowHSMenu->isChecked());

  // Changed elsewhere meanwhile; a value that is no check-box state leaves its box alone.
  w.summ100bl->setFocus();
  for (const auto& [key, value] : {std::pair{"bNDS", "0"}, std::pair{"bShowRUB", "0"},
                                   std::pair{"bShowHSMenu", "да"}, std::pair{"summ100bl", "Изменено"}})
    Reg_Save(15, key, value);
  // Taken after the outside changes, so the last check covers only what the window itself writes
  // on being activated, above all that it does not put its old label back over the new one.
  const auto before = storedSettings();
  // Another window has to come to the front first; opening the settings window while it is already
  // active would bring no activation.
  open<QWidget>("fReal");
  open<frmFeat>("frmFeat");
  EXPECT_FALSE(w.cNDS->isChecked());
  EXPECT_FALSE(w.dNDS->isEnabled());
  EXPECT_FALSE(w.lPRoc->isEnabled());
  EXPECT_FALSE(w.bShowRUB->isChecked());
  EXPECT_TRUE(w.bShowHSMenu->isChecked());
  EXPECT_EQ(w.summ100bl->toPlainText(), "Общая стоимость сырьевого набора на 100 блюд");
  EXPECT_TRUE(changedSettings(before, storedSettings()).empty());
}

// The window's settings as their readers elsewhere see them.
class FeatReaders : public ExportTest {
 protected:
  // The order matters: the base fixture is set up first, then the bases are made and connected,
  // and the window is created last. It must become active, or its boxes would get no real focus
  // changes and would not run their leaving steps.
  void SetUp() override {
    ExportTest::SetUp();
    db_fixture::makeBases(dir, QString::fromUtf8(kCalcSql) + "INSERT INTO dt105 (ID, Pref, Koef) VALUES (501, 'т', 0.001);");
    Templates_Folder = QStringLiteral("Шаблоны");
    db_fixture::connectAll();
    window = std::make_unique<frmFeat>();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Undone in reverse: the window goes before the connections to the bases are dropped.
  void TearDown() override {
    window.reset();
    DB_Reset();
    ExportTest::TearDown();
  }
  // The line sums are 2.0 + 1.5 + 1.5 = 5, the portion price that the card and menu tests start
  // from.
  int32_t borscht() {
    DishSpec d;
    d.name = QStringLiteral("Борщ");
    d.lines = {{QStringLiteral("Свёкла"), 0.1, 2.0}, {QStringLiteral("Капуста"), 0.05, 1.5},
               {QStringLiteral("Картофель"), 0.2, 1.5}};
    return addDish(1, d);
  }
  std::unique_ptr<frmFeat> window;
};

// The price is read straight after typing, with nothing reloaded in between, so the pricing must
// pick up the stored markup at each call. From the supplier price of 200, 3 percent gives 206 and
// 12,5 percent gives 225; an empty markup counts as 0.
TEST_F(FeatReaders, TheGeneralMarkupRaisesEveryUnitPrice) {
  frmFeat& w = *window;
  struct Case {
    const char* typed;
    double price;
  };
  for (const Case& c : {Case{"3", 206}, Case{"", 200}, Case{"12,5", 225}, Case{"0", 200}}) {
    SCOPED_TRACE(c.typed);
    typeOver(w.GlobalNac, QString::fromUtf8(c.typed));
    // Checked before and after the box is left, because the setting goes from the typed text to
    // the formatted one and both must read as the same number.
    EXPECT_DOUBLE_EQ(Get_Price_Prod(1, 5, false, 0, false), c.price);
    leave(w.tOrgName);  // formatted "0.00", the same number
    EXPECT_DOUBLE_EQ(Get_Price_Prod(1, 5, false, 0, false), c.price);
  }
}

TEST_F(FeatReaders, TheCardTakesItsLabelsNamesVatAndUnitFromTheWindow) {
  frmFeat& w = *window;
  typeOver(w.summ100bl, "Сырьё на 100 порций");
  typeOver(w.sale1bl, "Цена порции");
  typeOver(w.out, "Выход блюда");
  typeOver(w.ZavTit, "Шеф-повар");
  typeOver(w.EconTit, "Калькулятор");
  typeOver(w.DirTit, "Утверждаю");
  typeOver(w.tOrgName, "ООО «Ромашка»");
  typeOver(w.txtName_Pop, "Столовая № 5");
  QTest::mouseClick(w.cNDS, Qt::LeftButton);
  typeOver(w.dNDS, "10");
  QTest::mouseClick(w.chkReCalc, Qt::LeftButton);
  // The added unit has the highest ID, 501, and so stands last; stepping down from the top passes
  // the other units and ends on it.
  w.cEDI->setFocus();
  while (w.cEDI->currentText() != "т") QTest::keyClick(w.cEDI, Qt::Key_Down);
  leave(w.tOrgName);

  const int32_t k = borscht();
  Start_Excel();
  ASSERT_TRUE(Preview_Calc(menu, k, QDate(2024, 3, 20), 0, QString()));
  const auto wb = readBack(opened().back());
  EXPECT_EQ(wb->cell("D1").text(), "ООО «Ромашка»");
  EXPECT_EQ(wb->cell("D2").text(), "Столовая № 5");
  // The first line costs 2.0 for 0.1, which is 20 for one base unit; dividing by the unit's factor
  // 0.001 gives 20000.
  EXPECT_DOUBLE_EQ(wb->cell("J8").number(), (2.0 / 0.1) / 0.001);  // per tonne
  EXPECT_EQ(wb->cell("A11").text(), "Сырьё на 100 порций");
  EXPECT_EQ(wb->cell("A12").text(), "Цена порции");
  EXPECT_DOUBLE_EQ(wb->cell("L12").number(), 5);
  EXPECT_EQ(wb->cell("A13").text(), "Цена с НДС");
  // The rate of 10 percent raises the portion price of 5 to 5.5. The VAT row takes row 13 and
  // pushes the output row down to 14.
  EXPECT_DOUBLE_EQ(wb->cell("L13").number(), (10.0 + 100) * 5 / 100);
  EXPECT_EQ(wb->cell("A14").text(), "Выход блюда");
  EXPECT_EQ(wb->cell("B16").text(), "Шеф-повар");
  EXPECT_EQ(wb->cell("B17").text(), "Калькулятор");
  EXPECT_EQ(wb->cell("B18").text(), "Утверждаю");

  // VAT off again: no VAT row.
  QTest::mouseClick(w.cNDS, Qt::LeftButton);
  Start_Excel();
  ASSERT_TRUE(Preview_Calc(menu, k, QDate(2024, 3, 20), 0, QString()));
  // Without VAT its row is left out, not left blank, so the output row moves up to 13.
  EXPECT_EQ(readBack(opened().back())->cell("A13").text(), "Выход блюда");
}

// The window's changes must reach both readers without a restart. The group box is on by default,
// so its click switches the groups off, while the other two clicks switch their settings on.
TEST_F(FeatReaders, TheMenuExportAndTheMenuTreeFollowTheWindow) {
  frmFeat& w = *window;
  borscht();
  QTest::mouseClick(w.bShowRUB, Qt::LeftButton);
  QTest::mouseClick(w.bShowGroupMenu, Qt::LeftButton);
  QTest::mouseClick(w.cNDS, Qt::LeftButton);
  typeOver(w.dNDS, "20");
  leave(w.tOrgName);

  QTreeWidget tree;
  Menu_Tree_State state;
  Generate_Tree_Menu(&tree, menu, state);
  QTreeWidgetItem* dish = Find_Node(&tree, QStringLiteral("blu00010001"));
  ASSERT_NE(dish, nullptr);
  // The price of 5 with 20 percent VAT is 5 * 1.2 = 6, and the export below shows the same sum as
  // roubles and kopecks.
  EXPECT_EQ(dish->text(0), Dish_Node_Text(QStringLiteral("Борщ"), 6, QStringLiteral("150/50")));

  Preview_Menu(menu, &tree, QDate(2024, 3, 20), QStringLiteral("mmn0001"));
  ASSERT_EQ(opened().size(), 1);
  const auto wb = readBack(opened()[0]);
  EXPECT_EQ(wb->cell(10, 2).text(), "Борщ");  // no group heading
  EXPECT_EQ(wb->cell(10, 10).text(), "6 р. 0 к.");
}

}  // namespace
