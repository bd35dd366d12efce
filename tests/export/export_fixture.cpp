/*
 * Gives the export tests a private data folder with real templates, and catches what the exports
 * would send outside: opened files and status messages are recorded in lists. SetUp installs these
 * hooks and TearDown removes them, with the session reset at both ends. Tests fill the menu
 * through addDish, run an export, then read the saved file with the program's own workbook code or
 * look into a JSON dump of it.
 */
#include "tests/export/export_fixture.h"

#include "core/config/config.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/workbook/workbook.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>

QString ExportTest::templatesDir() { return testing_env::dataDir() + QStringLiteral("/Шаблоны"); }

void ExportTest::SetUp() {
  dir = testing_env::tempDir();
  Data_Folder = dir;
  Templates_Folder = QStringLiteral("Шаблоны");
  QDir().mkpath(dir + QStringLiteral("/Шаблоны"));
  for (const char* name : {"calc.xltx", "menucalc.xltx"}) {
    const QString from = templatesDir() + QLatin1Char('/') + QString::fromLatin1(name);
    ASSERT_TRUE(QFile::exists(from)) << "the build makes the templates first: " << from.toStdString();
    const QString to = config::templatePath(QString::fromLatin1(name));
    // QFile::copy does not overwrite, so a template left or damaged earlier has to be removed
    // first.
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to));
  }
  opened_.clear();
  outDir = dir + QStringLiteral("/out");
  workbook::setOutputFolder(outDir);
  // The path is recorded even when the opener is told to fail, and openerResult is read at each
  // call, so a test can change it after SetUp.
  workbook::setOpener([this](const QString& path) {
    opened_ << path;
    return openerResult;
  });
  excel_testing::reset();
  statusLines.clear();
  app_state::setStatusSink([this](const QString& text) { statusLines << text; });
  menu.Clear_Menu({QStringLiteral("Обед"), QStringLiteral("Ужин"), QStringLiteral("Полдник")});
}

void ExportTest::TearDown() {
  // The hooks capture this, so they must be gone before the fixture is destroyed.
  app_state::setStatusSink({});
  workbook::setOpener({});
  workbook::setOutputFolder(QString());
  excel_testing::reset();
}

// Returns the number of the new entry, under which its product lines are then added. Dish-wide
// values are repeated on each line.
int32_t ExportTest::addDish(int32_t v, const DishSpec& spec) {
  const auto entry = menu.Add_Dish_Entry(v, spec.name, spec.output);
  entry->ID_Price = spec.code;
  entry->SV = spec.markup;
  if (!spec.summary.isEmpty()) entry->Kod = Variant(spec.summary);
  const int32_t k = entry->ID.toInt();
  for (const LineSpec& l : spec.lines) {
    const auto line = menu.Dish_Instances(k)->Add()->clsProds();
    line->FullName = l.name;
    line->ShortName = l.name;
    line->Brutto = l.brutto;
    line->Netto = l.brutto;
    line->En = l.en;
    line->NameND = spec.name;
    line->out = spec.output;
    line->ID = spec.base;
    line->Num_Norm = spec.card;
    line->Num_In_Base = spec.costing;
    line->ID_Prod = spec.stamp;
    // On a line ID_Price carries the date of the first costing, while on the entry above it
    // carries the dish code.
    line->ID_Price = spec.first;
  }
  return k;
}

QStringList ExportTest::outputFiles() const {
  QStringList files;
  // Hidden files are listed too, so a leftover of a failed save would be noticed.
  for (const QString& f : QDir(outDir).entryList(QDir::Files | QDir::Hidden, QDir::Name)) files << f;
  return files;
}

std::unique_ptr<workbook::Workbook> ExportTest::readBack(const QString& path) {
  return workbook::Workbook::fromTemplate(path);
}

void ExportTest::expectReport() { dlg::testing::queueAnswer(dlg::Answer::Ok); }

QString ExportTest::lastReport() {
  const auto& shown = dlg::testing::shown();
  return shown.empty() ? QString() : shown.back().text.section(QLatin1Char('\r'), 0, 0);
}

QJsonObject pyCell(const QJsonObject& dump, const QString& cell) { return python_check::cellOf(dump, cell); }

QString pyText(const QJsonObject& dump, const QString& cell, bool cached) {
  const QJsonValue v = pyCell(dump, cell).value(cached ? QStringLiteral("cached") : QStringLiteral("value"));
  // 17 significant digits are enough to tell any two doubles apart.
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  return v.toString();
}
