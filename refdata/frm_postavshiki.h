#pragma once
// The suppliers window: the suppliers of the costing base in a grid, an empty supplier added and
// a supplier deleted through its popup menu. Each grid row keeps its supplier's ID (the data of
// its ID cell), so a delete always reaches that supplier, whatever else changed the table.
#include <QWidget>
#include <memory>

class Grid;
class Popup;
class QLineEdit;

class frmPostavshiki : public QWidget {
 public:
  frmPostavshiki();
  ~frmPostavshiki() override;

  // Column numbers, in the order of adding.
  static constexpr int colName = 1, colComm = 2, colID = 3;

  Grid* sgrPostav = nullptr;
  QLineEdit* txtEdit = nullptr;  // kept hidden: no cell of this grid is edited
  Popup& cPPostav() { return *cPPostav_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  template <typename Fn>
  void guarded(const char* procedure, Fn&& fn);

  void Form_SGR_Postav();
  void Load_Menu_Poastav();
  void Load_Data();
  void sgrPostav_MouseUp(Qt::MouseButton button, const QPoint& gridPoint);
  void sgrPostav_KeyDown(int key);
  void cPPostav_Click(int index);
  void Show_Popup(const QPoint& gridPoint);
  void Add_Supplier();
  void Delete_Supplier();
  void Fit_Grid();

  std::unique_ptr<Popup> cPPostav_;
};
