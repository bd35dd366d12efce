/*
 * Drives a Grid in an active window and checks both what its methods return and which callbacks it
 * raises. The first fixture builds the window; the second adds two rows, turns editing on and
 * records each request, commit and end, so a test can follow an edit from the double click or key
 * through the editor to the cell. The grid's own methods count rows and columns from 1 and use 0
 * for none, while the Qt model indexes that locate a cell start at 0. The editing fixture's flags
 * steer its handlers, so a test sets them before the step they affect.
 */
#include "core/ui/grid.h"
#include "core/util/variant.h"
#include "tests/support/grid_drive.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <limits>

namespace {

// A window holding a grid of three columns and a button to move the focus to.
class GridWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window.setObjectName(QStringLiteral("frmTest"));
    auto* layout = new QVBoxLayout(&window);
    grid = new Grid(&window);
    grid->setObjectName(QStringLiteral("sgrTest"));
    other = new QPushButton(QStringLiteral("Другое"), &window);
    layout->addWidget(grid);
    layout->addWidget(other);
    grid->AddColumn({.key = "nam", .header = "Имя", .width = 120});
    grid->AddColumn({.key = "kol", .header = "Количество", .width = 80, .alignment = 2, .format = "0.000"});
    // Hidden from the start: row mode counts two cells for a row, and the tests can check that a
    // hidden column still keeps its width and data.
    grid->AddColumn({.key = "idd", .header = "Код", .width = 40, .visible = false});
    window.resize(500, 300);
    window.show();
    window.activateWindow();
    // Focus and key handling need an active window, so the tests of editors and focus depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Appends one row per name. Row 2, for example, gets its name in column 1, the number 2 in
  // column 2 (shown as "2,000") and the data 20 behind column 1.
  void fill(const QStringList& names) {
    for (const QString& name : names) {
      const int r = grid->AddRow();
      grid->SetCellText(r, 1, name);
      grid->SetCell(r, 2, Variant(double(r)));
      grid->SetCellData(r, 1, r * 10);
    }
  }
  QWidget window;
  Grid* grid = nullptr;
  QPushButton* other = nullptr;
};

TEST_F(GridWindow, ColumnsByKeyAndNumberHiddenWidthsAndDisplayOrder) {
  EXPECT_EQ(grid->Columns(), 3);
  EXPECT_EQ(grid->ColumnIndex("kol"), 2);
  // An unknown key gives 0, which no column has, rather than an error.
  EXPECT_EQ(grid->ColumnIndex("нет"), 0);
  EXPECT_EQ(grid->ColumnKey(3), "idd");
  EXPECT_EQ(grid->ColumnHeader(2), "Количество");
  EXPECT_EQ(grid->ColumnWidth(1), 120);
  EXPECT_FALSE(grid->ColumnVisible(3));
  EXPECT_EQ(grid->ColumnWidth(3), 40);  // a hidden column keeps its width
  grid->SetColumnVisible(3, true);
  // Section 2 of the Qt header is the grid's column 3. The header must get the remembered width
  // back when the column is shown.
  EXPECT_EQ(grid->horizontalHeader()->sectionSize(2), 40);

  // Moving column 3 to the first place pushes the others along: the display order becomes 3, 1, 2.
  grid->SetColumnOrder(3, 1);
  EXPECT_EQ(grid->ColumnOrder(3), 1);
  EXPECT_EQ(grid->ColumnOrder(1), 2);
  EXPECT_EQ(grid->ColumnOrder(2), 3);
  EXPECT_EQ(grid->ColumnIndex("nam"), 1);  // numbers stay the order of adding

  // The alignment is set before the row exists, so a new cell has to take it from its column. The
  // value 2 means right, as the check on the item shows.
  grid->SetColumnAlignment(1, 2);
  const int r = grid->AddRow();
  grid->SetCellText(r, 1, "x");
  EXPECT_TRUE(grid->item(0, 0)->textAlignment() & Qt::AlignRight);
  // Clearing the columns takes the rows with them; ClearRows, in contrast, leaves the columns.
  grid->ClearColumns();
  EXPECT_EQ(grid->Columns(), 0);
  EXPECT_EQ(grid->Rows(), 0);
}

