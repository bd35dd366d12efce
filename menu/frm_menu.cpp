#include "menu/frm_menu.h"

#include "core/config/config.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"
#include "core/util/popup.h"
#include "core/ui/date_field.h"
#include "core/ui/handler.h"
#include "core/ui/num_key_filter.h"
#include "core/ui/popup_style.h"
#include "core/ui/twips_layout.h"
#include "core/ui/window_placement.h"
#include "menu/add_dish.h"
#include "menu/node_keys.h"
#include "menu/recipe_tree.h"
#include "menu/sale_points.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>

#include <optional>

namespace {

const QString kCaption = QStringLiteral("Меню");
const QString kModule = QStringLiteral("frmMenu");

// Every event handler is a boundary: what escapes is shown and the program goes on.
template <typename Fn>
void guarded(const QString& procedure, Fn&& fn) {
  ui::guarded(kModule, procedure, std::forward<Fn>(fn));
}

// The menu date lives as long as the program: today when the first window of the run is made,
// then what the user chose, so closing and reopening the window keeps it.
std::optional<QDate>& menuDate() {
  static std::optional<QDate> date;
  return date;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// KeyedTree

void KeyedTree::keyPressEvent(QKeyEvent* event) {
  // The key callback runs first for every press and does not stop the event, so the tree's own
  // handling can still follow.
  if (onKeyDown) onKeyDown(event);
  const QString text = event->text();
  if (onKeyChar && text.size() == 1) {
    const QChar typed = text.at(0);
    // Codes 8 and 27 are Backspace and Escape, which count as typing along with printable
    // characters. An arrow key has no text, and Return carries code 13, so both go on to the tree.
    if (typed.unicode() == 8 || typed.unicode() == 27 || typed.isPrint()) {
      onKeyChar(typed);
      event->accept();
      return;  // the type-ahead replaces the tree's own search
    }
  }
  QTreeWidget::keyPressEvent(event);
}

void KeyedTree::mousePressEvent(QMouseEvent* event) {
  // The tree handles the press first, so the node under the pointer is already current when the
  // callback asks which one is selected.
  QTreeWidget::mousePressEvent(event);
  if (onMouseDown) onMouseDown(event);
}

void KeyedTree::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  if (onFocusIn) onFocusIn();
}

// ---------------------------------------------------------------------------------------------
// frmMenu

frmMenu::frmMenu(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmMenu"));
  setWindowTitle(kCaption);
  placement_ = new Window_Placement(this, kCaption, {.writesState = true, .readsState = true});
  createControls();
  cPMenu_ = std::make_unique<Popup>(trvMenu);
  cPMenu_->OnClick([this](int index) { guarded(QStringLiteral("cPMenu_Click"), [&] { cPMenu_Click(index); }); });
  // Handlers have to be registered before Form_Load, which runs Load_Menu_Dates by name; a name
  // not found is passed over without an error.
  Install_Commands();
  guarded(QStringLiteral("Form_Load"), [this] { Form_Load(); });
}

frmMenu::~frmMenu() = default;

// Forgets the remembered date, so the next window made starts from today again.
void frmMenu::Reset_Run_State() { menuDate().reset(); }

void frmMenu::createControls() {
  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  lblDate = label("lblDate", QStringLiteral("&Дата"));
  if (!menuDate()) menuDate() = QDate::currentDate();
  dtpDate = new QDateEdit(*menuDate(), this);
  dtpDate->setObjectName(QStringLiteral("dtpDate"));
  dtpDate->setCalendarPopup(true);
  dtpDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  ui::makeDateTypeable(dtpDate);
  connect(dtpDate, &QDateEdit::dateChanged, this, [](const QDate& date) { menuDate() = date; });
  dtpDate->setToolTip(QStringLiteral("Дата на которую составляется (составлено) меню"));
  lblDate->setBuddy(dtpDate);

  lblReal = label("lblReal", QStringLiteral("д&ля"));
  cboReal = new QComboBox(this);
  cboReal->setObjectName(QStringLiteral("cboReal"));
  cboReal->setEditable(false);
  cboReal->setToolTip(QStringLiteral("Для кого составляется меню"));
  lblReal->setBuddy(cboReal);

  cmdReadMenu = new QPushButton(QStringLiteral("Загру&зить меню"), this);
  cmdReadMenu->setObjectName(QStringLiteral("cmdReadMenu"));
  cmdReadMenu->setToolTip(QStringLiteral("Загрузить выбранное меню"));

  cboMenu = new QComboBox(this);
  cboMenu->setObjectName(QStringLiteral("cboMenu"));
  cboMenu->setEditable(true);
  cboMenu->setInsertPolicy(QComboBox::NoInsert);  // a typed date is looked up, never added
  cboMenu->setToolTip(QStringLiteral("список дат на которые сохранено меню"));

  lblBl = label("lblBl", QStringLiteral("&Блюда"));
  trvBl = new KeyedTree(this);
  trvBl->setObjectName(QStringLiteral("trvBl"));
  lblBl->setBuddy(trvBl);

  cmdAdd = new QPushButton(QStringLiteral(">"), this);
  cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
  cmdAdd->setToolTip(QStringLiteral("добавить рецептуру в меню"));
  cmdDel = new QPushButton(QStringLiteral("<"), this);
  cmdDel->setObjectName(QStringLiteral("cmdDel"));
  cmdDel->setToolTip(QStringLiteral("удалить рецептуру из меню"));

  lblMenu = label("lblMenu", QStringLiteral("&Меню"));
  trvMenu = new KeyedTree(this);
  trvMenu->setObjectName(QStringLiteral("trvMenu"));
  trvMenu->setContextMenuPolicy(Qt::PreventContextMenu);
  lblMenu->setBuddy(trvMenu);

  LblBuff = label("LblBuff", QString());
  LblBuff->setEnabled(false);
  LblBuff->setAttribute(Qt::WA_TranslucentBackground);
  LblBuff->setAttribute(Qt::WA_TransparentForMouseEvents);

  lblOut = label("lblOut", QStringLiteral("Пересчет на в&ыход"));
  lblOut->setAttribute(Qt::WA_TranslucentBackground);
  txtOut = new QLineEdit(this);
  txtOut->setObjectName(QStringLiteral("txtOut"));
  txtOut->setToolTip(QStringLiteral(
      "на какой выход пересчитать рецептуру (если не заполняется, то выход не пересчитывается)"));
  txtOut->installEventFilter(this);  // Return adds the dish; the number rule below filters the rest
  ui::installNumKeyFilter(txtOut, true);
  lblOut->setBuddy(txtOut);

  for (QTreeWidget* tree : {static_cast<QTreeWidget*>(trvBl), static_cast<QTreeWidget*>(trvMenu)}) {
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }

  // Design sizes, in pixels from twips; the layout places everything on each resize.
  auto size = [](QWidget* w, int twW, int twH) { w->resize(Twips_To_Px(twW), Twips_To_Px(twH)); };
  size(dtpDate, 1935, 375);
  size(cboReal, 2895, 315);
  size(cmdReadMenu, 1575, 375);
  size(cboMenu, 2175, 315);
  size(lblBl, 1695, 255);
  size(cmdAdd, 375, 375);
  size(cmdDel, 375, 375);
  size(lblMenu, 1095, 255);
  size(LblBuff, 3135, 255);
  size(txtOut, 1335, 285);
  for (QLabel* l : {lblDate, lblReal, lblOut}) l->adjustSize();
  LblBuff->raise();

  connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
  connect(cmdDel, &QPushButton::clicked, this,
          [this] { guarded(QStringLiteral("cmdDel_Click"), [this] { Run_Command(QStringLiteral("cmdDel_Click")); }); });
  connect(cmdReadMenu, &QPushButton::clicked, this, [this] {
    guarded(QStringLiteral("cmdReadMenu_Click"), [this] { Run_Command(QStringLiteral("cmdReadMenu_Click")); });
  });

  trvBl->onKeyDown = [this](QKeyEvent* e) { guarded(QStringLiteral("trvBl_KeyDown"), [&] { trvBl_KeyDown(e); }); };
  trvBl->onKeyChar = [this](QChar c) {
    guarded(QStringLiteral("Form_KeyPress"), [&] {
      Type_Ahead(trvBl, Search_Buff, c);
      Show_Buffer();
    });
  };
  trvBl->onFocusIn = [this] {
    Search_Buff.clear();
    Show_Buffer();
  };
  connect(trvBl, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    if (blSelectionQuiet_) return;
    guarded(QStringLiteral("trvBl_NodeClick"), [&] { Tree_Bl_Node_Chosen(current, Show_Products_On_Click); });
  });

