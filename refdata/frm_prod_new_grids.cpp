// The three grids of the product window: supplier prices, markup rules per sale point and
// processing losses, with their in-place editors, popups, keys and stored widths. What they
// read and write lives in supplier_prices, markup_rules and loss_variants.
#include "core/pricing/pricing.h"
#include "core/ui/grid.h"
#include "core/ui/handler.h"
#include "core/ui/popup_style.h"
#include "core/ui/sgr.h"
#include "core/util/dialogs.h"
#include "core/util/numtext.h"
#include "core/util/popup.h"
#include "refdata/frm_prod_new.h"

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>

namespace {

// The column widths are written and read back under this text, so a changed caption no longer
// finds the widths already stored.
const QString kCaption = QStringLiteral("Продукты");
const QString kModule = QStringLiteral("frmProdNew");

template <typename Fn>
void guarded(const QString& procedure, Fn&& fn) {
  ui::guarded(kModule, procedure, std::forward<Fn>(fn));
}

// Price grid columns.
enum { kSupplier = 1, kKol = 2, kPrice = 3, kNac = 4, kDate = 5, kIdSel = 6, kRowId = 7, kUnit = 8 };
// Markup grid columns.
enum { kPoint = 1, kMarkup = 2, kSalePrice = 3 };
// Loss grid columns.
enum { kMehName = 1, kMehValue = 2 };

// Blank gives empty text and a number is rounded to two decimals. Text that does not read as a
// number is shown as it stands, so one odd value does not stop the filling of a grid.
QString money(const Variant& value) {
  if (value.isBlank()) return QString();
  try {
    return rus::format(value.toNumber(), QStringLiteral("0.00"));
  } catch (const VtError&) {
    return value.toText();
  }
}

bool isDeleteKey(int key) { return key == Qt::Key_Delete || key == Qt::Key_Backspace; }

// Enter on a text editor left as it opened: the text is the stored value rounded for the cell,
// so writing it back would change the stored figure.
bool untouched(const Grid& g, const Grid_Commit& c, const QString& shown) {
  // The cast gives null for a list editor, so a list choice always counts as an entry. A stored
  // 33.3333 opens as 33.33: plain Enter leaves it alone, but typing 33.33 again sets the modified
  // flag and the rounded figure is then stored.
  const auto* editor = qobject_cast<const QLineEdit*>(g.EditorWidget());
  return editor && !editor->isModified() && c.value == shown;
}

}  // namespace

// Sets up the columns of all three grids from one table. The order of a grid's lines in it must
// match the column enums above, because the rest of the code addresses cells by those numbers.
void frmProdNew::Form_SGR() {
  struct Column {
    Grid* grid;
    const char* key;
    QString header;
    const char* widthKey;
    int width;
    bool visible;
  };
  const Column columns[] = {
      {sgrPrice, "pro01", QStringLiteral("Поставщик"), "col1", 200, true},
      {sgrPrice, "kol01", QStringLiteral("Количество"), "col2", 50, true},
      {sgrPrice, "prc01", QStringLiteral("Цена за 1 ед."), "col3", 50, true},
      {sgrPrice, "nac01", QStringLiteral("Наценка, %"), "col4", 50, true},
      {sgrPrice, "dat01", QStringLiteral("Дата поступления"), "col5", 50, true},
      {sgrPrice, "kod01", QStringLiteral("Код продукта"), "col6", 50, false},
      {sgrPrice, "idd01", QStringLiteral("Код строки"), "col7", 50, false},
      {sgrPrice, "edi01", QStringLiteral("Ед.изм."), "col8", 50, true},
      {sgrMeh, "nam01", QStringLiteral("Обработка"), "pcl1", 150, true},
      {sgrMeh, "pot01", Meh_Header(Meh_Retention_Form()), "pcl2", 50, true},
      {sgrNac, "nam01", QStringLiteral("Место реализации"), "ncl1", 150, true},
      {sgrNac, "nac01", QStringLiteral("Наценка, %"), "ncl2", 50, true},
      {sgrNac, "prc01", QStringLiteral("Цена"), "ncl3", 50, true},
  };
  // The old columns go first, so a second call does not double them. Redraw stays off until all
  // the columns are in place.
  for (Grid* g : {sgrPrice, sgrMeh, sgrNac}) {
    g->SetRedraw(false);
    g->ClearColumns();
    g->SetEditable(true);
  }
  for (const Column& c : columns) {
    Grid_Column col;
    col.key = QString::fromLatin1(c.key);
    col.header = c.header;
    // The width key must equal the prefix and column number that Wire_Grids writes, such as "ncl"
    // and 3 for "ncl3"; the width in the table serves as the default.
    col.width = SGR_Read_Width(kCaption, QString::fromLatin1(c.widthKey), c.width);
    col.alignment = 2;
    col.visible = c.visible;
    c.grid->AddColumn(col);
  }
  for (Grid* g : {sgrPrice, sgrMeh, sgrNac}) g->SetRedraw(true);
}

