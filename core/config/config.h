#pragma once
// The process-wide configuration read at start-up from the settings store and the command line.
#include <QString>
#include <QStringList>
#include <array>

// Data model values (see Load_Paths for keys and defaults).
extern QString Data_Folder;
extern QString Base_Subfolder;
extern QString Templates_Folder;
extern QString Dish_Base_File;
extern QString Bl_Bases_Table;
extern QString Calc_Base_File;
extern QString Client_Table;
extern QString Prod_Base_File;
extern QString Prod_Table;
extern QString Price_Table;
extern const QString Real_Table;  // fixed "dt103"
extern QString Nakl_Table;
extern QString Menu_Table;
extern QString EDI_Table;

// Field_L[1] .. Field_L[28] = "l1" .. "l28" (index 0 unused).
extern std::array<QString, 29> Field_L;

struct Menu_Layout_t {
  int ПерваяСтрока = 10;
  int ПерваяКолонка = 1;
  int КолонкаИмя = 2;
  int КолонкаВыход = 9;
  int КолонкаЦена = 10;
  bool ВыделятьЖГруппы = true;
};
extern Menu_Layout_t Menu_Layout;

// The menu-variant names, 0-based here (the 1-based element k is Menu_Names[k - 1]).
extern QStringList Menu_Names;

// Set by start-up: choosing a dish in the recipe-base tree lists its products.
extern bool Show_Products_On_Click;

void Load_Paths();
void Init_Field_Names();
void Read_Command_Line();
void Load_Shablon_Menu();
void Load_Menu_Names();

namespace config {
// The program's folder (default: the folder of the program file) and its command line
// (the arguments after the program's name joined by blanks). main() and tests set them.
void setProgramFolder(const QString& folder);
QString programFolder();
void setCommandLine(const QString& commandLine);
QString commandLine();

// Full paths, joined with the platform separator. A file name is looked up exactly first and,
// when absent, without regard to letter case in its folder; the exact path is returned when
// neither exists.
QString basePath(const QString& fileName);      // Data_Folder/Base_Subfolder/fileName
QString templatePath(const QString& fileName);  // Data_Folder/Templates_Folder/fileName
QString resolveFileName(const QString& folder, const QString& fileName);

void reset();  // every value back to its initial state, for tests
}  // namespace config