TEST_F(GridWindow, CellsShowNumbersInTheColumnFormatAndKeepData) {
  const int r = grid->AddRow();
  struct Case {
    Variant value;
    int col;
    const char* shown;
  };
  // The format is written with a point but the cell shows a comma. Text that is no number passes
  // through a formatted column unchanged, and null, infinity and NaN leave the cell empty.
  const Case cases[] = {
      {Variant(12.0), 2, "12,000"},          {Variant(0.0005), 2, "0,001"},
      {Variant(-2.5), 2, "-2,500"},          {Variant(12.5), 1, "12,5"},  // no format: as is
      {Variant("150/50"), 2, "150/50"},      {Variant::null(), 2, ""},
      {Variant(std::numeric_limits<double>::infinity()), 2, ""},
      {Variant(std::nan("")), 1, ""},
  };
  for (const Case& c : cases) {
    grid->SetCell(r, c.col, c.value);
    EXPECT_EQ(grid->CellText(r, c.col), QString::fromUtf8(c.shown)) << c.value.toText().toStdString();
  }
  // Data can be stored in the hidden column too, and is read back without the cell ever being
  // shown.
  grid->SetCellData(r, 3, 77);
  EXPECT_EQ(grid->CellData(r, 3).toInt(), 77);
  grid->SetCellBold(r, 1, true);
  EXPECT_TRUE(grid->CellBold(r, 1));
  EXPECT_EQ(grid->CellText(5, 1), "");  // outside the grid: nothing, no failure
  // Row 0 and column 9 do not exist. Nothing is asserted afterwards: the check is that the write
  // returns without failing.
  grid->SetCellText(0, 9, "x");
}

TEST_F(GridWindow, RowsAreAddedRemovedClearedAndSortedWithTheirData) {
  for (const char* name : {"ёж", "Арбуз", "яблоко", "Ежевика", "10", "9"}) {
    const int r = grid->AddRow();
    grid->SetCellText(r, 1, QString::fromUtf8(name));
    // The data repeats the text, so a sort that moved texts without their data would show up as a
    // mismatch in the loop below.
    grid->SetCellData(r, 1, QString::fromUtf8(name));
  }
  grid->SetSelected(3, 1);  // "яблоко"
  grid->Sort(1);
  QStringList order;
  for (int r = 1; r <= grid->Rows(); ++r) {
    order << grid->CellText(r, 1);
    EXPECT_EQ(grid->CellData(r, 1).toString(), grid->CellText(r, 1));
  }
  // Numbers sort by value, so "9" comes before "10", which plain text order would reverse. Letters
  // sort without regard to case and with ё beside е, so "ёж" stands before "Ежевика" and not after
  // "яблоко".
  EXPECT_EQ(order, QStringList({"9", "10", "Арбуз", "ёж", "Ежевика", "яблоко"}));
  EXPECT_EQ(grid->SelectedRow(), 6);  // the selection follows its row
  grid->Sort(1, false);
  EXPECT_EQ(grid->CellText(1, 1), "яблоко");

  grid->RemoveRow(1);
  EXPECT_EQ(grid->Rows(), 5);
  // There is no row 9: the call changes nothing.
  grid->RemoveRow(9);
  EXPECT_EQ(grid->Rows(), 5);
  grid->ClearRows();
  EXPECT_EQ(grid->Rows(), 0);
  EXPECT_EQ(grid->Columns(), 3);
  EXPECT_EQ(grid->SelectedRow(), 0);
}

TEST_F(GridWindow, SelectionIsReadSetAndCountedInRowMode) {
  fill({"а", "б"});
  EXPECT_EQ(grid->SelectedRow(), 0);
  EXPECT_EQ(grid->SelectedCount(), 0);
  grid->SetSelected(2, 2);
  EXPECT_EQ(grid->SelectedRow(), 2);
  EXPECT_EQ(grid->SelectedCol(), 2);
  EXPECT_EQ(grid->SelectedCount(), 1);
  grid->SetRowMode(true);
  grid->SetSelected(1, 1);
  EXPECT_EQ(grid->SelectedCount(), 2);  // the visible cells of the row
  // Zero for row and column clears the selection.
  grid->SetSelected(0, 0);
  EXPECT_EQ(grid->SelectedRow(), 0);
}