// Connects the grids' events to the methods below. The handlers outlive this call, so they capture
// names and pointers by value; a grid needs its objectName before this runs, since it is read once
// here.
void frmProdNew::Wire_Grids() {
  const auto common = [this](Grid* g, const char* widthPrefix) {
    const QString name = g->objectName();
    g->onGotFocus = [this, g, name] {
      guarded(name + QStringLiteral("_GotFocus"), [g] {
        // Row 0 means that nothing is selected, and the delete methods do nothing then. Entering a
        // filled grid therefore selects its first cell.
        if (g->Rows() > 0 && g->SelectedRow() == 0) g->SetSelected(1, 1);
      });
    };
    const QString prefix = QString::fromLatin1(widthPrefix);
    g->onColumnWidthChanged = [this, name, prefix](int col, int width) {
      guarded(name + QStringLiteral("_ColumnWidthChanged"),
              [&] { SGR_Write_Number(kCaption, prefix + QString::number(col), width); });
    };
  };
  common(sgrPrice, "col");
  common(sgrNac, "ncl");
  common(sgrMeh, "pcl");

  // Each grid's own handlers, each behind the boundary under the handler's name.
  using Request = void (frmProdNew::*)(Grid_Edit&);
  using Commit = void (frmProdNew::*)(Grid_Commit&);
  const auto editing = [this](Grid* g, Request request, Commit commit) {
    const QString name = g->objectName();
    g->onRequestEdit = [this, name, request](Grid_Edit& e) {
      guarded(name + QStringLiteral("_RequestEdit"), [&] { (this->*request)(e); });
    };
    g->onCommitEdit = [this, name, commit](Grid_Commit& c) {
      // An exception in the commit skips the assignment below, so the flag tells a completed call
      // from one that was cut short. A commit that completes decides about c.refused itself.
      bool finished = false;
      guarded(name + QStringLiteral("_CommitEdit"), [&] {
        (this->*commit)(c);
        finished = true;
      });
      if (!finished) c.refused = true;  // a write that failed on its way did not land
    };
  };
  using Key = void (frmProdNew::*)(int);
  using Menu = void (frmProdNew::*)(const QPoint&);
  const auto popupAndKeys = [this](Grid* g, Key keyDown, Menu popup) {
    const QString name = g->objectName();
    g->onKeyDown = [this, name, keyDown](int key, Qt::KeyboardModifiers) {
      guarded(name + QStringLiteral("_KeyDown"), [&] { (this->*keyDown)(key); });
    };
    g->onMouseUp = [this, name, popup](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& at) {
      if (button == Qt::RightButton) guarded(name + QStringLiteral("_MouseUp"), [&] { (this->*popup)(at); });
    };
  };
  editing(sgrPrice, &frmProdNew::sgrPrice_RequestEdit, &frmProdNew::sgrPrice_CommitEdit);
  editing(sgrNac, &frmProdNew::sgrNac_RequestEdit, &frmProdNew::sgrNac_CommitEdit);
  editing(sgrMeh, &frmProdNew::sgrMeh_RequestEdit, &frmProdNew::sgrMeh_CommitEdit);
  popupAndKeys(sgrNac, &frmProdNew::sgrNac_KeyDown, &frmProdNew::sgrNac_Popup);
  popupAndKeys(sgrMeh, &frmProdNew::sgrMeh_KeyDown, &frmProdNew::sgrMeh_Popup);
  // The base price comes from the selected supplier line, so another selection changes the sale
  // prices in the markup grid.
  sgrPrice->onSelectionChange = [this] {
    guarded(QStringLiteral("sgrPrice_SelectionChange"), [this] { Show_Nac(Show_Kod_Act_Prod()); });
  };
  sgrNac->onColumnOrderChanged = [this] {
    guarded(QStringLiteral("sgrNac_ColumnOrderChanged"), [this] { Save_Col_Order(*sgrNac); });
  };
}

