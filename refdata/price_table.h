#pragma once
// The price and markup table (Price_Table on connection "1"): supplier price rows (ID_Sel set)
// and sale-point markup rows (ID_Real set) of each product, by its code in KodProd. Each function
// leaves connection "1" current.
#include <cstdint>

// The supplier every new product's default price row names; it is never deleted.
inline constexpr int32_t kDefault_Supplier = 1;

// A product none of whose supplier rows can be shown gets one for kDefault_Supplier (only KodProd and
// ID_Sel are written; the unit is the table's default), unless it already has a row of that supplier
// that cannot be shown either, so showing a product again never piles up rows. Returns the number
// of rows that can be shown afterwards.
int32_t Price_Add_Default_Supplier_Row(int32_t kodProd);

// Deletes every price and markup row naming that code.
void Price_Delete_Rows(int32_t kodProd);
