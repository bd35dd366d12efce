#pragma once
// The shared helpers every window and module calls.
#include <QString>
#include <cstdint>
#include <functional>

// The error report: critical box, title "Велтаро", text message CR module CR procedure CR "Код: " code.
void Show_Err(const QString& message, const QString& module, const QString& procedure, int32_t code);
// The status line of the main window, then pending window messages run.
void Show_Mess(const QString& text);
// The texts of a loop that has one per row (a name as its row is written), passed on to show
// only when about 50 ms have gone by since the last one passed on: the status line repaints, and
// window events run, that often rather than for every row. flush() passes on the last text
// given when it was held back, so the line always ends on it.
class Mess_Throttle {
 public:
  explicit Mess_Throttle(std::function<void(const QString&)> show);
  void operator()(const QString& text);
  void flush();

 private:
  std::function<void(const QString&)> show_;
  qint64 shownAt_ = 0;
  bool shownAny_ = false;
  QString held_;
  bool holding_ = false;
};
namespace mess_testing {
// The clock of Mess_Throttle in milliseconds; an empty function restores the steady clock.
void setClock(std::function<qint64()> msec);
}  // namespace mess_testing

// true: default pointer, false: hourglass. Prefer WaitCursor below.
void Mouse_Wait(bool ready);
// The value of an output text ("150/50"); throws VtError when a part is not a number.
double Summ_Out(const QString& text);
// month 1..12 (a text such as "03" is accepted by the QString overload); empty outside 1..12.
QString Month_Name(int month, bool capital, bool genitive);
QString Month_Name(const QString& month, bool capital, bool genitive);
// Selects the whole text of the focused text box of the active window.
void Select_All_Text();
bool Is_Num_Key(int32_t keyCode, bool allowSlashes);
QString Money_Text(double amount, bool shortForm);
// Four-digit key field; past four characters shows the message and gives the empty text.
QString Fmt4(int16_t number);
// The same for a count that may not fit 16 bits (tree positions): never wraps round.
QString Fmt4(int32_t number);
// Key readers; a corrupted key throws VtError to the caller.
int16_t Key_First_Num(const QString& key);
int16_t Key_Last_Num(const QString& key);
bool Key_Is_Pfx(const QString& key);
bool Key_Is_Bld(const QString& key);
bool Key_Is_Lst(const QString& key);
bool Key_Is_Pro(const QString& key);

// The hourglass for the life of a scope; restores the default pointer on every way out.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Sets a flag for the life of a scope and clears it on every way out.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag, bool value = true) : flag_(flag), old_(flag) { flag_ = value; }
  ~FlagGuard() { flag_ = old_; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// Window sizes in twips (1440 per inch): 15 twips per pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;
// Sizes read from the settings store come from outside: anything past what a widget can take
// (or not a number) is held to that range instead of overflowing the conversion.
inline int Twips_To_Px(double twips) {
  constexpr double kMaxPx = 16777215;  // the largest widget size
  if (!(twips == twips)) return 0;
  const double px = twips / kTwipsPerPixel;
  if (px >= kMaxPx) return static_cast<int>(kMaxPx);
  if (px <= -kMaxPx) return -static_cast<int>(kMaxPx);
  return static_cast<int>(px + (px >= 0 ? 0.5 : -0.5));
}
inline int Px_To_Twips(int px) { return px * kTwipsPerPixel; }