// Row n of a grid shows element n - 1 of its vector, so rows and vectors are emptied together.
// Rows left without their lines would lead edits to the wrong element or to none.
void frmProdNew::Clear_Grids() {
  for (Grid* g : {sgrPrice, sgrNac, sgrMeh}) g->ClearRows();
  priceLines_.clear();
  nacLines_.clear();
  meh_ = {};
}

// ---------------------------------------------------------------------------------------------
// supplier prices

void frmProdNew::Show_Price(int32_t lngKod) {
  // Grid and vector are emptied before the read, so a read that yields nothing leaves both empty
  // and not with the lines of the product shown before.
  sgrPrice->ClearRows();
  priceLines_.clear();
  if (auto lines = Price_Lines(lngKod)) priceLines_ = std::move(*lines);
  for (std::size_t i = 0; i < priceLines_.size(); ++i) {
    const int row = sgrPrice->AddRow();
    for (int col = kSupplier; col <= kUnit; ++col) Show_Price_Cell(row, col);
  }
  if (sgrPrice->Rows() > 0) sgrPrice->SetSelected(1, 1);
  // Runs last because the markup grid depends on priceLines_ and on the selected supplier row, and
  // shows nothing while there are no supplier lines.
  Show_Nac(lngKod);
}

// The one source of a cell's text, used both to fill the grid and to recognise an untouched
// editor; a format changed in only one of the two places would break that comparison. Rows count
// from 1, so row 3 is priceLines_[2], and a row outside the vector gives empty text.
QString frmProdNew::Price_Cell_Text(int row, int col) const {
  if (row < 1 || row > static_cast<int>(priceLines_.size())) return QString();
  const Price_Line& l = priceLines_[static_cast<std::size_t>(row - 1)];
  switch (col) {
    case kSupplier: return l.supplier;
    case kKol: return l.Kol.toText();
    case kPrice: return money(l.Price);
    case kNac: return money(l.Nac);
    case kDate: return l.Date.toText();
    case kIdSel: return QString::number(l.ID_Sel);
    case kRowId: return QString::number(l.ID);
    case kUnit: return l.unit;
    default: return QString();
  }
}

void frmProdNew::Show_Price_Cell(int row, int col) {
  if (row < 1 || row > static_cast<int>(priceLines_.size())) return;
  sgrPrice->SetCellText(row, col, Price_Cell_Text(row, col));
}

