/*
 * Builds the settings form in code, fills it from the stored settings and writes edits back
 * through Feat_Save. Construction runs createControls, then wire, then Form_Load; the check boxes
 * other than chkBrutto wait for Form_Activate. Saving hangs on signals that only the user raises,
 * except for the label boxes, where loading_ holds back the writes that loading would cause. The
 * number boxes pass three stages: Number_Validator filters the input, Number_Edited checks the
 * limit and stores, Number_Validate tidies the text when the focus moves on.
 */
#include "refdata/frm_feat.h"

#include "core/pricing/pricing.h"
#include "core/ui/child_window.h"
#include "core/ui/handler.h"
#include "core/util/dialogs.h"
#include "core/util/entry_limits.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace {

const QString kModule = QStringLiteral("frmFeat");

// The label boxes of the card template, in the order the window loads them.
struct Label_Box {
  // A pointer to member, because the table is a constant and exists before any window; wire and
  // Form_Load apply it to their own window with this->*.
  QPlainTextEdit* frmFeat::*box;
  const Feat_Setting* setting;
};
// A label box added to this table is both loaded and saved; its control must still be created in
// createControls, since both loops use the pointer without a null check.
constexpr Label_Box kLabelBoxes[] = {{&frmFeat::summ100bl, &feat::summ100bl}, {&frmFeat::DirTit, &feat::DirTit},
                                     {&frmFeat::EconTit, &feat::EconTit},     {&frmFeat::ZavTit, &feat::ZavTit},
                                     {&frmFeat::sale1bl, &feat::sale1bl},     {&frmFeat::out, &feat::out}};

// The number boxes take a number or the empty text, typed or pasted; anything else is refused
// and the box keeps its text. A decimal point, typed or pasted, is the decimal comma.
class Number_Validator : public QValidator {
 public:
  using QValidator::QValidator;
  // Changes the text in place, so "12.5" appears in the box as "12,5". Intermediate lets an
  // unfinished number stand while it is typed, which is why Number_Edited has to test the text
  // again before storing it.
  State validate(QString& input, int&) const override {
    input.replace(u'.', u',');
    switch (Check_Number_Text(input)) {
      case Number_Text::Good:
        return Acceptable;
      case Number_Text::Unfinished:
        return Intermediate;
      case Number_Text::Bad:
        break;
    }
    return Invalid;
  }
};

}  // namespace

// The template's body is in this source file, so only code here can use it. The procedure name is
// passed to ui::guarded together with the module name.
template <typename Fn>
void frmFeat::guarded(const char* procedure, Fn&& fn) {
  ui::guarded(kModule, QString::fromLatin1(procedure), std::forward<Fn>(fn));
}

// wire needs the controls to exist. It also connects the label boxes before Form_Load fills them,
// so the load must run with loading_ set, or each box would write its setting back while being
// filled.
frmFeat::frmFeat() {
  setObjectName(QStringLiteral("frmFeat"));
  setWindowTitle(QStringLiteral("Настройки"));
  createControls();
  ui::Design_Size(this, 5955, 7350, ui::Frame::Fixed);
  ui::On_Activate(this, [this] { Form_Activate(); });
  wire();
  guarded("Form_Load", [this] { Form_Load(); });
}

