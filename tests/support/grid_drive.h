#pragma once
// Drives a grid's header as a user does, with real mouse events: dragging a column's right
// border and dragging a column to another place.
class Grid;

namespace grid_drive {
// Drags the right border of column `col` (number in the order of adding) by dx pixels.
void dragColumnBorder(Grid& grid, int col, int dx);
// Drags column `col` onto the place of the column shown at display position `position` (from 1).
void dragColumn(Grid& grid, int col, int position);
}  // namespace grid_drive
