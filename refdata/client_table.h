#pragma once
// The suppliers table (Client_Table on the costing base): its rows in ID order, and the two
// writes of the suppliers window, each addressed by the supplier's ID. A new supplier's ID is the
// one its own insert gave it and never one an earlier supplier had, so price rows left by a
// deleted supplier never attach to a new one.
#include "core/util/variant.h"
#include "refdata/id_rows.h"

#include <cstdint>
#include <optional>
#include <vector>

struct Client_Row {
  int32_t ID = 0;
  Variant l1;  // name
  Variant l2;  // comment
};

// Every supplier in ID order; nullopt when the query failed (the layer has reported why).
std::optional<std::vector<Client_Row>> Load_Clients();
// Adds a supplier without name or comment and returns its ID; throws VtError when a read or the
// write fails (nothing is added, nothing shown while the base is held).
// A table whose key hands out IDs again after a delete (a base made elsewhere, without
// AUTOINCREMENT) gets an ID above every supplier ID it or the price table holds.
int32_t Client_Add();
// How many products have price rows of that supplier; nullopt when that could not be read (the
// layer has reported why).
std::optional<int32_t> Client_Priced_Products(int32_t id);
// Deletes exactly the supplier with that ID and its price rows, in one transaction, so no price
// is left that no window shows. Throws VtError when a delete fails; nothing is deleted then.
Id_Write Client_Delete(int32_t id);
