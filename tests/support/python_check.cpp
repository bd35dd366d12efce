/*
 * Runs Python scripts in a separate process and returns their output as bytes or parsed JSON. A
 * failed run is added to the current test as a failure and gives an empty result, so the caller
 * carries on.
 */
#include "tests/support/python_check.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace python_check {

QByteArray runPython(const QString& script, const QStringList& args, const QByteArray& input) {
  QProcess p;
  QStringList all{QStringLiteral("-c"), script};
  all << args;
  p.start(QStringLiteral("/usr/bin/python3"), all);
  if (!p.waitForStarted(10000)) {
    ADD_FAILURE() << "python3 does not start";
    return {};
  }
  if (!input.isEmpty()) p.write(input);
  // Signals the end of input; a script reading to the end would otherwise wait until the time
  // limit.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  if (p.exitCode() != 0) {
    ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return p.readAllStandardOutput();
}

QJsonObject readWithOpenpyxl(const QString& path) {
  QFile f(testing_env::sourceDir() + QStringLiteral("/tests/support/read_xlsx.py"));
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "reader script missing";
    return {};
  }
  // The script checks the zip first, as every written file must pass.
  return QJsonDocument::fromJson(runPython(QString::fromUtf8(f.readAll()), {path})).object();
}

QJsonObject cellOf(const QJsonObject& sheet, const QString& a1) {
  // A missing cell gives an empty object.
  return sheet.value(QStringLiteral("cells")).toObject().value(a1).toObject();
}

}  // namespace python_check
