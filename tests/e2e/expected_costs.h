#pragma once
// What a dish should cost, worked out straight from the database files with plain SQL and the
// costing rules written out here, independently of the program's own pricing and adding code.
#include <QString>
#include <vector>

namespace expected {

struct Line {
  QString name;  // full product name
  int code = 0;
  double brutto = 0;  // gross mass of one portion after the seasonal correction
  double netto = 0;
  double cost = 0;  // cost of the line for one portion
};

struct Dish {
  QString name;
  QString code;          // dish code of the header row
  QString recipeOutput;  // the recipe's own output text
  std::vector<Line> lines;
  double portionCost() const;
};

// The sum of the parts of an output text such as 150/50 or 120,5\30.
double outputValue(const QString& text);

// Dish `name` of recipe table `table` in the data folder `dataDir` (with its DB subfolder),
// scaled to `output` (empty: the recipe's own output) and priced for sale point `salePoint` in
// month `month` (1..12), with no general markup.
Dish dish(const QString& dataDir, const QString& table, const QString& name, const QString& output,
          int salePoint, int month);

// The dish names of a recipe table, sorted as the recipe-base tree lists them.
QStringList dishNames(const QString& dataDir, const QString& table);

// A number as the program shows it with a pattern of `decimals` places: decimal comma, half away
// from zero.
QString shown(double value, int decimals);

}  // namespace expected
