#pragma once
// The product table joined into SQL of the costing connection: the product base is attached
// there as "prod", so one query on the costing base can name a table of the product base.
#include <QString>

// prod."<Prod_Table>" once Attach_Prod_Base has run; empty before.
extern QString Prod_Table_Ref;

// Attaches the product base file to the costing connection ("1") as "prod", its path bound as a
// value (any folder name works), and sets Prod_Table_Ref. Leaves the costing connection current.
// Throws VtError when the engine refuses.
void Attach_Prod_Base();
