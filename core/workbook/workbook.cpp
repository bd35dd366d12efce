/*
 * Turns an Office Open XML package, blank or read from a template, into a workbook that is filled
 * cell by cell and written out as a new file. Workbook owns one WorkbookData. The Cell handles it
 * gives out hold a raw pointer to that data, so edits through any of them meet in the same place.
 * Addresses, ranges, texts and numbers are checked before the data is changed, and a failed check
 * throws VtError. Both ways of saving build the package under a temporary name and differ in the
 * last rename: saveAs replaces its target, saveToOutput looks for a free name. Output folder,
 * opener and read limits are globals shared by all workbooks.
 */
#include "core/workbook/workbook.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "core/util/app_state.h"
#include "core/util/error.h"
#include "core/util/numtext.h"
#include "core/workbook/cell_ref.h"
#include "core/workbook/workbook_data.h"
#include "core/workbook/xml_text.h"

namespace workbook {

using detail::Value;

namespace {

// Both limits are compared with lengths in QString units (UTF-16), so a character outside the
// basic plane counts as two.
constexpr int kMaxTextLength = 32767;     // what a cell of the spreadsheet can hold
constexpr int kMaxFormulaLength = 8192;

// An empty folder and an empty function stand for the defaults; outputFolder and openFile test for
// that on each call.
QString g_outputFolder;
std::function<bool(const QString&)> g_opener;
ReadLimits g_limits;

// The package is written under a private temporary name; the finished file gets the mode a
// file the user makes would get.
void setUsualPermissions(const QString& path) {
#ifdef Q_OS_UNIX
  // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the file gets 0666 & ~022 = 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
#else
  Q_UNUSED(path);
#endif
}

// The whole package is written under a private temporary name in the target folder and only
// then moved into place by put, so a failed save never leaves a half-written file behind.
void writeThroughTemporary(const QString& folder, WorkbookData& data,
                           const std::function<void(const QString& tmp)>& put) {
  // mkpath also makes missing parent folders and succeeds when the folder is already there.
  if (!QDir().mkpath(folder)) throw VtError(QStringLiteral("Не удалось создать папку %1").arg(folder));
  QString tmp;
  {
    // Placed in the target folder itself, so the later rename stays within one folder and need not
    // copy the data. The block closes the handle before writeZip opens the file by name, and
    // without auto-remove the file outlives the object.
    QTemporaryFile t(QDir(folder).filePath(QStringLiteral(".vt-XXXXXX.tmp")));
    t.setAutoRemove(false);
    if (!t.open()) throw VtError(QStringLiteral("Не удалось создать файл в папке %1").arg(folder));
    tmp = t.fileName();
  }
  // Covers building, writing and moving alike. The mode is set before put, so the file never
  // stands under its final name with the private mode. Once put returns, the temporary name is
  // gone and there is nothing left to remove.
  try {
    detail::writeZip(tmp, data.buildPackage());
    setUsualPermissions(tmp);
    put(tmp);
  } catch (...) {
    QFile::remove(tmp);
    throw;
  }
}

// Relative form, such as B3, for the error messages.
QString cellName(int row, int column) { return QString::fromStdString(detail::a1(row, column)); }

// A number format goes into an attribute of the styles part: what XML cannot hold there would
// spoil the whole file for other readers, and the spreadsheet keeps format codes to 255 characters.
void checkNumberFormat(const QString& format) {
  if (format.isEmpty()) throw VtError(QStringLiteral("Пустой числовой формат"));
  bool ok = format.size() <= 255;
  // Tabs and line breaks fall under 0x20 and are refused too. The loop only lowers the flag, so a
  // too long format stays refused whatever its characters.
  for (QChar ch : format)
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch.unicode() >= 0xFFFE) ok = false;
  if (!ok) throw VtError(QStringLiteral("Неверный числовой формат: \"%1\"").arg(format));
}

void checkCell(int row, int column) {
  if (!detail::validCell(row, column))
    throw VtError(QStringLiteral("Ячейка вне листа: строка %1, столбец %2").arg(row).arg(column));
}

// Each part that is neither a relationship file nor plain XML needs its own Override here; a part
// added to the blank package in blank() needs one as well.
const char kBlankContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";
const char kBlankRootRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
// The r:id of the sheet must match the Id in kBlankWorkbookRels. The sheet name is given as UTF-8
// bytes, and its literal is split before the digit because a hex escape would otherwise swallow
// it. fullCalcOnLoad makes the spreadsheet compute the formulas when it opens the file.
const char kBlankWorkbook[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView activeTab=\"0\"/></bookViews>"
    "<sheets><sheet name=\"\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82" "1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
    "<calcPr fullCalcOnLoad=\"1\"/></workbook>";
const char kBlankWorkbookRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
// sheetData starts empty, so the new sheet holds no cells until one is written or styled.
const char kBlankSheet[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

}  // namespace

// ---- Cell ----

QString Cell::address(bool absolute) const {
  return QString::fromStdString(detail::a1(row_, column_, absolute, absolute));
}

void Cell::setText(const QString& text) {
  // Checked before ensureCell, so a refused text does not leave a new empty cell behind. setNumber
  // and putA1 keep the same order.
  if (text.size() > kMaxTextLength)
    throw VtError(QStringLiteral("Текст для ячейки %1 длиннее %2 знаков").arg(cellName(row_, column_)).arg(kMaxTextLength));
  data_->putText(data_->ensureCell(row_, column_), detail::cellKey(row_, column_), text.toStdString());
}

void Cell::setNumber(double value) {
  // NaN and the infinities have no written form as a cell number.
  if (!std::isfinite(value))
    throw VtError(QStringLiteral("В ячейку %1 нельзя записать нечисловое значение").arg(cellName(row_, column_)));
  data_->putNumber(data_->ensureCell(row_, column_), detail::cellKey(row_, column_), value);
}

void Cell::setValue(const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::Text: setText(value.textRef()); break;
    case Variant::Kind::Number: setNumber(value.numberRef()); break;
    // Every kind other than text and number ends here, so writing such a value over a filled cell
    // empties it.
    default: clear(); break;
  }
}

void Cell::clear() {
  // findCell instead of ensureCell: clearing a cell that is not held must not create it.
  if (CellRec* c = data_->findCell(row_, column_)) data_->clearValue(*c, detail::cellKey(row_, column_));
}

void Cell::setFormula(const QString& formula) {
  QString f = formula.trimmed();
  // Just one "=" is taken off, after trimming: " =A1+1 " becomes "A1+1" with length 4, while
  // "==A1" keeps its second sign.
  if (f.startsWith(u'=')) f = f.mid(1);
  putA1(f.toStdString(), f.size());
}

void Cell::putA1(std::string formula, qsizetype length) {
  // An empty formula, or a lone "=", clears the value and does not count as an error.
  if (formula.empty()) { clear(); return; }
  if (length > kMaxFormulaLength)
    throw VtError(QStringLiteral("Формула для ячейки %1 слишком длинна").arg(cellName(row_, column_)));
  data_->putFormula(data_->ensureCell(row_, column_), detail::cellKey(row_, column_), formula);
}

void Cell::setFormulaR1C1(const QString& formula) {
  // Relative parts are resolved against this cell: in H3, RC[-5] means column 8 - 5 = 3, that is
  // C3.
  std::string converted = detail::r1c1ToA1(formula.toStdString(), row_, column_);
  // A formula of plain characters needs no trip through QString (one in each row of a long sheet).
  const bool plain = std::all_of(converted.begin(), converted.end(), [](char c) { return c > ' ' && c < 0x7F; });
  // A space also fails the test, so such a formula goes through setFormula and is trimmed there.
  // Bytes of non-ASCII characters fail whether char is signed or not.
  if (!plain) return setFormula(QString::fromStdString(converted));
  if (!converted.empty() && converted.front() == '=') converted.erase(0, 1);
  // All characters are single ASCII bytes here, so the byte count equals the length in QString
  // units that putA1 expects.
  const auto length = static_cast<qsizetype>(converted.size());
  putA1(std::move(converted), length);
}

namespace {
// Shared by number() and text(). A cell that is not held gives an Empty value. A formula is
// evaluated first; if that gives nothing, its stored result is used, and without one the call
// throws.
Value currentValue(WorkbookData* d, int row, int column) {
  uint64_t key = detail::cellKey(row, column);
  const CellRec* c = d->findCell(row, column);
  if (!c) return {};
  if (d->isFormula(*c, key)) {
    if (auto v = d->evaluateCell(key)) return *v;
    // Looked up again after evaluateCell, so nothing here relies on the record staying in place
    // during the evaluation.
    c = d->findCell(row, column);
    // A record backed by an XML node has its result in the "v" child; one without a node tells by
    // hasResult.
    if (c->node ? static_cast<bool>(c->node.child("v")) : c->hasResult) return d->rawValue(c);  // the cached result the file carries
    throw VtError(QStringLiteral("Значение формулы в ячейке %1 не вычислено").arg(cellName(row, column)));
  }
  return d->rawValue(c);
}
}  // namespace

double Cell::number() const {
  Value v = currentValue(data_, row_, column_);
  switch (v.kind) {
    case Value::Kind::Empty: return 0;
    case Value::Kind::Number: return v.number;
    case Value::Kind::Text: {
      // Text is accepted if it reads as a number; the error otherwise quotes the text, so the user
      // can find the wrong entry.
      if (auto d = rus::toDouble(QString::fromStdString(v.text), true)) return *d;
      throw VtError(QStringLiteral("В ячейке %1 не число: %2").arg(cellName(row_, column_), QString::fromStdString(v.text)));
    }
    default:
      throw VtError(QStringLiteral("В ячейке %1 ошибка: %2").arg(cellName(row_, column_), QString::fromStdString(v.text)));
  }
}

QString Cell::text() const {
  Value v;
  // Unlike number(), a formula that cannot be computed gives an empty text here instead of an
  // exception, so "" does not prove that the cell is empty; isEmpty() answers that.
  try {
    v = currentValue(data_, row_, column_);
  } catch (const VtError&) {
    return {};
  }
  switch (v.kind) {
    case Value::Kind::Empty: return {};
    case Value::Kind::Number: return rus::fromDouble(v.number);
    // Covers plain text and error values alike: an error is shown as its own text.
    default: return QString::fromStdString(v.text);
  }
}

QString Cell::formula() const {
  const CellRec* c = data_->findCell(row_, column_);
  if (!c || !data_->isFormula(*c, detail::cellKey(row_, column_))) return {};
  // The stored formula has no "=" and may hold escapes, so both are undone to give back what
  // setFormula would accept.
  return QStringLiteral("=") + QString::fromStdString(detail::decodeEscapes(std::string(data_->formulaText(*c))));
}

bool Cell::isEmpty() const {
  const CellRec* c = data_->findCell(row_, column_);
  return !c || data_->isEmpty(*c);
}

bool Cell::isNumber() const {
  const CellRec* c = data_->findCell(row_, column_);
  return c && data_->isNumber(*c);
}

void Cell::setBold(bool on) {
  // A look needs a record to hang on, so styling creates the cell even when it has no value.
  // withBold takes the present style index and gives the one to use instead, and only this cell is
  // pointed to it.
  CellRec& c = data_->ensureCell(row_, column_);
  data_->setCellStyle(c, data_->styles.withBold(data_->cellStyle(c), on));
}

void Cell::setItalic(bool on) {
  CellRec& c = data_->ensureCell(row_, column_);
  data_->setCellStyle(c, data_->styles.withItalic(data_->cellStyle(c), on));
}

void Cell::growFontSize(double points) {
  if (!std::isfinite(points)) throw VtError(QStringLiteral("Неверный размер шрифта"));
  CellRec& c = data_->ensureCell(row_, column_);
  int xf = data_->cellStyle(c);
  // Size 11 with -2 gives 9; size 2 with -5 would give -3 and is held at 1.
  data_->setCellStyle(c, data_->styles.withFontSize(xf, std::max(1.0, data_->styles.fontSize(xf) + points)));
}

namespace {
// The look a cell has or would have, found without creating it: its own style first, then the
// row's, then the column's. The reading methods rely on this to leave the sheet unchanged.
int styleAt(WorkbookData* d, int row, int column) {
  if (const CellRec* c = d->findCell(row, column)) return d->cellStyle(*c);
  auto r = d->rows.find(row);
  // A row's "s" counts only together with customFormat; without that flag the column's style
  // applies.
  if (r != d->rows.end() && r->second.node.attribute("customFormat").as_bool())
    return d->styles.clampXf(r->second.node.attribute("s").as_int(0));
  return d->styles.clampXf(d->columnStyle(column));
}
}  // namespace

bool Cell::bold() const { return data_->styles.bold(styleAt(data_, row_, column_)); }
bool Cell::italic() const { return data_->styles.italic(styleAt(data_, row_, column_)); }
double Cell::fontSize() const { return data_->styles.fontSize(styleAt(data_, row_, column_)); }

void Cell::setNumberFormat(const QString& format) {
  checkNumberFormat(format);
  CellRec& c = data_->ensureCell(row_, column_);
  data_->setCellStyle(c, data_->styles.withNumberFormat(data_->cellStyle(c), format.toStdString()));
}

QString Cell::numberFormat() const {
  return QString::fromStdString(data_->styles.numberFormat(styleAt(data_, row_, column_)));
}

// ---- Range ----

QString Range::address(bool absolute) const {
  QString first = QString::fromStdString(detail::a1(firstRow, firstColumn, absolute, absolute));
  if (firstRow == lastRow && firstColumn == lastColumn) return first;
  return first + u':' + QString::fromStdString(detail::a1(lastRow, lastColumn, absolute, absolute));
}

// ---- Workbook ----

Workbook::Workbook() : data_(std::make_unique<WorkbookData>()) {}
// Defined here because the header only declares WorkbookData, and unique_ptr needs the full type
// to delete it.
Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::blank() {
  // The constructor is private, so make_unique could not reach it.
  std::unique_ptr<Workbook> wb(new Workbook());
  std::vector<detail::ZipEntry> package = {
      {"[Content_Types].xml", kBlankContentTypes}, {"_rels/.rels", kBlankRootRels},
      {"xl/workbook.xml", kBlankWorkbook},         {"xl/_rels/workbook.xml.rels", kBlankWorkbookRels},
      {"xl/worksheets/sheet1.xml", kBlankSheet},  {"xl/styles.xml", detail::kDefaultStyles}};
  // The blank package goes through the same load as a template, so later code need not tell the
  // two apart.
  wb->data_->load(std::move(package));
  return wb;
}

std::unique_ptr<Workbook> Workbook::fromTemplate(const QString& path) {
  std::unique_ptr<Workbook> wb(new Workbook());
  try {
    // Thrown inside the try on purpose: the handler below adds the path and the common wording.
    if (!QFileInfo(path).isFile()) throw VtError(QStringLiteral("файл не найден"));
    // Read at each opening, so setReadLimits affects templates opened later, not workbooks already
    // loaded.
    detail::ZipLimits limits{g_limits.maxEntries, g_limits.maxEntrySize, g_limits.maxTotalSize};
    wb->data_->load(detail::readZip(path, limits));
  } catch (const VtError& e) {
    throw VtError(QStringLiteral("Не удалось открыть шаблон %1: %2").arg(path, e.description()));
  } catch (const std::bad_alloc&) {
    throw VtError(QStringLiteral("Не удалось открыть шаблон %1: недостаточно памяти").arg(path));
  } catch (const std::exception& e) {
    // whatever else an outside file provokes reaches the caller as the same clear error
    throw VtError(QStringLiteral("Не удалось открыть шаблон %1: %2").arg(path, QString::fromUtf8(e.what())));
  }
  // The template's name without its last suffix becomes the first part of the output name until
  // setDocumentName replaces it: "a.b.xltx" gives "a.b".
  wb->data_->kind = QFileInfo(path).completeBaseName();
  return wb;
}

Cell Workbook::cell(const QString& a1) {
  detail::CellRef ref;
  std::string text = a1.trimmed().toStdString();
  if (!detail::parseA1(text, ref)) throw VtError(QStringLiteral("Неверный адрес ячейки: \"%1\"").arg(a1));
  return Cell(data_.get(), ref.row, ref.column);
}

Cell Workbook::cell(int row, int column) {
  checkCell(row, column);
  return Cell(data_.get(), row, column);
}

Cell Workbook::cell(int row, const QString& columnLetters) {
  // All "$" signs are dropped before the letters are read. 0 marks letters that name no column; a
  // result beyond the last column is caught by checkCell.
  int column = detail::columnNumber(columnLetters.trimmed().remove(u'$').toStdString());
  if (column == 0) throw VtError(QStringLiteral("Неверное имя столбца: \"%1\"").arg(columnLetters));
  checkCell(row, column);
  return Cell(data_.get(), row, column);
}

Range Workbook::range(const QString& a1Range) const {
  QStringList parts = a1Range.trimmed().split(u':');
  detail::CellRef a, b;
  bool ok = parts.size() == 1 || parts.size() == 2;
  ok = ok && detail::parseA1(parts[0].trimmed().toStdString(), a);
  if (ok) b = a;
  if (ok && parts.size() == 2) ok = detail::parseA1(parts[1].trimmed().toStdString(), b);
  if (!ok) throw VtError(QStringLiteral("Неверный адрес диапазона: \"%1\"").arg(a1Range));
  // Rows and columns are ordered separately, so any two opposite corners will do: "L8:A10" gives
  // rows 8 to 10 and columns 1 to 12.
  return {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row), std::max(a.column, b.column)};
}

