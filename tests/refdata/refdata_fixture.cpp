/*
 * Hosts the refdata windows in a shown main window with an MDI area, and gives tests helpers to
 * compare settings, read and click list lines, and change the calc base. SetUp prepares the shell
 * and registers the windows; a test then calls makeBases before show. TearDown resets the window
 * registry first, then the application state and the database layer.
 */
#include "tests/refdata/refdata_fixture.h"

#include "core/config/settings_store.h"
#include "core/db/db.h"
#include "core/shell/window_registry.h"
#include "core/util/app_state.h"
#include "refdata/register_windows.h"
#include "tests/support/db_fixture.h"
#include "tests/support/test_env.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>

namespace refdata_test {

std::map<QString, QString> storedSettings() {
  std::map<QString, QString> values;
  auto s = settings::open();
  for (const QString& key : s->allKeys()) values[key] = s->value(key).toString();
  return values;
}

std::map<QString, QString> changedSettings(const std::map<QString, QString>& before,
                                           const std::map<QString, QString>& after) {
  // Holds new and altered keys with their new value. A removed key maps to QString(), which
  // compares equal to a value changed to empty text.
  std::map<QString, QString> changed;
  for (const auto& [key, value] : after) {
    auto it = before.find(key);
    if (it == before.end() || it->second != value) changed[key] = value;
  }
  for (const auto& [key, value] : before)
    if (!after.count(key)) changed[key] = QString();
  return changed;
}

QStringList lines(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

void doubleClick(QListWidget* list, int line) {
  const QRect r = list->visualItemRect(list->item(line));
  // visualItemRect is in viewport coordinates, so the clicks go to the viewport. The single click
  // comes first, as with a real double click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void WindowTest::SetUp() {
  dir = testing_env::tempDir();
  mdi = new QMdiArea;
  main.setCentralWidget(mdi);
  main.resize(1200, 900);
  app_state::setMainWindow(&main, mdi);
  main.show();
  main.activateWindow();
  // Keyboard focus depends on an active window; a failure here keeps the test body from running.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  Refdata_Register_Windows();
}

void WindowTest::TearDown() {
  shell::resetRegistry();
  app_state::reset();
  DB_Reset();
}

void WindowTest::makeBases(const QString& calcSql) {
  db_fixture::makeBases(dir, calcSql);
  db_fixture::connectAll();
}

QWidget* WindowTest::show(const char* formName) {
  QWidget* w = shell::showWindow(QString::fromLatin1(formName));
  if (!w) return nullptr;
  QWidget* top = w->window();
  top->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(top)) << formName;
  QCoreApplication::processEvents();
  return w;
}

QWidget* WindowTest::frameOf(QWidget* window) const {
  for (QWidget* p = window->parentWidget(); p; p = p->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
  // A window outside any MDI frame serves as its own frame.
  return window;
}

void WindowTest::execCalc(const QString& sql) {
  // Conn_Calc stays selected afterwards.
  DB_Select(Conn_Calc);
  DB_Exec(sql);
}

}  // namespace refdata_test