// Decides which editor a cell opens. Price and markup take digits and a comma but no minus, unlike
// the markup rules in sgrNac_RequestEdit.
void frmProdNew::sgrPrice_RequestEdit(Grid_Edit& e) {
  if (e.row > static_cast<int>(priceLines_.size())) {
    e.cancel = true;
    return;
  }
  if (e.col == kPrice || e.col == kNac) {
    e.editorName = QStringLiteral("txtEditPrice");
    e.allowed = QStringLiteral("0123456789,");
    return;
  }
  if (e.col == kUnit) {
    e.editor = Grid_Edit::Editor::List;
    e.editorName = QStringLiteral("cboEDI");
    // Names and IDs are added in step, so the position chosen in the list finds both the text
    // shown and the ID to store.
    for (const Unit_Row& u : Load_Units()) {
      e.items << u.Pref;
      e.itemData << u.ID;
    }
    return;
  }
  // Quantity, receipt date and supplier are not edited here.
  e.cancel = true;
}

// Stores first and changes the line in memory only after the store succeeded, so a refused entry
// leaves priceLines_ as it was.
void frmProdNew::sgrPrice_CommitEdit(Grid_Commit& c) {
  if (c.row > static_cast<int>(priceLines_.size())) return;
  Price_Line& line = priceLines_[static_cast<std::size_t>(c.row - 1)];
  const int32_t code = Show_Kod_Act_Prod();
  if (c.col == kPrice || c.col == kNac) {
    if (untouched(*sgrPrice, c, Price_Cell_Text(c.row, c.col))) return;
    const auto stored =
        Price_Save_Typed(code, line.ID, c.col == kPrice ? QStringLiteral("Price") : QStringLiteral("Nac"), c.value);
    // The save returns the number it kept. That number goes into the line, so the line does not
    // depend on how the text was typed.
    if (!stored) {
      c.refused = true;
      return;
    }
    (c.col == kPrice ? line.Price : line.Nac) = Variant(*stored);
  } else if (c.col == kUnit) {
    // A negative index means that no list item was chosen, and the save is then given no unit.
    const std::optional<int32_t> unit = c.index >= 0 ? std::optional<int32_t>(c.data.toInt()) : std::nullopt;
    if (!Price_Save_Unit(code, line.ID, unit)) {
      c.refused = true;
      return;
    }
    line.EdI = *unit;
    line.unit = c.value;
  } else {
    return;
  }
  // The sale prices rest on the supplier line, so they are worked out again after each stored
  // change.
  Show_Nac(code);
}

// Takes the base price from the selected supplier line, or from the first one while none is
// selected. Without any line the supplier ID passed on is 0.
double frmProdNew::Base_Price() const {
  int row = sgrPrice->SelectedRow();
  if (row == 0 && !priceLines_.empty()) row = 1;
  const int32_t idSel = row > 0 && row <= static_cast<int>(priceLines_.size())
                            ? priceLines_[static_cast<std::size_t>(row - 1)].ID_Sel
                            : 0;
  return Nac_Base_Price(idSel, Show_Kod_Act_Prod());
}

// ---------------------------------------------------------------------------------------------
// markup rules

void frmProdNew::Show_Nac(int32_t lngKod) {
  // Kept in a member because Nac_Cell_Text needs the same base later, when it checks whether a
  // sale price was touched. The selection is read next, before ClearRows removes the rows it
  // refers to.
  nacBase_ = Base_Price();
  const int selRow = sgrNac->SelectedRow();
  const int selCol = sgrNac->SelectedCol();
  sgrNac->ClearRows();
  nacLines_.clear();
  // Without a supplier line there is no base price, and no sale price to show.
  if (priceLines_.empty()) return;
  auto lines = Nac_Lines(lngKod);
  if (!lines || lines->empty()) return;
  nacLines_ = std::move(*lines);
  for (std::size_t i = 0; i < nacLines_.size(); ++i) {
    const int row = sgrNac->AddRow();
    for (int col = kPoint; col <= kSalePrice; ++col) Show_Nac_Cell(row, col);
  }
  // Restored only if the row still exists: after the last of five rows is deleted, row 5 is beyond
  // the four that remain and is not selected again.
  if (selRow > 0 && selCol > 0 && selRow <= sgrNac->Rows()) sgrNac->SetSelected(selRow, selCol);
}

