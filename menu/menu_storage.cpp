#include "menu/menu_storage.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "menu/add_dish.h"
#include "menu/export_card.h"
#include "menu/frm_menu.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace {

const QString kCR = QStringLiteral("\r");

QString menuTable() { return DB_Ident(Menu_Table); }

// The rows of one stored variant: date text, sale point and name, all bound.
const QString kVariantRows = QStringLiteral(" WHERE \"Date\" = ? AND \"ID_Real\" = ? AND \"NameMenu\" = ?");

std::vector<Variant> variantKey(const QString& dateText, int32_t salePoint, const QString& name) {
  return {Variant(dateText), Variant(salePoint), Variant(name)};
}

// A number kept as text in the model (product code, card and costing numbers) goes into its
// whole-number column as a number; an empty text is Null; anything else (a fraction included,
// which the column would round) is kept as it is.
Variant numberOrNull(const QString& text) {
  if (text.trimmed().isEmpty()) return Variant::null();
  const auto n = rus::toDouble(text, true);
  if (n && std::isfinite(*n) && *n == std::nearbyint(*n)) return Variant(*n);
  return Variant(text);
}

Variant codeValue(const Variant& kod) {
  if (kod.isNumber()) return kod;
  if (kod.isBlank()) return Variant::null();
  return numberOrNull(kod.textRef());
}

// A register date of a line ("dd.mm.yyyy hh:mm:ss") is stored as an ISO date-time; empty is Null.
Variant dateValue(const QString& text) {
  if (text.trimmed().isEmpty()) return Variant::null();
  if (auto when = rus::parseDateTime(text)) return Variant(rus::isoDateTime(*when));
  return Variant(text);
}

// The lines of a dish carry the same register dates: each distinct text is converted once.
template <typename T>
struct Memo {
  explicit Memo(T (*c)(const QString&)) : convert(c) {}
  T (*convert)(const QString&);
  QString text;
  T value{};
  bool held = false;
  const T& of(const QString& t) {
    if (!held || t != text) {
      text = t;
      value = convert(t);
      held = true;
    }
    return value;
  }
};

// A read on the costing connection that shows nothing: a failure is thrown with the engine's
// cause, so that a store says once what went wrong.
void quietQuery(const QString& sql, const std::vector<Variant>& params) {
  DB_Select(Conn_Calc);
  QString error;
  if (!DB_Query(sql, params, &error)) throw VtError(error);
}

// The columns the menu table has, so a base whose upgrade could not add one still stores the rest.
QSet<QString> menuColumns() {
  QSet<QString> names;
  quietQuery(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {Variant(Menu_Table)});
  const int32_t n = DB_Count();
  if (n > 0) DB_MoveFirst();
  for (int32_t i = 0; i < n; ++i, DB_MoveNext()) names.insert(DB_Field_At(0).toText());
  return names;
}

// Whether rows are stored for the variant name on the date and sale point.
bool hasStoredRows(const QString& dateText, int32_t salePoint, const QString& name) {
  quietQuery(QStringLiteral("SELECT 1 FROM ") + menuTable() + kVariantRows + QStringLiteral(" LIMIT 1"),
             variantKey(dateText, salePoint, name));
  return DB_Count() > 0;
}

// The variants of the model that bear v's name: stored rows are matched by name, so they are
// stored as one variant.
std::vector<int32_t> variantsNamed(const Menu_Model& model, const QString& name) {
  std::vector<int32_t> found;
  for (int32_t u = 1; u <= model.Variant_Count(); ++u)
    if (model.Variant_Name(u) == name) found.push_back(u);
  return found;
}

bool anyDishes(const Menu_Model& model, const QString& name) {
  for (int32_t u : variantsNamed(model, name))
    if (model.Read_Ration(u).Count() > 0) return true;
  return false;
}

// One stored row as read back (its register dates already in the lines' text form).
struct Stored_Row {
  Variant base, dish, code, out, sOut, kol, summary, number;
  Variant product, price, brutto, netto, shortName, fullName;
  Variant costing, approved, composed, card, registerCode;
};

