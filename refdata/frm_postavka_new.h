#pragma once
// The delivery-note window: the layout of a note (number, sub-number, date, supplier and an
// empty grid of lines). It holds no data and reads or writes no table; it keeps only its
// placement and its column widths. No menu item opens it yet.
#include <QWidget>

class Grid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class Window_Placement;

class frmPostavkaNew : public QWidget {
 public:
  explicit frmPostavkaNew(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLineEdit* txtNumNak = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* txtSubNumNak = nullptr;
  QLabel* Label3 = nullptr;
  QDateEdit* dtpDate = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cboSeller = nullptr;
  QLabel* Label4 = nullptr;
  Grid* sgrNakl = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Build_Columns();
  void Fit_Grid();

  Window_Placement* placement_ = nullptr;  // owned by this window
};
