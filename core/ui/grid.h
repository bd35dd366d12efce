#pragma once
// The grid of the data windows, over QTableWidget. Columns are addressed by key or by their
// number in the order of adding (from 1) and have a display order of their own; rows and cells
// are counted from 1; a cell keeps data beside its text (an ID). Cells are edited in place by an
// editor laid over the cell (a text box or a list built in, or the window's own), raising
// request, commit and end-of-edit events: Enter commits, and so does a choice in a list's
// drop-down; Esc or Tab cancels, moving the focus away cancels and the cell shows its stored
// text again.
// A text editor with a set of characters is a number field (ui::numEntryText): a typed or
// pasted point is the decimal comma.
//
// The events report what the user did and are raised only for the user's own actions: nothing
// this class is told to do (adding columns, setting widths or order, filling or clearing rows,
// selecting a cell) raises them. Handlers are the window's boundary (ui::guarded).
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class Grid_Header;
class Grid_List;
class QComboBox;
class QLineEdit;
class Variant;
namespace ui {
class Num_Entry_Validator;
}

// One column as it is added.
struct Grid_Column {
  QString key{};
  QString header{};
  int width = 100;          // pixels
  int alignment = 0;        // 0 left, 1 centre, 2 right
  bool visible = true;
  bool fixedWidth = false;  // the user cannot resize it
  QString format{};         // display pattern of numbers written with SetCell ("0.000"); empty: as is
  int icon = -1;            // picture number of the header in the tree pictures; -1 none
  QString tag{};
};

// A request to edit a cell, as the request-edit handler sees and answers it.
struct Grid_Edit {
  enum class Editor { Text, List, Own };
  int row = 0, col = 0;
  // What started it: a typed character's code, Qt::Key_F2 or Qt::Key_Return; 0 for a double
  // click or StartEdit.
  int key = 0;
  bool cancel = false;  // set by the handler: this cell is not edited
  Editor editor = Editor::Text;
  QString editorName{};  // objectName the editor carries while it is open
  QString text{};        // the text editor's first text; the cell's text unless changed
  QString allowed{};     // characters the text editor takes, typed or pasted (control codes always pass); empty: any
  QStringList items{};   // the list editor's items, with itemData kept beside them
  QVariantList itemData{};
  std::optional<int> current{};  // the item chosen first (from 0, -1 none); unset: the item equal to the cell's text
  bool needsChoice = false;    // the list commits on Enter only while an item is chosen
  QWidget* own = nullptr;      // Editor::Own: the window places (CellBoundary), fills and shows it
};

// A commit as the commit-edit handler sees it. The cell holds value already when it is raised.
struct Grid_Commit {
  int row = 0, col = 0;
  QString value{};    // the editor's text; for a list the chosen item's text
  QVariant data{};    // for a list the chosen item's data
  int index = -1;     // for a list the chosen item (from 0), -1 none
  // Set by the handler when the value was not stored (refused, or its write failed): the cell
  // shows its text from before the edit again and the edit ends, as uncommitted.
  bool refused = false;
};

class Grid : public QTableWidget {
  Q_OBJECT

 public:
  explicit Grid(QWidget* parent = nullptr);
  ~Grid() override;

  // ---- flags ----
  bool Editable() const { return editable_; }
  void SetEditable(bool on);
  bool Redraw() const { return updatesEnabled(); }
  void SetRedraw(bool on);
  void SetRowMode(bool on);  // choosing a cell selects its whole row
  const QString& Tag() const { return tag_; }
  void SetTag(const QString& tag) { tag_ = tag; }

  // ---- columns (numbers from 1 in the order of adding) ----
  int AddColumn(const Grid_Column& column);  // returns its number
  void ClearColumns();                       // rows and columns
  int Columns() const { return static_cast<int>(columns_.size()); }
  int ColumnIndex(const QString& key) const;  // 0 when no column has the key
  QString ColumnKey(int col) const;
  QString ColumnHeader(int col) const;
  void SetColumnHeader(int col, const QString& header);
  int ColumnWidth(int col) const;
  void SetColumnWidth(int col, int width);
  int ColumnAlignment(int col) const;
  void SetColumnAlignment(int col, int alignment);
  bool ColumnVisible(int col) const;
  void SetColumnVisible(int col, bool visible);
  bool ColumnFixedWidth(int col) const;
  void SetColumnFixedWidth(int col, bool fixed);
  QString ColumnFormat(int col) const;
  void SetColumnFormat(int col, const QString& format);
  int ColumnIcon(int col) const;
  void SetColumnIcon(int col, int icon);
  QString ColumnTag(int col) const;
  void SetColumnTag(int col, const QString& tag);
  // Display position from 1, hidden columns counted.
  int ColumnOrder(int col) const;
  void SetColumnOrder(int col, int position);

