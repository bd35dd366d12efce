#include "core/shell/main_window.h"

#include "core/shell/pictures.h"
#include "core/shell/window_registry.h"
#include "core/ui/handler.h"
#include "core/util/app_state.h"
#include "core/util/error.h"
#include "core/util/helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>
#include <initializer_list>

namespace {

// The access keys of the working windows win over the main menu's: Alt+Д in the menu window
// goes to its "&Дата", not to "&Действия". The menu keeps every key no child window claims.
class Child_Access_Keys : public QObject {
 public:
  Child_Access_Keys(QMdiArea* mdi, QObject* parent) : QObject(parent), mdi_(mdi) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
      return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    QWidget* target = targetOf(key->key());
    if (!target) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();  // a key event, then, not the menu's shortcut
      return true;
    }
    activate(target);
    return true;
  }

 private:
  // The label or button of the child window holding the focus whose access key this is.
  QWidget* targetOf(int key) const {
    QWidget* focus = QApplication::focusWidget();
    QMdiSubWindow* sub = nullptr;
    for (QWidget* w = focus; w && !sub; w = w->parentWidget()) sub = qobject_cast<QMdiSubWindow*>(w);
    if (!sub || sub->mdiArea() != mdi_ || !sub->widget()) return nullptr;
    const auto matches = [key](const QString& text) {
      const QKeySequence mnemonic = QKeySequence::mnemonic(text);
      return !mnemonic.isEmpty() && mnemonic[0].key() == key;
    };
    for (QWidget* w : sub->widget()->findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->isEnabled()) continue;
      if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->buddy() && label->buddy()->isEnabled() && matches(label->text())) return label;
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (matches(button->text())) return button;
      }
    }
    return nullptr;
  }

  static void activate(QWidget* target) {
    if (auto* label = qobject_cast<QLabel*>(target)) {
      label->buddy()->setFocus(Qt::ShortcutFocusReason);
      return;
    }
    auto* button = static_cast<QAbstractButton*>(target);
    if (button->focusPolicy() != Qt::NoFocus) button->setFocus(Qt::ShortcutFocusReason);
    button->animateClick();
  }

  QMdiArea* mdi_;
};

std::function<void()>& quitHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

namespace shell {
void setQuitHandler(std::function<void()> handler) { quitHandler() = std::move(handler); }
}  // namespace shell

mdiMain::mdiMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("mdiMain"));
  setWindowTitle(QStringLiteral("Калькуляция"));
  setWindowIcon(shell::appIcon());

  auto* frame = new QWidget(this);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  mdi_ = new QMdiArea(frame);
  mdi_->setObjectName(QStringLiteral("mdiArea"));
  // The application-workspace colour of the desktop.
  mdi_->setBackground(palette().brush(QPalette::Dark));
  column->addWidget(mdi_, 1);

  auto* pMain = new QFrame(frame);
  pMain->setObjectName(QStringLiteral("pMain"));
  pMain->setFrameShape(QFrame::NoFrame);
  pMain->setFixedHeight(std::max(Twips_To_Px(255), fontMetrics().height() + 2));
  auto* row = new QHBoxLayout(pMain);
  row->setContentsMargins(0, 0, 0, 0);
  lblMEss_ = new QLabel(pMain);
  lblMEss_->setObjectName(QStringLiteral("lblMEss"));
  lblMEss_->setMinimumWidth(Twips_To_Px(7575));
  row->addWidget(lblMEss_, 1);
  column->addWidget(pMain);
  setCentralWidget(frame);

  // Each item: objectName, caption, key, window or command it opens (null: an item that keeps
  // its place but never shows or acts), and whether that is a command.
  struct Entry {
    const char* name;
    const char* caption;
    QKeySequence shortcut;
    const char* target;
    bool command;
  };
  QMenuBar* bar = menuBar();
  const auto addMenu = [&](const char* name, const char* caption, std::initializer_list<Entry> entries) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromUtf8(name));
    for (const Entry& e : entries)
      addItem(menu, QString::fromUtf8(e.name), QString::fromUtf8(e.caption), e.shortcut,
              e.target ? QString::fromUtf8(e.target) : QString(), e.command);
  };
  addMenu("base", "&Базы",
          {{"base_prod", "&Продукты", QKeySequence(Qt::Key_F2), "frmProdNew", false},
           {"base_client", "&Клиенты", {}, nullptr, false},
           {"nakl", "&Накладные", {}, nullptr, false},
           {"Поставщики", "Постав&щики", QKeySequence(Qt::Key_F3), "frmPostavshiki", false},
           {"Prod_Svod", "&Сводная ведомость продуктов", {}, "Show_All_Prod_White_Price", true}});
  addMenu("deistv", "&Действия",
          {{"post", "&Поставка", {}, nullptr, false},
           {"menu", "&Меню", QKeySequence(Qt::Key_F5), "frmMenu", false},
           {"mnuCalcMini", "Предварительная &калькуляция", {}, "fCalcMini", false}});
  addMenu("Feat", "&Настройки",
          {{"Feat_Sys", "&Настройки", QKeySequence(Qt::Key_F6), "frmFeat", false},
           {"Rename_Menu", "Варианты меню", {}, "frmRenameMenu", false},
           {"real", "Точки реализации", {}, "fReal", false}});
  addMenu("help", "С&правка", {{"about", "&О программе", {}, "frmAbout2", false}});

  qApp->installEventFilter(new Child_Access_Keys(mdi_, this));

  refreshItems();
  QPointer<mdiMain> self(this);
  shell::setRegistryListener([self] {
    if (self) self->refreshItems();
  });
}

mdiMain::~mdiMain() {
  // The registry's listener holds a guarded pointer and goes quiet by itself.
  shell::closeAllWindows();
}

void mdiMain::addItem(QMenu* menu, const QString& name, const QString& caption,
                      const QKeySequence& shortcut, const QString& target, bool command) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    // On the main window too, so the key works from any child window inside it.
    addAction(action);
  }
  // Hidden items keep their place in the order and never show or act.
  action->setVisible(!target.isEmpty());
  items_.push_back(Item{action, target, command});
  const Item item = items_.back();
  connect(action, &QAction::triggered, this, [this, item] { choose(item); });
}

QAction* mdiMain::menuItem(const QString& name) const {
  for (const Item& item : items_)
    if (item.action->objectName() == name) return item.action;
  return nullptr;
}

void mdiMain::refreshItems() {
  for (const Item& item : items_) {
    if (item.target.isEmpty()) {
      item.action->setEnabled(false);
      continue;
    }
    item.action->setEnabled(item.command ? shell::isCommandRegistered(item.target) &&
                                               !shell::isCommandRunning(item.target)
                                         : shell::isWindowRegistered(item.target));
  }
}

void mdiMain::choose(const Item& item) {
  if (item.target.isEmpty()) return;
  ui::guarded(QStringLiteral("mdiMain"), item.action->objectName(), [&] {
    if (item.command)
      shell::runCommand(item.target);
    else
      shell::showWindow(item.target);
  });
}

void mdiMain::closeEvent(QCloseEvent* event) {
  // The program ends here: no window inside asks anything, nothing is written. The windows are
  // hidden rather than destroyed: this may run inside a window's handler that let events run
  // (Show_Mess), and that window must outlive its handler. They go with the main window.
  shell::hideAllWindows();
  for (QMdiSubWindow* sub : mdi_->subWindowList()) sub->hide();
  event->accept();
  if (quitHandler())
    quitHandler()();
  else
    QCoreApplication::quit();
}