// A stored value as a finite number; nothing for Null, text that is no number or infinity.
std::optional<double> numberIn(const Variant& v) {
  std::optional<double> n;
  if (v.isNumber()) n = v.numberRef();
  if (v.isText()) n = rus::toDouble(v.textRef(), true);
  if (n && !std::isfinite(*n)) n.reset();
  return n;
}

double numberOf(const Variant& v) { return numberIn(v).value_or(0); }

// Whether the row loads with the values it holds: a number column holding anything but a number
// loads as 0, and a register code that is no whole 32-bit number cannot be kept.
bool readsAsStored(const Stored_Row& r) {
  for (const Variant* cell : {&r.kol, &r.price, &r.brutto, &r.netto})
    if (!cell->isBlank() && !numberIn(*cell)) return false;
  if (r.registerCode.isBlank()) return true;
  const auto code = numberIn(r.registerCode);
  return code && *code == std::nearbyint(*code) && std::fabs(*code) <= 2147483647.0;
}

QString outputOf(const Stored_Row& r) {
  if (!r.sOut.isBlank()) return r.sOut.toText();
  if (!r.out.isBlank()) return r.out.toText();
  return QStringLiteral("0");
}

void addLine(colBludo& lines, const Stored_Row& r) {
  auto line = lines.Add()->clsProds();
  line->Kod = r.product;
  line->FullName = r.fullName.toText();
  line->ShortName = r.shortName.toText();
  line->Brutto = numberOf(r.brutto);
  line->Netto = numberOf(r.netto);
  line->NameND = r.dish.toText();
  line->out = outputOf(r);
  line->ID = r.base.toText();
  line->En = numberOf(r.price);
  if (!r.composed.isBlank()) line->ID_Price = r.composed.toText();
  if (!r.approved.isBlank()) line->ID_Prod = r.approved.toText();
  if (!r.costing.isBlank()) line->Num_In_Base = r.costing.toText();
  if (!r.card.isBlank()) line->Num_Norm = r.card.toText();
  if (!r.registerCode.isBlank()) {
    const double code = numberOf(r.registerCode);
    if (std::fabs(code) <= 2147483647.0) line->ID_MB = static_cast<int32_t>(std::nearbyint(code));
  }
}

// Values compared as the engine's DISTINCT compares them: kind and value.
QString valueKey(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Number: return QStringLiteral("n") + QString::number(v.numberRef(), 'g', 17);
    case Variant::Kind::Text: return QStringLiteral("t") + v.textRef();
    default: return QStringLiteral("-");
  }
}

const QChar kKeySep(0x1f);

QString dishKey(const Stored_Row& r) {
  return valueKey(r.dish) + kKeySep + valueKey(r.code) + kKeySep + valueKey(r.out) + kKeySep + valueKey(r.sOut) +
         kKeySep + valueKey(r.kol) + kKeySep + valueKey(r.summary);
}

// A new dish entry of variant v from the dish-level values of its first row, with its lines.
// With oneDish the rows are one dish's own, so their dish-level values must agree; the dish's name
// goes to changed (once) when a row does not load as stored.
void addDish(Menu_Model& model, int32_t v, const Stored_Row& first, const std::vector<const Stored_Row*>& rows,
             bool oneDish, QStringList& changed) {
  const QString name = first.dish.toText();
  auto entry = model.Add_Dish_Entry(v, name, outputOf(first));
  if (!first.summary.isBlank()) entry->Kod = first.summary.toText();
  entry->SV = numberOf(first.kol);
  entry->ID_Price = first.code.isBlank() ? QStringLiteral("0") : first.code.toText();
  entry->ID_Prod = first.base.toText();
  auto lines = model.Dish_Instances(export_card::instanceOf(*entry));
  bool asStored = true;
  for (const Stored_Row* r : rows) {
    addLine(*lines, *r);
    asStored = asStored && readsAsStored(*r) && (!oneDish || dishKey(*r) == dishKey(first));
  }
  if (!asStored && !changed.contains(name)) changed << name;
}

