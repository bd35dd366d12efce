/*
 * Fills a grid with the suppliers and lets the user add an empty one or delete one through a popup
 * menu. The constructor makes the grid and its popup, then runs three steps in order: columns,
 * menu, rows. Mouse and key events reach Show_Popup, a chosen item comes back through
 * cPPostav_Click, and the add and delete handlers change the table first and the grid second, so
 * the rows follow what was stored. Column widths and order go back to the settings as the user
 * changes them. Grid rows and columns count from 1.
 */
#include "refdata/frm_postavshiki.h"

#include "core/config/settings_store.h"
#include "core/ui/child_window.h"
#include "core/ui/grid.h"
#include "core/ui/handler.h"
#include "core/ui/sgr.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"
#include "core/util/popup.h"
#include "refdata/client_table.h"
#include "refdata/price_table.h"

#include <QLineEdit>
#include <QSettings>
#include <algorithm>

namespace {

const QString kModule = QStringLiteral("frmPostavshiki");
// Also names the settings section of the column widths, order and sort tag, so changing the text
// would leave the stored layout unread.
const QString kCaption = QStringLiteral("Поставщики");

// Popup items, by number.
constexpr int kAdd = 1, kDelete = 2;

// A style flag of the section "UserInterface"; a value that is not a truth value is the default.
bool styleFlag(const QSettings& s, const char* key, bool defaultValue) {
  // A missing key and an unreadable value both end in the default: with a default of true, neither
  // switches the flag off.
  const QVariant v = s.value(QLatin1String(key));
  return v.isValid() ? settings::truthValue(v.toString()).value_or(defaultValue) : defaultValue;
}

}  // namespace

template <typename Fn>
void frmPostavshiki::guarded(const char* procedure, Fn&& fn) {
  ui::guarded(kModule, QString::fromLatin1(procedure), std::forward<Fn>(fn));
}

frmPostavshiki::frmPostavshiki() {
  setObjectName(kModule);
  setWindowTitle(kCaption);
  ui::Design_Size(this, 4680, 3195);

  sgrPostav = new Grid(this);
  sgrPostav->setObjectName(QStringLiteral("sgrPostav"));
  sgrPostav->SetRowMode(true);
  txtEdit = new QLineEdit(this);
  txtEdit->setObjectName(QStringLiteral("txtEdit"));
  txtEdit->hide();
  setFocusProxy(sgrPostav);

  cPPostav_ = std::make_unique<Popup>(sgrPostav);
  cPPostav_->OnClick([this](int index) { guarded("cPPostav_Click", [&] { cPPostav_Click(index); }); });
  sgrPostav->onMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& at) {
    guarded("sgrPostav_MouseUp", [&] { sgrPostav_MouseUp(button, at); });
  };
  sgrPostav->onKeyDown = [this](int key, Qt::KeyboardModifiers) {
    guarded("sgrPostav_KeyDown", [&] { sgrPostav_KeyDown(key); });
  };
  // The layout the user gives the columns is kept under the keys the window reads at opening.
  sgrPostav->onColumnWidthChanged = [this](int col, int width) {
    guarded("sgrPostav_ColumnWidthChanged", [&] {
      // The hidden ID column is left out, since Form_SGR_Postav reads back only "col1" and "col2";
      // a comment column set to 260 is stored as 260 under "col2".
      if (col == colName || col == colComm) SGR_Write_Number(kCaption, QStringLiteral("col%1").arg(col), width);
    });
  };
  sgrPostav->onColumnOrderChanged = [this] {
    guarded("sgrPostav_ColumnOrderChanged", [&] {
      SGR_Write_Number(kCaption, QStringLiteral("Col1Order"), sgrPostav->ColumnOrder(colName));
      SGR_Write_Number(kCaption, QStringLiteral("Col2Order"), sgrPostav->ColumnOrder(colComm));
    });
  };

  // Columns come before rows, as Load_Data writes cells by column number.
  guarded("Form_SGR_Postav", [this] { Form_SGR_Postav(); });
  guarded("Load_Menu_Poastav", [this] { Load_Menu_Poastav(); });
  guarded("Load_Data", [this] { Load_Data(); });
}

// Defined here, where Popup is a complete type, because the unique_ptr needs its definition to
// delete it and the header only declares the class.
frmPostavshiki::~frmPostavshiki() = default;

void frmPostavshiki::Form_SGR_Postav() {
  Grid& g = *sgrPostav;
  g.SetRedraw(false);
  g.SetEditable(true);
  const auto width = [](const char* key, int defaultValue) {
    return SGR_Read_Number(kCaption, QLatin1String(key)).value_or(defaultValue);
  };
  g.AddColumn({.key = QStringLiteral("colName"), .header = QStringLiteral("Название"), .width = width("col1", 200)});
  g.AddColumn({.key = QStringLiteral("colComm"), .header = QStringLiteral("Комментарий"), .width = width("col2", 200)});
  g.AddColumn({.key = QStringLiteral("colID"), .header = QStringLiteral("ID"), .width = 50, .alignment = 2,
               .visible = false});
  {
    g.SetTag(settings::open(kCaption)->value(QStringLiteral("sgrSortCol"), QStringLiteral("1")).toString());
  }
  // Equal positions (both "1" by default) keep the order of adding: name, then comment.
  SGR_Apply_Order(g, {SGR_Read_Number(kCaption, QStringLiteral("Col1Order")).value_or(1),
                      SGR_Read_Number(kCaption, QStringLiteral("Col2Order")).value_or(1), colID});
  g.SetRedraw(true);
}

