/*
 * Pins down how numbers and dates turn into Russian text and back: decimal comma, no digit
 * grouping, day.month.year, whatever the default locale. Reading reports bad text as an empty
 * optional. Writing gives empty text for values that are not finite and for invalid dates, while a
 * bad pattern or a whole number out of range throws VtError. Two roundings live side by side:
 * patterns round halves away from zero, conversions to whole numbers round them to even.
 */
#include "core/util/error.h"
#include "core/util/numtext.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// One text to read; an empty `expected` means that the text must be refused.
struct ParseCase {
  const char* text;
  bool allowPoint;
  std::optional<double> expected;
};

TEST(NumText, ToDoubleReadsTheRussianForm) {
  const ParseCase cases[] = {
      {"12,5", false, 12.5},     {" 12,5 ", false, 12.5},  {"\t-3\t", false, -3.0},
      {"+3", false, 3.0},        {",5", false, 0.5},       {"5,", false, 5.0},
      {"0", false, 0.0},         {"007", false, 7.0},      {"1,5E3", false, 1500.0},
      {"2e-2", false, 0.02},     {"12.5", true, 12.5},     {"12,5", true, 12.5},
      {"12.5", false, std::nullopt},  // the point only where recipe texts allow it
      {"1,2,3", false, std::nullopt}, {"1.2,3", true, std::nullopt}, {"", false, std::nullopt},
      {"   ", false, std::nullopt},   {"1 000", false, std::nullopt}, {"abc", false, std::nullopt},
      {"12a", false, std::nullopt},   {"-", false, std::nullopt},     {",", false, std::nullopt},
      {"1E", false, std::nullopt},    {"E5", false, std::nullopt},    {"inf", false, std::nullopt},
      {"nan", false, std::nullopt},   {"1e400", false, std::nullopt}, {"--1", false, std::nullopt},
      {"0x10", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = rus::toDouble(QString::fromUtf8(c.text), c.allowPoint);
    // Compared before the value is read, so a refused text never reaches the dereference below.
    ASSERT_EQ(v.has_value(), c.expected.has_value());
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.expected);
    }
  }
}

TEST(NumText, FromDoubleWritesShortestTextWithComma) {
  // Shortest means just enough digits to read back the same double: 0.1 needs one,
  // 0.30000000000000004 needs seventeen. Minus zero loses its sign, and very large or small values
  // switch to an exponent.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12.5, "12,5"},      {3, "3"},           {-0.125, "-0,125"},      {0.1, "0,1"},
      {0, "0"},            {-0.0, "0"},        {123456.789, "123456,789"}, {1e20, "1E+20"},
      {1.5e-20, "1,5E-20"}, {100000, "100000"}, {0.30000000000000004, "0,30000000000000004"},
      {std::numeric_limits<double>::infinity(), ""}, {std::nan(""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rus::fromDouble(c.value), QString::fromUtf8(c.text));
  }
}

TEST(NumText, FromDoubleReadsBackExactly) {
  // Includes the largest double and the smallest denormal. The comparison is exact, because a
  // saved number must not drift when it is read again.
  const double values[] = {0.1 + 0.2, 1.0 / 3, 1e-300, std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), -2.5e-7, 987654321.123456789, 1e15};
  for (double v : values) {
    const auto back = rus::toDouble(rus::fromDouble(v));
    ASSERT_TRUE(back.has_value()) << rus::fromDouble(v).toStdString();
    EXPECT_EQ(*back, v) << rus::fromDouble(v).toStdString();
  }
}

TEST(NumText, LocaleDoesNotChangeTheForm) {
  // The default locale is shared by the process, so it is kept here and put back at the end. US
  // English swaps the roles of comma and point, which would show up at once.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(rus::fromDouble(1234.5), "1234,5");
  EXPECT_EQ(rus::format(1234.5, "0.00"), "1234,50");
  EXPECT_EQ(rus::toDouble("1234,5"), 1234.5);
  EXPECT_FALSE(rus::toDouble("1,234.5").has_value());
  QLocale::setDefault(saved);
}

