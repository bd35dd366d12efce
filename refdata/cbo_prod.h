#pragma once
// The product picker: a small window without a title bar listing every product by its full name,
// in which typing any part of a name finds it; a pick shows that product in the product window
// and closes the picker.
#include "refdata/product_table.h"

#include <QListWidget>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

// The first line, from `from` stepping by `step` (+1 down, -1 up), whose text in lower case
// contains `search` in lower case; -1 when none does. An empty search matches every line.
int Find_Prod_Line(const QStringList& lines, const QString& search, int from, int step);

// The list of the picker: typed characters go to the type-ahead instead of the list's own search.
class Prod_List_Box : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<bool(QKeyEvent*)> onKeyPress;  // true: handled, the list does nothing more
  std::function<void(QKeyEvent*)> onKeyRelease;
  std::function<void()> onFocusIn;
  std::function<void()> onFocusOut;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

class cboProd : public QWidget {
 public:
  // onPick gets the code of the product picked; the picker closes (and deletes itself) after it.
  cboProd(QWidget* owner, std::function<void(int32_t code)> onPick);
  ~cboProd() override;

  // Fills the list from the product table (Form_Load); called when the picker is shown.
  void Load_List();
  // Shows the picker with its top left corner at a screen point, kept inside that screen.
  void Show_At(const QPoint& screenPoint);

  const QString& Search_Buff() const { return search_; }

  Prod_List_Box* list = nullptr;  // objectName "cboProd", as the window
  QLabel* lblBuff = nullptr;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  bool keyPress(QKeyEvent* event);
  void keyRelease(QKeyEvent* event);
  void search(int from, int step);
  void pick(int line);  // line -1: the first product
  void leave();         // the focus went elsewhere: the selected line, or the first product

  std::function<void(int32_t)> onPick_;
  std::vector<int32_t> codes_;
  QStringList texts_;
  QString search_;
  bool done_ = false;
};
