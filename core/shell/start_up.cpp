#include "core/shell/start_up.h"

#include "core/config/config.h"
#include "core/db/costing_base.h"
#include "core/db/db.h"
#include "core/db/prod_attach.h"
#include "core/shell/main_window.h"
#include "core/shell/pictures.h"
#include "core/shell/translation.h"
#include "core/shell/window_registry.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"
#include "core/config/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QStandardPaths>
#include <cmath>
#include <exception>
#include <utility>
#include <memory>

int32_t Build_Number = 0;
QPointer<mdiMain> Main_Form;

namespace {

const QString kModule = QStringLiteral("Start_UP");
const QString kProcedure = QStringLiteral("Main");

QString& lockFolder() {
  static QString folder;
  return folder;
}

std::unique_ptr<QLockFile>& instanceLock() {
  static std::unique_ptr<QLockFile> lock;
  return lock;
}

std::function<void()>& afterCheckHook() {
  static std::function<void()> hook;
  return hook;
}

// The start-up failure that ends the program: the error report, then the end.
struct StartFailure {
  QString message;
  int code = 0;
};

// True when another running copy holds the lock. Taking the lock marks this copy as running.
bool anotherCopyRuns() {
  const QString path = shell::lockFilePath();
  if (path.isEmpty()) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  auto lock = std::make_unique<QLockFile>(path);
  // Only a lock whose process has gone is stale, however long the first copy has run.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) {
    instanceLock() = std::move(lock);
    return false;
  }
  // A lock file that cannot be written tells nothing about other copies.
  return lock->error() == QLockFile::LockFailedError;
}

// Runs one step; a failure it does not handle itself becomes the start-up failure.
template <typename F>
void step(F&& work) {
  try {
    work();
  } catch (const StartFailure&) {
    throw;
  } catch (const VtError& e) {
    throw StartFailure{e.description(), e.code()};
  } catch (const std::exception& e) {
    throw StartFailure{QString::fromUtf8(e.what()), 0};
  } catch (...) {
    throw StartFailure{QStringLiteral("Неизвестная ошибка"), 0};
  }
}

StartFailure unusable(const QString& fileName, const QString& cause) {
  const QString path = config::basePath(fileName);
  return StartFailure{cause.isEmpty() ? QStringLiteral("Не удалось открыть базу данных:\r%1").arg(path)
                                      : QStringLiteral("Не удалось открыть базу данных:\r%1\r%2").arg(path, cause),
                      0};
}

// DB_Connect has already read the first table on the connection's own handle: a file that is
// not a database, lacks that table, or is held locked by another program fails there; it stays
// quiet, so the report below is the only one. A file whose pages are damaged behind an intact
// header opens, so every base is checked before anything is written into it.
void connect(const QString& fileName, const QString& source, const char* number) {
  if (!DB_Connect(fileName, source, false)) throw unusable(fileName, DB_Connect_Error());
  const QString damage = DB_Quick_Check(QString::fromLatin1(number));
  if (!damage.isEmpty()) throw unusable(fileName, damage);
}

// The numeric keys of the menu-export layout must hold numbers: the export would otherwise
// write into cells nobody chose.
void checkMenuLayout() {
  const Menu_Layout_t defaults;
  const std::pair<const char*, int> keys[] = {
      {"ПерваяСтрока", defaults.ПерваяСтрока}, {"ПерваяКолонка", defaults.ПерваяКолонка},
      {"КолонкаИмя", defaults.КолонкаИмя},     {"КолонкаВыход", defaults.КолонкаВыход},
      {"КолонкаЦена", defaults.КолонкаЦена}};
  for (const auto& [key, def] : keys) {
    const QString name = QString::fromUtf8(key);
    const QString value = Reg_Read(16, name, QString::number(def));
    const auto number = rus::toDouble(value);
    if (!number || !std::isfinite(*number) || std::fabs(*number) > 2147483647.0)
      throw StartFailure{QStringLiteral("Параметр шаблона меню %1 не является числом: \"%2\"").arg(name, value), 0};
  }
}

}  // namespace