Range Workbook::range(const Cell& first, const Cell& last) {
  return {std::min(first.row(), last.row()), std::min(first.column(), last.column()),
          std::max(first.row(), last.row()), std::max(first.column(), last.column())};
}

namespace {
// Range is an open struct that callers can fill by hand, so its corners and their order are
// checked again before use.
void checkRange(const Range& r) {
  if (!detail::validCell(r.firstRow, r.firstColumn) || !detail::validCell(r.lastRow, r.lastColumn) ||
      r.firstRow > r.lastRow || r.firstColumn > r.lastColumn)
    throw VtError(QStringLiteral("Неверный диапазон ячеек"));
  // every cell of a bordered block is written: keep that to what a sheet of a document needs
  if (static_cast<long long>(r.lastRow - r.firstRow + 1) * (r.lastColumn - r.firstColumn + 1) > 1000000)
    throw VtError(QStringLiteral("Слишком большой диапазон ячеек: %1").arg(r.address()));
}
}  // namespace

void Workbook::select(const Range& r) {
  checkRange(r);
  data_->selection = r;
}

bool Workbook::hasSelection() const { return data_->selection.has_value(); }

Range Workbook::selection() const {
  if (!data_->selection) throw VtError(QStringLiteral("Не выделен диапазон ячеек"));
  return *data_->selection;
}

