/*
 * Keeps a second record of each column beside Qt's table and translates between the numbers from 1
 * used by callers and Qt's indexes from 0. One edit at a time lives in edit_: StartEdit asks the
 * window's handler and fills it, the event filter turns Enter or a lost focus into EndEdit or
 * CancelEdit, commit writes the cell and asks the handler, and closeEdit clears it. Changes made
 * by code hold a Quiet, which raises quiet_ so that selection and header reports stay silent.
 * Header changes by the user are found by comparing a snapshot taken at the press with the state
 * afterwards.
 */
#include "core/ui/grid.h"

#include "core/ui/num_key_filter.h"
#include "core/util/app_state.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "core/util/variant.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeaderV2>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace {
// A number written with SetCell, kept so that sorting compares values, not texts.
constexpr int kNumberRole = Qt::UserRole + 100;
// The caller's value for a cell. It has a role apart from kNumberRole, so SetCellText can drop the
// number and leave this in place.
constexpr int kDataRole = Qt::UserRole;

// What one row is compared by in Sort: value counts when number is set, text otherwise.
struct SortKey {
  bool number = false;
  double value = 0;
  QString text;  // folded: lower case, ё as е
};

// Tries the number stored by SetCell first, then a text that reads as a number, then the folded
// text. A cell without an item gets an empty text, which in ascending order stands after the
// numbers and ahead of the other texts.
SortKey sortKeyOf(const QTableWidgetItem* item) {
  SortKey k;
  if (!item) return k;
  const QVariant stored = item->data(kNumberRole);
  if (stored.isValid()) {
    k.number = true;
    k.value = stored.toDouble();
    return k;
  }
  const QString text = item->text();
  if (const auto n = rus::toDouble(text)) {
    k.number = true;
    k.value = *n;
    return k;
  }
  k.text = text.toLower();
  // Runs after toLower, so the capital Ё has already become ё and one replacement covers both.
  k.text.replace(QChar(0x0451), QChar(0x0435));
  return k;
}

// Numbers 10 and 9 and the text "яма" come out ascending as 9, 10, "яма". Sort swaps the arguments
// for descending order, which gives "яма", 10, 9, so texts then stand first.
bool sortsBefore(const SortKey& a, const SortKey& b) {
  if (a.number != b.number) return a.number;  // numbers before texts
  if (a.number) return a.value < b.value;
  return a.text.compare(b.text) < 0;
}
// Whether the focus is on the widget or on one of its own, a drop-down window included.
bool ownsFocus(const QWidget* w) {
  // Climbing by parentWidget crosses from a drop-down's window to the list that owns it, where
  // QWidget::isAncestorOf would stop at the window's edge.
  for (const QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
    if (f == w) return true;
  return false;
}
}  // namespace

// The list editor. It tells a choice made in its drop-down (a click on an entry, or Enter there),
// which commits, from stepping through the closed list with the arrow keys or the wheel.
class Grid_List : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Stays true after the drop-down closes, until the next key or wheel step on the closed list, so
  // it still holds when activated arrives for a clicked entry.
  bool choosingInPopup() const { return popup_; }

 protected:
  void showPopup() override {
    // Set before the base call, so that it holds for a choice reported while that call is still
    // running.
    popup_ = true;
    QComboBox::showPopup();
  }
  // While the drop-down is open its keys go to the drop-down, so these come after it closed.
  void keyPressEvent(QKeyEvent* e) override {
    // Must be cleared before the base call: an arrow key makes that call emit activated for a mere
    // step, while F4 or Alt+Down makes it open the drop-down, where showPopup sets the flag again.
    popup_ = false;
    QComboBox::keyPressEvent(e);
  }
  void wheelEvent(QWheelEvent* e) override {
    popup_ = false;
    QComboBox::wheelEvent(e);
  }

 private:
  bool popup_ = false;
};

