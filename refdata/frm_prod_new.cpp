/*
 * Runs the product card: it builds and lays out the controls, walks the product table and stores
 * or deletes the product shown. place_ remembers which product that is, shown_ whether the card
 * holds one, and newProduct_ whether a blank card waits to be stored. A change of product sets
 * place_, then Show_Act_Prod fills the card, then Button derives the enabled states, in that
 * order, because each step reads what the one before it left. The buttons and the card popup lead
 * to the same handlers. The current record set is shared, so handlers select the product
 * connection before touching the table.
 */
#include "refdata/frm_prod_new.h"

#include "core/db/db.h"
#include "core/ui/grid.h"
#include "core/ui/handler.h"
#include "core/ui/popup_style.h"
#include "core/ui/twips_layout.h"
#include "core/ui/window_placement.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"
#include "core/util/popup.h"
#include "refdata/cbo_prod.h"
#include "refdata/product_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("Продукты");
const QString kModule = QStringLiteral("frmProdNew");

// The layout rule is written for the outer size of a window whose borders take 60 twips a side
// and whose caption 315: the content's size plus those is the W and H of the rule.
constexpr double kFrameWidth = 120;
// 60 + 315 + 60 twips: a content height of 6000 enters the rule as H = 6435.
constexpr double kFrameHeight = 435;

// Card popup items that follow the buttons.
enum Item { kList = 1, kFirst = 2, kBack = 3, kForw = 4, kEnd = 5, kAdd = 7, kDel = 8, kUpdate = 10 };

template <typename Fn>
void guarded(const QString& procedure, Fn&& fn) {
  ui::guarded(kModule, procedure, std::forward<Fn>(fn));
}

}  // namespace

frmProdNew::frmProdNew(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmProdNew"));
  setWindowTitle(kCaption);
  // The window takes the keyboard when its own surface is clicked, for the menu key.
  setFocusPolicy(Qt::ClickFocus);
  placement_ = new Window_Placement(this, kCaption, {.storedByLayout = true});
  createControls();
  Wire_Grids();
  guarded(QStringLiteral("Form_Load"), [this] { Form_Load(); });
}

frmProdNew::~frmProdNew() {
  // The picker's callback calls into this window, so it is deleted while the window's members
  // still exist; the base class would delete child widgets only after them. The QPointer is null
  // once the picker is gone, so it is not deleted twice.
  if (picker_) delete picker_.data();
}

cboProd* frmProdNew::picker() const { return picker_.data(); }

