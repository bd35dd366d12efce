/*
 * Draws the program's small icons in code with QPainter, so they need no image files. The tree
 * icons share one path: treePicture picks a drawing function by number, which hands its colours
 * and strokes to sketch, and sketch paints them on a transparent canvas. The install functions
 * pass their pictures to app_state, while appIcon returns its icon to the caller. Pixmaps and
 * style icons need the application object, so call these functions only once it exists.
 */
#include "core/shell/pictures.h"

#include "core/util/app_state.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace {

constexpr int kSize = 16;

QPixmap canvas(int size = kSize) {
  QPixmap pixmap(size, size);
  // A new QPixmap holds undefined pixels; without this fill they would show around the shape.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A tree picture: smooth edges, outline and fill set, the painter done before the icon is made.
template <typename Paint>
QIcon sketch(const QPen& outline, const QBrush& fill, Paint&& paint) {
  QPixmap pm = canvas();
  {
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(outline);
    p.setBrush(fill);
    paint(p);
  }
  return QIcon(pm);
}

QIcon recipeBase() {  // a closed book
  // A plain colour becomes a solid pen one unit wide, and coordinates ending in .5 centre it on a
  // pixel, keeping straight edges sharp under antialiasing.
  return sketch(QColor(60, 40, 20), QColor(170, 60, 40), [](QPainter& p) {
    p.drawRect(QRectF(3.5, 1.5, 10, 13));
    p.setBrush(QColor(240, 230, 200));
    p.drawRect(QRectF(5.5, 12.5, 8, 2));
    p.setPen(QColor(110, 30, 20));
    p.drawLine(QPointF(5.5, 2), QPointF(5.5, 12));
  });
}

QIcon dish() {  // a plate seen from above
  return sketch(QColor(90, 90, 110), QColor(245, 245, 250), [](QPainter& p) {
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(QColor(250, 200, 90));
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
  });
}

QIcon product() {  // an apple
  return sketch(QColor(30, 90, 30), QColor(90, 170, 60), [](QPainter& p) {
    p.drawEllipse(QRectF(2.5, 4.5, 11, 10));
    p.drawLine(QPointF(8, 5), QPointF(9.5, 1.5));
  });
}

QIcon treeRoot() {  // a stack of books
  return sketch(Qt::NoPen, Qt::NoBrush, [](QPainter& p) {
    const QColor colours[] = {QColor(60, 90, 170), QColor(170, 60, 40), QColor(60, 140, 70)};
    for (int i = 0; i < 3; ++i) {
      p.setPen(colours[i].darker(160));
      p.setBrush(colours[i]);
      // Each book starts one unit further right and is one narrower, so all right edges meet at
      // 13.5: 1.5 + 12, 2.5 + 11, 3.5 + 10.
      p.drawRect(QRectF(1.5 + i, 2.5 + i * 4, 12 - i, 3.5));
    }
  });
}

QIcon section() {  // a folder
  return sketch(QColor(140, 100, 20), QColor(240, 200, 80), [](QPainter& p) {
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6.5, 3.5);
    path.lineTo(8, 5.5);
    path.lineTo(14.5, 5.5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
  });
}

}  // namespace

namespace shell {

QIcon treePicture(int number) {
  switch (number) {
    case 22: return recipeBase();
    case 23: return dish();
    case 24: return product();
    case 27: return treeRoot();
    case 28: return section();
    default: return QIcon();
  }
}

void installTreePictures() {
  // A number added here also needs a case in treePicture, or a null icon is registered for it.
  for (int number : {22, 23, 24, 27, 28}) app_state::setTreeImage(number, treePicture(number));
}

void installMainPictures() {
  // The card popup's items show no pictures; the list is the style's own standard icons.
  app_state::setMainImages([] {
    QStyle* style = QApplication::style();
    QList<QIcon> images;
    // The list carries no names, only positions, so inserting or reordering an entry shifts the
    // pictures after it.
    for (QStyle::StandardPixmap which :
         {QStyle::SP_FileDialogListView, QStyle::SP_MediaSkipBackward, QStyle::SP_ArrowLeft, QStyle::SP_ArrowRight,
          QStyle::SP_MediaSkipForward, QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon,
          QStyle::SP_DialogSaveButton})
      images << style->standardIcon(which);
    return images;
  });
}

QIcon appIcon() {  // a pot with a price tag
  QIcon icon;
  for (int size : {16, 32, 48, 64}) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is laid out on a 32-unit grid; pen widths scale too, so the 1.5 outline is
    // 0.75 pixels at size 16 and 3 at size 64.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(40, 50, 70), 1.5));
    p.setBrush(QColor(120, 140, 170));
    p.drawRoundedRect(QRectF(5, 12, 20, 15), 3, 3);
    p.drawRect(QRectF(3, 10, 24, 3));
    p.drawLine(QPointF(1, 15), QPointF(5, 15));
    p.drawLine(QPointF(25, 15), QPointF(29, 15));
    p.setBrush(QColor(250, 200, 60));
    p.setPen(QPen(QColor(120, 80, 10), 1.2));
    QPainterPath tag;
    tag.moveTo(18, 2);
    tag.lineTo(30, 2);
    tag.lineTo(30, 10);
    tag.lineTo(18, 10);
    tag.lineTo(15, 6);
    tag.closeSubpath();
    p.drawPath(tag);
    p.drawEllipse(QRectF(18.5, 5, 2, 2));
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace shell