  trvMenu->onKeyDown = [this](QKeyEvent* e) {
    guarded(QStringLiteral("trvMenu_KeyDown"), [&] { trvMenu_KeyDown(e); });
  };
  trvMenu->onMouseDown = [this](QMouseEvent* e) {
    // Mouse events arrive in the viewport's coordinates; the popup point is the tree's.
    const QPoint point = trvMenu->viewport()->mapTo(trvMenu, e->position().toPoint());
    guarded(QStringLiteral("trvMenu_MouseDown"), [&] { Menu_Mouse(e->button(), point); });
  };
  connect(trvMenu, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* node) { treeState_.Record_Expand(Node_Key(node), true); });
  connect(trvMenu, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* node) { treeState_.Record_Expand(Node_Key(node), false); });
}

void frmMenu::Form_Load() {
  // The placement is applied when the window is first shown, once its frame exists.
  treeState_.Menu_Tree_Building = false;
  cboMenu->clear();
  model_.Clear_Menu(Menu_Names);
  Loaded_Menu_Names = QStringList{QString()};
  Load_Menu_Menu();
  Run_Command(QStringLiteral("Load_Menu_Dates"));
  Load_Real_List(cboReal, this);
  Prepare_Tree_Bl(trvBl);
  // The menu is emptied without a question here, since the user has composed nothing in this
  // window yet.
  Clear_Menu(false);
  Prepare_Tree_Menu(trvMenu, model_);
  // Reset after the tree is set up, so that expand signals raised while it was being built do not
  // count as the user's choices.
  treeState_.Reset_Expand();
  // Needs the popup entries that Load_Menu_Menu added, because it enables them by position.
  Refresh_Command_States();
}

