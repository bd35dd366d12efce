#pragma once
// Registers the windows and commands of the reference data with the main window's registry.
void Refdata_Register_Windows();