frmFeat::~frmFeat() {
  // The children lose the focus while this window goes: no validation may run on them then.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Every control gets a Qt parent, so the window frees them all and the member pointers own
// nothing. The rows appear in the order in which they are added to the column.
void frmFeat::createControls() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);

  const auto check = [this](const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setObjectName(QLatin1String(name));
    return box;
  };
  const auto label = [](QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  const auto line = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
  };

  chkBrutto = check("chkBrutto", "Использовать вместо сохранности массу &брутто в базе продуктов");
  column->addWidget(chkBrutto);

  fraCalc = new QGroupBox(QStringLiteral("Шаблон калькуляции"), this);
  fraCalc->setObjectName(QStringLiteral("fraCalc"));
  auto* frame = new QVBoxLayout(fraCalc);
  frame->setSpacing(2);
  const auto labelBox = [&](const char* name, const char* labelName, const char* caption) {
    QLabel* l = label(fraCalc, labelName, caption);
    auto* box = new QPlainTextEdit(fraCalc);
    box->setObjectName(QLatin1String(name));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Otherwise the Tab key would insert a tab character, which would be stored with the label
    // text.
    box->setTabChangesFocus(true);
    // Room for one line of text: the line spacing, the frame at top and bottom, and 8 pixels to
    // spare.
    box->setFixedHeight(box->fontMetrics().lineSpacing() + 2 * box->frameWidth() + 8);
    // The buddy makes the letter after & in the caption a shortcut that moves the focus to this
    // box.
    l->setBuddy(box);
    frame->addWidget(l);
    frame->addWidget(box);
    return box;
  };
  summ100bl = labelBox("summ100bl", "lblSumm100", "Строка - '&Общая стоимость 100 блюд':");
  sale1bl = labelBox("sale1bl", "Label1", "Строка '&Продажная цена 1 блюда':");
  out = labelBox("out", "Label2", "Строка - 'В&ыход в готовом виде':");
  ZavTit = labelBox("ZavTit", "Label3", "Строка - '&Зав. производством':");
  EconTit = labelBox("EconTit", "Label4", "Строка - '&Экономист по ценам':");
  DirTit = labelBox("DirTit", "Label5", "Строка - '&Директор':");
  column->addWidget(fraCalc);

  auto* markupRow = new QHBoxLayout;
  QLabel* lblNac = label(this, "lblNac", "Общая на&ценка");
  GlobalNac = line("GlobalNac");
  GlobalNac->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  GlobalNac->setFixedWidth(Twips_To_Px(1095));
  lblNac->setBuddy(GlobalNac);
  // The spin button sits against the box's right edge.
  UpDown1 = new QWidget(this);
  UpDown1->setObjectName(QStringLiteral("UpDown1"));
  auto* arrows = new QVBoxLayout(UpDown1);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  const auto arrow = [this, arrows](const char* name, Qt::ArrowType type) {
    auto* b = new QToolButton(UpDown1);
    b->setObjectName(QLatin1String(name));
    b->setArrowType(type);
    // An arrow held down repeats its click, and each repeat steps and stores the markup.
    b->setAutoRepeat(true);
    // The arrows take no focus, so pressing one while GlobalNac is being edited does not count as
    // leaving the box and starts no validation.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(Twips_To_Px(255), GlobalNac->sizeHint().height() / 2);
    arrows->addWidget(b);
    return b;
  };
  UpDown1Up = arrow("UpDown1Up", Qt::UpArrow);
  UpDown1Down = arrow("UpDown1Down", Qt::DownArrow);
  markupRow->addWidget(lblNac);
  markupRow->addStretch(1);
  markupRow->addWidget(GlobalNac);
  markupRow->addSpacing(0);
  markupRow->addWidget(UpDown1);
  markupRow->addWidget(label(this, "Label6", "%"));
  column->addLayout(markupRow);

  auto* reCalcRow = new QHBoxLayout;
  chkReCalc = check("chkReCalc", "Пересчитывать стоимость");
  chkReCalc->setToolTip(QStringLiteral("Пересчитывать стоимость за 1 ед. в калькуляции из базовых единиц"));
  cEDI = new QComboBox(this);
  cEDI->setObjectName(QStringLiteral("cEDI"));
  cEDI->setEditable(false);
  // The list stays empty and disabled until chkReCalc_Click enables it and loads the units.
  cEDI->setEnabled(false);
  reCalcRow->addWidget(chkReCalc);
  reCalcRow->addWidget(cEDI, 1);
  column->addLayout(reCalcRow);

  QLabel* orgLabel = label(this, "Label41", "Название организации");
  tOrgName = line("tOrgName");
  orgLabel->setBuddy(tOrgName);
  column->addWidget(orgLabel);
  column->addWidget(tOrgName);
  QLabel* popLabel = label(this, "Label7", "Название предприятия");
  txtName_Pop = line("txtName_Pop");
  popLabel->setBuddy(txtName_Pop);
  column->addWidget(popLabel);
  column->addWidget(txtName_Pop);

  auto* vatRow = new QHBoxLayout;
  cNDS = check("cNDS", "Учитывать НДС в калькуляции");
  cNDS->setToolTip(QStringLiteral("Добавлять величину НДС после калькуляции стоимости"));
  dNDS = line("dNDS");
  dNDS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  dNDS->setFixedWidth(Twips_To_Px(1095));
  lPRoc = label(this, "lPRoc", "%");
  vatRow->addWidget(cNDS);
  vatRow->addStretch(1);
  vatRow->addWidget(dNDS);
  vatRow->addWidget(lPRoc);
  column->addLayout(vatRow);

  bShowRUB = check("bShowRUB", "Отображать в меню цену в формате XX р. YY к.");
  bShowGroupMenu = check("bShowGroupMenu", "Показывать группы блюд в меню");
  bShowHSMenu = check("bShowHSMenu", "Показывать химический состав блюд");
  for (QCheckBox* box : {bShowRUB, bShowGroupMenu, bShowHSMenu}) column->addWidget(box);
  column->addStretch(1);

  // Each validator belongs to its box and goes with it. The event filter selects the box's text
  // when it receives the focus.
  for (QLineEdit* box : {GlobalNac, dNDS}) {
    box->setValidator(new Number_Validator(box));
    box->installEventFilter(this);
  }
}

