#include "core/config/settings_store.h"
#include "core/util/error.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// What the store holds, read past the operations under test.
QVariant stored(const QString& section, const QString& key) {
  // Opens the store anew for each look. A missing key gives an invalid value, which tells "absent"
  // from "stored empty".
  auto s = settings::open();
  return s->value(settings::groupOf(section) + "/" + key);
}

// Takes the section by name, so it can also fill sections such as "Documents\\TTK" that have a
// number only for deleting.
void put(const QString& section, const QString& key, const QString& value) {
  auto s = settings::open();
  s->setValue(settings::groupOf(section) + "/" + key, value);
}

struct SectionCase {
  int number;
  const char* section;
};

const SectionCase kReadSave[] = {{0, "Data"},     {1, "Documents"},     {2, "Bl"},    {3, "Prod"},
                                 {5, "MB"},       {6, "Language"},      {7, "Losses"}, {8, "HelpSystem"},
                                 {9, "User"},     {10, "UserInterface"}, {15, "Calc"}, {16, "ШаблонМеню"}};

// Differs from the table above: "MB" is 4 here and 5 there, 11 to 14 exist only here, and 15 and
// 16 only there. One number can therefore mean different sections in a read and in a delete.
const SectionCase kDelete[] = {{0, "Data"},           {1, "Documents"},       {2, "Bl"},
                               {3, "Prod"},           {4, "MB"},              {6, "Language"},
                               {7, "Losses"},         {8, "HelpSystem"},      {9, "User"},
                               {10, "UserInterface"}, {11, "Documents\\TTK"}, {12, "Documents\\TTKk"},
                               {13, "Documents\\TK"}, {14, "Documents\\TTKk_prom"}};

TEST(SettingsStore, ReadGivesDefaultUntilSaved) {
  EXPECT_EQ(Reg_Read(15, "GlobalNac", "0"), "0");
  Reg_Save(15, "GlobalNac", "12,5");
  EXPECT_EQ(Reg_Read(15, "GlobalNac", "0"), "12,5");
  Reg_Save(15, "GlobalNac", "7");
  EXPECT_EQ(Reg_Read(15, "GlobalNac", "0"), "7");
  EXPECT_EQ(Reg_Read(9, "GlobalNac", "none"), "none");  // another section
}

TEST(SettingsStore, ReadAndSaveSectionTable) {
  for (const auto& c : kReadSave) {
    SCOPED_TRACE(c.number);
    const QString value = QStringLiteral("v%1").arg(c.number);
    Reg_Save(c.number, "Ключ", value);
    EXPECT_EQ(Reg_Section(), QString::fromUtf8(c.section));
    EXPECT_EQ(stored(c.section, "Ключ").toString(), value);
    EXPECT_EQ(Reg_Read(c.number, "Ключ", "x"), value);
  }
}

TEST(SettingsStore, NumbersWithoutEntryKeepThePreviousSection) {
  for (int number : {4, 11, 12, 13, 14, 17, 100, -1}) {
    SCOPED_TRACE(number);
    // Makes "Data" the current section, and the save with an unlisted number then lands there.
    Reg_Read(0, "Dir_book", "");
    Reg_Save(number, "k", QString::number(number));
    EXPECT_EQ(Reg_Section(), "Data");
    EXPECT_EQ(stored("Data", "k").toString(), QString::number(number));
    // Moves the current section to "User", so the same number no longer finds the key just saved
    // in "Data".
    Reg_Read(9, "Name_Org", "");
    EXPECT_EQ(Reg_Read(number, "k", "default"), "default");  // looks in "User" now
  }
}

TEST(SettingsStore, DeleteSectionTable) {
  for (const auto& c : kDelete) {
    SCOPED_TRACE(c.number);
    put(c.section, "k", "v");
    Reg_Delete(c.number, "k");
    // A delete moves the current section just as a read does.
    EXPECT_EQ(Reg_Section(), QString::fromUtf8(c.section));
    EXPECT_FALSE(stored(c.section, "k").isValid());
  }
}

