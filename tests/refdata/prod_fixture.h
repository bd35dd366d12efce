#pragma once
// Bases for the product window: seven products whose codes are not their positions, two
// suppliers, two units, supplier and markup rows, and a recipe base with one dish.
#include <QList>
#include <QString>
#include <QStringList>

namespace prod_fixture {

// Codes in record order: 11 Молоко коровье, 12 Говядина молодая, 15 Картофель (seasonal),
// 20 Капуста белокочанная, 21 Сметана, 30 (no full name), 31 Кефир. Product 31 has a supplier row
// and a markup row; 30 has none; the others one supplier row each.
void makeBases(const QString& extraCalcSql = {}, const QString& extraProdSql = {});
// The same bases with an empty product table.
void makeEmptyBases();

// Rows of a query on the product base or the costing base, each value as text ("" for Null).
QList<QStringList> prodRows(const QString& sql);
QList<QStringList> calcRows(const QString& sql);

}  // namespace prod_fixture
