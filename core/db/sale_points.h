#pragma once
// The sale points (Real_Table on the costing base). Every list of them reads this one query, so
// all lists show them in the same fixed order: by ID, which is also the order of adding.
#include "core/util/variant.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct Real_Point {
  int32_t ID = 0;
  Variant l1;  // the name; may be Null
};

// Makes connection "1" current and opens every sale point in ID order as its record set (an
// editable one). False when the query failed; the layer has reported why.
bool Open_Real_Points();
// Every sale point in ID order; nullopt when the query failed (reported by the layer). Leaves
// connection "1" current with the sale points as its record set.
std::optional<std::vector<Real_Point>> Load_Real_Points();
