/*
 * Builds a complete menu model for one of two generations and lists the rows that a stored variant
 * of it should contain. Both sides take names, counts and prices from the same small helpers, so
 * expected and stored data can't drift apart.
 */
#include "tests/menu/crash_menu.h"

namespace crash_menu {

namespace {
int dishes(char generation) { return generation == 'A' ? 20 : 30; }
int lines(char generation) { return generation == 'A' ? 8 : 10; }
QString dishName(char generation, int v, int d) { return QStringLiteral("%1 блюдо %2.%3").arg(generation).arg(v).arg(d); }
QString productName(char generation, int d, int j) { return QStringLiteral("%1 продукт %2.%3").arg(generation).arg(d).arg(j); }
// Eighths are exact in binary and need at most three decimals, so the text made with 'f', 3 is
// exact: v 1, d 3, j 2 gives 103.25, written "103.250".
double price(int v, int d, int j) { return v * 100 + d + j / 8.0; }
}  // namespace

Menu_Model build(char generation) {
  Menu_Model m;
  m.Clear_Menu(QStringList{QStringLiteral("Обед"), QStringLiteral("Ужин"), QStringLiteral("Полдник")});
  for (int v = 1; v <= kVariants; ++v) {
    for (int d = 1; d <= dishes(generation); ++d) {
      auto entry = m.Add_Dish_Entry(v, dishName(generation, v, d), QStringLiteral("150/50"));
      entry->ID_Price = QString::number(d);
      auto instance = m.Dish_Instances(entry->ID.toInt());
      for (int j = 1; j <= lines(generation); ++j) {
        auto line = instance->Add()->clsProds();
        line->Kod = QString::number(j);
        line->FullName = productName(generation, d, j);
        line->ShortName = line->FullName.left(8);
        line->Brutto = 10 + j;
        line->Netto = 8 + j;
        line->En = price(v, d, j);
        line->NameND = entry->FullName;
        line->out = entry->out;
        line->ID = QStringLiteral("База %1").arg(d % 3);
        line->Num_Norm = QString::number(d);
        line->Num_In_Base = QStringLiteral("1");
        line->ID_MB = d;
        line->ID_Prod = QStringLiteral("15.03.2026 10:00:00");
      }
    }
  }
  return m;
}

// The loops run in the same dish and line order as in build(), and a change of order there has to
// be repeated here.
QStringList expectedRows(char generation, int v) {
  QStringList rows;
  for (int d = 1; d <= dishes(generation); ++d)
    for (int j = 1; j <= lines(generation); ++j)
      rows << dishName(generation, v, d) + '|' + productName(generation, d, j) + '|' + QString::number(price(v, d, j), 'f', 3);
  return rows;
}

}  // namespace crash_menu
