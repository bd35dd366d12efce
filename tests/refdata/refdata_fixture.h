#pragma once
// The reference-data windows as the program opens them: a main window with its MDI area, the
// windows registered and shown through the registry, bases built from data/schema.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>

class QListWidget;
class QMdiArea;

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
class QWidget;

namespace refdata_test {

// Every key of the settings store with its value ("Calc/GlobalNac" -> "3").
std::map<QString, QString> storedSettings();
// The keys whose values differ between two snapshots, with the new value ("" when removed).
std::map<QString, QString> changedSettings(const std::map<QString, QString>& before,
                                           const std::map<QString, QString>& after);

// The texts of a list's lines, in order.
QStringList lines(const QListWidget* list);
// A double click on a line as a user gives it: a click that selects it, then the double click.
void doubleClick(QListWidget* list, int line);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the three bases (with the extra SQL on the costing base) and connects them.
  void makeBases(const QString& calcSql = {});
  // Shows the window as its main-menu item does and waits until it is active.
  template <typename W>
  W& open(const char* formName) {
    W* w = dynamic_cast<W*>(show(formName));
    if (!w) throw std::runtime_error(std::string("not opened: ") + formName);
    return *w;
  }
  QWidget* show(const char* formName);
  // The MDI frame around a child window.
  QWidget* frameOf(QWidget* window) const;
  // Runs SQL on the costing base the windows work on.
  void execCalc(const QString& sql);

  QMainWindow main;
  QMdiArea* mdi = nullptr;
  QString dir;
};

}  // namespace refdata_test
