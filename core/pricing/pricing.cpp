#include "core/pricing/pricing.h"

#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/util/error.h"
#include "core/util/numtext.h"

#include <cmath>
#include <optional>

namespace {

constexpr int kCalc = 15;

// A field value as a number; Null, empty text or text that is not a number count as empty.
std::optional<double> numberOf(const Variant& value) {
  if (value.isBlank()) return std::nullopt;
  if (value.isNumber()) return value.numberRef();
  if (value.textRef().trimmed().isEmpty()) return std::nullopt;
  return rus::toDouble(value.textRef(), true);
}

// The field of the current record, or empty when the record set has no current record.
Variant fieldOf(const QString& name) {
  try {
    return DB_Field(name);
  } catch (const VtError&) {
    return Variant();
  }
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// A setting read as a whole number; nullopt when it is not a number or out of range.
std::optional<int32_t> wholeSetting(const QString& text) {
  auto value = rus::toDouble(text);
  if (!value) return std::nullopt;
  return rus::tryInt32(*value);
}

// A Calc setting as a number, read afresh; empty, not a number or not finite gives 0.
double numberSetting(const QString& name, const QString& fallback) {
  auto value = rus::toDouble(Reg_Read(kCalc, name, fallback));
  return value && std::isfinite(*value) ? *value : 0;
}

// The price raised by a markup percent, in the fixed order of operations.
double withMarkup(double price, double percent) {
  const double s = 100 + percent;
  price = price * s;
  return price / 100;
}

}  // namespace

namespace pricing {

bool vatOn() {
  auto flag = wholeSetting(Reg_Read(kCalc, QStringLiteral("bNDS"), QStringLiteral("0")));
  return flag && *flag == 1;
}

double vatPercent() { return numberSetting(QStringLiteral("dNDS"), QStringLiteral("18")); }

Vat readVat() {
  Vat vat;
  vat.on = vatOn();
  if (vat.on) vat.percent = vatPercent();
  return vat;
}

}  // namespace pricing

double Get_Global_Nac() { return numberSetting(QStringLiteral("GlobalNac"), QStringLiteral("0")); }

namespace {
double unitFactor(int32_t ID, bool& failed) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  const QString sql = QStringLiteral("SELECT Koef AS Koef  FROM ") + DB_Ident(EDI_Table) +
                      QStringLiteral(" WHERE ID = ?");
  if (!DB_Query(sql, {Variant(ID)})) {
    failed = true;
    return 1;
  }
  if (DB_Count() != 1) return 1;
  auto koef = numberOf(fieldOf(QStringLiteral("Koef")));
  if (!koef || !std::isfinite(*koef)) return 1;
  return *koef;
}
}  // namespace

double Koef_EdI(int32_t ID) {
  bool failed = false;
  return unitFactor(ID, failed);
}

double Get_Price_Prod(int32_t ID_Sel, int32_t& KodProd, bool withNac, int32_t ID_Real, bool perUnit) {
  bool failed = false;
  return Get_Price_Prod(ID_Sel, KodProd, withNac, ID_Real, perUnit, failed);
}

