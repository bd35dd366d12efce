/*
 * A small frameless window that lets the user find a product by typing and hands its code to
 * onPick_. Load_List fills the list, Show_At places the window and gives the list the focus, and
 * the list's key and focus events come back here through hooks. Enter, Esc, a double click and
 * leaving the window all end in pick(), which done_ lets run once and which closes the window.
 * Rows of the list, texts_ and codes_ share one index.
 */
#include "refdata/cbo_prod.h"

#include "core/ui/handler.h"
#include "core/util/helpers.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <algorithm>

namespace {
const QString kModule = QStringLiteral("cboProd");
}  // namespace

// Looks for the text anywhere in a line, ignoring case, from line "from" inclusive and without
// wrapping round. An empty search matches the starting line. The step must not be 0, or a line
// that does not match would be tested for ever.
int Find_Prod_Line(const QStringList& lines, const QString& search, int from, int step) {
  const QString wanted = search.toLower();
  for (int i = from; i >= 0 && i < lines.size(); i += step)
    if (lines[i].toLower().contains(wanted)) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Prod_List_Box

void Prod_List_Box::keyPressEvent(QKeyEvent* event) {
  // The hook sees the key before the list does; when it returns true the list never gets it.
  if (onKeyPress && onKeyPress(event)) {
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void Prod_List_Box::keyReleaseEvent(QKeyEvent* event) {
  QListWidget::keyReleaseEvent(event);
  if (onKeyRelease) onKeyRelease(event);
}

void Prod_List_Box::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  if (onFocusIn) onFocusIn();
}

void Prod_List_Box::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  if (onFocusOut) onFocusOut();
}

// ---------------------------------------------------------------------------------------------
// cboProd

cboProd::cboProd(QWidget* owner, std::function<void(int32_t)> onPick)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), onPick_(std::move(onPick)) {
  setObjectName(QStringLiteral("cboProd"));
  // Closing also deletes the picker, so pick() calls onPick_ before close().
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(Twips_To_Px(3090), Twips_To_Px(1545));

  list = new Prod_List_Box(this);
  list->setObjectName(QStringLiteral("cboProd"));
  list->setGeometry(0, 0, Twips_To_Px(3085), Twips_To_Px(1230));
  list->setToolTip(QStringLiteral("Список продуктов, имеющихся в системе"));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  // One more line in the small list; a long name is found by typing, not by scrolling sideways.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  lblBuff = new QLabel(this);
  lblBuff->setObjectName(QStringLiteral("lblBuff"));
  lblBuff->setGeometry(0, Twips_To_Px(1320), Twips_To_Px(3015), Twips_To_Px(255));
  lblBuff->setAttribute(Qt::WA_TranslucentBackground);
  lblBuff->setAttribute(Qt::WA_TransparentForMouseEvents);

  list->onKeyPress = [this](QKeyEvent* e) {
    bool handled = false;
    ui::guarded(kModule, QStringLiteral("cboProd_KeyPress"), [&] { handled = keyPress(e); });
    return handled;
  };
  list->onKeyRelease = [this](QKeyEvent* e) {
    ui::guarded(kModule, QStringLiteral("cboProd_KeyUp"), [&] { keyRelease(e); });
  };
  // Each return of the focus starts a new search.
  list->onFocusIn = [this] {
    search_.clear();
    lblBuff->clear();
  };
  list->onFocusOut = [this] { ui::guarded(kModule, QStringLiteral("cboProd_LostFocus"), [this] { leave(); }); };
  connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    ui::guarded(kModule, QStringLiteral("cboProd_DblClick"), [&] { pick(list->row(item)); });
  });
}

cboProd::~cboProd() {
  // Destroying a picker that holds the focus (its product window or the program closing) moves
  // the focus out of the list once this object is gone: that is no pick.
  list->onKeyPress = nullptr;
  list->onKeyRelease = nullptr;
  list->onFocusIn = nullptr;
  list->onFocusOut = nullptr;
}

