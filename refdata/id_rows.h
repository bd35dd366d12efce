#pragma once
// Writes to a costing-base table whose rows a window keeps by their ID (sale points, suppliers):
// the look-up and the write run in one transaction, so a write reaches exactly the row of that
// ID or none, whatever another copy of the program did to the table meanwhile; and the reads made
// inside any such write transaction.
#include "core/util/variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// A table that cannot be read throws VtError (Query_In_Write), after the transaction is rolled back.
enum class Id_Write {
  Done,  // the row was written (or deleted)
  Gone,  // no row has that ID any more (deleted elsewhere): nothing was written
};

// DB_Query for a read inside a write transaction: a failure (a table or column another copy
// renamed or dropped, a damaged file) throws VtError with the cause instead of the layer's box,
// so the transaction is rolled back before anything is shown.
void Query_In_Write(const QString& sql, const std::vector<Variant>& params);

// Inside the caller's DB_Transaction on connection "1": the one row of that ID (the first, should
// a foreign table hold it twice) as the current, editable record set.
Id_Write Open_Row_By_ID(const QString& table, int32_t id);
// Deletes the row of that ID, then runs alsoDelete (the rows that go with it) in the same
// transaction. Throws VtError when a delete fails; nothing is deleted then.
Id_Write Delete_Row_By_ID(const QString& table, int32_t id, const std::function<void()>& alsoDelete = {});