void frmMenu::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Everything below belongs to the first show; a second pass would connect to the MDI area again
  // and handle each activation twice.
  if (placement_->Applied()) return;
  guarded(QStringLiteral("Form_Load"), [this] { placement_->Apply(); });
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    if (QMdiArea* area = sub->mdiArea())
      connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
        // The area reports the activation of any subwindow, and null when none is active, so the
        // frame is compared first.
        if (w == sub) Activated();
      });
  }
  guarded(QStringLiteral("Form_Resize"), [this] { Form_Resize(); });
}

void frmMenu::Activated() {
  // A group being added or removed keeps its "do not rebuild yet" until it ends.
  if (!groupRunning_) Rebuild_Menu_Tree = true;
}

void frmMenu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  guarded(QStringLiteral("Form_Resize"), [this] { Form_Resize(); });
}

// Places the controls in twips by numbered steps, each using results of earlier ones: the top row
// from left to right, then the label row, the bottom row, and the trees in the space between.
// Moving a step ahead of the one it reads from would lay out with the previous size.
void frmMenu::Form_Resize() {
  Twips_Layout tw({lblDate, dtpDate, lblReal, cboReal, cmdReadMenu, cboMenu, lblBl, trvBl, cmdAdd, cmdDel, lblMenu,
                   trvMenu, LblBuff, lblOut, txtOut});
  // Auto-size labels take the size of their text.
  for (QLabel* l : {lblDate, lblReal, lblOut}) {
    const QSize hint = l->sizeHint();
    // The hint is in pixels while the rectangles are in twips, so it is converted before the steps
    // read it.
    tw[l].width = Px_To_Twips(hint.width());
    tw[l].height = Px_To_Twips(hint.height());
  }
  const double W = Px_To_Twips(width());
  const double H = Px_To_Twips(height());
  auto& date = tw[lblDate];
  auto& dtp = tw[dtpDate];
  auto& real = tw[lblReal];
  auto& cbo = tw[cboReal];
  auto& read = tw[cmdReadMenu];
  auto& menuList = tw[cboMenu];
  auto& bl = tw[lblBl];
  auto& tBl = tw[trvBl];
  auto& out = tw[lblOut];
  auto& txt = tw[txtOut];
  auto& menuLabel = tw[lblMenu];
  auto& buff = tw[LblBuff];
  auto& tMenu = tw[trvMenu];
  auto& add = tw[cmdAdd];
  auto& del = tw[cmdDel];
  // A size the control would refuse (negative) is skipped; the later steps still run.
  auto setHeight = [](TwRect& r, double h) { if (h >= 0) r.height = h; };
  auto setWidth = [](TwRect& r, double w) { if (w >= 0) r.width = w; };

  date.left = 50; date.top = 100;                                   // 1
  dtp.left = date.left + date.width + 50; dtp.top = 50;             // 2
  real.left = dtp.left + dtp.width + 50; real.top = date.top;       // 3
  cbo.left = real.left + real.width + 50; cbo.top = real.top - 20;  // 4
  read.top = cbo.top; read.left = cbo.left + cbo.width + 50;        // 5
  menuList.top = read.top; menuList.left = read.left + read.width + 50;  // 6
  bl.top = dtp.top + dtp.height + 50; bl.left = date.left;          // 7
  tBl.left = bl.left; tBl.top = bl.top + bl.height;                 // 8
  out.left = bl.left; out.top = H - out.height - 100;               // 9
  txt.top = out.top - 20; txt.left = out.left + out.width + 50;     // 10
  menuLabel.top = bl.top;                                           // 11
  buff.left = bl.left; buff.top = out.top - buff.height - 20;       // 12
  // The tree takes what is left above the output field: H = 6000, a top of 730 and a field 285
  // high give 6000 - 730 - 285 - 100 = 4885.
  setHeight(tBl, H - tBl.top - txt.height - 100);                   // 13
  setHeight(tMenu, tBl.height); tMenu.top = tBl.top;                // 14
  // Both trees share the width left beside the button column. With W = 10000, a left edge of 50
  // and a button of 375, each gets (10000 - 100 - 375 - 180) / 2 = 4672.5, and the right tree
  // starts at 5197.5 and ends at 9870.
  setWidth(tBl, (W - 2 * tBl.left - add.width - 180) / 2);          // 15
  tMenu.left = tBl.left + tBl.width + 50 + add.width + 50;          // 16
  setWidth(tMenu, tBl.width);
  menuLabel.left = tMenu.left;                                      // 17
  add.left = tBl.left + tBl.width + 50; del.left = add.left;        // 18
  add.top = tBl.top + 300; del.top = add.top + add.height + 50;     // 19

  tw.apply();
  placement_->Save();  // 20: nothing while Form_Loading is set
}

