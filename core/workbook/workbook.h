#pragma once
// The workbook layer: Office Open XML workbooks opened from a template (.xltx/.xlsx) or started
// blank, written cell by cell on the active sheet, then saved to a new file in the user's output
// folder and opened with the desktop's spreadsheet program.
//
// Every failure reaches the caller as a VtError with a Russian description: a damaged or foreign
// template, a bad cell address, a non-finite number, a file that cannot be written.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/util/variant.h"

namespace workbook {

class Workbook;
struct WorkbookData;

// One cell of the active sheet of a workbook. A light handle: copy it freely while its workbook
// lives. Row and column count from 1.
class Cell {
 public:
  int row() const { return row_; }
  int column() const { return column_; }
  // "$A$1" (the spreadsheet's default form) or "A1" with absolute = false.
  QString address(bool absolute = true) const;

  // Values. A text is always stored as text, never read as a number or a date, so it needs no
  // leading apostrophe as the spreadsheet's text mark: an apostrophe given is kept as a character.
  void setText(const QString& text);
  // Throws VtError for a non-finite value (nothing is written).
  void setNumber(double value);
  // Empty or Null clears the value, a text is setText, a number setNumber.
  void setValue(const Variant& value);
  void clear();  // the value only; the cell's look stays
  // A1 formula, with or without the leading "=". Its cached result is written too where the
  // layer can compute it (arithmetic, string literals, SUM over held cells).
  void setFormula(const QString& formula);
  // An R1C1 formula ("=RC[-5]*(100+RC[-1])/100"), converted to A1 relative to this cell.
  void setFormulaR1C1(const QString& formula);

  // Reading back. number(): a number, a formula's numeric cached result, a text that reads as a
  // Russian number; empty gives 0; any other text throws VtError.
  double number() const;
  QString text() const;     // the shown value as plain text ("" when empty; numbers shortest form)
  QString formula() const;  // "=..." or "" when the cell holds no formula
  bool isEmpty() const;
  bool isNumber() const;    // a number value (not a formula, not a text)

  // Font, each keeping the rest of the cell's look.
  void setBold(bool on);
  void setItalic(bool on);
  void growFontSize(double points);  // -2 makes the font 2 points smaller; never below 1
  bool bold() const;
  bool italic() const;
  double fontSize() const;

  void setNumberFormat(const QString& format);  // such as "0.000" or "0.00"
  QString numberFormat() const;                 // "General" when none

  // Alignment. CenterAcross centres the text over this cell and the next cells that are also
  // CenterAcross and empty (a heading over two columns without merging them).
  enum class HAlign { General, Left, Center, Right, CenterAcross };
  void setHorizontalAlignment(HAlign align);
  // A text longer than the column is shown in a smaller font so that it fits (the row keeps its
  // height, which readers do not recompute for broken lines).
  void setShrinkToFit(bool on);

 private:
  friend class Workbook;
  void putA1(std::string formula, qsizetype length);  // without "="; length in QString units
  Cell(WorkbookData* data, int row, int column) : data_(data), row_(row), column_(column) {}
  WorkbookData* data_;
  int row_;
  int column_;
};

// A rectangular block of the active sheet.
struct Range {
  int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
  QString address(bool absolute = true) const;  // "$A$8:$L$10"; one cell gives "$A$8"
};

// Border weight read back from a cell's edge.
enum class Line { None, Thin, Medium, Other };
struct CellBorders {
  Line left = Line::None, top = Line::None, bottom = Line::None, right = Line::None;
};

class Workbook {
 public:
  // A new blank workbook with one sheet ("Лист1").
  static std::unique_ptr<Workbook> blank();
  // A new workbook made from a template or workbook file; the file itself is only read.
  // Throws VtError ("Не удалось открыть шаблон ...") for a missing, damaged or foreign file.
  static std::unique_ptr<Workbook> fromTemplate(const QString& path);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Cells of the active sheet. An A1 address in any case, with or without "$" ("b8", "$L$3").
  // A bad address or one outside the sheet (1..1048576 rows, A..XFD) throws VtError.
  Cell cell(const QString& a1);
  Cell cell(int row, int column);
  Cell cell(int row, const QString& columnLetters);
  // "A8:L10", "$A$8:$L$10" or a single cell; the corners in any order.
  Range range(const QString& a1Range) const;
  static Range range(const Cell& first, const Cell& last);

  // The current selection (the spreadsheet's Select). None until set.
  void select(const Range& range);
  void select(const QString& a1Range) { select(range(a1Range)); }
  bool hasSelection() const;
  Range selection() const;  // throws VtError when nothing is selected

  // Borders with automatic colour: medium on the four outer edges of the block, and thin
  // horizontal lines between its rows (none for one row). Other edges stay as they are.
  void borderAround(const Range& range);
  void borderInsideHorizontal(const Range& range);
  CellBorders borders(int row, int column) const;

