/*
 * Turns one dish instance of a menu into a costing card: a spreadsheet template is opened, filled,
 * saved and then handed to the system to be opened. Calc_Prev and Calc_Prev_All pick the dishes
 * and start the spreadsheet session; Preview_Calc makes one card, reading and checking settings
 * and dish data before the template is opened, and fillCard writes the cells. Cards of one command
 * share the session in Excel_App, which is restarted when a card fails halfway. The names of saved
 * cards that could not be opened gather in one process-wide list, which UnopenedBatch empties and
 * tells when the command ends.
 */
#include "menu/export_card.h"

#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/model/menu_model.h"
#include "core/pricing/pricing.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "core/workbook/cell_ref.h"
#include "core/workbook/workbook.h"
#include "menu/node_keys.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTreeWidget>
#include <cmath>

namespace {

constexpr int kCalc = 15;
constexpr int kUser = 9;
const QString kModule = QStringLiteral("frmMenu");

QString calcSetting(const char* key, const char* defaultValue) {
  return Reg_Read(kCalc, QString::fromUtf8(key), QString::fromUtf8(defaultValue));
}

// The card's settings, read and checked before the template is touched, so that a bad value
// refuses the card instead of leaving half of it written.
struct CardSettings {
  // These are cell addresses, except sTitle, which is the heading text itself.
  QString sNameOrg, sNamePOP, sNameCard, sTitleCard, sTitle, sDay, sMonth, sYear, sRask, sNumCard,
      sNumCalc, sDateStamp;
  // Column numbers counted from 1, while lPrice and lSumm below are column letters.
  int lNum = 1, lName = 2, lNorm = 9;
  QString lPrice, lSumm;
  // The row above the first product: with 7, product 1 goes into row 8.
  int lFSTr = 7;
  // Starting amount for the cost of one portion, so it enters the raw-set total a hundredfold and
  // also raises the sale price.
  int dSumm = 0;
  // Divides the norm and multiplies the price of a line, so norm times price stays the same
  // whatever the factor.
  double f = 1;
  bool reCalc = false;
  int32_t codeReCalc = 0;
  QString summ100bl, Nac, sale1bl, out, ZavTit, EconTit, DirTit, nameOrg, namePop;
  bool vat = false;
  double vatPercent = 0;
  // The joined date form and the joined numbers go by the settings' texts exactly as stored.
  bool oneDateCell = false;
  bool oneNumberCell = false;
};

using export_card::badSetting;

// Accepts an address only when it parses and lies on the sheet. Blanks around it are dropped from
// the result, but the error quotes the setting as stored so that the user can recognise it.
QString checkedAddress(const char* key, const QString& value) {
  workbook::detail::CellRef ref;
  if (!workbook::detail::parseA1(value.trimmed().toStdString(), ref) ||
      !workbook::detail::validCell(ref.row, ref.column))
    throw badSetting(QString::fromUtf8(key), value);
  return value.trimmed();
}

QString address(const char* key, const char* defaultValue) {
  return checkedAddress(key, calcSetting(key, defaultValue));
}

// The range is checked on the rounded value, before the conversion to int. Halves round to the
// even neighbour in the default rounding mode, so 0.5 becomes 0 and is refused where low is 1.
int wholeSetting(const char* key, const char* defaultValue, int low, int high) {
  const QString value = calcSetting(key, defaultValue);
  const auto number = rus::toDouble(value);
  if (!number) throw badSetting(QString::fromUtf8(key), value);
  const double r = std::nearbyint(*number);
  if (r < low || r > high) throw badSetting(QString::fromUtf8(key), value);
  return rus::toInt32(*number);
}

// columnNumber gives 0 for text that names no column. The letters themselves are returned, since
// the price and sum cells are addressed by letter.
QString columnSetting(const char* key, const char* defaultValue) {
  const QString value = calcSetting(key, defaultValue).trimmed();
  if (workbook::detail::columnNumber(value.toStdString()) == 0)
    throw badSetting(QString::fromUtf8(key), value);
  return value;
}

// Throws badSetting at the first bad value, and Preview_Calc then refuses the card. The settings
// are read afresh for each card, so a change takes effect with the next one.
CardSettings readCardSettings() {
  using workbook::detail::kMaxColumns;
  using workbook::detail::kMaxRows;
  CardSettings s;
  s.sNameOrg = address("sNameOrg", "D1");
  s.sNamePOP = address("sNamePOP", "D2");
  s.sNameCard = address("sNameCard", "F4");
  s.sTitleCard = address("sTitleCard", "A3");
  s.sTitle = calcSetting("sTitle", "КАЛЬКУЛЯЦИОННАЯ КАРТОЧКА № ");
  const QString day = calcSetting("sDay", "C5");
  const QString month = calcSetting("sMonth", "E5");
  const QString year = calcSetting("sYear", "H5");
  s.sDay = checkedAddress("sDay", day);
  s.sMonth = checkedAddress("sMonth", month);
  s.sYear = checkedAddress("sYear", year);
  s.sRask = address("sRask", "M4");
  const QString numCard = calcSetting("sNumCard", "L3");
  const QString numCalc = calcSetting("sNumCalc", "L3");
  s.sNumCard = checkedAddress("sNumCard", numCard);
  s.sNumCalc = checkedAddress("sNumCalc", numCalc);
  s.sDateStamp = address("sDateStamp", "L5");
  // Compares the untrimmed texts: "C5" and "C5 " count as different although both address one
  // cell, and then day, month and year are written there in turn and only the year remains.
  s.oneDateCell = day == month && month == year;
  // With the default L3 for both, card 12 and costing 3 are written together as "12/3".
  s.oneNumberCell = numCard == numCalc;
  s.lNum = wholeSetting("lNum", "1", 1, kMaxColumns);
  s.lName = wholeSetting("lName", "2", 1, kMaxColumns);
  s.lNorm = wholeSetting("lNorm", "9", 1, kMaxColumns);
  s.lPrice = columnSetting("lPrice", "J");
  s.lSumm = columnSetting("lSumm", "L");
  // 0 is allowed because products start one row lower; the upper bound leaves that row on the
  // sheet.
  s.lFSTr = wholeSetting("lFSTr", "7", 0, kMaxRows - 1);
  s.dSumm = wholeSetting("dSumm", "0", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  const QString koef = calcSetting("dKoefPrice", "1");
  // An empty factor counts as 1. A factor of 0 passes here, and fillCard then leaves the norm and
  // price cells alone.
  if (koef.isEmpty()) {
    s.f = 1;
  } else {
    const auto f = rus::toDouble(koef);
    if (!f || !std::isfinite(*f)) throw badSetting(QStringLiteral("dKoefPrice"), koef);
    s.f = *f;
  }
  const QString reCalc = calcSetting("bReCalcPrice", "0");
  const QString code = calcSetting("lCodeReCalc", "0");
  // Both settings are compared as text, so anything other than exactly "0" counts as on. The unit
  // code is checked only when re-calculation is on; a bad code does not refuse a card that has no
  // use for it.
  s.reCalc = reCalc != QLatin1String("0") && code != QLatin1String("0");
  if (s.reCalc) {
    const auto id = rus::toDouble(code);
    if (!id || std::fabs(*id) > 2147483647.0) throw badSetting(QStringLiteral("lCodeReCalc"), code);
    s.codeReCalc = rus::toInt32(*id);
  }
  s.summ100bl = calcSetting("summ100bl", "Общая стоимость сырьевого набора на 100 блюд");
  s.Nac = calcSetting("Nac", "Наценка");
  s.sale1bl = calcSetting("sale1bl", "Продажная цена одного блюда");
  s.out = calcSetting("out", "Выход в готовом виде");
  s.ZavTit = calcSetting("ZavTit", "Зав. производством");
  s.EconTit = calcSetting("EconTit", "Экономист по ценам");
  s.DirTit = calcSetting("DirTit", "УТВЕРЖДАЮ: Директор");
  s.nameOrg = Reg_Read(kUser, QStringLiteral("Name_Org"), QString());
  s.namePop = Reg_Read(kUser, QStringLiteral("Name_Pop"), QString());
  s.vatPercent = pricing::vatPercent();
  // A percentage of 0 or one that is not finite turns VAT off, so the card gets no VAT row rather
  // than one repeating the sale price.
  s.vat = pricing::vatOn() && std::isfinite(s.vatPercent) && s.vatPercent != 0;
  return s;
}

// Koef of the unit of re-calculated prices; nullopt when the unit is not exactly one row or its
// factor cannot divide.
std::optional<double> reCalcFactor(int32_t unitId) {
  DB_Select(QString::fromLatin1(Conn_Calc));
  if (!DB_Query(QStringLiteral("SELECT * FROM ") + DB_Ident(EDI_Table) + QStringLiteral(" WHERE ID=?"),
                {Variant(static_cast<long long>(unitId))}))
    return std::nullopt;
  // Two units with the same ID are refused like a missing one. On nullopt fillCard does not fail:
  // it writes the prices without re-calculation.
  if (DB_Count() != 1) return std::nullopt;
  const Variant koef = DB_Field(QStringLiteral("Koef"));
  if (koef.isBlank()) return std::nullopt;
  double k = 0;
  try {
    k = koef.toNumber();
  } catch (const VtError&) {
    return std::nullopt;
  }
  if (!std::isfinite(k) || k == 0) return std::nullopt;
  return k;
}

// A number goes into its cell only when it is finite; otherwise the cell stays as the template has it.
void putNumber(workbook::Cell cell, double value) {
  if (std::isfinite(value)) cell.setNumber(value);
}

void putBold(workbook::Cell cell, const QString& text) {
  cell.setText(text);
  cell.setBold(true);
}

// The cell becomes bold even when the number is not finite and its content is left alone.
void putBoldNumber(workbook::Cell cell, double value) {
  putNumber(cell, value);
  cell.setBold(true);
}

// Builds a formula whose result is the text. Quotes inside are doubled so that they do not end the
// literal: 5"x becomes ="5""x".
QString quotedFormulaText(const QString& text) {
  QString doubled = text;
  doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QStringLiteral("=\"") + doubled + QStringLiteral("\"");
}

// The dish data gathered by Preview_Calc before the template is opened. The shared pointers keep
// the product lines alive while the card is written.
struct CardData {
  QString dishName, output, cardNumber, costingNumber, stampText;
  std::optional<QDate> cardDate;
  std::vector<std::shared_ptr<clsProds>> lines;
};

// Expects at least one line and a running session in Excel_App; Preview_Calc ensures both. It may
// throw with the sheet half written, and the caller must then discard the workbook.
void fillCard(workbook::Workbook& wb, const CardSettings& s, const CardData& d, double dDopNac,
              const QString& sNumRaskl) {
  // The header, in this order: a later value replaces an earlier one in a shared cell.
  wb.cell(s.sNameCard).setText(d.dishName);
  // Without a card date the template's own content stays in the date cells.
  if (d.cardDate) {
    const QDate& date = *d.cardDate;
    if (s.oneDateCell) {
      wb.cell(s.sDay).setText(rus::dateText(date));
    } else {
      // Day 5 is written as "05".
      wb.cell(s.sDay).setText(QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
      wb.cell(s.sMonth).setText(Month_Name(date.month(), false, true));
      wb.cell(s.sYear).setText(QStringLiteral("%1 г.").arg(date.year(), 4, 10, QLatin1Char('0')));
    }
  }
  wb.cell(s.sTitleCard).setText(s.sTitle);
  if (const auto stamp = export_card::registerDate(d.stampText)) wb.cell(s.sDateStamp).setText(rus::dateText(*stamp));
  if (s.oneNumberCell) {
    wb.cell(s.sNumCard).setText(d.cardNumber + QStringLiteral("/") + d.costingNumber);
  } else {
    wb.cell(s.sNumCard).setText(d.cardNumber);
    wb.cell(s.sNumCalc).setText(d.costingNumber);
  }
  if (!s.namePop.isEmpty()) wb.cell(s.sNamePOP).setText(s.namePop);
  if (!s.nameOrg.isEmpty()) wb.cell(s.sNameOrg).setText(s.nameOrg);
  // Unlike the names above, an empty value here clears the cell, so no text of the template is
  // left in it.
  if (sNumRaskl.isEmpty())
    wb.cell(s.sRask).clear();
  else
    wb.cell(s.sRask).setText(sNumRaskl);

  std::optional<double> unitKoef;
  if (s.reCalc) unitKoef = reCalcFactor(s.codeReCalc);

  // From here on cost is the amount for one portion; only the raw-set and markup rows multiply it
  // by 100.
  double cost = s.dSumm;
  const int n = static_cast<int>(d.lines.size());
  for (int j = 1; j <= n; ++j) {
    const clsProds& line = *d.lines[static_cast<size_t>(j - 1)];
    const int r = s.lFSTr + j;
    wb.cell(r, s.lNum).setNumber(j);
    wb.cell(r, s.lName).setText(line.FullName);
    // A factor of 0 or a gross mass of 0 gives no norm or price: those cells stay empty.
    if (s.f != 0) putNumber(wb.cell(r, s.lNorm), (line.Brutto * 100) / s.f);
    // With Brutto 0.2, En 50 and f 1 the norm is 20, the price 250 and the sum 5000. With f 2 the
    // norm is 10 and the price 500, so their product is still 5000. The unit factor then divides
    // the price alone, leaving norm and sum unchanged.
    if (line.Brutto != 0 && s.f != 0) {
      double price = (line.En / line.Brutto) * s.f;
      if (unitKoef && std::isfinite(price)) price = price / *unitKoef;
      putNumber(wb.cell(r, s.lPrice), price);
    }
    putNumber(wb.cell(r, s.lSumm), line.En * 100);
    cost = cost + line.En;
  }

  // The border calls take no range, so the table must be selected first. With no lines the range
  // would end above its first row.
  Excel_App->Select(workbook::Workbook::range(wb.cell(s.lFSTr + 1, s.lNum), wb.cell(s.lFSTr + n, s.lSumm))
                        .address());
  Border_Around();
  Border_Inside();

  // With lFSTr 7 and three lines the products fill rows 8 to 10 and the totals begin in row 11.
  // The markup and VAT rows are optional, so each row written moves the counter on.
  int row = s.lFSTr + n + 1;
  putBold(wb.cell(row, s.lNum), s.summ100bl);
  putBoldNumber(wb.cell(row, s.lSumm), cost * 100);
  ++row;
  // A markup of 0 gets no row; a negative one does and lowers the sale price.
  if (dDopNac != 0) {
    putBold(wb.cell(row, s.lNum), s.Nac + QStringLiteral(" (") + export_card::markupText(dDopNac) + QStringLiteral("%):"));
    putBoldNumber(wb.cell(row, s.lSumm), ((cost * 100) * dDopNac) / 100);
    ++row;
  }
  putBold(wb.cell(row, s.lNum), s.sale1bl);
  // Must follow the two rows above, which need the cost before markup. With a cost of 12.5, a
  // markup of 20 and VAT of 10 percent the card shows 1250 for the raw set, 250 markup, a sale
  // price of 15 and 16.5 with VAT.
  cost = ((100 + dDopNac) * cost) / 100;
  putBoldNumber(wb.cell(row, s.lSumm), cost);
  ++row;
  if (s.vat) {
    putBold(wb.cell(row, s.lNum), QStringLiteral("Цена с НДС"));
    cost = ((s.vatPercent + 100) * cost) / 100;
    putBoldNumber(wb.cell(row, s.lSumm), cost);
    ++row;
  }
  putBold(wb.cell(row, s.lNum), s.out);
  // A formula of a string literal keeps an output such as 150/50 from being read as a date.
  // The spreadsheet refuses string literals over 255 characters; such an output goes in as text.
  workbook::Cell outCell = wb.cell(row, s.lNorm);
  if (d.output.size() <= 255)
    outCell.setFormula(quotedFormulaText(d.output));
  else
    outCell.setText(d.output);
  outCell.setBold(true);
  // Leaves one blank row between the output and the signature titles.
  row += 2;
  for (const QString& title : {s.ZavTit, s.EconTit, s.DirTit}) {
    workbook::Cell c = wb.cell(row, s.lName);
    c.setText(title);
    c.setBold(true);
    c.setItalic(true);
    ++row;
  }
}

void report(const QString& text, const QString& procedure) { Show_Err(text, kModule, procedure, 0); }

// Cards of one command that were saved but could not be opened: a command writing many cards
// tells them once at its end. The cards are saved, so that is no error: the status line says
// where they are.
struct Unopened {
  bool collecting = false;
  QStringList files;
};
// One list for the whole process, because Preview_Calc has no parameter telling it whether it runs
// inside a command.
Unopened& unopened() {
  static Unopened u;
  return u;
}

// Collects for as long as it lives. Batches must not be nested: an inner one would drop the files
// gathered so far and end the collecting for the outer one.
class UnopenedBatch {
 public:
  UnopenedBatch() { unopened() = Unopened{true, {}}; }
  ~UnopenedBatch() {
    // The list is copied and the shared state reset before the user is told, so collecting is
    // already off by then.
    const QStringList files = unopened().files;
    unopened() = Unopened{};
    tellUnopened(files);
  }
  UnopenedBatch(const UnopenedBatch&) = delete;
  UnopenedBatch& operator=(const UnopenedBatch&) = delete;

  // Static, so that Preview_Calc can also tell a single card when no batch is collecting.
  static void tellUnopened(const QStringList& files) {
    if (files.isEmpty()) return;
    app_state::writeStatus(workbook::unopenedText(files, QStringLiteral("Калькуляция сохранена"),
                                                  QStringLiteral("Калькуляции сохранены")));
  }
};

// Starts the session of one command; false (after the report) when it cannot be started.
bool startSession(const QString& procedure) {
  try {
    Start_Excel();
    return true;
  } catch (const std::exception& e) {
    report(errorText(e), procedure);
  }
  return false;
}

// The entries of variant v, copied first: a report box between cards runs window events, and one
// of them may change the menu.
std::vector<std::shared_ptr<clsProds>> entriesOf(Menu_Model& menu, int32_t v) {
  // Holding shared pointers keeps each entry alive even if the menu drops it during the walk.
  std::vector<std::shared_ptr<clsProds>> entries;
  for (const auto& holder : menu.Read_Ration(v)) entries.push_back(holder->clsProds());
  return entries;
}

}  // namespace

namespace export_card {

// Both arguments are put in at once, so a "%1" inside the key or value is shown as it is and not
// replaced.
VtError badSetting(const QString& key, const QString& value) {
  return VtError(QStringLiteral("Неверное значение настройки %1: \"%2\"").arg(key, value));
}

// Gives 0 when the ID text is no number or does not fit an int32_t; the commands take 0 as "no
// such dish". The size is checked before the conversion.
int32_t instanceOf(const clsProds& entry) {
  const auto n = rus::toDouble(entry.ID);
  if (!n || std::fabs(*n) > 2147483647.0) return 0;
  return rus::toInt32(*n);
}

// Formats at most two decimals with a comma: 12.5 gives "12,5" and 0.5 gives ",5". Cutting zeros
// stops at the comma, so the zeros of a whole number such as 100 are kept.
QString markupText(double percent) {
  if (!std::isfinite(percent)) return QString();
  QString digits = rus::format(std::fabs(percent), QStringLiteral("0.00"));  // "12,50"
  while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
  if (digits.startsWith(QLatin1String("0,"))) digits.remove(0, 1);
  // A value that rounds to nothing has only the comma left; -0.001 then gets no minus sign.
  const bool zero = digits == QLatin1String(",");
  return (percent < 0 && !zero ? QStringLiteral("-") : QString()) + digits;
}

// Returns nullopt for empty or unreadable text, and callers leave the date cells alone. A time of
// day is checked but dropped.
std::optional<QDate> registerDate(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  if (const auto iso = rus::parseIsoDateTime(t)) return iso->date();
  if (const auto d = rus::parseDate(t)) return d;
  // A date followed by its time of day.
  const qsizetype blank = t.indexOf(QLatin1Char(' '));
  // The part after the first blank must be a real time: "9:15" lets the date before it through,
  // while "25:00" makes the whole text no date.
  if (blank > 0) {
    const QString time = t.mid(blank + 1).trimmed();
    if (QTime::fromString(time, QStringLiteral("H:mm:ss")).isValid() ||
        QTime::fromString(time, QStringLiteral("H:mm")).isValid())
      return rus::parseDate(t.left(blank));
  }
  return std::nullopt;
}

}  // namespace export_card

// Returns true once the card is saved, even if it could not be opened afterwards. Every failure is
// reported here, so callers may ignore the result and go on with the next dish. datDate is used
// only when the dish has no card date of its own.
bool Preview_Calc(const Menu_Model& menu, int32_t lngBl, const QDate& datDate, double dDopNac,
                  const QString& sNumRaskl) {
  const QString proc = QStringLiteral("Preview_Calc");
  CardSettings s;
  try {
    s = readCardSettings();
  } catch (const VtError& e) {
    report(e.description(), proc);
    return false;
  }
  const QString path = config::templatePath(QStringLiteral("calc.xltx"));
  if (!QFileInfo(path).isFile()) {
    report(QStringLiteral("Нет шаблона калькуляции"), proc);
    return false;
  }
  const colBludo* instance = menu.Read_Instance(lngBl);
  if (!instance) {
    report(QStringLiteral("Блюдо не найдено в меню, калькуляция не составлена"), proc);
    return false;
  }
  if (instance->Count() == 0) {
    report(QStringLiteral("В блюде нет продуктов, калькуляция не составлена"), proc);
    return false;
  }
  if (!std::isfinite(dDopNac)) {
    report(QStringLiteral("Неверная наценка блюда, калькуляция не составлена"), proc);
    return false;
  }
  CardData d;
  for (const auto& holder : *instance) d.lines.push_back(holder->clsProds());
  // The last signature title can stand nine rows below the last product: five rows of totals and
  // output, a blank one and three titles. The sum is taken in 64 bits so that a large starting row
  // cannot overflow it.
  if (s.lFSTr + static_cast<qint64>(d.lines.size()) + 10 > workbook::detail::kMaxRows) {
    report(QStringLiteral("Калькуляция не помещается на листе"), proc);
    return false;
  }
  // The heading values are taken from the first line only. ID_Prod supplies the date stamp and
  // ID_Price the card date, whatever their names suggest.
  const clsProds& first = *d.lines.front();
  d.dishName = first.NameND;
  d.output = first.out;
  d.cardNumber = first.Num_Norm;
  d.costingNumber = first.Num_In_Base;
  d.stampText = first.ID_Prod;
  // A card date that is there but is no date leaves the date cells empty rather than show
  // another day.
  d.cardDate = first.ID_Price.trimmed().isEmpty() ? std::optional<QDate>(datDate) : export_card::registerDate(first.ID_Price);
  // An invalid datDate is dropped too, as it has no day, month or year to write.
  if (d.cardDate && !d.cardDate->isValid()) d.cardDate.reset();

  // Reuses the session the command started. A new one is needed when none was started or when the
  // restart after a failed card did not succeed.
  if (!Excel_App && !startSession(proc)) return false;
  workbook::Workbook* wb = nullptr;
  try {
    wb = &Excel_App->Open(path);
  } catch (const VtError& e) {
    report(QStringLiteral("Нет шаблона калькуляции\r") + e.description(), proc);
    return false;
  }
  QString saved;
  try {
    fillCard(*wb, s, d, dDopNac, sNumRaskl);
    wb->setDocumentName(QStringLiteral("Калькуляция"), d.dishName);
    saved = wb->saveToOutput();
  } catch (const std::exception& e) {
    report(errorText(e), proc);
    // The unfinished workbook must never be saved by a later card: drop its session.
    try {
      // If even the restart fails, the session is dropped altogether, and the next card tries to
      // start one itself.
      Start_Excel();
    } catch (...) {
      Excel_App.reset();
    }
    return false;
  }
  // The status line only: letting window events run here could close the window whose menu the
  // command is still walking.
  app_state::writeStatus(QStringLiteral("Калькуляция сохранена: ") + saved);
  if (!workbook::openFile(saved)) {
    if (unopened().collecting)
      unopened().files << saved;
    else
      UnopenedBatch::tellUnopened({saved});
  }
  return true;
}

// Acts on the key of the selected node: "blu" makes the card of one dish, "mmn" those of all
// dishes of a variant, "smn" only shows a message, and other keys do nothing.
void Calc_Prev(Menu_Model& menu, const QTreeWidget* trvMenu, const QDate& date) {
  const QString proc = QStringLiteral("Calc_Prev");
  // Declared outside the try block, so the unopened cards are told on every way out, and after an
  // error report from the catch below.
  const UnopenedBatch batch;
  try {
    const QTreeWidgetItem* node = trvMenu ? trvMenu->currentItem() : nullptr;
    if (!node) return;
    const QString key = Node_Key(node);
    if (key.startsWith(QLatin1String("blu"))) {
      if (!startSession(proc)) return;
      const int32_t v = Key_First_Num(key);
      const int32_t k = Key_Last_Num(key);
      // The key holds only the variant and the instance number; the markup has to come from the
      // matching entry. The first match ends the command.
      for (const auto& entry : entriesOf(menu, v)) {
        if (export_card::instanceOf(*entry) == k) {
          Preview_Calc(menu, k, date, entry->SV, entry->ID_Price);
          return;
        }
      }
      report(QStringLiteral("Блюдо не найдено в меню, калькуляция не составлена"), proc);
    } else if (key.startsWith(QLatin1String("smn"))) {
      dlg::message(QStringLiteral("Просмотр группы недоступен"), dlg::Buttons::Ok, dlg::Icon::None);
    } else if (key.startsWith(QLatin1String("mmn"))) {
      if (!startSession(proc)) return;
      const int32_t v = Key_First_Num(key);
      for (const auto& entry : entriesOf(menu, v)) {
        const int32_t k = export_card::instanceOf(*entry);
        // An entry without a usable instance number is reported and skipped; the remaining dishes
        // still get their cards.
        if (k == 0)
          report(QStringLiteral("Блюдо не найдено в меню, калькуляция не составлена"), proc);
        else
          Preview_Calc(menu, k, date, entry->SV, entry->ID_Price);
      }
    }
  } catch (const std::exception& e) {
    report(errorText(e), proc);
  }
}

// Makes a card for every dish entry of the variants, in order, within one session. It passes an
// empty sNumRaskl, so the sRask cell is cleared on these cards.
void Calc_Prev_All(Menu_Model& menu, const QDate& date) {
  const QString proc = QStringLiteral("Calc_Prev_All");
  const UnopenedBatch batch;
  try {
    if (!startSession(proc)) return;
    // Both counts are read again on each pass, because events run by a report box may have changed
    // the menu; the walk stops at the smaller one.
    for (int32_t v = 1; v <= menu.Variant_Count() && v <= menu.Ration_Count(); ++v) {
      for (const auto& entry : entriesOf(menu, v)) {
        const int32_t k = export_card::instanceOf(*entry);
        if (k == 0)
          report(QStringLiteral("Блюдо не найдено в меню, калькуляция не составлена"), proc);
        else
          Preview_Calc(menu, k, date, entry->SV, QString());
      }
    }
  } catch (const std::exception& e) {
    report(errorText(e), proc);
  }
}
