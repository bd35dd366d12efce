#pragma once
// The costing card: one workbook per dish instance, made from the template calc.xltx of the
// templates folder and filled at the cells the Calc settings name, then saved to the output
// folder and opened. The model is only read.
#include "core/util/error.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class Menu_Model;
class QTreeWidget;
struct clsProds;

// Fills one card for dish instance lngBl in the session Excel_App (started when there is none),
// saves and opens it and names the file on the status line. datDate is the card date when the
// instance carries none, dDopNac the dish markup in per cent, sNumRaskl the text of the dish-code
// cell. Every failure is reported to the user; a card that cannot be finished leaves no file.
// Returns whether the card was saved.
bool Preview_Calc(const Menu_Model& menu, int32_t lngBl, const QDate& datDate, double dDopNac,
                  const QString& sNumRaskl);

// The card of the selected dish node, or every card of the selected variant node; a section
// node gets the message "Просмотр группы недоступен", a product node (or none) nothing.
void Calc_Prev(Menu_Model& menu, const QTreeWidget* trvMenu, const QDate& date);

// The cards of every dish of every variant in the model's order, each with an empty dish-code
// cell.
void Calc_Prev_All(Menu_Model& menu, const QDate& date);

namespace export_card {
// The "#.##" form of the markup label: integer digits without a leading zero, a comma always,
// at most two decimals without trailing zeros (15 -> "15,", 12.5 -> "12,5", 0.5 -> ",5").
QString markupText(double percent);
// A register date text ("dd.mm.yyyy hh:mm:ss", "dd.mm.yyyy", ISO) read back as a date.
std::optional<QDate> registerDate(const QString& text);
// The instance number a menu entry names in its ID, or 0 when that is not a whole number.
int32_t instanceOf(const clsProds& entry);
// The refusal of a setting the export cannot use: "Неверное значение настройки key: "value"".
VtError badSetting(const QString& key, const QString& value);
}  // namespace export_card