  // Columns (1-based). Width in the spreadsheet's character units.
  void setColumnWidth(int column, double width);
  double columnWidth(int column) const;  // 0 when the sheet keeps the default width
  // The format of the column and of its cells written so far; later new cells of the column
  // take it as well.
  void setColumnNumberFormat(int column, const QString& format);

  // How the active sheet prints: orientation, scaled to one page wide (as many pages tall as it
  // takes), the block printed and the rows repeated on top of every page. Throws VtError for a
  // block or rows outside the sheet.
  struct PageSetup {
    bool landscape = false;
    bool fitToWidth = false;
    std::optional<Range> printArea;
    int titleFirstRow = 0, titleLastRow = 0;  // 0: no repeated rows
  };
  void setPageSetup(const PageSetup& setup);

  // What the saved file is called: "<kind> <subject> <yyyy-MM-dd HH-mm-ss>.xlsx", unsafe
  // characters replaced. The kind defaults to "Книга".
  void setDocumentName(const QString& kind, const QString& subject = QString());

  // Saves to the given path (an existing file there is replaced atomically). Throws VtError.
  void saveAs(const QString& path);
  // Saves to a new file in the output folder (never overwriting one) and returns its path.
  QString saveToOutput();
  // saveToOutput, then the opener; returns the saved path. A failing opener is not an error.
  QString saveAndOpen();
  QString savedPath() const;  // "" until saved
  bool isModified() const;    // written since the last save (or never saved)

  QString activeSheetName() const;

 private:
  Workbook();
  std::unique_ptr<WorkbookData> data_;
};

// The user's output folder for saved workbooks: by default the documents folder's subfolder
// "Велтаро". An empty text goes back to the default. Created when missing on save.
void setOutputFolder(const QString& folder);
QString outputFolder();

// The one way a saved workbook is shown: by default the desktop's opener (xdg-open, else
// QDesktopServices::openUrl); when the opener starts but finds no program for the file, the
// status line says so with the file's path. Tests replace it so nothing is launched; an empty
// function restores the default.
void setOpener(std::function<bool(const QString& path)> opener);
bool openFile(const QString& path);

// What the status line says of workbooks saved that the opener could not show: the file, or for
// several how many and their folder, and that it was not opened ("Калькуляция сохранена",
// "Калькуляции сохранены" name what they are); "" for none.
QString unopenedText(const QStringList& files, const QString& savedOne, const QString& savedMany);

// A file name part with the characters that file systems refuse replaced by "_".
QString safeFileNamePart(const QString& text);

// Limits applied to every template read (an outside file).
struct ReadLimits {
  int maxEntries = 2000;
  qint64 maxEntrySize = 64LL * 1024 * 1024;   // unpacked bytes per entry
  qint64 maxTotalSize = 256LL * 1024 * 1024;  // unpacked bytes in all
};
void setReadLimits(const ReadLimits& limits);  // tests
ReadLimits readLimits();

}  // namespace workbook

// The spreadsheet session of one export (the spreadsheet application object): its workbooks,
// the active one, and showing them. Start_Excel makes a new one for every export.
class Excel_Session {
 public:
  // The workbook collection: a new workbook from a template file / a new blank workbook; the
  // new one becomes active. fromTemplate failures throw VtError.
  workbook::Workbook& Open(const QString& templatePath);
  workbook::Workbook& Add();
  workbook::Workbook* ActiveWorkbook();  // null before the first Open/Add
  int Count() const;
  workbook::Workbook& Item(int index);  // 1-based

  // The selection of the active workbook; throws VtError without an active workbook.
  void Select(const QString& a1Range);

  // "Make the application visible": every workbook not yet shown is saved to the output folder
  // and opened; a shown workbook written again since is saved again to its own file. Returns the
  // paths saved by this call. Throws VtError when a save fails.
  QStringList Show();
  bool Visible() const { return visible_; }

 private:
  std::vector<std::unique_ptr<workbook::Workbook>> books_;
  std::vector<bool> shown_;
  workbook::Workbook* active_ = nullptr;
  bool visible_ = false;
};

// The session created last; null until the first Start_Excel.
extern std::shared_ptr<Excel_Session> Excel_App;

// A new session in Excel_App. One failed start is retried once; a second failure throws and
// leaves Excel_App as it was.
void Start_Excel();
// Medium outline of the current selection of Excel_App; failures (no session, no workbook,
// nothing selected) reach the caller.
void Border_Around();
// Thin inside horizontal lines of the current selection; every failure is ignored.
void Border_Inside();

namespace excel_testing {
// The next n session starts fail (for the retry rule).
void failNextStarts(int n);
void reset();  // Excel_App empty, no planned failures
}  // namespace excel_testing
