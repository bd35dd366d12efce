#pragma once
// The menu the crash-safety test stores over and over, in two generations that differ in every
// row and in size, so a stored variant shows which generation it holds.
#include "core/model/menu_model.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace crash_menu {

inline const QDate kDate{2026, 3, 20};
constexpr int kSalePoint = 1;
constexpr int kVariants = 3;

// Generation 'A' (20 dishes of 8 lines per variant) or 'B' (30 dishes of 10 lines).
Menu_Model build(char generation);
// The rows variant v of that generation stores, as "NameBl|FN|Price", in writing order.
QStringList expectedRows(char generation, int v);

}  // namespace crash_menu