// One counter serves all four callbacks and has to stay 0 to the end. A window can therefore
// restore saved widths, order or selection from code without its own handlers taking that for a
// user's action.
TEST_F(GridWindow, ChangesMadeThroughTheGridRaiseNoUserEvent) {
  int events = 0;
  grid->onColumnWidthChanged = [&](int, int) { ++events; };
  grid->onColumnOrderChanged = [&] { ++events; };
  grid->onSelectionChange = [&] { ++events; };
  grid->onRequestEdit = [&](Grid_Edit&) { ++events; };
  grid->SetRedraw(false);
  grid->AddColumn({.key = "new", .header = "Новая", .width = 50});
  grid->SetColumnWidth(1, 200);
  grid->SetColumnOrder(2, 1);
  grid->SetColumnVisible(4, false);
  // Turning redraw on again must not deliver reports for the column changes made while it was off.
  grid->SetRedraw(true);
  fill({"в", "а", "б"});
  grid->SetSelected(2, 1);
  grid->Sort(1);
  // The selected row was "а", which the sort moved from row 2 to row 1, so this removes the
  // selected row itself, and still without a report.
  grid->RemoveRow(1);
  grid->ClearRows();
  fill({"а"});
  grid->SetSelected(1, 2);
  EXPECT_EQ(events, 0);
}

TEST_F(GridWindow, TheUsersWidthOrderSelectionKeysMouseAndFocusAreReported) {
  std::vector<std::pair<int, int>> widths;
  int orders = 0, selections = 0, focus = 0;
  std::vector<int> keys;
  QPoint mouseAt;
  Qt::MouseButton mouseButton = Qt::NoButton;
  grid->onColumnWidthChanged = [&](int col, int width) { widths.emplace_back(col, width); };
  grid->onColumnOrderChanged = [&] { ++orders; };
  grid->onSelectionChange = [&] { ++selections; };
  grid->onKeyDown = [&](int key, Qt::KeyboardModifiers) { keys.push_back(key); };
  grid->onMouseUp = [&](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint& p) {
    mouseButton = b;
    mouseAt = p;
  };
  grid->onGotFocus = [&] { ++focus; };
  fill({"а", "б"});

  grid_drive::dragColumnBorder(*grid, 1, 35);  // one report at the end of the drag
  ASSERT_EQ(widths.size(), 1u);
  // The column was 120 wide and its border was dragged by 35, which gives 155.
  EXPECT_EQ(widths[0], std::make_pair(1, 155));
  EXPECT_EQ(grid->ColumnWidth(1), 155);
  EXPECT_EQ(orders, 0);

  grid_drive::dragColumn(*grid, 2, 1);
  EXPECT_EQ(orders, 1);
  EXPECT_EQ(grid->ColumnOrder(2), 1);
  // Moving a column must not count as a width change, just as the width drag above raised no order
  // report.
  EXPECT_EQ(widths.size(), 1u);

  // The focus is put on the button first, so that the click on the grid makes it arrive there
  // exactly once.
  other->setFocus();
  const QRect cell = grid->visualRect(grid->model()->index(1, 0));
  // The right button selects the cell as well as being reported. Model row 1 is the grid's row 2.
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(grid->SelectedRow(), 2);
  EXPECT_EQ(mouseButton, Qt::RightButton);
  // The position is reported in the grid's coordinates, not the viewport's; the two differ by the
  // space the header takes.
  EXPECT_EQ(mouseAt, grid->viewport()->mapTo(grid, cell.center()));
  EXPECT_EQ(focus, 1);
  QTest::keyClick(grid, Qt::Key_Delete);
  // Reporting a key does not consume it: Up still moves the selection from row 2 to row 1, which
  // makes the second selection report. Delete moves nothing.
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(keys, std::vector<int>({Qt::Key_Delete, Qt::Key_Up}));
  EXPECT_EQ(selections, 2);
  EXPECT_EQ(grid->SelectedRow(), 1);
}

