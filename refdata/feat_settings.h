#pragma once
// The settings the settings window edits, with their defaults, and the rules of its boxes. Every
// reader elsewhere reads them through Reg_Read with the same defaults, when it needs them.
#include <QString>
#include <optional>

inline constexpr int kFeatCalc = 15;  // section "Calc"
inline constexpr int kFeatUser = 9;   // section "User"

struct Feat_Setting {
  int section;
  const char* key;  // also the objectName of the control that edits it, where it has one
  const char* defaultValue;
};

namespace feat {
inline constexpr Feat_Setting boolProcUseInBase{kFeatCalc, "boolProcUseInBase", "True"};
inline constexpr Feat_Setting summ100bl{kFeatCalc, "summ100bl", "Общая стоимость сырьевого набора на 100 блюд"};
inline constexpr Feat_Setting sale1bl{kFeatCalc, "sale1bl", "Продажная цена одного блюда"};
inline constexpr Feat_Setting out{kFeatCalc, "out", "Выход в готовом виде"};
inline constexpr Feat_Setting ZavTit{kFeatCalc, "ZavTit", "Зав. производством"};
inline constexpr Feat_Setting EconTit{kFeatCalc, "EconTit", "Экономист по ценам"};
inline constexpr Feat_Setting DirTit{kFeatCalc, "DirTit", "УТВЕРЖДАЮ: Директор"};
inline constexpr Feat_Setting GlobalNac{kFeatCalc, "GlobalNac", "0"};
inline constexpr Feat_Setting bReCalcPrice{kFeatCalc, "bReCalcPrice", "0"};
inline constexpr Feat_Setting lCodeReCalc{kFeatCalc, "lCodeReCalc", "0"};
inline constexpr Feat_Setting Name_Org{kFeatUser, "Name_Org", ""};
inline constexpr Feat_Setting Name_Pop{kFeatUser, "Name_Pop", ""};
inline constexpr Feat_Setting bNDS{kFeatCalc, "bNDS", "0"};
inline constexpr Feat_Setting dNDS{kFeatCalc, "dNDS", "18"};
inline constexpr Feat_Setting bShowRUB{kFeatCalc, "bShowRUB", "0"};
inline constexpr Feat_Setting bShowGroupMenu{kFeatCalc, "bShowGroupMenu", "1"};
inline constexpr Feat_Setting bShowHSMenu{kFeatCalc, "bShowHSMenu", "0"};
}  // namespace feat

QString Feat_Read(const Feat_Setting& setting);
void Feat_Save(const Feat_Setting& setting, const QString& value);

// What a number box (GlobalNac, dNDS) holds: a number or the empty text (kept and stored), a
// beginning that typing may still turn into a number (shown, not stored), or anything else
// (refused: the box keeps its last good text).
enum class Number_Text { Good, Unfinished, Bad };
Number_Text Check_Number_Text(const QString& text);
// The text formatted "0.00" when it is a number; any other text unchanged.
QString Format_Number_Text(const QString& text);
// A stored flag as a check box shows it: "0" clear, "1" ticked, anything else no state.
std::optional<bool> Check_Box_State(const QString& stored);
// The spin step of the general markup: the box's number (0 when it holds none) moved by delta
// within 0 to 10000, formatted "0.00".
QString Step_Markup(const QString& text, int delta);