// The sale price is not kept in the line; it is worked out here from nacBase_ and the line's
// markup, so nacBase_ must be current before any cell is shown.
QString frmProdNew::Nac_Cell_Text(int row, int col) const {
  if (row < 1 || row > static_cast<int>(nacLines_.size())) return QString();
  const Nac_Line& l = nacLines_[static_cast<std::size_t>(row - 1)];
  switch (col) {
    case kPoint: return l.name;
    case kMarkup: return money(l.Nac);
    case kSalePrice:
      // A line whose sale point was not chosen yet has no price.
      return l.ID_Real > 0 ? money(Variant(Nac_Sale_Price(nacBase_, l.Nac))) : QString();
    default: return QString();
  }
}

void frmProdNew::Show_Nac_Cell(int row, int col) {
  if (row < 1 || row > static_cast<int>(nacLines_.size())) return;
  sgrNac->SetCellText(row, col, Nac_Cell_Text(row, col));
}

// Adds an empty line for the user to complete. The number of sale points caps the number of lines,
// and lines still without a sale point count too.
void frmProdNew::Nac_Add() {
  if (priceLines_.empty()) return;  // its rule could not be shown
  const auto count = Nac_Point_Count();
  if (!count) return;
  if (sgrNac->Rows() >= *count) {
    dlg::message(QStringLiteral("Все точки реализации уже использованы"));
    return;
  }
  // Nothing is written: the rule comes into being when its sale point is chosen.
  const int row = sgrNac->AddRow();
  // The vector grows with the grid, so the edit handlers find a line behind the new row. The
  // selection then goes to the sale point column, where the choice has to be made.
  nacLines_.push_back({});
  sgrNac->SetSelected(row, kPoint);
  sgrNac->setFocus(Qt::OtherFocusReason);
}

void frmProdNew::Nac_Del() {
  const int row = sgrNac->SelectedRow();
  if (sgrNac->Rows() == 0 || row == 0 || row > static_cast<int>(nacLines_.size())) return;
  const int32_t code = Show_Kod_Act_Prod();
  // A line whose sale point was never chosen stays until the grid is filled again.
  if (!Nac_Delete(code, nacLines_[static_cast<std::size_t>(row - 1)].ID)) return;
  // The refill takes the rules from the table, so other lines that were added but have no sale
  // point yet vanish with it.
  Show_Nac(code);
}

// Markup and sale price open a text editor that also takes a minus sign. The sale point opens a
// list, which is built from the points read at that moment.
void frmProdNew::sgrNac_RequestEdit(Grid_Edit& e) {
  if (e.row > static_cast<int>(nacLines_.size())) {
    e.cancel = true;
    return;
  }
  const Nac_Line& line = nacLines_[static_cast<std::size_t>(e.row - 1)];
  if (e.col == kMarkup || e.col == kSalePrice) {
    e.editorName = QStringLiteral("txtEdit");
    e.allowed = QStringLiteral("-0123456789,");
    return;
  }
  if (e.col != kPoint) {
    e.cancel = true;
    return;
  }
  const auto free = Nac_Free_Points(Show_Kod_Act_Prod());
  // With no point to change to, the cell does not open, even if the line already has a sale point
  // of its own.
  if (!free || free->empty()) {
    e.cancel = true;
    return;
  }
  e.editor = Grid_Edit::Editor::List;
  e.editorName = QStringLiteral("cboEdit");
  e.needsChoice = true;
  // A line without a sale point opens with nothing chosen; only a line that has one gets a
  // preselected entry below.
  e.current = -1;
  for (const Real_Point& p : *free) {
    e.items << p.l1.toText();
    e.itemData << p.ID;
  }
  if (line.ID_Real > 0) {
    // The line's own sale point comes last and is chosen first.
    if (const auto own = Nac_Point(line.ID_Real)) {
      e.items << own->l1.toText();
      e.itemData << own->ID;
      // With three free points the line's own one is the fourth item, so the index is 4 - 1 = 3.
      e.current = static_cast<int>(e.items.size()) - 1;
    } else {
      dlg::message(QStringLiteral("Не обнаружена текущая точка реализации"));
    }
  }
}

