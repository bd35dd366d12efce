// The suppliers window: its grid and popup as it opens, adding and deleting by ID, what happens
// when the table changed elsewhere or refuses a write, and the column layout it keeps.
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/shell/window_registry.h"
#include "core/ui/grid.h"
#include "core/util/dialogs.h"
#include "core/util/popup.h"
#include "refdata/frm_postavshiki.h"
#include "refdata/price_table.h"
#include "tests/refdata/refdata_fixture.h"
#include "tests/support/db_fixture.h"
#include "tests/support/grid_drive.h"

#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <functional>

namespace {

using dlg::testing::queueAnswer;
using refdata_test::WindowTest;

// The IDs go in out of order, 7 then 3 then 12, so a grid in ID order shows that it sorts.
// Supplier 3 has Null texts and no price row, 7 and 12 have one price row each, and 12 as the
// highest ID makes 13 the next one given.
const char* kThree =
    "INSERT INTO dt101 (ID, l1, l2) VALUES (7, 'Бакалея', 'основной'), (3, NULL, NULL), (12, 'Овощи', 'база');"
    "INSERT INTO dt102 (KodProd, ID_Sel, Price) VALUES (1, 7, 45), (2, 12, 30);";

// Rows of a costing-base table as "a:b:..." ("-" for Null).
QStringList rows(const QString& dir, const QString& sql) {
  QStringList out;
  for (const QStringList& r : db_fixture::queryRows(dir + "/DB/db101.mdb", sql)) out << r.join(':');
  return out;
}
// ifnull turns Null into "-" in the SQL itself, so a Null name ("3:-:-") stays apart from an empty
// text ("3::").
QStringList suppliers(const QString& dir) {
  return rows(dir, "SELECT ID, ifnull(l1, '-'), ifnull(l2, '-') FROM dt101 ORDER BY ID");
}

// Grid rows as "ID data:name:comment" (the ID the row keeps, then its cells).
QStringList gridRows(const Grid& g) {
  QStringList out;
  // Grid rows count from 1, so an empty grid gives an empty list.
  for (int r = 1; r <= g.Rows(); ++r) {
    out << g.CellData(r, frmPostavshiki::colID).toString() + ":" + g.CellText(r, frmPostavshiki::colName) + ":" +
               g.CellText(r, frmPostavshiki::colComm);
    // A check made on each call: the hidden ID cell must show the same ID as the data behind it.
    // It does not stop the test, so the list is still returned for the caller's comparison.
    EXPECT_EQ(g.CellText(r, frmPostavshiki::colID), g.CellData(r, frmPostavshiki::colID).toString());
  }
  return out;
}

// A key that is not stored reads as an empty string, the same as a key stored empty.
QString stored(const QString& key) { return settings::open()->value(key).toString(); }
void store(const QString& key, const QString& value) { settings::open()->setValue(key, value); }

// What the popup was like each time it was shown.
struct Shown_Popup {
  // Whether item 2, the delete item, could be chosen at that moment.
  bool deleteEnabled;
  QPoint at;
};

// Drives the window through its popup as a user would: choose() scripts the answers, rightClick()
// or contextKey() opens the popup, and popups keeps what was offered.
class SuppliersWindow : public WindowTest {
 protected:
  void TearDown() override {
    // The chooser is shared by all popups and holds a pointer to this fixture, so it has to go
    // before the fixture does.
    Popup::SetTestChooser({});
    WindowTest::TearDown();
  }
  frmPostavshiki& openWith(const QString& sql) {
    // The bases come first because the window fills its grid from them as it opens. The returned
    // reference is good until the windows are closed.
    makeBases(sql);
    return open<frmPostavshiki>("frmPostavshiki");
  }
  // The next popups choose these items (0: none) and record what they offered.
  void choose(std::vector<int> items) {
    // Starts the count and the record afresh, so a second call within one test begins again at the
    // first item of its own list.
    Popup::ResetShowCount();
    popups.clear();
    Popup::SetTestChooser([this, items](const Popup& p, const QPoint& at) {
      popups.push_back({p.Enabled(2), at});
      // The popup has just been recorded, so the size is its number counted from 1. With {2, 1}
      // the first popup gets 2, the second 1, and a third gets 0 because the list has run out.
      return popups.size() <= items.size() ? items[popups.size() - 1] : 0;
    });
  }
  // A right click on a row's name (0: below the rows).
  static void rightClick(frmPostavshiki& w, int row) {
    Grid& g = *w.sgrPostav;
    // Grid rows count from 1 but item() counts from 0, hence row - 1. Row 0 means a point 5 pixels
    // above the bottom edge, which lies below the rows only while they do not fill the grid.
    const QPoint at = row > 0 ? g.visualItemRect(g.item(row - 1, 0)).center()
                              : QPoint(10, g.viewport()->height() - 5);
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, at);
  }
  static void contextKey(frmPostavshiki& w) { QTest::keyClick(w.sgrPostav, Qt::Key_Menu); }
  // Between the cases of one test: the window closed, the bases released, the dialogs forgotten.
  void closeAndForget() {
    // Dialogs shown pile up until cleared, and the tests count them from the start of a case. The
    // windows close before the reset because they work on the connected base.
    dlg::testing::clear();
    shell::closeAllWindows();
    DB_Reset();
  }

