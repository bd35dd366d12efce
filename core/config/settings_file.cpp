#include "core/config/settings_file.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <algorithm>
#include <chrono>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace settings_file {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

QByteArrayView trimmed(QByteArrayView v) {
  while (!v.isEmpty() && isBlank(v.front())) v = v.sliced(1);
  while (!v.isEmpty() && isBlank(v.back())) v.chop(1);
  return v;
}

// A key or section name as the file holds it: "\" for "/", %XX and %UXXXX escapes.
QString unescapedKey(QByteArrayView key) {
  QString out;
  qsizetype run = 0;  // start of the bytes not yet decoded
  const auto flush = [&](qsizetype end) {
    out += QString::fromUtf8(key.sliced(run, end - run));
  };
  for (qsizetype i = 0; i < key.size();) {
    if (key[i] == '\\') {
      flush(i);
      out += u'/';
      run = ++i;
      continue;
    }
    if (key[i] == '%' && i + 1 < key.size()) {
      const bool wide = key[i + 1] == 'U';
      const qsizetype first = wide ? i + 2 : i + 1;
      const qsizetype digits = wide ? 4 : 2;
      int code = first + digits <= key.size() ? 0 : -1;
      for (qsizetype d = 0; code >= 0 && d < digits; ++d) {
        const int h = hexDigit(key[first + d]);
        code = h < 0 ? -1 : code * 16 + h;
      }
      if (code >= 0) {
        flush(i);
        out += QChar(char16_t(code));
        i = first + digits;
        run = i;
        continue;
      }
    }
    ++i;
  }
  flush(key.size());
  return out;
}

QByteArray escapedKey(const QString& key) {
  static const char hex[] = "0123456789ABCDEF";
  QByteArray out;
  for (const QChar qc : key) {
    const char16_t c = qc.unicode();
    if (c == u'/') {
      out += '\\';
    } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'-' || c == u'.') {
      out += char(c);
    } else if (c <= 0xFF) {
      out += '%';
      out += hex[c / 16];
      out += hex[c % 16];
    } else {
      out += "%U";
      for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
    }
  }
  return out;
}

// A value as the file holds it, unescaped as Qt's INI reader does (blanks around it dropped,
// quoted parts taken as they are, backslash escapes), except that a comma is a character of the
// text, never a list separator.
QString unescapedValue(QByteArrayView v) {
  static constexpr std::pair<char, char16_t> kEscapes[] = {{'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'}, {'n', u'\n'},
                                                           {'r', u'\r'}, {'t', u'\t'}, {'v', u'\v'}, {'"', u'"'},
                                                           {'?', u'?'},  {'\'', u'\''}, {'\\', u'\\'}};
  QString out;
  qsizetype i = 0;
  const qsizetype n = v.size();
  qsizetype keep = 0;  // trailing blanks are dropped down to here only (escaped or quoted ones stay)
  bool inQuotes = false;
  bool quoted = false;
  const auto skipBlanks = [&] {
    while (i < n && (v[i] == ' ' || v[i] == '\t')) ++i;
  };
  skipBlanks();
  while (i < n) {
    const char c = v[i];
    if (c == '\\') {
      if (++i >= n) break;
      const char e = v[i++];
      bool known = false;
      for (const auto& [letter, code] : kEscapes) {
        if (e == letter) {
          out += QChar(code);
          known = true;
          break;
        }
      }
      if (!known && e == 'x') {
        char16_t code = 0;
        for (int h; i < n && (h = hexDigit(v[i])) >= 0; ++i) code = char16_t(code * 16 + h);
        out += QChar(code);
      } else if (!known && e >= '0' && e <= '7') {
        char16_t code = char16_t(e - '0');
        for (; i < n && v[i] >= '0' && v[i] <= '7'; ++i) code = char16_t(code * 8 + (v[i] - '0'));
        out += QChar(code);
      } else if (!known && (e == '\n' || e == '\r')) {
        if (i < n && (v[i] == '\n' || v[i] == '\r') && v[i] != e) ++i;  // an escaped line end continues
      }
      keep = out.size();
    } else if (c == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      keep = out.size();
      if (!inQuotes) skipBlanks();
    } else {
      qsizetype j = i + 1;
      while (j < n && v[j] != '\\' && v[j] != '"') ++j;
      out += QString::fromUtf8(v.sliced(i, j - i));
      i = j;
    }
  }
  if (!quoted)
    while (out.size() > keep && (out.back() == u' ' || out.back() == u'\t')) out.chop(1);
  // Qt marks a text that starts with "@" by doubling it.
  if (out.startsWith(QLatin1String("@@"))) out.remove(0, 1);
  return out;
}

QByteArray escapedValue(QString text) {
  if (text.startsWith(u'@')) text.prepend(u'@');
  QByteArray out;
  QString plain;  // characters written as they are, in UTF-8 (a surrogate pair in one piece)
  const auto escape = [&](const QByteArray& code) {
    out += plain.toUtf8();
    plain.clear();
    out += code;
  };
  bool needsQuotes = false;
  bool escapeHexDigit = false;  // after a numeric escape, a hex digit must not extend it
  for (const QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c == u';' || c == u',' || c == u'=') needsQuotes = true;
    if (escapeHexDigit && c < 0x80 && hexDigit(char(c)) >= 0) {
      escape("\\x" + QByteArray::number(c, 16));
      continue;
    }
    escapeHexDigit = false;
    switch (c) {
      case u'\0':
        escape("\\0");
        escapeHexDigit = true;
        break;
      case u'\a': escape("\\a"); break;
      case u'\b': escape("\\b"); break;
      case u'\f': escape("\\f"); break;
      case u'\n': escape("\\n"); break;
      case u'\r': escape("\\r"); break;
      case u'\t': escape("\\t"); break;
      case u'\v': escape("\\v"); break;
      case u'"': escape("\\\""); break;
      case u'\\': escape("\\\\"); break;
      default:
        if (c <= 0x1F) {
          escape("\\x" + QByteArray::number(c, 16));
          escapeHexDigit = true;
        } else {
          plain += qc;
        }
    }
  }
  out += plain.toUtf8();
  if (needsQuotes || out.startsWith(' ') || out.endsWith(' ')) out = '"' + out + '"';
  return out;
}

