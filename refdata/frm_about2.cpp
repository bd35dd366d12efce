/*
 * Builds the about box at fixed places given in twips and scrolls the credits through the gap
 * between two white panels. The constructor creates the strip first and the panels over it, then
 * starts a timer. Each tick moves the position in scroll_ and places the strip again; the panels
 * hide whatever part of it lies outside the gap.
 */
#include "refdata/frm_about2.h"

#include "core/ui/child_window.h"
#include "core/util/helpers.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

const char* const kCredits =
    "Методика технологической документации\n"
    "на продукцию общественного питания:\n"
    "технологи предприятий питания, 1996–2006\n"
    "\n"
    "Методика для мучных кондитерских изделий:\n"
    "кондитерский цех, 1998–2006\n"
    "\n"
    "Автоматизация расчётов:\n"
    "разработчики «Велтаро», 2004–2026\n"
    "\n"
    "Таблицы, деревья и меню: Qt 6, 1995–2026";

QRect twips(int left, int top, int width, int height) {
  return QRect(Twips_To_Px(left), Twips_To_Px(top), Twips_To_Px(width), Twips_To_Px(height));
}

QWidget* whitePanel(QWidget* parent, const char* name, const QRect& place) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QLatin1String(name));
  // A plain child widget paints no background of its own; without this the credits would show
  // through the panel while passing behind it.
  panel->setAutoFillBackground(true);
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, Qt::white);
  panel->setPalette(p);
  panel->setGeometry(place);
  return panel;
}

QFrame* line(QWidget* parent, const char* name, const QRect& place) {
  auto* l = new QFrame(parent);
  l->setObjectName(QLatin1String(name));
  l->setFrameShape(QFrame::HLine);
  l->setFrameShadow(QFrame::Sunken);
  l->setGeometry(place);
  return l;
}

QLabel* label(QWidget* parent, const char* name, const QRect& place) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setAttribute(Qt::WA_TranslucentBackground);
  l->setGeometry(place);
  return l;
}

}  // namespace

QString About_Version_Text(int major, int minor, int revision) {
  return QStringLiteral("Версия %1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString About_Build_Text(int32_t build) { return QStringLiteral("Сборка %1").arg(build); }

frmAbout2::frmAbout2(const About_Info& info) : QDialog(nullptr, Qt::Dialog) {
  setObjectName(QStringLiteral("frmAbout2"));
  // The design size 5715 x 4050 less the caption and the border.
  ui::Design_Size(this, 5625, 3645, ui::Frame::Fixed);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);

  // Drawn first, so that both panels stand in front of it.
  lblText = new QWidget(this);
  lblText->setObjectName(QStringLiteral("lblText"));
  lblMain = label(lblText, "lblMain", QRect());
  lblMain->setText(QString::fromUtf8(kCredits));
  lblMain->setWordWrap(true);
  // The width must be fixed before adjustSize, since the height of wrapped text depends on it.
  lblMain->setFixedWidth(Twips_To_Px(5175));
  lblMain->adjustSize();
  // A larger font than the design's gets a taller strip, in whole steps, so nothing is cut off.
  const int needed = Px_To_Twips(lblMain->height());
  // Rounds up to a multiple of the step: 2601 twips needed become 2605. With the design height of
  // 2535 the bottom edge starts at 5175 and reaches 1200 after 795 ticks, about 12 seconds at 15
  // ms each.
  scroll_.height = std::max(Credits_Scroll::kStripHeight,
                            (needed + Credits_Scroll::kStep - 1) / Credits_Scroll::kStep * Credits_Scroll::kStep);

  lblTop = whitePanel(this, "lblTop", twips(120, 0, 5655, 1200));
  Image2 = label(lblTop, "Image2", twips(120, 240, 495, 465));
  Image2->setScaledContents(true);
  Image2->setPixmap(info.icon.pixmap(Image2->size()));
  lblVersion = label(lblTop, "lblVersion", twips(930, 360, 1365, 225));
  lblSbor = label(lblTop, "lblSbor", twips(2280, 360, 3255, 255));
  line(lblTop, "Label3", twips(120, 1170, 5415, 45));

  lblBottom = whitePanel(this, "lblBottom", twips(0, 2640, 5775, 1455));
  line(lblBottom, "Label1", twips(240, 0, 5415, 45));

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(twips(4320, 3000, 1185, 345));
  cmdOK->setDefault(true);  // Enter; Esc closes the dialog as well
  // The button lies over lblBottom but is its sibling, not its child, so it has to be in front of
  // the panel to be seen and clicked.
  cmdOK->raise();
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  timText = new QTimer(this);
  timText->setObjectName(QStringLiteral("timText"));
  timText->setInterval(kTickMs);
  connect(timText, &QTimer::timeout, this, [this] { timText_Timer(); });

  // Loading: the strip at the bottom panel, the timer on, the caption and the two texts.
  scroll_.top = Credits_Scroll::kBottomPanelTop;
  // Puts the strip in place before the first tick, as until now it has no position or size.
  placeStrip();
  timText->start();
  setWindowTitle(QStringLiteral("О программе"));
  lblVersion->setText(About_Version_Text(info.major, info.minor, info.revision));
  lblSbor->setText(About_Build_Text(info.build));
}

void frmAbout2::timText_Timer() {
  scroll_.Tick();
  placeStrip();
}

// The position is kept in twips and converted afresh at each call, so rounding to pixels never
// adds up over the ticks.
void frmAbout2::placeStrip() {
  lblText->setGeometry(twips(240, scroll_.top, 5175, scroll_.height));
}

void frmAbout2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres on the first show only; when the same box is shown again it stays where the user moved
  // it.
  if (centred_) return;
  centred_ = true;
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}
