#pragma once
// A popup menu built item by item: captions ("-" is a separator), help texts, item data, keys,
// a parent item for submenus, a picture from its image list, a check mark and an enabled state;
// shown at a point of its owner or at a screen point; one click callback that gets the chosen
// item's number (its 1-based position in the order the items were added, separators counted).
#include <QIcon>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;

struct Popup_Item {
  QString caption{};  // "-": a separator
  QString help{};
  long itemData = 0;
  int parent = 0;  // the number of the parent item; 0 the top level
  int icon = -1;   // picture number in the image list; -1 none
  bool checked = false;
  bool enabled = true;
  QString key{};
};

class Popup {
 public:
  explicit Popup(QWidget* owner);
  ~Popup();
  Popup(const Popup&) = delete;
  Popup& operator=(const Popup&) = delete;

  void Clear();
  // Adds an item under parent (0: the top level) and returns its number.
  int AddItem(const QString& caption, const QString& helpText = QString(), int parent = 0,
              bool enabled = true, const QString& key = QString());
  int AddItem(const Popup_Item& item);
  int Count() const { return static_cast<int>(items_.size()); }
  // The number of the first item with that key; 0 when none.
  int IndexForKey(const QString& key) const;

  QString Caption(int index) const;
  QString HelpText(int index) const;
  QString Key(int index) const;
  int Parent(int index) const;
  bool Enabled(int index) const;
  void SetEnabled(int index, bool enabled);
  bool IsSeparator(int index) const;
  long ItemData(int index) const;

  // The pictures of the items, by picture number (the main window's picture list).
  void SetImageList(std::function<QIcon(int number)> pictures) { pictures_ = std::move(pictures); }
  void SetOwner(QWidget* owner) { owner_ = owner; }
  QWidget* Owner() const { return owner_; }

  // Menu styles read from the settings: the Office-XP look, a gradient or a button-like
  // highlight of the chosen item; the header style is kept for the settings that name it.
  void SetOfficeXP(bool on) { officeXP_ = on; }
  void SetGradientHighlight(bool on) { gradient_ = on; }
  void SetButtonHighlight(bool on) { button_ = on; }
  void SetHeaderStyle(int style) { headerStyle_ = style; }
  bool OfficeXP() const { return officeXP_; }
  bool GradientHighlight() const { return gradient_; }
  bool ButtonHighlight() const { return button_; }
  int HeaderStyle() const { return headerStyle_; }

  // The menu as it would be shown (tests look at it).
  std::unique_ptr<QMenu> BuildMenu() const;

  // Shows the menu at a point in the owner's coordinates and waits for the choice; a chosen item
  // runs the click callback with its number. Returns the number chosen, 0 for none.
  int ShowPopupMenu(const QPoint& ownerPoint);
  // The same at a point of the screen; ShowAtCursor at the mouse pointer.
  int ShowPopupMenuAtScreen(const QPoint& screenPoint);
  int ShowAtCursor();
  void OnClick(std::function<void(int index)> handler) { onClick_ = std::move(handler); }

  // Tests: instead of showing a menu, ShowPopupMenu asks this function which item to choose
  // (0 for none). It sees the popup, so it can check what is enabled.
  static void SetTestChooser(std::function<int(const Popup&, const QPoint& ownerPoint)> chooser);
  // How many times any popup was shown (tests check "once per click").
  static int ShowCount();
  static void ResetShowCount();

 private:
  const Popup_Item* item(int index) const;
  bool hasChildren(int number) const;
  void fill(QMenu* menu, int parent, int* chosenSink) const;
  QString styleSheet() const;
  std::unique_ptr<QMenu> make(int* chosenSink) const;
  int show(const QPoint& ownerPoint, const QPoint& screenPoint);

  QWidget* owner_;
  std::vector<Popup_Item> items_;
  std::function<void(int)> onClick_;
  std::function<QIcon(int)> pictures_;
  bool officeXP_ = false;
  bool gradient_ = false;
  bool button_ = false;
  int headerStyle_ = 0;
};