void Workbook::borderAround(const Range& r) {
  checkRange(r);
  auto apply = [&](int row, int column, detail::Edge e) {
    CellRec& c = data_->ensureCell(row, column);
    data_->setCellStyle(c, data_->styles.withEdge(data_->cellStyle(c), e, detail::EdgeStyle::Medium));
  };
  // withEdge changes one edge at a time, so a corner cell collects two edges and a single-cell
  // range all four. For B2:D4 the eight outer cells are written and C3 is left alone.
  for (int row = r.firstRow; row <= r.lastRow; ++row) apply(row, r.firstColumn, detail::Edge::Left);
  for (int col = r.firstColumn; col <= r.lastColumn; ++col) apply(r.firstRow, col, detail::Edge::Top);
  for (int col = r.firstColumn; col <= r.lastColumn; ++col) apply(r.lastRow, col, detail::Edge::Bottom);
  for (int row = r.firstRow; row <= r.lastRow; ++row) apply(row, r.lastColumn, detail::Edge::Right);
}

void Workbook::borderInsideHorizontal(const Range& r) {
  checkRange(r);
  // Stops one row early, since each pass draws the line below its row: rows 2 to 4 get lines under
  // 2 and 3, and a single row gets none.
  for (int row = r.firstRow; row < r.lastRow; ++row)
    for (int col = r.firstColumn; col <= r.lastColumn; ++col) {
      // the line between two rows is the bottom of the upper cell and the top of the lower one
      CellRec& up = data_->ensureCell(row, col);
      data_->setCellStyle(up, data_->styles.withEdge(data_->cellStyle(up), detail::Edge::Bottom, detail::EdgeStyle::Thin));
      // The upper cell is finished before this call, which may add a record, so no older reference
      // is used after it.
      CellRec& down = data_->ensureCell(row + 1, col);
      data_->setCellStyle(down, data_->styles.withEdge(data_->cellStyle(down), detail::Edge::Top, detail::EdgeStyle::Thin));
    }
}

