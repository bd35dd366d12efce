#include "core/util/helpers.h"

#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/numtext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <array>
#include <chrono>
#include <cmath>

namespace {

bool haveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Whether Mouse_Wait itself holds an override cursor, so repeated calls stay balanced.
bool& mouseWaitHeld() {
  static bool held = false;
  return held;
}

}  // namespace

void Show_Err(const QString& message, const QString& module, const QString& procedure, int32_t code) {
  const QString cr = QStringLiteral("\r");
  const QString text = message + cr + module + cr + procedure + cr + QStringLiteral("Код: ") + QString::number(code);
  try {
    dlg::message(text, dlg::Buttons::Ok, dlg::Icon::Critical, QStringLiteral("Велтаро"));
  } catch (...) {
    // The error report must never fail its caller.
  }
}

void Show_Mess(const QString& text) {
  app_state::writeStatus(text);
  // Lets the new text paint during a long loop. Other handlers can run here too, so callers must
  // expect their state to change before this returns.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

namespace {
constexpr qint64 kMessInterval = 50;  // ms: about what the eye follows on a status line

std::function<qint64()>& messClock() {
  static std::function<qint64()> clock;
  return clock;
}

qint64 messNow() {
  if (messClock()) return messClock()();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

Mess_Throttle::Mess_Throttle(std::function<void(const QString&)> show) : show_(std::move(show)) {}

void Mess_Throttle::operator()(const QString& text) {
  const qint64 now = messNow();
  // With a text shown at 1000, those at 1020 and 1040 are held, the later replacing the earlier,
  // and one at 1050 goes out. shownAny_ lets the first text through even when the clock starts
  // near 0.
  if (shownAny_ && now - shownAt_ < kMessInterval) {
    held_ = text;
    holding_ = true;
    return;
  }
  // The state is settled before show_ runs, because show_ may process events that lead back into
  // this object.
  shownAt_ = now;
  shownAny_ = true;
  holding_ = false;
  if (show_) show_(text);
}

void Mess_Throttle::flush() {
  if (!holding_) return;
  holding_ = false;
  if (show_) show_(held_);
}

void mess_testing::setClock(std::function<qint64()> msec) { messClock() = std::move(msec); }

void Mouse_Wait(bool ready) {
  if (!haveGui()) return;
  if (ready) {
    // Qt stacks override cursors, so without this test a repeated Mouse_Wait(true) could pop one
    // pushed by a WaitCursor.
    if (mouseWaitHeld()) {
      QGuiApplication::restoreOverrideCursor();
      mouseWaitHeld() = false;
    }
  } else if (!mouseWaitHeld()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    mouseWaitHeld() = true;
  }
}

double Summ_Out(const QString& text) {
  double sum = 0;
  qsizetype start = 0;
  // Runs one step past the end so that the last part is closed like the others: "150/50" adds 150
  // at i = 3 and 50 at i = 6, giving 200. Empty parts are skipped, so an empty text gives 0.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'/' || text[i] == u'\\') {
      const QString part = text.mid(start, i - start);
      if (!part.isEmpty()) {
        const auto v = rus::toDouble(part);
        if (!v) throw typeMismatchError(part);
        sum += *v;
      }
      start = i + 1;
    }
  }
  // Each part is finite, but their sum may not be: "1E308/1E308" ends here.
  if (!std::isfinite(sum)) throw VtError(QStringLiteral("Переполнение"), 6);
  return sum;
}

QString Month_Name(int month, bool capital, bool genitive) {
  static const std::array<const char*, 12> nominative = {
      "январь", "февраль", "март", "апрель", "май", "июнь",
      "июль", "август", "сентябрь", "октябрь", "ноябрь", "декабрь"};
  static const std::array<const char*, 12> genitiveNames = {
      "января", "февраля", "марта", "апреля", "мая", "июня",
      "июля", "августа", "сентября", "октября", "ноября", "декабря"};
  if (month < 1 || month > 12) return QString();
  QString name = QString::fromUtf8(genitive ? genitiveNames[month - 1] : nominative[month - 1]);
  if (capital) name[0] = name[0].toUpper();
  return name;
}

QString Month_Name(const QString& month, bool capital, bool genitive) {
  const auto v = rus::toDouble(month);
  // Fractions such as "3,5" are refused before the cast, which would otherwise cut them to a valid
  // month.
  if (!v || *v != std::floor(*v) || *v < 1 || *v > 12) return QString();
  return Month_Name(static_cast<int>(*v), capital, genitive);
}

void Select_All_Text() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QWidget* w = QApplication::focusWidget();
  if (!w && QApplication::activeWindow()) w = QApplication::activeWindow()->focusWidget();
  if (!w) return;
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->selectAll();
  } else if (auto* edit = qobject_cast<QTextEdit*>(w)) {
    edit->selectAll();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    plain->selectAll();
  }
}

