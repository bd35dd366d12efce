/*
 * Checks the shared helpers for message boxes, the status line, the wait cursor, keys, number
 * texts, unit conversion and entry limits, largely through tables of inputs and expected results.
 * A test that expects message boxes queues one answer for each before the call, then reads the
 * recorded boxes back in order. The counts of shown boxes rely on that record being empty when a
 * test starts.
 */
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/entry_limits.h"
#include "core/util/error.h"
#include "core/util/helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <limits>

namespace {

namespace dt = dlg::testing;

TEST(ShowErr, CriticalBoxWithLinesJoinedByCarriageReturn) {
  dt::queueAnswer(dlg::Answer::Ok);
  dt::queueAnswer(dlg::Answer::Ok);
  Show_Err("Нет полного комплекта баз", "Start_UP", "Main", 0);
  Show_Err("Сбой", "", "", -2147217900);

  const auto& shown = dt::shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Нет полного комплекта баз\rStart_UP\rMain\rКод: 0");
  EXPECT_EQ(shown[0].title, "Велтаро");
  EXPECT_EQ(shown[0].icon, dlg::Icon::Critical);
  EXPECT_EQ(shown[0].buttons, dlg::Buttons::Ok);
  // Empty parts keep their separators, so the code stays on the fourth line whatever is left out.
  EXPECT_EQ(shown[1].text, "Сбой\r\r\rКод: -2147217900");
}

TEST(ShowMess, WritesStatusThenRunsPendingEvents) {
  QStringList written;
  bool ranBeforeReturn = false;
  app_state::setStatusSink([&](const QString& t) { written << t; });
  // A queued call runs only when events are processed, so finding the flag set right after
  // Show_Mess proves that it processed them before returning.
  QMetaObject::invokeMethod(qApp, [&] { ranBeforeReturn = true; }, Qt::QueuedConnection);
  Show_Mess("Программа загружена и готова к работе.");
  EXPECT_EQ(written, QStringList{"Программа загружена и готова к работе."});
  EXPECT_TRUE(ranBeforeReturn);

  // The sink refers to the local list, so it has to be dropped before the test ends.
  app_state::reset();
  Show_Mess("без строки состояния");  // harmless while no status line exists
}

TEST(WaitPointer, MouseWaitIsBalancedAndGuardsRestoreOnEveryExit) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // False turns the wait cursor on and true turns it off. Qt keeps override cursors on a stack,
  // yet two calls to turn it on need only one to turn it off, so the second may not push another.
  Mouse_Wait(false);
  Mouse_Wait(false);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Mouse_Wait(true);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  Mouse_Wait(true);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  try {
    WaitCursor outer;
    {
      WaitCursor inner;
    }
    // The inner guard has ended, but the outer one still holds the cursor. Only the exception's
    // unwinding of the outer guard brings back the normal one.
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    throw VtError("x");
  } catch (const VtError&) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  bool loading = false;
  try {
    // The guard sets the flag at once and clears it when the scope is left, here by an exception.
    FlagGuard g(loading);
    EXPECT_TRUE(loading);
    throw VtError("x");
  } catch (const VtError&) {
  }
  EXPECT_FALSE(loading);
}