// The position of each entry is part of the contract: cPMenu_Click and Refresh_Command_States use
// 1, 3, 5, 8 and 11 directly, and the submenu entries name their parent by position (2, 7 and 10).
// An entry inserted near the top shifts them all, so those numbers must change with it. Entries
// with a key are found by IndexForKey and can move freely.
void frmMenu::Load_Menu_Menu() {
  Popup& p = *cPMenu_;
  p.Clear();
  const QString toExcel = QStringLiteral("в Excel");
  const QString toWord = QStringLiteral("в Word");
  const QString exportMenu = QStringLiteral("Экспорт меню");
  p.AddItem(QStringLiteral("&Сохранить"), QStringLiteral("Сохранить меню в базу"));             // 1
  p.AddItem(QStringLiteral("&Экспорт меню"), exportMenu);                                       // 2
  p.AddItem(QStringLiteral("&Excel"), toExcel, 2);                                              // 3
  p.AddItem(QStringLiteral("&Word"), toWord, 2, false);                                         // 4
  p.AddItem(QStringLiteral("&Очистить"), QStringLiteral("Очистить составленное меню"));         // 5
  p.AddItem(QStringLiteral("-"));                                                               // 6
  p.AddItem(QStringLiteral("&Экспорт калькуляции"), exportMenu);                                // 7
  p.AddItem(QStringLiteral("&Excel"), toExcel, 7);                                              // 8
  p.AddItem(QStringLiteral("&Word"), toWord, 7, false);                                         // 9
  p.AddItem(QStringLiteral("Экспорт &всей калькуляции"), exportMenu);                           // 10
  p.AddItem(QStringLiteral("&Excel"), toExcel, 10);                                             // 11
  p.AddItem(QStringLiteral("&Word"), toWord, 10, false);                                        // 12
  p.AddItem(QStringLiteral("-"));                                                               // 13
  p.AddItem(QStringLiteral("Корректировка цены"), QString(), 0, false, QStringLiteral("CorPrice"));  // 14
  p.AddItem(QStringLiteral("&Экспорт выбранного меню"), exportMenu, 0, true, QStringLiteral("SelMenu"));  // 15
  p.AddItem(QStringLiteral("&Excel"), toExcel, p.IndexForKey(QStringLiteral("SelMenu")), true,
            QStringLiteral("SelMenuEx"));                                                       // 16
  p.AddItem(QStringLiteral("-"));                                                               // 17
  p.AddItem(QStringLiteral("Исправление цены продукта"), QString(), 0, false,
            QStringLiteral("Price_Prod_Correct"));                                              // 18

  Popup_Load_Style(p, kCaption);
}

