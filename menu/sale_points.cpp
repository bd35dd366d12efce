#include "menu/sale_points.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"

#include <QComboBox>

void Load_Real_List(QComboBox* list, QWidget* /*window*/) {
  if (!list) return;
  DB_Select(Conn_Calc);
  const bool ok = DB_Query("SELECT * FROM " + DB_Ident(Real_Table) + " ORDER BY rowid");
  list->clear();
  if (!ok) return;  // the layer has reported why
  const int32_t count = DB_Count();
  if (count <= 0) {
    dlg::message(QStringLiteral("Нет точек реализации\rПеред работой необходимо их добавить"),
                 dlg::Buttons::Ok, dlg::Icon::Critical, QStringLiteral("Точки реализации"));
    return;
  }
  DB_MoveFirst();
  for (int32_t i = 1; i <= count; ++i) {
    const Variant name = DB_Field("l1");
    const Variant id = DB_Field("ID");
    list->addItem(name.toText());
    if (!id.isBlank()) list->setItemData(list->count() - 1, id.toInt32(), kSalePointIdRole);
    DB_MoveNext();
  }
  if (list->count() > 0) list->setCurrentIndex(0);
}

int32_t GetIDRealByIndex(const QComboBox* list, int32_t position) {
  auto missing = [] {
    dlg::message(QStringLiteral("Ошибка, точка реализации отсутствует в списке"));
    return -1;
  };
  if (!list || position < 1 || position > list->count()) return missing();
  const QVariant data = list->itemData(position - 1, kSalePointIdRole);
  if (!data.isValid()) return missing();
  const int32_t id = data.toInt();
  // The sale point may have been deleted since the list was filled.
  DB_Select(Conn_Calc);
  if (!DB_Query("SELECT * FROM " + DB_Ident(Real_Table) + " WHERE ID = ?", {Variant(id)}))
    return -1;
  if (DB_Count() < 1) return missing();
  return id;
}
