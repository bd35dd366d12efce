#pragma once
// The product table joined into SQL of the costing connection: a query on the costing base can
// name a table of the product base as "prod".
#include <QString>

// prod."<Prod_Table>" once Attach_Prod_Base has run; empty before.
extern QString Prod_Table_Ref;

// Joins the product base file to the costing connection ("1") as "prod" (DB_Join_File: attached
// only while a query naming it runs, so the costing base's writes never lock the product base)
// and sets Prod_Table_Ref. Leaves the costing connection current. Throws VtError when there is
// no costing connection.
void Attach_Prod_Base();
