// The recipe reader: one whole recipe from a recipe table into a dish slot.
#include "composition/composition.h"
#include "composition/internal.h"
#include "composition/nutrients.h"
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"

#include <QStringView>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

const QString kModule = QStringLiteral("Работа с базой блюд");
const QString kProcedure = QStringLiteral("Base_Bl_Read3");
const QString kCR = QStringLiteral("\r");
const QString kSep = QStringLiteral("<Str>");

constexpr int kColumns = 27;  // l1..l27; l28 is not read

// A value outside the recipe format: the recipe is not read with made-up values.
struct FormatFault {
  QString text;
};

QString columnName(int k) {
  const QString& name = Field_L[static_cast<size_t>(k)];
  return name.isEmpty() ? QStringLiteral("l%1").arg(k) : name;
}

struct RawRow {
  std::array<Variant, kColumns + 1> col;  // 1-based
  QString text(int k) const { return col[static_cast<size_t>(k)].isBlank() ? QString() : col[static_cast<size_t>(k)].toText(); }
};

[[noreturn]] void fault(const RawRow& row, int column, const QString& what) {
  throw FormatFault{QStringLiteral("В рецептуре '%1' строка '%2': %3 в поле %4 ('%5').")
                        .arg(row.text(1), row.text(15), what, columnName(column), row.text(column))};
}

std::optional<double> readNumber(const QString& text) { return rus::toDouble(text, true); }

// Recipe numbers are mostly plain "123.45": read those straight from the view (the same correctly
// rounded value), and leave every other form to the shared conversion.
std::optional<double> readNumber(QStringView text) {
  char buf[64];
  qsizetype n = 0;
  bool digits = false, separator = false;
  qsizetype i = 0;
  if (i < text.size() && text[i] == u'-') buf[n++] = '-', ++i;
  for (; i < text.size() && n < qsizetype(sizeof buf); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= u'0' && c <= u'9') {
      buf[n++] = char(c);
      digits = true;
    } else if ((c == u'.' || c == u',') && !separator && digits) {
      buf[n++] = '.';
      separator = true;
    } else {
      break;
    }
  }
  if (i == text.size() && digits) {
    double v = 0;
    const auto r = std::from_chars(buf, buf + n, v);
    if (r.ec == std::errc() && r.ptr == buf + n) return v;
  }
  return readNumber(text.toString());
}

double readMass(const RawRow& row, int column) {
  const QString t = row.text(column).trimmed();
  if (t.isEmpty()) return 0;
  const auto v = readNumber(t);
  if (!v || !std::isfinite(*v)) fault(row, column, QStringLiteral("не число"));
  return *v;
}

int16_t readShort(const RawRow& row, int column) {
  const QString t = row.text(column).trimmed();
  if (t.isEmpty()) return 0;
  const auto v = readNumber(t);
  if (!v || *v != std::trunc(*v) || *v < -32768 || *v > 32767)
    fault(row, column, QStringLiteral("не целое число от -32768 до 32767"));
  return static_cast<int16_t>(*v);
}

bool readFlag(const RawRow& row, int column) {
  const Variant& v = row.col[static_cast<size_t>(column)];
  if (v.isBlank()) return false;
  if (v.isNumber()) return v.numberRef() != 0;
  const QString t = v.textRef().trimmed().toLower();
  if (t.isEmpty()) return false;
  if (const auto n = readNumber(t)) return *n != 0;
  static const QStringList yes{QStringLiteral("true"), QStringLiteral("истина"), QStringLiteral("да"),
                               QStringLiteral("yes"), QStringLiteral("вкл")};
  static const QStringList no{QStringLiteral("false"), QStringLiteral("ложь"), QStringLiteral("нет"),
                              QStringLiteral("no"), QStringLiteral("выкл")};
  if (yes.contains(t)) return true;
  if (no.contains(t)) return false;
  fault(row, column, QStringLiteral("не логическое значение"));
}

struct Factor {
  double K = 1;
  double L = 1;
  double scale(double v) const { return (v * K) / L; }
};

double scaled(const RawRow& row, int column, const Factor& f, double v) {
  const double s = f.scale(v);
  if (!std::isfinite(s)) fault(row, column, QStringLiteral("переполнение при пересчёте на выход"));
  return s;
}

// The next "<Str>" from `from`, -1 for none (a plain scan: the lists are long and the search hot).
qsizetype findSeparator(QStringView text, qsizetype from) {
  const QChar* d = text.data();
  const qsizetype last = text.size() - 5;
  for (qsizetype i = from; i <= last; ++i)
    if (d[i] == u'<' && d[i + 1] == u'S' && d[i + 2] == u't' && d[i + 3] == u'r' && d[i + 4] == u'>') return i;
  return -1;
}