double Get_Price_Prod(int32_t ID_Sel, int32_t& KodProd, bool withNac, int32_t ID_Real, bool perUnit, bool& failed) {
  failed = false;
  if (KodProd == 0) KodProd = 1;
  double p = 0;
  double c = 1;
  DB_Select(QString::fromLatin1(Conn_Calc));

  const QString table = DB_Ident(Price_Table);
  const QString select = QStringLiteral("SELECT Price AS Price, Nac AS Nac, EdI AS EdI FROM ") + table;
  bool ran = false;
  if (ID_Sel != 0) {
    ran = DB_Query(select + QStringLiteral(" WHERE  ID_Sel = ? AND KodProd = ?"),
                   {Variant(ID_Sel), Variant(KodProd)});
  } else {
    ran = DB_Query(select + QStringLiteral(" WHERE  KodProd = ? AND ID_Sel > 0"), {Variant(KodProd)});
    if (ran) DB_MoveFirst();
  }
  // A failed query leaves an older record set behind; it must not be priced.
  if (!ran) {
    failed = true;
    return 0;
  }
  if (DB_Count() != 1) return 0;

  // Read all three before Koef_EdI replaces the record set.
  const auto price = numberOf(fieldOf(QStringLiteral("Price")));
  const auto nac = numberOf(fieldOf(QStringLiteral("Nac")));
  const auto edi = numberOf(fieldOf(QStringLiteral("EdI")));

  if (price) p = *price;
  if (withNac && nac) p = withMarkup(p, *nac);
  if (edi) {
    // A unit number out of range names no unit.
    if (const auto unit = rus::tryInt32(*edi)) c = unitFactor(*unit, failed);
  }

  // Connection "1" is still current: Koef_EdI selects it too.
  if (ID_Real != 0) {
    if (!DB_Query(QStringLiteral("SELECT Nac AS Nac FROM ") + table +
                      QStringLiteral(" WHERE  ID_Real = ? AND KodProd = ?"),
                  {Variant(ID_Real), Variant(KodProd)})) {
      failed = true;
    } else if (DB_Count() >= 1) {
      DB_MoveFirst();
      if (auto real = numberOf(fieldOf(QStringLiteral("Nac")))) p = withMarkup(p, *real);
    }
  }

  if (perUnit) p = c * p;

  const double g = Get_Global_Nac();
  const double result = (g + 100) * p / 100;
  return finiteOr(result, 0);
}

namespace {

// The line sum with the dish's extra markup; nullopt when that is not finite (the price is then
// 0, and no setting is read).
std::optional<double> markedUp(double S, double m) {
  if (m != 0) S = (m + 100) * S / 100;
  if (!std::isfinite(S)) return std::nullopt;
  return S;
}

double withVat(double S, const pricing::Vat& vat) {
  if (!vat.on) return S;
  const double d = vat.percent;
  if (d == 0) return S;
  return finiteOr((d + 100) * S / 100, 0);
}

}  // namespace

double pricing::Line_Sum(const colBludo& lines) {
  double S = 0;
  for (const auto& line : lines) S = line->Record().En + S;
  return S;
}

double pricing::Price_Of_Line_Sum(double sum, double m, const Vat& vat) {
  const auto S = markedUp(sum, m);
  return S ? withVat(*S, vat) : 0;
}

double Get_Price_Bludo(const Menu_Model& menu, int32_t k, double m) {
  const colBludo* lines = menu.Read_Instance(k);
  if (!lines || lines->Count() == 0) return 0;
  const auto S = markedUp(pricing::Line_Sum(*lines), m);
  return S ? withVat(*S, pricing::readVat()) : 0;
}

double Get_Price_Bludo(const Menu_Model& menu, int32_t k, double m, const pricing::Vat& vat) {
  const colBludo* lines = menu.Read_Instance(k);
  if (!lines || lines->Count() == 0) return 0;
  return pricing::Price_Of_Line_Sum(pricing::Line_Sum(*lines), m, vat);
}

std::vector<Unit_Row> Load_Units() {
  std::vector<Unit_Row> units;
  DB_Select(QString::fromLatin1(Conn_Calc));
  if (!DB_Query(QStringLiteral("SELECT ID AS ID, Pref AS Pref, Koef AS Koef FROM ") +
                DB_Ident(EDI_Table) + QStringLiteral(" ORDER BY ID")))
    return units;
  const int32_t count = DB_Count();
  if (count <= 0) return units;
  DB_MoveFirst();
  for (int32_t i = 0; i < count; ++i) {
    Unit_Row row;
    const auto id = numberOf(fieldOf(QStringLiteral("ID")));
    row.ID = id ? rus::tryInt32(*id).value_or(0) : 0;
    row.Pref = fieldOf(QStringLiteral("Pref")).toText();
    const auto koef = numberOf(fieldOf(QStringLiteral("Koef")));
    row.Koef = (koef && std::isfinite(*koef)) ? *koef : 1;
    units.push_back(row);
    DB_MoveNext();
  }
  return units;
}

std::optional<Unit_Row> Find_Unit_By_Pref(const std::vector<Unit_Row>& units, const QString& pref) {
  for (const auto& unit : units)
    if (unit.Pref == pref) return unit;
  return std::nullopt;
}