// Places set here are starting values; Form_Resize moves and sizes the name boxes and grids
// afterwards, but keeps the corners of the full-name box and the price grid as its anchors.
void frmProdNew::createControls() {
  auto button = [this](const char* name, const char* text, const char* tip) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(0, 0, Twips_To_Px(375), Twips_To_Px(375));
    return b;
  };
  cmdSpis = button("cmdSpis", "...", "Поиск продуктов");
  cmdFirst = button("cmdFirst", "<<", "к первому продукту базы");
  cmdBack = button("cmdBack", "<", "к предыдущему продукту базы");
  cmdForw = button("cmdForw", ">", "к следующему продукту базы");
  cmdEnd = button("cmdEnd", ">>", "к последнему продукту базы");
  cmdAdd = button("cmdAdd", "+", "добавить новый продукт");
  cmdDel = button("cmdDel", "-", "удалить выделенный продукт из базы");
  cmdUpdate = button("cmdUpdate", "#", "запомнить введенные изменения");
  // Steps of 390 twips leave 15 between buttons 375 wide: the first stands at 120, the second at
  // 510, the eighth at 2850.
  int left = 120;
  for (QPushButton* b : {cmdSpis, cmdFirst, cmdBack, cmdForw, cmdEnd, cmdAdd, cmdDel, cmdUpdate}) {
    b->move(Twips_To_Px(left), Twips_To_Px(60));
    left += 390;
  }

  auto label = [this](const char* name, const char* text, int twLeft, int twTop) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(QLatin1String(name));
    l->adjustSize();
    l->move(Twips_To_Px(twLeft), Twips_To_Px(twTop));
    return l;
  };
  auto area = [this](const char* name, const char* tip, int twLeft, int twTop) {
    auto* g = new Grid(this);
    g->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    g->setFont(font);
    if (tip) g->setToolTip(QString::fromUtf8(tip));
    g->setGeometry(Twips_To_Px(twLeft), Twips_To_Px(twTop), Twips_To_Px(3000), Twips_To_Px(1200));
    return g;
  };
  auto nameBox = [this](const char* name, int twTop) {
    auto* t = new QLineEdit(this);
    t->setObjectName(QLatin1String(name));
    t->setGeometry(Twips_To_Px(120), Twips_To_Px(twTop), Twips_To_Px(2500), Twips_To_Px(315));
    t->installEventFilter(this);
    // textEdited reports typing and not setText, so filling the card in Show_Act_Prod does not
    // turn "#" on.
    connect(t, &QLineEdit::textEdited, this, [this] { Names_Changed(); });
    return t;
  };

  lblFN = label("lblFN", "Продукт (&полное наименование)", 120, 495);
  txtFN = nameBox("txtFN", 750);
  lblFN->setBuddy(txtFN);
  lblSN = label("lblSN", "Продукт (&сокращенное наименование)", 2740, 495);
  txtSN = nameBox("txtSN", 750);
  lblSN->setBuddy(txtSN);

  lblPrice = label("lblPrice", "&Цены", 120, 1125);
  sgrPrice = area("sgrPrice", nullptr, 120, 1380);
  lblPrice->setBuddy(sgrPrice);
  lblNac = label("lblNac", "Правила &наценки", 120, 2600);
  sgrNac = area("sgrNac", "список правил наценки для разных мест реализации", 120, 2855);
  lblNac->setBuddy(sgrNac);

  chkSez = new QCheckBox(QStringLiteral("Се&зонный продукт"), this);
  chkSez->setObjectName(QStringLiteral("chkSez"));
  chkSez->adjustSize();
  chkSez->move(Twips_To_Px(3740), Twips_To_Px(1110));
  lblMeh = label("lblMeh", "&Мех. обработка", 3740, 1395);
  sgrMeh = area("sgrMeh", "список вариантов потерь при механической обработке продукта", 3740, 1650);
  lblMeh->setBuddy(sgrMeh);

  // This hidden label is the store that Show_Kod_Act_Prod reads. Its caption is not a number, so
  // the code reads as -1 until a product is shown.
  lblCodeActProd = label("lblCodeActProd", "Код текущего продукта", 0, 0);
  lblCodeActProd->hide();

  connect(cmdSpis, &QPushButton::clicked, this, [this] { guarded(QStringLiteral("cmdSpis_Click"), [this] { cmdSpis_Click(); }); });
  connect(cmdFirst, &QPushButton::clicked, this, [this] { guarded(QStringLiteral("cmdFirst_Click"), [this] { Move_To(Prod_Step::First); }); });
  connect(cmdBack, &QPushButton::clicked, this,
          [this] { guarded(QStringLiteral("cmdBack_Click"), [this] { Move_To(Prod_Step::Back); }); });
  connect(cmdForw, &QPushButton::clicked, this,
          [this] { guarded(QStringLiteral("cmdForw_Click"), [this] { Move_To(Prod_Step::Forw); }); });
  connect(cmdEnd, &QPushButton::clicked, this, [this] {
    guarded(QStringLiteral("cmdEnd_Click"), [this] { Move_To(Prod_Step::End); });
  });
  connect(cmdAdd, &QPushButton::clicked, this, [this] { guarded(QStringLiteral("cmdAdd_Click"), [this] { cmdAdd_Click(); }); });
  connect(cmdDel, &QPushButton::clicked, this, [this] { guarded(QStringLiteral("cmdDel_Click"), [this] { cmdDel_Click(); }); });
  connect(cmdUpdate, &QPushButton::clicked, this,
          [this] { guarded(QStringLiteral("cmdUpdate_Click"), [this] { cmdUpdate_Click(); }); });
  // clicked is not emitted by setChecked, so showing a product does not write its flag back to the
  // table.
  connect(chkSez, &QCheckBox::clicked, this, [this] { guarded(QStringLiteral("chkSez_Click"), [this] { chkSez_Click(); }); });
}

