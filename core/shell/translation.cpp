#include "core/shell/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace {

// The standard button texts the system's boxes show. Qt's Russian file leaves "OK" in Latin
// letters, and a machine may lack that file altogether; these few are answered here first.
class StandardButtonTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (!context || !sourceText || std::strcmp(context, "QPlatformTheme") != 0) return {};
    static const struct {
      const char* source;
      const char* text;
    } texts[] = {{"OK", "ОК"}, {"&Yes", "&Да"}, {"&No", "&Нет"}, {"Cancel", "Отмена"}};
    for (const auto& t : texts)
      if (std::strcmp(sourceText, t.source) == 0) return QString::fromUtf8(t.text);
    return {};
  }
};

}  // namespace

namespace shell {

bool installQtTranslation(const QString& programFolder) {
  static QTranslator* installed = nullptr;
  static QTranslator* buttons = nullptr;
  if (!installed) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QDir(programFolder).filePath(QStringLiteral("translations"))};
    for (const QString& folder : folders) {
      if (translator->load(QStringLiteral("qtbase_ru"), folder)) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
        break;
      }
    }
    if (!installed) delete translator;
  }
  // Installed last, so it is asked before Qt's own file.
  if (!buttons) {
    buttons = new StandardButtonTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(buttons);
  }
  return installed != nullptr;
}

void installRussianLocale() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

}  // namespace shell