// One setting line or section line: a quote or an escaped line end carries it on to the next
// line; ";" outside quotes starts a comment. Gives false at the end of the data.
struct Line {
  QByteArrayView text;
  qsizetype equals = -1;  // within text, outside quotes
};
bool nextLine(QByteArrayView data, qsizetype& pos, Line& line) {
  const qsizetype n = data.size();
  for (;;) {
    while (pos < n && isBlank(data[pos])) ++pos;
    if (pos >= n) return false;
    if (data[pos] != ';') break;
    while (pos < n && data[pos] != '\n' && data[pos] != '\r') ++pos;
  }
  const qsizetype start = pos;
  bool inQuotes = false;
  line.equals = -1;
  qsizetype end = n;
  for (qsizetype i = start; i < n; ++i) {
    const char c = data[i];
    if (c == '\\') {
      ++i;
      if (i + 1 < n && ((data[i] == '\n' && data[i + 1] == '\r') || (data[i] == '\r' && data[i + 1] == '\n'))) ++i;
    } else if (c == '"') {
      inQuotes = !inQuotes;
    } else if (inQuotes) {
      continue;
    } else if (c == '=') {
      if (line.equals < 0) line.equals = i - start;
    } else if (c == '\n' || c == '\r' || c == ';') {
      end = i;
      break;
    }
  }
  line.text = data.sliced(start, end - start);
  pos = end;
  while (pos < n && data[pos] != '\n' && data[pos] != '\r') ++pos;  // a comment after the value
  return true;
}

bool readExact(QIODevice& device, QSettings::SettingsMap& map) {
  map = parse(device.readAll());
  return true;
}

bool writeExact(QIODevice& device, const QSettings::SettingsMap& map) {
  // Each section in one piece: the top level first (as [General]), then the groups.
  QMap<QString, QByteArray> sections;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    const qsizetype slash = it.key().indexOf(u'/');
    const QString section = slash < 0 ? QString() : it.key().left(slash);
    const QString text =
        it.value().metaType().id() == QMetaType::QStringList ? it.value().toStringList().join(u',') : it.value().toString();
    sections[section] += escapedKey(it.key().mid(slash + 1)) + '=' + escapedValue(text) + '\n';
  }
  QByteArray out;
  for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
    if (!out.isEmpty()) out += '\n';
    if (it.key().isEmpty())
      out += "[General]\n";
    else if (it.key() == QLatin1String("General"))
      out += "[%General]\n";
    else
      out += '[' + escapedKey(it.key()) + "]\n";
    out += it.value();
  }
  return device.write(out) == out.size();
}

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

QSettings::SettingsMap parse(QByteArrayView data) {
  QSettings::SettingsMap map;
  if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
  QString section;  // "" for the top level, else the group with a trailing "/"
  qsizetype pos = 0;
  Line line;
  while (nextLine(data, pos, line)) {
    if (line.text.front() == '[') {
      const qsizetype close = line.text.indexOf(']');
      const QByteArrayView name = trimmed(line.text.sliced(1, (close < 0 ? line.text.size() : close) - 1));
      if (name.compare("General", Qt::CaseInsensitive) == 0)
        section.clear();
      else if (name.compare("%General", Qt::CaseInsensitive) == 0)
        section = QString::fromLatin1(name.sliced(1)) + u'/';
      else
        section = unescapedKey(name) + u'/';
      continue;
    }
    if (line.equals < 0) continue;
    const QString key = unescapedKey(trimmed(line.text.first(line.equals)));
    if (key.isEmpty()) continue;
    map.insert(section + key, unescapedValue(line.text.sliced(line.equals + 1)));
  }
  return map;
}

QSettings::Format format() {
  // The extension of Qt's native INI files here, so the users' existing files are the ones read.
  static const QSettings::Format f = QSettings::registerFormat(QStringLiteral("conf"), readExact, writeExact);
  return f;
}

Stamp stampOf(const QString& path) {
#ifdef Q_OS_UNIX
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  constexpr int64_t kNs = 1000000000;
  return {true,
          uint64_t(st.st_dev),
          uint64_t(st.st_ino),
          int64_t(st.st_size),
          int64_t(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
          int64_t(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec};
#else
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return {true,
          0,
          0,
          info.size(),
          info.lastModified().toMSecsSinceEpoch() * 1000000,
          info.metadataChangeTime().toMSecsSinceEpoch() * 1000000};
#endif
}

bool mayChangeUnseen(const Stamp& stamp) {
  // Two seconds cover the coarsest file systems a shared folder may sit on.
  constexpr int64_t kTickNs = 2000000000;
  return stamp.exists && nowNs() - std::max(stamp.modifiedNs, stamp.changedNs) < kTickNs;
}

}  // namespace settings_file
