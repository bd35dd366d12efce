#pragma once
// The pricing rules: unit price of a product, unit factor, general markup, sale price of a dish.
// All arithmetic is in doubles in a fixed order of operations, so results agree to the last bit.
// Get_Price_Prod and Koef_EdI leave connection "1" current with the result of their last query.
// No function returns a non-finite number: such a result is 0.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class Menu_Model;
class colBludo;

// Unit price of product KodProd (0 is taken as 1, and the caller's variable then holds 1).
// ID_Sel 0: the one supplier price row of any supplier (0 when there are none or several);
// withNac adds the supplier's markup; ID_Real not 0 adds that sale point's markup; perUnit
// multiplies by the factor of the row's unit; the general markup comes last.
double Get_Price_Prod(int32_t ID_Sel, int32_t& KodProd, bool withNac, int32_t ID_Real, bool perUnit);
// The same; failed tells whether one of its queries could not run (the layer has reported it),
// so a caller pricing many lines can stop at the first instead of repeating the report.
double Get_Price_Prod(int32_t ID_Sel, int32_t& KodProd, bool withNac, int32_t ID_Real, bool perUnit, bool& failed);
// The same for a code the caller keeps no variable for.
inline double Get_Price_Prod(int32_t ID_Sel, const int32_t& KodProd, bool withNac, int32_t ID_Real, bool perUnit) {
  int32_t kod = KodProd;
  return Get_Price_Prod(ID_Sel, kod, withNac, ID_Real, perUnit);
}

// Factor of unit ID from the units table, or 1 when there is not exactly one row (or it is empty).
double Koef_EdI(int32_t ID);

// Calc\GlobalNac as a number; empty or not a number gives 0.
double Get_Global_Nac();

namespace pricing {
// The settings readers shared with the dish pricing of other windows.
bool vatOn();         // Calc\bNDS read as a whole number is 1
double vatPercent();  // Calc\dNDS; 0 when not a number
struct Vat {
  bool on = false;
  double percent = 0;
};
Vat readVat();  // both, read now
}  // namespace pricing

// Sale price of dish instance k of the menu: the sum of its lines' En, the extra markup m and,
// when Calc\bNDS is 1, the VAT of Calc\dNDS. 0 for an instance outside 1..K or without lines.
double Get_Price_Bludo(const Menu_Model& menu, int32_t k, double m);
// The same with the VAT settings read beforehand, for pricing every dish of a menu at once.
double Get_Price_Bludo(const Menu_Model& menu, int32_t k, double m, const pricing::Vat& vat);
namespace pricing {
// The two steps of that price, for a reader that keeps a dish's line sum while its lines stay:
// the sum of the lines' En in their order, and the price of a dish with that sum.
double Line_Sum(const colBludo& lines);
double Price_Of_Line_Sum(double sum, double m, const Vat& vat);
}  // namespace pricing

// The units of measure (EDI_Table on connection "1"): read-only for the whole system.
struct Unit_Row {
  int32_t ID = 0;
  QString Pref;
  double Koef = 1;  // an empty factor reads as 1
};
// Every unit in ID order. Runs on connection "1" (it becomes current with this record set).
std::vector<Unit_Row> Load_Units();
// The unit with that name (first in ID order, exact match); nullopt when none.
std::optional<Unit_Row> Find_Unit_By_Pref(const std::vector<Unit_Row>& units, const QString& pref);
