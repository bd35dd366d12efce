#pragma once
// Date fields that take typed digits: a click into the day, month or year selects that part,
// so the digits typed next replace it, as in any date field (Qt's own only inserts at the
// cursor, which a full part refuses).
class QDateTimeEdit;

namespace ui {
void makeDateTypeable(QDateTimeEdit* edit);
}
