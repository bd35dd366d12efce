#pragma once
// The start procedure: configuration, the database files and their connections, the main window.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class mdiMain;

// The program's build number, shown by the about box after "Сборка ", and its version.
constexpr int32_t kBuildNumber = 1001;
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 0;

extern int32_t Build_Number;
// The one main window; null before start-up has created it.
extern QPointer<mdiMain> Main_Form;

// What Main leaves behind: the program goes on with window events (running), or it must end
// now with exitCode (a refused second copy, a missing or unusable database file).
struct Start_Result {
  bool running = false;
  int exitCode = 0;
};

// Runs the start-up sequence once. Nothing is shown when it ends the program, apart from its
// question and its error report.
Start_Result Main();
// True when the three database files are present (plain file lookups, nothing opened).
bool Check_Bases();

namespace shell {
// Where the running-copy lock is kept (default: the user's runtime folder).
void setLockFolder(const QString& folder);
QString lockFilePath();
// Releases the running-copy lock held by this process.
void releaseInstanceLock();
// Tests: every start-up value back to its initial state, the main window deleted, the lock released.
void resetStartUp();

namespace testing {
// Runs between the file check and the connections (to make a file vanish in between).
void setAfterCheckHook(std::function<void()> hook);
}  // namespace testing
}  // namespace shell
