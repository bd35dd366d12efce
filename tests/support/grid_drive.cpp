/*
 * Imitates dragging with the mouse by sending a press, several moves and a release straight to the
 * viewport of a grid's header. Both public functions compute their points from the header's
 * current layout, so the grid has to be laid out before they are called.
 */
#include "tests/support/grid_drive.h"

#include "core/ui/grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace {
void send(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
  // A move is not caused by a button; the held one is passed only in buttons.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void drag(QHeaderView* header, const QPoint& from, const QPoint& to) {
  QWidget* surface = header->viewport();
  send(surface, QEvent::MouseButtonPress, from, Qt::LeftButton);
  // In steps, as a hand moves, past the drag distance.
  const QPoint step = (to - from) / 4;
  for (int i = 1; i <= 4; ++i) send(surface, QEvent::MouseMove, from + step * i, Qt::LeftButton);
  // Steps are rounded: a distance of 10 gives steps of 3 and ends at 12, so this move lands
  // exactly on the goal.
  send(surface, QEvent::MouseMove, to, Qt::LeftButton);
  send(surface, QEvent::MouseButtonRelease, to, Qt::NoButton);
}
}  // namespace

namespace grid_drive {

void dragColumnBorder(Grid& grid, int col, int dx) {
  QHeaderView* header = grid.horizontalHeader();
  const int right = header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) - 1;
  const int y = header->height() / 2;
  drag(header, QPoint(right, y), QPoint(right + dx, y));
}

void dragColumn(Grid& grid, int col, int position) {
  QHeaderView* header = grid.horizontalHeader();
  const int y = header->height() / 2;
  const int from = header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) / 2;
  // Turns the place on screen into the section shown there, which differs once columns have been
  // moved.
  const int target = header->logicalIndex(position - 1);
  const int to = header->sectionViewportPosition(target) + 3;
  drag(header, QPoint(from, y), QPoint(to, y));
}

}  // namespace grid_drive