// The header of a grid: tells the grid when the user has finished pressing, dragging or
// double-clicking on it, so that only the user's own width and order changes are reported.
class Grid_Header : public QHeaderView {
 public:
  explicit Grid_Header(Grid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

 protected:
  // A header wider than its column ends in "…" (this Qt's own header style only cuts it off,
  // which leaves the end of a right-aligned header, "ичество" for "Количество").
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    if (!rect.isValid()) return;
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    // The text gets what the margins and the icon leave: a 60 pixel section with margins of 4 and
    // a 16 pixel icon has 60 - 8 - 16 = 36. A very narrow column can bring this below zero, hence
    // the max below.
    int room = rect.width() - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, this);
    if (!opt.icon.isNull()) room -= style()->pixelMetric(QStyle::PM_SmallIconSize, &opt, this);
    opt.text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, std::max(0, room));
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
  }

  void mousePressEvent(QMouseEvent* e) override {
    // Taken before Qt handles the press, so the comparison at the release starts from the
    // untouched widths and order.
    snapshot();
    QHeaderView::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Qt finishes the drag first; headerActionEnded then reads the final order and widths.
    QHeaderView::mouseReleaseEvent(e);
    grid_->headerActionEnded();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // A double click on a section's edge fits the column to its contents inside the base call, so
    // the snapshot has to come before it and the comparison after it.
    snapshot();
    QHeaderView::mouseDoubleClickEvent(e);
    grid_->headerActionEnded();
  }

 private:
  friend class Grid;
  // Both lists are indexed by logical section, that is column number less one, and are sized anew
  // each time, so columns added or cleared since the last press do no harm to the indexes.
  void snapshot() {
    const int n = count();
    grid_->headerWidths_.assign(n, 0);
    grid_->headerOrder_.assign(n, 0);
    for (int i = 0; i < n; ++i) {
      grid_->headerWidths_[i] = sectionSize(i);
      grid_->headerOrder_[i] = visualIndex(i);
    }
  }
  Grid* grid_;
};