  // ---- rows ----
  int AddRow();  // at the end; returns its number
  void RemoveRow(int row);
  void ClearRows();  // the columns stay
  int Rows() const { return rowCount(); }

  // ---- cells ----
  QString CellText(int row, int col) const;
  void SetCellText(int row, int col, const QString& text);
  // A number in the column's format (the empty text when not finite), a text as it is, Null and
  // empty as the empty text.
  void SetCell(int row, int col, const Variant& value);
  QVariant CellData(int row, int col) const;
  void SetCellData(int row, int col, const QVariant& data);
  bool CellBold(int row, int col) const;
  void SetCellBold(int row, int col, bool bold);

  // ---- selection ----
  int SelectedRow() const;  // 0 when no cell is selected
  int SelectedCol() const;
  void SetSelected(int row, int col);  // 0, 0 clears the selection
  int SelectedCount() const;           // selected cells (a whole row in row mode)

  // Rows sorted by one column, keeping the rows' cells and data together: numbers by value
  // before texts, texts without regard to case (ё as е). Stable.
  void Sort(int col, bool ascending = true);

  // ---- editing ----
  // Raises the request for a cell (as a double click does); false when it is refused, the grid
  // is not editable or nothing handles the request.
  bool StartEdit(int row, int col, int key = 0);
  bool Editing() const { return edit_.open; }
  int EditRow() const { return edit_.open ? edit_.row : 0; }
  int EditCol() const { return edit_.open ? edit_.col : 0; }
  QWidget* EditorWidget() const { return edit_.open ? edit_.widget : nullptr; }
  // The cell's rectangle relative to the grid, in pixels.
  QRect CellBoundary(int row, int col) const;
  // Commits the open edit with its editor's value (an own editor: its text when it is a text box
  // or a list); the overload commits an own editor's value as given.
  void EndEdit();
  void EndEdit(const QString& value, const QVariant& data = QVariant());
  void CancelEdit();

  // ---- events (user actions only) ----
  std::function<void(Grid_Edit&)> onRequestEdit;
  std::function<void(Grid_Commit&)> onCommitEdit;
  std::function<void(int row, int col, bool committed)> onEditEnded;  // after every edit
  std::function<void(int col, int width)> onColumnWidthChanged;
  std::function<void()> onColumnOrderChanged;
  std::function<void()> onSelectionChange;
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> onKeyDown;
  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& gridPoint)> onMouseUp;
  std::function<void()> onGotFocus;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class Grid_Header;
  struct Column {
    QString key, format, tag;
    int alignment = 0;
    int icon = -1;
    bool fixed = false;
    int width = 0;  // what a hidden column shows with again
  };
  struct Open {
    bool open = false;
    bool closing = false;
    bool committing = false;  // rows may be refilled by the commit handler without cancelling
    int row = 0, col = 0;
    Grid_Edit::Editor editor = Grid_Edit::Editor::Text;
    QPointer<QWidget> widget;  // a window's own editor may go before the grid
    QString allowed;
    bool needsChoice = false;
  };
  // Held while this class changes the grid, so the changes raise no user event.
  class Quiet {
   public:
    explicit Quiet(Grid& g) : g_(g) { ++g_.quiet_; }
    ~Quiet() { --g_.quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    Grid& g_;
  };

  bool validColumn(int col) const { return col >= 1 && col <= Columns(); }
  bool validCell(int row, int col) const { return row >= 1 && row <= rowCount() && validColumn(col); }
  QTableWidgetItem* cellItem(int row, int col);  // created on first use
  Qt::Alignment alignmentOf(int col) const;
  void selectionMoved();
  void headerActionEnded();  // after the user's press, drag or double click on the header
  void commit(Grid_Commit& c);
  void closeEdit(bool committed);
  void placeEditor();
  void fitRowHeight();

  Grid_Header* header_ = nullptr;
  std::vector<Column> columns_;
  int quiet_ = 0;
  bool editable_ = false;
  QString tag_;
  std::pair<int, int> reported_{0, 0};  // the selected cell last seen
  std::vector<int> headerWidths_, headerOrder_;  // the header as it was when the user pressed it
  Open edit_;
  bool focusFromEditor_ = false;
  QLineEdit* textEditor_ = nullptr;
  ui::Num_Entry_Validator* textRule_ = nullptr;
  Grid_List* listEditor_ = nullptr;
};
