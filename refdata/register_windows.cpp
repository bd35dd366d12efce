#include "refdata/register_windows.h"

#include "core/shell/window_registry.h"
#include "refdata/frm_prod_new.h"

// One line per window (form name, how it is made) or command the main menu reaches.
void Refdata_Register_Windows() {
  Shell_Register_Window(QStringLiteral("frmProdNew"), [] { return new frmProdNew; });
}
