#pragma once
// The product base window: one product at a time (its full and short names and its seasonal
// flag) with the grids of its supplier prices, markup rules per sale point and processing losses;
// navigation, the picker, adding, storing and deleting products, and the card popup.
// The window keeps the place of the product shown (its code and row) and asks the engine for the
// neighbour at each move: the record set of connection "2" is shared, so every read and write
// finds the product by its code.
#include "refdata/loss_variants.h"
#include "refdata/markup_rules.h"
#include "refdata/product_table.h"
#include "refdata/supplier_prices.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Popup;
class QPoint;
struct Grid_Commit;
struct Grid_Edit;
class QCheckBox;
class Grid;
class QLabel;
class QLineEdit;
class QPushButton;
class Window_Placement;
class cboProd;

class frmProdNew : public QWidget {
  Q_OBJECT

 public:
  explicit frmProdNew(QWidget* parent = nullptr);
  ~frmProdNew() override;

  // Shows the product at the window's position in the card (or the "Продукт не обнаружен" state).
  void Show_Act_Prod();
  // Enabled states of the buttons, the product areas, the check box and the card popup's items.
  void Button();
  void sgr_Enabed(bool enabled);
  // The code of the product shown; -1 while none has been shown.
  int32_t Show_Kod_Act_Prod() const;
  void select_All_Str();
  void Load_Menu_Form();
  void cPMe_Click(int index);
  Popup& cPMe() { return *cPMe_; }
  // Shows the product of that code (the picker's pick); the state without a product when the
  // table no longer holds it.
  void Show_Code(int32_t code);
  cboProd* picker() const;  // the open picker, or null

  // The grids: columns, filling, the markup and loss popups and their actions.
  void Form_SGR();
  void Show_Price(int32_t lngKod);
  void Show_Nac(int32_t lngKod);
  void Show_Meh();
  void Load_Menu_Meh();
  void Load_Menu_Nac();
  void cPMeh_Click(int index);
  void cPNac_Click(int index);
  void Meh_Obr_Add();
  void Del_Meh_Obr();
  void Def_Meh_Obr();
  void Nac_Add();
  void Nac_Del();
  Popup& cPMeh() { return *cPMeh_; }
  // What the grids show, line by line (row r is element r - 1).
  const std::vector<Price_Line>& priceLines() const { return priceLines_; }
  const std::vector<Nac_Line>& nacLines() const { return nacLines_; }

  // Controls, named as their objectName.
  QPushButton* cmdSpis = nullptr;
  QPushButton* cmdFirst = nullptr;
  QPushButton* cmdBack = nullptr;
  QPushButton* cmdForw = nullptr;
  QPushButton* cmdEnd = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdDel = nullptr;
  QPushButton* cmdUpdate = nullptr;
  QLabel* lblFN = nullptr;
  QLineEdit* txtFN = nullptr;
  QLabel* lblSN = nullptr;
  QLineEdit* txtSN = nullptr;
  QLabel* lblPrice = nullptr;
  Grid* sgrPrice = nullptr;
  QLabel* lblNac = nullptr;
  Grid* sgrNac = nullptr;
  QCheckBox* chkSez = nullptr;
  QLabel* lblMeh = nullptr;
  Grid* sgrMeh = nullptr;
  QLabel* lblCodeActProd = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void Form_Load();
  void Form_Resize();
  void Move_To(Prod_Step step);  // navigation, then Show_Act_Prod and Button
  void cmdSpis_Click();
  void cmdAdd_Click();
  void cmdDel_Click();
  void cmdUpdate_Click();
  void chkSez_Click();
  void Names_Changed();
  void Show_Card_Popup();
  void Set_Item(int index, bool enabled);
  void Clear_Grids();
  void Wire_Grids();
  void sgrPrice_RequestEdit(Grid_Edit& e);
  void sgrPrice_CommitEdit(Grid_Commit& c);
  void sgrNac_RequestEdit(Grid_Edit& e);
  void sgrNac_CommitEdit(Grid_Commit& c);
  void sgrNac_KeyDown(int key);
  void sgrNac_Popup(const QPoint& at);
  void sgrMeh_RequestEdit(Grid_Edit& e);
  void sgrMeh_CommitEdit(Grid_Commit& c);
  void sgrMeh_KeyDown(int key);
  void sgrMeh_Popup(const QPoint& at);
  // What a cell shows of its line's stored values.
  QString Price_Cell_Text(int row, int col) const;
  QString Nac_Cell_Text(int row, int col) const;
  QString Meh_Cell_Text(int row, int col) const;
  void Show_Price_Cell(int row, int col);
  void Show_Nac_Cell(int row, int col);
  void Show_Meh_Cell(int row, int col);
  void Product_Gone();
  // Whether a write of the loss grid went through; a product gone meanwhile is told first.
  bool Meh_Done(Meh_Result result);
  double Base_Price() const;

  std::unique_ptr<Popup> cPMe_;
  std::unique_ptr<Popup> cPMeh_;
  std::unique_ptr<Popup> cPNac_;
  std::vector<Price_Line> priceLines_;
  std::vector<Nac_Line> nacLines_;
  Meh_Rows meh_;
  double nacBase_ = 0;         // the base price the markup grid's prices were shown with
  bool mehRetention_ = true;   // the form the loss grid's values are shown and typed in
  Window_Placement* placement_ = nullptr;  // owned by this window
  QPointer<cboProd> picker_;
  std::optional<Prod_Place> place_;  // the product shown; none for an empty table
  bool shown_ = false;               // a product is in the card
  bool newProduct_ = false;          // "+" was pressed and "#" not yet
};
