/*
 * Holds the process-wide slot and total arrays, converts between output texts and numbers, and
 * words the summary of a dish. Both arrays share the same templates over vectors of shared
 * pointers, where a null pointer stands for an element not yet used. HS_Text reads whatever
 * HS_Totals(1) holds at that moment, so Summ_Rec_New has to run first for the summary to match the
 * recipe.
 */
#include "composition/composition.h"

#include "composition/internal.h"
#include "composition/nutrients.h"
#include "core/util/error.h"
#include "core/util/numtext.h"

#include <QStringView>
#include <cmath>

composition::SlotArray Bludo_Slots;
composition::TotalArray HS_Totals;

namespace composition {

namespace {

// Without preserve the old elements go first, so the resize leaves only null pointers, which
// element() fills on demand. An upper of 0 is valid and empties the array.
template <class T>
void reDim(std::vector<std::shared_ptr<T>>& items, int32_t upper, bool preserve) {
  if (upper < 0) throw VtError(QStringLiteral("Индекс за пределами массива"), 9);
  if (!preserve) items.clear();
  items.resize(static_cast<size_t>(upper));
}

// Returns the stored pointer by reference, so an object created here stays in the array and later
// calls find the same one. Index 0 is out of range.
template <class T>
std::shared_ptr<T>& element(std::vector<std::shared_ptr<T>>& items, int32_t index) {
  if (index < 1 || index > static_cast<int32_t>(items.size()))
    throw VtError(QStringLiteral("Индекс за пределами массива"), 9);
  auto& slot = items[static_cast<size_t>(index - 1)];
  if (!slot) slot = std::make_shared<T>();  // never assigned: created empty on first use
  return slot;
}

// element k -> member, built once from the nutrient table
struct ElementMap {
  // The braces set each entry to null, which is what an element absent from the table keeps.
  std::array<double clsProds::*, kListElements> members{};
  ElementMap() {
    for (const auto& n : kNutrients) {
      members[static_cast<size_t>(n.element)] = n.member;
      // A second element leads to the same member: 2 and 40 both give BelG.
      if (n.element2 >= 0) members[static_cast<size_t>(n.element2)] = n.member;
    }
  }
};

}  // namespace

void SlotArray::ReDim(int32_t upper) { reDim(slots_, upper, false); }
void SlotArray::ReDimPreserve(int32_t upper) { reDim(slots_, upper, true); }
colBludo& SlotArray::operator()(int32_t index) { return *element(slots_, index); }
// Shares ownership, so the recipe outlives a later ReDim, unlike a reference from operator().
std::shared_ptr<colBludo> SlotArray::at(int32_t index) { return element(slots_, index); }

void TotalArray::ReDim(int32_t upper) { reDim(totals_, upper, false); }
void TotalArray::ReDimPreserve(int32_t upper) { reDim(totals_, upper, true); }
clsProds& TotalArray::operator()(int32_t index) { return *element(totals_, index); }
std::shared_ptr<clsProds> TotalArray::at(int32_t index) { return element(totals_, index); }

void reset() {
  Bludo_Slots.ReDim(0);
  HS_Totals.ReDim(0);
}

bool isZeroDate(const QDate& date) { return !date.isValid() || date == QDate(1899, 12, 30); }

double clsProds::*memberOfElement(int element) {
  static const ElementMap map;
  if (element < 0 || element >= kListElements) return nullptr;
  return map.members[static_cast<size_t>(element)];
}

// Sums the parts, so "100/50" gives 150 and an empty text 0. value is written only on success.
bool tryOutValue(const QString& text, double& value) {
  double sum = 0;
  const QStringView all(text);
  qsizetype start = 0;
  // Runs one step past the end so the last part is closed too: "100/50" adds 100 at i = 3 and 50
  // at i = 6.
  for (qsizetype i = 0; i <= all.size(); ++i) {
    if (i < all.size() && all[i] != u'/' && all[i] != u'\\') continue;
    const QStringView part = all.mid(start, i - start);
    start = i + 1;
    if (part.isEmpty()) continue;  // an empty part counts 0
    const auto number = rus::toDouble(part.toString(), true);
    if (!number) return false;
    sum += *number;
  }
  // Finite parts can still overflow when added.
  if (!std::isfinite(sum)) return false;
  value = sum;
  return true;
}

double outValue(const QString& text) {
  double value = 0;
  if (!tryOutValue(text, value))
    throw VtError(QStringLiteral("Несоответствие типа: выход '%1' не является числом").arg(text), 13);
  return value;
}

QString numberText(double value) {
  if (!std::isfinite(value)) return QString();
  if (value == 0) return QStringLiteral("0");
  QString text = QString::number(value, 'g', 15);
  // The 'g' form turns to an exponent for very small or large values: 0.00001 comes as "1e-05", is
  // rewritten as "0.000010000000000" and ends as "0,00001".
  if (text.contains(u'e')) text = QString::number(value, 'f', 15);  // keep it readable as a number
  // Only fractions are trimmed; otherwise "100" would shrink to "1".
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  text.replace(u'.', u',');
  return text;
}

}  // namespace composition

QString HS_Text(QString& output) {
  if (HS_Totals.UBound() < 1) HS_Totals.ReDim(1);  // nothing summed yet: a blank dish total
  const clsProds& dish = HS_Totals(1);
  const double base = composition::outValue(dish.out);
  // Parsed before the check for a zero base, so an unreadable output throws even when the dish has
  // no output.
  const double req = output.isEmpty() ? base : composition::outValue(output);
  // A total without an output has no composition per portion to state.
  if (base == 0) return QString();

  // Scales the total to the requested output: 12 g of protein in a base of 200 gives 6 g for 100.
  const double protein = (dish.Bel / base) * req;
  const double fat = (dish.Gir / base) * req;
  const double carbohydrate = ((dish.Kr + dish.MD) / base) * req;
  // Bel 10, Gir 5, Kr 20 and MD 0 give 40 + 45 + 82 = 167 for the whole base.
  const double energy = ((dish.MD * 3.8 + dish.Bel * 4.0 + dish.Kr * 4.1 + dish.Gir * 9.0) / base) * req;
  if (!std::isfinite(protein) || !std::isfinite(fat) || !std::isfinite(carbohydrate) || !std::isfinite(energy))
    return QString();

  return QStringLiteral("белки - ") + rus::format(protein, QStringLiteral("0.0")) + QStringLiteral(" г,") +
         QStringLiteral(" жиры - ") + rus::format(fat, QStringLiteral("0.0")) + QStringLiteral(" г,") +
         QStringLiteral(" углеводы - ") + rus::format(carbohydrate, QStringLiteral("0.0")) + QStringLiteral(" г,") +
         QStringLiteral(" калорийность - ") + rus::format(energy, QStringLiteral("0")) + QStringLiteral(" ккал.");
}
