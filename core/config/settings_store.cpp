#include "core/config/settings_store.h"

#include "core/util/error.h"
#include "core/util/numtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <optional>

namespace {

const QString& appName() {
  static const QString name = QStringLiteral("Велтаро");
  return name;
}

// Section numbers of Reg_Read and Reg_Save.
const std::map<int, QString>& readSaveSections() {
  static const std::map<int, QString> t = {
      {0, QStringLiteral("Data")},       {1, QStringLiteral("Documents")},     {2, QStringLiteral("Bl")},
      {3, QStringLiteral("Prod")},       {5, QStringLiteral("MB")},            {6, QStringLiteral("Language")},
      {7, QStringLiteral("Losses")},     {8, QStringLiteral("HelpSystem")},    {9, QStringLiteral("User")},
      {10, QStringLiteral("UserInterface")}, {15, QStringLiteral("Calc")},     {16, QStringLiteral("ШаблонМеню")},
  };
  return t;
}

// Section numbers of Reg_Delete: a table of its own.
const std::map<int, QString>& deleteSections() {
  static const std::map<int, QString> t = {
      {0, QStringLiteral("Data")},
      {1, QStringLiteral("Documents")},
      {2, QStringLiteral("Bl")},
      {3, QStringLiteral("Prod")},
      {4, QStringLiteral("MB")},
      {6, QStringLiteral("Language")},
      {7, QStringLiteral("Losses")},
      {8, QStringLiteral("HelpSystem")},
      {9, QStringLiteral("User")},
      {10, QStringLiteral("UserInterface")},
      {11, QStringLiteral("Documents\\TTK")},
      {12, QStringLiteral("Documents\\TTKk")},
      {13, QStringLiteral("Documents\\TK")},
      {14, QStringLiteral("Documents\\TTKk_prom")},
  };
  return t;
}

QString& testFile() {
  static QString file;
  return file;
}

std::unique_ptr<QSettings>& keptStore() {
  static std::unique_ptr<QSettings> store;
  return store;
}

void dropStore() { keptStore().reset(); }

// The one object the three operations share. Building a QSettings looks at every file of the
// store on disk; one kept object does that once. Other objects on the same file in this process
// (settings::open) share its values, so a value written through either is seen by both at once.
QSettings& store() {
  auto& kept = keptStore();
  if (!kept) {
    kept = settings::open();
    // Gone with the application, before Qt's own globals.
    static const bool routine = (qAddPostRoutine(dropStore), true);
    (void)routine;
  }
  return *kept;
}

// A number without an entry keeps the section of the previous call.
void chooseSection(const std::map<int, QString>& table, int section) {
  const auto it = table.find(section);
  if (it != table.end()) Reg_Section() = it->second;
}

QString keyPath(const QString& key) {
  const QString group = settings::groupOf(Reg_Section());
  return group.isEmpty() ? key : group + u'/' + key;
}

void checkWritten(QSettings& s, const QString& what, const QString& key) {
  s.sync();
  if (s.status() != QSettings::NoError) {
    // A change that could not be written must not be read back as if it had been.
    dropStore();
    throw VtError(QStringLiteral("Не удалось %1 настройку \"%2\" в разделе \"%3\"").arg(what, key, Reg_Section()));
  }
}

// A key or section name as an INI file holds it: "\\" for "/", %XX and %UXXXX escapes.
QString iniUnescapedKey(const QString& key) {
  QString out;
  out.reserve(key.size());
  for (qsizetype i = 0; i < key.size();) {
    const QChar ch = key[i];
    if (ch == u'\\') {
      out += u'/';
      ++i;
      continue;
    }
    if (ch != u'%' || i + 1 >= key.size()) {
      out += ch;
      ++i;
      continue;
    }
    const qsizetype first = key[i + 1] == u'U' ? i + 2 : i + 1;
    const qsizetype digits = key[i + 1] == u'U' ? 4 : 2;
    bool ok = false;
    const ushort code = first + digits <= key.size() ? key.mid(first, digits).toUShort(&ok, 16) : 0;
    if (!ok) {
      out += u'%';
      ++i;
      continue;
    }
    out += QChar(code);
    i = first + digits;
  }
  return out;
}

// QSettings reads an unquoted INI value that holds commas as a list and drops the blanks around
// them, so a number typed by hand as "12,5" would come back as "12, 5". The value is taken from
// the file as written instead, when it is a plain text (no quotes, escapes or comments).
std::optional<QString> rawIniValue(const QString& fileName, const QString& path) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString text = QString::fromUtf8(f.readAll());
  QString section;
  std::optional<QString> found;
  for (QString line : text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
    line = line.trimmed();
    if (line.startsWith(u'\uFEFF')) line = line.mid(1).trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      section = iniUnescapedKey(line.mid(1, close < 0 ? -1 : close - 1).trimmed());
      if (section.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0) section.clear();
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QString key = iniUnescapedKey(line.left(eq).trimmed());
    if ((section.isEmpty() ? key : section + u'/' + key) == path) found = line.mid(eq + 1).trimmed();
  }
  if (found && (found->contains(u'"') || found->contains(u'\\') || found->contains(u';'))) return std::nullopt;
  return found;
}

}  // namespace