  std::vector<Shown_Popup> popups;
};

TEST_F(SuppliersWindow, OpensWithItsColumnsPopupAndTheSuppliersInIdOrder) {
  frmPostavshiki& w = openWith(kThree);
  EXPECT_EQ(w.windowTitle(), "Поставщики");
  Grid& g = *w.sgrPostav;
  struct Column {
    const char* key;
    const char* header;
    int width, alignment;
    bool visible;
  };
  const Column columns[] = {
      {"colName", "Название", 200, 0, true}, {"colComm", "Комментарий", 200, 0, true}, {"colID", "ID", 50, 2, false}};
  // Stops the test here, since the loop below reads columns 1 to 3 by number.
  ASSERT_EQ(g.Columns(), 3);
  for (int c = 1; c <= 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(g.ColumnKey(c), columns[c - 1].key);
    EXPECT_EQ(g.ColumnHeader(c), QString::fromUtf8(columns[c - 1].header));
    EXPECT_EQ(g.ColumnWidth(c), columns[c - 1].width);
    EXPECT_EQ(g.ColumnAlignment(c), columns[c - 1].alignment);
    EXPECT_EQ(g.ColumnVisible(c), columns[c - 1].visible);
    EXPECT_EQ(g.ColumnOrder(c), c);
  }
  // The tag holds the sort column, 1 when nothing is stored.
  EXPECT_EQ(g.Tag(), "1");
  EXPECT_TRUE(g.Editable());
  EXPECT_TRUE(w.txtEdit->isHidden());
  // The Null texts of supplier 3 appear as empty cells.
  EXPECT_EQ(gridRows(g), (QStringList{"3::", "7:Бакалея:основной", "12:Овощи:база"}));
  EXPECT_EQ(g.SelectedRow(), 0);

  Popup& p = w.cPPostav();
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p.Caption(1), "&Добавить");
  EXPECT_EQ(p.ItemData(1), 1);
  EXPECT_EQ(p.Caption(2), "&Удалить");
  EXPECT_EQ(p.ItemData(2), 2);
  EXPECT_EQ(p.Owner(), &g);

  // 4680 x 3195 twips; the grid at 100, 100 twips, the frame less 300 twips across and 600 down.
  QWidget* frame = frameOf(&w);
  // At 15 twips to a pixel 4680 x 3195 gives 312 x 213. The grid's 100 twips round to 7 pixels,
  // and the 300 and 600 twips taken off the frame are 20 and 40 pixels.
  EXPECT_EQ(frame->size(), QSize(312, 213));
  EXPECT_EQ(g.geometry(), QRect(7, 7, 312 - 20, 213 - 40));
  frame->resize(640, 480);
  // Lets the resize reach the window, which then fits the grid to the frame by the same 20 and 40
  // pixels.
  QCoreApplication::processEvents();
  EXPECT_EQ(g.size(), QSize(640 - 20, 480 - 40));
  // Typing or double clicking edits no cell.
  g.SetSelected(2, 1);
  QTest::keyClicks(&g, "x");
  QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(1, 0)).center());
  EXPECT_FALSE(g.Editing());
  EXPECT_EQ(g.CellText(2, 1), "Бакалея");
}