// ---------------------------------------------------------------------------------------------
// in-place editing

class GridEditing : public GridWindow {
 protected:
  void SetUp() override {
    GridWindow::SetUp();
    fill({"сыр", "масло"});
    grid->SetEditable(true);
    // The request is copied before it is filled in, so the list holds what the grid asked and not
    // the answer. Column 2 gets a text editor with a character set; column 1 gets a list if
    // listItems is set and is cancelled otherwise.
    grid->onRequestEdit = [this](Grid_Edit& e) {
      requests.push_back(e);
      if (e.col == 2) {
        e.editorName = "txtEditPrice";
        e.allowed = "0123456789,";
      } else if (listItems) {
        e.editor = Grid_Edit::Editor::List;
        e.editorName = "cboEDI";
        e.items = {"кг", "г", "л"};
        e.itemData = {1, 2, 3};
        e.needsChoice = needsChoice;
      } else {
        e.cancel = true;
      }
    };
    // The cell is read before the answer is given, which shows whether the grid writes the new
    // value before it asks. The copy in commits is also taken before the answer, so its refused
    // field does not show the refusal.
    grid->onCommitEdit = [this](Grid_Commit& c) {
      cellAtCommit = grid->CellText(c.row, c.col);
      commits.push_back(c);
      c.refused = refuse;
    };
    grid->onEditEnded = [this](int row, int col, bool committed) { ended.push_back({row, col, committed}); };
  }
  // Takes the grid's numbers from 1 and turns them into model indexes from 0. The cell must be in
  // a visible column, or there is no rectangle to click.
  void doubleClick(int row, int col) {
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col - 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Finds the editor by the name the request handler gave it, and gives null before the first such
  // edit. Tests go on using the widget after an edit ends, so the grid has to hide it and not
  // delete it.
  QLineEdit* textEditor() { return window.findChild<QLineEdit*>("txtEditPrice"); }
  struct Ended {
    int row, col;
    bool committed;
  };
  std::vector<Grid_Edit> requests;
  std::vector<Grid_Commit> commits;
  std::vector<Ended> ended;
  QString cellAtCommit;
  bool listItems = false;
  bool needsChoice = false;
  bool refuse = false;
};

TEST_F(GridEditing, EnterCommitsTheTypedTextIntoTheCell) {
  doubleClick(2, 2);
  ASSERT_EQ(requests.size(), 1u);
  // Key 0 tells the handler that the mouse started the edit.
  EXPECT_EQ(requests[0].key, 0);
  EXPECT_EQ(requests[0].text, "2,000");
  QLineEdit* editor = textEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_EQ(editor->selectedText(), "2,000");  // typing replaces the whole text
  EXPECT_EQ(grid->EditRow(), 2);
  EXPECT_EQ(grid->EditCol(), 2);
  // The rectangles are compared without any mapping, so the editor's position has to be in the
  // viewport's coordinates.
  EXPECT_EQ(editor->geometry(), grid->visualRect(grid->model()->index(1, 1)));

  QTest::keyClicks(editor, "12a.5-");  // letters and signs are dropped, a point is the comma
  EXPECT_EQ(editor->text(), "12,5");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0].value, "12,5");
  EXPECT_EQ(cellAtCommit, "12,5");  // the cell holds the value when the handler runs
  // The committed text stays as typed: the column format does not turn it into "12,500".
  EXPECT_EQ(grid->CellText(2, 2), "12,5");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_TRUE(ended[0].committed);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(grid->Editing());
  EXPECT_TRUE(grid->hasFocus());
}