Grid::Grid(QWidget* parent) : QTableWidget(parent) {
  header_ = new Grid_Header(this);
  setHorizontalHeader(header_);
  header_->setSectionsMovable(true);
  // Keeps a press on a header from selecting the column; dragging to move or resize still works.
  header_->setSectionsClickable(false);
  header_->setHighlightSections(false);
  header_->setStretchLastSection(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fitRowHeight();
  // Qt's own cell editors stay shut, so editing goes through StartEdit and the handler's answer.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSortingEnabled(false);
  setWordWrap(false);

  // The selected cell depends on the current index and on the selection, which announce themselves
  // by separate signals. Both lead to selectionMoved, which drops a call that finds the same cell
  // as before.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { selectionMoved(); });
  connect(this, &QTableWidget::itemSelectionChanged, this, [this] { selectionMoved(); });
  // Widths and order can change under an open editor, which is then laid over its cell again.
  connect(header_, &QHeaderView::sectionResized, this, [this] {
    if (edit_.open) placeEditor();
  });
  connect(header_, &QHeaderView::sectionMoved, this, [this] {
    if (edit_.open) placeEditor();
  });

  // Both built-in editors are children of the viewport, so the rectangles from visualRect fit them
  // without conversion. They are made once, then filled, shown and hidden for each edit.
  textEditor_ = new QLineEdit(viewport());
  textEditor_->setObjectName(QStringLiteral("txtGridEdit"));
  textEditor_->hide();
  textEditor_->installEventFilter(this);
  textRule_ = new ui::Num_Entry_Validator(QString(), this);
  listEditor_ = new Grid_List(viewport());
  listEditor_->setObjectName(QStringLiteral("cboGridEdit"));
  listEditor_->setEditable(false);
  listEditor_->hide();
  listEditor_->installEventFilter(this);
  // QComboBox emits activated for arrow and wheel steps too; without the choosingInPopup test the
  // first step through the closed list would commit.
  connect(listEditor_, &QComboBox::activated, this, [this] {
    if (edit_.open && edit_.widget == listEditor_ && listEditor_->choosingInPopup()) EndEdit();
  });
}

Grid::~Grid() {
  // Nothing is reported while the grid goes away.
  ++quiet_;
  // The base destructors run after this class's members are gone, and a late selection signal
  // would reach selectionMoved through them.
  disconnect(selectionModel(), nullptr, this, nullptr);
  disconnect(this, nullptr, this, nullptr);
  textEditor_->removeEventFilter(this);
  listEditor_->removeEventFilter(this);
  if (edit_.open && edit_.editor == Grid_Edit::Editor::Own && edit_.widget) edit_.widget->removeEventFilter(this);
  // Dropped directly and not through closeEdit, so onEditEnded is not raised for a grid being
  // destroyed.
  edit_ = Open{};
}

// ---------------------------------------------------------------------------------------------
// flags

void Grid::SetEditable(bool on) {
  editable_ = on;
  // An edit already open does not outlive the switch to read-only; it ends as uncommitted.
  if (!on) CancelEdit();
}

void Grid::SetRedraw(bool on) { setUpdatesEnabled(on); }

void Grid::SetRowMode(bool on) {
  Quiet q(*this);
  setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// ---------------------------------------------------------------------------------------------
// columns

Qt::Alignment Grid::alignmentOf(int col) const {
  const int a = validColumn(col) ? columns_[col - 1].alignment : 0;
  Qt::Alignment h = Qt::AlignLeft;
  // The two lowest bits decide: 6 & 3 = 2 gives right. The value 3 and an invalid column fall back
  // to left.
  if ((a & 3) == 1) h = Qt::AlignHCenter;
  else if ((a & 3) == 2) h = Qt::AlignRight;
  return h | Qt::AlignVCenter;
}

int Grid::AddColumn(const Grid_Column& c) {
  Quiet q(*this);
  const int n = columnCount();
  // The section must exist before its header item, resize mode and width can be set. Until the
  // push_back below, Qt counts one column more than Columns() does.
  setColumnCount(n + 1);
  Column col;
  col.key = c.key;
  col.format = c.format;
  col.tag = c.tag;
  col.alignment = c.alignment;
  col.icon = c.icon;
  col.fixed = c.fixedWidth;
  col.width = std::max(0, c.width);
  // Has to precede alignmentOf(n + 1), which looks the new column up in columns_ and would
  // otherwise answer left.
  columns_.push_back(col);
  auto* head = new QTableWidgetItem(c.header);
  head->setTextAlignment(alignmentOf(n + 1));
  head->setToolTip(c.header);  // the whole header, when the column is too narrow for it
  if (c.icon >= 0) head->setIcon(app_state::treeImage(c.icon));
  setHorizontalHeaderItem(n, head);
  header_->setSectionResizeMode(n, c.fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
  setColumnWidth(n, col.width);
  setColumnHidden(n, !c.visible);
  return n + 1;
}

void Grid::ClearColumns() {
  // Unlike ClearRows, this ends an edit even while its commit handler runs, because the column
  // itself goes. commit then finds the edit closed and returns.
  CancelEdit();
  Quiet q(*this);
  setRowCount(0);
  setColumnCount(0);
  columns_.clear();
}

// Exact, case-sensitive match; with duplicate keys the column added first wins.
int Grid::ColumnIndex(const QString& key) const {
  for (int i = 0; i < Columns(); ++i)
    if (columns_[i].key == key) return i + 1;
  return 0;
}

QString Grid::ColumnKey(int col) const { return validColumn(col) ? columns_[col - 1].key : QString(); }

QString Grid::ColumnHeader(int col) const {
  const QTableWidgetItem* head = validColumn(col) ? horizontalHeaderItem(col - 1) : nullptr;
  return head ? head->text() : QString();
}

void Grid::SetColumnHeader(int col, const QString& header) {
  if (QTableWidgetItem* head = validColumn(col) ? horizontalHeaderItem(col - 1) : nullptr) {
    head->setText(header);
    head->setToolTip(header);
  }
}

int Grid::ColumnWidth(int col) const {
  if (!validColumn(col)) return 0;
  // A hidden column keeps the width it shows with again.
  return isColumnHidden(col - 1) ? columns_[col - 1].width : columnWidth(col - 1);
}

void Grid::SetColumnWidth(int col, int width) {
  if (!validColumn(col)) return;
  Quiet q(*this);
  // Remembered for a hidden column as well, so a width set meanwhile takes effect when the column
  // is shown.
  columns_[col - 1].width = std::max(0, width);
  if (!isColumnHidden(col - 1)) setColumnWidth(col - 1, columns_[col - 1].width);
}

int Grid::ColumnAlignment(int col) const { return validColumn(col) ? columns_[col - 1].alignment : 0; }

void Grid::SetColumnAlignment(int col, int alignment) {
  if (!validColumn(col)) return;
  columns_[col - 1].alignment = alignment;
  const Qt::Alignment a = alignmentOf(col);
  if (QTableWidgetItem* head = horizontalHeaderItem(col - 1)) head->setTextAlignment(a);
  // Cells not yet written have no item and are skipped; cellItem gives them the column's alignment
  // when it creates them.
  for (int r = 0; r < rowCount(); ++r)
    if (QTableWidgetItem* it = item(r, col - 1)) it->setTextAlignment(a);
}

bool Grid::ColumnVisible(int col) const { return validColumn(col) && !isColumnHidden(col - 1); }

void Grid::SetColumnVisible(int col, bool visible) {
  // The test for no change matters: Qt reports a width of 0 for a hidden column, and hiding it
  // twice would store that 0 as the width to show again.
  if (!validColumn(col) || visible == ColumnVisible(col)) return;
  Quiet q(*this);
  if (!visible) {
    columns_[col - 1].width = columnWidth(col - 1);
    if (edit_.open && edit_.col == col) CancelEdit();
    setColumnHidden(col - 1, true);
  } else {
    setColumnHidden(col - 1, false);
    setColumnWidth(col - 1, columns_[col - 1].width);
  }
}

bool Grid::ColumnFixedWidth(int col) const { return validColumn(col) && columns_[col - 1].fixed; }

void Grid::SetColumnFixedWidth(int col, bool fixed) {
  if (!validColumn(col)) return;
  columns_[col - 1].fixed = fixed;
  // The mode binds the user's dragging alone; SetColumnWidth still works on a fixed column.
  header_->setSectionResizeMode(col - 1, fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
}

QString Grid::ColumnFormat(int col) const { return validColumn(col) ? columns_[col - 1].format : QString(); }
void Grid::SetColumnFormat(int col, const QString& format) {
  // Takes effect at the next SetCell; texts already in the column keep their old form.
  if (validColumn(col)) columns_[col - 1].format = format;
}

int Grid::ColumnIcon(int col) const { return validColumn(col) ? columns_[col - 1].icon : -1; }
void Grid::SetColumnIcon(int col, int icon) {
  if (!validColumn(col)) return;
  columns_[col - 1].icon = icon;
  if (QTableWidgetItem* head = horizontalHeaderItem(col - 1))
    head->setIcon(icon >= 0 ? app_state::treeImage(icon) : QIcon());
}

QString Grid::ColumnTag(int col) const { return validColumn(col) ? columns_[col - 1].tag : QString(); }
void Grid::SetColumnTag(int col, const QString& tag) {
  if (validColumn(col)) columns_[col - 1].tag = tag;
}

int Grid::ColumnOrder(int col) const { return validColumn(col) ? header_->visualIndex(col - 1) + 1 : 0; }

void Grid::SetColumnOrder(int col, int position) {
  if (!validColumn(col)) return;
  Quiet q(*this);
  // With 5 columns, position 0 becomes index 0 and position 9 becomes index 4. A valid col means
  // at least one column, so the bounds of the clamp are in order. Column numbers stay as they
  // were; the display order alone changes.
  const int to = std::clamp(position, 1, Columns()) - 1;
  const int from = header_->visualIndex(col - 1);
  if (from != to) header_->moveSection(from, to);
}

// ---------------------------------------------------------------------------------------------
// rows and cells

int Grid::AddRow() {
  Quiet q(*this);
  insertRow(rowCount());
  return rowCount();
}

// A commit handler may remove or refill rows without cancelling its own edit, which is why
// committing is tested; commit checks the cell again before restoring a text.
void Grid::RemoveRow(int row) {
  if (row < 1 || row > rowCount()) return;
  if (edit_.open && !edit_.committing) CancelEdit();  // positions shift under an open editor
  Quiet q(*this);
  removeRow(row - 1);
}

void Grid::ClearRows() {
  if (edit_.open && !edit_.committing) CancelEdit();
  Quiet q(*this);
  setRowCount(0);
}

// Expects a valid cell; its callers check that first. The table owns the new item.
QTableWidgetItem* Grid::cellItem(int row, int col) {
  QTableWidgetItem* it = item(row - 1, col - 1);
  if (!it) {
    it = new QTableWidgetItem;
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setTextAlignment(alignmentOf(col));
    Quiet q(*this);
    setItem(row - 1, col - 1, it);
  }
  return it;
}

QString Grid::CellText(int row, int col) const {
  const QTableWidgetItem* it = validCell(row, col) ? item(row - 1, col - 1) : nullptr;
  return it ? it->text() : QString();
}

void Grid::SetCellText(int row, int col, const QString& text) {
  if (!validCell(row, col)) return;
  QTableWidgetItem* it = cellItem(row, col);
  // Clears the number of an earlier SetCell; otherwise the cell would go on sorting by a value it
  // no longer shows.
  it->setData(kNumberRole, QVariant());
  it->setText(text);
}

void Grid::SetCell(int row, int col, const Variant& value) {
  if (!validCell(row, col)) return;
  if (!value.isNumber()) {
    SetCellText(row, col, value.toText());
    return;
  }
  const double number = value.numberRef();
  const QString& format = columns_[col - 1].format;
  SetCellText(row, col, format.isEmpty() ? rus::fromDouble(number) : rus::format(number, format));
  // Comes after SetCellText, which wipes this role. Sorting then uses the full value even where
  // the format rounds two numbers to the same text. A NaN is kept out because it compares false
  // with everything, which would break the ordering that stable_sort relies on.
  if (std::isfinite(number)) cellItem(row, col)->setData(kNumberRole, number);
}

QVariant Grid::CellData(int row, int col) const {
  const QTableWidgetItem* it = validCell(row, col) ? item(row - 1, col - 1) : nullptr;
  return it ? it->data(kDataRole) : QVariant();
}

void Grid::SetCellData(int row, int col, const QVariant& data) {
  if (validCell(row, col)) cellItem(row, col)->setData(kDataRole, data);
}

bool Grid::CellBold(int row, int col) const {
  const QTableWidgetItem* it = validCell(row, col) ? item(row - 1, col - 1) : nullptr;
  return it && it->font().bold();
}

void Grid::SetCellBold(int row, int col, bool bold) {
  if (!validCell(row, col)) return;
  QTableWidgetItem* it = cellItem(row, col);
  QFont f = it->font();
  f.setBold(bold);
  it->setFont(f);
}

// ---------------------------------------------------------------------------------------------
// selection and sorting

int Grid::SelectedRow() const {
  // The current cell counts while it is also selected, since Qt can keep a current index after the
  // selection is cleared.
  const QModelIndex at = currentIndex();
  return (at.isValid() && selectionModel()->isSelected(at)) ? at.row() + 1 : 0;
}

int Grid::SelectedCol() const {
  const QModelIndex at = currentIndex();
  return (at.isValid() && selectionModel()->isSelected(at)) ? at.column() + 1 : 0;
}

void Grid::SetSelected(int row, int col) {
  Quiet q(*this);
  if (!validCell(row, col)) {
    selectionModel()->clear();
    return;
  }
  // The Rows flag is needed in row mode, where ClearAndSelect alone would select the single cell.
  setCurrentCell(row - 1, col - 1, QItemSelectionModel::ClearAndSelect |
                                       (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                          : QItemSelectionModel::NoUpdate));
}

int Grid::SelectedCount() const { return static_cast<int>(selectedIndexes().size()); }

void Grid::selectionMoved() {
  const std::pair<int, int> now{SelectedRow(), SelectedCol()};
  if (now == reported_) return;
  // Updated even while quiet. After SetSelected(3, 2) this holds 3, 2, so a click on that same
  // cell raises nothing and a click elsewhere does.
  reported_ = now;
  if (quiet_ == 0 && onSelectionChange) onSelectionChange();
}

void Grid::Sort(int col, bool ascending) {
  if (!validColumn(col) || rowCount() < 2) return;
  // The cells are about to change rows under the editor, so an open edit ends first.
  CancelEdit();
  Quiet q(*this);
  const int rows = rowCount();
  const int cols = columnCount();
  // Counted from 0, with -1 for no selection, which matches no row below; selectedCol stays
  // counted from 1 for SetSelected.
  const int selectedRow = SelectedRow() - 1;
  const int selectedCol = SelectedCol();
  struct Row {
    int original;
    SortKey key;
    std::vector<QTableWidgetItem*> items;
  };
  std::vector<Row> all(rows);
  for (int r = 0; r < rows; ++r) {
    all[r].original = r;
    // Read before the takeItem calls of this row, which leave its cells empty.
    all[r].key = sortKeyOf(item(r, col - 1));
    all[r].items.resize(cols);
    // takeItem hands over the item itself, so its text, data, number, font and alignment travel
    // together. Empty cells come as null and are skipped when the rows are put back.
    for (int c = 0; c < cols; ++c) all[r].items[c] = takeItem(r, c);
  }
  std::stable_sort(all.begin(), all.end(), [ascending](const Row& a, const Row& b) {
    // Descending order swaps the arguments instead of reversing the result, so rows with equal
    // keys keep their earlier order both ways.
    return ascending ? sortsBefore(a.key, b.key) : sortsBefore(b.key, a.key);
  });
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c)
      if (all[r].items[c]) setItem(r, c, all[r].items[c]);
    if (all[r].original == selectedRow) SetSelected(r + 1, selectedCol);
  }
}

// ---------------------------------------------------------------------------------------------
// editing

QRect Grid::CellBoundary(int row, int col) const {
  if (!validCell(row, col)) return QRect();
  QRect r = visualRect(model()->index(row - 1, col - 1));
  // visualRect counts from the viewport, callers from the grid. With a 1 pixel frame and a 24
  // pixel header, a cell at 0, 0 in the viewport is at 1, 25 here.
  r.translate(viewport()->mapTo(this, QPoint(0, 0)));
  return r;
}

void Grid::placeEditor() {
  if (!edit_.open || edit_.editor == Grid_Edit::Editor::Own) return;
  const QRect r = visualRect(model()->index(edit_.row - 1, edit_.col - 1));
  // A list keeps its own natural height, which may differ from the row's; the text box fills the
  // cell exactly.
  if (edit_.editor == Grid_Edit::Editor::List)
    listEditor_->setGeometry(r.x(), r.y(), r.width(), listEditor_->sizeHint().height());
  else
    textEditor_->setGeometry(r);
}

bool Grid::StartEdit(int row, int col, int key) {
  if (!editable_ || !isEnabled() || !validCell(row, col) || isColumnHidden(col - 1)) return false;
  // The earlier edit ends as uncommitted, and its onEditEnded is raised before the new request.
  if (edit_.open) CancelEdit();
  // A grid whose window handles no edit request lets no cell be changed.
  if (!onRequestEdit) return false;
  Grid_Edit e;
  e.row = row;
  e.col = col;
  e.key = key;
  e.text = CellText(row, col);
  onRequestEdit(e);
  // The handler may have removed the row or started an edit of its own, so the cell and edit_ are
  // checked again after it returns.
  if (e.cancel || !validCell(row, col) || edit_.open) return false;
  if (e.editor == Grid_Edit::Editor::Own && !e.own) return false;

  if (SelectedRow() != row || SelectedCol() != col) SetSelected(row, col);
  // Scrolls before placeEditor runs, as the cell's rectangle depends on the scroll position.
  scrollTo(model()->index(row - 1, col - 1));
  edit_ = Open{};
  edit_.open = true;
  edit_.row = row;
  edit_.col = col;
  edit_.editor = e.editor;
  switch (e.editor) {
    case Grid_Edit::Editor::Text: {
      edit_.widget = textEditor_;
      edit_.allowed = e.allowed;
      textEditor_->setObjectName(e.editorName.isEmpty() ? QStringLiteral("txtGridEdit") : e.editorName);
      textEditor_->setAlignment(alignmentOf(col));
      // A paste or a drop is held to the same set as the typed keys.
      textRule_->setSet(e.allowed);
      textEditor_->setValidator(e.allowed.isEmpty() ? nullptr : textRule_);
      textEditor_->setText(e.text);
      break;
    }
    case Grid_Edit::Editor::List: {
      edit_.widget = listEditor_;
      edit_.needsChoice = e.needsChoice;
      listEditor_->setObjectName(e.editorName.isEmpty() ? QStringLiteral("cboGridEdit") : e.editorName);
      listEditor_->clear();
      for (int i = 0; i < e.items.size(); ++i)
        listEditor_->addItem(e.items[i], i < e.itemData.size() ? e.itemData[i] : QVariant());
      int current = e.current ? *e.current : listEditor_->findText(e.text, Qt::MatchExactly | Qt::MatchCaseSensitive);
      // An index outside the list, such as 5 among 3 items, counts as no choice.
      if (current < -1 || current >= listEditor_->count()) current = -1;
      listEditor_->setCurrentIndex(current);
      break;
    }
    case Grid_Edit::Editor::Own:
      // The window places, shows and focuses its own editor, so this case returns early; the
      // filter is added for this edit and removed in closeEdit.
      edit_.widget = e.own;
      e.own->installEventFilter(this);
      return true;
  }
  placeEditor();
  edit_.widget->show();
  edit_.widget->raise();
  edit_.widget->setFocus(Qt::OtherFocusReason);
  if (edit_.widget == textEditor_) {
    // A typed "7" arrives as 55 and counts as text. Qt::Key_F2 and Qt::Key_Return lie above 0xFFFF
    // and a double click sends 0, so those keep the cell's text and select it.
    const bool typed = key >= 32 && key <= 0xFFFF && QChar(key).isPrint();
    const QString piece = typed ? QString(QChar(key)) : QString();
    // In a number field the first character passes the same conversion as later ones; if it yields
    // nothing, the old text stays, selected.
    const auto entered = e.allowed.isEmpty() ? std::optional(piece) : ui::numEntryText(piece, e.allowed);
    if (entered && !entered->isEmpty())
      textEditor_->setText(*entered);  // typing over a cell replaces its text
    else
      textEditor_->selectAll();
  }
  return true;
}

void Grid::EndEdit() {
  // The committing test stops a commit handler that calls EndEdit from entering commit a second
  // time.
  if (!edit_.open || edit_.closing || edit_.committing) return;
  Grid_Commit c;
  c.row = edit_.row;
  c.col = edit_.col;
  QComboBox* list = nullptr;
  if (edit_.editor == Grid_Edit::Editor::Text) {
    c.value = textEditor_->text();
  } else if (edit_.editor == Grid_Edit::Editor::List) {
    list = listEditor_;
  } else if (auto* line = qobject_cast<QLineEdit*>(edit_.widget)) {
    c.value = line->text();
  } else {
    list = qobject_cast<QComboBox*>(edit_.widget);
  }
  if (list) {
    c.index = list->currentIndex();
    // The edit stays open, waiting for a choice or a cancel.
    if (edit_.needsChoice && c.index < 0) return;
    c.value = c.index >= 0 ? list->itemText(c.index) : QString();
    c.data = c.index >= 0 ? list->itemData(c.index) : QVariant();
  }
  commit(c);
}

// Does not look at the editor, so index stays -1 for the commit handler.
void Grid::EndEdit(const QString& value, const QVariant& data) {
  if (!edit_.open || edit_.closing || edit_.committing) return;
  Grid_Commit c;
  c.row = edit_.row;
  c.col = edit_.col;
  c.value = value;
  c.data = data;
  commit(c);
}

void Grid::commit(Grid_Commit& c) {
  // Copied first, because the handler may end the edit and so reset edit_.
  const int row = edit_.row;
  const int col = edit_.col;
  const QString old = CellText(row, col);
  SetCellText(row, col, c.value);
  {
    // While this holds, RemoveRow and ClearRows leave the edit open and a nested EndEdit returns
    // at once.
    FlagGuard committing(edit_.committing);
    if (onCommitEdit) onCommitEdit(c);
  }
  if (!edit_.open) return;  // the handler ended the edit itself
  // The handler may have removed the row, in which case there is no cell to restore.
  if (c.refused && validCell(row, col)) SetCellText(row, col, old);
  closeEdit(!c.refused);
}

void Grid::CancelEdit() {
  if (!edit_.open || edit_.closing) return;
  closeEdit(false);
}

void Grid::closeEdit(bool committed) {
  // A copy, since edit_ is reset before onEditEnded is raised; that handler therefore sees no open
  // edit and can start the next one.
  const Open was = edit_;
  // Moving the focus below sends FocusOut to the editor; this flag keeps the event filter and
  // CancelEdit from closing it again.
  edit_.closing = true;
  QWidget* w = was.widget;
  const QWidget* focused = QApplication::focusWidget();
  // The grid takes the focus back only from the editor. If the user has already gone to another
  // widget, the focus stays there.
  if (w && (w == focused || w->isAncestorOf(focused))) {
    focusFromEditor_ = true;
    setFocus(Qt::OtherFocusReason);
    focusFromEditor_ = false;
  }
  if (w) {
    if (was.editor == Grid_Edit::Editor::Own)
      w->removeEventFilter(this);
    else
      w->hide();
  }
  edit_ = Open{};
  if (onEditEnded) onEditEnded(was.row, was.col, committed);
}

// ---------------------------------------------------------------------------------------------
// events

bool Grid::eventFilter(QObject* watched, QEvent* event) {
  // Watches the widget of the open edit; the built-in editors keep the filter between edits, when
  // edit_ is closed and this test fails.
  if (edit_.open && watched == edit_.widget) {
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Another window or the list's own drop-down taking the focus is no move away: the
      // drop-down is a window of its own, whose list takes the focus once it shows.
      if (!edit_.closing && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
          !ownsFocus(edit_.widget))
        CancelEdit();
    } else if (event->type() == QEvent::KeyPress && edit_.editor != Grid_Edit::Editor::Own) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter is consumed even when EndEdit leaves the edit open for want of a choice.
        EndEdit();
        return true;
      }
      // Tab would move the grid's current cell under the open editor: it leaves the editor as
      // any move of the focus does.
      if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        CancelEdit();
        return true;
      }
      if (edit_.editor == Grid_Edit::Editor::Text && !edit_.allowed.isEmpty() && ui::numKeyDropped(*key, edit_.allowed))
        return true;
    }
  }
  return QTableWidget::eventFilter(watched, event);
}