TEST(NumText, FormatRoundsHalfAwayFromZero) {
  // 2.675 is stored slightly below its written value, so rounding the binary value would give
  // 2,67; 15 significant digits bring back 2.675, which rounds to 2,68. A result of zero has no
  // minus, and the pattern may use a comma as well as a point.
  const struct {
    double value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {2.5, "0", "3"},         {-2.5, "0", "-3"},         {3.5, "0", "4"},
      {0.125, "0.00", "0,13"}, {2.675, "0.00", "2,68"},   {1.005, "0.00", "1,01"},
      {12, "0.00", "12,00"},   {0.05, "0.0", "0,1"},      {-0.04, "0.0", "0,0"},
      {9.995, "0.00", "10,00"}, {999.96, "0.0", "1000,0"}, {0.4, "0", "0"},
      {0.6, "0", "1"},         {1234567.891, "0.00", "1234567,89"}, {1e-7, "0.000", "0,000"},
      {0, "0.0", "0,0"},       {-1.25, "0.0", "-1,3"},    {1e20, "0", "100000000000000000000"},
      {12.3456, "0,00", "12,35"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
    EXPECT_EQ(rus::format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text));
  }
  // Next to the largest double the shown text still reads back as a number.
  for (double v : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 1.7976931348623e308}) {
    // To 15 digits the largest double becomes 1.79769313486232E308, which is past the limit and
    // could not be read back, so values at this end need more digits.
    for (const char* pattern : {"0", "0.00"}) {
      SCOPED_TRACE(std::to_string(v) + " " + pattern);
      const QString text = rus::format(v, QString::fromUtf8(pattern));
      const auto back = rus::toDouble(text);
      ASSERT_TRUE(back.has_value()) << text.toStdString();
      EXPECT_EQ(*back, v);
    }
  }
  EXPECT_EQ(rus::format(std::nan(""), "0.00"), "");
  // A value that is not finite is answered before the pattern is looked at; with 1 the same
  // pattern throws.
  EXPECT_EQ(rus::format(std::nan(""), "abc"), "");
  EXPECT_EQ(rus::format(-std::numeric_limits<double>::infinity(), "0"), "");
  EXPECT_THROW(rus::format(1, "0.0.0"), VtError);
  EXPECT_THROW(rus::format(1, "abc"), VtError);
}

TEST(NumText, WholeNumbersRoundHalfToEven) {
  // The range is checked after rounding: -2147483648.5 goes to the even -2147483648 and fits.
  const struct {
    double value;
    int32_t expected;
  } cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {0.5, 0},
               {1.5, 2},   {2147483647.4, 2147483647}, {-2147483648.5, std::numeric_limits<int32_t>::min()}};
  for (const auto& c : cases) EXPECT_EQ(rus::toInt32(c.value), c.expected) << c.value;

  // 2147483647.5 rounds to the even 2147483648, one too many for 32 bits.
  const double bad32[] = {2147483647.5, -2147483649.0, 1e300, std::nan(""), std::numeric_limits<double>::infinity()};
  for (double v : bad32) EXPECT_THROW(rus::toInt32(v), VtError) << v;

  EXPECT_EQ(rus::toInt16(32767.4), 32767);
  EXPECT_EQ(rus::toInt16(-32768.5), -32768);
  EXPECT_EQ(rus::toInt16(4.5), 4);
  // The same rule in 16 bits: 32767.5 would become 32768.
  EXPECT_THROW(rus::toInt16(32767.5), VtError);
  EXPECT_THROW(rus::toInt16(-32769), VtError);
}

