#pragma once
// Bases for the menu tests: two sale points, priced products (one seasonal with a value per
// month), and two recipe bases with dishes for the main paths and the failure cases.
#include <QDateTime>
#include <QString>

namespace menu_fixture {

// 15.03.2026 10:00:00: March, whose seasonal value of product 101 is 80.
QDateTime marchClock();

// Unit prices per gram: 101 -> 0.2, 102 -> 0.55 (0.66 at sale point 2), 103 -> 0.1, 104 -> 0.3,
// 105 and 106 -> none. Product 101 is seasonal: March 80, April 50; 103 seasonal with March Null;
// 104 seasonal with March 0; 106 is not in the product table.
void makeBases(const QString& extraCalcSql = {}, const QString& extraDishSql = {});

// One recipe row of table `table` as an INSERT statement; nullptr gives Null.
QString recipeRow(const char* table, const char* l1, const char* l2, const char* l3, const char* l13,
                  const char* l14, const char* l15, const char* l17, const char* l18, const char* l20,
                  const char* l21, const char* l23 = nullptr);

// Turns the nutrient summary setting on or off.
void setNutrients(bool on);

}  // namespace menu_fixture