// Both slashes separate parts, so "200\20/10" is 200 + 20 + 10 = 230. An empty part counts as 0,
// blanks around a number are ignored, and a minus belongs to its part: -10 + 30 = 20.
TEST(SummOut, SumsTheParts) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"", 0},          {"150/50", 200},  {"150\\50", 200}, {"/50", 50},    {"150//", 150},
               {"12,5/7,5", 20}, {"250", 250},     {"200\\20/10", 230}, {" 150 / 50 ", 200}, {"/", 0},
               {"-10/30", 20}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Summ_Out(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(SummOut, PartThatIsNotANumberFailsTheWhole) {
  // A part made of a blank alone, as in "150/ /50", is an error, while the truly empty part in
  // "150//" counts as 0.
  for (const char* text : {"1,2,3", "150/5o", "abc", "150/ /50", "1e999/1"}) {
    try {
      Summ_Out(QString::fromUtf8(text));
      ADD_FAILURE() << "no error for " << text;
    } catch (const VtError& e) {
      EXPECT_EQ(e.code(), 13) << text;
    }
  }
  // Each part fits a double, but the sum 2E308 is beyond its largest value of about 1.8E308.
  EXPECT_THROW(Summ_Out("1E308/1E308"), VtError);  // a sum that is not finite is never returned
}

// The second argument asks for a capital first letter, the third for the genitive used in dates
// ("марта"). The month may be a number or text, with or without a leading zero; whatever is not 1
// to 12 gives an empty text and no error.
TEST(MonthName, FormsAndRange) {
  EXPECT_EQ(Month_Name(3, false, true), "марта");
  EXPECT_EQ(Month_Name("12", false, false), "декабрь");
  EXPECT_EQ(Month_Name(5, true, false), "Май");
  EXPECT_EQ(Month_Name("03", true, true), "Марта");
  EXPECT_EQ(Month_Name(1, false, false), "январь");
  EXPECT_EQ(Month_Name(8, false, true), "августа");
  for (int bad : {0, 13, -1}) {
    EXPECT_EQ(Month_Name(bad, true, true), "") << bad;
    EXPECT_EQ(Month_Name(bad, false, false), "") << bad;
  }
  for (const char* bad : {"13", "", "abc", "1,5"}) EXPECT_EQ(Month_Name(bad, false, true), "") << bad;
}

// The comma (44) passes but the point (46) does not, so a caller that wants to accept a point has
// to turn it into a comma first. The slashes 47 and 92 depend on the flag alone.
TEST(IsNumKey, AcceptsControlCodesDigitsCommaAndOptionallySlashes) {
  const struct {
    int code;
    bool plain;
    bool withSlashes;
  } cases[] = {{8, true, true},    {0, true, true},    {13, true, true},  {26, true, true},
               {27, false, false}, {46, false, false}, {47, false, true}, {92, false, true},
               {44, true, true},   {48, true, true},   {57, true, true},  {45, false, false},
               {32, false, false}, {65, false, false}, {0x0431, false, false}, {0xB8, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(Is_Num_Key(c.code, false), c.plain) << c.code;
    EXPECT_EQ(Is_Num_Key(c.code, true), c.withSlashes) << c.code;
  }
}

// The amount is rounded to whole kopecks before it is split: 12.999 is 1299.9 kopecks, which
// becomes 1300 and so 13 roubles 0, never 12 roubles 100. A half goes to the even side, 12.5 to 12
// but 37.5 to 38. The minus stands once, before the roubles.
TEST(MoneyText, RoublesAndKopecks) {
  const struct {
    double amount;
    const char* longForm;
    const char* shortForm;
  } cases[] = {
      {12.75, "12 руб. 75 коп.", "12 р. 75 к."},
      {12.999, "13 руб. 0 коп.", "13 р. 0 к."},
      {0, "0 руб. 0 коп.", "0 р. 0 к."},
      {12.5, "12 руб. 50 коп.", "12 р. 50 к."},
      {12.05, "12 руб. 5 коп.", "12 р. 5 к."},
      {0.125, "0 руб. 12 коп.", "0 р. 12 к."},  // 12.5 kopecks: half to even
      {0.375, "0 руб. 38 коп.", "0 р. 38 к."},
      {25000000.5, "25000000 руб. 50 коп.", "25000000 р. 50 к."},
      {-12.05, "-12 руб. 5 коп.", "-12 р. 5 к."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Money_Text(c.amount, false), QString::fromUtf8(c.longForm)) << c.amount;
    EXPECT_EQ(Money_Text(c.amount, true), QString::fromUtf8(c.shortForm)) << c.amount;
  }
  // Nothing that is not a finite amount is ever shown, and the helper never throws.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e307}) {
    EXPECT_EQ(Money_Text(bad, false), "") << bad;
    EXPECT_EQ(Money_Text(-bad, true), "") << bad;
  }
  // Doubles of this size lie 128 apart, so the 0.25 is lost before the call. The amount in
  // kopecks, 1e20, is too large for a 64-bit integer, so the roubles must not be worked out
  // through one.
  EXPECT_EQ(Money_Text(1e18 + 0.25, true), "1000000000000000000 р. 0 к.");
}

// Zeros go before the whole text, sign included, so -5 becomes "00-5" and the result has four
// characters in each case here.
TEST(Fmt4Test, PadsToFourDigits) {
  const struct {
    int16_t n;
    const char* text;
  } cases[] = {{7, "0007"}, {0, "0000"}, {12, "0012"}, {123, "0123"}, {9999, "9999"}, {-999, "-999"}, {-5, "00-5"}};
  for (const auto& c : cases) EXPECT_EQ(Fmt4(c.n), QString::fromUtf8(c.text)) << c.n;
  EXPECT_TRUE(dt::shown().empty());
}

TEST(Fmt4Test, LongerNumbersShowTheMessageAndGiveEmptyText) {
  dt::queueAnswer(dlg::Answer::Ok);
  dt::queueAnswer(dlg::Answer::Ok);
  EXPECT_EQ(Fmt4(10000), "");
  // The sign counts towards the length: -1000 has five characters, whereas -999 just fits.
  EXPECT_EQ(Fmt4(-1000), "");
  const auto& shown = dt::shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Невозможно обработать данное число: 10000\rДлина больше 4");
  EXPECT_EQ(shown[0].title, "Калькуляция");
  EXPECT_EQ(shown[0].icon, dlg::Icon::Critical);
  EXPECT_EQ(shown[0].buttons, dlg::Buttons::Ok);
  EXPECT_EQ(shown[1].text, "Невозможно обработать данное число: -1000\rДлина больше 4");
}

TEST(Fmt4Test, ATreePositionPast16BitsStillGivesTheMessage) {
  // 65535 would wrap to -1 ("00-1") in 16 bits: a key that silently names another node.
  dt::queueAnswer(dlg::Answer::Ok);
  EXPECT_EQ(Fmt4(int32_t{65535}), "");
  ASSERT_EQ(dt::shown().size(), 1u);
  EXPECT_EQ(dt::shown()[0].text, "Невозможно обработать данное число: 65535\rДлина больше 4");
}

// A key is three letters followed by fields of four digits: "blu00120005" holds 12 and 5. With a
// single field both functions give the same number, and a field shorter than four digits is read
// as it is. Text that is all digits is taken as one number, and an empty key gives 0.
TEST(KeyNumbers, FirstAndLastFieldOfGoodKeys) {
  const struct {
    const char* key;
    int first;
    int last;
  } cases[] = {{"blu00120005", 12, 5}, {"pro000300010002", 3, 2}, {"mmn0003", 3, 3},
               {"lst12", 12, 12},      {"lst3", 3, 3},            {"bbl00019999", 1, 9999},
               {"smn00020010", 2, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(Key_First_Num(c.key), c.first) << c.key;
    EXPECT_EQ(Key_Last_Num(c.key), c.last) << c.key;
  }
  EXPECT_EQ(Key_First_Num(""), 0);
  EXPECT_EQ(Key_First_Num("0"), 0);
  EXPECT_EQ(Key_Last_Num(""), 0);
  EXPECT_EQ(Key_Last_Num("25"), 25);
}

TEST(KeyNumbers, CorruptedKeysFailToTheCaller) {
  // "pro" has a prefix but no number and fails, unlike the empty key. "blu0012x005" appears only
  // in the second list, because its first field is good.
  for (const char* key : {"ab", "pro", "bluXX120005", "mmn00a3", "x"})
    EXPECT_THROW(Key_First_Num(key), VtError) << key;
  for (const char* key : {"ab", "pro", "blu0012x005", "mmnabc"})
    EXPECT_THROW(Key_Last_Num(key), VtError) << key;
  // A key that is a number as a whole is not cut to four digits, so beyond 16 bits it fails.
  EXPECT_EQ(Key_Last_Num("0"), 0);
  // Read as a whole this is 120005, above the 16-bit limit of 32767.
  EXPECT_THROW(Key_Last_Num("00120005"), VtError);
}

// Only the start of the key is compared, so a bare "pro" passes although Key_First_Num fails on
// it. A true result does not promise that a number follows.
TEST(KeyPrefixes, ExactAndCaseSensitive) {
  const struct {
    const char* key;
    bool pfx, bld, lst, pro;
  } cases[] = {{"pro0001", false, false, false, true}, {"PRO0001", false, false, false, false},
               {"pfx0001", true, false, false, false}, {"bld00010002", false, true, false, false},
               {"lst3", false, false, true, false},    {"pr", false, false, false, false},
               {"", false, false, false, false},       {"xpro0001", false, false, false, false},
               {"pro", false, false, false, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(Key_Is_Pfx(c.key), c.pfx) << c.key;
    EXPECT_EQ(Key_Is_Bld(c.key), c.bld) << c.key;
    EXPECT_EQ(Key_Is_Lst(c.key), c.lst) << c.key;
    EXPECT_EQ(Key_Is_Pro(c.key), c.pro) << c.key;
  }
}

// One pixel is 15 twips: 4755 / 15 = 317. 7 twips are 0.47 of a pixel and give 0, 8 are 0.53 and
// give 1, and negative values mirror this. Values too large, infinity included, stop at the limit
// with their sign, and NaN gives 0.
TEST(Twips, PixelsRoundToNearestAndStayInRange) {
  const struct {
    double twips;
    int px;
  } cases[] = {{4755, 317}, {5655, 377}, {0, 0}, {7, 0}, {8, 1}, {-8, -1}, {-22, -1}, {-23, -2},
               {1e30, 16777215}, {-1e30, -16777215}, {std::numeric_limits<double>::infinity(), 16777215},
               {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(Twips_To_Px(c.twips), c.px) << c.twips;
  EXPECT_EQ(Px_To_Twips(317), 4755);
}

TEST(SelectAllText, SelectsOnlyAFocusedTextBox) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* line = new QLineEdit("150/50", &window);
  auto* button = new QPushButton("OK", &window);
  layout->addWidget(line);
  layout->addWidget(button);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // With the focus on the button the call has no text box to act on, so the line must stay
  // unselected.
  button->setFocus();
  line->setSelection(0, 0);
  Select_All_Text();
  EXPECT_EQ(line->selectedText(), "");

  line->setFocus();
  // Setting the cursor drops any selection, so the one found below can only come from the call.
  line->setCursorPosition(2);
  ASSERT_EQ(QApplication::focusWidget(), line);
  Select_All_Text();
  EXPECT_EQ(line->selectedText(), "150/50");
  EXPECT_EQ(line->selectionStart(), 0);
}

}  // namespace

// A check returns a text when it refuses the value and nothing when it accepts it. The table pins
// each edge: a markup of exactly -100 is refused while 1e6 is accepted, VAT may be 0 or 100, a
// price may be 0, and a retention of 0 is refused.
TEST(EntryLimits, BoundsOfEachKind) {
  struct Case {
    const char* kind;
    std::optional<QString> (*check)(double);
    double value;
    bool refused;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"markup", limits::markupError, -100.0, true},     {"markup", limits::markupError, -99.99, false},
      {"markup", limits::markupError, 1e6, false},       {"markup", limits::markupError, 1e6 + 1, true},
      {"markup", limits::markupError, inf, true},        {"price", limits::priceError, -0.01, true},
      {"price", limits::priceError, 0.0, false},         {"price", limits::priceError, 1e9, false},
      {"price", limits::priceError, 1e20, true},         {"quantity", limits::quantityError, -1, true},
      {"quantity", limits::quantityError, 0.5, false},   {"retention", limits::retentionError, 0.0, true},
      {"retention", limits::retentionError, 0.1, false}, {"retention", limits::retentionError, -5, true},
      {"vat", limits::vatError, -0.1, true},             {"vat", limits::vatError, 0.0, false},
      {"vat", limits::vatError, 100.0, false},           {"vat", limits::vatError, 100.5, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.check(c.value).has_value(), c.refused) << c.kind << " " << c.value;
}
