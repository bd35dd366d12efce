#pragma once
// The sale points (Real_Table on the costing base) in a drop-down list. Each entry keeps its
// sale point's ID beside its name, so a sale point added or deleted elsewhere while the list is
// shown never turns a position into another sale point's ID.
#include <Qt>
#include <cstdint>

class QComboBox;
class QWidget;

inline constexpr int kSalePointIdRole = Qt::UserRole + 2;

// Fills the list with the names of every sale point in table order (the ID kept as item data)
// and selects the first; with no sale point it shows its box and leaves the list empty.
void Load_Real_List(QComboBox* list, QWidget* window);

// The ID of the sale point at the 1-based list position; -1 (after the box "Ошибка, точка
// реализации отсутствует в списке") when the position is outside the list or that sale point
// no longer exists.
int32_t GetIDRealByIndex(const QComboBox* list, int32_t position);
