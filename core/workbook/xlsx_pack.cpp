// Packs a folder of package parts into an .xlsx/.xltx file: veltaro_xlsxpack <folder> <file>.
// The order of entries and their times are fixed, so the same folder gives the same file.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <file>\n", argv[0]);
    return 2;
  }
  fs::path root = argv[1];
  fs::path out = argv[2];
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root).generic_string());
  // The directory walk yields files in no specified order, so the names are sorted here:
  // "[Content_Types].xml" goes first and the rest follow by byte value. Of "xl/workbook.xml",
  // "[Content_Types].xml" and "_rels/.rels" the result is "[Content_Types].xml", "_rels/.rels",
  // "xl/workbook.xml".
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    bool ca = a == "[Content_Types].xml", cb = b == "[Content_Types].xml";
    if (ca != cb) return ca;
    return a < b;
  });
  // Sized once, before the loop: libzip keeps only a pointer to each buffer and reads it during
  // zip_close, so the strings must neither move nor die until then.
  std::vector<std::string> data(names.size());
  fs::create_directories(out.parent_path());
  // The archive is built under a neighbouring name, "book.xlsx.part" for "book.xlsx", and renamed
  // only after zip_close succeeds, so a failed run leaves an existing target as it was.
  fs::path tmp = out;
  tmp += ".part";
  int err = 0;
  zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) {
    std::fprintf(stderr, "cannot create %s\n", tmp.c_str());
    return 1;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    std::ifstream in(root / names[i], std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    data[i] = ss.str();
    zip_source_t* src = zip_source_buffer(za, data[i].data(), data[i].size(), 0);
    zip_int64_t idx = src ? zip_file_add(za, names[i].c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      std::fprintf(stderr, "cannot add %s: %s\n", names[i].c_str(), zip_strerror(za));
      zip_discard(za);
      return 1;
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), 315532800 + 86400, 0);
  }
  if (zip_close(za) != 0) {
    std::fprintf(stderr, "cannot write %s: %s\n", tmp.c_str(), zip_strerror(za));
    zip_discard(za);
    return 1;
  }
  fs::rename(tmp, out);
  return 0;
}
