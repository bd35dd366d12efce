#pragma once
// Reading a query's rows into values of the caller's own, one call per row.
#include "core/db/db.h"

#include <vector>

// Runs the query on the current connection and calls take() once for each of its rows, in
// order, the cursor on that row. False when the query failed (the layer has reported why).
template <typename Take>
bool Read_Rows(const QString& sql, const std::vector<Variant>& params, Take&& take) {
  if (!DB_Query(sql, params)) return false;
  const int32_t count = DB_Count();
  if (count > 0) DB_MoveFirst();
  for (int32_t i = 0; i < count; ++i) {
    take();
    DB_MoveNext();
  }
  return true;
}
