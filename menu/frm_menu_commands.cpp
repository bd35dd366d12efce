#include "menu/frm_menu.h"

#include "menu/export_card.h"
#include "menu/export_menu.h"
#include "menu/menu_storage.h"
#include "menu/remove_dishes.h"
#include "menu/price_correct.h"

#include <QDateEdit>

// The commands of the menu window that other modules provide (menu storage, removal, price
// corrections, exports) are connected here, each with Set_Command(name, handler); a command
// without a handler keeps its popup item or button disabled.
void frmMenu::Install_Commands() {
  Set_Command(QStringLiteral("Calc_Prev"), [this] { ::Calc_Prev(model(), trvMenu, dtpDate->date()); });
  Set_Command(QStringLiteral("Calc_Prev_All"), [this] { ::Calc_Prev_All(model(), dtpDate->date()); });
  Set_Command(QStringLiteral("Preview_Select_Menu"), [this] { ::Preview_Select_Menu(model(), trvMenu, dtpDate->date()); });
  // The popup's dispatcher runs Button() after the whole-menu export.
  Set_Command(QStringLiteral("Preview_All_Menu"), [this] { ::Preview_All_Menu(model(), trvMenu, dtpDate->date()); });
  Set_Command(QStringLiteral("Price_Prod_Correct"), [this] { ::Price_Prod_Correct(*this); });
  Set_Command(QStringLiteral("CorPrice"), [this] { ::CorPrice(*this); });
  Set_Command(QStringLiteral("Save_All_Menu"), [this] { ::Save_All_Menu(*this); });
  Set_Command(QStringLiteral("cmdReadMenu_Click"), [this] { ::cmdReadMenu_Click(*this); });
  Set_Command(QStringLiteral("Load_Menu_Dates"), [this] { ::Load_Menu_Dates(cboMenu); });
  Set_Command(QStringLiteral("cmdDel_Click"), [this] { ::cmdDel_Click(*this); });
}
