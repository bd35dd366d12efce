/*
 * Fills a drop-down list with the sale points and turns a list position back into a sale point's
 * ID, checking in the table that it still exists.
 */
#include "menu/sale_points.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/db/sale_points.h"
#include "core/util/dialogs.h"

#include <QComboBox>

void Load_Real_List(QComboBox* list, QWidget* /*window*/) {
  if (!list) return;
  const auto points = Load_Real_Points();
  list->clear();
  // The list is already cleared here, so a failed query leaves it empty rather than showing old
  // names.
  if (!points) return;  // the layer has reported why
  if (points->empty()) {
    dlg::message(QStringLiteral("Нет точек реализации\rПеред работой необходимо их добавить"),
                 dlg::Buttons::Ok, dlg::Icon::Critical, QStringLiteral("Точки реализации"));
    return;
  }
  for (const Real_Point& p : *points) {
    list->addItem(p.l1.toText());
    list->setItemData(list->count() - 1, p.ID, kSalePointIdRole);
  }
  list->setCurrentIndex(0);
}

int32_t GetIDRealByIndex(const QComboBox* list, int32_t position) {
  auto missing = [] {
    dlg::message(QStringLiteral("Ошибка, точка реализации отсутствует в списке"));
    return -1;
  };
  if (!list || position < 1 || position > list->count()) return missing();
  // Positions count from 1 and the list's items from 0: position 1 reads item 0.
  const QVariant data = list->itemData(position - 1, kSalePointIdRole);
  if (!data.isValid()) return missing();
  const int32_t id = data.toInt();
  // The sale point may have been deleted since the list was filled.
  DB_Select(Conn_Calc);
  // A failed query also gives -1, but without the box about a missing sale point.
  if (!DB_Query("SELECT * FROM " + DB_Ident(Real_Table) + " WHERE ID = ?", {Variant(id)}))
    return -1;
  if (DB_Count() < 1) return missing();
  return id;
}