// An editor that accepts only some characters still takes the editing keys as the platform
// delivers them: Backspace with the text "\b", Delete with "\x7f" (Linux), arrows with none.
TEST_F(GridEditing, EditingKeysPassAnEditorThatAcceptsOnlySomeCharacters) {
  doubleClick(1, 2);
  QLineEdit* editor = textEditor();
  ASSERT_NE(editor, nullptr);
  struct Case {
    Qt::Key key;
    const char* text;
    int cursorBefore;
    const char* after;
  };
  // Delete at position 0 removes the "1", Backspace at 5 the last zero, Left changes no text, and
  // the letter is dropped. "\b" and "\x7f" are not in the accepted set, so a filter that looked at
  // the event's text alone would block both editing keys.
  const Case cases[] = {
      {Qt::Key_Delete, "\x7f", 0, ",000"},
      {Qt::Key_Backspace, "\b", 5, "1,00"},
      {Qt::Key_Left, "", 3, "1,000"},
      {Qt::Key_A, "a", 2, "1,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    editor->setText("1,000");
    editor->setCursorPosition(c.cursorBefore);
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
    QApplication::sendEvent(editor, &press);
    EXPECT_EQ(editor->text(), QString::fromLatin1(c.after));
    EXPECT_TRUE(grid->Editing());
  }
}

TEST_F(GridEditing, EscapeTabOrMovingTheFocusAwayCancelsAndTheCellKeepsItsText) {
  for (const char* how : {"Esc", "Tab", "focus away"}) {
    SCOPED_TRACE(how);
    // Cleared in each round, so that one entry means this round's end. The commits are not
    // cleared, because no round may add one.
    ended.clear();
    doubleClick(1, 2);
    QLineEdit* editor = textEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "99");
    // Made a std::string so that the characters are compared and not the pointers.
    if (how == std::string("Esc"))
      QTest::keyClick(editor, Qt::Key_Escape);
    else if (how == std::string("Tab"))
      QTest::keyClick(editor, Qt::Key_Tab);
    else
      QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(grid->CellText(1, 2), "1,000");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].committed);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(grid->Editing());
  }
  // Clicking another cell of the grid moves the focus away from the editor too.
  doubleClick(1, 2);
  QTest::keyClicks(textEditor(), "7");
  // A single click on row 2, column 1. The focus stays within the same grid here, yet leaving the
  // editor has to cancel the edit all the same.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
  EXPECT_TRUE(commits.empty());
  EXPECT_EQ(grid->CellText(1, 2), "1,000");
  EXPECT_FALSE(grid->Editing());
}

TEST_F(GridEditing, KeysOnASelectedCellStartTheEditAndATypedCharacterReplacesTheText) {
  grid->setFocus();
  grid->SetSelected(1, 2);
  QTest::keyClick(grid, Qt::Key_7);
  ASSERT_EQ(requests.size(), 1u);
  // The code of Qt::Key_7 equals the character '7', so the handler can tell a typed character from
  // a key such as F2. The character replaces "1,000", while F2 below opens the editor with the
  // cell's text kept.
  EXPECT_EQ(requests[0].key, int('7'));
  EXPECT_EQ(textEditor()->text(), "7");
  QTest::keyClick(textEditor(), Qt::Key_Return);
  EXPECT_EQ(grid->CellText(1, 2), "7");
  QTest::keyClick(grid, Qt::Key_F2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].key, int(Qt::Key_F2));
  EXPECT_EQ(textEditor()->text(), "7");
  QTest::keyClick(textEditor(), Qt::Key_Escape);
  // Works only because Escape gave the focus back to the grid. Enter is the third way to start an
  // edit, after a character and F2.
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_TRUE(grid->Editing());
}

