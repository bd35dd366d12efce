#pragma once
// A grid's column layout kept in the settings store from one run to the next, in the section
// named after the window (form) that holds the grid: header, alignment, icon, width,
// visibility and fixed width of each column as it is added, the display order of all columns
// and the sort column. Save_Col_Order is the older order store, in the section named after the
// window's caption; nothing reads it back.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class Grid;
class QWidget;

// Appends a column; what the store holds for it replaces the values given (a stored value that
// is not a number or a truth value counts as absent).
void SGR_Add_Column(Grid& grid, const QString& key, const QString& header, int32_t width, int32_t icon,
                    int32_t alignment, bool visible, bool fixedWidth, const QString& format, const QString& tag);
// The width the user gave column `key`, under grid@key@Width in `section`.
void SGR_Save_Width(Grid& grid, const QString& section, const QString& key, int32_t width);
// The display order of every column, under grid@key@Order.
void SGR_Save_Order(Grid& grid);
// Restores the stored display order (a column without one keeps its number as its position).
void SGR_Load_Order(Grid& grid);
// Puts column i (from 1) at display position positions[i - 1]; equal positions keep the order of
// adding, so a window's own stored positions can never hide a column.
void SGR_Apply_Order(Grid& grid, const std::vector<int32_t>& positions);
// A layout value a window keeps under a key of its own in `section`: a whole number, nothing
// when it is absent or not a number.
std::optional<int32_t> SGR_Read_Number(const QString& section, const QString& key);
void SGR_Write_Number(const QString& section, const QString& key, int32_t value);
// A column width kept so ("col3" of "Продукты"): the stored whole number of pixels, or the
// default when it is absent, not a number or negative.
int32_t SGR_Read_Width(const QString& section, const QString& key, int32_t defaultWidth);
// Sorts by `column` and remembers it in the grid's tag and under grid@SortCol; 0 asks for the
// column in the tag (1 when the tag is empty). The column used is written back. Without a grid,
// the grid that has the focus is sorted, if any.
void SGR_Sort(Grid* grid, int32_t& column);
// For each column i (two or more columns), its display position under grid + "Col" + i + "Order".
void Save_Col_Order(Grid& grid);

// The window (form) that holds a widget: the nearest ancestor that is a window of its own or the
// content of an MDI child window; null when there is none.
QWidget* Grid_Form(const QWidget& widget);
