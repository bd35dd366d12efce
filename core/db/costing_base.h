#pragma once
// The structure of the costing base: the newer columns of the menu table, the costing register
// and its two queries.
#include <QString>
#include <cstdint>

inline const char* Reestr_Table = "Реестр_Калькуляций";

// Field types as the upgrade names them (Jet's type numbers).
enum class Field_Type : int { None = 0, Long = 4, Date = 8, Text = 10 };

// Adds the missing menu-table columns and the missing register on connection "1"; leaves "1"
// current with the whole sale-point table as its record set. Failures are reported, never thrown,
// once the base is no longer held; what another copy added meanwhile is left silently as it is.
void Check_Base_Struct();
// Appends one column to a table of the current connection; every failure is reported and the
// next step runs. SQLite has no zero-length attribute: the flag is accepted and not enforced.
void Create_New_Fields(const QString& fieldName, const QString& tableName, Field_Type type, bool allowZeroLength);
// Creates the register in the current connection's database; a failure is reported.
void Create_Table_Reg();
// Makes "1" current and opens register rows: all, or those of one card name (bound as a value),
// ordered by Дата when byDate.
void Open_Reestr(const QString& cardName, bool byDate);
// The largest whole-number card number of the register, 0 when there is none. Throws VtError
// when the register cannot be read (with the cause; nothing is shown, as it runs inside the
// register's write transaction) or that number is past 32 bits.
int32_t Max_Kod_Karty();
