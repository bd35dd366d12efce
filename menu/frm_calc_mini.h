#pragma once
// The preliminary costing window: a sale point, the recipe bases with their dishes, an output,
// and the costing of the dish double-clicked (or chosen with Enter) in a grid. The window costs
// into a menu of its own, so a menu composed in the menu window stays as it is.
#include "core/model/menu_model.h"

#include <QWidget>

class Grid;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class fCalcMini : public QWidget {
  Q_OBJECT

 public:
  explicit fCalcMini(QWidget* parent = nullptr);
  ~fCalcMini() override;

  Menu_Model& model() { return model_; }

  void Form_SGR_Calc();  // the grid's columns, their stored layout and sort column
  void Show_Calc();      // the grid from dish instance 1
  void Cost_Dish();      // costs the selected dish node

  // Controls, named as their objectName.
  QLabel* lblReal = nullptr;
  QComboBox* cboReal = nullptr;
  QLabel* lblBl = nullptr;
  QTreeWidget* tvBases = nullptr;
  QLabel* lOut = nullptr;
  QLineEdit* tOut = nullptr;
  Grid* sCalc = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void Form_Load();
  void Form_Resize();
  void tvBases_NodeClick(QTreeWidgetItem* node);

  Menu_Model model_;
  bool placed_ = false;
};
