#include "tests/workbook/wb_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include "core/workbook/workbook.h"
#include "tests/support/test_env.h"

namespace wbtest {

void WorkbookTest::SetUp() {
  out_ = testing_env::newSubDir(QStringLiteral("out"));
  workbook::setOutputFolder(out_);
  workbook::setOpener([this](const QString& path) {
    opened_ << path;
    return true;
  });
  excel_testing::reset();
}

void WorkbookTest::TearDown() {
  workbook::setOpener(nullptr);
  workbook::setOutputFolder(QString());
  workbook::setReadLimits(workbook::ReadLimits());
  excel_testing::reset();
}

namespace {
QByteArray runPython(const QString& script, const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  QStringList all{QStringLiteral("-c"), script};
  all << args;
  p.start(QStringLiteral("/usr/bin/python3"), all);
  if (!p.waitForStarted(10000)) {
    ADD_FAILURE() << "python3 does not start";
    return {};
  }
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(60000);
  if (p.exitCode() != 0) {
    ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return p.readAllStandardOutput();
}
}  // namespace

QJsonObject readWithOpenpyxl(const QString& path) {
  QFile f(QStringLiteral(WB_READER_SCRIPT));
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "reader script missing";
    return {};
  }
  QByteArray out = runPython(QString::fromUtf8(f.readAll()), {path});
  // the check every written file must pass, run on its own as well
  runPython(QStringLiteral("import zipfile,sys; assert zipfile.ZipFile(sys.argv[1]).testzip() is None"), {path});
  return QJsonDocument::fromJson(out).object();
}

QJsonObject cellOf(const QJsonObject& sheet, const QString& a1) {
  return sheet.value(QStringLiteral("cells")).toObject().value(a1).toObject();
}

QString templatePath(const QString& name) { return QStringLiteral(WB_TEMPLATES_DIR) + u'/' + name; }

std::map<std::string, QByteArray> zipEntries(const QString& path) {
  QByteArray out = runPython(QStringLiteral(
      "import zipfile,sys,json,base64\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "print(json.dumps({n: base64.b64encode(z.read(n)).decode() for n in z.namelist()}))\n"), {path});
  std::map<std::string, QByteArray> m;
  QJsonObject o = QJsonDocument::fromJson(out).object();
  for (auto it = o.begin(); it != o.end(); ++it)
    m[it.key().toStdString()] = QByteArray::fromBase64(it.value().toString().toLatin1());
  return m;
}

void writeZip(const QString& path, const std::map<std::string, QByteArray>& entries) {
  QJsonObject o;
  for (const auto& [name, data] : entries) o.insert(QString::fromStdString(name), QString::fromLatin1(data.toBase64()));
  runPython(QStringLiteral(
      "import zipfile,sys,json,base64\n"
      "d=json.loads(sys.stdin.read())\n"
      "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
      "[z.writestr(n, base64.b64decode(v)) for n,v in d.items()]\n"
      "z.close()\n"), {path}, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace wbtest
