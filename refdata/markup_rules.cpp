#include "refdata/markup_rules.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/pricing/pricing.h"
#include "core/util/dialogs.h"
#include "core/util/entry_limits.h"
#include "core/util/error.h"
#include "core/util/numtext.h"
#include "refdata/id_rows.h"
#include "refdata/read_rows.h"
#include "refdata/typed_value.h"

#include <QDate>
#include <cmath>

namespace {

void selectCalc() { DB_Select(QString::fromLatin1(Conn_Calc)); }

QString today() { return rus::dateText(QDate::currentDate()); }

QString price() { return DB_Ident(Price_Table); }

// Opens the rule of row rowId of that product as an editable record set, the cursor on it; a rule
// whose sale point is gone is not opened: it is left alone.
bool openRule(int32_t kodProd, int32_t rowId) {
  selectCalc();
  if (rowId <= 0) return false;
  Query_In_Write(QStringLiteral("SELECT * FROM ") + price() +
                     QStringLiteral(" WHERE ID = ? AND KodProd = ? AND ID_Real IN (SELECT ID FROM ") +
                     DB_Ident(Real_Table) + ')',
                 {Variant(rowId), Variant(kodProd)});
  if (DB_Count() < 1) return false;
  DB_MoveFirst();
  return true;
}

// Opens the first rule of that sale point and product, the cursor on it.
bool openRuleOf(int32_t kodProd, int32_t idReal) {
  selectCalc();
  Query_In_Write(
      QStringLiteral("SELECT * FROM ") + price() + QStringLiteral(" WHERE ID_Real = ? AND KodProd = ? ORDER BY ID"),
      {Variant(idReal), Variant(kodProd)});
  if (DB_Count() < 1) return false;
  DB_MoveFirst();
  return true;
}

// Writes a rule with today's date (and the markup when one is given): into row rowId when it is
// the product's and its sale point exists, else into the sale point's rule, so a product keeps one
// rule per sale point, else as a new row. The look-ups and the write are one write transaction,
// so of two copies writing the same rule the second finds the first one's row.
void writeRule(int32_t kodProd, int32_t rowId, int32_t idReal, std::optional<double> nac) {
  selectCalc();
  DB_Transaction hold;
  if (openRule(kodProd, rowId) || openRuleOf(kodProd, idReal)) {
    DB_Edit();
    DB_Set_Field(QStringLiteral("KodProd"), Variant(kodProd));
    DB_Set_Field(QStringLiteral("ID_Real"), Variant(idReal));
    if (nac) DB_Set_Field(QStringLiteral("Nac"), Variant(*nac));
    DB_Set_Field(QStringLiteral("Date"), Variant(today()));
    DB_Update();
  } else {
    DB_Exec(QStringLiteral("INSERT INTO ") + price() + QStringLiteral(" (KodProd, ID_Real, Nac, \"Date\") VALUES (?, ?, ?, ?)"),
            {Variant(kodProd), Variant(idReal), nac ? Variant(*nac) : Variant::null(), Variant(today())});
  }
  hold.commit();
}

}  // namespace

std::optional<std::vector<Nac_Line>> Nac_Lines(int32_t kodProd) {
  selectCalc();
  // The join drops rules whose sale point has been deleted. The aliases give the columns the plain
  // names that DB_Field asks for.
  const QString sql = QStringLiteral("SELECT P.ID AS ID, P.ID_Real AS ID_Real, P.Nac AS Nac, R.l1 AS l1 FROM ") + price() +
                      QStringLiteral(" AS P JOIN ") + DB_Ident(Real_Table) +
                      QStringLiteral(" AS R ON R.ID = P.ID_Real WHERE P.KodProd = ? ORDER BY P.ID");
  std::vector<Nac_Line> lines;
  if (!Read_Rows(sql, {Variant(kodProd)}, [&] {
        lines.push_back({DB_Field(QStringLiteral("ID")).toInt32(), DB_Field(QStringLiteral("ID_Real")).toInt32(),
                         DB_Field(QStringLiteral("l1")).toText(), DB_Field(QStringLiteral("Nac"))});
      }))
    return std::nullopt;
  return lines;
}

double Nac_Base_Price(int32_t idSel, int32_t kodProd) {
  if (idSel <= 0) return 0;
  return Get_Price_Prod(idSel, kodProd, true, 0, false);
}