CellBorders Workbook::borders(int row, int column) const {
  checkCell(row, column);
  // Goes through styleAt, so a cell never written reports the edges its row or column style gives
  // it.
  int xf = styleAt(data_.get(), row, column);
  auto conv = [&](detail::Edge e) {
    switch (data_->styles.edge(xf, e)) {
      case detail::EdgeStyle::None: return Line::None;
      case detail::EdgeStyle::Thin: return Line::Thin;
      case detail::EdgeStyle::Medium: return Line::Medium;
      default: return Line::Other;
    }
  };
  return {conv(detail::Edge::Left), conv(detail::Edge::Top), conv(detail::Edge::Bottom), conv(detail::Edge::Right)};
}

void Workbook::setColumnWidth(int column, double width) {
  // Row 1 is always valid, so this checks the column alone.
  checkCell(1, column);
  if (!std::isfinite(width) || width < 0 || width > 255)
    throw VtError(QStringLiteral("Неверная ширина столбца: %1").arg(rus::fromDouble(width)));
  // One col element can cover a span of columns (min to max), so this column gets its own before
  // anything is changed; otherwise its neighbours would change too. The width attribute must
  // already be there, as pugixml ignores set_value on a missing one.
  pugi::xml_node c = data_->isolateColumn(column);
  c.attribute("width").set_value(detail::numberText(width).c_str());
  if (!c.attribute("customWidth")) c.append_attribute("customWidth");
  c.attribute("customWidth").set_value("1");
  data_->touch();
}

