#pragma once
// The menu export: one workbook per menu variant, made from the template menucalc.xltx of the
// templates folder, with the menu date, the variant's dishes grouped under their recipe bases,
// numbered, with output and sale price, and on request each dish's nutrient summary below it.
// The workbooks are saved to the output folder and opened; the model is only read.
#include <QDate>
#include <QString>

class Menu_Model;
class QTreeWidget;

// sKeyMenu: a variant node key ("mmn" + Fmt4(v)) or the empty text for every variant. A variant
// is exported when it has dishes and, with a tree given, its node there has children. A cell
// that cannot be written is skipped; a missing or unreadable template or a workbook that cannot
// be saved is reported.
void Preview_Menu(Menu_Model& menu, const QTreeWidget* trvMenu, const QDate& date,
                  const QString& sKeyMenu);

// The variant of the selected node (dish, section or variant node); every variant for any other
// node or none.
void Preview_Select_Menu(Menu_Model& menu, const QTreeWidget* trvMenu, const QDate& date);

// Every variant. The menu window runs its Button afterwards.
void Preview_All_Menu(Menu_Model& menu, const QTreeWidget* trvMenu, const QDate& date);

namespace export_menu {
// The price text with a number format such as "0.00" (decimal comma).
QString priceText(double price, const QString& format);
// Cell steps skipped by the last export (the export goes on past each).
int lastSkippedSteps();
}  // namespace export_menu