// A value the window refuses, or could not write, ends the edit as a cancel does: the cell shows
// what it showed before, and nothing holds the editor open.
TEST_F(GridEditing, ARefusedValueEndsTheEditAndTheCellShowsItsTextAgain) {
  refuse = true;
  doubleClick(1, 2);
  QTest::keyClicks(textEditor(), "5");
  QTest::keyClick(textEditor(), Qt::Key_Return);
  ASSERT_EQ(commits.size(), 1u);
  // The handler saw "5" in the cell, so the old "1,000" is put back only after the refusal.
  EXPECT_EQ(cellAtCommit, "5");
  EXPECT_EQ(grid->CellText(1, 2), "1,000");
  EXPECT_FALSE(grid->Editing());
  EXPECT_FALSE(textEditor()->isVisible());
  EXPECT_TRUE(grid->hasFocus());
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_FALSE(ended[0].committed);
  refuse = false;
  // A refusal leaves nothing behind: the same cell can be edited again, and this time the value
  // stays.
  doubleClick(1, 2);
  QTest::keyClicks(textEditor(), "5");
  QTest::keyClick(textEditor(), Qt::Key_Return);
  EXPECT_EQ(grid->CellText(1, 2), "5");
  EXPECT_EQ(commits.size(), 2u);
}

// A number editor takes a point as the decimal comma, typed or pasted, and a paste goes through
// the same set as the keys: by the paste keys or by the context menu's paste.
TEST_F(GridEditing, ANumberEditorTakesAPointAsTheCommaTypedOrPasted) {
  grid->setFocus();
  grid->SetSelected(1, 2);
  QTest::keyClick(grid, Qt::Key_Period, Qt::NoModifier);  // typing over the cell starts the edit
  ASSERT_TRUE(grid->Editing());
  QLineEdit* editor = textEditor();
  EXPECT_EQ(editor->text(), ",");
  QTest::keyClicks(editor, "5.");
  // The set checks characters one by one and not whether the text is a number, so a second comma
  // gets in.
  EXPECT_EQ(editor->text(), ",5,");
  QTest::keyClick(editor, Qt::Key_Escape);

  struct Case {
    const char* clipboard;
    const char* after;  // pasted over "1,000" with the cursor after "1"
  };
  // Pasting "95.5" after the "1" of "1,000" gives "1" + "95,5" + ",000". One character outside the
  // set, such as the minus of "-5", rejects the whole paste.
  const Case cases[] = {
      {"95.5", "195,5,000"},
      {" 12 345.5\n", "112345,5,000"},  // blanks and a line break from a sheet's cell go
      {"12 руб.", "1,000"},              // anything else outside the set: nothing is pasted
      {"-5", "1,000"},
      {"", "1,000"},
  };
  // The paste keys arrive as a key event and the menu's paste as a direct call, so a filter on
  // keys alone would miss the second.
  for (const bool byKeys : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(byKeys ? "keys " : "menu ") + c.clipboard);
      QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
      doubleClick(2, 2);
      // The pointer was fetched before the loop, for an edit in row 1. It is still right here
      // because an editor of the same name is used again for another cell.
      editor->setText("1,000");
      editor->setCursorPosition(1);
      if (byKeys)
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
      else
        editor->paste();
      EXPECT_EQ(editor->text(), QString::fromUtf8(c.after));
      QTest::keyClick(editor, Qt::Key_Escape);
    }
  }
  // A text editor without a set takes the text as it is.
  listItems = false;
  // Replaces the fixture's handler, so column 1 gets a text editor and no request is recorded.
  grid->onRequestEdit = [](Grid_Edit& e) { e.editorName = "txtName"; };
  QGuiApplication::clipboard()->setText("12 руб.");
  doubleClick(1, 1);
  auto* names = window.findChild<QLineEdit*>("txtName");
  ASSERT_NE(names, nullptr);
  names->clear();
  QTest::keyClicks(names, "a.b");
  names->paste();
  EXPECT_EQ(names->text(), "a.b12 руб.");
}

TEST_F(GridEditing, RefusedRequestsAndGridsThatAreNotEditableShowNoEditor) {
  doubleClick(1, 1);  // the handler cancels column 1
  // The grid did ask and was turned down. Below, the count stays at 1 because a grid that is not
  // editable does not ask at all.
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_FALSE(grid->Editing());
  grid->SetEditable(false);
  doubleClick(1, 2);
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_FALSE(grid->Editing());
  grid->SetEditable(true);
  grid->onRequestEdit = nullptr;  // a window that handles no edit lets nothing be changed
  doubleClick(1, 2);
  EXPECT_FALSE(grid->Editing());
}

