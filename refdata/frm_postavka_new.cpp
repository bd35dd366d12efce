/*
 * Builds the window of a delivery note from fixed places in twips: heading fields above, a grid of
 * lines below. The constructor makes the controls, corrects their places for the real label
 * widths, and only then adds the grid's columns. From there the window's events take over: the
 * first show restores the placement, and each resize fits the grid to the space left. A column
 * width goes to the settings as soon as it changes and comes back when the columns are next built.
 */
#include "refdata/frm_postavka_new.h"

#include "core/ui/grid.h"
#include "core/ui/handler.h"
#include "core/ui/sgr.h"
#include "core/ui/window_placement.h"
#include "core/util/helpers.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

const QString kModule = QStringLiteral("frmPostavkaNew");
// Besides being the title, this text is the name the column widths are stored under, so changing
// it would leave widths stored earlier unread.
const QString kCaption = QStringLiteral("Поставка продуктов");

constexpr int kGridLeft = 120, kGridTop = 960;

// A control at a place in twips, with a size in twips.
void place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(Twips_To_Px(left), Twips_To_Px(top), Twips_To_Px(width), Twips_To_Px(height));
}

// Labels size themselves to their text, as the fields beside them leave room for.
QLabel* label(QWidget* parent, const char* name, const char* text, int left, int top) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(QLatin1String(name));
  l->move(Twips_To_Px(left), Twips_To_Px(top));
  // The size has to be settled here, because the constructor measures Label1 and Label2 by their
  // right edges.
  l->adjustSize();
  return l;
}

// Column 1 gives "ncl1". Writing and reading both take the key from here, so they can't drift
// apart.
QString widthKey(int col) { return QStringLiteral("ncl") + QString::number(col); }

}  // namespace

frmPostavkaNew::frmPostavkaNew(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(kModule);
  setWindowTitle(kCaption);
  placement_ = new Window_Placement(this, kCaption, {.writesState = true, .readsState = false});

  Label1 = label(this, "Label1", "Накладная №", 120, 120);
  txtNumNak = new QLineEdit(this);
  txtNumNak->setObjectName(QStringLiteral("txtNumNak"));
  // The number can't be typed; the sub-number after the slash can.
  txtNumNak->setEnabled(false);
  txtNumNak->setAlignment(Qt::AlignCenter);
  place(txtNumNak, 1200, 120, 555, 315);
  Label5 = label(this, "Label5", "/", 1815, 165);
  txtSubNumNak = new QLineEdit(this);
  txtSubNumNak->setObjectName(QStringLiteral("txtSubNumNak"));
  place(txtSubNumNak, 1920, 120, 1095, 315);
  Label3 = label(this, "Label3", "от", 3120, 120);
  dtpDate = new QDateEdit(QDate::currentDate(), this);
  dtpDate->setObjectName(QStringLiteral("dtpDate"));
  dtpDate->setCalendarPopup(true);
  dtpDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  place(dtpDate, 3360, 120, 1695, 315);

  Label2 = label(this, "Label2", "Поставщик", 120, 480);
  cboSeller = new QComboBox(this);
  cboSeller->setObjectName(QStringLiteral("cboSeller"));
  cboSeller->setEditable(true);
  cboSeller->setEditText(QStringLiteral("Combo1"));
  place(cboSeller, 1200, 480, 3855, 315);

  Label4 = label(this, "Label4", "Накладная", 120, 720);
  // The places were laid out for a smaller font: where a label is wider than the room before its
  // field, the fields of its rows move right so that no text hides under them.
  const int room = std::max(Label1->geometry().right(), Label2->geometry().right()) + 5 - txtNumNak->x();
  // With the wider label ending at pixel 100 and txtNumNak starting at 80, room is 100 + 5 - 80 =
  // 25, and all six fields move by 25, keeping their gaps.
  if (room > 0)
    for (QWidget* w : std::initializer_list<QWidget*>{txtNumNak, Label5, txtSubNumNak, Label3, dtpDate, cboSeller})
      w->move(w->x() + room, w->y());
  sgrNakl = new Grid(this);
  sgrNakl->setObjectName(QStringLiteral("sgrNakl"));
  sgrNakl->SetEditable(true);
  sgrNakl->move(Twips_To_Px(kGridLeft), Twips_To_Px(kGridTop));
  sgrNakl->onColumnWidthChanged = [](int col, int width) {
    ui::guarded(kModule, QStringLiteral("sgrNakl_ColumnWidthChanged"),
                [&] { SGR_Write_Number(kCaption, widthKey(col), width); });
  };

  // The guard lives as long as this lambda, so Form_Loading covers just the adding of the columns.
  ui::guarded(kModule, QStringLiteral("Form_Load"), [this] {
    FlagGuard loading(Form_Loading);
    Build_Columns();
  });
}

void frmPostavkaNew::Build_Columns() {
  struct Column {
    const char* key;
    const char* header;
    int width;
  };
  const Column columns[] = {
      {"pro01", "Продукт", 200}, {"prc01", "Цена за 1 ед.", 50}, {"kol01", "Количество", 50}, {"nac01", "Наценка, %", 50}};
  // Columns count from 1 in the order of this table, and the stored widths go by that number: a
  // column put in the middle would take over its neighbour's width.
  int col = 0;
  for (const Column& c : columns) {
    ++col;
    sgrNakl->AddColumn({.key = QLatin1String(c.key), .header = QString::fromUtf8(c.header),
                        .width = SGR_Read_Number(kCaption, widthKey(col)).value_or(c.width), .alignment = 2});
  }
}

void frmPostavkaNew::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The placement needs the window's frame, which exists from the first show.
  if (!placement_->Applied()) ui::guarded(kModule, QStringLiteral("Form_Load"), [this] { placement_->Apply(); });
}

void frmPostavkaNew::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Fit_Grid();
}

void frmPostavkaNew::Fit_Grid() {
  // The lines fill the window below the heading fields.
  const int width = Px_To_Twips(this->width()) - 2 * kGridLeft;
  // The left margin serves as the right and bottom margin too: a content of 9000 by 6000 twips
  // gives a grid of 8760 by 4920.
  const int height = Px_To_Twips(this->height()) - kGridTop - kGridLeft;
  // In a window too small for the heading the difference is negative, and the grid shrinks to
  // nothing instead.
  sgrNakl->resize(std::max(0, Twips_To_Px(width)), std::max(0, Twips_To_Px(height)));
}