void frmProdNew::sgrNac_CommitEdit(Grid_Commit& c) {
  if (c.row > static_cast<int>(nacLines_.size())) return;
  // A copy, which stays valid when Show_Nac rebuilds nacLines_ further down.
  const Nac_Line line = nacLines_[static_cast<std::size_t>(c.row - 1)];
  const int32_t code = Show_Kod_Act_Prod();
  if (c.col == kPoint) {
    if (c.index < 0) return;
    Nac_Save_Point(code, line.ID, c.data.toInt());
    // Filling the grid again replaces the empty line with the stored rule, including its ID and
    // sale price.
    Show_Nac(code);
    return;
  }
  if (c.col != kMarkup && c.col != kSalePrice) return;
  if (untouched(*sgrNac, c, Nac_Cell_Text(c.row, c.col))) return;
  // The flag tells the save whether the typed figure is a sale price or a markup. The base price
  // goes along because a sale price can be turned into a markup only against it.
  if (Nac_Save_Typed(code, line, c.value, c.col == kSalePrice, Base_Price()))
    Show_Nac(code);
  else
    c.refused = true;
}

// The delete keys go straight to Nac_Del without a question; the question is asked in cPNac_Click,
// on the way through the menu.
void frmProdNew::sgrNac_KeyDown(int key) {
  if (isDeleteKey(key))
    Nac_Del();
  else if (key == Qt::Key_Menu)
    sgrNac_Popup(sgrNac->pos());
}

void frmProdNew::sgrNac_Popup(const QPoint& at) {
  // Adding needs a supplier line, as Nac_Add does, and deleting needs a selected rule. The numbers
  // are the items' positions in the menu, from 1.
  cPNac_->SetEnabled(1, !priceLines_.empty());
  cPNac_->SetEnabled(2, sgrNac->Rows() > 0 && sgrNac->SelectedRow() > 0);
  cPNac_->ShowPopupMenu(at);
}

// The order of the AddItem calls gives the numbers used in sgrNac_Popup and cPNac_Click, so a new
// item belongs at the end or all three must change. This must run before the popup is first shown,
// which uses cPNac_ without a check.
void frmProdNew::Load_Menu_Nac() {
  cPNac_ = std::make_unique<Popup>(sgrNac);
  cPNac_->Clear();
  cPNac_->AddItem(QStringLiteral("&Добавить"));
  cPNac_->AddItem(QStringLiteral("&Удалить"));
  Popup_Load_Style(*cPNac_, kCaption);
  cPNac_->OnClick([this](int index) { guarded(QStringLiteral("cPNac_Click"), [&] { cPNac_Click(index); }); });
}

void frmProdNew::cPNac_Click(int index) {
  if (index == 1) {
    Nac_Add();
  } else if (index == 2) {
    const int row = sgrNac->SelectedRow();
    if (row == 0) return;
    if (dlg::message(QStringLiteral("Удалить правило реализации для '") + sgrNac->CellText(row, kPoint) +
                         QStringLiteral("' ?"),
                     dlg::Buttons::YesNo, dlg::Icon::Question) == dlg::Answer::Yes)
      Nac_Del();
  } else {
    dlg::message(QStringLiteral("Для данной функции нет ассоциаций"));
  }
}

// ---------------------------------------------------------------------------------------------
// processing losses

