// main() of every test program: a QApplication on the offscreen platform and, around each test,
// a fresh settings folder, reset process-wide state and the dialog module in test mode.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace {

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
    dlg::testing::clear();
    app_state::reset();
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

}  // namespace testing_env

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset);
  const int rc = RUN_ALL_TESTS();
  settings::useFolder(QString());
  return rc;
}