// Rows stored without a dish number: per base (in the order of its first row) one dish per
// distinct set of dish-level values, each with every line of its base and dish name.
void addUnnumbered(Menu_Model& model, int32_t v, const std::vector<const Stored_Row*>& rows,
                   QStringList& changed) {
  QStringList bases;
  for (const Stored_Row* r : rows)
    if (!bases.contains(r->base.toText())) bases << r->base.toText();
  for (const QString& base : bases) {
    QStringList seen;
    for (const Stored_Row* r : rows) {
      if (r->base.toText() != base) continue;
      const QString key = dishKey(*r);
      if (seen.contains(key)) continue;
      seen << key;
      std::vector<const Stored_Row*> lines;
      for (const Stored_Row* l : rows)
        if (l->base.toText() == base && l->dish.toText() == r->dish.toText()) lines.push_back(l);
      addDish(model, v, *r, lines, false, changed);
    }
  }
}

// What one row is written from: the dish entry, one of its lines and the variant.
struct Row_Source {
  const clsProds* dish = nullptr;
  const clsProds* line = nullptr;
  Variant output;  // the dish output as a number
  QString date;
  int32_t salePoint = 0;
  QString variant;
  int32_t number = 0;  // the dish's position in its variant
  mutable Memo<Variant> approved{dateValue}, composed{dateValue};
};

struct Stored_Column {
  const char* name;
  bool optional;  // one of the newer columns: written only where the table has it
  Variant (*value)(const Row_Source&);
};

const Stored_Column kStoredColumns[] = {
    {"KodProd", false, [](const Row_Source& s) { return codeValue(s.line->Kod); }},
    {"Out", false, [](const Row_Source& s) { return s.output; }},
    {"sOut", true, [](const Row_Source& s) { return Variant(s.dish->out); }},
    {"NameBl", false, [](const Row_Source& s) { return Variant(s.dish->FullName); }},
    {"Хим_состав", true,
     [](const Row_Source& s) {
       const QString summary = s.dish->Kod.toText();
       return summary.isEmpty() ? Variant::null() : Variant(summary);
     }},
    {"Kol", false, [](const Row_Source& s) { return Variant(s.dish->SV); }},
    {"Price", false, [](const Row_Source& s) { return Variant(s.line->En); }},
    {"Дата_Утв", true, [](const Row_Source& s) { return s.approved.of(s.line->ID_Prod); }},
    {"Дата_Сост", true, [](const Row_Source& s) { return s.composed.of(s.line->ID_Price); }},
    {"Brutto", false, [](const Row_Source& s) { return Variant(s.line->Brutto); }},
    {"Netto", false, [](const Row_Source& s) { return Variant(s.line->Netto); }},
    {"SN", false, [](const Row_Source& s) { return Variant(s.line->ShortName); }},
    {"FN", false, [](const Row_Source& s) { return Variant(s.line->FullName); }},
    {"BaseName", false, [](const Row_Source& s) { return Variant(s.line->ID); }},
    {"Date", false, [](const Row_Source& s) { return Variant(s.date); }},
    {"ID_Real", false, [](const Row_Source& s) { return Variant(s.salePoint); }},
    {"Code_Dish", true, [](const Row_Source& s) { return Variant(s.dish->ID_Price); }},
    {"NameMenu", false, [](const Row_Source& s) { return Variant(s.variant); }},
    {"Реестр_Код", true, [](const Row_Source& s) { return Variant(s.line->ID_MB); }},
    {"Код_Карты", true, [](const Row_Source& s) { return numberOrNull(s.line->Num_Norm); }},
    {"Код_Калькуляции", true, [](const Row_Source& s) { return numberOrNull(s.line->Num_In_Base); }},
    {"NumBl", true, [](const Row_Source& s) { return Variant(s.number); }},
};

}  // namespace

