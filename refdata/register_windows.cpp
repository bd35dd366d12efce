/*
 * Hands the shell a name and a callable for each window and command, so that they can be reached
 * by name. Window entries are lambdas that make a new form per call; no form is built while
 * registering.
 */
#include "refdata/register_windows.h"

#include "core/shell/pictures.h"
#include "core/shell/start_up.h"
#include "core/shell/window_registry.h"
#include "refdata/frm_about2.h"
#include "refdata/frm_feat.h"
#include "refdata/frm_prod_new.h"
#include "refdata/frm_postavshiki.h"
#include "refdata/frm_real.h"
#include "refdata/frm_rename_menu.h"
#include "refdata/price_sheet.h"

// One line per window (form name, how it is made) or command the main menu reaches.
void Refdata_Register_Windows() {
  Shell_Register_Window(QStringLiteral("frmProdNew"), [] { return new frmProdNew; });
  Shell_Register_Command(QStringLiteral("Show_All_Prod_White_Price"), Show_All_Prod_White_Price);
  Shell_Register_Window(QStringLiteral("frmFeat"), [] { return new frmFeat; });
  Shell_Register_Window(QStringLiteral("frmRenameMenu"), [] { return new frmRenameMenu; });
  Shell_Register_Window(QStringLiteral("fReal"), [] { return new fReal; });
  Shell_Register_Window(QStringLiteral("frmPostavshiki"), [] { return new frmPostavshiki; });
  // The version data and icon are gathered inside the lambda, so appIcon() runs when the window is
  // made, not at registration.
  Shell_Register_Window(QStringLiteral("frmAbout2"), [] {
    return new frmAbout2(About_Info{kVersionMajor, kVersionMinor, kVersionRevision, Build_Number, shell::appIcon()});
  });
}
