/*
 * Builds context menus from a flat list of items and reports which one was chosen. Items are
 * numbered from 1 in the order they are added, and 0 means "no item" or, as a parent, the top
 * level. Showing a menu turns the list into a fresh QMenu tree, waits for the choice, then passes
 * a nonzero number to the click callback and returns it. A chooser function shared by all Popup
 * objects can stand in for the real menu, and a shared counter records each showing.
 */
#include "core/util/popup.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace {
std::function<int(const Popup&, const QPoint&)> g_testChooser;
int g_showCount = 0;
}  // namespace

Popup::Popup(QWidget* owner) : owner_(owner) {}
Popup::~Popup() = default;

void Popup::Clear() { items_.clear(); }

int Popup::AddItem(const QString& caption, const QString& helpText, int parent, bool enabled,
                   const QString& key) {
  Popup_Item it;
  it.caption = caption;
  it.help = helpText;
  it.parent = parent;
  it.enabled = enabled;
  it.key = key;
  return AddItem(it);
}

// A parent must already be in the list, otherwise the item goes to the top level: with three items
// held, parent 4 becomes 0. Parents therefore precede their children here, which keeps the
// recursion in fill from looping.
int Popup::AddItem(const Popup_Item& item) {
  Popup_Item it = item;
  if (it.parent < 1 || it.parent > Count()) it.parent = 0;
  items_.push_back(it);
  return Count();
}

// With duplicate keys the first item added wins; an empty key is never looked up.
int Popup::IndexForKey(const QString& key) const {
  if (key.isEmpty()) return 0;
  for (int i = 0; i < Count(); ++i)
    if (items_[i].key == key) return i + 1;
  return 0;
}

// The pointer leads into items_, so it must not be kept across AddItem or Clear. A number out of
// range gives null, which the getters below turn into an empty text, 0 or false.
const Popup_Item* Popup::item(int index) const {
  if (index < 1 || index > Count()) return nullptr;
  return &items_[index - 1];
}

QString Popup::Caption(int index) const { auto* it = item(index); return it ? it->caption : QString(); }
QString Popup::HelpText(int index) const { auto* it = item(index); return it ? it->help : QString(); }
QString Popup::Key(int index) const { auto* it = item(index); return it ? it->key : QString(); }
int Popup::Parent(int index) const { auto* it = item(index); return it ? it->parent : 0; }
bool Popup::Enabled(int index) const { auto* it = item(index); return it && it->enabled; }
bool Popup::IsSeparator(int index) const { auto* it = item(index); return it && it->caption == "-"; }
long Popup::ItemData(int index) const { auto* it = item(index); return it ? it->itemData : 0; }

bool Popup::hasChildren(int number) const {
  for (const Popup_Item& other : items_)
    if (other.parent == number) return true;
  return false;
}

void Popup::SetEnabled(int index, bool enabled) {
  if (index >= 1 && index <= Count()) items_[index - 1].enabled = enabled;
}

// Adds the items of one parent in list order and calls itself for each item that has children. The
// first call uses parent 0.
void Popup::fill(QMenu* menu, int parent, int* chosenSink) const {
  for (int i = 0; i < Count(); ++i) {
    const Popup_Item& it = items_[i];
    if (it.parent != parent) continue;
    const int number = i + 1;
    // A separator is handled before the child test, so items placed under one never appear.
    if (it.caption == "-") {
      menu->addSeparator();
      continue;
    }
    const QIcon icon = (it.icon >= 0 && pictures_) ? pictures_(it.icon) : QIcon();
    if (hasChildren(number)) {
      QMenu* sub = menu->addMenu(icon, it.caption);  // owned by its parent menu
      sub->setEnabled(it.enabled);
      sub->setToolTipsVisible(true);
      sub->menuAction()->setStatusTip(it.help);
      fill(sub, number, chosenSink);
    } else {
      QAction* action = menu->addAction(icon, it.caption);
      action->setEnabled(it.enabled);
      action->setStatusTip(it.help);
      action->setToolTip(it.help);
      // The number travels with the action, so a user of BuildMenu, which has no sink, can still
      // tell which item was triggered.
      action->setData(number);
      if (it.checked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      // The sink is written when the action fires, so it must outlive the menu. With the menu as
      // context object, the connection ends when the menu is destroyed.
      if (chosenSink)
        QObject::connect(action, &QAction::triggered, menu, [chosenSink, number] { *chosenSink = number; });
    }
  }
}

// With no style flag set the sheet is empty and the menu keeps its ordinary look. The gradient
// flag alone gives a shaded selection without a border; the button flag alone gives a flat one
// with a border.
QString Popup::styleSheet() const {
  if (!officeXP_ && !gradient_ && !button_) return QString();
  QString css;
  if (officeXP_)
    css += QStringLiteral(
        "QMenu { background: #fcfcf9; border: 1px solid #8a867a; }"
        "QMenu::item { padding: 3px 24px 3px 26px; background: transparent; }"
        "QMenu::item:disabled { color: #a0a0a0; }"
        "QMenu::separator { height: 1px; background: #c5c2b8; margin: 2px 4px 2px 26px; }");
  const QString border = (officeXP_ || button_) ? QStringLiteral("border: 1px solid #0a246a;") : QString();
  const QString fill = gradient_ ? QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                                  "stop:0 #ffffff, stop:1 #b6bdd2);")
                                 : QStringLiteral("background: #b6bdd2;");
  css += QStringLiteral("QMenu::item:selected { color: black; ") + fill + border + QStringLiteral(" }");
  return css;
}

// The caller owns the menu and must release it before owner_ is destroyed, because a Qt parent
// deletes its children too.
std::unique_ptr<QMenu> Popup::make(int* chosenSink) const {
  auto menu = std::make_unique<QMenu>(owner_);
  menu->setToolTipsVisible(true);
  menu->setStyleSheet(styleSheet());
  fill(menu.get(), 0, chosenSink);
  return menu;
}

std::unique_ptr<QMenu> Popup::BuildMenu() const { return make(nullptr); }

int Popup::show(const QPoint& ownerPoint, const QPoint& screenPoint) {
  ++g_showCount;
  int chosen = 0;
  if (g_testChooser) {
    chosen = g_testChooser(*this, ownerPoint);
    // A disabled item, a separator or a parent cannot be clicked in a real menu either.
    if (!Enabled(chosen) || IsSeparator(chosen) || hasChildren(chosen)) chosen = 0;
  } else {
    // exec blocks until the menu closes. The temporary menu lives to the end of this statement, so
    // chosen is still valid when an action writes to it, and the menu is gone before onClick_
    // runs.
    make(&chosen)->exec(screenPoint);
  }
  if (chosen != 0 && onClick_) onClick_(chosen);
  return chosen;
}

// Without an owner there is nothing to map against, and the point is used unchanged as a screen
// position.
int Popup::ShowPopupMenu(const QPoint& ownerPoint) {
  return show(ownerPoint, owner_ ? owner_->mapToGlobal(ownerPoint) : ownerPoint);
}

int Popup::ShowPopupMenuAtScreen(const QPoint& screenPoint) {
  return show(owner_ ? owner_->mapFromGlobal(screenPoint) : screenPoint, screenPoint);
}

int Popup::ShowAtCursor() { return ShowPopupMenuAtScreen(QCursor::pos()); }

// The chooser stays in force for every Popup until replaced; an empty function brings back real
// menus.
void Popup::SetTestChooser(std::function<int(const Popup&, const QPoint&)> chooser) {
  g_testChooser = std::move(chooser);
}
int Popup::ShowCount() { return g_showCount; }
void Popup::ResetShowCount() { g_showCount = 0; }
