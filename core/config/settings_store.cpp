#include "core/config/settings_store.h"

#include "core/config/settings_file.h"
#include "core/util/error.h"
#include "core/util/numtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

// The one object the three operations write through, and the file as they last read it.
struct Kept {
  std::unique_ptr<QSettings> settings;
  bool read = false;  // `seen` and `values` describe the file
  settings_file::Stamp seen;
  QSettings::SettingsMap values;
  std::optional<QByteArray> text;  // the file's text, while a change could leave `seen` as it is
};

Kept& kept() {
  static Kept k;
  return k;
}

void dropStore() { kept() = Kept(); }

QByteArray fileText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Building a QSettings looks at every file of the store on disk; one kept object does that once.
// Other objects on the same file in this process (settings::open) share its values, so a value
// written through either is seen by both at once.
QSettings& store() {
  Kept& k = kept();
  if (!k.settings) {
    k.settings = settings::open();
    // Gone with the application, before Qt's own globals.
    static const bool routine = (qAddPostRoutine(dropStore), true);
    (void)routine;
  }
  return *k.settings;
}

#ifndef Q_OS_WIN
// Reads go to the file as it is now: another copy of the program, or a hand edit, may have
// changed it since the last read. QSettings would read it again only when its size or its time
// in milliseconds changed, so reads parse the file here. One stat per call; the text is read
// again only when the stamp changed, or in the moments after a change, when a second change
// could leave the stamp as it is.
const QSettings::SettingsMap& currentValues() {
  Kept& k = kept();
  const QString path = store().fileName();
  const settings_file::Stamp now = settings_file::stampOf(path);
  if (k.read && now == k.seen && !k.text) return k.values;
  QByteArray text = fileText(path);
  if (!k.read || now != k.seen || text != *k.text) k.values = settings_file::parse(text);
  k.read = true;
  k.seen = now;
  if (settings_file::mayChangeUnseen(now))
    k.text = std::move(text);
  else
    k.text.reset();
  return k.values;
}
#endif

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

}  // namespace

QString& Reg_Section() {
  static QString section;
  return section;
}

QString Reg_Read(int section, const QString& key, const QString& defaultValue) {
  chooseSection(readSaveSections(), section);
  if (key.isEmpty()) return defaultValue;
#ifdef Q_OS_WIN
  // The registry has no file to look at; QSettings reads it as it is.
  const QVariant v = store().value(keyPath(key));
  return v.isValid() ? v.toString() : defaultValue;
#else
  const QSettings::SettingsMap& values = currentValues();
  const auto it = values.find(keyPath(key));
  return it == values.end() ? defaultValue : it->toString();
#endif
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
  if (!testFile().isEmpty()) return std::make_unique<QSettings>(testFile(), settings_file::format());
#ifdef Q_OS_WIN
  // The registry keeps every value as the text it was given.
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, appName(), appName());
#else
  return std::make_unique<QSettings>(settings_file::format(), QSettings::UserScope, appName(), appName());
#endif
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
