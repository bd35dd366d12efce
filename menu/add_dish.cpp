/*
 * Adds a dish to a menu variant: its recipe is scaled to the requested output, priced, corrected
 * for seasonal losses and, if asked, entered in the costing register. Add_Bludo_To_Menu wraps
 * addDish and turns exceptions into a report and false. Inside, the entry is made under a
 * WithdrawGuard, so a failure before the lines are complete takes the dish out again. The lines
 * and a vector of product codes run in parallel through pricing and then correction, in that
 * order. Database calls act on the connection chosen last by DB_Select, so each stage selects its
 * own.
 */
#include "menu/add_dish.h"

#include "composition/composition.h"
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/costing_base.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace add_dish {
namespace {
// Empty means the system clock. A clock set here governs both the month of the seasonal correction
// and the date written to the register.
std::function<QDateTime()> g_clock;
}

QDateTime now() {
  // Milliseconds are dropped, so 14:05:09.730 becomes 14:05:09 and the moment matches the whole
  // seconds that dateTimeText shows.
  QDateTime when = g_clock ? g_clock() : QDateTime::currentDateTime();
  const QTime t = when.time();
  when.setTime(QTime(t.hour(), t.minute(), t.second()));
  return when;
}

void setClock(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

QString dateTimeText(const QDateTime& when) {
  return rus::dateText(when.date()) + ' ' + when.time().toString(QStringLiteral("hh:mm:ss"));
}

QString storedDateText(const QString& text) {
  // The full date and time is tried first; a bare date is taken as midnight, so it ends in
  // 00:00:00. Text that is neither comes back unchanged rather than being lost.
  if (auto when = rus::parseIsoDateTime(text)) return dateTimeText(*when);
  if (auto day = rus::parseDate(text)) return dateTimeText(QDateTime(*day, QTime(0, 0)));
  return text;
}
}  // namespace add_dish

namespace {

const QString kModule = QStringLiteral("frmMenu");
const QString kProc = QStringLiteral("Add_Bludo_To_Menu");
const QString kRegister = QStringLiteral("Реестр_Калькуляций");
constexpr int kSectionCalc = 15;

QString registerDateText(const Variant& stored) { return add_dish::storedDateText(stored.toText()); }

// A mass of a recipe row: text with "." or "," as the decimal separator.
std::optional<double> recipeNumber(const Variant& value) {
  // Blank, unreadable and non-finite values all give nullopt, which keeps a missing mass apart
  // from a real 0.
  if (value.isBlank()) return std::nullopt;
  if (value.isNumber()) return std::isfinite(value.numberRef()) ? std::optional(value.numberRef()) : std::nullopt;
  auto number = rus::toDouble(value.textRef().trimmed(), true);
  if (number && !std::isfinite(*number)) return std::nullopt;
  return number;
}

// A product code of a recipe row: a whole number that fits the product table's Код.
std::optional<int32_t> productCode(const Variant& value) {
  auto number = recipeNumber(value);
  // 12.0 is accepted and 12.5 refused. The range check must come before the cast, since converting
  // a double outside the int32_t range is undefined. The limit is symmetric, so -2147483648 is
  // refused as well.
  if (!number || *number != std::floor(*number) || std::fabs(*number) > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(*number);
}

// A recipe row that has passed its checks, with masses still for the recipe's own output. The code
// is kept twice: as text for the line and as a number for pricing and the seasonal lookup.
struct RecipeRow {
  QString code;
  int32_t codeNumber = 0;
  QString fullName, shortName;
  double gross = 0, net = 0;
};

// Withdraws the new dish on every way out until the dish is complete.
class WithdrawGuard {
 public:
  WithdrawGuard(Menu_Model& model, int32_t variant) : model_(model), variant_(variant) {}
  // Runs on early returns and on exceptions alike. The call passes the variant but no dish ID, so
  // no other dish should be added to that variant while the guard is armed.
  ~WithdrawGuard() {
    if (armed_) model_.Withdraw_Last_Dish(variant_);
  }
  void release() { armed_ = false; }

 private:
  Menu_Model& model_;
  int32_t variant_;
  bool armed_ = true;
};

// The setting is rounded before the test: 0.4 counts as off, 0.6 as on, and a negative such as -1
// is on too. Unreadable or non-finite text means off.
bool nutrientFlagOn() {
  const auto number = rus::toDouble(Reg_Read(kSectionCalc, QStringLiteral("bShowHSMenu"), QStringLiteral("0")));
  if (!number || !std::isfinite(*number)) return false;
  return std::nearbyint(*number) != 0;
}

// The one-line nutrient summary of the dish, or nullopt (reported once) when it cannot be made.
std::optional<QString> nutrientSummary(const QString& name, const QString& table, const QString& output) {
  try {
    // The steps pass the recipe through shared state, not return values: it is read into slot 1 of
    // Bludo_Slots, and the summation and the text are handed no recipe. Their order must therefore
    // stand.
    Bludo_Slots.ReDim(1);
    QString n = name, t = table, baseFile, filter, out = output;
    int16_t ration = 1, slot = 1;
    QDate noDate;
    Base_Bl_Read3(n, ration, t, slot, baseFile, noDate, filter, out);
    // A recipe that could not be read has been reported by the reader; it has no summary.
    auto read = Bludo_Slots.at(1);
    if (!read || read->Count() == 0) return std::nullopt;
    int32_t summed = 1;
    Summ_Rec_New(summed);
    QString whole;
    QString summary = HS_Text(whole);
    // An empty summary has been reported by the summation (a total that could not be made).
    if (summary.isEmpty()) return std::nullopt;
    return summary;
  } catch (const VtError& e) {
    // A failure here costs the dish only its summary: both handlers fall through to nullopt and
    // addDish carries on. If the exception went further, the guard would withdraw the dish.
    Show_Err(QStringLiteral("Не удалось рассчитать химический состав блюда: ") + name + '\r' + e.description() +
                 QStringLiteral("\rБлюдо добавлено без химического состава"),
             kModule, kProc, e.code());
  } catch (const std::exception& e) {
    Show_Err(QStringLiteral("Не удалось рассчитать химический состав блюда: ") + name + '\r' +
                 QString::fromUtf8(e.what()) + QStringLiteral("\rБлюдо добавлено без химического состава"),
             kModule, kProc, 0);
  }
  return std::nullopt;
}

// The product table read by code on a statement of its own (kept by the layer), so connection
// "2"'s record set (the product window's current product) stays as it was.
class SeasonalLookup {
 public:
  // Prepares the statement and finds the columns once, so that each product afterwards costs only
  // a bind, a step and a reset. On failure stmt_ stays null and error() says why.
  SeasonalLookup() {
    if (!DB_Handle(Conn_Prod)) {
      error_ = QStringLiteral("нет подключения к базе продуктов");
      return;
    }
    const QString sql = "SELECT * FROM " + DB_Ident(Prod_Table) + " WHERE " + DB_Ident(QStringLiteral("Код")) +
                        " = ? ORDER BY rowid LIMIT 1";
    stmt_ = DB_Kept_Statement(Conn_Prod, sql, &error_);
    if (!stmt_) return;
    const QString losses = QStringLiteral("Потери");
    for (int i = 0; i < sqlite3_column_count(stmt_); ++i) {
      const QString column = QString::fromUtf8(sqlite3_column_name(stmt_, i));
      if (column == QLatin1String("l72")) seasonColumn_ = i;
      if (!column.startsWith(losses)) continue;
      const QString month = column.mid(losses.size());
      const int m = month.toInt();
      // The suffix must be the plain month number: "Потери7" fills month 7, while "Потери07" fails
      // the comparison with "7", and "Потери13" or a bare "Потери" falls outside 1 to 12.
      if (m >= 1 && m <= 12 && month == QString::number(m)) monthColumn_[m] = i;
    }
  }
  // A copy would share the one statement, and its binding and stepping would disturb the original.
  SeasonalLookup(const SeasonalLookup&) = delete;
  SeasonalLookup& operator=(const SeasonalLookup&) = delete;

  const QString& error() const { return error_; }

  // NotFound means no row was read, and NotSeasonal that the product is not flagged. NullValue is
  // a flagged product without a usable figure for the month: no such column, a NULL or unreadable
  // text.
  enum class Kind { NotFound, NotSeasonal, NullValue, Value };
  struct Result {
    Kind kind = Kind::NotFound;
    double value = 0;
  };

  Result find(int32_t code, int month) {
    if (!stmt_) return Result();
    sqlite3_bind_int(stmt_, 1, code);
    // The row is read before the reset, because its column values are gone afterwards. Where a
    // code occurs twice, the lowest rowid wins.
    const Result result = sqlite3_step(stmt_) == SQLITE_ROW ? read(month) : Result();
    // A statement left stepped would hold the product base's lock.
    sqlite3_reset(stmt_);
    return result;
  }

 private:
  Result read(int month) const {
    Result result;
    result.kind = Kind::NotSeasonal;
    if (seasonColumn_ < 0) return result;
    const int type = sqlite3_column_type(stmt_, seasonColumn_);
    // The flag must be stored as a number equal to 1; the text "1" does not count.
    if ((type != SQLITE_INTEGER && type != SQLITE_FLOAT) || sqlite3_column_double(stmt_, seasonColumn_) != 1.0)
      return result;
    // Set ahead of the reading, so every exit below that finds no number reports NullValue.
    result.kind = Kind::NullValue;
    const int column = (month >= 1 && month <= 12) ? monthColumn_[month] : -1;
    if (column < 0) return result;
    switch (sqlite3_column_type(stmt_, column)) {
      case SQLITE_INTEGER:
      case SQLITE_FLOAT:
        result.kind = Kind::Value;
        result.value = sqlite3_column_double(stmt_, column);
        break;
      case SQLITE_TEXT: {
        const auto number = rus::toDouble(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column))), true);
        if (number) {
          result.kind = Kind::Value;
          result.value = *number;
        }
        break;
      }
      default:
        break;
    }
    return result;
  }

  sqlite3_stmt* stmt_ = nullptr;
  QString error_;
  int seasonColumn_ = -1;
  // Element 0 is unused so that the month number is the index; -1 marks a month without a column.
  int monthColumn_[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};


// A code of 0 comes back from the pricing as 1, and the seasonal lookup then uses that code too.
// False when the price table cannot be read (a missing column, say): reported once by the
// layer, and the dish must not go in at a cost of 0.
bool priceLines(colBludo& lines, std::vector<int32_t>& codes, int32_t salePoint) {
  DB_Select(Conn_Calc);
  int32_t j = 0;
  for (const auto& item : lines) {
    auto line = item->clsProds();
    bool failed = false;
    // codes runs in step with the lines, one element each in the same order. The price is
    // multiplied by the gross mass: 0.25 per gram and 120 g store 30 in En.
    const double cost = Get_Price_Prod(0, codes[j++], true, salePoint, true, failed) * line->Brutto;
    if (failed) return false;
    line->En = std::isfinite(cost) ? cost : 0;
  }
  return true;
}

void seasonalCorrection(colBludo& lines, const std::vector<int32_t>& codes) {
  SeasonalLookup lookup;
  if (!lookup.error().isEmpty()) {
    // Only the correction is given up: the lines keep their gross mass and cost, and the dish
    // still goes in.
    Show_Err(QStringLiteral("Не удалось прочитать таблицу продуктов для сезонной корректировки:\r") + lookup.error(),
             kModule, kProc, 0);
    return;
  }
  const int month = add_dish::now().date().month();
  int32_t j = 0;
  for (const auto& item : lines) {
    auto line = item->clsProds();
    // The index moves on here, before any continue, so skipped products do not shift the codes of
    // the lines after them.
    const auto found = lookup.find(codes[j++], month);
    double gross = 0;
    switch (found.kind) {
      case SeasonalLookup::Kind::NotFound:
      case SeasonalLookup::Kind::NotSeasonal:
        continue;
      case SeasonalLookup::Kind::NullValue:
        Show_Err(QStringLiteral("Для продукта: ") + line->FullName + QStringLiteral("\rИмеется нулевое значение выхода"),
                 kModule, kProc, 0);
        continue;
      case SeasonalLookup::Kind::Value:
        if (found.value == 0) {
          Show_Err(QStringLiteral("Для продукта: ") + line->FullName +
                       QStringLiteral(" в базе установлена сохранность 100%\rКорректировка массы брутто завершена ошибкой"),
                   QString(), QString(), 0);
          // A stored 0 would divide by zero below, so gross is set equal to net and the cost is
          // still rescaled to it.
          gross = line->Netto;
        } else {
          // The figure is used as the percentage of gross that remains as net, whatever the column
          // is called: net 90 with 75 gives 90 / 0.75 = 120.
          gross = line->Netto / (found.value / 100);
        }
        break;
    }
    if (!std::isfinite(gross)) continue;
    // A line without gross mass has no cost per gram to scale; it keeps its cost.
    if (line->Brutto != 0) {
      // The cost follows the mass, so this must run while Brutto still holds the old gross: a cost
      // of 30 for 120 g becomes 37.5 when gross rises to 150 g.
      const double cost = (line->En / line->Brutto) * gross;
      if (std::isfinite(cost)) line->En = cost;
    }
    line->Brutto = gross;
  }
}

void registerCosting(colBludo& lines, const QString& name) {
  QString text;
  try {
    text = Add_Calc_To_Reestr(name);
  } catch (const VtError& e) {
    dlg::message(QStringLiteral("Не удалось записать калькуляцию блюда «") + name +
                     QStringLiteral("» в реестр калькуляций:\r") + e.description() +
                     QStringLiteral("\rБлюдо добавлено в меню без регистрации в реестре."),
                 dlg::Buttons::Ok, dlg::Icon::Warning, QStringLiteral("Реестр калькуляций"));
    return;
  }
  // The text holds, in order, card number, costing number, register code, date of this costing and
  // date of the card's first costing. The order must match what Add_Calc_To_Reestr returns.
  const QStringList parts = text.split(QStringLiteral("<Str>"));
  if (parts.size() < 4) return;
  const int32_t code = parts[2].toInt();
  for (const auto& item : lines) {
    auto line = item->clsProds();
    line->Num_Norm = parts[0];
    line->Num_In_Base = parts[1];
    line->ID_MB = code;
    line->ID_Prod = parts[3];
    if (parts.size() >= 5) line->ID_Price = parts[4];
  }
}

bool addDish(Menu_Model& model, const QString& name, const QString& table, QString& output, int32_t variant,
             int32_t salePoint, bool registerIt) {
  // Each connection's reads of this dish share one read transaction.
  DB_Read_Scope reads;
  const bool nutrients = nutrientFlagOn();

  double K = 0;
  try {
    K = Summ_Out(output);
  } catch (const VtError&) {
    // NAN marks an unreadable output because 0 has its own meaning here: it asks for the recipe's
    // own output.
    K = NAN;
  }
  if (!std::isfinite(K)) {
    dlg::message(QStringLiteral("Неверно указан выход: ") + output + QStringLiteral("\rДобавление невозможно"));
    return false;
  }

  DB_Select(Conn_Dish);
  // The catalogue's spelling stays on the lines (the base name is looked up by it); the SQL
  // names the table as the file spells it.
  const QString fileTable = DB_Table_Name(Conn_Dish, table);
  const QString from = " FROM " + DB_Ident(fileTable.isEmpty() ? table : fileTable);
  if (!DB_Query("SELECT l1, l3, l2" + from + " WHERE l1 = ? AND l2 <> '' AND l13 = '0' ORDER BY rowid",
                {Variant(name)}))
    return false;  // reported by the database layer
  if (DB_Count() < 1) {
    dlg::message(QStringLiteral("Ошибка в блюде.\rВозможно для данной рецептуры не указан выход"));
    return false;
  }
  DB_MoveFirst();
  // Both values are taken out now, because the later queries move the database layer on to other
  // record sets.
  const QString recipeOutput = DB_Field("l2").toText();
  const Variant dishCode = DB_Field("l3");

  double L = 0;
  try {
    L = Summ_Out(recipeOutput);
  } catch (const VtError&) {
    L = 0;
  }
  // L divides every mass below, so zero cannot pass. Stopping here needs no withdrawal, as the
  // dish has not been added yet.
  if (L == 0 || !std::isfinite(L)) {
    Show_Err(QStringLiteral("Невозможно определить выход данной рецептуры"), kModule, kProc, 0);
    return false;
  }
  // With K equal to L the masses stay as the recipe has them, and the caller's output text is
  // replaced by the recipe's.
  if (K == 0) {
    K = L;
    output = recipeOutput;
  }

  auto entry = model.Add_Dish_Entry(variant, name, output);
  // Must follow the entry directly: from here until release(), every return and exception
  // withdraws the dish.
  WithdrawGuard withdraw(model, variant);
  const int32_t k = entry->ID.toInt();
  if (!dishCode.isBlank()) entry->ID_Price = dishCode.toText();

  if (nutrients) {
    if (auto summary = nutrientSummary(name, table, output)) entry->Kod = *summary;
  }

  // Selected again because the nutrient reading above goes through other database work, and this
  // query must run on the dish base.
  DB_Select(Conn_Dish);
  if (!DB_Query("SELECT l2, l3, l14, l16, l17, l18, l20, l21" + from + " WHERE l1 = ? AND l15 LIKE ? ORDER BY rowid",
                {Variant(name), Variant("pro%")}))
    return false;  // reported by the database layer; the guard withdraws the dish
  const int32_t count = DB_Count();
  // This also keeps a negative count away from reserve below, where it would turn into a huge
  // size.
  if (count < 1) {
    dlg::message(QStringLiteral("В блюде нет продуктов!\rДобавление невозможно"));
    return false;
  }

  // Every row is checked before any line is made, so a bad row withdraws the dish cleanly.
  std::vector<RecipeRow> rows;
  rows.reserve(count);
  DB_MoveFirst();
  for (int32_t i = 1; i <= count; ++i) {
    RecipeRow row;
    const Variant code = DB_Field("l14");
    row.fullName = DB_Field("l21").toText();
    row.shortName = DB_Field("l20").toText();
    const auto codeNumber = productCode(code);
    const auto gross = recipeNumber(DB_Field("l17"));
    const auto net = recipeNumber(DB_Field("l18"));
    // One message names the first fault in the order code, gross, net. A mass of 0 is a valid
    // number here and is dealt with when the lines are made.
    if (!codeNumber || !gross || !net) {
      QString what;
      if (!codeNumber) what = QStringLiteral("код продукта");
      else if (!gross) what = QStringLiteral("масса брутто");
      else what = QStringLiteral("масса нетто");
      dlg::message(QStringLiteral("Ошибка в блюде: ") + name + QStringLiteral("\rДля компонента: ") + row.fullName +
                       QStringLiteral(" не указан или указан неверно ") + what + QStringLiteral(".\rДобавление невозможно"),
                   dlg::Buttons::Ok, dlg::Icon::Critical, QStringLiteral("Меню"));
      return false;
    }
    row.code = code.toText().trimmed();
    row.codeNumber = *codeNumber;
    row.gross = *gross;
    row.net = *net;
    rows.push_back(row);
    DB_MoveNext();
  }

  auto lines = model.Dish_Instances(k);
  std::vector<int32_t> codes;
  codes.reserve(rows.size());
  for (const RecipeRow& row : rows) {
    auto line = lines->Add()->clsProds();
    line->Kod = row.code;
    line->FullName = row.fullName;
    line->ShortName = row.shortName;
    // Scales from the recipe's output L to the wanted K: 80 g gross in a recipe for 200, asked for
    // at 150, gives 80 * 150 / 200 = 60.
    line->Brutto = (row.gross * K) / L;
    line->Netto = (row.net * K) / L;
    // A result that overflowed becomes 0 before the zero test below, so it is reported and handled
    // like a missing gross mass.
    if (!std::isfinite(line->Brutto)) line->Brutto = 0;
    if (!std::isfinite(line->Netto)) line->Netto = 0;
    if (line->Brutto == 0) {
      Show_Err(QStringLiteral("Для компонента:") + line->FullName +
                   QStringLiteral("\rзакладка по брутто равна нулю, калькуляция невозможна!"),
               QString(), QString(), 0);
      // Net stands in for gross, so the line can still be priced. When both are zero the line
      // stays at zero, and the dish is added all the same.
      if (line->Netto != 0) {
        line->Brutto = line->Netto;
        dlg::message(QStringLiteral("Масса брутто приравнена к массе нетто!"), dlg::Buttons::Ok,
                     dlg::Icon::Information, QString::fromUtf8(dlg::kAppTitle));
      }
    }
    line->NameND = name;
    line->out = output;
    line->ID = table;
    codes.push_back(row.codeNumber);
  }

  // Pricing comes before the seasonal correction, which rescales the costs set here and looks
  // products up by the codes as pricing leaves them.
  if (!priceLines(*lines, codes, salePoint)) return false;  // the guard withdraws the dish
  const QString baseName = Get_Base_Name(table);
  // Until this point ID holds the table name; from here on it holds the base name.
  for (const auto& item : *lines) item->clsProds()->ID = baseName;
  seasonalCorrection(*lines, codes);

  // Released before the registration, so a register that cannot be written leaves the finished
  // dish in the menu.
  withdraw.release();
  if (registerIt) registerCosting(*lines, name);
  return true;
}

}  // namespace

