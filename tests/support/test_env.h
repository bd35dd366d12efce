#pragma once
// What every test gets from the shared test support: a fresh temporary folder per test, the
// repository's folders, and the settings store already redirected into the temporary folder.
#include <QString>

namespace testing_env {
// A fresh empty folder for the running test, removed when the test ends.
QString tempDir();
// A fresh subfolder of tempDir() (created; a name already taken gets a number appended).
QString newSubDir(const QString& name);
// The folder the settings store was pointed at for the running test.
QString settingsDir();
// The repository root and the data folder the build makes beside the program.
QString sourceDir();
QString dataDir();
// The demo database files as the build makes them from data/schema + data/demo.
QString demoBasesDir();
}  // namespace testing_env