bool Check_Bases() {
  try {
    for (const QString* name : {&Calc_Base_File, &Prod_Base_File, &Dish_Base_File}) {
      const QString path = config::basePath(*name);
      if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

Start_Result Main() {
  shell::installRussianLocale();
  // 1. A second running copy is asked about before anything is read.
  if (anotherCopyRuns()) {
    const auto answer = dlg::message(
        QStringLiteral("Программа уже запущена! Продолжить загрузку дополнительнй копии?"),
        dlg::Buttons::YesNo, dlg::Icon::Critical, QStringLiteral("Ошибка"));
    if (answer != dlg::Answer::Yes) return {false, 0};
  }

  try {
    // 2.
    Build_Number = kBuildNumber;
    // 3.-5.
    step([] { Load_Paths(); });
    step([] { Init_Field_Names(); });
    step([] { Read_Command_Line(); });
    // 6.
    if (!Check_Bases()) {
      Show_Err(QStringLiteral("Нет полного комплекта баз"), kModule, kProcedure, 0);
      return {false, 1};
    }
    if (afterCheckHook()) afterCheckHook()();
    // 7.-8.
    step([] {
      checkMenuLayout();
      Load_Shablon_Menu();
    });
    Show_Products_On_Click = true;
    // 9. The order gives the numbers "1", "2", "3" every other part relies on.
    step([] {
      DB_Init();
      connect(Calc_Base_File, Nakl_Table, Conn_Calc);
      connect(Prod_Base_File, Prod_Table, Conn_Prod);
      connect(Dish_Base_File, Bl_Bases_Table, Conn_Dish);
    });
    // 10.-11.
    step([] { Check_Base_Struct(); });
    step([] { Load_Menu_Names(); });
    // 12. The product table joined into SQL of the costing connection.
    step([] { Attach_Prod_Base(); });
    // 13. Each menu owner starts with one empty dish instance (step 14 lives in Menu_Model).
    step([] {
      auto* window = new mdiMain();
      Main_Form = window;
      app_state::setMainWindow(window, window->mdi());
      QPointer<QLabel> label = window->lblMEss();
      app_state::setStatusSink([label](const QString& text) {
        if (label) label->setText(text);
      });
      app_state::setWindowOpener([](const QString& formName) { shell::showWindow(formName); });
      shell::installTreePictures();
      shell::installMainPictures();
      QApplication::setWindowIcon(window->windowIcon());
    });
    // 15.-16.
    step([] {
      Main_Form->showMaximized();
      Show_Mess(QStringLiteral("Программа загружена и готова к работе."));
    });
  } catch (const StartFailure& failure) {
    if (Main_Form) {
      app_state::setMainWindow(nullptr, nullptr);
      app_state::setStatusSink(nullptr);
      delete Main_Form.data();
    }
    Show_Err(failure.message, kModule, kProcedure, failure.code);
    return {false, 1};
  }
  return {true, 0};
}

namespace shell {

void setLockFolder(const QString& folder) { lockFolder() = folder; }

QString lockFilePath() {
  QString folder = lockFolder();
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("veltaro.lock"));
}

void releaseInstanceLock() { instanceLock().reset(); }

void resetStartUp() {
  if (Main_Form) delete Main_Form.data();
  Main_Form = nullptr;
  app_state::setMainWindow(nullptr, nullptr);
  app_state::setStatusSink(nullptr);
  Build_Number = 0;
  Show_Products_On_Click = false;
  Prod_Table_Ref.clear();
  releaseInstanceLock();
  lockFolder().clear();
  afterCheckHook() = nullptr;
}

namespace testing {
void setAfterCheckHook(std::function<void()> hook) { afterCheckHook() = std::move(hook); }
}  // namespace testing

}  // namespace shell
