#include "core/util/popup.h"

#include <QAction>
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
  Item it;
  it.caption = caption;
  it.help = helpText;
  it.key = key;
  it.parent = (parent >= 1 && parent <= Count()) ? parent : 0;
  it.enabled = enabled;
  items_.push_back(it);
  return Count();
}

int Popup::IndexForKey(const QString& key) const {
  if (key.isEmpty()) return 0;
  for (int i = 0; i < Count(); ++i)
    if (items_[i].key == key) return i + 1;
  return 0;
}

const Popup::Item* Popup::item(int index) const {
  if (index < 1 || index > Count()) return nullptr;
  return &items_[index - 1];
}

QString Popup::Caption(int index) const { auto* it = item(index); return it ? it->caption : QString(); }
QString Popup::HelpText(int index) const { auto* it = item(index); return it ? it->help : QString(); }
QString Popup::Key(int index) const { auto* it = item(index); return it ? it->key : QString(); }
int Popup::Parent(int index) const { auto* it = item(index); return it ? it->parent : 0; }
bool Popup::Enabled(int index) const { auto* it = item(index); return it && it->enabled; }
bool Popup::IsSeparator(int index) const { auto* it = item(index); return it && it->caption == "-"; }

bool Popup::hasChildren(int number) const {
  for (const Item& other : items_)
    if (other.parent == number) return true;
  return false;
}

void Popup::SetEnabled(int index, bool enabled) {
  if (index >= 1 && index <= Count()) items_[index - 1].enabled = enabled;
}

void Popup::fill(QMenu* menu, int parent, std::vector<QMenu*>& owned, int& chosenSink) const {
  for (int i = 0; i < Count(); ++i) {
    const Item& it = items_[i];
    if (it.parent != parent) continue;
    const int number = i + 1;
    if (it.caption == "-") {
      menu->addSeparator();
      continue;
    }
    if (hasChildren(number)) {
      QMenu* sub = menu->addMenu(it.caption);
      sub->setEnabled(it.enabled);
      sub->setToolTipsVisible(true);
      sub->menuAction()->setStatusTip(it.help);
      owned.push_back(sub);
      fill(sub, number, owned, chosenSink);
    } else {
      QAction* action = menu->addAction(it.caption);
      action->setEnabled(it.enabled);
      action->setStatusTip(it.help);
      action->setToolTip(it.help);
      QObject::connect(action, &QAction::triggered, menu, [&chosenSink, number] { chosenSink = number; });
    }
  }
}

int Popup::ShowPopupMenu(const QPoint& ownerPoint) {
  ++g_showCount;
  int chosen = 0;
  if (g_testChooser) {
    chosen = g_testChooser(*this, ownerPoint);
    // A disabled item, a separator or a parent cannot be clicked in a real menu either.
    if (!Enabled(chosen) || IsSeparator(chosen) || hasChildren(chosen)) chosen = 0;
  } else {
    QMenu menu(owner_);
    std::vector<QMenu*> owned;
    fill(&menu, 0, owned, chosen);
    const QPoint global = owner_ ? owner_->mapToGlobal(ownerPoint) : ownerPoint;
    menu.exec(global);
  }
  if (chosen != 0 && onClick_) onClick_(chosen);
  return chosen;
}

void Popup::SetTestChooser(std::function<int(const Popup&, const QPoint&)> chooser) {
  g_testChooser = std::move(chooser);
}
int Popup::ShowCount() { return g_showCount; }
void Popup::ResetShowCount() { g_showCount = 0; }
