/*
 * Costs a single dish: the user picks a sale point, a dish in the tree of bases and an output, and
 * the raw materials appear in a grid with norm, price and sum. Selecting a node goes to
 * tvBases_NodeClick, which asks for the dishes of a list node. A double click or Enter goes to
 * Cost_Dish, which empties model_, adds the dish and passes on to Show_Calc. The constructor
 * creates the controls before Form_Load fills them, since the loading code uses their pointers
 * directly.
 */
#include "menu/frm_calc_mini.h"

#include "core/ui/child_window.h"
#include "core/ui/grid.h"
#include "core/ui/handler.h"
#include "core/ui/num_key_filter.h"
#include "core/ui/sgr.h"
#include "core/ui/twips_layout.h"
#include "core/util/helpers.h"
#include "menu/add_dish.h"
#include "menu/calc_mini.h"
#include "menu/node_keys.h"
#include "menu/recipe_tree.h"
#include "menu/sale_points.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

const QString kForm = QStringLiteral("fCalcMini");
const QString kModule = QStringLiteral("fCalcMini");

template <typename Fn>
void guarded(const QString& procedure, Fn&& fn) {
  ui::guarded(kModule, procedure, std::forward<Fn>(fn));
}

void setTwips(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(Twips_To_Px(left), Twips_To_Px(top), Twips_To_Px(width), Twips_To_Px(height));
}

}  // namespace

fCalcMini::fCalcMini(QWidget* parent) : QWidget(parent) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("Предварительная калькуляция"));
  createControls();
  guarded(QStringLiteral("Form_Load"), [this] { Form_Load(); });
}

fCalcMini::~fCalcMini() = default;

void fCalcMini::createControls() {
  lblReal = new QLabel(QStringLiteral("Калькуляция д&ля"), this);
  lblReal->setObjectName(QStringLiteral("lblReal"));
  cboReal = new QComboBox(this);
  cboReal->setObjectName(QStringLiteral("cboReal"));
  cboReal->setEditable(false);
  cboReal->setToolTip(QStringLiteral("Для кого составляется меню"));
  lblReal->setBuddy(cboReal);

  lblBl = new QLabel(QStringLiteral("&База изделий (блюд) \"Велтаро...\""), this);
  lblBl->setObjectName(QStringLiteral("lblBl"));
  tvBases = new QTreeWidget(this);
  tvBases->setObjectName(QStringLiteral("tvBases"));
  tvBases->setHeaderHidden(true);
  tvBases->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvBases->setUniformRowHeights(true);
  // Long dish names scroll sideways instead of losing their output.
  tvBases->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tvBases->header()->setStretchLastSection(false);
  // The window sees the tree's key presses first, which lets eventFilter take Enter for costing.
  tvBases->installEventFilter(this);
  lblBl->setBuddy(tvBases);

  lOut = new QLabel(QStringLiteral("Выход:"), this);
  lOut->setObjectName(QStringLiteral("lOut"));
  tOut = new QLineEdit(this);
  tOut->setObjectName(QStringLiteral("tOut"));
  ui::installNumKeyFilter(tOut, true);
  lOut->setBuddy(tOut);

  sCalc = new Grid(this);
  sCalc->setObjectName(QStringLiteral("sCalc"));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(8.25);
  sCalc->setFont(font);
  sCalc->SetRowMode(true);

  // Design places in twips; the layout moves them on every resize.
  lblReal->move(Twips_To_Px(120), Twips_To_Px(120));
  lblReal->adjustSize();
  setTwips(cboReal, 1560, 120, 2895, 315);
  // The label takes the size of its text: with a wider font the list moves right of it.
  if (lblReal->geometry().right() + 4 > cboReal->x()) cboReal->move(lblReal->geometry().right() + 5, cboReal->y());
  setTwips(lblBl, 120, 840, 3375, 255);
  setTwips(tvBases, 120, 1080, 3855, 5535);
  setTwips(lOut, 4200, 840, 735, 255);
  setTwips(tOut, 5040, 840, 1815, 285);
  setTwips(sCalc, 4440, 1200, 5655, 5295);

  // Fires for arrow keys as well as the mouse, so moving through the tree loads dishes too. The
  // node is null when the tree loses its current item, and the handler returns on that.
  connect(tvBases, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node, QTreeWidgetItem*) { tvBases_NodeClick(node); });
  connect(tvBases, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
    guarded(QStringLiteral("tvBases_DblClick"), [this] { Cost_Dish(); });
  });
  // A new width is stored under the column's key rather than its position, so it still belongs to
  // the right column after a reorder.
  sCalc->onColumnWidthChanged = [this](int col, int width) {
    guarded(QStringLiteral("sCalc_ColumnWidthChanged"),
            [&] { SGR_Save_Width(*sCalc, kForm, sCalc->ColumnKey(col), width); });
  };
  sCalc->onColumnOrderChanged = [this] {
    guarded(QStringLiteral("sCalc_ColumnOrderChanged"), [this] { SGR_Save_Order(*sCalc); });
  };
}