void Store_Menu_Variant(Menu_Model& model, const QDate& date, int32_t salePoint, int32_t v) {
  Row_Source source;
  source.date = rus::dateText(date);
  source.salePoint = salePoint;
  source.variant = model.Variant_Name(v);

  const QSet<QString> present = menuColumns();
  std::vector<const Stored_Column*> used;
  QString names, marks;
  for (const Stored_Column& c : kStoredColumns) {
    const QString column = QString::fromUtf8(c.name);
    if (c.optional && !present.contains(column)) continue;
    used.push_back(&c);
    if (!names.isEmpty()) {
      names += ',';
      marks += ',';
    }
    names += DB_Ident(column);
    marks += '?';
  }

  DB_Select(Conn_Calc);
  DB_Transaction transaction;
  DB_Exec(QStringLiteral("DELETE FROM ") + menuTable() + kVariantRows,
          variantKey(source.date, salePoint, source.variant));
  DB_Statement insert(QStringLiteral("INSERT INTO ") + menuTable() + QStringLiteral(" (") + names +
                      QStringLiteral(") VALUES (") + marks + ')');
  std::vector<Variant> values(used.size());
  // The dishes of every variant of the name, numbered on across them, so each loads back apart.
  for (int32_t u : variantsNamed(model, source.variant)) {
    for (const auto& item : model.Read_Ration(u)) {
      ++source.number;
      const auto entry = item->clsProds();
      const colBludo* lines = model.Read_Instance(export_card::instanceOf(*entry));
      if (!lines || lines->Count() == 0) continue;  // a dish without lines has no row
      source.dish = entry.get();
      source.output = Variant(Summ_Out(entry->out));
      for (const auto& lineItem : *lines) {
        const auto line = lineItem->clsProds();
        source.line = line.get();
        for (std::size_t i = 0; i < used.size(); ++i) values[i] = used[i]->value(source);
        insert.run(values);
      }
    }
  }
  transaction.commit();
}

namespace {

enum class Stored { Yes, Declined };

// Variant v (with every variant of its name) after the replace question when rows are stored
// for it already. Throws on failure, having written nothing.
Stored storeAsked(Menu_Model& model, const QDate& date, int32_t salePoint, int32_t v) {
  const QString dateText = rus::dateText(date);
  const QString name = model.Variant_Name(v);
  if (hasStoredRows(dateText, salePoint, name)) {
    const auto answer = dlg::message(name + QStringLiteral(" на ") + dateText + kCR +
                                         QStringLiteral(" уже существует в базе.") + kCR + QStringLiteral(" Удалить его?"),
                                     dlg::Buttons::YesNo, dlg::Icon::Question, QStringLiteral("Удаление меню"));
    if (answer != dlg::Answer::Yes) return Stored::Declined;
  }
  WaitCursor wait;
  Store_Menu_Variant(model, date, salePoint, v);
  return Stored::Yes;
}

// The one report of a store that failed: the variants it did not store, why, and the file.
void reportNotStored(const QStringList& names, const QDate& date, const std::exception& e) {
  const auto* vt = dynamic_cast<const VtError*>(&e);
  // The engine reads a folder it cannot create its journal in as a read-only base.
  const QString cause = vt && vt->code() == SQLITE_READONLY_DIRECTORY
                            ? QStringLiteral("Папка базы данных доступна только для чтения")
                            : errorText(e);
  sqlite3* db = DB_Handle(QString::fromLatin1(Conn_Calc));
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  dlg::message(QStringLiteral("Меню «") + names.join(QStringLiteral("», «")) + QStringLiteral("» на ") +
                   rus::dateText(date) + QStringLiteral(" не сохранено:") + kCR + cause + kCR +
                   QStringLiteral("Файл базы данных: ") + QString::fromUtf8(file ? file : "") + kCR +
                   QStringLiteral("Сохранённое ранее меню не изменено."),
               dlg::Buttons::Ok, dlg::Icon::Critical, QStringLiteral("Меню"));
}

}  // namespace

bool SaveMenuToBase(Menu_Model& model, const QDate& date, int32_t salePoint, int32_t v) {
  try {
    return storeAsked(model, date, salePoint, v) == Stored::Yes;
  } catch (const std::exception& e) {
    reportNotStored({model.Variant_Name(v)}, date, e);
    return false;
  }
}

void Save_All_Menu(frmMenu& w) {
  Menu_Model& model = w.model();
  const QDate date = w.dtpDate->date();
  std::optional<int32_t> salePoint;
  QStringList names;  // one stored variant per name, in the order of its first variant
  for (int32_t v = 1; v <= model.Variant_Count(); ++v)
    if (!names.contains(model.Variant_Name(v))) names << model.Variant_Name(v);
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (!anyDishes(model, names[i])) {
      dlg::message(QStringLiteral("В меню: ") + names[i] + kCR + QStringLiteral("нет рецептур"), dlg::Buttons::Ok,
                   dlg::Icon::Information, QStringLiteral("Меню"));
      continue;
    }
    if (!salePoint) salePoint = w.Selected_Sale_Point();
    // No rows are ever written for a sale point that is not in the table; the box said why.
    if (*salePoint < 0) break;
    try {
      storeAsked(model, date, *salePoint, variantsNamed(model, names[i]).front());
    } catch (const std::exception& e) {
      // What failed for one variant fails for the next: the store ends with one report.
      QStringList notStored{names[i]};
      for (qsizetype j = i + 1; j < names.size(); ++j)
        if (anyDishes(model, names[j])) notStored << names[j];
      reportNotStored(notStored, date, e);
      break;
    }
  }
  w.Button();
}