void Grid::keyPressEvent(QKeyEvent* event) {
  // Raised for read-only grids too, and before the edit_.open test, so an edit started by the
  // handler is not started over.
  if (onKeyDown) onKeyDown(event->key(), event->modifiers());
  if (editable_ && !edit_.open) {
    // Without a current cell Qt gives -1, which becomes 0 and fails validCell.
    const int row = currentRow() + 1;
    const int col = currentColumn() + 1;
    int startKey = 0;
    const QString text = event->text();
    if (event->key() == Qt::Key_F2) {
      startKey = Qt::Key_F2;
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      startKey = Qt::Key_Return;
    } else if (text.size() == 1 && text.at(0).isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
      // Shift is not among the excluded modifiers, so capitals start an edit while Ctrl+C does
      // not.
      startKey = text.at(0).unicode();
    }
    if (startKey != 0 && validCell(row, col)) {
      // The key is used up even if the edit is refused; otherwise Qt's search by typed letters
      // would move the current cell.
      StartEdit(row, col, startKey);
      event->accept();
      return;
    }
  }
  QTableWidget::keyPressEvent(event);
}

void Grid::mouseReleaseEvent(QMouseEvent* event) {
  QTableWidget::mouseReleaseEvent(event);
  // The event counts from the viewport; the handler gets a point relative to the grid, comparable
  // with CellBoundary.
  if (onMouseUp) onMouseUp(event->button(), event->modifiers(), viewport()->mapTo(this, event->position().toPoint()));
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableWidget::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex at = indexAt(event->position().toPoint());
  if (at.isValid()) StartEdit(at.row() + 1, at.column() + 1, 0);
}

