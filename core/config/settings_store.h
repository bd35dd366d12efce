#pragma once
// The per-user settings store under the application name "Велтаро": sections by number, text values.
#include <QSettings>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// The section name shared by the three operations (see their tables in settings_store.cpp).
QString& Reg_Section();

QString Reg_Read(int section, const QString& key, const QString& defaultValue);
void Reg_Save(int section, const QString& key, const QString& value);
void Reg_Delete(int section, const QString& key);

namespace settings {
// The same store, for window placement and grid layouts that read and write it directly.
// Sections nested with "\" ("Documents\TTK") are groups nested with "/". Each call gives a
// holder of its own (its own group), sharing the values with Reg_Save's kept object: what one
// writes, the other reads at once; Reg_Read reads the file, so it sees a holder's values once
// the holder has written them (sync, or its end).
std::unique_ptr<QSettings> open();
// The same, already in the group of that section of the system ("Меню", "Documents\TTK").
std::unique_ptr<QSettings> open(const QString& section);
// Turns a section name of the system ("Documents\TTK") into a QSettings group path.
QString groupOf(const QString& section);
// A setting read as a truth value: "True"/"False" in any case, or a number (not 0 is true);
// nothing for any other text.
std::optional<bool> truthValue(const QString& text);
// A setting read as a whole number (decimal comma or point, halves to the even neighbour);
// nothing for a text that is not a number or does not fit 32 bits.
std::optional<int32_t> wholeNumber(const QString& text);
// Tests: keep the store in this folder (INI files) instead of the user's; resets Reg_Section.
void useFolder(const QString& folder);
void reset();  // forgets Reg_Section
}  // namespace settings