TEST_F(SuppliersWindow, PopupStyleComesFromTheUserInterfaceSection) {
  struct Case {
    const char* name;
    std::map<QString, QString> settings;
    bool xp, gradient, button;
    int header;
  };
  // Absent keys give the defaults: XP style on, both highlights off, header style 1. The stored
  // case turns each of them round and shows that both "True" and "1" count as true.
  const Case cases[] = {
      {"defaults", {}, true, false, false, 1},
      {"stored",
       {{"OfficeXpStyle", "False"}, {"GradientHighlight", "True"}, {"ButtonHighlight", "1"}, {"HeaderStyle", "3"}},
       false, true, true, 3},
      {"unreadable values count as absent",
       {{"OfficeXpStyle", "да"}, {"GradientHighlight", ""}, {"HeaderStyle", "два"}}, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before stored, otherwise its keys would stand in for the absent ones.
    // The settings must be in place before the window opens.
    settings::open()->remove("UserInterface");
    for (const auto& [key, value] : c.settings) store("UserInterface/" + key, value);
    frmPostavshiki& w = openWith("");
    EXPECT_EQ(w.cPPostav().OfficeXP(), c.xp);
    EXPECT_EQ(w.cPPostav().GradientHighlight(), c.gradient);
    EXPECT_EQ(w.cPPostav().ButtonHighlight(), c.button);
    EXPECT_EQ(w.cPPostav().HeaderStyle(), c.header);
    closeAndForget();
  }
}

TEST_F(SuppliersWindow, AnEmptyTableOffersOnlyAddAndTheContextKeyNeedsARow) {
  frmPostavshiki& w = openWith("");
  EXPECT_EQ(w.sgrPostav->Rows(), 0);
  choose({0});
  contextKey(w);
  // With no row selected the key shows no popup at all, while the right click below still does.
  EXPECT_EQ(Popup::ShowCount(), 0);
  rightClick(w, 0);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_FALSE(popups[0].deleteEnabled);
  // The popup is placed in the grid's coordinates, so the clicked point is mapped there from the
  // viewport.
  EXPECT_EQ(popups[0].at, w.sgrPostav->viewport()->mapTo(w.sgrPostav, QPoint(10, w.sgrPostav->viewport()->height() - 5)));
  EXPECT_TRUE(suppliers(dir).isEmpty());
}

TEST_F(SuppliersWindow, AddingTwiceGivesTwoEmptyRowsEachWithTheIdOfItsInsert) {
  frmPostavshiki& w = openWith(kThree);
  choose({1, 1});
  rightClick(w, 0);
  // The new row is added at the end, after the three loaded ones, and becomes the selected row.
  EXPECT_EQ(w.sgrPostav->SelectedRow(), 4);
  contextKey(w);  // the new row is selected, so the key opens the popup too
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_TRUE(popups[1].deleteEnabled);
  EXPECT_EQ(popups[1].at, w.sgrPostav->pos());  // the grid's own place on the window
  EXPECT_EQ(gridRows(*w.sgrPostav), (QStringList{"3::", "7:Бакалея:основной", "12:Овощи:база", "13::", "14::"}));
  EXPECT_EQ(w.sgrPostav->SelectedRow(), 5);
  // The new suppliers are stored with Null texts, not empty ones. Their IDs follow the highest,
  // 12.
  EXPECT_EQ(suppliers(dir), (QStringList{"3:-:-", "7:Бакалея:основной", "12:Овощи:база", "13:-:-", "14:-:-"}));
}

TEST_F(SuppliersWindow, DeletingAsksWithTheNameAndRemovesExactlyThatRow) {
  struct Case {
    const char* how;
    // The grid row, in ID order: 1 is supplier 3, 2 is supplier 7, 3 is supplier 12.
    int row;
    dlg::Answer answer;
    const char* question;
    QStringList left;    // suppliers afterwards
    QStringList prices;  // price rows afterwards, "KodProd:ID_Sel"
    std::function<void(SuppliersWindow&, frmPostavshiki&, int row)> open;
  };
  // The right click needs no selection beforehand, as it acts on the row under the mouse. The key
  // acts on the selected row, so byKey selects one first.
  const auto byClick = [](SuppliersWindow&, frmPostavshiki& w, int row) { rightClick(w, row); };
  const auto byKey = [](SuppliersWindow&, frmPostavshiki& w, int row) {
    w.sgrPostav->SetSelected(row, 1);
    contextKey(w);
  };
  // The question's second line, with the number of products, appears only when the supplier has
  // prices. The last case has none and asks just the first line, with an empty name.
  const Case cases[] = {
      {"No", 2, dlg::Answer::No, "Удалить поставщика 'Бакалея'?\rВместе с ним будут удалены его цены (продуктов: 1).",
       {"3:-:-", "7:Бакалея:основной", "12:Овощи:база"}, {"1:7", "2:12"}, byClick},
      {"Yes by a right click", 2, dlg::Answer::Yes,
       "Удалить поставщика 'Бакалея'?\rВместе с ним будут удалены его цены (продуктов: 1).", {"3:-:-", "12:Овощи:база"},
       {"2:12"}, byClick},
      {"Yes by the context key", 3, dlg::Answer::Yes,
       "Удалить поставщика 'Овощи'?\rВместе с ним будут удалены его цены (продуктов: 1).", {"3:-:-", "7:Бакалея:основной"},
       {"1:7"}, byKey},
      {"a row without a name or prices", 1, dlg::Answer::Yes, "Удалить поставщика ''?",
       {"7:Бакалея:основной", "12:Овощи:база"}, {"1:7", "2:12"}, byClick},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    frmPostavshiki& w = openWith(kThree);
    choose({2});
    // The answer is queued before the popup opens because the question comes up during the click
    // itself.
    queueAnswer(c.answer);
    c.open(*this, w, c.row);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(popups[0].deleteEnabled);
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    const dlg::Shown& q = dlg::testing::shown()[0];
    EXPECT_EQ(q.text, QString::fromUtf8(c.question));
    EXPECT_EQ(q.title, "Поставщики");
    EXPECT_EQ(q.buttons, dlg::Buttons::YesNo);
    EXPECT_EQ(q.icon, dlg::Icon::Question);
    EXPECT_EQ(suppliers(dir), c.left);
    QStringList shown;
    // Turns the table's form into the grid's: "3:-:-" becomes "3::", while a row without Null
    // stays as it is. This holds as long as no text starts with "-".
    for (const QString& s : c.left) shown << QString(s).replace(":-", ":");
    EXPECT_EQ(gridRows(*w.sgrPostav), shown);
    // The price rows of a deleted supplier go with it.
    EXPECT_EQ(rows(dir, "SELECT KodProd, ID_Sel FROM dt102 ORDER BY ID"), c.prices);
    closeAndForget();
  }
}

// The default supplier, whose rows every new product gets, and a wholesaler pricing three
// products (one of them twice); product 1 is priced by both.
const char* kPriced =
    "DELETE FROM dt105; INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 1), (2, 'кг', 0.001);"
    "INSERT INTO dt101 (ID, l1) VALUES (1, 'Оптовая база'), (7, 'Бакалея');"
    "INSERT INTO dt102 (KodProd, ID_Sel, Price) VALUES (1, 1, 50), (1, 7, 45), (2, 7, 30), (2, 7, 31), (3, 7, 12);";

TEST_F(SuppliersWindow, TheDefaultSupplierStaysAndAnotherTakesItsPricesWithIt) {
  frmPostavshiki& w = openWith(kPriced);
  choose({2, 2});
  // The refusal is a plain message closed with Ok, not a question.
  queueAnswer(dlg::Answer::Ok);
  rightClick(w, 1);
  ASSERT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_EQ(dlg::testing::shown()[0].text,
            "Поставщика 'Оптовая база' удалить нельзя: на него указывает строка цены, которую получает каждый новый "
            "продукт.");
  EXPECT_EQ(dlg::testing::shown()[0].title, "Поставщики");
  EXPECT_EQ(suppliers(dir), (QStringList{"1:Оптовая база:-", "7:Бакалея:-"}));

  queueAnswer(dlg::Answer::Yes);
  rightClick(w, 2);
  // The refusal is still in the list, so the question is the second dialog. It names 3 products
  // although four price rows go, because product 2 has two of them.
  ASSERT_EQ(dlg::testing::shown().size(), 2u);
  EXPECT_EQ(dlg::testing::shown()[1].text,
            "Удалить поставщика 'Бакалея'?\rВместе с ним будут удалены его цены (продуктов: 3).");
  EXPECT_EQ(suppliers(dir), (QStringList{"1:Оптовая база:-"}));
  EXPECT_EQ(gridRows(*w.sgrPostav), (QStringList{"1:Оптовая база:"}));
  EXPECT_EQ(rows(dir, "SELECT KodProd, ID_Sel FROM dt102 ORDER BY ID"), (QStringList{"1:1"}));
  // A product left without a price row gets the default one again, as at its first showing.
  EXPECT_EQ(Price_Add_Default_Supplier_Row(3), 1);
  EXPECT_EQ(rows(dir, "SELECT KodProd, ID_Sel, EdI FROM dt102 WHERE KodProd = 3"), (QStringList{"3:1:2"}));
}

TEST_F(SuppliersWindow, ADeleteThatFailsHalfWayKeepsTheSupplierAndItsPrices) {
  frmPostavshiki& w = openWith(kPriced);
  // The supplier's row goes first; its price rows refuse to go.
  execCalc("CREATE TRIGGER refuse BEFORE DELETE ON dt102 BEGIN SELECT RAISE(ABORT, 'запись запрещена'); END");
  choose({2});
  queueAnswer(dlg::Answer::Yes);
  queueAnswer(dlg::Answer::Ok);  // the error report
  rightClick(w, 2);
  ASSERT_EQ(dlg::testing::shown().size(), 2u);
  EXPECT_TRUE(dlg::testing::shown()[1].text.contains("запись запрещена")) << dlg::testing::shown()[1].text.toStdString();
  // The supplier's row was already deleted when the price rows refused, so finding it here proves
  // that the whole delete was undone.
  EXPECT_EQ(suppliers(dir), (QStringList{"1:Оптовая база:-", "7:Бакалея:-"}));
  EXPECT_EQ(gridRows(*w.sgrPostav), (QStringList{"1:Оптовая база:", "7:Бакалея:"}));
  EXPECT_EQ(rows(dir, "SELECT KodProd, ID_Sel FROM dt102 ORDER BY ID"),
            (QStringList{"1:1", "1:7", "2:7", "2:7", "3:7"}));
}

TEST_F(SuppliersWindow, ADeletedIdNeverComesBack) {
  // A base made elsewhere whose key hands out the highest ID again after a delete.
  const QString foreign =
      "DROP TABLE dt101; CREATE TABLE dt101 (ID INTEGER PRIMARY KEY, l1 TEXT, l2 TEXT);"
      "INSERT INTO dt101 (ID, l1) VALUES (5, 'А'), (9, 'Б');";
  struct Case {
    const char* name;
    QString sql;
    QString newRow;
  };
  // Each case deletes ID 9. The AUTOINCREMENT key remembers it and gives 10. The plain key gives
  // 6, one above the 5 that is left. In the last case a price row still names supplier 30, so the
  // new ID must be 31, or the new supplier would take over that price.
  const Case cases[] = {
      {"AUTOINCREMENT key", "INSERT INTO dt101 (ID, l1) VALUES (5, 'А'), (9, 'Б');", "10:-:-"},
      // Its price rows go with the deleted supplier, so none is left to attach to the new one.
      {"plain key, price rows of the deleted supplier", foreign + "INSERT INTO dt102 (KodProd, ID_Sel) VALUES (1, 9);",
       "6:-:-"},
      {"plain key, price rows of a supplier gone earlier", foreign + "INSERT INTO dt102 (KodProd, ID_Sel) VALUES (1, 30);",
       "31:-:-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmPostavshiki& w = openWith(c.sql);
    // The first popup deletes row 2, which is ID 9, and the second one adds. Only the delete asks,
    // so one answer is enough.
    choose({2, 1});
    queueAnswer(dlg::Answer::Yes);
    rightClick(w, 2);
    rightClick(w, 0);
    EXPECT_EQ(suppliers(dir), (QStringList{"5:А:-", c.newRow}));
    // Keeps just the ID of the expected row: "10:-:-" gives "10::", as the new cells are empty.
    EXPECT_EQ(gridRows(*w.sgrPostav), (QStringList{"5:А:", c.newRow.section(':', 0, 0) + "::"}));
    closeAndForget();
  }
}

TEST_F(SuppliersWindow, ARowDeletedElsewhereIsReportedAndOnlyItsGridRowGoes) {
  frmPostavshiki& w = openWith(kThree);
  // Another copy of the program deletes "Бакалея" and adds a supplier meanwhile.
  execCalc("DELETE FROM dt101 WHERE ID = 7");
  execCalc("INSERT INTO dt101 (l1) VALUES ('Пришёл позже')");
  choose({2});
  // The question still comes, because the window learns that the row is gone only when it tries to
  // delete it. The second answer closes that report.
  queueAnswer(dlg::Answer::Yes);
  queueAnswer(dlg::Answer::Ok);
  rightClick(w, 2);
  ASSERT_EQ(dlg::testing::shown().size(), 2u);
  const dlg::Shown& report = dlg::testing::shown()[1];
  EXPECT_EQ(report.text, "Поставщик 'Бакалея' уже удалён из базы.");
  EXPECT_EQ(report.title, "Поставщики");
  EXPECT_EQ(suppliers(dir), (QStringList{"3:-:-", "12:Овощи:база", "13:Пришёл позже:-"}));
  // The grid is not read again: the stale row goes, but supplier 13, added elsewhere, does not
  // appear.
  EXPECT_EQ(gridRows(*w.sgrPostav), (QStringList{"3::", "12:Овощи:база"}));
  EXPECT_EQ(w.sgrPostav->SelectedRow(), 0);
}

TEST_F(SuppliersWindow, ARefusedWriteIsReportedAndTheGridStaysAsTheTable) {
  struct Case {
    const char* statement;
    std::vector<int> items;
  };
  const Case cases[] = {{"INSERT", {1}}, {"DELETE", {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    frmPostavshiki& w = openWith(kThree);
    execCalc(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON dt101 BEGIN SELECT RAISE(ABORT, 'запись запрещена'); END")
                 .arg(QString::fromLatin1(c.statement)));
    choose(c.items);
    // Deleting asks before it writes, so that case needs one more answer, given first. Adding
    // writes at once.
    if (c.items[0] == 2) queueAnswer(dlg::Answer::Yes);
    queueAnswer(dlg::Answer::Ok);  // the error report
    rightClick(w, 2);
    // The report is the last dialog in both cases: the only one after an add, the second after a
    // delete.
    const dlg::Shown& report = dlg::testing::shown().back();
    EXPECT_EQ(report.title, "Велтаро");
    EXPECT_TRUE(report.text.contains("запись запрещена")) << report.text.toStdString();
    EXPECT_TRUE(report.text.contains("frmPostavshiki")) << report.text.toStdString();
    EXPECT_EQ(suppliers(dir), (QStringList{"3:-:-", "7:Бакалея:основной", "12:Овощи:база"}));
    EXPECT_EQ(gridRows(*w.sgrPostav), (QStringList{"3::", "7:Бакалея:основной", "12:Овощи:база"}));

    // Still usable once the table takes writes again.
    execCalc("DROP TRIGGER refuse");
    // The earlier list is used up and would answer 0, so the add needs a new one.
    choose({1});
    rightClick(w, 0);
    // The refused write used up no ID, so the next supplier is still 13.
    EXPECT_EQ(suppliers(dir).back(), "13:-:-");
    EXPECT_EQ(gridRows(*w.sgrPostav).back(), "13::");
    closeAndForget();
  }
}

TEST_F(SuppliersWindow, ColumnWidthsAndOrderTheUserGivesAreStoredAndRestored) {
  // A pointer, because the window is closed and opened again below and a reference could not be
  // set to the new one.
  frmPostavshiki* w = &openWith(kThree);
  // The frame opens 312 pixels wide with a grid of 292, but the two visible columns take 400.
  // Widening it brings the border of the second column within reach of the mouse.
  frameOf(w)->resize(700, 300);
  QCoreApplication::processEvents();
  grid_drive::dragColumnBorder(*w->sgrPostav, frmPostavshiki::colName, 40);
  grid_drive::dragColumnBorder(*w->sgrPostav, frmPostavshiki::colComm, -50);
  grid_drive::dragColumn(*w->sgrPostav, frmPostavshiki::colComm, 1);
  // 200 + 40 = 240 and 200 - 50 = 150. The keys follow the column, not its place, so the name
  // column keeps col1 after it has moved to second place.
  EXPECT_EQ(stored("Поставщики/col1"), "240");
  EXPECT_EQ(stored("Поставщики/col2"), "150");
  EXPECT_EQ(stored("Поставщики/Col1Order"), "2");
  EXPECT_EQ(stored("Поставщики/Col2Order"), "1");

  shell::closeAllWindows();
  // The bases are still connected, so the window opens on them directly and any changed layout can
  // come only from the settings.
  w = &open<frmPostavshiki>("frmPostavshiki");
  Grid& g = *w->sgrPostav;
  EXPECT_EQ(g.ColumnWidth(1), 240);
  EXPECT_EQ(g.ColumnWidth(2), 150);
  EXPECT_EQ(g.ColumnOrder(1), 2);
  EXPECT_EQ(g.ColumnOrder(2), 1);
  // The hidden ID column stays third whatever the other two do.
  EXPECT_EQ(g.ColumnOrder(3), 3);
}

TEST_F(SuppliersWindow, StoredLayoutSettingsAreReadAtOpening) {
  struct Case {
    const char* name;
    std::map<QString, QString> settings;
    int width1, width2;
    int order1, order2;
    QString tag;
  };
  // Two columns cannot share a place, so equal positions fall back to the usual order 1, 2. Text
  // that is no number counts as not stored. The sort column ends up in the grid's tag.
  const Case cases[] = {
      {"nothing stored", {}, 200, 200, 1, 2, "1"},
      {"widths and sort column", {{"col1", "120"}, {"col2", "80"}, {"sgrSortCol", "2"}}, 120, 80, 1, 2, "2"},
      {"comment first", {{"Col1Order", "2"}, {"Col2Order", "1"}}, 200, 200, 2, 1, "1"},
      {"equal positions", {{"Col1Order", "2"}, {"Col2Order", "2"}}, 200, 200, 1, 2, "1"},
      {"unreadable values", {{"col1", "широко"}, {"Col1Order", "x"}, {"Col2Order", ""}}, 200, 200, 1, 2, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a case would also read the keys of the one before, such as col1 = 120 in the
    // third case, which expects 200.
    settings::open()->remove("Поставщики");
    for (const auto& [key, value] : c.settings) store("Поставщики/" + key, value);
    frmPostavshiki& w = openWith("");
    Grid& g = *w.sgrPostav;
    EXPECT_EQ(g.ColumnWidth(1), c.width1);
    EXPECT_EQ(g.ColumnWidth(2), c.width2);
    EXPECT_EQ(g.ColumnOrder(1), c.order1);
    EXPECT_EQ(g.ColumnOrder(2), c.order2);
    EXPECT_EQ(g.Tag(), c.tag);
    closeAndForget();
  }
}

}  // namespace