bool Add_Bludo_To_Menu(Menu_Model& model, const QString& name, const QString& table, QString& output,
                       int32_t variant, int32_t salePoint, bool registerCosting) {
  // An exception that leaves addDish while its guard is armed has already withdrawn the dish by
  // the time a handler here reports it.
  try {
    return addDish(model, name, table, output, variant, salePoint, registerCosting);
  } catch (const VtError& e) {
    Show_Err(e.description() + QStringLiteral("\rБлюдо не добавлено: ") + name, kModule, kProc, e.code());
  } catch (const std::exception& e) {
    Show_Err(QString::fromUtf8(e.what()) + QStringLiteral("\rБлюдо не добавлено: ") + name, kModule, kProc, 0);
  }
  return false;
}

QString Add_Calc_To_Reestr(const QString& name) {
  const QString reg = DB_Ident(kRegister);
  // DB_Transaction is given no connection, so the costing base has to be selected before it
  // starts.
  DB_Select(Conn_Calc);
  DB_Transaction transaction;
  // Nothing is shown while the register is held: a failure rolls back, and the caller reports it.
  QString error;
  if (!DB_Query("SELECT * FROM " + reg + " WHERE Имя_Карты = ? ORDER BY Дата, Код", {Variant(name)}, &error))
    throw VtError(error);
  const int32_t rows = DB_Count();
  if (rows < 0) throw VtError(QStringLiteral("реестр калькуляций не читается"));
  // Costings are numbered per dish name: three rows already under this name make the new one
  // number 4.
  const int32_t calc = rows + 1;
  int32_t card = 0;
  QString first;
  if (rows > 0) {
    DB_MoveFirst();
    // Rows come ordered by date and then code, so the first row gives the date of the earliest
    // costing and the last one the card number to reuse. A name without rows gets the highest card
    // number plus one.
    first = registerDateText(DB_Field(QStringLiteral("Дата")));
    DB_MoveLast();
    card = DB_Field(QStringLiteral("Код_Карты")).toInt32();
  } else {
    const int32_t max = Max_Kod_Karty();
    // The next number must fit the register's whole-number column: refuse rather than wrap.
    if (max == std::numeric_limits<int32_t>::max())
      throw VtError(QStringLiteral("Номера карточек исчерпаны: в реестре уже есть карточка № %1").arg(max));
    card = max + 1;
  }

  const QDateTime when = add_dish::now();
  DB_Exec("INSERT INTO " + reg + " (Имя_Карты, Дата, Код_Карты, Код_Калькуляции) VALUES (?, ?, ?, ?)",
          {Variant(name), Variant(rus::isoDateTime(when)), Variant(card), Variant(calc)});
  sqlite3* db = DB_Handle(Conn_Calc);
  // Must be read straight after the insert, as another insert on this connection would change it.
  // Without a handle it is 0, and a lookup that finds no row throws below.
  const long long rowid = db ? sqlite3_last_insert_rowid(db) : 0;
  if (!DB_Query("SELECT * FROM " + reg + " WHERE rowid = ?", {Variant(rowid)}, &error)) throw VtError(error);
  if (DB_Count() < 1) throw VtError(QStringLiteral("новая строка реестра не найдена"));
  DB_MoveFirst();
  // The row is read back to get its Код and the date as the register holds it.
  const QString code = DB_Field(QStringLiteral("Код")).toText();
  const QString date = registerDateText(DB_Field(QStringLiteral("Дата")));
  // A new card has no earlier costing, so its first date is the date of this one.
  if (rows == 0) first = date;
  // Committed only after the new row has been read back, so a failure in that reading undoes the
  // insert too.
  transaction.commit();
  return QString::number(card) + "<Str>" + QString::number(calc) + "<Str>" + code + "<Str>" + date + "<Str>" + first;
}
