#pragma once
// The markup rules of one product per sale point, as the product window's markup grid shows and
// edits them. A line carries its row's ID and its sale point's ID, so every write and delete
// addresses its own row, whatever the sale points are called (two may share a name). Each
// function leaves connection "1" current.
#include "core/db/sale_points.h"
#include "core/util/variant.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct Nac_Line {
  int32_t ID = 0;       // the rule's row; 0 for a line whose sale point was not chosen yet
  int32_t ID_Real = 0;  // its sale point; 0 none
  QString name;         // the sale point's name (l1)
  Variant Nac;          // as stored; may be Null
};

// The product's rules whose sale point exists, in ID order (the order they were added); nullopt
// when the query failed (the layer has reported it).
std::optional<std::vector<Nac_Line>> Nac_Lines(int32_t kodProd);

// The price the sale prices start from: the supplier's price with its markup and the general
// markup (the pricing rule for that supplier, no sale point, not per unit); 0 without a supplier.
double Nac_Base_Price(int32_t idSel, int32_t kodProd);
// The sale price of a rule: the base with the rule's markup, the base itself while it has none.
double Nac_Sale_Price(double base, const Variant& nac);

// The sale points the product has no rule for, in ID order; nullopt when the query failed.
std::optional<std::vector<Real_Point>> Nac_Free_Points(int32_t kodProd);
// The sale point of that ID; nullopt when there is none.
std::optional<Real_Point> Nac_Point(int32_t idReal);
// How many sale points there are; nullopt when the query failed.
std::optional<int32_t> Nac_Point_Count();

// Gives the rule of row rowId the sale point idReal, or adds a rule for it (without a markup)
// when rowId is 0, its row is gone or its sale point was deleted (that rule is left alone); the
// date becomes today's.
void Nac_Save_Point(int32_t kodProd, int32_t rowId, int32_t idReal);

// The markup a typed text stands for: in the markup cell the text itself (empty: 0), in the price
// cell the markup that turns the base into that price. nullopt for a text that is no number and
// for a price typed against a base of 0.
std::optional<double> Nac_Typed_Markup(const QString& typed, bool isPrice, double base);

// Writes a typed markup or price into the line's rule (Nac and today's date) and nothing else.
// False when nothing was written: a line without a sale point, or whose sale point is gone, gets
// "Ошибка определения точки реализации"; a text refused by Nac_Typed_Markup the field-write
// report.
bool Nac_Save_Typed(int32_t kodProd, const Nac_Line& line, const QString& typed, bool isPrice, double base);

// Deletes the rule of row rowId; false when rowId is 0 (a line not stored yet).
bool Nac_Delete(int32_t kodProd, int32_t rowId);