TEST(SettingsStore, NestedSectionIsAGroupInsideDocuments) {
  put("Documents", "k", "outer");
  put("Documents\\TTK", "k", "inner");
  // This name begins with the name of the section being deleted from, so a match by prefix would
  // lose its key too.
  put("Documents\\TTKk", "k", "sibling");
  EXPECT_EQ(settings::groupOf("Documents\\TTK"), "Documents/TTK");
  {
    // The backslash must produce a real group inside "Documents", not a single group with a
    // backslash in its name.
    auto s = settings::open();
    s->beginGroup("Documents");
    EXPECT_TRUE(s->childGroups().contains("TTK"));
  }
  Reg_Delete(11, "k");
  EXPECT_FALSE(stored("Documents\\TTK", "k").isValid());
  EXPECT_EQ(stored("Documents", "k").toString(), "outer");
  EXPECT_EQ(stored("Documents\\TTKk", "k").toString(), "sibling");
}

TEST(SettingsStore, DeleteOfCalcRidesOnThePrecedingRead) {
  Reg_Save(15, "Menu1", "Основное меню");
  Reg_Save(15, "Menu2", "Диетическое меню");
  // The same key in a second section shows which of the two each delete reaches.
  put("MB", "Menu2", "mb");
  EXPECT_EQ(Reg_Read(15, "Menu2", ""), "Диетическое меню");
  Reg_Delete(15, "Menu2");  // 15 has no delete entry: still "Calc"
  EXPECT_EQ(Reg_Read(15, "Menu2", "gone"), "gone");
  EXPECT_EQ(Reg_Read(15, "Menu1", ""), "Основное меню");

  Reg_Delete(4, "Menu2");  // 4 deletes in "MB", though reading 4 has no section
  EXPECT_FALSE(stored("MB", "Menu2").isValid());
  EXPECT_EQ(Reg_Section(), "MB");
}

// A key stored with empty text exists, so its empty text is returned. The default is only for a
// key that is absent.
TEST(SettingsStore, EmptyStoredTextIsNotTheDefault) {
  Reg_Save(15, "Menu2", "");
  EXPECT_EQ(Reg_Read(15, "Menu2", "default"), "");
  EXPECT_EQ(Reg_Read(15, "Menu3", "default"), "default");
}

TEST(SettingsStore, TextsSurviveTheFileAsWritten) {
  const QString values[] = {"Основное, меню", "a=b;c",  "  blanks  ", "@at",         "50%",
                            "C:\\Prog\\VT_Bases", "line\rtwo", "\"quoted\"", "ёЁ",          "Щи 🍲",
                            QString("tab\t") + QChar(1) + "f"};
  int k = 0;
  for (const QString& v : values) Reg_Save(16, QStringLiteral("ПерваяСтрока%1").arg(k++), v);
  // The store lives in the redirected folder, not in the user's settings.
  const QFileInfoList files = QDir(testing_env::settingsDir()).entryInfoList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  // A copy under a new name is parsed afresh, so this reads what the file really holds.
  const QString copy = testing_env::newSubDir("copy");
  ASSERT_TRUE(QFile::copy(files[0].filePath(), copy + "/settings.ini"));
  settings::useFolder(copy);
  k = 0;
  for (const QString& v : values) EXPECT_EQ(Reg_Read(16, QStringLiteral("ПерваяСтрока%1").arg(k++), "?"), v);
  // Qt's own INI reader, as earlier versions of the program read the file, reads the same.
  QSettings qt(copy + "/settings.ini", QSettings::IniFormat);
  k = 0;
  for (const QString& v : values) EXPECT_EQ(qt.value(QStringLiteral("ШаблонМеню/ПерваяСтрока%1").arg(k++)).toString(), v);
}