TEST(NumText, DatesInDisplayAndIsoForms) {
  const QDate d(2024, 3, 5);
  EXPECT_EQ(rus::dateText(d), "05.03.2024");
  EXPECT_EQ(rus::isoDate(d), "2024-03-05");
  EXPECT_EQ(rus::dateText(QDate()), "");
  EXPECT_EQ(rus::isoDate(QDate()), "");

  // The display form may drop leading zeros and have spaces around it. The ISO form needs both
  // zeros, so "2024-3-5" is among the refused texts.
  for (const char* text : {"05.03.2024", "5.3.2024", " 05.03.2024 ", "2024-03-05"}) {
    const auto parsed = rus::parseDate(QString::fromUtf8(text));
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(*parsed, d) << text;
  }
  for (const char* text : {"31.02.2024", "2024-3-5", "05/03/2024", "", "05.03.24", "05.03.2024x", "32.01.2024"})
    EXPECT_FALSE(rus::parseDate(QString::fromUtf8(text)).has_value()) << text;

  const QDateTime dt(d, QTime(7, 8, 9));
  EXPECT_EQ(rus::isoDateTime(dt), "2024-03-05T07:08:09");
  // The 600 ms are cut off, not rounded up to the next second.
  EXPECT_EQ(rus::isoDateTime(QDateTime(d, QTime(7, 8, 9, 600))), "2024-03-05T07:08:09");  // whole seconds
  // Qt compares the moments of two QDateTime values, so a local time would match the parsed one
  // only where local time equals UTC.
  const QDateTime stored(d, QTime(7, 8, 9), Qt::UTC);  // a calendar time, no zone
  EXPECT_EQ(rus::parseIsoDateTime("2024-03-05T07:08:09"), stored);
  EXPECT_EQ(rus::parseIsoDateTime("2024-03-05 07:08:09"), stored);
  EXPECT_EQ(rus::parseIsoDateTime("2024-03-05"), QDateTime(d, QTime(0, 0), Qt::UTC));
  EXPECT_EQ(rus::isoDateTime(stored), "2024-03-05T07:08:09");
  EXPECT_FALSE(rus::parseIsoDateTime("2024-03-05T25:00:00").has_value());
  EXPECT_FALSE(rus::parseIsoDateTime("05.03.2024").has_value());

  // The display form of a date and time, as the register parts write it.
  EXPECT_EQ(rus::parseDateTime("05.03.2024 07:08:09"), stored);
  // Seconds may be left out and count as 0, but an hour without minutes is refused below.
  EXPECT_EQ(rus::parseDateTime("5.3.2024 7:08"), QDateTime(d, QTime(7, 8), Qt::UTC));
  EXPECT_EQ(rus::parseDateTime("05.03.2024"), QDateTime(d, QTime(0, 0), Qt::UTC));
  EXPECT_EQ(rus::parseDateTime("2024-03-05T07:08:09"), stored);
  for (const char* text : {"05.03.2024 25:00:00", "31.02.2024 10:00", "05.03.2024 10", ""})
    EXPECT_FALSE(rus::parseDateTime(QString::fromUtf8(text)).has_value()) << text;
}

}  // namespace

// The value is taken to 15 significant digits (ties to even, from the exact binary value) before
// the pattern rounds half away from zero; both ends of the common range and ties at the 16th digit.
TEST(NumText, FifteenSignificantDigitsComeFirst) {
  // 123456789012345.5 and 123456789012344.5 are ties at the 16th digit and go to the even
  // neighbours, 346 and 344 at the end. 0.1 + 0.2 becomes 0.3 first, so its 18 decimals show no
  // stray digits.
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.0009995, 6, "0,001000"},        {0.001, 3, "0,001"},
      {0.00099949999999999, 3, "0,001"}, {999999999999999.4, 0, "999999999999999"},
      {999999999999999.5, 0, "1000000000000000"}, {1e15, 0, "1000000000000000"},
      {123456789012345.5, 0, "123456789012346"}, {123456789012344.5, 0, "123456789012344"},
      {0.1 + 0.2, 18, "0,300000000000000000"}, {-0.0005, 3, "-0,001"},
      {-0.0004, 3, "0,000"},              {1.0005, 3, "1,001"},
      {4.9e-324, 1, "0,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rus::fixed(c.value, c.decimals), QString::fromUtf8(c.text));
    // The same case through a pattern with as many zeros as decimals; with none the pattern is a
    // bare "0", with no separator.
    EXPECT_EQ(rus::format(c.value, c.decimals ? "0." + QString(c.decimals, u'0') : QStringLiteral("0")),
              QString::fromUtf8(c.text));
  }
  QString text = QStringLiteral("x");
  // The number goes after what the string already holds.
  rus::appendFixed(text, 2.675, 2);
  EXPECT_EQ(text, "x2,68");
}

TEST(NumText, FixedCharsNeedsItsRoom) {
  // The largest negative double with 16 decimals takes sign, 309 digits, comma and decimals, 327
  // characters in all, and must fit into kFixedChars.
  char buf[rus::kFixedChars];
  const int n = rus::fixedChars(buf, sizeof buf, -std::numeric_limits<double>::max(), 16);
  ASSERT_GT(n, 0);
  EXPECT_EQ(QString::fromLatin1(buf, n), rus::format(-std::numeric_limits<double>::max(), "0.0000000000000000"));
  EXPECT_EQ(QString::fromLatin1(buf, n).size(), 1 + 309 + 1 + 16);
  // "1,50" would fit into 20 characters, so the check goes by possible length, not by the actual
  // text.
  EXPECT_EQ(rus::fixedChars(buf, 20, 1.5, 2), 0) << "a buffer that may be too small gets nothing";
  EXPECT_EQ(rus::fixedChars(buf, sizeof buf, std::nan(""), 2), 0);
}
