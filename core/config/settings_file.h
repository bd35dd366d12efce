#pragma once
// The settings store's file on disk: its format and how to tell that another writer changed it.
#include <QByteArrayView>
#include <QSettings>
#include <QString>
#include <cstdint>

namespace settings_file {

// QSettings' INI layout (sections, escaped keys, quoted and escaped values), so files written by
// earlier versions read as before and Qt's own INI reader reads ours; but every value is the one
// text it holds. Qt's INI reader takes an unquoted "12,5" for a list and writes it back as
// "12, 5"; here it stays "12,5", through every read and write.
QSettings::Format format();
// A file's text read in that format: full keys ("Calc/GlobalNac") to their texts.
QSettings::SettingsMap parse(QByteArrayView data);

// One version of a file as the file system tells it without reading it. A writer that replaces
// the file (QSaveFile) or writes into it changes at least one of these; the times keep their
// nanoseconds where the file system has them.
struct Stamp {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const Stamp&) const = default;
};
Stamp stampOf(const QString& path);
// Whether a second change of the file could still leave its stamp as it is now: the file system
// keeps times in ticks, so a change in the tick of the last one may give the same times.
bool mayChangeUnseen(const Stamp& stamp);

}  // namespace settings_file