// The popups and grid columns are set up before Show_Act_Prod fills the grids, and Button comes
// last because it needs shown_ and sets items of the card popup.
void frmProdNew::Form_Load() {
  // The placement is restored at the first show, once the frame exists (under Form_Loading).
  DB_Select(QString::fromLatin1(Conn_Prod));
  place_ = Prod_Move(Prod_Step::First, {});
  Load_Menu_Meh();
  Load_Menu_Nac();
  Load_Menu_Form();
  Form_SGR();
  Show_Act_Prod();
  Button();
}

void frmProdNew::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once the placement has been applied, later shows stop here, so a window hidden and shown again
  // keeps the place the user gave it.
  if (placement_->Applied()) return;
  guarded(QStringLiteral("Form_Load"), [this] { placement_->Apply(); });
  // The layout of the restored size is part of the loading: it stores nothing.
  FlagGuard loading(Form_Loading);
  guarded(QStringLiteral("Form_Resize"), [this] { Form_Resize(); });
}

void frmProdNew::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  guarded(QStringLiteral("Form_Resize"), [this] { Form_Resize(); });
}

// Works in twips. With W = 9480 the name boxes are (9480 - 480) / 2 = 4500 wide and the short one
// starts at 4740; the price grid gets 6080, and the loss grid starts at 6320, about 2967 wide.
// With H = 6600 and the price grid's top at 1380, the price and markup grids are 2215 high each
// and the loss grid 4320.
void frmProdNew::Form_Resize() {
  Twips_Layout tw({lblFN, txtFN, txtSN, lblSN, sgrPrice, sgrMeh, lblMeh, chkSez, lblNac, sgrNac});
  const double W = Px_To_Twips(width()) + kFrameWidth;
  const double H = Px_To_Twips(height()) + kFrameHeight;
  auto& fn = tw[txtFN];
  auto& sn = tw[txtSN];
  auto& price = tw[sgrPrice];
  auto& meh = tw[sgrMeh];
  auto& nacLabel = tw[lblNac];
  auto& nac = tw[sgrNac];
  // A size that would be negative ends the layout there, as an error would: what was placed
  // stays, the rest and the storing of the placement are skipped.
  const bool complete = [&] {
    const double nameWidth = (W - 480) / 2;
    if (nameWidth < 0) return false;
    fn.width = nameWidth;  // 1
    sn.width = fn.width;
    sn.left = fn.width + fn.left + 120;
    tw[lblSN].left = sn.left;
    // A label is as wide as its box, so a long caption is cut rather than run into the next one.
    tw[lblFN].width = fn.width;
    tw[lblSN].width = sn.width;
    const double priceWidth = (W - 360) / 3 * 2;  // 2
    if (priceWidth < 0) return false;
    price.width = priceWidth;
    const double priceHeight = (H - price.top - 790) / 2;
    // With the price grid's top at 1380, H below 2170 stops here, and H from 2170 to below 2280
    // stops at the loss grid, with the price grid already sized.
    if (priceHeight < 0) return false;
    price.height = priceHeight;
    meh.left = price.width + price.left + 120;  // 3
    const double mehHeight = H - price.top - 900;  // the price grid's top, the loss grid keeps its own
    if (mehHeight < 0) return false;
    meh.height = mehHeight;
    const double mehWidth = (W - 580) / 3;
    if (mehWidth < 0) return false;
    meh.width = mehWidth;
    tw[lblMeh].left = meh.left;
    tw[chkSez].left = meh.left;
    tw[lblMeh].width = meh.width;
    tw[chkSez].width = meh.width;
    nacLabel.left = price.left;  // 4
    nac.left = nacLabel.left;
    nac.height = price.height;
    // The markup label sits right at the price grid's bottom edge, so that height must be settled
    // first: 1380 + 2215 = 3595.
    nacLabel.top = price.height + price.top;
    nac.top = nacLabel.height + nacLabel.top;
    nac.width = price.width;
    return true;
  }();
  tw.apply();
  if (complete) placement_->Save();  // 5: nothing while Form_Loading is set
}