// Greys out what has no handler. Clearing the menu, entry 5, is missing here because it is done by
// this class and needs no command. The two price corrections also depend on the selected node, so
// Menu_Mouse sets them just before the popup opens.
void frmMenu::Refresh_Command_States() {
  Popup& p = *cPMenu_;
  p.SetEnabled(1, Has_Command(QStringLiteral("Save_All_Menu")));
  p.SetEnabled(3, Has_Command(QStringLiteral("Preview_All_Menu")));
  p.SetEnabled(8, Has_Command(QStringLiteral("Calc_Prev")));
  p.SetEnabled(11, Has_Command(QStringLiteral("Calc_Prev_All")));
  p.SetEnabled(p.IndexForKey(QStringLiteral("SelMenuEx")), Has_Command(QStringLiteral("Preview_Select_Menu")));
  cmdDel->setEnabled(Has_Command(QStringLiteral("cmdDel_Click")));
  cmdReadMenu->setEnabled(Has_Command(QStringLiteral("cmdReadMenu_Click")));
}

// Registers or replaces the handler of a name; passing an empty function removes it. The popup and
// buttons are refreshed at once so that they match the map.
void frmMenu::Set_Command(const QString& name, std::function<void()> handler) {
  if (handler)
    commands_[name] = std::move(handler);
  else
    commands_.erase(name);
  // The popup does not exist until the constructor makes it, and the refresh dereferences it.
  if (cPMenu_) Refresh_Command_States();
}

bool frmMenu::Has_Command(const QString& name) const { return commands_.count(name) > 0; }