void frmPostavshiki::Load_Menu_Poastav() {
  Popup& p = *cPPostav_;
  p.SetOwner(sgrPostav);
  p.Clear();
  // itemData repeats the values of kAdd and kDelete, and the order of adding gives the same
  // numbers as indexes. Show_Popup enables by index while cPPostav_Click decides by itemData, so a
  // new item must keep both in step.
  p.AddItem(Popup_Item{.caption = QStringLiteral("&Добавить"), .itemData = 1});
  p.AddItem(Popup_Item{.caption = QStringLiteral("&Удалить"), .itemData = 2});
  auto s = settings::open(QStringLiteral("UserInterface"));
  p.SetOfficeXP(styleFlag(*s, "OfficeXpStyle", true));
  p.SetGradientHighlight(styleFlag(*s, "GradientHighlight", false));
  p.SetButtonHighlight(styleFlag(*s, "ButtonHighlight", false));
  const QVariant header = s->value(QStringLiteral("HeaderStyle"));
  p.SetHeaderStyle(header.isValid() ? settings::wholeNumber(header.toString()).value_or(1) : 1);
}

void frmPostavshiki::Load_Data() {
  const auto rows = Load_Clients();
  if (!rows || rows->empty()) return;  // a failed query has been reported by the layer
  Grid& g = *sgrPostav;
  g.ClearRows();
  for (const Client_Row& r : *rows) {
    const int row = g.AddRow();
    g.SetCell(row, colName, r.l1);
    g.SetCell(row, colComm, r.l2);
    // The text is what the column would show; the data beside it holds the number that
    // Delete_Supplier reads.
    g.SetCellText(row, colID, QString::number(r.ID));
    g.SetCellData(row, colID, r.ID);
  }
}

void frmPostavshiki::sgrPostav_MouseUp(Qt::MouseButton button, const QPoint& gridPoint) {
  if (button == Qt::RightButton) Show_Popup(gridPoint);
}

void frmPostavshiki::sgrPostav_KeyDown(int key) {
  // The context-menu key opens the popup at the grid's own place on the window.
  if (key == Qt::Key_Menu && sgrPostav->SelectedRow() > 0) Show_Popup(sgrPostav->pos());
}

void frmPostavshiki::Show_Popup(const QPoint& gridPoint) {
  cPPostav_->SetEnabled(kDelete, sgrPostav->SelectedRow() > 0);
  cPPostav_->ShowPopupMenu(gridPoint);
}

void frmPostavshiki::cPPostav_Click(int index) {
  switch (cPPostav_->ItemData(index)) {
    case kAdd:
      Add_Supplier();
      break;
    case kDelete:
      Delete_Supplier();
      break;
    default:
      break;
  }
}

void frmPostavshiki::Add_Supplier() {
  // The record is made first because the row needs the ID it returns; the name and comment cells
  // stay empty.
  const int32_t id = Client_Add();
  Grid& g = *sgrPostav;
  const int row = g.AddRow();
  g.SetCellText(row, colID, QString::number(id));
  g.SetCellData(row, colID, id);
  g.SetSelected(row, colName);
  // The model counts from 0 and the grid from 1: a new row 5 is model row 4, and colName is model
  // column 0.
  g.scrollTo(g.model()->index(row - 1, colName - 1));
}

void frmPostavshiki::Delete_Supplier() {
  Grid& g = *sgrPostav;
  const int row = g.SelectedRow();
  // Rows count from 1, so a lower number means that no supplier is selected.
  if (row < 1) return;
  const QString name = g.CellText(row, colName);
  const int32_t id = g.CellData(row, colID).toInt();
  if (id == kDefault_Supplier) {
    // Every product's default price row names it: without it, such products could not be priced.
    dlg::message(QStringLiteral("Поставщика '") + name +
                     QStringLiteral("' удалить нельзя: на него указывает строка цены, которую получает каждый новый "
                                    "продукт."),
                 dlg::Buttons::Ok, dlg::Icon::Information, kCaption);
    return;
  }
  // Counted before the question so that it can tell how many products lose a price; with no count
  // nothing is asked or deleted.
  const auto priced = Client_Priced_Products(id);
  if (!priced) return;  // reported by the layer
  QString question = QStringLiteral("Удалить поставщика '") + name + QStringLiteral("'?");
  if (*priced > 0)
    question += QStringLiteral("\rВместе с ним будут удалены его цены (продуктов: %1).").arg(*priced);
  if (dlg::message(question, dlg::Buttons::YesNo, dlg::Icon::Question, kCaption) != dlg::Answer::Yes) return;
  const Id_Write result = Client_Delete(id);  // done, or gone already: the row goes either way
  g.RemoveRow(row);
  g.SetSelected(0, 0);
  if (result == Id_Write::Gone)
    dlg::message(QStringLiteral("Поставщик '") + name + QStringLiteral("' уже удалён из базы."), dlg::Buttons::Ok,
                 dlg::Icon::Information, kCaption);
}

void frmPostavshiki::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Fit_Grid();
}

// The grid must exist by now: Qt holds back the resize event of a hidden widget until it is shown,
// after the constructor has run.
void frmPostavshiki::Fit_Grid() {
  const QSize outer = ui::Outer_Size_Twips(this);
  // An outer size of 4680 by 3195 twips gives a grid of 4380 by 2595; an outer height of 450 gives
  // -150, which max turns into 0.
  const int width = outer.width() - 300;
  const int height = outer.height() - 600;
  sgrPostav->setGeometry(Twips_To_Px(100), Twips_To_Px(100), std::max(0, Twips_To_Px(width)),
                         std::max(0, Twips_To_Px(height)));
}
