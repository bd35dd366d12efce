/*
 * Checks how the program's start-up values are worked out and left in global variables. Defaults
 * come first, stored settings replace them, and the command line has the last word on the data
 * folder. Each test prepares the program folder, the command line or the store, calls a loader and
 * then reads the globals. Load_Paths has to run before Read_Command_Line, because both write
 * Data_Folder. Tests that expect defaults count on an empty store when they start.
 */
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

TEST(LoadPaths, DefaultsBesideTheProgram) {
  config::setProgramFolder("/opt/prog");
  Load_Paths();
  EXPECT_EQ(Data_Folder, "/opt/prog/VT_Bases");
  EXPECT_EQ(Base_Subfolder, "DB");
  EXPECT_EQ(Templates_Folder, "Шаблоны");
  EXPECT_EQ(Dish_Base_File, "bl_base.mdb");
  EXPECT_EQ(Bl_Bases_Table, "Base_ID");
  EXPECT_EQ(Calc_Base_File, "db101.mdb");
  EXPECT_EQ(Client_Table, "dt101");
  EXPECT_EQ(Prod_Base_File, "db011.MDB");
  EXPECT_EQ(Prod_Table, "dt010");
  EXPECT_EQ(Price_Table, "dt102");
  EXPECT_EQ(Real_Table, "dt103");
  EXPECT_EQ(Nakl_Table, "dt104");
  EXPECT_EQ(Menu_Table, "Menu");
  EXPECT_EQ(EDI_Table, "dt105");

  config::setProgramFolder("/");  // the program in the root: no doubled separator
  Load_Paths();
  EXPECT_EQ(Data_Folder, "/VT_Bases");
}

TEST(LoadPaths, StoredValuesAreUsedAsTheyStand) {
  const struct {
    int section;
    const char* key;
    QString* value;
  } keys[] = {{0, "Dir_book", &Data_Folder},        {0, "Dir_of_Base", &Base_Subfolder},
              {1, "Shablon_Folder", &Templates_Folder}, {2, "NameBlBase", &Dish_Base_File},
              {2, "Table_Bl_Bases", &Bl_Bases_Table}, {15, "NameBase", &Calc_Base_File},
              {15, "Table_Client", &Client_Table},  {3, "dbProd", &Prod_Base_File},
              {3, "tbProd", &Prod_Table},           {3, "tbProdCalc", &Price_Table},
              {3, "tbNakl", &Nakl_Table},           {3, "tbMenu", &Menu_Table},
              {3, "tbEDI", &EDI_Table}};
  // Each key stores its own name between blanks, so a trimmed value or two swapped keys would
  // show. Everything is stored before the single load, which has to pick up all of them at once.
  for (const auto& k : keys) Reg_Save(k.section, k.key, QStringLiteral(" %1 ").arg(k.key));
  Load_Paths();
  for (const auto& k : keys) EXPECT_EQ(*k.value, QStringLiteral(" %1 ").arg(k.key)) << k.key;
  EXPECT_EQ(Real_Table, "dt103");  // fixed, whatever the price table is called
}

TEST(FieldNames, FixedRecipeColumns) {
  // Cleared first, so that names left from earlier cannot pass for the result. The columns count
  // from 1, and index 0 stays empty.
  Field_L.fill(QString());
  Init_Field_Names();
  EXPECT_EQ(Field_L[1], "l1");
  EXPECT_EQ(Field_L[15], "l15");
  EXPECT_EQ(Field_L[28], "l28");
  EXPECT_EQ(Field_L[0], "");
}