double Workbook::columnWidth(int column) const {
  checkCell(1, column);
  // The first element whose span holds the column decides. A missing min or max reads as 0 and so
  // matches no column.
  for (pugi::xml_node cols = data_->worksheet.child("cols"); cols; cols = cols.next_sibling("cols"))
    for (pugi::xml_node c = cols.child("col"); c; c = c.next_sibling("col"))
      if (column >= c.attribute("min").as_int(0) && column <= c.attribute("max").as_int(0))
        return c.attribute("width").as_double(0);
  return 0;
}

void Workbook::setColumnNumberFormat(int column, const QString& format) {
  checkCell(1, column);
  checkNumberFormat(format);
  std::string code = format.toStdString();
  pugi::xml_node c = data_->isolateColumn(column);
  // Builds on the column's present style, so its font and borders stay and only the number format
  // changes.
  int style = data_->styles.withNumberFormat(data_->styles.clampXf(c.attribute("style").as_int(0)), code);
  if (!c.attribute("style")) c.append_attribute("style");
  c.attribute("style").set_value(style);
  // The col element has just changed, so column styles worked out earlier no longer hold. Cells
  // already held carry their own style, which wins over the column's in styleAt, so they are
  // updated one by one below.
  data_->columnStylesValid = false;
  // a column right of every cell held has none to change (a new sheet's columns before their cells)
  if (column <= data_->widestColumn)
    for (const auto& [row, cells] : data_->rows)
      if (CellRec* cell = data_->findCell(row, column))
        data_->setCellStyle(*cell, data_->styles.withNumberFormat(data_->cellStyle(*cell), code));
  data_->touch();
}