// clicked, activated and textEdited are not raised by setChecked, setCurrentIndex or setText, so
// filling the form through those calls stores nothing.
void frmFeat::wire() {
  for (const Label_Box& l : kLabelBoxes) {
    QPlainTextEdit* box = this->*l.box;
    const Feat_Setting* setting = l.setting;
    // QPlainTextEdit has no signal for user edits alone: textChanged also comes from setPlainText,
    // hence the test of loading_. The captured setting pointer stays valid because the settings
    // are constants that live as long as the program.
    connect(box, &QPlainTextEdit::textChanged, this, [this, box, setting] {
      if (loading_) return;
      guarded("SaveParam", [&] { Feat_Save(*setting, box->toPlainText()); });
    });
  }

  // The stored value is the reverse of the tick: a ticked box stores "False". Form_Load reverses
  // it in the same way.
  connect(chkBrutto, &QCheckBox::clicked, this, [this](bool ticked) {
    guarded("chkBrutto_Click", [&] { Feat_Save(feat::boolProcUseInBase, ticked ? "False" : "True"); });
  });
  connect(chkReCalc, &QCheckBox::clicked, this, [this] { guarded("chkReCalc_Click", [this] { chkReCalc_Click(); }); });
  connect(cNDS, &QCheckBox::clicked, this, [this] { guarded("cNDS_Click", [this] { cNDS_Click(); }); });
  connect(cEDI, &QComboBox::activated, this,
          [this](int index) { guarded("cEDI_Click", [&] { cEDI_Click(index); }); });
  const std::pair<QCheckBox*, const Feat_Setting*> shows[] = {
      {bShowRUB, &feat::bShowRUB}, {bShowGroupMenu, &feat::bShowGroupMenu}, {bShowHSMenu, &feat::bShowHSMenu}};
  for (const auto& show : shows) {
    const Feat_Setting* setting = show.second;
    connect(show.first, &QCheckBox::clicked, this, [this, setting](bool ticked) {
      guarded("SaveParam", [&] { Feat_Save(*setting, ticked ? "1" : "0"); });
    });
  }

  connect(tOrgName, &QLineEdit::textEdited, this,
          [this](const QString& text) { guarded("tOrgName_Change", [&] { Feat_Save(feat::Name_Org, text); }); });
  connect(txtName_Pop, &QLineEdit::textEdited, this,
          [this](const QString& text) { guarded("txtName_Pop_Change", [&] { Feat_Save(feat::Name_Pop, text); }); });

  connect(GlobalNac, &QLineEdit::textEdited, this,
          [this] { Number_Edited(GlobalNac, feat::GlobalNac, limits::markupError); });
  connect(dNDS, &QLineEdit::textEdited, this, [this] { Number_Edited(dNDS, feat::dNDS, limits::vatError); });
  connect(UpDown1Up, &QToolButton::clicked, this, [this] { UpDown1_Change(+1); });
  connect(UpDown1Down, &QToolButton::clicked, this, [this] { UpDown1_Change(-1); });

  // Leaving a number box for another control of this window validates it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // The new focus is null when the whole application loses it, and lies outside this window when
    // a dialog or another window takes it. In both cases the text stays as typed, without
    // validation.
    if (!now || !isAncestorOf(now)) return;
    if (old == GlobalNac)
      Number_Validate(GlobalNac, feat::GlobalNac, false);
    else if (old == dNDS)
      Number_Validate(dNDS, feat::dNDS, true);
  });
}