void Load_Menu_Dates(QComboBox* cboMenu) {
  if (!cboMenu) return;
  DB_Select(Conn_Calc);
  if (!DB_Query(QStringLiteral("SELECT DISTINCT \"Date\", \"ID_Real\" FROM ") + menuTable() +
                QStringLiteral(" ORDER BY \"Date\", \"ID_Real\"")))
    return;
  const int32_t n = DB_Count();
  if (n <= 0) return;
  cboMenu->clear();
  DB_MoveFirst();
  for (int32_t i = 0; i < n; ++i) {
    cboMenu->addItem(DB_Field(QStringLiteral("Date")).toText());
    DB_MoveNext();
  }
  // Filling chooses nothing: the user picks the date to load.
  cboMenu->setCurrentIndex(-1);
}

QStringList MenuReadNames(const QDate& date, int32_t salePoint) {
  DB_Select(Conn_Calc);
  if (!DB_Query(QStringLiteral("SELECT \"NameMenu\", MIN(\"ID\") AS first FROM ") + menuTable() +
                    QStringLiteral(" WHERE \"Date\" = ? AND \"ID_Real\" = ? AND \"NameMenu\" IS NOT NULL"
                                   " GROUP BY \"NameMenu\" ORDER BY first"),
                {Variant(rus::dateText(date)), Variant(salePoint)}))
    return {QString()};
  const int32_t n = DB_Count();
  if (n <= 0) return {QString()};
  QStringList names;
  DB_MoveFirst();
  for (int32_t i = 0; i < n; ++i) {
    names << DB_Field_At(0).toText();
    DB_MoveNext();
  }
  return names;
}

int32_t GetIDMenuGromName(const Menu_Model& model, const QString& name) {
  const int32_t v = model.Variant_By_Name(name);
  return v > 0 ? v : -1;
}