// Used by saveToOutput only; saveAs takes its name from the given path.
void Workbook::setDocumentName(const QString& kind, const QString& subject) {
  data_->kind = kind;
  data_->subject = subject;
}

void Workbook::saveAs(const QString& path) {
  QFileInfo info(path);
  writeThroughTemporary(info.absolutePath(), *data_, [&](const QString& tmp) {
    // std::rename replaces an existing target on Unix systems, where QFile::rename would refuse.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
      throw VtError(QStringLiteral("Не удалось сохранить файл %1").arg(path));
  });
  // Reached only after a successful move, so a failed save leaves the old path and the modified
  // flag as they were.
  data_->savedPath = info.absoluteFilePath();
  data_->modified = false;
}

QString Workbook::saveToOutput() {
  QString folder = outputFolder();
  QStringList parts;
  for (const QString& p : {data_->kind, data_->subject}) {
    // A part that is empty after cleaning is left out, so the joined name has no doubled spaces.
    QString s = safeFileNamePart(p);
    if (!s.isEmpty()) parts << s;
  }
  if (parts.isEmpty()) parts << QStringLiteral("Книга");
  // Dashes instead of colons in the time, because file names may not hold ":" everywhere. Two
  // saves within one second get the same base and are told apart by the number below.
  parts << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
  QString base = QDir(folder).filePath(parts.join(u' '));

  QString saved;
  writeThroughTemporary(folder, *data_, [&](const QString& tmp) {
    // a new name each time: QFile::rename never replaces an existing file
    for (int n = 1; n <= 10000; ++n) {
      // The first try has no number, then come "name (2).xlsx", "name (3).xlsx" and so on.
      QString candidate = base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".xlsx");
      if (QFile::exists(candidate)) continue;
      if (QFile::rename(tmp, candidate)) {
        saved = candidate;
        return;
      }
      // A failed rename with the name now taken means that another program was quicker, so the
      // next number is tried. If the name is still free, the trouble lies elsewhere and more
      // numbers would not help.
      if (!QFile::exists(candidate)) break;
    }
    throw VtError(QStringLiteral("Не удалось сохранить книгу в папке %1").arg(folder));
  });
  data_->savedPath = saved;
  data_->modified = false;
  return saved;
}