double Nac_Sale_Price(double base, const Variant& nac) {
  if (nac.isBlank()) return base;
  double percent = 0;
  try {
    percent = nac.toNumber();
  } catch (const VtError&) {
    // A markup that is no number counts as no markup.
    return base;
  }
  const double s = percent + 100;
  // A base of 200 with a markup of 25 gives 125 * 200 / 100 = 250. A result too large for a double
  // becomes 0.
  const double price = s * base / 100;
  return std::isfinite(price) ? price : 0;
}

std::optional<std::vector<Real_Point>> Nac_Free_Points(int32_t kodProd) {
  selectCalc();
  // The join inside the subquery also keeps out price rows with a Null ID_Real. A single Null in a
  // NOT IN list would make the condition fail for every sale point and the result would be empty.
  const QString sql = QStringLiteral("SELECT ID, l1 FROM ") + DB_Ident(Real_Table) +
                      QStringLiteral(" WHERE ID NOT IN (SELECT P.ID_Real FROM ") + price() + QStringLiteral(" AS P JOIN ") +
                      DB_Ident(Real_Table) +
                      QStringLiteral(" AS R ON R.ID = P.ID_Real WHERE P.KodProd = ?) ORDER BY ID");
  std::vector<Real_Point> points;
  if (!Read_Rows(sql, {Variant(kodProd)},
                 [&] { points.push_back({DB_Field(QStringLiteral("ID")).toInt32(), DB_Field(QStringLiteral("l1"))}); }))
    return std::nullopt;
  return points;
}

std::optional<Real_Point> Nac_Point(int32_t idReal) {
  selectCalc();
  if (!DB_Query(QStringLiteral("SELECT ID, l1 FROM ") + DB_Ident(Real_Table) + QStringLiteral(" WHERE ID = ?"),
                {Variant(idReal)}) ||
      DB_Count() < 1)
    return std::nullopt;
  DB_MoveFirst();
  return Real_Point{DB_Field(QStringLiteral("ID")).toInt32(), DB_Field(QStringLiteral("l1"))};
}

std::optional<int32_t> Nac_Point_Count() {
  selectCalc();
  if (!DB_Query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + DB_Ident(Real_Table)) || DB_Count() < 1)
    return std::nullopt;
  DB_MoveFirst();
  return DB_Field(QStringLiteral("n")).toInt32();
}

void Nac_Save_Point(int32_t kodProd, int32_t rowId, int32_t idReal) {
  // A rule moved to another sale point keeps its markup; a new one has none until one is typed.
  // A rule whose sale point was deleted stays as it is, and the pick adds a new one.
  writeRule(kodProd, rowId, idReal, std::nullopt);
}

std::optional<double> Nac_Typed_Markup(const QString& typed, bool isPrice, double base) {
  if (!isPrice && typed.trimmed().isEmpty()) return 0.0;
  const auto value = Typed_Number(typed);
  if (!value || !isPrice) return value;
  if (base == 0 || !std::isfinite(base)) return std::nullopt;
  const double markup = (*value - base) / base * 100;
  if (!std::isfinite(markup)) return std::nullopt;
  return markup;
}

bool Nac_Save_Typed(int32_t kodProd, const Nac_Line& line, const QString& typed, bool isPrice, double base) {
  if (line.ID_Real <= 0 || !Nac_Point(line.ID_Real)) {
    dlg::message(QStringLiteral("Ошибка определения точки реализации"));
    return false;
  }
  // A sale price is a price before it is a markup: a negative one is refused as such.
  if (isPrice) {
    const auto price = Typed_Number(typed);
    if (price && Typed_Out_Of_Limits(limits::priceError(*price))) return false;
  }
  const auto markup = Nac_Typed_Markup(typed, isPrice, base);
  if (!markup) {
    Typed_Not_A_Number(QStringLiteral("Nac"), typed);
    return false;
  }
  if (Typed_Out_Of_Limits(limits::markupError(*markup))) return false;
  writeRule(kodProd, line.ID, line.ID_Real, markup);
  return true;
}

bool Nac_Delete(int32_t kodProd, int32_t rowId) {
  if (rowId <= 0) return false;
  selectCalc();
  DB_Exec(QStringLiteral("DELETE FROM ") + price() + QStringLiteral(" WHERE ID = ? AND KodProd = ? AND ID_Real IS NOT NULL"),
          {Variant(rowId), Variant(kodProd)});
  // True also when no row matched, for example because the rule was already deleted.
  return true;
}