TEST(SettingsStore, HandWrittenFileValuesReadAsWritten) {
  // Start-up keys come from outside the program: a file put in place by hand, where an unquoted
  // comma is a decimal comma or part of a name, never a list separator.
  const QString dir = testing_env::newSubDir("hand");
  {
    QFile f(dir + "/settings.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF; written by hand\n"
            "[General]\ntop=1,5\n"
            "[Calc]\r\nGlobalNac=12,5\r\ndNDS = 18 , 5 \r\nq=\"a, b\"\r\nsp=1, 2\r\n"
            "[User]\nName_Org=ООО Ромашка, филиал\n"
            "[%U0428%U0430%U0431%U043B%U043E%U043D%U041C%U0435%U043D%U044E]\n%U041A=3,25\n"
            "[Documents\\TTK]\nk=a,b\n"
            "[Prod]\nGlobalNac=wrong,section\n");
  }
  settings::useFolder(dir);
  const struct {
    int section;
    const char* group;
    const char* key;
    const char* value;
  } cases[] = {{15, "Calc", "GlobalNac", "12,5"},
               {15, "Calc", "dNDS", "18 , 5"},
               {15, "Calc", "q", "a, b"},
               {15, "Calc", "sp", "1, 2"},
               {9, "User", "Name_Org", "ООО Ромашка, филиал"},
               {16, "ШаблонМеню", "К", "3,25"}};
  const auto expectAll = [&](const char* when) {
    for (const auto& c : cases)
      EXPECT_EQ(Reg_Read(c.section, c.key, "?"), QString::fromUtf8(c.value)) << when << c.key;
    Reg_Read(0, "x", "");
    Reg_Section().clear();
    EXPECT_EQ(Reg_Read(-1, "top", "?"), "1,5") << when;  // no section: the file's top level
    Reg_Section() = "Documents\\TTK";
    EXPECT_EQ(Reg_Read(-1, "k", "?"), "a,b") << when;
  };
  expectAll("as written: ");
  // The program stores keys of its own (a setting, a window placement): the whole file is
  // written again, and every value keeps its text.
  Reg_Save(15, "Menu1", "Обед, ужин");
  settings::open("Меню")->setValue("Height", "4755");
  expectAll("after the program's writes: ");
  EXPECT_EQ(Reg_Read(15, "Menu1", "?"), "Обед, ужин");
  // What the file now holds, read afresh by the program and by Qt's own INI reader (the form
  // earlier versions of the program read).
  const QString copy = testing_env::newSubDir("copy");
  ASSERT_TRUE(QFile::copy(dir + "/settings.ini", copy + "/settings.ini"));
  settings::useFolder(copy);
  expectAll("read afresh: ");
  QSettings qt(copy + "/settings.ini", QSettings::IniFormat);
  for (const auto& c : cases)
    EXPECT_EQ(qt.value(QString::fromUtf8(c.group) + "/" + c.key).toString(), QString::fromUtf8(c.value)) << c.key;
  EXPECT_EQ(qt.value("top").toString(), "1,5");
  EXPECT_EQ(qt.value("Documents/TTK/k").toString(), "a,b");
  EXPECT_EQ(qt.value("Calc/Menu1").toString(), "Обед, ужин");
  EXPECT_EQ(qt.value("Меню/Height").toString(), "4755");
}

void writeFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(text), text.size());
}

TEST(SettingsStore, TheUsersStoreIsTheFileEarlierVersionsWrote) {
  settings::useFolder(QString());
  const QString native = QSettings(QSettings::NativeFormat, QSettings::UserScope, "Велтаро", "Велтаро").fileName();
  EXPECT_EQ(settings::open()->fileName(), native);
  settings::useFolder(testing_env::settingsDir());
}

