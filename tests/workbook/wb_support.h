#pragma once
// Shared helpers of the workbook tests: a redirected output folder and opener, openpyxl reads.
#include "tests/support/python_check.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <string>

namespace wbtest {

// Output folder in the test's temporary folder; the opener records instead of launching.
class WorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  QString out_;
  QStringList opened_;
};

using python_check::cellOf;
using python_check::readWithOpenpyxl;

QString templatePath(const QString& name);  // the built calc.xltx / menucalc.xltx
// The entries of a zip and their bytes (python's zipfile, so no code of the layer is used).
std::map<std::string, QByteArray> zipEntries(const QString& path);
// Writes a zip with the given entries (python's zipfile).
void writeZip(const QString& path, const std::map<std::string, QByteArray>& entries);

}  // namespace wbtest
