/*
 * Adds, renames and deletes sale points, leaving the look-up by ID to the shared row helpers. A
 * rename edits the record that look-up left current.
 */
#include "refdata/real_table.h"

#include "core/config/config.h"
#include "core/db/db.h"

QString Real_Display_Name(const Variant& l1) {
  return l1.isNull() ? QStringLiteral("(без имени)") : l1.toText();
}

std::optional<Real_Point> Real_Add(const QString& name) {
  if (!Open_Real_Points()) return std::nullopt;
  DB_AddNew();
  DB_Set_Field(QStringLiteral("l1"), Variant(name));
  DB_Update();
  // The added row is the last of the record set, read back with the ID the insert gave it.
  DB_MoveLast();
  Real_Point added;
  added.ID = DB_Field(QStringLiteral("ID")).toInt32();
  added.l1 = DB_Field(QStringLiteral("l1"));
  return added;
}

Real_Write Real_Rename(int32_t id, const QString& name, Variant* stored) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  DB_Transaction transaction;
  const Real_Write found = Open_Row_By_ID(Real_Table, id);
  // Nothing has been written yet, so leaving without a commit loses nothing.
  if (found != Real_Write::Done) return found;
  DB_Edit();
  DB_Set_Field(QStringLiteral("l1"), Variant(name));
  DB_Update();
  // Read back before the commit but handed over after it, so a commit that throws leaves the
  // caller's variable unchanged.
  const Variant kept = DB_Field(QStringLiteral("l1"));
  transaction.commit();
  if (stored) *stored = kept;
  return Real_Write::Done;
}

Real_Write Real_Delete(int32_t id) { return Delete_Row_By_ID(Real_Table, id); }
