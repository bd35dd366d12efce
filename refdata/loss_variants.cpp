#include "refdata/loss_variants.h"

#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"
#include "core/util/entry_limits.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "refdata/product_table.h"
#include "refdata/typed_value.h"

#include <array>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Механическая обработка");
constexpr int kCalc = 15;

QString nameField(int slot) { return QStringLiteral("Список") + QString::number(slot); }
// Slot 0 maps to Out, so the standard row is read and written by the same code as the variants.
QString valueField(int slot) { return slot == 0 ? QStringLiteral("Out") : QStringLiteral("Потери") + QString::number(slot); }

// The product's record as the grid uses it; slots counted from 1 (index 0 unused).
struct Record {
  bool seasonal = false;
  Variant out;
  std::array<Variant, kMehSlots + 1> names, values;
  // The name alone decides whether a slot is used: a value left under an empty name does not
  // count.
  bool used(int slot) const { return !names[slot].isBlank() && !names[slot].toText().isEmpty(); }
  int usedCount() const {
    int n = 0;
    for (int i = 1; i <= kMehSlots; ++i) n += used(i) ? 1 : 0;
    return n;
  }
};

// Reads the record of that code; the cursor of connection "2" stays on it, so DB_Edit may follow.
std::optional<Record> readRecord(int32_t code, bool inWrite = false) {
  if (!Prod_Select(code, inWrite)) return std::nullopt;
  Record r;
  r.seasonal = Prod_Is_Seasonal(DB_Field(QStringLiteral("l72")));
  r.out = DB_Field(QStringLiteral("Out"));
  for (int i = 1; i <= kMehSlots; ++i) {
    r.names[i] = DB_Field(nameField(i));
    r.values[i] = DB_Field(valueField(i));
  }
  return r;
}

void info(const QString& text) { dlg::message(text, dlg::Buttons::Ok, dlg::Icon::Information, kTitle); }

// Reads the record and writes what change() decides in one write transaction of the product
// base, so a second copy changing the same product sees the first one's write. A refusal's
// message (put into *refusal) is shown once the lock is given up.
template <typename Change>
Meh_Result changeRecord(int32_t code, Change&& change) {
  QString refusal;
  Meh_Result result = Meh_Result::Missing;
  {
    DB_Select(QString::fromLatin1(Conn_Prod));
    DB_Transaction hold;
    const auto r = readRecord(code, true);
    if (!r) return Meh_Result::Missing;
    result = change(*r, refusal);
    if (result == Meh_Result::Done) hold.commit();
  }
  if (!refusal.isEmpty()) info(refusal);
  return result;
}

}  // namespace

std::optional<Meh_Rows> Meh_Read(int32_t code) {
  const auto r = readRecord(code);
  if (!r) return std::nullopt;
  Meh_Rows m;
  m.seasonal = r->seasonal;
  for (int i = 1; i <= kMehSlots; ++i) {
    // A seasonal product lists all twelve months, with or without names in its slots.
    if (m.seasonal)
      m.rows.push_back({i, Month_Name(i, false, false), r->values[i]});
    else if (r->used(i))
      m.rows.push_back({i, r->names[i].toText(), r->values[i]});
  }
  // Slot 0 sends an edit of this row to Out.
  if (m.rows.empty()) m.rows.push_back({0, QStringLiteral("(стандартн.)"), r->out});
  return m;
}

bool Meh_Retention_Form() {
  return Reg_Read(kCalc, QStringLiteral("boolProcUseInBase"), QStringLiteral("True")) == QLatin1String("True");
}

QString Meh_Header(bool retention) { return retention ? QStringLiteral("Сохранность") : QStringLiteral("Выход, г"); }

QString Meh_Display(const Variant& stored, bool retention) {
  if (stored.isBlank()) return QString();
  double v = 0;
  try {
    v = stored.toNumber();
  } catch (const VtError&) {
    return QString();
  }
  if (!retention) {
    if (v == 0) return QString();
    // A stored 80 is shown as 125.00: 100 / 80 * 100. Zero is turned away above because it would
    // divide by zero.
    v = 100 / v * 100;
  }
  return rus::format(v, QStringLiteral("0.00"));
}

std::optional<double> Meh_Typed(const QString& typed, bool retention) {
  const auto t = Typed_Number(typed);
  if (!t || retention) return t;
  if (*t == 0) return std::nullopt;
  const double stored = 100 / *t * 100;
  if (!std::isfinite(stored)) return std::nullopt;
  return stored;
}

