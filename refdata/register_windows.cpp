#include "refdata/register_windows.h"

#include "core/shell/window_registry.h"

// One line per window (form name, how it is made) or command the main menu reaches.
void Refdata_Register_Windows() {}
