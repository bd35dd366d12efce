#include "core/util/numtext.h"

#include "core/util/error.h"

#include <QRegularExpression>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

namespace rus {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Shortest round-trip digits of a finite double in plain (non-exponent) or exponent form.
std::string shortest(double value, std::chars_format fmt) {
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, fmt);
  return std::string(buf, res.ptr);
}

}  // namespace

std::optional<double> toDouble(const QString& text, bool allowPoint) {
  qsizetype b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  if (b == e) return std::nullopt;

  // Validate the shape ourselves so that nothing the C library might accept slips through.
  std::string ascii;
  ascii.reserve(static_cast<size_t>(e - b));
  qsizetype i = b;
  bool negative = false;
  if (text[i] == u'+' || text[i] == u'-') {
    negative = text[i] == u'-';
    ++i;
  }
  int digits = 0;
  bool separator = false;
  for (; i < e; ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      ascii.push_back(static_cast<char>(c.unicode()));
      ++digits;
    } else if (c == u',' || (allowPoint && c == u'.')) {
      if (separator) return std::nullopt;
      separator = true;
      ascii.push_back('.');
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < e) {
    // Only an exponent may follow: E, optional sign, digits.
    if (text[i] != u'E' && text[i] != u'e') return std::nullopt;
    ascii.push_back('e');
    ++i;
    if (i < e && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(static_cast<char>(text[i++].unicode()));
    int expDigits = 0;
    for (; i < e && text[i] >= u'0' && text[i] <= u'9'; ++i, ++expDigits)
      ascii.push_back(static_cast<char>(text[i].unicode()));
    if (expDigits == 0 || i < e) return std::nullopt;
  }
  double value = 0;
  auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size() || !std::isfinite(value))
    return std::nullopt;
  return negative ? -value : value;
}

QString fromDouble(double value) {
  if (!std::isfinite(value)) return QString();
  if (value == 0) return QStringLiteral("0");
  const double mag = std::fabs(value);
  std::string s;
  if (mag >= 1e15 || mag < 1e-15) {
    s = shortest(value, std::chars_format::scientific);  // "1.5e+20"
    const auto pos = s.find('e');
    std::string mant = s.substr(0, pos);
    std::string exp = s.substr(pos + 1);
    char sign = exp[0];
    exp = exp.substr(1);
    while (exp.size() > 2 && exp[0] == '0') exp.erase(0, 1);
    s = mant + "E" + sign + exp;
  } else {
    s = shortest(value, std::chars_format::fixed);
  }
  QString out = QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
  out.replace(u'.', u',');
  return out;
}

namespace {

// The decimals a display pattern asks for; throws VtError for a pattern that is not one.
int patternDecimals(const QString& pattern) {
  int decimals = 0;
  bool afterSep = false;
  for (QChar c : pattern) {
    if (c == u'.' || c == u',') {
      if (afterSep) throw VtError(QStringLiteral("Неверный формат числа: ") + pattern);
      afterSep = true;
    } else if (c == u'0' || c == u'#') {
      if (afterSep) ++decimals;
    } else {
      throw VtError(QStringLiteral("Неверный формат числа: ") + pattern);
    }
  }
  return decimals;
}

}  // namespace

