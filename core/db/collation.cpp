/*
 * Gives SQLite a collation that walks two UTF-8 texts in step, folds each code point and lets the
 * first difference decide. The fold settles equality as well as order, so an index built with RU
 * must be rebuilt if the folding rules change.
 */
#include "core/db/collation.h"

#include <QChar>
#include <sqlite3.h>

namespace {

// Next code point of a UTF-8 text; a broken sequence is taken byte by byte.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return c;
  }
  // The tail is checked before any of it is consumed, so on failure p stands just past the lead
  // byte: C3 41 gives 0xC3, then 'A'.
  if (end - p < extra) return c;
  for (int k = 0; k < extra; ++k) {
    if ((p[k] & 0xC0) != 0x80) return c;
  }
  for (int k = 0; k < extra; ++k) cp = (cp << 6) | (*p++ & 0x3F);
  return cp;
}

int compareRu(void*, int lenA, const void* a, int lenB, const void* b) {
  auto pa = static_cast<const unsigned char*>(a);
  auto pb = static_cast<const unsigned char*>(b);
  const unsigned char* ea = pa + lenA;
  const unsigned char* eb = pb + lenB;
  while (pa < ea && pb < eb) {
    const char32_t ca = ruFoldCodePoint(nextCodePoint(pa, ea));
    const char32_t cb = ruFoldCodePoint(nextCodePoint(pb, eb));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one text is a prefix of the other, the longer sorts after: "суп" before "супы".
  if (pa < ea) return 1;
  if (pb < eb) return -1;
  return 0;
}

}  // namespace

char32_t ruFoldCodePoint(char32_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? c + 32 : c;
  // Ё and ё sort and compare as е.
  if (c == 0x0401 || c == 0x0451) return 0x0435;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  // This block lies 0x50 below its small letters, not 0x20: 0x0406 becomes 0x0456.
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  if (c <= 0xFFFF) return QChar::toLower(c);
  return c;
}

void DB_Register_RU(sqlite3* db) {
  if (db) sqlite3_create_collation_v2(db, "RU", SQLITE_UTF8, nullptr, compareRu, nullptr);
}