bool ReadMenuFromBase(Menu_Model& model, const QDate& date, int32_t salePoint, const QString& name, int32_t v,
                      QStringList* changed) {
  DB_Select(Conn_Calc);
  if (!DB_Query(QStringLiteral("SELECT * FROM ") + menuTable() + kVariantRows + QStringLiteral(" ORDER BY \"ID\""),
                variantKey(rus::dateText(date), salePoint, name)))
    return false;
  const QStringList fields = DB_Field_Names();
  const auto at = [&](const char* column) { return static_cast<int>(fields.indexOf(QString::fromUtf8(column))); };
  const int cBase = at("BaseName"), cDish = at("NameBl"), cCode = at("Code_Dish"), cOut = at("Out"),
            cSOut = at("sOut"), cKol = at("Kol"), cSummary = at("Хим_состав"), cNumber = at("NumBl"),
            cProduct = at("KodProd"), cPrice = at("Price"), cBrutto = at("Brutto"), cNetto = at("Netto"),
            cSN = at("SN"), cFN = at("FN"), cCosting = at("Код_Калькуляции"), cApproved = at("Дата_Утв"),
            cComposed = at("Дата_Сост"), cCard = at("Код_Карты"), cRegister = at("Реестр_Код");
  const auto field = [](int column) { return column < 0 ? Variant::null() : DB_Field_At(column); };

  const int32_t n = DB_Count();
  std::vector<Stored_Row> rows;
  rows.reserve(static_cast<std::size_t>(std::max(n, 0)));
  Memo<QString> approvedText{add_dish::storedDateText}, composedText{add_dish::storedDateText};
  const auto dateField = [&](int column, Memo<QString>& memo) {
    const Variant v = field(column);
    return v.isBlank() ? v : Variant(memo.of(v.toText()));
  };
  if (n > 0) DB_MoveFirst();
  for (int32_t i = 0; i < n; ++i) {
    rows.push_back(Stored_Row{field(cBase), field(cDish), field(cCode), field(cOut), field(cSOut), field(cKol),
                              field(cSummary), field(cNumber), field(cProduct), field(cPrice), field(cBrutto),
                              field(cNetto), field(cSN), field(cFN), field(cCosting),
                              dateField(cApproved, approvedText), dateField(cComposed, composedText), field(cCard),
                              field(cRegister)});
    DB_MoveNext();
  }

  // Numbered rows: one dish per number and the dish it names, in the order of its first row (rows
  // of two dishes under one number come from elsewhere; each keeps its own).
  std::vector<std::vector<const Stored_Row*>> dishes;
  QHash<QString, std::size_t> byNumber;
  std::vector<const Stored_Row*> unnumbered;
  for (const Stored_Row& r : rows) {
    if (r.number.isBlank()) {
      unnumbered.push_back(&r);
      continue;
    }
    const QString key = valueKey(r.number) + kKeySep + valueKey(r.base) + kKeySep + valueKey(r.dish);
    auto found = byNumber.constFind(key);
    if (found == byNumber.constEnd()) {
      found = byNumber.insert(key, dishes.size());
      dishes.emplace_back();
    }
    dishes[*found].push_back(&r);
  }
  QStringList changedHere;
  for (const auto& lines : dishes) addDish(model, v, *lines.front(), lines, true, changedHere);
  addUnnumbered(model, v, unnumbered, changedHere);
  if (changed && !changedHere.isEmpty())
    *changed << QStringLiteral("«") + name + QStringLiteral("»: ") + changedHere.join(QStringLiteral(", "));
  return true;
}

std::optional<Menu_Model> Read_Stored_Menu(const QDate& date, int32_t salePoint, QStringList* changed) {
  const QStringList stored = MenuReadNames(date, salePoint);
  if (stored.size() == 1 && stored.front().isEmpty()) return std::nullopt;
  // The variants the settings name come first, in the settings' order, so a menu of which one
  // variant alone was stored again still loads in the order it was composed; any other stored
  // name follows in the order it was first stored.
  QStringList names;
  for (const QString& n : Menu_Names)
    if (stored.contains(n) && !names.contains(n)) names << n;
  for (const QString& n : stored)
    if (!names.contains(n)) names << n;
  Menu_Model loaded;
  loaded.Clear_Menu(names);
  // Variant i takes the rows of name i: two names that differ only in case stay two variants.
  for (int32_t i = 1; i <= names.size(); ++i)
    if (!ReadMenuFromBase(loaded, date, salePoint, names[i - 1], i, changed)) return std::nullopt;
  return loaded;
}

void cmdReadMenu_Click(frmMenu& w) {
  const QString text = w.cboMenu->currentText();
  if (text.isEmpty() || w.cboMenu->findText(text, Qt::MatchExactly) < 0) return;
  const auto date = rus::parseDate(text);
  if (!date) return;
  const int32_t salePoint = w.Selected_Sale_Point();
  if (salePoint < 0) return;  // the box has said why
  std::optional<Menu_Model> loaded;
  QStringList changed;
  {
    WaitCursor wait;
    loaded = Read_Stored_Menu(*date, salePoint, &changed);
  }
  if (loaded) {
    w.Loaded_Menu_Names = loaded->Menu_Variants();
    w.model() = std::move(*loaded);
    w.Generate_Tree_Menu();
    if (w.trvMenu->topLevelItemCount() > 0) w.trvMenu->setCurrentItem(w.trvMenu->topLevelItem(0));
    w.dtpDate->setDate(*date);
    if (!changed.isEmpty())
      dlg::message(QStringLiteral("Часть значений сохранённого меню не удалось прочитать так, как они записаны.") +
                       kCR + QStringLiteral("Блюда, прочитанные с изменёнными значениями:") + kCR + changed.join(kCR),
                   dlg::Buttons::Ok, dlg::Icon::Warning, QStringLiteral("Меню"));
  } else {
    w.Loaded_Menu_Names = QStringList{QString()};
  }
  w.Button();
}
