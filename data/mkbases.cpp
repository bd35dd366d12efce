// Build-time tool: makes one database file from SQL scripts.
//   veltaro_mkbases <output file> <script.sql>...
// The scripts run in one transaction on a temporary file beside the output, which replaces the
// output only when every statement succeeded; a failure leaves the previous output untouched.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

static bool readFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return static_cast<bool>(in) || in.eof();
}

static bool exec(sqlite3* db, const std::string& sql, const std::string& what) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return true;
  std::fprintf(stderr, "veltaro_mkbases: %s: %s\n", what.c_str(), err ? err : sqlite3_errmsg(db));
  sqlite3_free(err);
  return false;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: veltaro_mkbases <output file> <script.sql>...\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::path tmp = out;
  tmp += ".part";
  std::error_code ec;
  if (!out.parent_path().empty()) fs::create_directories(out.parent_path(), ec);
  fs::remove(tmp, ec);

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(tmp.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "veltaro_mkbases: cannot create %s\n", tmp.string().c_str());
    sqlite3_close(db);
    return 1;
  }
  bool ok = exec(db, "BEGIN", "begin");
  for (int i = 2; ok && i < argc; ++i) {
    std::string sql;
    if (!readFile(argv[i], sql)) {
      std::fprintf(stderr, "veltaro_mkbases: cannot read %s\n", argv[i]);
      ok = false;
      break;
    }
    ok = exec(db, sql, argv[i]);
  }
  ok = ok && exec(db, "COMMIT", "commit");
  if (sqlite3_close(db) != SQLITE_OK) ok = false;
  if (!ok) {
    fs::remove(tmp, ec);
    return 1;
  }
  fs::rename(tmp, out, ec);
  if (ec) {
    std::fprintf(stderr, "veltaro_mkbases: cannot rename %s: %s\n", tmp.string().c_str(),
                 ec.message().c_str());
    fs::remove(tmp, ec);
    return 1;
  }
  return 0;
}