namespace {

// Room the text of any finite double needs: up to 310 whole digits (after a carry), decimals,
// and three ahead of them for the sign, a "0" and the comma as the digits move down.
constexpr int roomFor(int decimals) { return 313 + decimals; }

// The 15 significant digits of a in [0.001, 1e15) and the power of ten of the first, rounded
// half to even from the exact binary value (the digits to_chars gives, at a fraction of its
// cost); false outside that range. a = m / 2^s exactly, so a * 10^k is worked in integers.
bool significantDigits(double a, char digits[15], int& exp10) {
  if (!(a >= 1e-3 && a < 1e15)) return false;
  static constexpr uint64_t kPow10[] = {1ull,
                                        10ull,
                                        100ull,
                                        1000ull,
                                        10000ull,
                                        100000ull,
                                        1000000ull,
                                        10000000ull,
                                        100000000ull,
                                        1000000000ull,
                                        10000000000ull,
                                        100000000000ull,
                                        1000000000000ull,
                                        10000000000000ull,
                                        100000000000000ull,
                                        1000000000000000ull,
                                        10000000000000000ull,
                                        100000000000000000ull};
  // A normal double in this range: a = m / 2^s with the hidden bit put back into m.
  const uint64_t bits = std::bit_cast<uint64_t>(a);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int biased = static_cast<int>(bits >> 52);
  const int binaryExp = biased - 1022;  // a = (m / 2^53) * 2^binaryExp
  const int s = 1075 - biased;          // from 3 to 63 in this range
  using U128 = unsigned __int128;
  const U128 low = kPow10[14], high = kPow10[15];
  int e = ((binaryExp - 1) * 78913) >> 18;  // floor(log10 a), or one less
  for (int tries = 0; tries < 4; ++tries) {
    const int k = 14 - e;
    if (k < 0 || k > 17) return false;
    const U128 n = static_cast<U128>(m) * kPow10[k];
    U128 q = n >> s;
    if (q >= high) {
      ++e;
      continue;
    }
    if (q < low) {
      --e;
      continue;
    }
    const U128 rest = n & ((static_cast<U128>(1) << s) - 1), half = static_cast<U128>(1) << (s - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
    if (q == high) {
      q = low;
      ++e;
    }
    uint64_t v = static_cast<uint64_t>(q);
    for (int i = 14; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
    exp10 = e;
    return true;
  }
  return false;
}

// The text of a finite value with that many decimals, into out (at least roomFor(decimals)
// characters); returns its length.
int writeFixed(char* out, double value, int decimals) {
  // Take the value to 15 significant digits first, as the display always did, so that
  // 2.675 (stored as 2.67499999...) shows as 2,68; then round the decimal digits half away
  // from zero. Worked in buffers on the stack: tree texts are made by the thousand.
  char digits[15];
  int nd = 15;
  int exp10 = 0;
  const double magnitude = std::fabs(value);
  if (magnitude == 0) {
    std::memset(digits, '0', sizeof digits);
  } else if (!significantDigits(magnitude, digits, exp10)) {
    char sci[40];
    const auto res = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 14);
    // Next to the largest double those 15 digits round past it, to a text no double can read:
    // the value's own digits are shown instead.
    double rounded = 0;
    if (std::from_chars(sci, res.ptr, rounded).ec != std::errc()) {
      const auto whole = std::to_chars(out, out + roomFor(decimals), value, std::chars_format::fixed, decimals);
      std::replace(out, whole.ptr, '.', ',');
      return static_cast<int>(whole.ptr - out);
    }
    const char* e = std::find(sci, res.ptr, 'e');
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), res.ptr, exp10);
    nd = 0;
    for (const char* p = sci; p < e && nd < 15; ++p)
      if (*p != '.') digits[nd++] = *p;
  }

  // value = 0.digits * 10^(exp10 + 1); pointPos = number of digits before the decimal point.
  int pointPos = exp10 + 1;
  int lead = 0;  // zeros before the first digit when the value is below 0.1
  if (pointPos < 0) {
    lead = -pointPos;
    pointPos = 0;
  }
  int keptLen = pointPos + decimals;
  const auto digitAt = [&](int i) { return i >= lead && i - lead < nd ? digits[i - lead] : '0'; };
  const bool roundUp = digitAt(keptLen) >= '5';

  // The kept digits go to out + 3: whatever is written ahead of a digit never overtakes it.
  char* first = out + 3;
  for (int i = 0; i < keptLen; ++i) first[i] = digitAt(i);
  if (keptLen == 0) {  // a value below 1 shown without decimals: nothing kept yet
    first[0] = '0';
    keptLen = 1;
    pointPos = 1;
  }
  if (roundUp) {
    int k = keptLen - 1;
    for (; k >= 0 && first[k] == '9'; --k) first[k] = '0';
    if (k >= 0) {
      ++first[k];
    } else {
      *--first = '1';
      ++keptLen;
      ++pointPos;
    }
  }
  int intStart = 0;
  while (intStart < pointPos - 1 && first[intStart] == '0') ++intStart;
  bool allZero = true;
  for (int i = intStart; i < keptLen && allZero; ++i) allZero = first[i] == '0';

