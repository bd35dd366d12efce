#pragma once
// Adding one dish of a recipe base to a variant of a menu: the dish entry, its new instance with
// the product lines scaled to the requested output, the line prices, the base names, the seasonal
// correction of the current month and the costing-register entry.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

class Menu_Model;

// Adds dish `name` of recipe table `table` to variant `variant` of `model` at `output` (an output
// text; one worth 0 asks for the recipe's own output, which is then written back into `output`),
// pricing its lines for sale point `salePoint`; with registerCosting a register row is added and
// its numbers copied into every line. Every failure is reported to the user; a dish that cannot
// be added completely is withdrawn, leaving the menu as it was. Returns whether the dish was added.
bool Add_Bludo_To_Menu(Menu_Model& model, const QString& name, const QString& table, QString& output,
                       int32_t variant, int32_t salePoint, bool registerCosting);

// Adds a costing of dish `name` to the costing register and returns
// card<Str>costing<Str>row code<Str>date of this costing<Str>date of the card's first costing.
// The numbers are read and the row added in one transaction; when the register cannot be read or
// written, the transaction is rolled back and VtError tells why.
QString Add_Calc_To_Reestr(const QString& name);

namespace add_dish {
// The clock for the month of the seasonal values and for the register dates (whole seconds).
QDateTime now();
// Tests replace the clock; an empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);
// The date-and-time text of the register parts: "dd.mm.yyyy hh:mm:ss".
QString dateTimeText(const QDateTime& when);
// A register date as stored (ISO) in that form; any other text is given back as it is.
QString storedDateText(const QString& stored);
}  // namespace add_dish