// The nutrient list: elements split at "<Str>", read by the length rules, each scaled.
void readNutrients(const RawRow& row, const Factor& f, clsProds& r) {
  const QString list = row.text(23);
  if (list.isEmpty()) return;
  std::array<QStringView, composition::kListElements> parts;
  int n = 0;
  const QStringView all(list);
  qsizetype start = 0;
  for (;;) {
    const qsizetype at = findSeparator(all, start);
    const QStringView part = at < 0 ? all.mid(start) : all.mid(start, at - start);
    if (n < composition::kListElements) parts[static_cast<size_t>(n)] = part;
    ++n;
    if (at < 0) break;
    start = at + kSep.size();
  }

  auto readRange = [&](int from, int to) {
    for (int k = from; k <= to; ++k) {
      const QStringView element = parts[static_cast<size_t>(k)].trimmed();
      if (element.isEmpty()) continue;  // an empty element leaves its member as it was
      const auto v = readNumber(element);
      if (!v || !std::isfinite(*v))
        fault(row, 23, QStringLiteral("элемент %1 списка пищевых веществ не число").arg(k));
      r.*composition::memberOfElement(k) = scaled(row, 23, f, *v);
    }
  };

  if (n >= 10 && n <= 14) {
    readRange(0, 9);
    // A short list has none of the values of elements 10 to 15.
    for (const auto& nu : composition::kNutrients)
      if (nu.element >= 10 && nu.element <= 15) r.*nu.member = 0;
  } else if (n == 15) {
    readRange(0, 14);
  } else if (n >= 16 && n <= 25) {
    readRange(0, 15);
  } else if (n >= composition::kListElements) {
    readRange(0, 15);
    readRange(24, composition::kListElements - 1);
  } else {
    fault(row, 23, QStringLiteral("неверная длина списка пищевых веществ (%1 элементов)").arg(n));
  }
}

// One row record from one table row.
std::shared_ptr<clsProds> makeRecord(const RawRow& row, const Factor& recipeFactor, const QString& output) {
  auto rec = std::make_shared<clsProds>();
  clsProds& r = *rec;
  const QString key = row.text(15);
  const bool isBld = Key_Is_Bld(key);
  const Factor f = (isBld || Key_Is_Pfx(key)) ? Factor{} : recipeFactor;

  r.TN_Vid = readShort(row, 4);
  if (const int16_t mb = readShort(row, 5); mb != 0) r.ID_MB = mb;

  const QString l6 = row.text(6), l7 = row.text(7), l8 = row.text(8), l9 = row.text(9), l10 = row.text(10),
                l11 = row.text(11), l12 = row.text(12);
  if (!l6.isEmpty() || !l7.isEmpty() || !l9.isEmpty() || !l10.isEmpty() || !l11.isEmpty() || !l12.isEmpty())
    r.Oform = l7 + kSep + l6 + kSep + l8 + kSep + l9 + kSep + l10 + kSep + l11 + kSep + l12 + kSep;

  r.NameND = row.text(3);
  r.ShortName = row.text(20);
  r.FullName = row.text(21);
  r.Kod = Variant(key);
  r.ID = isBld ? QStringLiteral("1") : row.text(14);

  if (isBld) {
    r.out = output;
  } else {
    const QString l2 = row.text(2);
    if (l2.isEmpty()) {
      r.out = QStringLiteral("0");
    } else {
      double value = 0;
      if (!composition::tryOutValue(l2, value)) fault(row, 2, QStringLiteral("выход не число"));
      r.out = f.K == f.L ? l2 : composition::numberText(scaled(row, 2, f, value));
    }
  }

  if (isBld) r.Num_In_Base = row.text(3);
  r.Expand = readFlag(row, 25);
  if (const QString l16 = row.text(16); !l16.isEmpty() && l16 != QStringLiteral("0")) r.Num_In_Base = l16;
  r.ID_Prod = row.text(13);
  r.Brutto = scaled(row, 17, f, readMass(row, 17));
  r.Netto = scaled(row, 18, f, readMass(row, 18));
  if (const QString l19 = row.text(19); !l19.isEmpty()) r.ND = l19;
  r.ID_Price = row.text(24);
  r.HS_Full = readFlag(row, 22);
  readNutrients(row, f, r);
  return rec;
}

void clearSlot(colBludo& slot) {
  for (int32_t k = slot.Count(); k >= 1; --k) slot.Remove(k);
}

}  // namespace

