#include "refdata/register_windows.h"

#include "core/shell/window_registry.h"
#include "refdata/price_sheet.h"

// One line per window (form name, how it is made) or command the main menu reaches.
void Refdata_Register_Windows() {
  Shell_Register_Command(QStringLiteral("Show_All_Prod_White_Price"), Show_All_Prod_White_Price);
}
