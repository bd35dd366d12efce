/*
 * Redirects the output folder and the file opener before a test and puts them back afterwards, and
 * reads or writes zip files through a Python child process. Entry bytes travel to and from Python
 * as base64 inside JSON, because JSON strings cannot hold arbitrary bytes.
 */
#include "tests/workbook/wb_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/workbook/workbook.h"
#include "tests/support/test_env.h"

namespace wbtest {

using python_check::runPython;

void WorkbookTest::SetUp() {
  out_ = testing_env::newSubDir(QStringLiteral("out"));
  workbook::setOutputFolder(out_);
  // The lambda captures this fixture, so TearDown has to replace it before the fixture is
  // destroyed.
  workbook::setOpener([this](const QString& path) {
    opened_ << path;
    return true;
  });
  excel_testing::reset();
}

void WorkbookTest::TearDown() {
  workbook::setOpener(nullptr);
  workbook::setOutputFolder(QString());
  // SetUp leaves the read limits alone; restoring them here keeps a test that changes them from
  // affecting later ones.
  workbook::setReadLimits(workbook::ReadLimits());
  excel_testing::reset();
}

QString templatePath(const QString& name) { return QStringLiteral(WB_TEMPLATES_DIR) + u'/' + name; }

std::map<std::string, QByteArray> zipEntries(const QString& path) {
  QByteArray out = runPython(QStringLiteral(
      "import zipfile,sys,json,base64\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "print(json.dumps({n: base64.b64encode(z.read(n)).decode() for n in z.namelist()}))\n"), {path});
  std::map<std::string, QByteArray> m;
  // Output that is not a JSON object, such as an empty one, gives an empty map here.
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
