#pragma once
// Writes to the sale-point table (Real_Table on the costing base), each addressed by the sale
// point's ID. A new sale point's ID is the one the insert gave it, and the table's AUTOINCREMENT
// key never hands out an ID an earlier sale point had, so the markup rows and stored menus of a
// deleted sale point never attach to a new one.
#include "core/db/sale_points.h"
#include "refdata/id_rows.h"

#include <QString>
#include <optional>

// The name as the lists show it: "(без имени)" for a Null name.
QString Real_Display_Name(const Variant& l1);

// Adds a sale point named name and returns it as stored. nullopt when the table could not be
// read (the layer has reported why); throws VtError when the write fails (nothing is added).
std::optional<Real_Point> Real_Add(const QString& name);

using Real_Write = Id_Write;
// Renames the sale point with that ID; on Done, stored holds the name as the table keeps it.
// Throws VtError when the write fails (the row keeps its name).
Real_Write Real_Rename(int32_t id, const QString& name, Variant* stored = nullptr);
// Deletes exactly the sale point with that ID, in one transaction with the look-up, and nothing
// else (its markup rows and stored menus stay). Throws VtError when the delete fails.
Real_Write Real_Delete(int32_t id);
