#pragma once
// The menu-variant names as the names window keeps them: the settings Calc\Menu1 to
// Calc\Menu100, one name per key, stored without gaps in list order.
#include <QStringList>

inline constexpr int kMaxMenuNames = 100;

// The stored names in key order (an empty Menu1 first stores the three default names); also
// refreshes Menu_Names.
QStringList Read_Menu_Names();
// Stores the names as Menu1..MenuN, deletes the keys after them and refreshes Menu_Names
// (Load_Menu_Names, which stores the three default names when the list is empty). More than
// 100 names are refused with VtError before anything is written; a store that refuses a write
// throws VtError.
void Save_Menu_Names(const QStringList& names);