// codes_ and the rows must be rebuilt together, since pick() finds the code by row number.
void cboProd::Load_List() {
  list->clear();
  codes_.clear();
  texts_.clear();
  for (const Prod_Line& line : Prod_List()) {
    codes_.push_back(line.code);
    texts_ << line.text;
  }
  list->addItems(texts_);
  search_.clear();
  lblBuff->clear();
}

void cboProd::Show_At(const QPoint& screenPoint) {
  QPoint at = screenPoint;
  if (QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
    const QRect area = screen->availableGeometry();
    // With an area from 0 to 1919 and a width of 200, x = 1800 becomes 1719. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires, when the screen
    // is smaller than the picker.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
  }
  move(at);
  show();
  raise();
  activateWindow();
  list->setFocus(Qt::OtherFocusReason);
}

// Returns true for a key dealt with here and false for one the list should handle itself.
bool cboProd::keyPress(QKeyEvent* event) {
  const int key = event->key();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  QListWidgetItem* current = list->currentItem();
  // The list can have a current row that is not selected; Enter and the arrows go by the
  // selection.
  const bool selected = current && current->isSelected();
  switch (key) {
    case Qt::Key_Escape:
      // The first Esc only clears a typed search; with no search it picks -1, which pick() turns
      // into the first line.
      if (search_.isEmpty()) {
        pick(-1);
        return true;
      }
      search_.clear();
      search(0, 1);
      return true;
    case Qt::Key_Backspace:
      if (search_.isEmpty()) return ctrl;  // a plain Backspace is the list's own
      if (ctrl)
        search_.clear();
      else
        search_.chop(1);
      search(0, 1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // With nothing selected Enter is swallowed and the picker stays open.
      if (selected) pick(list->row(current));
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // With nothing selected yet the first arrow selects the first line.
      if (!selected && list->count() > 0) {
        list->setCurrentRow(0);
        return true;
      }
      return false;
    default:
      break;
  }
  const QString text = event->text();
  if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  // The capital first letter affects only the label, as the search ignores case: "м", "о" shows
  // "Мо".
  search_ = search_.isEmpty() ? text.toUpper() : search_ + text;
  search(0, 1);
  return true;
}

// The list has already moved one row on the key press; the release carries on from there to the
// nearest match in the same direction. With matches in rows 2 and 7, Down from 2 goes to 3 and
// then to 7. Without a further match the row stays.
void cboProd::keyRelease(QKeyEvent* event) {
  if (done_) return;
  const int row = std::max(list->currentRow(), 0);
  if (event->key() == Qt::Key_Down) search(row, 1);
  else if (event->key() == Qt::Key_Up) search(row, -1);
}

// When nothing matches, the row stays but the label still shows what was typed.
void cboProd::search(int from, int step) {
  const int found = Find_Prod_Line(texts_, search_, from, step);
  if (found >= 0) list->setCurrentRow(found);
  lblBuff->setText(search_);
}

// A negative line means the first product; with an empty list no code is handed over and the
// window just closes.
void cboProd::pick(int line) {
  if (done_) return;
  done_ = true;  // a box shown by the pick takes the focus; that is no second pick
  if (line < 0) line = codes_.empty() ? -1 : 0;
  if (line >= 0 && line < static_cast<int>(codes_.size()) && onPick_) onPick_(codes_[static_cast<std::size_t>(line)]);
  close();
}

// Leaving counts as a pick: the selected row, or the first line when none is selected. Losing the
// focus and losing activation can both lead here, and done_ drops the second.
void cboProd::leave() {
  if (done_) return;
  QListWidgetItem* current = list->currentItem();
  pick(current && current->isSelected() ? list->row(current) : -1);
}

void cboProd::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window that is not visible is left out, so its deactivation picks nothing.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
    ui::guarded(kModule, QStringLiteral("Form_Deactivate"), [this] { leave(); });
}