// The result tells whether a handler was found, not whether its work succeeded. What a handler
// throws passes through to the caller, so event code wraps the call in guarded.
bool frmMenu::Run_Command(const QString& name) {
  auto found = commands_.find(name);
  if (found == commands_.end()) return false;
  // Calling a copy keeps the function alive even if Set_Command erases or replaces the map entry
  // during the call.
  auto handler = found->second;  // a command may replace itself while it runs
  handler();
  return true;
}

void frmMenu::cPMenu_Click(int index) {
  switch (index) {
    case 1: Run_Command(QStringLiteral("Save_All_Menu")); return;
    case 3:
      // The sale point box is brought up to date after the preview, provided a handler ran.
      if (Run_Command(QStringLiteral("Preview_All_Menu"))) Button();
      return;
    case 5: Clear_Menu(true); return;
    case 8: Run_Command(QStringLiteral("Calc_Prev")); return;
    case 11: Run_Command(QStringLiteral("Calc_Prev_All")); return;
    default: break;
  }
  // Entries outside the fixed positions are told apart by key. Submenu headings and the Word
  // entries match no branch and do nothing.
  const QString key = cPMenu_->Key(index);
  if (key == QLatin1String("CorPrice")) Run_Command(QStringLiteral("CorPrice"));
  else if (key == QLatin1String("SelMenuEx")) Run_Command(QStringLiteral("Preview_Select_Menu"));
  else if (key == QLatin1String("Price_Prod_Correct")) Run_Command(QStringLiteral("Price_Prod_Correct"));
}

// Serves the right mouse button and, through trvMenu_KeyDown, the Menu key. The price entries are
// set anew at each opening, since they depend on the node selected at that moment.
void frmMenu::Menu_Mouse(Qt::MouseButton button, const QPoint& treePoint) {
  if (button != Qt::RightButton) return;
  QTreeWidgetItem* selected = trvMenu->currentItem();
  Popup& p = *cPMenu_;
  p.SetEnabled(p.IndexForKey(QStringLiteral("Price_Prod_Correct")),
               isPro(selected) && Has_Command(QStringLiteral("Price_Prod_Correct")));
  // isBl counts "no node" as a dish; with nothing selected there is no dish to correct.
  p.SetEnabled(p.IndexForKey(QStringLiteral("CorPrice")),
               selected && isBl(selected) && Has_Command(QStringLiteral("CorPrice")));
  p.ShowPopupMenu(treePoint);
}

void frmMenu::trvMenu_KeyDown(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter chooses the correction by the kind of node: the product price on a product, the
    // CorPrice command on other nodes.
    if (isPro(trvMenu->currentItem()))
      Run_Command(QStringLiteral("Price_Prod_Correct"));
    else
      Run_Command(QStringLiteral("CorPrice"));
  } else if (key == Qt::Key_Delete) {
    Run_Command(QStringLiteral("cmdDel_Click"));
  } else if (key == Qt::Key_Menu) {
    // The tree's own position in the window, used as a point inside the tree.
    Menu_Mouse(Qt::RightButton, QPoint(trvMenu->x(), trvMenu->y()));
  }
}

// Runs ahead of the tree's own key handling, which still receives the event afterwards.
void frmMenu::trvBl_KeyDown(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Half of a keyboard loop: Enter here goes to the output field, and Enter there adds the
      // dish and returns to this tree, ready for the next one.
      txtOut->setFocus();
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
      // Opening or closing a branch ends the search, so the buffer is emptied and its label with
      // it.
      Search_Buff.clear();
      Show_Buffer();
      break;
    case Qt::Key_Up:
      Type_Ahead_Step(trvBl, Search_Buff, true);
      break;
    case Qt::Key_Down:
      Type_Ahead_Step(trvBl, Search_Buff, false);
      break;
    default:
      break;
  }
}

