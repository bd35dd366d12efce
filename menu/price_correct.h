#pragma once
// Price corrections from the menu tree. On a product line: a new unit price of the product for
// the chosen sale point, stored in the price table, and every line of that product in the
// composed menu recosted. On a dish: a sale price of one portion, turned into the dish's extra
// markup in its variant (the database sees it when the menu is stored).
// The two window procedures ask and report; what they compute and write is below them.
#include "core/util/variant.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Menu_Model;
class frmMenu;
struct clsProds;

// Enter or "Исправление цены продукта" on a product line of trvMenu; nothing on other nodes.
void Price_Prod_Correct(frmMenu& window);
// Enter or "Корректировка цены" on a dish node of trvMenu; nothing on other nodes.
void CorPrice(frmMenu& window);

namespace price_correct {

// The product's supplier price row that the correction works from: the first by row ID of those
// that join a supplier and a unit.
struct Supplier_Price {
  int32_t ID = 0;    // the price row
  double Price = 0;  // the supplier's price per unit; 0 when empty
  Variant EdI;       // the row's unit
  QString Pref;      // the unit's name
  double Koef = 1;   // the unit's factor; empty reads as 1, as the pricing rule reads it
};
// A query that failed: the database layer has already shown why, so nothing more is said.
struct Query_Failed {};

// Runs on connection "1". nullopt when the product has no such row; throws Query_Failed.
std::optional<Supplier_Price> Find_Supplier_Price(int32_t kod);

// The price per unit a line is costed at: cost / gross x (1 / unit factor). Throws VtError (code 11)
// when the gross mass or the factor is 0, so no division by zero goes further.
double Line_Unit_Price(double cost, double gross, double koef);

// The unit price the correction offers, checks for "unchanged" and stores against: the line's
// unit price, or the supplier's price m itself when the two differ by no more than 1e-9 of the
// larger (rounding noise of the line's cost). Throws like Line_Unit_Price.
double Offered_Unit_Price(double cost, double gross, double koef, double m);

// The new cost of every line of product kod over all dish instances, for the new unit price x
// against the old one P0: scaled by x / P0, or gross * x * factor for a line without a cost (or
// when P0 is 0). Nothing is changed here; throws VtError when a cost would not be a number.
struct Line_Cost {
  std::shared_ptr<clsProds> line;
  double En = 0;
};
std::vector<Line_Cost> Recost_Product_Lines(const Menu_Model& menu, int32_t kod, double P0, double x, double koef);

// Which row the new price went to.
enum class Price_Write { Markup_Row_Edited, Supplier_Row_Overwritten, Markup_Row_Added };
// Stores the new unit price x of product kod for the sale point: in its markup row for the
// product (edited, or added when there is none) as the markup over the supplier's price, or,
// with no markup row and the old price P0 equal to the supplier's, as the supplier's price
// itself. Throws VtError (code 11) before writing anything when a markup is due and the
// supplier's price is 0, and Query_Failed, also before writing, when a query failed.
Price_Write Store_Product_Price(int32_t kod, int32_t salePoint, const Supplier_Price& row, double P0, double x,
                                const QDate& today);

// The extra markup that sells a dish at price when its price without markup (VAT as set) is
// base. nullopt when base is 0; throws VtError when the markup would not be a number.
std::optional<double> Markup_For_Sale_Price(double price, double base);

}  // namespace price_correct
