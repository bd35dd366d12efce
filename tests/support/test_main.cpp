// main() of every test program: a QApplication on the offscreen platform in a temporary home of
// its own and, around each test, a fresh settings folder, reset process-wide state, the dialog
// module in test mode and a check that no wait pointer was left on.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/ui/window_placement.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The folder of the whole run: a home of its own and the settings store between tests.
std::unique_ptr<QTemporaryDir>& runRoot() {
  static std::unique_ptr<QTemporaryDir> root;
  return root;
}

QString runSettingsDir() { return runRoot()->path() + QStringLiteral("/settings"); }

// Whatever a test forgets to redirect (the platform settings store, the documents folder, the
// runtime folder) lands in the run's own folder, never in the user's files.
void isolateHome() {
  runRoot() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/veltaro-run-XXXXXX"));
  if (!runRoot()->isValid()) {
    std::fprintf(stderr, "cannot create a temporary folder\n");
    std::exit(1);
  }
  const QString home = runRoot()->path() + QStringLiteral("/home");
  const QString runtime = runRoot()->path() + QStringLiteral("/runtime");
  QDir().mkpath(home);
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Caches are not the user's data; keeping them spares every test program a fresh font cache.
  if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") && !qEnvironmentVariableIsEmpty("HOME"))
    qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir(qEnvironmentVariable("HOME")).filePath(".cache")));
  qputenv("HOME", QFile::encodeName(home));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

std::unique_ptr<QTemporaryDir>& currentRoot() {
  static std::unique_ptr<QTemporaryDir> root;
  return root;
}

QString rootPath() {
  auto& root = currentRoot();
  if (!root) {
    root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/veltaro-test-XXXXXX"));
    if (!root->isValid()) ADD_FAILURE() << "cannot create a temporary folder";
  }
  return root->path();
}

QString dialogKind(const dlg::Shown& s) {
  return s.kind == dlg::Shown::Kind::Input ? QStringLiteral("input box") : QStringLiteral("message box");
}

class StateReset : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    currentRoot().reset();
    settings::useFolder(testing_env::settingsDir());
    config::reset();
    config::setCommandLine(QString());  // the test program's own arguments are not the system's
    app_state::reset();
    ui::reset();
    dlg::testing::clear();
    dlg::testing::enable([](const dlg::Shown& s) {
      ADD_FAILURE() << "Unexpected " << dialogKind(s).toStdString() << " \"" << s.title.toStdString()
                    << "\": " << s.text.toStdString();
    });
  }

  // Runs before the result printer (listeners end in reverse order), so the failure counts.
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (dlg::testing::pendingAnswers() > 0)
      ADD_FAILURE() << dlg::testing::pendingAnswers() << " queued dialog answer(s) were never used";
    // The hourglass must be gone once the work is done; clear it so the next test starts clean.
    if (QGuiApplication::overrideCursor()) ADD_FAILURE() << "the wait pointer was left on";
    Mouse_Wait(true);
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    dlg::testing::clear();
    app_state::reset();
    settings::useFolder(runSettingsDir());
    currentRoot().reset();
  }
};

}  // namespace

namespace testing_env {

QString tempDir() {
  const QString dir = rootPath() + QStringLiteral("/files");
  QDir().mkpath(dir);
  return dir;
}

QString newSubDir(const QString& name) {
  QDir base(tempDir());
  QString candidate = name;
  for (int n = 2; base.exists(candidate); ++n) candidate = name + QString::number(n);
  base.mkpath(candidate);
  return base.filePath(candidate);
}

QString settingsDir() { return rootPath() + QStringLiteral("/settings"); }

QString sourceDir() { return QString::fromUtf8(VELTARO_SOURCE_DIR); }

QString dataDir() { return QString::fromUtf8(VELTARO_DATA_DIR); }
QString demoBasesDir() { return QString::fromUtf8(VELTARO_DEMO_BASES_DIR); }

}  // namespace testing_env

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  isolateHome();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // Suite set-up and tear-down run outside any test: they get the run's settings folder too.
  settings::useFolder(runSettingsDir());
  ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset);
  return RUN_ALL_TESTS();
}
