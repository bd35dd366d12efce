#pragma once
// A popup menu built item by item: captions ("-" is a separator), help texts, keys, a parent item
// for submenus and an enabled state; shown at a point of its owner; one click callback that gets
// the chosen item's number (its 1-based position in the order the items were added).
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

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

  // Menu styles read from the settings; kept so those settings have somewhere to go.
  void SetOfficeXP(bool on) { officeXP_ = on; }
  void SetGradientHighlight(bool on) { gradient_ = on; }
  bool OfficeXP() const { return officeXP_; }
  bool GradientHighlight() const { return gradient_; }

  // Shows the menu at a point in the owner's coordinates and waits for the choice; a chosen item
  // runs the click callback with its number. Returns the number chosen, 0 for none.
  int ShowPopupMenu(const QPoint& ownerPoint);
  void OnClick(std::function<void(int index)> handler) { onClick_ = std::move(handler); }

  // Tests: instead of showing a menu, ShowPopupMenu asks this function which item to choose
  // (0 for none). It sees the popup, so it can check what is enabled.
  static void SetTestChooser(std::function<int(const Popup&, const QPoint& ownerPoint)> chooser);
  // How many times any popup was shown (tests check "once per click").
  static int ShowCount();
  static void ResetShowCount();

 private:
  struct Item {
    QString caption, help, key;
    int parent = 0;
    bool enabled = true;
  };
  const Item* item(int index) const;
  bool hasChildren(int number) const;
  void fill(QMenu* menu, int parent, std::vector<QMenu*>& owned, int& chosenSink) const;

  QWidget* owner_;
  std::vector<Item> items_;
  std::function<void(int)> onClick_;
  bool officeXP_ = false;
  bool gradient_ = false;
};
