// The delivery-note window: its layout as it opens with nothing stored, and the placement and
// column widths it keeps in its own section.
#include "core/config/settings_store.h"
#include "core/ui/grid.h"
#include "refdata/frm_postavka_new.h"
#include "tests/support/grid_drive.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <memory>

namespace {

QString stored(const QString& key) { return settings::open()->value("Поставка продуктов/" + key).toString(); }
void store(const QString& key, const QString& value) { settings::open()->setValue("Поставка продуктов/" + key, value); }

std::unique_ptr<frmPostavkaNew> openWindow() {
  auto w = std::make_unique<frmPostavkaNew>();
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  QCoreApplication::processEvents();
  return w;
}

TEST(DeliveryNoteWindow, OpensWithItsLayoutAndTheDefaultsWhenNothingIsStored) {
  auto w = openWindow();
  EXPECT_EQ(w->windowTitle(), "Поставка продуктов");
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->parentWidget(), nullptr);
  // 5655 x 4755 twips, its frame at 0, 0.
  EXPECT_EQ(w->size(), QSize(377, 317));
  EXPECT_EQ(w->pos(), QPoint(0, 0));

  // Labels at their places (pixels: twips / 15); the fields at theirs, all moved right by as much
  // as the labels need so that no text hides under a field.
  const std::pair<QLabel*, const char*> labels[] = {
      {w->Label1, "Накладная №"}, {w->Label5, "/"}, {w->Label3, "от"}, {w->Label2, "Поставщик"}, {w->Label4, "Накладная"}};
  for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), QString::fromUtf8(text));
  EXPECT_EQ(w->Label1->pos(), QPoint(8, 8));
  EXPECT_EQ(w->Label2->pos(), QPoint(8, 32));
  EXPECT_EQ(w->Label4->pos(), QPoint(8, 48));
  const int shift = w->txtNumNak->x() - 80;
  EXPECT_GE(shift, 0);
  const std::pair<QWidget*, QPoint> fields[] = {{w->txtNumNak, {80, 8}},    {w->Label5, {121, 11}},
                                                {w->txtSubNumNak, {128, 8}}, {w->Label3, {208, 8}},
                                                {w->dtpDate, {224, 8}},      {w->cboSeller, {80, 32}}};
  for (const auto& [field, at] : fields) EXPECT_EQ(field->pos(), at + QPoint(shift, 0)) << field->objectName().toStdString();
  for (const auto& [label, field] : {std::pair<QWidget*, QWidget*>{w->Label1, w->txtNumNak}, {w->Label5, w->txtSubNumNak},
                                     {w->Label3, w->dtpDate}, {w->Label2, w->cboSeller}})
    EXPECT_LT(label->geometry().right(), field->x()) << label->objectName().toStdString();
  EXPECT_LE(w->dtpDate->geometry().right(), w->width());

  EXPECT_FALSE(w->txtNumNak->isEnabled());
  EXPECT_EQ(w->txtNumNak->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_TRUE(w->txtSubNumNak->isEnabled());
  EXPECT_EQ(w->dtpDate->date(), QDate::currentDate());
  EXPECT_EQ(w->cboSeller->currentText(), "Combo1");

  Grid& g = *w->sgrNakl;
  EXPECT_EQ(g.pos(), QPoint(8, 64));
  EXPECT_TRUE(g.Editable());
  EXPECT_EQ(g.Rows(), 0);
  struct Column {
    const char* key;
    const char* header;
    int width;
  };
  const Column columns[] = {
      {"pro01", "Продукт", 200}, {"prc01", "Цена за 1 ед.", 50}, {"kol01", "Количество", 50}, {"nac01", "Наценка, %", 50}};
  ASSERT_EQ(g.Columns(), 4);
  for (int c = 1; c <= 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(g.ColumnKey(c), columns[c - 1].key);
    EXPECT_EQ(g.ColumnHeader(c), QString::fromUtf8(columns[c - 1].header));
    EXPECT_EQ(g.ColumnWidth(c), columns[c - 1].width);
    EXPECT_EQ(g.ColumnAlignment(c), 2);
    EXPECT_TRUE(g.ColumnVisible(c));
    EXPECT_EQ(g.ColumnOrder(c), c);
  }
}

TEST(DeliveryNoteWindow, StoredColumnWidthsAreReadAtOpening) {
  store("ncl1", "150");
  store("ncl3", "70");
  store("ncl4", "узко");  // not a number: the default
  auto w = openWindow();
  const Grid& g = *w->sgrNakl;
  EXPECT_EQ(QList<int>({g.ColumnWidth(1), g.ColumnWidth(2), g.ColumnWidth(3), g.ColumnWidth(4)}),
            (QList<int>{150, 50, 70, 50}));
}

TEST(DeliveryNoteWindow, AWidthTheUserGivesAndTheNormalPlacementComeBackAtTheNextOpening) {
  auto w = openWindow();
  grid_drive::dragColumnBorder(*w->sgrNakl, 2, 30);
  EXPECT_EQ(stored("ncl2"), "80");
  EXPECT_EQ(stored("ncl1"), "");  // only the column the user changed

  w->setGeometry(40, 30, 500, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(stored("Height"), "6000");
  EXPECT_EQ(stored("Width"), "7500");
  EXPECT_EQ(stored("WindowState"), "0");
  // A maximised window keeps its last normal placement in the store.
  w->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_EQ(stored("WindowState"), "2");
  EXPECT_EQ(stored("Height"), "6000");
  EXPECT_EQ(stored("Width"), "7500");
  EXPECT_EQ(stored("Top"), "450");
  EXPECT_EQ(stored("Left"), "600");

  w.reset();
  w = openWindow();
  EXPECT_FALSE(w->isMaximized());  // the state is written, never read
  EXPECT_EQ(w->geometry(), QRect(40, 30, 500, 400));
  EXPECT_EQ(w->sgrNakl->ColumnWidth(2), 80);
  EXPECT_EQ(w->sgrNakl->ColumnWidth(1), 200);
  // The lines fill the window below the heading fields.
  EXPECT_EQ(w->sgrNakl->size(), QSize(500 - 16, 400 - 64 - 8));
}

}  // namespace