void frmProdNew::Show_Act_Prod() {
  shown_ = false;
  newProduct_ = false;
  Clear_Grids();
  // Prod_Select also makes the product the record that the DB_Field reads below take their values
  // from; without a place it is not called.
  const bool there = place_ && Prod_Select(place_->code);
  if (!there) {
    dlg::message(QStringLiteral("Продукт не обнаружен"));
    txtFN->clear();
    txtSN->clear();
    return;
  }
  // Long names are shown from their beginning.
  txtFN->setText(DB_Field(QStringLiteral("Имя2")).toText());
  txtFN->setCursorPosition(0);
  txtSN->setText(DB_Field(QStringLiteral("Имя")).toText());
  txtSN->setCursorPosition(0);
  chkSez->setChecked(Prod_Is_Seasonal(DB_Field(QStringLiteral("l72"))));
  lblCodeActProd->setText(QString::number(DB_Field(QStringLiteral("Код")).toInt32()));
  shown_ = true;
  Show_Meh();
  // The code is read back from the hidden label, so the label must be filled before this call.
  Show_Price(Show_Kod_Act_Prod());
  DB_Select(QString::fromLatin1(Conn_Prod));
}

void frmProdNew::Button() {
  DB_Select(QString::fromLatin1(Conn_Prod));
  // Without a product only "+" and "..." act: nothing may write to a product that is not there.
  const bool notFirst = shown_ && !place_->first;
  // place_ is read only when shown_ is true, which implies that it has a value. With a single
  // product both flags are false and all four arrows go off.
  const bool notLast = shown_ && !place_->last;
  sgr_Enabed(shown_);
  txtFN->setEnabled(shown_);
  txtSN->setEnabled(shown_);
  for (QPushButton* b : {cmdFirst, cmdBack}) b->setEnabled(notFirst);
  Set_Item(kFirst, notFirst);
  Set_Item(kBack, notFirst);
  for (QPushButton* b : {cmdForw, cmdEnd}) b->setEnabled(notLast);
  Set_Item(kForw, notLast);
  Set_Item(kEnd, notLast);
  cmdUpdate->setEnabled(false);
  Set_Item(kUpdate, false);
  cmdDel->setEnabled(shown_);
  Set_Item(kDel, shown_);
}

void frmProdNew::sgr_Enabed(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(sgrMeh), static_cast<QWidget*>(sgrPrice), static_cast<QWidget*>(sgrNac),
                     static_cast<QWidget*>(chkSez)})
    w->setEnabled(enabled);
}

int32_t frmProdNew::Show_Kod_Act_Prod() const {
  bool ok = false;
  const int32_t code = lblCodeActProd->text().toInt(&ok);
  return ok ? code : -1;
}

void frmProdNew::select_All_Str() { Select_All_Text(); }

void frmProdNew::Set_Item(int index, bool enabled) {
  if (cPMe_) cPMe_->SetEnabled(index, enabled);
}

void frmProdNew::Move_To(Prod_Step step) {
  DB_Select(QString::fromLatin1(Conn_Prod));
  // Another copy of the program may have added or deleted products: the move counts from where
  // the product shown stands now.
  place_ = place_ ? Prod_Move(step, *place_) : Prod_Move(Prod_Step::First, {});
  Show_Act_Prod();
  Button();
}