bool Is_Num_Key(int32_t keyCode, bool allowSlashes) {
  // Lets control codes such as Backspace (8), Tab (9) and Enter (13) through, so editing keys keep
  // working.
  if (keyCode < 27) return true;
  if (keyCode > 127) return false;  // no digit, comma or slash outside ASCII
  const char c = static_cast<char>(keyCode);
  if ((c >= '0' && c <= '9') || c == ',') return true;
  return allowSlashes && (c == '/' || c == '\\');
}

QString Money_Text(double amount, bool shortForm) {
  // A non-finite amount is never shown; the helper has no failure of its own to report.
  const double kop = std::nearbyint(amount * 100);  // half to even, as the whole-number conversion
  // Tested after the multiplication, so a finite amount that overflows when taken to kopecks also
  // gives the empty text.
  if (!std::isfinite(kop)) return QString();
  const double whole = std::fabs(kop);
  // The sign comes from the rounded value: -0.001 rounds to zero and shows no minus.
  const QString sign = kop < 0 ? QStringLiteral("-") : QString();
  QString roubles, kopecks;
  // Up to 2^53 the cast to an integer is exact: 12.05 becomes 1205, then "12" and "5", the kopecks
  // without a leading zero. Far larger amounts would not fit a long long.
  if (whole <= 9007199254740992.0) {
    const long long total = static_cast<long long>(whole);
    roubles = QString::number(total / 100);
    kopecks = QString::number(total % 100);
  } else {  // past 2^53 every double is a whole number of kopecks
    const double rest = std::fmod(whole, 100.0);
    roubles = rus::format(std::floor(whole / 100), QStringLiteral("0"));
    kopecks = QString::number(static_cast<int>(rest));
  }
  if (shortForm) return sign + roubles + QStringLiteral(" р. ") + kopecks + QStringLiteral(" к.");
  return sign + roubles + QStringLiteral(" руб. ") + kopecks + QStringLiteral(" коп.");
}

// The cast selects the 32-bit overload; without it this function would call itself forever.
QString Fmt4(int16_t number) { return Fmt4(static_cast<int32_t>(number)); }

QString Fmt4(int32_t number) {
  QString s = QString::number(number);
  // The length includes a minus sign, so -1000 is refused while 9999 passes; 42 becomes "0042".
  if (s.size() > 4) {
    dlg::message(QStringLiteral("Невозможно обработать данное число: ") + s + QStringLiteral("\rДлина больше 4"),
                 dlg::Buttons::Ok, dlg::Icon::Critical);
    return QString();
  }
  return QString(4 - s.size(), u'0') + s;
}

int16_t Key_First_Num(const QString& key) {
  if (key.isEmpty() || key == QStringLiteral("0")) return 0;
  // Skips the prefix and takes the first field: "pfx00120034" gives "0012", so 12. A key that ends
  // at its prefix leaves an empty field and throws.
  const QString field = key.mid(3, 4);
  const auto v = rus::toDouble(field);
  if (!v) throw typeMismatchError(key);
  return rus::toInt16(*v);
}

int16_t Key_Last_Num(const QString& key) {
  if (key.isEmpty()) return 0;
  // A key that is a number as a whole has no prefix to skip: "57" gives 57.
  if (const auto whole = rus::toDouble(key)) return rus::toInt16(*whole);
  QString rest = key.mid(3);
  // Everything after the prefix must read as a number, not just the last field: "pfx00x20034"
  // throws although it ends in "0034", while "pfx00120034" gives 34.
  if (!rus::toDouble(rest)) throw typeMismatchError(key);
  if (rest.size() > 4) rest = rest.right(4);
  const auto v = rus::toDouble(rest);
  // Checked again because the tail of a number need not be one: "1E000" is valid, its last four
  // characters "E000" are not.
  if (!v) throw typeMismatchError(key);
  return rus::toInt16(*v);
}

// The comparison is case-sensitive, and a key shorter than three characters never matches.
static bool hasPrefix(const QString& key, const char* prefix) {
  return key.size() >= 3 && key.left(3) == QLatin1String(prefix);
}

bool Key_Is_Pfx(const QString& key) { return hasPrefix(key, "pfx"); }
bool Key_Is_Bld(const QString& key) { return hasPrefix(key, "bld"); }
bool Key_Is_Lst(const QString& key) { return hasPrefix(key, "lst"); }
bool Key_Is_Pro(const QString& key) { return hasPrefix(key, "pro"); }

// Pushes its own cursor without consulting Mouse_Wait's flag, so scopes may nest and the pointer
// returns once the outermost ends.
WaitCursor::WaitCursor() {
  if (haveGui()) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
  if (haveGui()) QGuiApplication::restoreOverrideCursor();
}
