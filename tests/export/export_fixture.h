#pragma once
// Shared set-up of the export tests: a data folder with the two templates, the output folder and
// the opener redirected into the test's temporary folder, and menus composed in memory.
#include "core/model/menu_model.h"

#include "tests/support/python_check.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace workbook {
class Workbook;
}

struct LineSpec {
  QString name;
  double brutto;
  double en;
};

struct DishSpec {
  QString name;
  QString output = QStringLiteral("150/50");
  QString base = QStringLiteral("Супы");
  std::vector<LineSpec> lines;
  QString card = QStringLiteral("12");
  QString costing = QStringLiteral("3");
  QString stamp = QStringLiteral("07.03.2024 10:15:00");  // this costing
  QString first = QStringLiteral("05.03.2024 09:00:00");  // the card's first costing
  QString code;                                            // dish code of the entry
  QString summary;                                         // nutrient summary of the entry
  double markup = 0;
};

class ExportTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Adds the dish to variant v; returns its instance number.
  int32_t addDish(int32_t v, const DishSpec& spec);
  // The files the opener was asked to show, in order.
  const QStringList& opened() const { return opened_; }
  QStringList outputFiles() const;
  // Reads a saved file back with the workbook layer.
  static std::unique_ptr<workbook::Workbook> readBack(const QString& path);
  static QString templatesDir();
  // Answers the next error report and checks its first line afterwards.
  static void expectReport();
  static QString lastReport();

  Menu_Model menu;
  QString dir;
  QString outDir;
  bool openerResult = true;
  QStringList statusLines;  // what the exports wrote on the status line

 private:
  QStringList opened_;
};

// A saved file read back with openpyxl (the shared reader of tests/support), a cell of it, and
// its text ("" when absent; the cached value for formulas).
using python_check::readWithOpenpyxl;
QString pyText(const QJsonObject& dump, const QString& cell, bool cached = false);
QJsonObject pyCell(const QJsonObject& dump, const QString& cell);
