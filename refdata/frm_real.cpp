/*
 * Lists the sale points and writes each change to the table before the list follows. Every line
 * carries the ID of its row, and renames and deletes find their target by it. Both hand their
 * result to After_Write, which updates the line on success, drops it if the row is gone and
 * otherwise leaves it alone.
 */
#include "refdata/frm_real.h"

#include "core/util/dialogs.h"
#include "refdata/real_table.h"

#include <QListWidget>

namespace {
const QString kCaption = QStringLiteral("Точки реализации");
}

fReal::fReal()
    : Name_List_Window(QStringLiteral("fReal"), QStringLiteral("lReal"),
                       {kCaption, kCaption, QStringLiteral("точка реализации"), kCaption},
                       {.addLeft = 0, .delLeft = 480, .buttonTop = 0, .listLeft = 0, .listTop = 480,
                        .width = 7515, .height = 4965}) {
  // Fill and idOf work through this pointer, so it is set before Open.
  lReal = list;
  Open();
}

void fReal::Fill() {
  const auto points = Load_Real_Points();
  if (!points) return;  // the layer has reported why
  for (const Real_Point& p : *points) {
    auto* item = new QListWidgetItem(Real_Display_Name(p.l1), lReal);
    item->setData(kIdRole, p.ID);
  }
}

int32_t fReal::idOf(int line) const { return lReal->item(line)->data(kIdRole).toInt(); }

void fReal::Add_Name(const QString& name) {
  const auto added = Real_Add(name);
  if (!added) return;
  Append_Line(Real_Display_Name(added->l1));
  // The ID goes to the last item, so Append_Line must add at the end.
  lReal->item(lReal->count() - 1)->setData(kIdRole, added->ID);
}

void fReal::Rename_Line(int line, const QString& name) {
  Variant stored;
  After_Write(Real_Rename(idOf(line), name, &stored), line,
              [&] { lReal->item(line)->setText(Real_Display_Name(stored)); });
}

void fReal::Delete_Line(int line) {
  After_Write(Real_Delete(idOf(line)), line, [&] {
    // takeItem gives up ownership, so the item is deleted here.
    delete lReal->takeItem(line);
    Select_Line(-1);
  });
}

void fReal::After_Write(Real_Write result, int line, const std::function<void()>& done) {
  if (result == Real_Write::Done)
    done();
  else if (result == Real_Write::Gone)
    Drop_Gone_Line(line);
}

void fReal::Drop_Gone_Line(int line) {
  // Read before the item is deleted, for the message below.
  const QString name = lReal->item(line)->text();
  delete lReal->takeItem(line);
  Select_Line(-1);
  dlg::message(QStringLiteral("Точка реализации '") + name + QStringLiteral("' уже удалена из базы."),
               dlg::Buttons::Ok, dlg::Icon::Information, kCaption);
}