QString Workbook::saveAndOpen() {
  QString path = saveToOutput();
  // The result is ignored: the file is saved by now, and the caller gets its path even when
  // nothing could show it.
  openFile(path);
  return path;
}

QString Workbook::savedPath() const { return data_->savedPath; }
bool Workbook::isModified() const { return data_->modified; }
QString Workbook::activeSheetName() const { return data_->sheetName; }

// ---- output folder, opener, names ----

void setOutputFolder(const QString& folder) { g_outputFolder = folder; }

QString outputFolder() {
  // Only names the folder; it is created by writeThroughTemporary when something is saved.
  if (!g_outputFolder.isEmpty()) return g_outputFolder;
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  return QDir(docs).filePath(QStringLiteral("Велтаро"));
}

void setOpener(std::function<bool(const QString& path)> opener) { g_opener = std::move(opener); }

namespace {
// The desktop's opener run where its answer can be heard: xdg-open that finds no program for
// the file ends with an error code and shows nothing, so the status line says so. It is never
// waited for and never stopped: the program it starts may outlive this one.
bool desktopOpen(const QString& path) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  // Has no parent and must outlive this call. It is freed by the finished handler, or below when
  // the start fails, since finished is not emitted then.
  auto* process = new QProcess();
  process->setProgram(opener);
  // Passed as a single argument without a shell, so spaces and quotes in the path need no
  // escaping.
  process->setArguments({path});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, [process, path](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0)
      app_state::writeStatus(QStringLiteral("Файл сохранён, но на компьютере нет программы, открывающей файлы .%1: %2")
                                 .arg(QFileInfo(path).suffix(), QDir::toNativeSeparators(path)));
    // deleteLater, because the object is still emitting this signal and must not be destroyed
    // inside its own handler.
    process->deleteLater();
  });
  process->start();
  // True says only that the opener runs. Whether it found a program is known later, when the event
  // loop delivers finished.
  if (!process->waitForStarted()) {
    delete process;
    return false;
  }
  return true;
}
}  // namespace

bool openFile(const QString& path) {
  if (g_opener) return g_opener(path);
  return desktopOpen(path);
}

QString unopenedText(const QStringList& files, const QString& savedOne, const QString& savedMany) {
  if (files.size() == 1) return savedOne + QStringLiteral(" в файл ") + files.front() + QStringLiteral(", но открыть его не удалось");
  // The folder is taken from the first file, so the message suits files saved together in one
  // folder.
  if (files.size() > 1)
    return savedMany + QStringLiteral(" (%1), но открыть их не удалось. Папка: ").arg(files.size()) +
           QFileInfo(files.front()).absolutePath();
  return QString();
}

QString safeFileNamePart(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar ch : text) {
    char16_t c = ch.unicode();
    // Replaced one for one, so "A/B: C" becomes "A_B_ C". Tabs and line breaks turn into "_" here,
    // before simplified() could make spaces of them.
    if (c < 0x20 || c == 0x7F || QStringView(u"<>:\"/\\|?*").contains(ch)) out += u'_';
    else out += ch;
  }
  // Runs of spaces shrink to one, then dots and spaces are taken off both ends: "..report. "
  // becomes "report". A text made only of these gives "", which saveToOutput skips.
  out = out.simplified();
  while (!out.isEmpty() && (out.front() == u'.' || out.front() == u' ')) out.remove(0, 1);
  while (!out.isEmpty() && (out.back() == u'.' || out.back() == u' ')) out.chop(1);
  // The cut may fall just after a space, hence the second trim.
  if (out.size() > 80) out = out.left(80).trimmed();
  return out;
}

void setReadLimits(const ReadLimits& limits) { g_limits = limits; }
ReadLimits readLimits() { return g_limits; }

}  // namespace workbook
