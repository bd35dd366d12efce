/*
 * Keeps a grid's column look, order and sort column as text in the settings store and lays the
 * stored values over the caller's defaults. The section is mostly the object name of the form
 * found by Grid_Form, and many keys start with the grid's object name, so renaming either one
 * loses what was stored. Columns must be added before the order is loaded, because loading walks
 * the columns the grid has at that moment. A missing or unreadable value falls back to a default
 * in the small reading helpers or their callers.
 */
#include "core/ui/sgr.h"

#include "core/config/settings_store.h"
#include "core/ui/grid.h"
#include "core/util/numtext.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QSettings>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

QString formName(const Grid& grid) {
  const QWidget* form = Grid_Form(grid);
  return form ? form->objectName() : QString();
}

// Absent and empty are kept apart: a missing key gives nullopt, a stored empty text gives an empty
// string, so an empty stored header still replaces the one passed in.
std::optional<QString> stored(const QSettings& s, const QString& key) {
  const QVariant v = s.value(key);
  if (!v.isValid()) return std::nullopt;
  return v.toString();
}

std::optional<int32_t> wholeNumber(const QSettings& s, const QString& key) {
  const auto text = stored(s, key);
  return text ? settings::wholeNumber(*text) : std::nullopt;
}

bool truth(const QSettings& s, const QString& key, bool defaultValue) {
  const auto text = stored(s, key);
  if (!text) return defaultValue;
  return settings::truthValue(*text).value_or(defaultValue);
}

// For a grid named "g", the rest "name@Width" gives the key "g@name@Width".
QString at(const Grid& grid, const QString& rest) { return grid.objectName() + QLatin1Char('@') + rest; }

}  // namespace

QWidget* Grid_Form(const QWidget& widget) {
  for (QWidget* w = widget.parentWidget(); w; w = w->parentWidget()) {
    // The content of an MDI child is not a window itself, so it is recognised by its parent. The
    // search starts at the parent, so the widget passed in is not returned itself.
    if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget())) return w;
  }
  return nullptr;
}

void SGR_Add_Column(Grid& grid, const QString& key, const QString& header, int32_t width, int32_t icon,
                    int32_t alignment, bool visible, bool fixedWidth, const QString& format, const QString& tag) {
  const auto s = settings::open(formName(grid));
  Grid_Column c;
  c.key = key;
  // This key, like those for icon, visibility and fixed width, carries no grid name: grids on one
  // form with equal column keys share these values, while the width is kept per grid.
  c.header = stored(*s, key + QStringLiteral("_Text")).value_or(header);
  c.alignment = wholeNumber(*s, grid.objectName() + QStringLiteral("_Aling")).value_or(alignment);
  c.icon = wholeNumber(*s, key + QStringLiteral("_IconIndex")).value_or(icon);
  c.width = wholeNumber(*s, at(grid, key + QStringLiteral("@Width"))).value_or(width);
  c.visible = truth(*s, key + QStringLiteral("_Visible"), visible);
  c.fixedWidth = truth(*s, key + QStringLiteral("_FixWight"), fixedWidth);
  c.format = format;
  c.tag = tag;
  grid.AddColumn(c);
}

void SGR_Save_Width(Grid& grid, const QString& section, const QString& key, int32_t width) {
  settings::open(section)->setValue(at(grid, key + QStringLiteral("@Width")), QString::number(width));
}

void SGR_Save_Order(Grid& grid) {
  if (grid.Columns() == 0) return;
  const auto s = settings::open(formName(grid));
  for (int i = 1; i <= grid.Columns(); ++i)
    s->setValue(at(grid, grid.ColumnKey(i) + QStringLiteral("@Order")), QString::number(grid.ColumnOrder(i)));
}

void SGR_Load_Order(Grid& grid) {
  const int n = grid.Columns();
  if (n == 0) return;
  std::vector<int32_t> positions;
  {
    const auto s = settings::open(formName(grid));
    for (int i = 1; i <= n; ++i)
      positions.push_back(wholeNumber(*s, at(grid, grid.ColumnKey(i) + QStringLiteral("@Order"))).value_or(i));
  }
  SGR_Apply_Order(grid, positions);
}

void SGR_Apply_Order(Grid& grid, const std::vector<int32_t>& positions) {
  const int n = std::min<int>(grid.Columns(), static_cast<int>(positions.size()));
  // Positions {3, 1, 1} sort to columns 2, 3, 1, which then take display positions 1, 2, 3.
  // Surplus positions are ignored, and columns beyond the end of the list are not placed
  // explicitly.
  std::vector<std::pair<int32_t, int>> wanted;  // (position, column)
  for (int i = 1; i <= n; ++i) wanted.emplace_back(positions[static_cast<std::size_t>(i - 1)], i);
  // Placing the columns from the first position on reaches the order exactly; equal positions
  // keep the order of adding.
  std::stable_sort(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int p = 0; p < n; ++p) grid.SetColumnOrder(wanted[static_cast<std::size_t>(p)].second, p + 1);
}

std::optional<int32_t> SGR_Read_Number(const QString& section, const QString& key) {
  return wholeNumber(*settings::open(section), key);
}

void SGR_Write_Number(const QString& section, const QString& key, int32_t value) {
  settings::open(section)->setValue(key, QString::number(value));
}

int32_t SGR_Read_Width(const QString& section, const QString& key, int32_t defaultWidth) {
  const auto width = SGR_Read_Number(section, key);
  // Zero is a valid stored width and is returned; -5 gives the default.
  return width && *width >= 0 ? *width : defaultWidth;
}

void SGR_Sort(Grid* grid, int32_t& column) {
  if (!grid) grid = qobject_cast<Grid*>(QApplication::focusWidget());
  if (!grid) return;
  if (grid->Tag().isEmpty() && column == 0) column = 1;
  // Only a non-empty tag gets here with column 0. If its text gives no 32-bit number, column stays
  // 0, and that 0 is stored and handed to Sort.
  if (column == 0) {
    if (const auto fromTag = rus::toDouble(grid->Tag().trimmed())) column = rus::tryInt32(*fromTag).value_or(column);
  }
  // Redrawing is off from here until after the sort, so an exit added in between must turn it on
  // again.
  grid->SetRedraw(false);
  grid->SetTag(QString::number(column));
  settings::open(formName(*grid))->setValue(grid->objectName() + QStringLiteral("@SortCol"), grid->Tag());
  grid->Sort(column, true);  // a column the grid does not have sorts nothing
  grid->SetRedraw(true);
}

void Save_Col_Order(Grid& grid) {
  if (grid.Columns() < 2) return;
  const QWidget* form = Grid_Form(grid);
  const auto s = settings::open(form ? form->windowTitle() : QString());
  for (int i = 1; i <= grid.Columns(); ++i)
    s->setValue(grid.objectName() + QStringLiteral("Col") + QString::number(i) + QStringLiteral("Order"),
                QString::number(grid.ColumnOrder(i)));
}