void fCalcMini::Form_Load() {
  {
    // The first base is chosen as if clicked, once.
    const QSignalBlocker quiet(tvBases);
    trShowBases(tvBases);
  }
  // Signals were blocked during the fill, so the handler has to be called by hand for the node
  // that trShowBases left current.
  tvBases_NodeClick(tvBases->currentItem());
  Form_SGR_Calc();
  Load_Real_List(cboReal, this);
}

void fCalcMini::tvBases_NodeClick(QTreeWidgetItem* node) {
  if (!node) return;
  const QString key = Node_Key(node);
  if (!Key_Is_Lst(key)) return;
  // A click never stops the window: what trShowDishes does not report itself is ignored.
  try {
    trShowDishes(tvBases, key);
  } catch (...) {
  }
}

// Builds the columns from nothing, so a repeated call does not double them. The keys given here
// are the ones Show_Calc looks up, so a renamed key has to change in both places.
void fCalcMini::Form_SGR_Calc() {
  sCalc->ClearColumns();
  sCalc->SetRedraw(false);
  sCalc->SetEditable(false);
  const QString none;
  SGR_Add_Column(*sCalc, QStringLiteral("ном"), QStringLiteral("№"), 200, -1, 0, false, false, none, none);
  SGR_Add_Column(*sCalc, QStringLiteral("сыр"), QStringLiteral("Сырье"), 300, -1, 0, true, false, none, none);
  SGR_Add_Column(*sCalc, QStringLiteral("нор"), QStringLiteral("Норма"), 200, -1, 0, true, false,
                 QStringLiteral("0.000"), none);
  SGR_Add_Column(*sCalc, QStringLiteral("цен"), QStringLiteral("Цена"), 200, -1, 0, true, false,
                 QStringLiteral("0.000"), none);
  SGR_Add_Column(*sCalc, QStringLiteral("сум"), QStringLiteral("Сумма"), 200, -1, 0, true, false,
                 QStringLiteral("0.000"), none);
  SGR_Load_Order(*sCalc);
  // The sort is applied after the columns and their order are in place, and is skipped when no
  // sort column is stored for this grid.
  if (auto column = SGR_Read_Number(kForm, sCalc->objectName() + QStringLiteral("@SortCol")))
    SGR_Sort(sCalc, *column);
  sCalc->SetRedraw(true);
}

// Takes the dish name from the node's own text and the base table from the text of its parent. A
// node that is not a dish, or a base name with no table, ends the call before anything is added.
void fCalcMini::Cost_Dish() {
  QTreeWidgetItem* node = tvBases->currentItem();
  if (!node || !Key_Is_Bld(Node_Key(node))) return;
  // Each costing starts from an empty set of dishes, so the dish added below is instance 1, the
  // one Show_Calc reads.
  model_.Reset_Dishes();
  const QString name = Dish_Name_Of(node->text(0));
  if (!node->parent()) return;
  const auto table = Base_Table_By_Name(node->parent()->text(0));
  if (!table) return;
  // An empty output box is passed on as "0".
  QString output = tOut->text().isEmpty() ? QStringLiteral("0") : tOut->text();
  // The combo box counts from 0 and the lookup from 1: the first entry, index 0, is asked for as
  // 1, and no selection, index -1, as 0.
  const int32_t salePoint = GetIDRealByIndex(cboReal, cboReal->currentIndex() + 1);
  Add_Bludo_To_Menu(model_, name, *table, output, 1, salePoint, true);
  Show_Calc();
}

