#pragma once
// The processing-loss variants and seasonal values of one product, as the product window's loss
// grid shows and edits them, all in its record of the product table: the standard value Out,
// the variants' names Список1..12 with their values Потери1..12 and, for a seasonal product, the
// same values as the months January..December. A row carries its slot, so an edit writes its
// own slot even where the used slots have gaps. Every read and write finds the product by its
// code on connection "2".
#include "core/util/variant.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int kMehSlots = 12;

struct Meh_Row {
  int slot = 0;   // 1..12: the variant or the month; 0: the standard row (Out)
  QString name;   // the variant's name, the month's name or "(стандартн.)"
  Variant value;  // the stored retention percent; may be Null
};

struct Meh_Rows {
  bool seasonal = false;
  std::vector<Meh_Row> rows;
  // Only the standard row: an ordinary product without a named variant.
  bool standardOnly() const { return !seasonal && rows.size() == 1 && rows[0].slot == 0; }
};

// The rows of the product of that code: the twelve months of a seasonal product, the used slots
// of an ordinary one in slot order, or the standard row. nullopt when there is no such product.
std::optional<Meh_Rows> Meh_Read(int32_t code);

// Whether values are shown as stored (the retention percent, "Сохранность"), as the setting
// Calc\boolProcUseInBase "True" says, or else as the output "Выход, г" of 100 ÷ v × 100.
bool Meh_Retention_Form();
QString Meh_Header(bool retention);
// A stored value as the grid shows it ("0.00"); empty for an empty value, and in the output form
// for 0, which has no output.
QString Meh_Display(const Variant& stored, bool retention);
// The value a typed text stores; nullopt for an empty text, a text that is no number, or 0 in
// the output form.
std::optional<double> Meh_Typed(const QString& typed, bool retention);

enum class Meh_Result { Done, Refused, Missing };  // Missing: no product of that code

// Writes the name of a variant's slot; an empty name is refused with a message.
Meh_Result Meh_Save_Name(int32_t code, int slot, const QString& name);
// Writes a typed value into a slot (0: the standard value Out); a value Meh_Typed refuses gets
// the field-write report.
Meh_Result Meh_Save_Value(int32_t code, int slot, const QString& typed, bool retention);
// Adds the variant "очистка" with 100 in the first free slot, which *slot then holds; from the
// standard state the standard value first becomes the variant "потери". Refused (after the
// message) when all twelve slots are used.
Meh_Result Meh_Add(int32_t code, int* slot);
// Deletes the variant of a slot: of two the other's value becomes the standard value and both
// names go; otherwise the later used slots move down one. The standard row alone cannot be
// deleted (message).
Meh_Result Meh_Delete(int32_t code, int slot);
// The value of a variant's slot becomes the standard value Out.
Meh_Result Meh_Make_Default(int32_t code, int slot);
