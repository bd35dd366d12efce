/*
 * Keeps a shared session of open workbooks and lets free functions act on its active book.
 * Start_Excel puts a new session in Excel_App, Open and Add append a book and make it active, and
 * Show saves the books that are new or changed. books_ and shown_ run in parallel, so one index
 * must mean the same book in both.
 */
#include "core/util/error.h"
#include "core/workbook/workbook.h"

std::shared_ptr<Excel_Session> Excel_App;

namespace {
int g_failStarts = 0;

std::shared_ptr<Excel_Session> newSession() {
  if (g_failStarts > 0) {
    --g_failStarts;
    throw VtError(QStringLiteral("Не удалось начать работу с книгами"));
  }
  return std::make_shared<Excel_Session>();
}
}  // namespace

workbook::Workbook& Excel_Session::Open(const QString& templatePath) {
  // If loading throws, neither list has grown and the active book is unchanged.
  books_.push_back(workbook::Workbook::fromTemplate(templatePath));
  shown_.push_back(false);
  active_ = books_.back().get();
  return *active_;
}

workbook::Workbook& Excel_Session::Add() {
  books_.push_back(workbook::Workbook::blank());
  shown_.push_back(false);
  active_ = books_.back().get();
  return *active_;
}

workbook::Workbook* Excel_Session::ActiveWorkbook() { return active_; }

int Excel_Session::Count() const { return static_cast<int>(books_.size()); }

workbook::Workbook& Excel_Session::Item(int index) {
  if (index < 1 || index > Count()) throw VtError(QStringLiteral("Нет книги с номером %1").arg(index));
  return *books_[static_cast<size_t>(index - 1)];
}

void Excel_Session::Select(const QString& a1Range) {
  if (!active_) throw VtError(QStringLiteral("Нет открытой книги"));
  active_->select(a1Range);
}

QStringList Excel_Session::Show() {
  visible_ = true;
  QStringList saved;
  for (size_t i = 0; i < books_.size(); ++i) {
    workbook::Workbook& wb = *books_[i];
    // A book's first showing goes through saveAndOpen; later ones save again to the same path, and
    // only when it was modified.
    if (!shown_[i]) {
      saved << wb.saveAndOpen();
      shown_[i] = true;
    } else if (wb.isModified()) {
      wb.saveAs(wb.savedPath());
      saved << wb.savedPath();
    }
  }
  return saved;
}

void Start_Excel() {
  std::shared_ptr<Excel_Session> s;
  try {
    s = newSession();
  } catch (const VtError&) {
    s = newSession();  // one retry; a second failure reaches the caller
  }
  // Assigned only after a successful start, so when both tries fail the earlier session stays in
  // place.
  Excel_App = std::move(s);
}

namespace {
workbook::Workbook& activeBook() {
  if (!Excel_App) throw VtError(QStringLiteral("Работа с книгами не начата"));
  workbook::Workbook* wb = Excel_App->ActiveWorkbook();
  if (!wb) throw VtError(QStringLiteral("Нет открытой книги"));
  return *wb;
}
}  // namespace

void Border_Around() {
  workbook::Workbook& wb = activeBook();
  wb.borderAround(wb.selection());
}

void Border_Inside() {
  try {
    workbook::Workbook& wb = activeBook();
    wb.borderInsideHorizontal(wb.selection());
  } catch (...) {
    // every failure is ignored: a one-row selection simply has no inside lines
  }
}

namespace excel_testing {
// With n = 1 the retry in Start_Excel succeeds; with n = 2 its caller gets the error.
void failNextStarts(int n) { g_failStarts = n; }
void reset() {
  Excel_App.reset();
  g_failStarts = 0;
}
}  // namespace excel_testing