void Grid::focusInEvent(QFocusEvent* event) {
  {
    // On receiving focus without a current cell, Qt picks one itself, which is no choice of the
    // user's.
    Quiet q(*this);
    QTableWidget::focusInEvent(event);
  }
  // The focus coming back from the grid's own editor is no new arrival.
  if (!focusFromEditor_ && onGotFocus) onGotFocus();
}

void Grid::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) CancelEdit();
  QTableWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) fitRowHeight();
}

// Called at construction and again on a font change; a font 15 pixels high gives rows of 21.
void Grid::fitRowHeight() {
  // One line of text with a little air, as a grid of figures reads best.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void Grid::headerActionEnded() {
  // Columns may have been added or cleared between press and release, so the loop stays within
  // both the header and the snapshot.
  const int n = std::min<int>(header_->count(), static_cast<int>(headerWidths_.size()));
  bool moved = false;
  std::vector<std::pair<int, int>> resized;
  for (int i = 0; i < n; ++i) {
    // Hidden sections have size 0 and are left out, so the width they return with is not
    // overwritten.
    if (!header_->isSectionHidden(i) && header_->sectionSize(i) != headerWidths_[i]) {
      resized.emplace_back(i + 1, header_->sectionSize(i));
      columns_[i].width = header_->sectionSize(i);
    }
    // Dragging one section shifts its neighbours as well: moving the first of three to the end
    // changes three positions. One flag turns that into one report.
    if (header_->visualIndex(i) != headerOrder_[i]) moved = true;
  }
  header_->snapshot();  // a release after a double click reports nothing again
  if (quiet_ != 0) return;
  // Handlers run after the loop over the header is done, so they may change columns without
  // disturbing it.
  for (const auto& [col, width] : resized)
    if (onColumnWidthChanged) onColumnWidthChanged(col, width);
  if (moved && onColumnOrderChanged) onColumnOrderChanged();
}
