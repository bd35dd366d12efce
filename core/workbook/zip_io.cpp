/*
 * Reads a whole package into memory under size limits and writes one back, through libzip
 * functions looked up at run time. Both directions start with zip(), which loads the library on
 * first use and gives a table of function pointers; a missing library or function becomes a
 * VtError. readZip copies out each file entry in stored order, while writeZip hands libzip
 * pointers to the caller's bytes and lets the final close do the writing. Errors leave both as
 * VtError, with the archive handle released first.
 */
#include "core/workbook/zip_io.h"

#include <zip.h>

#include <QFile>
#include <QLibrary>
#include <memory>
#include <set>

#include "core/util/error.h"

namespace workbook::detail {

namespace {

// libzip, and the crypto library it brings with it, is loaded at the first package read or
// written: loading them with the program cost every start a few milliseconds.
struct Zip_Api {
  QString error;  // why it could not be loaded; empty when loaded
// This one list makes both the pointer members and the code that resolves them. A libzip function
// that is not named here cannot be called through the table, so add it here first.
#define VT_ZIP_FUNCTIONS(X)                                                                                      \
  X(zip_open) X(zip_discard) X(zip_close) X(zip_strerror) X(zip_error_init_with_code) X(zip_error_strerror)     \
  X(zip_error_fini) X(zip_get_num_entries) X(zip_stat_init) X(zip_stat_index) X(zip_fopen_index) X(zip_fread)   \
  X(zip_fclose) X(zip_source_buffer) X(zip_source_buffer_fragment) X(zip_source_free) X(zip_file_add)         \
  X(zip_set_file_compression)
// decltype only takes the function's type from zip.h and does not use the function, so the program
// needs no link to libzip and still gets checked argument types.
#define VT_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
  VT_ZIP_FUNCTIONS(VT_ZIP_MEMBER)
#undef VT_ZIP_MEMBER
};

const Zip_Api& zip() {
  // The static is built once, and a failed load is kept as well: later calls throw the same error
  // without trying again. The QLibrary is static too, so it lasts as long as the pointers taken
  // from it.
  static const Zip_Api api = [] {
    Zip_Api a;
    static QLibrary library(QStringLiteral("zip"), 4);
    if (!library.load()) {
      a.error = library.errorString();
      return a;
    }
// Only the first missing function is recorded, though the remaining names are still resolved.
#define VT_ZIP_RESOLVE(name)                                                              \
  a.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                  \
  if (!a.name && a.error.isEmpty()) a.error = QStringLiteral("нет функции ") + QStringLiteral(#name);
    VT_ZIP_FUNCTIONS(VT_ZIP_RESOLVE)
#undef VT_ZIP_RESOLVE
    return a;
  }();
  if (!api.error.isEmpty())
    throw VtError(QStringLiteral("Не удалось загрузить библиотеку libzip для работы с книгами: ") + api.error);
  return api;
}
#undef VT_ZIP_FUNCTIONS

QString zipErrorText(int code) {
  zip_error_t e;
  zip().zip_error_init_with_code(&e, code);
  QString s = QString::fromUtf8(zip().zip_error_strerror(&e));
  zip().zip_error_fini(&e);
  return s;
}

// Discarding closes the archive without writing, which suits the read-only use in readZip.
// writeZip keeps a raw handle instead, because zip_close must end it on success.
struct ArchiveCloser {
  void operator()(zip_t* z) const { zip().zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip().zip_fclose(f); }
};
}  // namespace

std::vector<ZipEntry> readZip(const QString& path, const ZipLimits& limits) {
  const Zip_Api& z = zip();
  QByteArray native = QFile::encodeName(path);
  int err = 0;
  std::unique_ptr<zip_t, ArchiveCloser> za(z.zip_open(native.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
  if (!za) {
    if (err == ZIP_ER_NOENT || err == ZIP_ER_OPEN)
      throw VtError(QStringLiteral("файл не найден или не открывается"));
    throw VtError(QStringLiteral("файл повреждён или не является книгой (%1)").arg(zipErrorText(err)));
  }
  zip_int64_t n = z.zip_get_num_entries(za.get(), 0);
  if (n < 0) throw VtError(QStringLiteral("файл повреждён"));
  // The count includes folder entries, although the loop below skips them.
  if (n > limits.maxEntries)
    throw VtError(QStringLiteral("слишком много частей в файле (%1)").arg(n));
  std::vector<ZipEntry> out;
  std::set<std::string> seen;
  long long total = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    z.zip_stat_init(&st);
    if (z.zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      throw VtError(QStringLiteral("файл повреждён"));
    std::string name = st.name;
    if (name.empty() || name.back() == '/') continue;  // folder entries carry nothing
    if (!seen.insert(name).second)
      throw VtError(QStringLiteral("часть файла повторяется: %1").arg(QString::fromUtf8(name.c_str())));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      throw VtError(QStringLiteral("файл зашифрован"));
    if ((st.valid & ZIP_STAT_SIZE) && static_cast<long long>(st.size) > limits.maxEntrySize)
      throw VtError(QStringLiteral("часть файла слишком велика: %1").arg(QString::fromUtf8(name.c_str())));
    std::unique_ptr<zip_file_t, FileCloser> f(z.zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
    if (!f) throw VtError(QStringLiteral("часть файла не читается: %1").arg(QString::fromUtf8(name.c_str())));
    std::string data;
    if (st.valid & ZIP_STAT_SIZE) data.reserve(static_cast<size_t>(st.size));
    char buf[65536];
    // Reads up to 64 KiB at a time and checks both limits before appending. With maxEntrySize
    // 100000, a first read of 65536 and a second of 34464 pass, and one more byte throws.
    for (;;) {
      zip_int64_t got = z.zip_fread(f.get(), buf, sizeof buf);
      if (got < 0) throw VtError(QStringLiteral("файл повреждён: %1").arg(QString::fromUtf8(name.c_str())));
      if (got == 0) break;
      // the stated size is not trusted: count what really comes out
      if (static_cast<long long>(data.size()) + got > limits.maxEntrySize)
        throw VtError(QStringLiteral("часть файла слишком велика: %1").arg(QString::fromUtf8(name.c_str())));
      total += got;
      if (total > limits.maxTotalSize) throw VtError(QStringLiteral("файл слишком велик в распакованном виде"));
      data.append(buf, static_cast<size_t>(got));
    }
    out.push_back({std::move(name), std::move(data)});
  }
  return out;
}

void writeZip(const QString& path, const std::vector<const ZipEntry*>& entries, int level) {
  const Zip_Api& z = zip();
  QByteArray native = QFile::encodeName(path);
  int err = 0;
  zip_t* za = z.zip_open(native.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) throw VtError(QStringLiteral("Не удалось создать файл %1: %2").arg(path, zipErrorText(err)));
  // The message is built before the discard because zip_strerror returns text that belongs to the
  // archive.
  auto fail = [&](const QString& what) {
    QString msg = QStringLiteral("Не удалось записать файл %1: %2 (%3)")
                      .arg(path, what, QString::fromUtf8(z.zip_strerror(za)));
    z.zip_discard(za);
    throw VtError(msg);
  };
  std::vector<zip_buffer_fragment_t> fragments;
  for (const ZipEntry* e : entries) {
    zip_source_t* src = nullptr;
    if (e->pieces.empty()) {
      // The last argument 0 leaves the bytes with the caller. libzip reads them only in zip_close,
      // so the entries must stay alive and unchanged until then.
      src = z.zip_source_buffer(za, e->data.data(), e->data.size(), 0);
    } else {
      fragments.clear();
      for (const std::string& piece : e->pieces)
        fragments.push_back({reinterpret_cast<zip_uint8_t*>(const_cast<char*>(piece.data())), piece.size()});
      src = z.zip_source_buffer_fragment(za, fragments.data(), fragments.size(), 0);
    }
    if (!src) fail(QString::fromStdString(e->name));
    // On success the archive takes over the source, so it is freed by hand only when adding fails.
    // With ZIP_FL_OVERWRITE a later entry of the same name replaces the earlier one.
    zip_int64_t idx = z.zip_file_add(za, e->name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
      z.zip_source_free(src);
      fail(QString::fromStdString(e->name));
    }
    if (z.zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(level)) != 0)
      fail(QString::fromStdString(e->name));
  }
  // Compression and disk writing happen here, so a full disk shows up now rather than in the loop.
  // A failed close leaves the archive open, which is why fail can still ask for its error and
  // discard it.
  if (z.zip_close(za) != 0) fail(QStringLiteral("запись на диск"));
}

}  // namespace workbook::detail
