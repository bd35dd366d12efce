#pragma once
// What the preliminary costing window shows and reads, without the window: its tree of recipe
// bases ("lst" + position) and dishes ("bld" + base + dish position), and the costing of the one
// dish it costs: a row per product line (norm and sum for 100 portions, unit price) and the total
// rows of a costing card.
#include "core/util/variant.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class colBludo;
class QTreeWidget;
class QTreeWidgetItem;

// One top-level node per catalogue row, in table order, its table name kept beside its text
// (kBaseTableRole); the first selected.
void trShowBases(QTreeWidget* tree);
// The dishes of the base node with that key, read once (a base that has its dishes, or whose
// table has none, gets nothing more). A failure is reported ("Ошибка формирования списка
// рецептур!") and the nodes added so far stay.
void trShowDishes(QTreeWidget* tree, const QString& baseKey);

// The settings of a costing (section Calc) and the unit it re-calculates prices into.
struct Calc_Mini_Settings {
  std::optional<int32_t> k = 1;       // dKoefPrice to the nearest whole number; unset when not a number
  std::optional<double> unitKoef{};   // the re-calculation unit's Koef; unset: no re-calculation
  bool vat = false;                   // bNDS is 1 and dNDS a number other than 0
  double vatPercent = 0;
  QString summ100bl{}, sale1bl{}, outLabel{};
};
// Reads them afresh; the unit is looked up on connection "1".
Calc_Mini_Settings Calc_Mini_Read_Settings();

struct Calc_Mini_Row {
  QString number{};  // "ном": the line number; empty on a total row
  QString name{};    // "сыр": the product name, or the label of a total row
  Variant norm{}, price{}, sum{};  // numbers, or empty where there is no defined value
  bool total = false;
};
// The product rows of the lines, in order, then the totals: the raw set for 100 portions, the
// sale price of one portion, the price with VAT when it is on, the output (the first line's).
// A gross mass of 0, a factor k of 0 or unset and a unit Koef of 0 leave the cells they would
// divide by empty.
std::vector<Calc_Mini_Row> Calc_Mini_Rows(const colBludo& lines, const Calc_Mini_Settings& settings);