TEST_F(GridEditing, TheListEditorOffersItsItemsAndCommitsTheChosenOneWithItsData) {
  listItems = true;
  grid->SetCellText(1, 1, "г");
  doubleClick(1, 1);
  auto* list = window.findChild<QComboBox*>("cboEDI");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentIndex(), 1);  // the item equal to the cell's text
  // Down moves from "г" at index 1 to "л" at index 2, whose data is 3; Enter then commits the
  // text, the data and the index together.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0].value, "л");
  EXPECT_EQ(commits[0].data.toInt(), 3);
  EXPECT_EQ(commits[0].index, 2);
  EXPECT_EQ(grid->CellText(1, 1), "л");
  EXPECT_FALSE(list->isVisible());

  // A list that needs a choice ignores Enter while nothing is chosen.
  needsChoice = true;
  doubleClick(2, 1);  // "масло" is no item
  EXPECT_EQ(list->currentIndex(), -1);
  QTest::keyClick(list, Qt::Key_Return);
  // Still the one commit from the first half of the test.
  EXPECT_EQ(commits.size(), 1u);
  EXPECT_TRUE(grid->Editing());
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_EQ(grid->CellText(2, 1), "масло");
}

// A click on an entry of the open drop-down is a choice, as Enter is; stepping through the closed
// list with the arrows or the wheel is not, until Enter.
TEST_F(GridEditing, AnEntryClickedInTheListsDropDownIsCommitted) {
  listItems = true;
  needsChoice = true;
  doubleClick(2, 1);  // "масло" is no item: nothing is chosen
  auto* list = window.findChild<QComboBox*>("cboEDI");
  ASSERT_NE(list, nullptr);
  QTest::keyClick(list, Qt::Key_Down);
  QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(list, &wheel);
  // With nothing chosen the index is -1; Down makes it 0 and one wheel step makes it 1. Neither
  // may commit, or a user could not step past an entry to reach another.
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_TRUE(commits.empty());
  EXPECT_TRUE(grid->Editing());

  user_input::clickListEntry(list, 2);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0].value, "л");
  EXPECT_EQ(commits[0].data.toInt(), 3);
  EXPECT_EQ(grid->CellText(2, 1), "л");
  EXPECT_FALSE(grid->Editing());
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(grid->hasFocus());
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_TRUE(ended[0].committed);
}

TEST_F(GridEditing, AWindowsOwnEditorIsPlacedByTheCellBoundaryAndEndedByTheWindow) {
  auto* own = new QLineEdit(&window);
  own->hide();
  grid->onRequestEdit = [&](Grid_Edit& e) {
    e.editor = Grid_Edit::Editor::Own;
    e.own = own;
    const QRect cell = grid->CellBoundary(e.row, e.col);
    // The cell's boundary is in the grid's coordinates, but this editor is a child of the window,
    // so the corner has to be mapped.
    own->setGeometry(QRect(grid->mapTo(&window, cell.topLeft()), cell.size()));
    own->setText(e.text);
    own->show();
    // The focus comes after show(), since a hidden widget cannot take it at once.
    own->setFocus();
  };
  grid->onEditEnded = [&](int, int, bool committed) {
    // Hiding an own editor is the window's task, done here for a commit and a cancel alike.
    own->hide();
    ended.push_back({0, 0, committed});
  };
  doubleClick(2, 1);
  EXPECT_EQ(grid->CellBoundary(2, 1).size(), grid->visualRect(grid->model()->index(1, 0)).size());
  EXPECT_EQ(grid->EditorWidget(), own);
  // The text passed in is what gets committed: the editor itself still holds "масло".
  grid->EndEdit("сливки");
  EXPECT_EQ(grid->CellText(2, 1), "сливки");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_TRUE(ended[0].committed);

  doubleClick(1, 1);
  QTest::mouseClick(other, Qt::LeftButton);  // the focus moving away cancels an own editor too
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_FALSE(ended[1].committed);
  EXPECT_EQ(grid->CellText(1, 1), "сыр");
}

}  // namespace