Meh_Result Meh_Save_Name(int32_t code, int slot, const QString& name) {
  if (slot < 1 || slot > kMehSlots) return Meh_Result::Refused;
  // An empty name would turn the slot into a free one and its value would drop out of the grid. A
  // name of spaces is refused too, but an accepted name is stored untrimmed.
  if (name.trimmed().isEmpty()) {
    info(QStringLiteral("Название обработки не может быть пустым"));
    return Meh_Result::Refused;
  }
  if (!Prod_Select(code)) return Meh_Result::Missing;
  DB_Edit();
  DB_Set_Field(nameField(slot), Variant(name));
  DB_Update();
  return Meh_Result::Done;
}

Meh_Result Meh_Save_Value(int32_t code, int slot, const QString& typed, bool retention) {
  if (slot < 0 || slot > kMehSlots) return Meh_Result::Refused;
  const auto value = Meh_Typed(typed, retention);
  if (!value) {
    Typed_Not_A_Number(valueField(slot), typed);
    return Meh_Result::Refused;
  }
  // The retention stored is held to its limits, whichever form it was typed in.
  if (Typed_Out_Of_Limits(limits::retentionError(*value))) return Meh_Result::Refused;
  if (!Prod_Select(code)) return Meh_Result::Missing;
  DB_Edit();
  DB_Set_Field(valueField(slot), Variant(*value));
  DB_Update();
  return Meh_Result::Done;
}

Meh_Result Meh_Add(int32_t code, int* slot) {
  return changeRecord(code, [&](const Record& r, QString& refusal) {
    if (r.usedCount() >= kMehSlots) {
      refusal = QStringLiteral("Максимально может быть 12 вариантов.\rУдалите предыдующие варианты");
      return Meh_Result::Refused;
    }
    auto firstFree = [&](int after) {
      for (int i = after + 1; i <= kMehSlots; ++i)
        if (!r.used(i)) return i;
      return 0;
    };
    DB_Edit();
    int free = firstFree(0);
    if (r.usedCount() == 0) {
      // The standard value becomes the first named variant, so it is not lost among the new ones.
      DB_Set_Field(nameField(free), Variant(QStringLiteral("потери")));
      DB_Set_Field(valueField(free), r.out);
      free = firstFree(free);
    }
    DB_Set_Field(nameField(free), Variant(QStringLiteral("очистка")));
    DB_Set_Field(valueField(free), Variant(100));
    DB_Update();
    if (slot) *slot = free;
    return Meh_Result::Done;
  });
}

Meh_Result Meh_Delete(int32_t code, int slot) {
  return changeRecord(code, [&](const Record& r, QString& refusal) {
    const int used = r.usedCount();
    if (used == 0) {
      refusal = QStringLiteral("Удалить единственную обработку невозможно\r");
      return Meh_Result::Refused;
    }
    if (r.seasonal || slot < 1 || slot > kMehSlots || !r.used(slot)) return Meh_Result::Refused;
    DB_Edit();
    if (used == 2) {
      // Two variants fold into the standard row, which keeps the remaining one's value.
      for (int i = 1; i <= kMehSlots; ++i) {
        if (!r.used(i)) continue;
        if (i != slot) DB_Set_Field(valueField(0), r.values[i]);
        DB_Set_Field(nameField(i), Variant::null());
      }
    } else {
      int last = slot;
      for (int i = slot; i <= kMehSlots; ++i)
        if (r.used(i)) last = i;
      // The later slots move down one; the last one's value keeps its number.
      for (int i = slot; i < last; ++i) {
        DB_Set_Field(nameField(i), r.names[i + 1]);
        DB_Set_Field(valueField(i), r.values[i + 1]);
      }
      DB_Set_Field(nameField(last), Variant::null());
    }
    DB_Update();
    return Meh_Result::Done;
  });
}

Meh_Result Meh_Make_Default(int32_t code, int slot) {
  return changeRecord(code, [&](const Record& r, QString&) {
    if (r.seasonal || slot < 1 || slot > kMehSlots || !r.used(slot)) return Meh_Result::Refused;
    DB_Edit();
    DB_Set_Field(valueField(0), r.values[slot]);
    DB_Update();
    return Meh_Result::Done;
  });
}