void frmMenu::Show_Buffer() { LblBuff->setText(Search_Buff); }

bool frmMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtOut && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      cmdAdd_Click();
      trvBl->setFocus();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The sale point can be changed while the first node of the menu tree has no children, or the tree
// is empty. Once it has content the box is locked, because dishes are added for the sale point
// chosen at that time.
void frmMenu::Button() {
  QTreeWidgetItem* first = trvMenu->topLevelItem(0);
  cboReal->setEnabled(!first || first->childCount() == 0);
}

void frmMenu::Generate_Tree_Menu() {
  ::Generate_Tree_Menu(trvMenu, model_, treeState_);
  emit menuTreeRebuilt();
}

// Null when no newest dish is recorded. The node is searched by key on each call, because pointers
// into the tree do not survive a rebuild.
QTreeWidgetItem* frmMenu::Newest_Dish_Node() const {
  if (treeState_.Newest_Dish_Key.isEmpty()) return nullptr;
  return Find_Dish_Node(trvMenu, treeState_.Newest_Dish_Key);
}

// Empties the model and redraws the tree from it. With ask set, any answer but Yes leaves the menu
// as it is.
void frmMenu::Clear_Menu(bool ask) {
  if (ask) {
    const auto answer = dlg::message(QStringLiteral("Активное меню удалится,\rпродолжить?"), dlg::Buttons::YesNo,
                                     dlg::Icon::Information, QStringLiteral("Разработка меню"));
    if (answer != dlg::Answer::Yes) return;
  }
  model_.Clear_Menu(Menu_Names);
  Loaded_Menu_Names = QStringList{QString()};
  Generate_Tree_Menu();
  // addDish refuses to work without a selected place in the menu, so the first node is selected at
  // once.
  if (trvMenu->topLevelItemCount() > 0) trvMenu->setCurrentItem(trvMenu->topLevelItem(0));
  Button();
}

// Turns the box's index, counted from 0, into the position counted from 1 that the lookup takes.
// addDish treats a negative result as no valid sale point.
int32_t frmMenu::Selected_Sale_Point() { return GetIDRealByIndex(cboReal, cboReal->currentIndex() + 1); }

// Moves the selection with the click handler silenced for the length of the call.
void frmMenu::Select_Bl(QTreeWidgetItem* node) {
  FlagGuard quiet(blSelectionQuiet_);
  trvBl->setCurrentItem(node);
}

// The guard sits here and not in the callers, so within a group each child has its own: an error
// in one dish is shown and the loop goes on to the next.
void frmMenu::cmdAdd_Click() {
  guarded(QStringLiteral("cmdAdd_Click"), [this] { addDish(); });
}