QString& Reg_Section() {
  static QString section;
  return section;
}

QString Reg_Read(int section, const QString& key, const QString& defaultValue) {
  chooseSection(readSaveSections(), section);
  if (key.isEmpty()) return defaultValue;
  QSettings* s = &store();
  const QVariant v = s->value(keyPath(key));
  if (!v.isValid()) return defaultValue;
  // An INI value written by hand with commas reads back as a list; keep it as the one text it was.
  if (v.metaType().id() == QMetaType::QStringList) {
    if (s->format() == QSettings::IniFormat || s->format() == QSettings::NativeFormat)
      if (const auto raw = rawIniValue(s->fileName(), keyPath(key))) return *raw;
    return v.toStringList().join(u',');
  }
  return v.toString();
}

void Reg_Save(int section, const QString& key, const QString& value) {
  chooseSection(readSaveSections(), section);
  if (key.isEmpty()) throw VtError(QStringLiteral("Не задано имя настройки"));
  QSettings& s = store();
  s.setValue(keyPath(key), value);
  checkWritten(s, QStringLiteral("сохранить"), key);
}

void Reg_Delete(int section, const QString& key) {
  chooseSection(deleteSections(), section);
  // An empty key would name the whole section to QSettings; there is nothing to delete.
  if (key.isEmpty()) return;
  QSettings& s = store();
  s.remove(keyPath(key));
  checkWritten(s, QStringLiteral("удалить"), key);
}

namespace settings {

std::unique_ptr<QSettings> open() {
  if (!testFile().isEmpty()) return std::make_unique<QSettings>(testFile(), QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, appName(), appName());
}

std::unique_ptr<QSettings> open(const QString& section) {
  auto s = open();
  s->beginGroup(groupOf(section));
  return s;
}

QString groupOf(const QString& section) {
  QString g = section;
  g.replace(u'\\', u'/');
  return g;
}

void useFolder(const QString& folder) {
  dropStore();
  if (folder.isEmpty()) {
    testFile().clear();
  } else {
    QDir().mkpath(folder);
    testFile() = QDir(folder).filePath(QStringLiteral("settings.ini"));
  }
  reset();
}

void reset() { Reg_Section().clear(); }

std::optional<bool> truthValue(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  if (auto number = rus::toDouble(t)) return *number != 0;
  return std::nullopt;
}

std::optional<int32_t> wholeNumber(const QString& text) {
  const auto number = rus::toDouble(text.trimmed(), true);
  return number ? rus::tryInt32(*number) : std::nullopt;
}

}  // namespace settings
