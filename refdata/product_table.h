#pragma once
// The product table (Prod_Table on connection "2"). Every read and write names the product by its
// code as a bound value: connection "2"'s record set is shared (the picker, the pricing and the
// menu window move it), so nothing here relies on where it stands.
#include "core/util/variant.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The seasonal flag l72 as stored: 1 is seasonal; 0, empty or anything else is not.
bool Prod_Is_Seasonal(const Variant& l72);

// The codes of all products in record order (the order the table returns them, rowid order).
std::vector<int32_t> Prod_Codes();

// One line of the product picker: the product's code and its full name, "[без имени]" for a
// Null name.
struct Prod_Line {
  int32_t code = 0;
  QString text;
};
std::vector<Prod_Line> Prod_List();

// Where a product stands in record order (the table's rowid order): its code, its row, and
// whether another product comes before or after it.
struct Prod_Place {
  int32_t code = 0;
  int64_t row = 0;
  bool first = false;  // none before it
  bool last = false;   // none after it
};
enum class Prod_Step { First, Back, Stay, Forw, End };
// The product a move from `from` reaches, each with one query on the engine: the first or last
// product, or the one before, at or after `from`. `from` is found by its code while that product
// is there, else by the row it had, so products another copy added or deleted meanwhile count:
// from a deleted product, Stay reaches the one that followed it. A move past an end stays (on
// the product nearest that row). nullopt for an empty table.
std::optional<Prod_Place> Prod_Move(Prod_Step step, const Prod_Place& from);
// The place of the product of that code; nullopt when no product has it.
std::optional<Prod_Place> Prod_Place_Of(int32_t code);

// Makes connection "2" current with the one record of that product as its record set, the cursor
// on it (so DB_Field, DB_Edit and DB_Update work on it); false when no product has that code.
// inWrite: inside a write transaction, a query the engine refuses throws VtError instead of the
// layer's box (Query_In_Write).
bool Prod_Select(int32_t code, bool inWrite = false);

// The code a new product gets: the highest code plus one, 1 for an empty table. Throws VtError
// (with the engine's cause, nothing shown) when the query is refused.
int32_t Prod_Next_Code();

// Adds a product with the next code, the two names as typed (empty text, never Null) and the
// standard value Out = 100; the price and markup rows a deleted product left under that code are
// deleted first, so the new product inherits none of them. Returns the new code; throws VtError
// when nothing was added (the product base's write lock is given up before anything is shown).
int32_t Prod_Create(const QString& shortName, const QString& fullName);

// Writes the short and full names, or the seasonal flag (1 or 0), of the product with that code;
// false when there is no such product (nothing is written then).
bool Prod_Save_Names(int32_t code, const QString& shortName, const QString& fullName);
bool Prod_Save_Seasonal(int32_t code, bool seasonal);

// Deletes the product record only: its price and markup rows stay until the code is given again.
// False when there is no such product.
bool Prod_Delete(int32_t code);
