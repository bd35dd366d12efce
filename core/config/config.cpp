/*
 * Holds the process-wide paths, table names and menu settings, and fills them from the settings
 * store and the command line. A static object gives them built-in defaults before main() runs; the
 * load functions then overwrite them through Reg_Read. Load_Paths assigns Data_Folder
 * unconditionally, so Read_Command_Line has to run after it for a /DIR: folder to win. The path
 * functions in namespace config build on these globals at call time, so a later change of
 * Data_Folder affects the next lookup.
 */
#include "core/config/config.h"

#include "core/config/settings_store.h"
#include "core/util/error.h"
#include "core/util/numtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <vector>

// These globals must stay above initDefaults: objects in one source file are constructed in order
// of definition, and its constructor assigns to them.
QString Data_Folder;
QString Base_Subfolder;
QString Templates_Folder;
QString Dish_Base_File;
QString Bl_Bases_Table;
QString Calc_Base_File;
QString Client_Table;
QString Prod_Base_File;
QString Prod_Table;
QString Price_Table;
const QString Real_Table = QStringLiteral("dt103");
QString Nakl_Table;
QString Menu_Table;
QString EDI_Table;
std::array<QString, 29> Field_L;
Menu_Layout_t Menu_Layout;
QStringList Menu_Names;
bool Show_Products_On_Click = false;

namespace {

#ifdef Q_OS_WIN
constexpr QChar kSep = u'\\';
#else
constexpr QChar kSep = u'/';
#endif

// The flags are separate from the texts so that an empty folder or command line set on purpose
// still counts as set.
struct ProcessInfo {
  QString programFolder;
  bool programFolderSet = false;
  QString commandLine;
  bool commandLineSet = false;
};
ProcessInfo& info() {
  static ProcessInfo p;
  return p;
}

// An empty folder yields a path from the root: "" and "DB" give "/DB" where the separator is "/".
QString joinPath(const QString& folder, const QString& name) {
  if (folder.endsWith(kSep)) return folder + name;
  return folder + kSep + name;
}

// The names Load_Paths reads from the store (section, key), with their defaults, in reading order.
// Data_Folder is read first, apart: its default depends on the program's folder.
struct PathSetting {
  // Points at the global itself, so setDefaults and Load_Paths both write through this one table.
  QString* value;
  int section;
  const char* key;
  QString defaultValue;
};
const std::vector<PathSetting>& pathSettings() {
  static const std::vector<PathSetting> t = {
      {&Base_Subfolder, 0, "Dir_of_Base", QStringLiteral("DB")},
      {&Dish_Base_File, 2, "NameBlBase", QStringLiteral("bl_base.mdb")},
      {&Templates_Folder, 1, "Shablon_Folder", QStringLiteral("Шаблоны")},
      {&Bl_Bases_Table, 2, "Table_Bl_Bases", QStringLiteral("Base_ID")},
      {&Calc_Base_File, 15, "NameBase", QStringLiteral("db101.mdb")},
      {&Client_Table, 15, "Table_Client", QStringLiteral("dt101")},
      {&Prod_Base_File, 3, "dbProd", QStringLiteral("db011.MDB")},
      {&Prod_Table, 3, "tbProd", QStringLiteral("dt010")},
      {&Price_Table, 3, "tbProdCalc", QStringLiteral("dt102")},
      {&Nakl_Table, 3, "tbNakl", QStringLiteral("dt104")},
      {&Menu_Table, 3, "tbMenu", QStringLiteral("Menu")},
      {&EDI_Table, 3, "tbEDI", QStringLiteral("dt105")},
  };
  return t;
}

// The names read by Load_Paths, at the values they hold before it runs.
void setDefaults() {
  Data_Folder.clear();
  for (const PathSetting& p : pathSettings()) *p.value = p.defaultValue;
  Init_Field_Names();
  Menu_Layout = Menu_Layout_t();
  Menu_Names.clear();
}

// A layout cell number; a text that is not a number, or no usable row or column, keeps the default.
int layoutNumber(const QString& key, int def) {
  const auto v = rus::toDouble(Reg_Read(16, key, QString::number(def)));
  // The bound is tested before the conversion to int: "3000000000" keeps the default here, while
  // "0" or "-5" passes and is turned down by the n >= 1 test.
  if (!v || std::fabs(*v) > 2147483647.0) return def;
  const int n = rus::toInt32(*v);
  return n >= 1 ? n : def;
}

// Only the words True and False count, in either letter case; a stored "1" gives the default.
bool layoutFlag(const QString& key, bool def) {
  const QString t = Reg_Read(16, key, def ? QStringLiteral("True") : QStringLiteral("False")).trimmed();
  if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
  return def;
}

bool absoluteFolder(const QString& folder) {
#ifdef Q_OS_WIN
  // "C:\Data" and "\\server\share" are absolute; "C:Data" and "\Data" are not.
  return folder.mid(1, 2) == QStringLiteral(":\\") || folder.startsWith(QStringLiteral("\\\\"));
#else
  return folder.startsWith(u'/');
#endif
}

struct InitDefaults {
  InitDefaults() { setDefaults(); }
};
const InitDefaults initDefaults;

}  // namespace

void Load_Paths() {
  const QString defaultData = joinPath(config::programFolder(), QStringLiteral("VT_Bases"));
  // The default applies only when the key is absent; a value stored as empty text comes back
  // empty.
  Data_Folder = Reg_Read(0, QStringLiteral("Dir_book"), defaultData);
  for (const PathSetting& p : pathSettings())
    *p.value = Reg_Read(p.section, QString::fromLatin1(p.key), p.defaultValue);
}

