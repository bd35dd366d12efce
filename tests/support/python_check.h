#pragma once
// The independent check of written workbooks: /usr/bin/python3 with openpyxl and zipfile, so no
// code of the workbook layer reads what it wrote.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace python_check {
// Runs a script given as text with its arguments and input; its standard output. Fails the test
// (and returns nothing) when python3 does not start or the script fails.
QByteArray runPython(const QString& script, const QStringList& args, const QByteArray& input = {});
// The active sheet as openpyxl reads it (read_xlsx.py): {"title", "cells": {"A1": {...}},
// "widths", "columnFormats", "page", "merged"}, after the zip check every written file must pass.
QJsonObject readWithOpenpyxl(const QString& path);
QJsonObject cellOf(const QJsonObject& sheet, const QString& a1);
}  // namespace python_check
