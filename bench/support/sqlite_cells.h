#pragma once
// The floors of the benchmarks read an engine row the way a caller needs it.
#include <QString>
#include <sqlite3.h>

namespace bench {

// Reads every value: numbers as doubles, texts as QStrings the way a caller needs them
// (Decode), or only as the engine's bytes (the floor under any decoding).
template <bool Decode>
inline double readCell(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_column_double(st, i);
    case SQLITE_NULL:
      return 0;
    default: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      const int n = sqlite3_column_bytes(st, i);
      if constexpr (Decode) return static_cast<double>(QString::fromUtf8(p, n).size());
      return static_cast<double>(n);
    }
  }
}

}  // namespace bench