// Adds what is selected on the left to the menu variant that holds the selection on the right. A
// product stands for its dish, and a node that is not a dish is handed to Add_All_Rec_To_Menu,
// which comes back here for each child. The model is changed after all checks have passed, so an
// early return adds nothing.
void frmMenu::addDish() {
  QTreeWidgetItem* target = trvMenu->currentItem();
  if (!target) {
    dlg::message(QStringLiteral("Необходимо выделить область вставки"), dlg::Buttons::Ok, dlg::Icon::Information,
                 QStringLiteral("Меню"));
    Button();
    return;
  }
  QTreeWidgetItem* dish = trvBl->currentItem();
  if (!dish) return;  // nothing chosen on the left: nothing to add
  if (isPro(dish) && dish->parent()) {
    dish = dish->parent();
    // The selection follows to the dish, so the left tree shows what is really being added.
    Select_Bl(dish);
  }
  if (!isBl(dish)) {
    Add_All_Rec_To_Menu();
    return;
  }

  // Climbs from the selected place to its variant, which is the parent of a submenu, two levels
  // above a dish and three above a product. Any other node is taken as the variant itself. A
  // missing parent on the way gives null, and the add is dropped.
  QTreeWidgetItem* variantNode = target;
  if (isSMenu(target)) variantNode = target->parent();
  else if (isBl(target)) variantNode = target->parent() ? target->parent()->parent() : nullptr;
  else if (isPro(target))
    variantNode = (target->parent() && target->parent()->parent()) ? target->parent()->parent()->parent() : nullptr;
  if (!variantNode) return;
  // The variant number is the last number in the node's key; variants count from 1, so anything
  // lower is refused.
  const int32_t variant = Key_Last_Num(Node_Key(variantNode));
  if (variant < 1) return;

  const QString name = Dish_Name_Of(dish->text(0));
  if (!dish->parent()) return;
  // The table is found from the text of the parent node, so a dish whose parent is not a known
  // base adds nothing.
  const auto table = Base_Table_By_Name(dish->parent()->text(0));
  if (!table) return;
  // An empty field goes on as "0", which stands for keeping the recipe's own output, as the
  // field's tooltip tells the user.
  QString output = txtOut->text().isEmpty() ? QStringLiteral("0") : txtOut->text();
  const int32_t salePoint = Selected_Sale_Point();
  // A dish is never priced for a sale point that is not in the table; the box has said why.
  if (salePoint < 0) return;

  Add_Bludo_To_Menu(model_, name, *table, output, variant, salePoint, true);
  if (Rebuild_Menu_Tree) {
    Rebuild_And_Select_Newest();
  } else {
    // The dish is in the model but not yet in the tree; the flag leaves the redraw to the end of
    // the group.
    treeStale_ = true;
  }
  // Locks the sale point as soon as a dish is in, even when the redraw has been put off.
  cboReal->setEnabled(false);
}

// Regenerates the right tree and selects the dish added last. That dish lies in the same variant,
// so the next add climbs from it to the same place.
void frmMenu::Rebuild_And_Select_Newest() {
  treeStale_ = false;
  Generate_Tree_Menu();
  if (QTreeWidgetItem* newest = Newest_Dish_Node()) trvMenu->setCurrentItem(newest);
}

// Adds every child of the selected node by selecting each in turn and running the ordinary add,
// which calls back here when a child is itself a group. The redraw is held back until the last
// child: with three children the flag stays false for the first two and turns true before the
// third, so the tree is built once and not three times.
void frmMenu::Add_All_Rec_To_Menu() {
  QTreeWidgetItem* node = trvBl->currentItem();
  if (!node) return;
  // A base gets its dishes on demand, so one that was not opened yet is filled here before its
  // children are counted.
  if (isBB(node) && node->childCount() == 0) Load_Base_Dishes(node);
  if (node->childCount() == 0) return;
  node->setExpanded(true);
  // Read before the guard below sets the flag, otherwise a nested call could not be told from the
  // outermost one.
  const bool outermost = !groupRunning_;
  FlagGuard group(groupRunning_);
  // Rebuilding is off for the length of this call. A nested group sets its own value, so its last
  // child does not switch rebuilding on for the rest of the outer group.
  FlagGuard noRebuild(Rebuild_Menu_Tree, false);
  const int n = node->childCount();
  for (int i = 1; i <= n; ++i) {
    QTreeWidgetItem* child = node->child(i - 1);
    // The count was taken before the loop, and the adds could change the tree; Qt returns null for
    // an index out of range, which ends the walk.
    if (!child) break;
    // A base met in a group lists its dishes in the nested call, which reports a missing table once.
    Select_Bl(child);
    // Set before the add, because addDish reads the flag right after putting the dish into the
    // model.
    if (node->childCount() == i) Rebuild_Menu_Tree = true;
    cmdAdd_Click();
  }
  // The loop moved the selection through the children; it goes back to the group the user had
  // chosen.
  Select_Bl(node);
  // When the group's last child added nothing, the dishes added before it are shown now.
  if (outermost && treeStale_) Rebuild_And_Select_Newest();
}
