#pragma once
// Text <-> number <-> date with the system's fixed Russian convention, whatever the process locale:
// decimal comma, no group separator, dates dd.mm.yyyy. No module reads the locale for numbers.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace rus {

// A number typed or stored as text: optional blanks around, optional sign, digits with a
// decimal comma. With allowPoint a decimal point is read like the comma (recipe texts).
// The empty text, letters, two separators, group separators: std::nullopt.
std::optional<double> toDouble(const QString& text, bool allowPoint = false);

// The shortest text that reads back as the same double, with a decimal comma ("12,5", "3", "-0,125").
// Non-finite values give the empty text.
QString fromDouble(double value);

// A display pattern such as "0", "0.0", "0.00", "0.000": that many decimals, rounded half away
// from zero, decimal comma. Non-finite values give the empty text.
QString format(double value, const QString& pattern);
// The same as a pattern of that many decimals ("0.000" is 3), without reading a pattern; the
// append form adds to a text being built (node texts). Non-finite values give nothing.
QString fixed(double value, int decimals);
void appendFixed(QString& out, double value, int decimals);
// The same as bytes into a buffer of `size` characters (no terminating zero), for texts made by
// the thousand; returns how many were written. A buffer of kFixedChars holds any value with up
// to 16 decimals; nothing is written (0) for a smaller one, or for a value that is not finite.
inline constexpr int kFixedChars = 330;
int fixedChars(char* out, int size, double value, int decimals);

// A "whole number" conversion: half to even (std::nearbyint). Throws VtError when out of range
// or not finite.
int32_t toInt32(double value);
int16_t toInt16(double value);
// The same without throwing: nothing when out of range or not finite.
std::optional<int32_t> tryInt32(double value);

// Dates. The display form is dd.mm.yyyy; values stored in databases are ISO (yyyy-mm-dd,
// date-times yyyy-mm-ddThh:mm:ss).
QString dateText(const QDate& date);
std::optional<QDate> parseDate(const QString& text);  // dd.mm.yyyy (also d.m.yyyy) or ISO
QString isoDate(const QDate& date);
QString isoDateTime(const QDateTime& dateTime);
// A stored date-time is a calendar date and time with no zone: it is read as such (Qt::UTC), so
// no local clock change shifts it and reading it never consults the system's zone.
std::optional<QDateTime> parseIsoDateTime(const QString& text);
// The display form dd.mm.yyyy with an optional hh:mm[:ss], or ISO; read like parseIsoDateTime.
std::optional<QDateTime> parseDateTime(const QString& text);

}  // namespace rus
