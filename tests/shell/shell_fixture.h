#pragma once
// A start of the real program in-process against database files of the test's own.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/shell/main_window.h"
#include "core/shell/start_up.h"
#include "core/shell/window_registry.h"
#include "core/util/dialogs.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::setLockFolder(testing_env::newSubDir(QStringLiteral("run")));
    shell::setQuitHandler([this] { ++quits; });
    dataDir = testing_env::newSubDir(QStringLiteral("data"));
    db_fixture::makeBases(dataDir);
    config::reset();  // start-up reads everything itself
    Reg_Save(0, QStringLiteral("Dir_book"), dataDir);
  }
  void TearDown() override {
    shell::resetStartUp();
    shell::resetRegistry();
    shell::setQuitHandler(nullptr);
    DB_Reset();
    config::reset();
  }

 public:
  QString basePath(const QString& file) const { return QDir(dataDir).filePath(QStringLiteral("DB/") + file); }

  // Every dialog is recorded instead of failing the test (the database layer may add its own).
  static void recordDialogs() { dlg::testing::enable([](const dlg::Shown&) {}); }

  QString dataDir;
  int quits = 0;
};
