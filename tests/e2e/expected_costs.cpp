/*
 * Rebuilds a dish's cost from three database files. dish() takes the header and product rows from
 * bl_base.mdb, scales the masses to the requested output, has unitPrice() price each product from
 * db101.mdb, then applies the seasonal correction from db011.MDB. Nothing is cached between calls,
 * so every lookup queries its file again.
 */
#include "tests/e2e/expected_costs.h"

#include "tests/support/db_fixture.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace expected {
namespace {

// Doubles each single quote so that a name can stand inside an SQL literal: д'Ор becomes 'д''Ор'.
QString quoted(const QString& text) {
  QString q = text;
  q.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString file(const QString& dataDir, const char* name) {
  return dataDir + QStringLiteral("/DB/") + QString::fromLatin1(name);
}

// Accepts a decimal comma or point. The replacement works on a copy because replace() edits in
// place. Empty text throws as well, so optional columns are tested with isEmpty() before they get
// here.
double number(const QString& text) {
  bool ok = false;
  const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok) throw std::runtime_error("not a number: " + text.toStdString());
  return v;
}

// The unit price of a product: the one supplier price row with its supplier markup, the unit
// factor, then the sale point's markup.
double unitPrice(const QString& dataDir, int code, int salePoint) {
  const QString calc = file(dataDir, "db101.mdb");
  const auto rows = db_fixture::queryRows(
      calc, QStringLiteral("SELECT Price, Nac, EdI FROM dt102 WHERE KodProd = %1 AND ID_Sel > 0").arg(code));
  // No row, or more than one, gives a price of 0 instead of an arbitrary choice.
  if (rows.size() != 1) return 0;
  double price = rows[0][0].isEmpty() ? 0 : number(rows[0][0]);
  if (!rows[0][1].isEmpty()) price = price * (100 + number(rows[0][1])) / 100;
  double factor = 1;
  if (!rows[0][2].isEmpty()) {
    // The factor stays 1 unless exactly one unit row matches.
    const auto unit = db_fixture::queryRows(calc, QStringLiteral("SELECT Koef FROM dt105 WHERE ID = %1").arg(rows[0][2]));
    if (unit.size() == 1) factor = number(unit[0][0]);
  }
  const auto markup = db_fixture::queryRows(
      calc, QStringLiteral("SELECT Nac FROM dt102 WHERE ID_Real = %1 AND KodProd = %2 ORDER BY ID").arg(salePoint).arg(code));
  if (!markup.isEmpty() && !markup[0][0].isEmpty()) price = price * (100 + number(markup[0][0])) / 100;
  // With price 100, supplier markup 10, factor 0.5 and sale point markup 20: 100 becomes 110, then
  // 132, and the result is 66.
  return factor * price;
}

}  // namespace

double Dish::portionCost() const {
  double sum = 0;
  for (const Line& l : lines) sum += l.cost;
  return sum;
}

double outputValue(const QString& text) {
  double sum = 0;
  // Splits at either slash, so 150/50 gives 200. Empty parts are skipped, and empty text gives 0.
  for (const QString& part : text.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
    if (!part.isEmpty()) sum += number(part);
  return sum;
}

Dish dish(const QString& dataDir, const QString& table, const QString& name, const QString& output, int salePoint,
          int month) {
  const QString recipes = file(dataDir, "bl_base.mdb");
  const auto header = db_fixture::queryRows(
      recipes, QStringLiteral("SELECT l2, l3 FROM \"%1\" WHERE l1 = %2 AND l13 = '0' AND l2 <> ''").arg(table, quoted(name)));
  if (header.isEmpty()) throw std::runtime_error("no header row: " + name.toStdString());
  Dish d;
  d.name = name;
  d.recipeOutput = header[0][0];
  d.code = header[0][1];
  // This value divides every mass below, so the recipe's own output must not be zero.
  const double own = outputValue(d.recipeOutput);
  const double asked = output.isEmpty() ? own : outputValue(output);
  // Both texts go into one arg() call, so a percent sign inside a name is not taken for a
  // placeholder.
  const auto rows = db_fixture::queryRows(
      recipes, QStringLiteral("SELECT l14, l17, l18, l21 FROM \"%1\" WHERE l1 = %2 AND l15 LIKE 'pro%' ORDER BY rowid")
                   .arg(table, quoted(name)));
  for (const auto& r : rows) {
    Line l;
    l.code = r[0].toInt();
    l.name = r[3];
    // With own output 200 and 100 asked, a gross mass of 80 becomes 40.
    l.brutto = number(r[1]) * asked / own;
    l.netto = number(r[2]) * asked / own;
    l.cost = unitPrice(dataDir, l.code, salePoint) * l.brutto;
    const auto product = db_fixture::queryRows(
        file(dataDir, "db011.MDB"),
        QStringLiteral("SELECT l72, \"Потери%1\" FROM dt010 WHERE \"Код\" = %2").arg(month).arg(l.code));
    if (!product.isEmpty() && !product[0][0].isEmpty() && number(product[0][0]) == 1 && !product[0][1].isEmpty()) {
      // A seasonal product: the gross mass follows from the net mass and the month's retention.
      const double retention = number(product[0][1]);
      const double gross = retention == 0 ? l.netto : l.netto / (retention / 100);
      // Dividing by the old gross mass recovers the unit price, so this must run before brutto is
      // overwritten. With net 80, retention 80, gross 90 and cost 45, the new gross is 100 and the
      // cost 50.
      l.cost = l.brutto == 0 ? 0 : l.cost / l.brutto * gross;
      l.brutto = gross;
    }
    d.lines.push_back(l);
  }
  return d;
}

QStringList dishNames(const QString& dataDir, const QString& table) {
  QStringList names;
  for (const auto& r : db_fixture::queryRows(file(dataDir, "bl_base.mdb"),
                                             QStringLiteral("SELECT l1 FROM \"%1\" WHERE l15 LIKE '%bld%' ORDER BY l1").arg(table)))
    names << r[0];
  return names;
}

QString shown(double value, int decimals) {
  // Rounding before formatting fixes how halves go: 0.125 with two places becomes 12.5, then 13,
  // and is shown as 0,13.
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  return QString::number(rounded, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace expected
