#pragma once
// Shared helpers of the workbook tests: a redirected output folder and opener, openpyxl reads.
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

// The active sheet as openpyxl reads it: {"title", "cells": {"A1": {...}}, "widths", "merged"}.
// Fails the test (and returns an empty object) when the reader or the zip check fails.
QJsonObject readWithOpenpyxl(const QString& path);
QJsonObject cellOf(const QJsonObject& sheet, const QString& a1);

QString templatePath(const QString& name);  // the built calc.xltx / menucalc.xltx
// The entries of a zip and their bytes (python's zipfile, so no code of the layer is used).
std::map<std::string, QByteArray> zipEntries(const QString& path);
// Writes a zip with the given entries (python's zipfile).
void writeZip(const QString& path, const std::map<std::string, QByteArray>& entries);

}  // namespace wbtest