void Base_Bl_Read3(QString& name, int16_t& ration, QString& table, int16_t& slot, QString& baseFile,
                   QDate& versionDate, QString& versionValue, QString& output) {
  (void)ration;  // has no effect on anything the system reads
  WaitCursor wait;

  if (slot == -1) {
    const int32_t upper = Bludo_Slots.UBound();
    if (upper >= 1 && Bludo_Slots(1).Count() >= 1) {
      if (upper >= 32767) throw VtError(QStringLiteral("Переполнение: слишком много рецептур"), 6);
      Bludo_Slots.ReDimPreserve(upper + 1);
      slot = static_cast<int16_t>(upper + 1);
    } else {
      Bludo_Slots.ReDim(1);
      slot = 1;
    }
  }
  colBludo& target = Bludo_Slots(slot);  // outside the array: the caller's error

  if (baseFile.isEmpty()) baseFile = Dish_Base_File;

  DB_Select(QString::fromLatin1(Conn_Dish));
  if (!DB_Handle(QString::fromLatin1(Conn_Dish))) return;  // reported by the layer; read nothing elsewhere

  // The table name comes from the catalogue file: use it only when it names a table there, in
  // the file's own spelling (the catalogue may differ in letter case).
  const QString fileTable = DB_Table_Name(QString::fromLatin1(Conn_Dish), table);
  if (fileTable.isEmpty()) {
    Show_Err(QStringLiteral("В базе блюд нет таблицы рецептур '%1'").arg(table), kModule, kProcedure, 0);
    return;
  }

  QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(DB_Ident(fileTable), DB_Ident(columnName(1)));
  std::vector<Variant> params{Variant(name)};
  if (!composition::isZeroDate(versionDate)) {
    sql += QStringLiteral(" AND %1 = ? AND %2 = ?").arg(DB_Ident(columnName(26)), DB_Ident(columnName(27)));
    params.emplace_back(rus::dateText(versionDate));
    params.emplace_back(versionValue);
  }
  sql += QStringLiteral(" ORDER BY rowid");
  if (!DB_Query(sql, params)) return;  // reported by the layer; its previous record set is not read

  const int32_t count = DB_Count();
  if (count <= 0) {
    dlg::message(QStringLiteral("В данном блюде нет продуктов") + kCR + QStringLiteral("Код ошибки 0060-00003"),
                 dlg::Buttons::Ok, dlg::Icon::Critical, QStringLiteral("База блюд"));
    return;
  }

  // A table of another shape is not a recipe table: say so rather than fail half-way.
  const QStringList fields = DB_Field_Names();
  for (int c = 1; c <= kColumns; ++c) {
    if (!fields.contains(columnName(c), Qt::CaseInsensitive)) {
      Show_Err(QStringLiteral("В таблице рецептур '%1' нет поля %2: состав блюда не рассчитан.").arg(table, columnName(c)),
               kModule, kProcedure, 0);
      clearSlot(target);
      return;
    }
  }

  std::vector<RawRow> rows(static_cast<size_t>(count));
  DB_MoveFirst();
  for (int32_t k = 0; k < count; ++k) {
    if (k > 0) DB_MoveNext();
    for (int c = 1; c <= kColumns; ++c) rows[static_cast<size_t>(k)].col[static_cast<size_t>(c)] = DB_Field(columnName(c));
  }
  DB_MoveFirst();

  // The dish row: the first row whose key begins with "bld" gives the recipe output.
  const RawRow* dish = nullptr;
  for (const auto& row : rows) {
    if (Key_Is_Bld(row.text(15))) {
      dish = &row;
      break;
    }
  }
  if (!dish) {
    Show_Err(QStringLiteral("В рецептуре '%1' нет строки блюда: состав блюда не рассчитан.").arg(name), kModule,
             kProcedure, 0);
    clearSlot(target);
    return;
  }

  QString recipeOut = dish->text(2);
  if (recipeOut.isEmpty()) {
    Show_Err(QStringLiteral("Для рецептуры '") + dish->text(21) + QStringLiteral("' в базе не установлен выход! ") +
                 kCR + QStringLiteral("Для продолжения работы выход установлен 100 г."),
             kModule, kProcedure, 0);
    recipeOut = QStringLiteral("100");
  }
  double L = 0;
  const bool recipeOutReadable = composition::tryOutValue(recipeOut, L);
  if (output.isEmpty() && recipeOutReadable) output = recipeOut;
  // A request that is no output fails here, before the slot changes, whatever the recipe holds.
  const double K = composition::outValue(output);
  Factor factor;
  if (!recipeOutReadable || L == 0) {
    // Nothing to scale from: the rows keep their stored values.
    Show_Err(QStringLiteral("Для рецептуры '") + dish->text(21) + QStringLiteral("' в базе указан неверный выход: '") +
                 recipeOut + QStringLiteral("'.") + kCR + QStringLiteral("Состав рассчитан без пересчёта на выход."),
             kModule, kProcedure, 0);
  } else {
    factor.L = L;
    factor.K = K;
  }

  std::vector<std::shared_ptr<clsProds>> records;
  records.reserve(rows.size());
  try {
    for (const auto& row : rows) records.push_back(makeRecord(row, factor, output));
  } catch (const FormatFault& f) {
    Show_Err(f.text + kCR + QStringLiteral("Состав блюда не рассчитан."), kModule, kProcedure, 0);
    clearSlot(target);
    return;
  }

  clearSlot(target);
  for (auto& rec : records) target.Add(QString())->setClsProds(std::move(rec));
}
