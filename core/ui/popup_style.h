#pragma once
// The popup styles a window keeps in its own section of the settings store: "Popup_Meh_XP" and
// "Popup_Meh_GradientHighlight", truth values with the default "False". A value that is no truth
// value ends the reading there; what is not read keeps its default.
#include <QString>

class Popup;

void Popup_Load_Style(Popup& popup, const QString& section);