  // Moved down into place: sign, whole part (at least "0"), comma, decimals.
  char* p = out;
  if (value < 0 && !allZero) *p++ = '-';
  if (pointPos > intStart) {
    std::memmove(p, first + intStart, static_cast<std::size_t>(pointPos - intStart));
    p += pointPos - intStart;
  } else {
    *p++ = '0';
  }
  if (decimals > 0) {
    *p++ = ',';
    std::memmove(p, first + pointPos, static_cast<std::size_t>(keptLen - pointPos));
    p += keptLen - pointPos;
  }
  return static_cast<int>(p - out);
}

}  // namespace

int fixedChars(char* out, int size, double value, int decimals) {
  if (!std::isfinite(value) || decimals < 0 || size < roomFor(decimals)) return 0;
  return writeFixed(out, value, decimals);
}

void appendFixed(QString& out, double value, int decimals) {
  if (!std::isfinite(value)) return;
  if (decimals < 0) decimals = 0;
  char stackBuf[kFixedChars];
  std::unique_ptr<char[]> heapBuf;
  char* buf = roomFor(decimals) <= kFixedChars ? stackBuf : (heapBuf = std::make_unique<char[]>(roomFor(decimals))).get();
  out += QLatin1StringView(buf, writeFixed(buf, value, decimals));
}

QString fixed(double value, int decimals) {
  QString out;
  appendFixed(out, value, decimals);
  return out;
}

QString format(double value, const QString& pattern) {
  if (!std::isfinite(value)) return QString();
  return fixed(value, patternDecimals(pattern));
}

std::optional<int32_t> tryInt32(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::nearbyint(value);
  if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      r > static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return static_cast<int32_t>(r);
}

int32_t toInt32(double value) {
  if (const auto whole = tryInt32(value)) return *whole;
  throw VtError(QStringLiteral("Переполнение"), 6);
}

int16_t toInt16(double value) {
  if (!std::isfinite(value)) throw VtError(QStringLiteral("Переполнение"), 6);
  const double r = std::nearbyint(value);
  if (r < -32768.0 || r > 32767.0) throw VtError(QStringLiteral("Переполнение"), 6);
  return static_cast<int16_t>(r);
}

QString dateText(const QDate& date) {
  if (!date.isValid()) return QString();
  return QStringLiteral("%1.%2.%3")
      .arg(date.day(), 2, 10, QChar(u'0'))
      .arg(date.month(), 2, 10, QChar(u'0'))
      .arg(date.year(), 4, 10, QChar(u'0'));
}

std::optional<QDate> parseDate(const QString& text) {
  static const QRegularExpression rusForm(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
  static const QRegularExpression isoForm(QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})\\s*$"));
  QDate d;
  if (auto m = rusForm.match(text); m.hasMatch())
    d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
  else if (auto m2 = isoForm.match(text); m2.hasMatch())
    d = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
  if (!d.isValid()) return std::nullopt;
  return d;
}

QString isoDate(const QDate& date) {
  if (!date.isValid()) return QString();
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QChar(u'0'))
      .arg(date.month(), 2, 10, QChar(u'0'))
      .arg(date.day(), 2, 10, QChar(u'0'));
}

QString isoDateTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return QString();
  const QTime t = dateTime.time();
  return isoDate(dateTime.date()) + QStringLiteral("T%1:%2:%3")
                                        .arg(t.hour(), 2, 10, QChar(u'0'))
                                        .arg(t.minute(), 2, 10, QChar(u'0'))
                                        .arg(t.second(), 2, 10, QChar(u'0'));
}

namespace {
// A stored date with the optional time of groups 4..6 of the match.
std::optional<QDateTime> withTime(const QDate& d, const QRegularExpressionMatch& m) {
  if (!d.isValid()) return std::nullopt;
  QTime t(0, 0, 0);
  if (m.hasCaptured(4)) {
    t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0);
    if (!t.isValid()) return std::nullopt;
  }
  return QDateTime(d, t, Qt::UTC);
}
}  // namespace

std::optional<QDateTime> parseIsoDateTime(const QString& text) {
  static const QRegularExpression form(QStringLiteral(
      "^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
  const auto m = form.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return withTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()), m);
}

std::optional<QDateTime> parseDateTime(const QString& text) {
  static const QRegularExpression form(QStringLiteral(
      "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
  const auto m = form.match(text);
  if (!m.hasMatch()) return parseIsoDateTime(text);
  return withTime(QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()), m);
}

}  // namespace rus