// Needs dish instance 1 to exist, because its pointer is dereferenced at once; Cost_Dish calls
// this after adding the dish.
void fCalcMini::Show_Calc() {
  const auto rows = Calc_Mini_Rows(*model_.Dish_Instances(1), Calc_Mini_Read_Settings());
  sCalc->SetRedraw(false);
  sCalc->ClearRows();
  // Cells are addressed by column key, because the user can drag the columns into another order.
  const int number = sCalc->ColumnIndex(QStringLiteral("ном"));
  const int name = sCalc->ColumnIndex(QStringLiteral("сыр"));
  const int norm = sCalc->ColumnIndex(QStringLiteral("нор"));
  const int price = sCalc->ColumnIndex(QStringLiteral("цен"));
  const int sum = sCalc->ColumnIndex(QStringLiteral("сум"));
  for (const Calc_Mini_Row& row : rows) {
    const int r = sCalc->AddRow();
    sCalc->SetCellText(r, number, row.number);
    sCalc->SetCellText(r, name, row.name);
    if (row.total) sCalc->SetCellBold(r, name, true);
    sCalc->SetCell(r, norm, row.norm);
    sCalc->SetCell(r, price, row.price);
    sCalc->SetCell(r, sum, row.sum);
  }
  sCalc->SetRedraw(true);
}

void fCalcMini::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the window reappears; the flag keeps the starting place from
  // overriding a size the user has set since.
  if (placed_) return;
  placed_ = true;
  // Inside an MDI area the frame to size is the subwindow around this widget; otherwise it is the
  // top-level window.
  QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : window();
  setTwips(frame, 60, 450, 10155, 6765);
  guarded(QStringLiteral("Form_Resize"), [this] { Form_Resize(); });
}

void fCalcMini::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A layout step that fails is skipped; the window stays usable.
  try {
    Form_Resize();
  } catch (...) {
  }
}

// Works in twips from the top down: the label under the combo box, the tree under the label, the
// output line to the right of the tree and the grid below it. Later steps read values set by
// earlier ones, so their order matters, and the controls take their new places in tw.apply().
void fCalcMini::Form_Resize() {
  const QSize outer = ui::Outer_Size_Twips(this);
  const double W = outer.width();
  const double H = outer.height();
  Twips_Layout tw({lblReal, cboReal, lblBl, tvBases, lOut, tOut, sCalc});
  const TwRect& real = tw[lblReal];
  const TwRect& cbo = tw[cboReal];
  TwRect& bl = tw[lblBl];
  TwRect& tree = tw[tvBases];
  TwRect& outLabel = tw[lOut];
  TwRect& out = tw[tOut];
  TwRect& grid = tw[sCalc];
  // A size the control would refuse (negative) is skipped; the later steps still run.
  auto size = [](double& into, double value) {
    if (value >= 0) into = value;
  };
  bl.left = real.left;
  bl.top = cbo.top + cbo.height + 70;
  tree.left = bl.left;
  tree.top = bl.top + bl.height + 100;
  // The tree gets two fifths of the width: W = 10155 gives (10155 - 200) * 2 / 5 = 3982.
  size(tree.width, (W - 200) * 2 / 5);
  size(tree.height, H - bl.top - bl.height - 750);
  outLabel.left = tree.left + tree.width + 100;
  outLabel.top = tree.top;
  out.left = outLabel.left + outLabel.width + 100;
  out.top = outLabel.top;
  grid.left = outLabel.left;
  grid.top = out.top + out.height + 50;
  // One and a half tree widths less a margin: a tree of 3982 gives 3982 / 2 * 3 - 300 = 5673.
  size(grid.width, tree.width / 2 * 3 - 300);
  size(grid.height, tree.height - out.height - 100);
  tw.apply();
}

bool fCalcMini::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tvBases && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return is the main key and Enter the one on the numeric pad; returning true keeps either
    // from reaching the tree.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      guarded(QStringLiteral("tvBases_KeyPress"), [this] { Cost_Dish(); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
