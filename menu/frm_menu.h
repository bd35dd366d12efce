#pragma once
// The menu window: date, sale point, stored-menu dates, the recipe-base tree on the left, the
// composed menu on the right, ">" and "<" between them, the output field and the menu tree's
// popup. The window owns the menu it composes (model()).
#include "core/model/menu_model.h"
#include "menu/menu_tree.h"

#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class Popup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class Window_Placement;

// A tree whose key and mouse handlers act once per press: the key handler before the tree's own
// handling, the typed-character handler in place of the tree's own search, the mouse handler
// after the tree has moved its selection.
class KeyedTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  std::function<void(QKeyEvent*)> onKeyDown;
  std::function<void(QChar)> onKeyChar;  // printable characters, Backspace and Esc
  std::function<void(QMouseEvent*)> onMouseDown;
  std::function<void()> onFocusIn;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

class frmMenu : public QWidget {
  Q_OBJECT

 public:
  explicit frmMenu(QWidget* parent = nullptr);
  ~frmMenu() override;
  // Tests: the next window is the run's first (its date is today again).
  static void Reset_Run_State();

  Menu_Model& model() { return model_; }
  Menu_Tree_State& treeState() { return treeState_; }

  // Window procedures other work calls.
  void Button();                 // cboReal enabled exactly while the first variant holds no dish
  void cmdAdd_Click();           // ">" (also Enter in txtOut)
  void Add_All_Rec_To_Menu();    // every dish under the selected recipe-base node
  void Clear_Menu(bool ask);     // empties the menu, rebuilds the tree, selects its first node
  void Generate_Tree_Menu();     // rebuilds the menu tree from model()
  void Load_Menu_Menu();         // builds the popup
  void cPMenu_Click(int index);  // the popup's dispatcher
  void Menu_Mouse(Qt::MouseButton button, const QPoint& treePoint);  // right button: the popup
  QTreeWidgetItem* Newest_Dish_Node() const;  // node of the dish added last, null when none
  int32_t Selected_Sale_Point();  // the ID of the chosen sale point, -1 (after a box) when none

  // Commands of later work (storage, removal, price corrections, exports) plug in here by name:
  // "Save_All_Menu", "Preview_All_Menu", "Calc_Prev", "Calc_Prev_All", "CorPrice",
  // "Preview_Select_Menu", "Price_Prod_Correct", "cmdDel_Click", "cmdReadMenu_Click",
  // "Load_Menu_Dates". Setting a handler enables the popup items and buttons that lead to it;
  // an empty handler disables them again.
  void Set_Command(const QString& name, std::function<void()> handler);
  bool Has_Command(const QString& name) const;
  bool Run_Command(const QString& name);  // false when no handler is set
  Popup& cPMenu() { return *cPMenu_; }

  // Window state.
  bool Rebuild_Menu_Tree = true;
  QString Search_Buff;
  QStringList Loaded_Menu_Names{QString()};

  // Controls, named as their objectName.
  QLabel* lblDate = nullptr;
  QDateEdit* dtpDate = nullptr;
  QLabel* lblReal = nullptr;
  QComboBox* cboReal = nullptr;
  QPushButton* cmdReadMenu = nullptr;
  QComboBox* cboMenu = nullptr;
  QLabel* lblBl = nullptr;
  KeyedTree* trvBl = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdDel = nullptr;
  QLabel* lblMenu = nullptr;
  KeyedTree* trvMenu = nullptr;
  QLabel* LblBuff = nullptr;
  QLabel* lblOut = nullptr;
  QLineEdit* txtOut = nullptr;

 signals:
  // After each rebuild of the menu tree.
  void menuTreeRebuilt();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void Install_Commands();  // menu/frm_menu_commands.cpp: where later work connects its commands
  void Form_Load();
  void Form_Resize();
  void Activated();
  void addDish();
  void Rebuild_And_Select_Newest();
  void trvBl_KeyDown(QKeyEvent* event);
  void trvMenu_KeyDown(QKeyEvent* event);
  void Show_Buffer();
  void Refresh_Command_States();
  void Select_Bl(QTreeWidgetItem* node);  // without the selection event

  Menu_Model model_;
  Menu_Tree_State treeState_;
  std::unique_ptr<Popup> cPMenu_;
  std::map<QString, std::function<void()>> commands_;
  Window_Placement* placement_ = nullptr;  // owned by this window
  bool groupRunning_ = false;
  bool blSelectionQuiet_ = false;
  bool treeStale_ = false;  // dishes were added while a group held the rebuild back
};