// The flag covers the setPlainText calls, whose textChanged would otherwise save. Any stored value
// other than exactly "True" ticks chkBrutto.
void frmFeat::Form_Load() {
  FlagGuard loading(loading_);
  chkBrutto->setChecked(Feat_Read(feat::boolProcUseInBase) != QLatin1String("True"));
  for (const Label_Box& l : kLabelBoxes) (this->*l.box)->setPlainText(Feat_Read(*l.setting));
  GlobalNac->setText(rus::format(Get_Global_Nac(), QStringLiteral("0.00")));
  dNDS->setText(Format_Number_Text(Feat_Read(feat::dNDS)));
  tOrgName->setText(Feat_Read(feat::Name_Org));
  txtName_Pop->setText(Feat_Read(feat::Name_Pop));
}

// On the first activation chkReCalc is clear, so a stored "1" ticks it and loads the unit list; on
// the next one the state already matches and the list is not read again.
void frmFeat::Form_Activate() {
  // Each step on its own: a stored value that is no check-box state leaves that box as it was.
  const auto take = [](QCheckBox* box, const Feat_Setting& setting) {
    // An exception while reading one setting counts as no change, so the remaining boxes are still
    // brought up to date.
    try {
      const auto state = Check_Box_State(Feat_Read(setting));
      if (!state || *state == box->isChecked()) return false;
      box->setChecked(*state);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  // setChecked does not raise clicked, so the work of a click is done by hand, and only when the
  // state really changed.
  if (take(chkReCalc, feat::bReCalcPrice)) guarded("chkReCalc_Click", [this] { chkReCalc_Click(); });
  take(cNDS, feat::bNDS);
  // dNDS follows the box even when its value did not change.
  dNDS->setEnabled(cNDS->isChecked());
  lPRoc->setEnabled(cNDS->isChecked());
  take(bShowRUB, feat::bShowRUB);
  take(bShowGroupMenu, feat::bShowGroupMenu);
  take(bShowHSMenu, feat::bShowHSMenu);
}

// Stores the tick first, then either disables the list or reads the stored unit ID into ediTag_
// and fills the list around it.
void frmFeat::chkReCalc_Click() {
  const bool ticked = chkReCalc->isChecked();
  Feat_Save(feat::bReCalcPrice, ticked ? QStringLiteral("1") : QStringLiteral("0"));
  cEDI->setEnabled(ticked);
  if (!ticked) return;  // the chosen unit stays stored
  const auto id = rus::toDouble(Feat_Read(feat::lCodeReCalc));
  ediTag_ = 0;
  // The range is tested before the conversion to 32 bits: a stored 3000000000, or a text that is
  // no number, leaves the tag at 0.
  if (id && std::fabs(*id) <= 2147483647.0) ediTag_ = rus::toInt32(*id);
  Show_EDI(true);
}

void frmFeat::cNDS_Click() {
  const bool ticked = cNDS->isChecked();
  dNDS->setEnabled(ticked);
  lPRoc->setEnabled(ticked);
  Feat_Save(feat::bNDS, ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

// Units are read before the list is cleared, so an exception from the read leaves the old lines in
// place. Each line carries its unit's ID, and selection goes by that ID rather than by position.
void frmFeat::Show_EDI(bool selectStored) {
  const std::vector<Unit_Row> units = Load_Units();
  FlagGuard loading(loading_);
  cEDI->clear();
  for (const Unit_Row& unit : units) cEDI->addItem(unit.Pref, unit.ID);
  // This must come after the lines are added, because a combo box selects its first line by itself
  // when it stops being empty. A stored ID that no unit has gives -1, and the list shows no
  // choice.
  cEDI->setCurrentIndex(selectStored ? cEDI->findData(ediTag_) : -1);
}

// Reads the units again and stores the pick only if its ID still exists and the number of units
// equals the number of lines shown.
void frmFeat::cEDI_Click(int index) {
  if (loading_ || index < 0) return;
  const std::vector<Unit_Row> units = Load_Units();
  if (units.empty()) return;
  const int32_t chosen = cEDI->itemData(index).toInt();
  const bool present = std::any_of(units.begin(), units.end(), [&](const Unit_Row& u) { return u.ID == chosen; });
  if (present && static_cast<int>(units.size()) == cEDI->count()) {
    Feat_Save(feat::lCodeReCalc, QString::number(chosen));
    ediTag_ = chosen;
    return;
  }
  // With 12 lines shown and one unit deleted since, the message ends in "11-12". The list is then
  // reloaded and returns to the unit in ediTag_, the last one read or stored.
  Show_Err(QStringLiteral("База ед. измерений была модифицирована!\rПовторите действие\r%1-%2")
               .arg(units.size())
               .arg(cEDI->count()),
           QString(), QString(), 0);
  Show_EDI(true);
}

// Runs on each user edit. An unfinished text is left on screen and not stored; a text that yields
// no number skips the limit and is stored as it stands.
void frmFeat::Number_Edited(QLineEdit* box, const Feat_Setting& setting, Number_Limit limit) {
  guarded("SaveParam", [&] {
    const QString text = box->text();
    if (Check_Number_Text(text) != Number_Text::Good) return;
    if (const auto number = rus::toDouble(text, true)) {
      if (const auto error = limit(*number)) {
        // Refused: the box shows the stored value again, and nothing is written.
        box->setText(Feat_Read(setting));
        dlg::message(*error, dlg::Buttons::Ok, dlg::Icon::Warning);
        return;
      }
    }
    Feat_Save(setting, text);
  });
}

void frmFeat::Number_Validate(QLineEdit* box, const Feat_Setting& setting, bool reportNonNumber) {
  guarded("Validate", [&] {
    // An unfinished text goes back to the last good one, which the store holds.
    QString text = box->text();
    if (Check_Number_Text(text) != Number_Text::Good) text = Feat_Read(setting);
    // Only dNDS asks for this report: an empty VAT box brings the message and gets the focus back,
    // while an empty GlobalNac may be left.
    if (reportNonNumber && !rus::toDouble(text)) {
      Show_Err(QStringLiteral("Укажите числовое значение!"), QString(), QString(), 0);
      // Delayed until the event loop runs again, because this code is called while the focus is
      // still changing. With the box as context, the call is dropped if the box is destroyed
      // first.
      QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
    }
    const QString formatted = Format_Number_Text(text);
    if (formatted != box->text()) box->setText(formatted);
    // A typed 12 was stored as it stood by Number_Edited; leaving the box stores it again with two
    // decimals. An unchanged text causes no write.
    if (formatted != Feat_Read(setting)) Feat_Save(setting, formatted);
  });
}

// setText does not raise textEdited, so the step is stored here and not by Number_Edited.
// Step_Markup keeps the range: a step down from 0 stays at 0, and a step up from an empty box
// gives 1.
void frmFeat::UpDown1_Change(int delta) {
  guarded("UpDown1_Change", [&] {
    GlobalNac->setText(Step_Markup(GlobalNac->text(), delta));
    GlobalNac->setFocus(Qt::OtherFocusReason);
    GlobalNac->selectAll();
    Feat_Save(feat::GlobalNac, GlobalNac->text());
  });
}

// Only watches: the event goes on to the base class, so the box still handles its own focus
// change.
bool frmFeat::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == GlobalNac || watched == dNDS) && event->type() == QEvent::FocusIn) {
    auto* box = static_cast<QLineEdit*>(watched);
    // After the click that gave the focus has placed the cursor.
    QTimer::singleShot(0, box, [box] {
      // Select_All_Text is not told which box to use, so it is called only if this one still has
      // the focus when the delayed call runs.
      if (box->hasFocus()) Select_All_Text();
    });
  }
  return QWidget::eventFilter(watched, event);
}
