#include "core/util/numtext.h"

#include "core/util/error.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>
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

QString format(double value, const QString& pattern) {
  if (!std::isfinite(value)) return QString();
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
  // Take the value to 15 significant digits first, as the display always did, so that
  // 2.675 (stored as 2.67499999...) shows as 2,68; then round the decimal text half away from zero.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  std::string sci(buf, res.ptr);  // d.dddddddddddddde±XX
  // Next to the largest double those 15 digits round past it, to a text no double can read:
  // the value's own digits are shown instead.
  double rounded = 0;
  if (std::from_chars(sci.data(), sci.data() + sci.size(), rounded).ec != std::errc()) {
    char exact[400];
    auto whole = std::to_chars(exact, exact + sizeof exact, value, std::chars_format::fixed, decimals);
    QString out = QString::fromLatin1(exact, static_cast<qsizetype>(whole.ptr - exact));
    out.replace(u'.', u',');
    return out;
  }
  const auto epos = sci.find('e');
  const int exp10 = std::stoi(sci.substr(epos + 1));
  std::string digits;
  for (size_t k = 0; k < epos; ++k)
    if (sci[k] != '.') digits.push_back(sci[k]);
  // value = 0.digits * 10^(exp10 + 1); pointPos = number of digits before the decimal point.
  int pointPos = exp10 + 1;
  if (pointPos < 0) {
    digits.insert(0, static_cast<size_t>(-pointPos), '0');
    pointPos = 0;
  }
  while (static_cast<int>(digits.size()) < pointPos + decimals + 1) digits.push_back('0');
  std::string kept = digits.substr(0, static_cast<size_t>(pointPos + decimals));
  const bool roundUp = digits[static_cast<size_t>(pointPos + decimals)] >= '5';
  if (kept.empty()) {  // a value below 1 shown without decimals: nothing kept yet
    kept = "0";
    pointPos = 1;
  }
  if (roundUp) {
    int k = static_cast<int>(kept.size()) - 1;
    while (k >= 0) {
      if (kept[static_cast<size_t>(k)] == '9') {
        kept[static_cast<size_t>(k)] = '0';
        --k;
      } else {
        ++kept[static_cast<size_t>(k)];
        break;
      }
    }
    if (k < 0) {
      kept.insert(0, 1, '1');
      ++pointPos;
    }
  }
  std::string intPart = kept.substr(0, static_cast<size_t>(pointPos));
  std::string fracPart = kept.substr(static_cast<size_t>(pointPos));
  while (intPart.size() > 1 && intPart[0] == '0') intPart.erase(0, 1);
  if (intPart.empty()) intPart = "0";
  bool allZero = true;
  for (char c : intPart + fracPart)
    if (c != '0') allZero = false;
  std::string out = (value < 0 && !allZero ? "-" : "") + intPart;
  if (decimals > 0) out += "," + fracPart;
  return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

int32_t toInt32(double value) {
  if (!std::isfinite(value)) throw VtError(QStringLiteral("Переполнение"), 6);
  const double r = std::nearbyint(value);
  if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      r > static_cast<double>(std::numeric_limits<int32_t>::max()))
    throw VtError(QStringLiteral("Переполнение"), 6);
  return static_cast<int32_t>(r);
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