void frmProdNew::Show_Code(int32_t code) {
  DB_Select(QString::fromLatin1(Conn_Prod));
  // Looks the place up by code alone, without place_, so it serves a product just created as well
  // as one picked from the list.
  place_ = Prod_Place_Of(code);
  Show_Act_Prod();
  Button();
}

void frmProdNew::cmdSpis_Click() {
  if (picker_) picker_->close();
  picker_ = new cboProd(this, [this](int32_t code) { guarded(QStringLiteral("cboProd_Click"), [&] { Show_Code(code); }); });
  picker_->Load_List();
  // Just below "...", as the picker was placed from the button and the window's corner.
  picker_->Show_At(cmdSpis->mapToGlobal(QPoint(Twips_To_Px(50), cmdSpis->height() + Twips_To_Px(50))));
}

// Nothing is written yet: the blank card gets its record in cmdUpdate_Click. place_ and shown_
// keep the former product, so the arrows leave the blank card from there. The grids are off
// because their lines need a product code.
void frmProdNew::cmdAdd_Click() {
  newProduct_ = true;
  cmdDel->setEnabled(false);
  Set_Item(kDel, false);
  cmdUpdate->setEnabled(true);
  Set_Item(kUpdate, true);
  DB_Select(QString::fromLatin1(Conn_Prod));
  txtFN->setEnabled(true);
  txtSN->setEnabled(true);
  txtFN->clear();
  txtSN->clear();
  Clear_Grids();
  sgr_Enabed(false);
  txtFN->setFocus(Qt::OtherFocusReason);
}

void frmProdNew::cmdUpdate_Click() {
  DB_Select(QString::fromLatin1(Conn_Prod));
  if (newProduct_) {
    const int32_t code = Prod_Create(txtSN->text(), txtFN->text());
    // Show_Act_Prod, reached from here, clears newProduct_; the next "#" then updates this product
    // instead of creating another.
    Show_Code(code);
    return;
  }
  if (!shown_) return;
  const int32_t code = place_->code;
  if (!Prod_Save_Names(code, txtSN->text(), txtFN->text())) {
    Product_Gone();
    return;
  }
  DB_Select(QString::fromLatin1(Conn_Prod));
  // The card already shows what was stored, so only the states are reset and the grids are not
  // read again.
  cmdUpdate->setEnabled(false);
  Set_Item(kUpdate, false);
  sgr_Enabed(true);
  Set_Item(kDel, true);
  cmdDel->setEnabled(true);
}

void frmProdNew::cmdDel_Click() {
  if (!shown_ || newProduct_) return;
  DB_Select(QString::fromLatin1(Conn_Prod));
  const int32_t code = place_->code;
  // Finds the product again before asking, for another copy may have deleted it, and makes it the
  // record whose name the question quotes.
  if (!Prod_Select(code)) {
    dlg::message(QStringLiteral("Продукт не найден в базе: он уже удалён."));
    Move_To(Prod_Step::Stay);
    return;
  }
  const QString name = DB_Field(QStringLiteral("Имя2")).toText();
  if (dlg::message(QStringLiteral("Удалить продукт - '") + name + QStringLiteral("' ?"), dlg::Buttons::YesNo,
                   dlg::Icon::Question) != dlg::Answer::Yes)
    return;
  // Shown next: the product before it, or for the first one the product after it.
  const Prod_Place deleted = *place_;
  // Worked out before the delete, while the product's place still counts. In A, B, C deleting B
  // shows A; for A, Back yields A itself, so Forw gives B. When both yield the same code, it was
  // the only product, and next is emptied.
  std::optional<Prod_Place> next = Prod_Move(Prod_Step::Back, deleted);
  if (next && next->code == code) next = Prod_Move(Prod_Step::Forw, deleted);
  if (next && next->code == code) next.reset();
  Prod_Delete(code);
  // Found again, as another copy may have changed the table meanwhile.
  place_ = next ? Prod_Move(Prod_Step::Stay, *next) : std::nullopt;
  cmdUpdate->setEnabled(false);
  Set_Item(kUpdate, false);
  Show_Act_Prod();
  Button();
}