TEST(CommandLine, DirOption) {
  const struct {
    const char* program;
    const char* line;
    const char* folder;
  } cases[] = {
      {"/opt/prog", "", "/keep"},
      {"/opt/prog", "/DIR:/data/bases", "/data/bases"},
      {"/opt/prog", "/dir:/Data/Bases/", "/Data/Bases"},  // name in any case, path as typed, last separator off
      {"/opt/prog", "/DIR:Bases", "/opt/prog/Bases"},
      {"/opt/prog", "/DIR:Bases/Sub", "/opt/prog/Bases/Sub"},
      {"/opt/prog", "/DIR:", "/keep"},
      {"/opt/prog", "/DIR:/a /DIR:/b", "/b"},  // the last one wins
      {"/opt/prog", "/DIR:/my bases", "/my"},  // split at blanks
      {"/opt/prog", "/FUNC /DIR:x", "/opt/prog/x"},
      {"/opt/prog", "/DIR:/a  /FUNC", "/a"},
      {"/opt/prog", "/DIRX:/a", "/keep"},
      {"/opt/prog", "DIR:/a", "/keep"},
      {"/opt/prog", "/DIR:D:", "/opt/prog/D:"},
      {"/opt/prog", "/DIR:Bases//", "/opt/prog/Bases/"},  // only one last separator goes
      {"/", "/DIR:Bases", "/Bases"},
      {"/opt/prog/", "/DIR:Bases", "/opt/prog/Bases"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    config::setProgramFolder(c.program);
    config::setCommandLine(QString::fromUtf8(c.line));
    // Set again for each case, so "/keep" in the table means that the line left the folder alone.
    // A relative path is joined to the program folder: "Bases" becomes "/opt/prog/Bases".
    Data_Folder = "/keep";
    Read_Command_Line();
    EXPECT_EQ(Data_Folder, QString::fromUtf8(c.folder));
  }
}

TEST(CommandLine, OverridesTheStoredFolderForThisRunOnly) {
  Reg_Save(0, "Dir_book", "/stored");
  config::setCommandLine("/DIR:/given");
  // The stored folder is loaded first and then overridden. In the other order "/stored" would
  // replace the given one.
  Load_Paths();
  Read_Command_Line();
  EXPECT_EQ(Data_Folder, "/given");
  EXPECT_EQ(Reg_Read(0, "Dir_book", ""), "/stored");
}

TEST(MenuLayout, DefaultsStoredValuesAndUnreadableValues) {
  // Nothing is stored yet, so these are the defaults that unreadable values fall back to further
  // down.
  Load_Shablon_Menu();
  EXPECT_EQ(Menu_Layout.ПерваяСтрока, 10);
  EXPECT_EQ(Menu_Layout.ПерваяКолонка, 1);
  EXPECT_EQ(Menu_Layout.КолонкаИмя, 2);
  EXPECT_EQ(Menu_Layout.КолонкаВыход, 9);
  EXPECT_EQ(Menu_Layout.КолонкаЦена, 10);
  EXPECT_TRUE(Menu_Layout.ВыделятьЖГруппы);

  Reg_Save(16, "ПерваяСтрока", "12");
  Reg_Save(16, "ПерваяКолонка", "3");
  // Blanks around a number do not make it unreadable.
  Reg_Save(16, "КолонкаИмя", " 4 ");
  Reg_Save(16, "КолонкаВыход", "11");
  Reg_Save(16, "КолонкаЦена", "14");
  Reg_Save(16, "ВыделятьЖГруппы", "False");
  Load_Shablon_Menu();
  EXPECT_EQ(Menu_Layout.ПерваяСтрока, 12);
  EXPECT_EQ(Menu_Layout.ПерваяКолонка, 3);
  EXPECT_EQ(Menu_Layout.КолонкаИмя, 4);
  EXPECT_EQ(Menu_Layout.КолонкаВыход, 11);
  EXPECT_EQ(Menu_Layout.КолонкаЦена, 14);
  EXPECT_FALSE(Menu_Layout.ВыделятьЖГруппы);

  // Text, empty, zero, negative, too large and fractional values each give the default of 10. The
  // layout holds 12 and false when the loop begins, so the checks also show that a bad value does
  // not keep the one loaded before.
  for (const char* bad : {"abc", "", "0", "-3", "1e20", "12.5"}) {
    SCOPED_TRACE(bad);
    Reg_Save(16, "ПерваяСтрока", bad);
    // Of the texts tried in this test only "False" turns the flag off; even "0" leaves it on.
    Reg_Save(16, "ВыделятьЖГруппы", bad);
    Load_Shablon_Menu();
    EXPECT_EQ(Menu_Layout.ПерваяСтрока, 10);
    EXPECT_TRUE(Menu_Layout.ВыделятьЖГруппы);
  }
  Reg_Save(16, "ВыделятьЖГруппы", "Yes");
  Load_Shablon_Menu();
  EXPECT_TRUE(Menu_Layout.ВыделятьЖГруппы);
}

const QStringList kDefaultNames = {"Основное меню", "Диетическое меню", "Банкетное меню"};

// Numbers that are absent or stored empty are skipped and the later names move up: 1 and 3 give a
// list of two. Number 100 is still read, 101 is not.
TEST(MenuNames, StoredNamesWithoutGaps) {
  const struct {
    std::vector<std::pair<int, const char*>> stored;
    QStringList names;
  } cases[] = {
      {{{1, "Обед"}, {3, "Ужин"}}, {"Обед", "Ужин"}},
      {{{1, "Обед"}}, {"Обед"}},
      {{{1, "A"}, {2, "B"}, {100, "Z"}, {101, "never"}}, {"A", "B", "Z"}},
      {{{1, "A"}, {50, ""}, {51, "C"}}, {"A", "C"}},
  };
  for (const auto& c : cases) {
    // A new folder for each case, or the names stored by the case before would be read as well.
    settings::useFolder(testing_env::newSubDir("names"));
    for (const auto& [k, name] : c.stored) Reg_Save(15, QStringLiteral("Menu%1").arg(k), QString::fromUtf8(name));
    Load_Menu_Names();
    EXPECT_EQ(Menu_Names, c.names);
    for (const auto& [k, name] : c.stored)  // with a first name nothing is written
      EXPECT_EQ(Reg_Read(15, QStringLiteral("Menu%1").arg(k), "?"), QString::fromUtf8(name));
    // Where the case stored no second name, the loader must not have added the default one. The
    // size is tested first because a case may hold a single entry.
    if (c.stored.size() < 2 || c.stored[1].first != 2) {
      EXPECT_EQ(Reg_Read(15, "Menu2", "none"), "none");
    }
  }
}

TEST(MenuNames, EmptyFirstNameStoresTheDefaults) {
  // With no first name stored, the loader writes the three default names into the store and
  // returns them.
  Load_Menu_Names();
  EXPECT_EQ(Menu_Names, kDefaultNames);
  EXPECT_EQ(Reg_Read(15, "Menu1", ""), "Основное меню");
  EXPECT_EQ(Reg_Read(15, "Menu3", ""), "Банкетное меню");

  settings::useFolder(testing_env::newSubDir("second"));
  Reg_Save(15, "Menu1", "");
  // An empty first name counts as none, so the defaults also overwrite this second name. The fifth
  // lies beyond them and is kept, at the end of the list.
  Reg_Save(15, "Menu2", "Моё меню");
  Reg_Save(15, "Menu5", "Пятое");
  Load_Menu_Names();
  EXPECT_EQ(Menu_Names, kDefaultNames + QStringList{"Пятое"});
  EXPECT_EQ(Reg_Read(15, "Menu2", ""), "Диетическое меню");

  Menu_Names = QStringList{"old"};
  Load_Menu_Names();  // rebuilt, not appended
  EXPECT_EQ(Menu_Names, kDefaultNames + QStringList{"Пятое"});
}

TEST(MenuNames, StoreThatKeepsNothingEndsWithTheDefaults) {
  const QString dir = testing_env::newSubDir("blocked");
  // A folder standing where the settings file should be makes every write fail. Loading must still
  // finish without an error and give the default names.
  QDir(dir).mkdir("settings.ini");
  settings::useFolder(dir);
  Load_Menu_Names();
  EXPECT_EQ(Menu_Names, kDefaultNames);
}

TEST(Paths, ExactNameFirstThenAnyLetterCase) {
  const QString dir = testing_env::tempDir();
  QDir(dir).mkpath("DB");
  // Two of the names differ only in letter case, so both can exist only on a file system that
  // tells case apart. They show that an exact match goes before a looser one.
  for (const char* name : {"DB/db011.mdb", "DB/exact.db", "DB/EXACT.DB"}) {
    QFile f(dir + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(config::resolveFileName(dir + "/DB", "db011.MDB"), dir + "/DB/db011.mdb");
  EXPECT_EQ(config::resolveFileName(dir + "/DB", "exact.db"), dir + "/DB/exact.db");
  EXPECT_EQ(config::resolveFileName(dir + "/DB", "EXACT.DB"), dir + "/DB/EXACT.DB");
  // When nothing matches, the path comes back as it was asked for, even if the folder itself is
  // missing.
  EXPECT_EQ(config::resolveFileName(dir + "/DB", "missing.mdb"), dir + "/DB/missing.mdb");
  EXPECT_EQ(config::resolveFileName(dir + "/nofolder", "x.mdb"), dir + "/nofolder/x.mdb");

  Data_Folder = dir;
  Base_Subfolder = "DB";
  Templates_Folder = "Шаблоны";
  // The base path is made of the data folder and its subfolder, and the name is then matched in
  // any letter case. A template path uses the templates folder instead, and the file need not
  // exist.
  EXPECT_EQ(config::basePath("DB011.MDB"), dir + "/DB/db011.mdb");
  EXPECT_EQ(config::templatePath("calc.xltx"), dir + "/Шаблоны/calc.xltx");
}

TEST(ConfigReset, BackToTheInitialValues) {
  // Each value is moved away from its initial one first, otherwise a reset that did nothing would
  // pass.
  Price_Table = "x";
  Menu_Names = QStringList{"y"};
  Menu_Layout.КолонкаЦена = 99;
  Field_L[3] = "z";
  config::setProgramFolder("/somewhere");
  config::setCommandLine("/DIR:/x");
  config::reset();
  EXPECT_EQ(Price_Table, "dt102");
  EXPECT_TRUE(Menu_Names.isEmpty());
  EXPECT_EQ(Menu_Layout.КолонкаЦена, 10);
  EXPECT_EQ(Field_L[3], "l3");
  // No exact value is expected for these two, only that what was set before is gone.
  EXPECT_NE(config::programFolder(), "/somewhere");
  EXPECT_NE(config::commandLine(), "/DIR:/x");
}

}  // namespace
