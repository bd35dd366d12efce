#pragma once
// Reading a package (zip) with limits, as an outside file, and writing one.
#include <QString>
#include <string>
#include <vector>

namespace workbook::detail {

struct ZipEntry {
  std::string name;
  std::string data;
  // The data in pieces instead, when it is written so (a sheet of many rows: no single buffer
  // of tens of megabytes to be mapped afresh at every save).
  std::vector<std::string> pieces;
};

struct ZipLimits {
  int maxEntries;
  long long maxEntrySize;
  long long maxTotalSize;
};

// All file entries in their stored order. Throws VtError (with what went wrong, in Russian) for
// a file that is missing, not a zip, damaged, encrypted or over the limits.
std::vector<ZipEntry> readZip(const QString& path, const ZipLimits& limits);

// Writes the entries, deflated, to path (created or replaced). Throws VtError. Level 3 deflates
// the sheets about twice as fast as the usual 6 for files some 16-20 % larger (a 10,000-row
// price sheet: 1.20 MB instead of 1.00 MB).
void writeZip(const QString& path, const std::vector<const ZipEntry*>& entries, int level = 3);

}  // namespace workbook::detail
