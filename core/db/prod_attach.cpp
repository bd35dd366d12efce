/*
 * Registers the product file under an alias, then builds the matching table reference.
 */
#include "core/db/prod_attach.h"

#include "core/config/config.h"
#include "core/db/db.h"

QString Prod_Table_Ref;

void Attach_Prod_Base() {
  DB_Select(QString::fromLatin1(Conn_Calc));
  DB_Join_File(QString::fromLatin1(Conn_Calc), QStringLiteral("prod"), config::basePath(Prod_Base_File));
  // Assigned last, so a throwing join leaves the old reference.
  Prod_Table_Ref = QStringLiteral("prod.") + DB_Ident(Prod_Table);
}
