#pragma once
// The supplier prices of one product as the product window's price grid shows and edits them:
// its supplier rows of the price table joined with their supplier and unit, and the writes of
// one edited cell. A line keeps the stored values, so an edit writes only its own field and
// never a value read back from a cell's rounded text. Each function leaves connection "1"
// current.
#include "core/util/variant.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct Price_Line {
  int32_t ID = 0;      // the price row
  int32_t ID_Sel = 0;  // its supplier
  QString supplier;    // the supplier's name (l1)
  Variant Kol, Price, Nac, Date;  // as stored; may be Null
  int32_t EdI = 0;
  QString unit;  // the unit's name (Pref)
};

// The product's supplier rows that join a supplier and a unit, in ID order. A product without
// such a row first gets the default row of supplier 1, unless it has a row of supplier 1
// already. nullopt when a query failed (the layer has reported it).
std::optional<std::vector<Price_Line>> Price_Lines(int32_t kodProd);

// A price or markup as typed: the empty text is 0; nullopt for a text that is no finite number.
std::optional<double> Price_Typed_Value(const QString& text);

// Writes a typed value into the field "Price" or "Nac" of the product's supplier row rowId, and
// nothing else. Returns the value stored; nullopt when nothing was written: a text that is no
// number gets the field-write report, a row that is gone "Не удалось найти запись".
std::optional<double> Price_Save_Typed(int32_t kodProd, int32_t rowId, const QString& field, const QString& typed);

// Writes the unit of the product's supplier row rowId, and nothing else. False when nothing was
// written: no unit or one the units table does not hold gets "Ошибка поиска ключа системы
// коэффициентов", a row that is gone "Не удалось найти запись".
bool Price_Save_Unit(int32_t kodProd, int32_t rowId, std::optional<int32_t> unitId);