void frmProdNew::Show_Meh() {
  sgrMeh->ClearRows();
  meh_ = {};
  // The form is read each time, and the header follows it, so values never stand under the
  // other form's header.
  mehRetention_ = Meh_Retention_Form();
  sgrMeh->SetColumnHeader(kMehValue, Meh_Header(mehRetention_));
  const auto rows = Meh_Read(Show_Kod_Act_Prod());
  // After a failed read the grid stays empty and meh_ is already reset, so no row of the former
  // product can be edited.
  if (!rows) return;
  meh_ = *rows;
  for (std::size_t i = 0; i < meh_.rows.size(); ++i) {
    const int row = sgrMeh->AddRow();
    Show_Meh_Cell(row, kMehName);
    Show_Meh_Cell(row, kMehValue);
  }
}

// The stored value is a retention, and mehRetention_ decides how it is shown. A stored 80 appears
// as 80 in the retention form and as 100 / 80 * 100 = 125 in the other one.
QString frmProdNew::Meh_Cell_Text(int row, int col) const {
  if (row < 1 || row > static_cast<int>(meh_.rows.size())) return QString();
  const Meh_Row& r = meh_.rows[static_cast<std::size_t>(row - 1)];
  if (col == kMehName) return r.name;
  if (col == kMehValue) return Meh_Display(r.value, mehRetention_);
  return QString();
}

void frmProdNew::Show_Meh_Cell(int row, int col) {
  if (row < 1 || row > static_cast<int>(meh_.rows.size())) return;
  sgrMeh->SetCellText(row, col, Meh_Cell_Text(row, col));
}

void frmProdNew::sgrMeh_RequestEdit(Grid_Edit& e) {
  if (e.row > static_cast<int>(meh_.rows.size()) ||
      (e.col == kMehName && (meh_.seasonal || meh_.standardOnly()))) {
    e.cancel = true;  // month names and the standard row's name are fixed
    return;
  }
  e.editorName = QStringLiteral("txtEdit2");
  // The name column gets no list of allowed characters, so a name is free text; a value takes
  // digits and a comma.
  if (e.col == kMehValue) e.allowed = QStringLiteral("0123456789,");
}

void frmProdNew::sgrMeh_CommitEdit(Grid_Commit& c) {
  if (c.row > static_cast<int>(meh_.rows.size())) return;
  Meh_Row& row = meh_.rows[static_cast<std::size_t>(c.row - 1)];
  const int32_t code = Show_Kod_Act_Prod();
  // An unknown column keeps this result and is refused. Done changes the row in memory, Refused is
  // passed to the grid, and Missing means that the product's record was not found.
  Meh_Result result = Meh_Result::Refused;
  if (c.col == kMehName) {
    // The slot is passed and not the row number, because unused slots are not shown: with slots 1
    // and 3 in use, row 2 is slot 3.
    result = Meh_Save_Name(code, row.slot, c.value);
    if (result == Meh_Result::Done) row.name = c.value;
  } else if (c.col == kMehValue) {
    if (untouched(*sgrMeh, c, Meh_Cell_Text(c.row, c.col))) return;
    // The entry is read in the form whose header the user sees, not in a setting changed since the
    // grid was filled.
    result = Meh_Save_Value(code, row.slot, c.value, mehRetention_);
    // The row keeps the retention, not the typed figure: 125 typed as a yield becomes 100 / 125 *
    // 100 = 80. Done implies that the same conversion has already succeeded in Meh_Save_Value, so
    // there is a value to take.
    if (result == Meh_Result::Done) row.value = Variant(*Meh_Typed(c.value, mehRetention_));
  }
  if (result == Meh_Result::Refused) c.refused = true;
  if (result == Meh_Result::Missing) Product_Gone();
}

void frmProdNew::sgrMeh_KeyDown(int key) {
  if (isDeleteKey(key)) {
    // The rows of a seasonal product are months, which cannot be removed one by one.
    if (!meh_.seasonal) Del_Meh_Obr();
  } else if (key == Qt::Key_Menu) {
    sgrMeh_Popup(sgrMeh->pos());
  }
}