TEST(SettingsStore, AnotherCopysSaveIsSeenAtTheNextRead) {
  Reg_Save(15, "GlobalNac", "5");
  Reg_Save(15, "dNDS", "18");
  ASSERT_EQ(Reg_Read(15, "GlobalNac", "0"), "5");
  for (const char* value : {"7", "8", "12,5"}) {  // the first two of the same size, within a second
    QProcess other;
    other.start(QCoreApplication::applicationDirPath() + "/settings_child",
                {testing_env::settingsDir(), "GlobalNac", QString::fromUtf8(value)});
    ASSERT_TRUE(other.waitForFinished(30000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_EQ(Reg_Read(15, "GlobalNac", "0"), QString::fromUtf8(value));
  }
  // This copy's next save keeps what the other one stored.
  Reg_Save(15, "dNDS", "20");
  EXPECT_EQ(Reg_Read(15, "GlobalNac", "0"), "12,5");
}

TEST(SettingsStore, AHandEditIsSeenAtTheNextRead) {
  Reg_Save(15, "GlobalNac", "5");
  const QString file = testing_env::settingsDir() + "/settings.ini";
  ASSERT_EQ(Reg_Read(15, "GlobalNac", "0"), "5");
  const QDateTime stamp = QFileInfo(file).lastModified();
  struct Case {
    const char* what;
    const char* text;
    bool sameTime;  // the modification time put back, as a tool that keeps it does
  };
  for (const Case& c : {Case{"the same size at once", "[Calc]\nGlobalNac=6\n", false},
                        Case{"the same size and time", "[Calc]\nGlobalNac=7\n", true},
                        Case{"a longer text", "[Calc]\nGlobalNac=12,5\n", false},
                        Case{"the key gone", "[Calc]\n", false}}) {
    SCOPED_TRACE(c.what);
    writeFile(file, c.text);
    if (c.sameTime) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const QString want = QString::fromUtf8(c.text).section('=', 1).trimmed();
    EXPECT_EQ(Reg_Read(15, "GlobalNac", "none"), want.isEmpty() ? "none" : want);
  }
}

TEST(SettingsStore, EveryReadGoesToTheStore) {
  EXPECT_EQ(Reg_Read(9, "Name_Org", ""), "");
  // The key was already read once as missing. A remembered answer would hide this new value.
  put("User", "Name_Org", "ООО Столовая");  // written past Reg_Save, as the windows do
  EXPECT_EQ(Reg_Read(9, "Name_Org", ""), "ООО Столовая");
}

TEST(SettingsStore, HoldersKeepTheirOwnGroupAndShareTheValues) {
  Reg_Save(15, "GlobalNac", "5");
  auto window = settings::open();
  window->beginGroup("Меню");
  window->setValue("Height", "4755");
  // Each holder has its own current group. If they shared one, this would write inside the first
  // holder's group, and the reads by number below would look in the wrong place.
  auto grid = settings::open();  // a second holder while the first is inside its group
  grid->beginGroup("frmMenu");
  grid->setValue("Width", "100");
  EXPECT_EQ(Reg_Read(15, "GlobalNac", "0"), "5");
  EXPECT_EQ(Reg_Read(15, "Height", "none"), "none");
  Reg_Save(15, "dNDS", "18");
  EXPECT_EQ(window->value("Height").toString(), "4755");
  EXPECT_FALSE(window->value("Width").isValid());
  window->endGroup();
  // The first holder was opened before this value was saved and still sees it.
  EXPECT_EQ(window->value("Calc/dNDS").toString(), "18");
  EXPECT_EQ(grid->value("Width").toString(), "100");
  grid.reset();
  window.reset();
  EXPECT_EQ(stored("Меню", "Height").toString(), "4755");
  EXPECT_EQ(stored("frmMenu", "Width").toString(), "100");
}

TEST(SettingsStore, RedirectForgetsTheSection) {
  Reg_Read(16, "КолонкаИмя", "2");
  EXPECT_EQ(Reg_Section(), "ШаблонМеню");
  settings::useFolder(testing_env::newSubDir("other"));
  // If the section survived the redirect, a number without an entry would go on using a section
  // chosen for the former store.
  EXPECT_EQ(Reg_Section(), "");
  EXPECT_EQ(Reg_Read(15, "GlobalNac", "0"), "0");
}

TEST(SettingsStore, EmptyKeyNeverTouchesTheWholeSection) {
  Reg_Save(15, "GlobalNac", "5");
  // In QSettings, removing an empty key clears the whole current group, so the delete must do
  // nothing here. A save under an empty key is an error, and a read gives the default.
  Reg_Delete(15, "");
  EXPECT_EQ(Reg_Read(15, "GlobalNac", "0"), "5");
  EXPECT_THROW(Reg_Save(15, "", "x"), VtError);
  EXPECT_EQ(Reg_Read(15, "", "d"), "d");
}

TEST(SettingsStore, TestsNeverReachTheUsersStore) {
  // Even a test that drops the redirection, and whatever runs between tests, stays in the run's
  // temporary home: the platform store and the documents folder lie under the temporary folder.
  const QString temp = QDir(QDir::tempPath()).canonicalPath();
  settings::useFolder(QString());
  EXPECT_TRUE(QFileInfo(settings::open()->fileName()).absolutePath().startsWith(temp))
      << settings::open()->fileName().toStdString();
  EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).startsWith(temp));
  EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).startsWith(temp));
  // Puts the redirection back for whatever runs after this test.
  settings::useFolder(testing_env::settingsDir());
}

TEST(SettingsStore, FailedSaveReachesTheCaller) {
  const QString dir = testing_env::newSubDir("blocked");
  QDir(dir).mkdir("settings.ini");  // the store's file cannot be written
  settings::useFolder(dir);
  // The save has to report the failure itself. The read afterwards shows that the lost value does
  // not live on in memory.
  EXPECT_THROW(Reg_Save(15, "GlobalNac", "1"), VtError);
  EXPECT_EQ(Reg_Read(15, "GlobalNac", "0"), "0");
}

}  // namespace