// The flag is stored at once, without waiting for "#", and the loss grid is filled again only
// after the write went through.
void frmProdNew::chkSez_Click() {
  if (!shown_) return;
  DB_Select(QString::fromLatin1(Conn_Prod));
  if (!Prod_Save_Seasonal(place_->code, chkSez->isChecked())) {
    Product_Gone();
    return;
  }
  Show_Meh();
}

void frmProdNew::Product_Gone() {
  dlg::message(QStringLiteral("Продукт не найден в базе: он удалён. Изменения не сохранены."));
  Move_To(Prod_Step::Stay);
}

void frmProdNew::Names_Changed() {
  // Without a product and outside a new card "#" would have no record to write to, so it stays
  // off.
  if (!shown_ && !newProduct_) return;
  cmdUpdate->setEnabled(true);
  Set_Item(kUpdate, true);
}

void frmProdNew::Load_Menu_Form() {
  cPMe_ = std::make_unique<Popup>(sgrNac);
  Popup& p = *cPMe_;
  p.SetImageList([](int number) { return app_state::mainImage(number); });
  p.Clear();
  // An item's number is its place in this list, counted from 1, and must match the enum Item:
  // "&Добавить..." is seventh, kAdd = 7, and the separators take 6 and 9. Inserting a caption
  // shifts the numbers of those after it.
  for (const char* caption : {"&Список", "В &начало", "&Предыдущий", "С&ледующий", "В &конец", "-", "&Добавить...",
                              "&Удалить", "-", "&Запомнить"})
    p.AddItem(QString::fromUtf8(caption));
  Popup_Load_Style(p, kCaption);
  p.OnClick([this](int index) { guarded(QStringLiteral("cPMe_Click"), [&] { cPMe_Click(index); }); });
}

void frmProdNew::cPMe_Click(int index) {
  switch (index) {
    case kList: cmdSpis_Click(); return;
    case kFirst: Move_To(Prod_Step::First); return;
    case kBack: Move_To(Prod_Step::Back); return;
    case kForw: Move_To(Prod_Step::Forw); return;
    case kEnd: Move_To(Prod_Step::End); return;
    case kAdd: cmdAdd_Click(); return;
    case kDel: cmdDel_Click(); return;
    case kUpdate: cmdUpdate_Click(); return;
    case 6:
    case 9: return;  // separators
    default: dlg::message(QStringLiteral("Для данной функции нет ассоциаций")); return;
  }
}

void frmProdNew::Show_Card_Popup() { cPMe_->ShowAtCursor(); }

void frmProdNew::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // A release that a child control does not take passes on to the window, so childAt keeps the
  // popup to the bare surface.
  if (event->button() != Qt::RightButton || childAt(event->position().toPoint())) return;
  guarded(QStringLiteral("Form_MouseUp"), [this] { Show_Card_Popup(); });
}

void frmProdNew::keyReleaseEvent(QKeyEvent* event) {
  QWidget::keyReleaseEvent(event);
  // A focused control takes the menu key itself; only the window's own focus opens the popup.
  if (event->key() != Qt::Key_Menu || event->isAutoRepeat() || QApplication::focusWidget() != this) return;
  guarded(QStringLiteral("Form_KeyUp"), [this] { Show_Card_Popup(); });
}

bool frmProdNew::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == txtFN || watched == txtSN)) {
    // After the click that gave the focus has placed the text cursor.
    QTimer::singleShot(0, this, [this] { select_All_Str(); });
  }
  // The event is only watched: passing it on lets the box handle its focus as usual.
  return QWidget::eventFilter(watched, event);
}