void frmProdNew::sgrMeh_Popup(const QPoint& at) {
  if (meh_.seasonal) return;
  // While only the standard row exists there is no named variant to delete or to make the default,
  // so adding is all that is left.
  const bool variants = !meh_.standardOnly();
  cPMeh_->SetEnabled(2, variants);
  cPMeh_->SetEnabled(3, variants);
  cPMeh_->ShowPopupMenu(at);
}

// Here too the order of the items gives the numbers 1 to 3 used by sgrMeh_Popup and cPMeh_Click.
void frmProdNew::Load_Menu_Meh() {
  cPMeh_ = std::make_unique<Popup>(sgrMeh);
  cPMeh_->Clear();
  cPMeh_->AddItem(QStringLiteral("&Добавить"), QStringLiteral("Добавление механической обработки"));
  cPMeh_->AddItem(QStringLiteral("&Удалить"), QStringLiteral("Удаление механической обработки"));
  cPMeh_->AddItem(QStringLiteral("&По-умолчанию"), QStringLiteral("Установка механической обработки по-умолчанию"));
  Popup_Load_Style(*cPMeh_, kCaption);
  cPMeh_->OnClick([this](int index) { guarded(QStringLiteral("cPMeh_Click"), [&] { cPMeh_Click(index); }); });
}

void frmProdNew::cPMeh_Click(int index) {
  switch (index) {
    // Returns at once because Meh_Obr_Add sets the focus itself, after selecting the new row.
    case 1: Meh_Obr_Add(); return;
    case 2: Del_Meh_Obr(); break;
    case 3: Def_Meh_Obr(); break;
    default: dlg::message(QStringLiteral("Для данной функции нет ассоциаций")); break;
  }
  sgrMeh->setFocus(Qt::OtherFocusReason);
}

// Reduces the three results to whether the caller may go on. A refusal only gives false here,
// since its message, if it has one, was shown when the write was refused.
bool frmProdNew::Meh_Done(Meh_Result result) {
  if (result == Meh_Result::Missing) Product_Gone();
  return result == Meh_Result::Done;
}

void frmProdNew::Meh_Obr_Add() {
  int slot = 0;
  if (!Meh_Done(Meh_Add(Show_Kod_Act_Prod(), &slot))) return;
  Show_Meh();
  // The new row is found by its slot, as row and slot numbers can differ. The first add to a
  // standard-only product makes two variants, the old value in slot 1 and the new one in slot 2,
  // and row 2 is selected.
  for (std::size_t i = 0; i < meh_.rows.size(); ++i)
    if (meh_.rows[i].slot == slot) sgrMeh->SetSelected(static_cast<int>(i) + 1, kMehName);
  sgrMeh->setFocus(Qt::OtherFocusReason);
}

void frmProdNew::Del_Meh_Obr() {
  const int row = sgrMeh->SelectedRow();
  if (row == 0 || row > static_cast<int>(meh_.rows.size())) return;
  const int col = sgrMeh->SelectedCol();
  if (!Meh_Done(Meh_Delete(Show_Kod_Act_Prod(), meh_.rows[static_cast<std::size_t>(row - 1)].slot))) return;
  // Deleting row 2 of 2 folds the other variant into the standard row; one row comes back, and the
  // selection moves to min(2, 1) = 1.
  Show_Meh();
  // The selection stays where it was, so the next delete needs no new choice.
  sgrMeh->SetSelected(std::min(row, sgrMeh->Rows()), col);
  sgrMeh->setFocus(Qt::OtherFocusReason);
}

void frmProdNew::Def_Meh_Obr() {
  const int row = sgrMeh->SelectedRow();
  if (row == 0 || row > static_cast<int>(meh_.rows.size())) return;
  // Copies the variant's value into the product's standard value. The named rows do not change, so
  // the grid is not filled again.
  Meh_Done(Meh_Make_Default(Show_Kod_Act_Prod(), meh_.rows[static_cast<std::size_t>(row - 1)].slot));
}
