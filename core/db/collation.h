#pragma once
// The Russian collation of the system, registered as "RU" on every connection the layer opens:
// case-insensitive, ё compared and sorted as е, Cyrillic in alphabet order after Latin.
// Use it as "ORDER BY l1 COLLATE RU".
struct sqlite3;

// Registers "RU" on a handle opened outside the layer (fixtures, tools).
void DB_Register_RU(sqlite3* db);

// The folded form of one code point under "RU" (exposed for tests).
char32_t ruFoldCodePoint(char32_t c);