void Init_Field_Names() {
  Field_L[0].clear();
  for (int k = 1; k <= 28; ++k) Field_L[static_cast<size_t>(k)] = QStringLiteral("l%1").arg(k);
}

void Read_Command_Line() {
  const QString line = config::commandLine();
  if (line.isEmpty()) return;
  const QString program = config::programFolder();
  const QStringList parts = line.split(u' ');  // blanks in a row give empty parts
  for (const QString& part : parts) {
    // A bare "/DIR:" is skipped because it names no folder. When the option is repeated, the last
    // one wins.
    if (part.size() <= 5 || !part.toUpper().startsWith(QStringLiteral("/DIR:"))) continue;
    QString folder = part.mid(5);
    if (!absoluteFolder(folder)) {
#ifdef Q_OS_WIN
      // A leading backslash lacks only the drive: with the program in "C:\App", "\Data" becomes
      // "C:\Data", while "Data" becomes "C:\App\Data".
      if (folder.startsWith(u'\\'))
        folder = program.left(2) + folder;
      else
        folder = joinPath(program, folder);
#else
      folder = joinPath(program, folder);
#endif
    }
    // A root folder survives this: "/" becomes empty, and joinPath puts the separator back when it
    // adds a name.
    if (folder.endsWith(kSep)) folder.chop(1);
    Data_Folder = folder;
  }
}

void Load_Shablon_Menu() {
  // Defaults come from a fresh object, not from Menu_Layout, so a repeated call does not inherit
  // earlier values.
  const Menu_Layout_t d;
  Menu_Layout.ПерваяСтрока = layoutNumber(QStringLiteral("ПерваяСтрока"), d.ПерваяСтрока);
  Menu_Layout.ПерваяКолонка = layoutNumber(QStringLiteral("ПерваяКолонка"), d.ПерваяКолонка);
  Menu_Layout.КолонкаИмя = layoutNumber(QStringLiteral("КолонкаИмя"), d.КолонкаИмя);
  Menu_Layout.КолонкаВыход = layoutNumber(QStringLiteral("КолонкаВыход"), d.КолонкаВыход);
  Menu_Layout.КолонкаЦена = layoutNumber(QStringLiteral("КолонкаЦена"), d.КолонкаЦена);
  Menu_Layout.ВыделятьЖГруппы = layoutFlag(QStringLiteral("ВыделятьЖГруппы"), d.ВыделятьЖГруппы);
}

void Load_Menu_Names() {
  static const char* const defaults[] = {"Основное меню", "Диетическое меню", "Банкетное меню"};
  const auto read = [](int k) { return Reg_Read(15, QStringLiteral("Menu%1").arg(k), QString()); };
  QString first = read(1);
  // Menu1 alone decides: when it is empty, Menu1 to Menu3 are all written, replacing a stored
  // Menu2 or Menu3.
  if (first.isEmpty()) {
    // Stored once; the names are read back even after a failed save, so the list shows what
    // the store kept.
    try {
      for (int d = 0; d < 3; ++d) Reg_Save(15, QStringLiteral("Menu%1").arg(d + 1), QString::fromUtf8(defaults[d]));
    } catch (const VtError&) {
    }
    first = read(1);
  }
  Menu_Names.clear();
  if (!first.isEmpty()) Menu_Names.append(first);
  // Gaps close up, so a list position need not match the key number: with Menu2 empty, Menu3 lands
  // at index 1.
  for (int k = 2; k <= 100; ++k) {
    const QString name = read(k);
    if (!name.isEmpty()) Menu_Names.append(name);
  }
  // The menu window needs at least one variant, even when the store kept nothing.
  if (Menu_Names.isEmpty())
    for (const char* d : defaults) Menu_Names.append(QString::fromUtf8(d));
}

namespace config {

void setProgramFolder(const QString& folder) {
  info().programFolder = folder;
  info().programFolderSet = true;
}

QString programFolder() {
  if (info().programFolderSet) return info().programFolder;
  // applicationDirPath() needs the application object; before it exists the current folder stands
  // in.
  if (QCoreApplication::instance()) return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
  return QDir::toNativeSeparators(QDir::currentPath());
}

void setCommandLine(const QString& commandLine) {
  info().commandLine = commandLine;
  info().commandLineSet = true;
}

QString commandLine() {
  if (info().commandLineSet) return info().commandLine;
  // Without an application object the line is empty, and Read_Command_Line then leaves Data_Folder
  // alone.
  if (!QCoreApplication::instance()) return QString();
  return QCoreApplication::arguments().mid(1).join(u' ');
}

QString resolveFileName(const QString& folder, const QString& fileName) {
  const QString exact = joinPath(folder, fileName);
  if (QFileInfo::exists(exact)) return exact;
  // QDir takes an empty path as the current folder, but joinPath treats it as the root, so the
  // root is listed to match.
  QDir dir(folder.isEmpty() ? QString(kSep) : folder);
  // Sorting by name fixes which entry wins when several differ only in letter case.
  QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : entries)
    if (entry.compare(fileName, Qt::CaseInsensitive) == 0) return joinPath(folder, entry);
  return exact;
}

QString basePath(const QString& fileName) {
  return resolveFileName(joinPath(Data_Folder, Base_Subfolder), fileName);
}

QString templatePath(const QString& fileName) {
  return resolveFileName(joinPath(Data_Folder, Templates_Folder), fileName);
}

void reset() {
  // Clearing the flags brings back the folder and arguments taken from Qt; stored settings return
  // only with the next load calls.
  info() = ProcessInfo();
  setDefaults();
}

}  // namespace config
