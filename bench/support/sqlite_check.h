#pragma once
// A bare engine call of a benchmark's own that fails ends the program with the engine's message:
// figures measured past it would mean nothing.
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace bench {

inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

}  // namespace bench
