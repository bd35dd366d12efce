// Templates are outside files: damaged, foreign or hostile ones give a clear error, never a crash.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "core/util/error.h"
#include "core/workbook/workbook.h"
#include "core/workbook/zip_io.h"
#include "tests/support/test_env.h"
#include "tests/workbook/wb_support.h"

using workbook::Workbook;

namespace {

// Builds broken, foreign and oversized template files in the temp folder, opens each with
// Workbook::fromTemplate and checks that the outcome is a VtError naming the file or a workbook
// that still works. Most inputs start from calc.xltx: variant unpacks it, lets a callback change
// the parts and packs it again, and expectRefused then checks the message. The later tests cover
// input that is odd but must open: missing styles, extreme format ids, deep formulas. The read
// limits are set by a free function and not per workbook, so they hold for later opens until they
// are set again.
class DamagedTemplate : public wbtest::WorkbookTest {
 protected:
  // Opening must fail with the layer's message naming the file.
  void expectRefused(const QString& path, const QString& reasonPart = QString()) {
    // ADD_FAILURE only records the failure, so a file that opens by mistake does not stop the
    // remaining cases. Only VtError is caught: an exception of another type leaves the function
    // and fails the whole test.
    try {
      Workbook::fromTemplate(path);
      ADD_FAILURE() << "opened: " << path.toStdString();
    } catch (const VtError& e) {
      EXPECT_TRUE(e.description().startsWith(QStringLiteral("Не удалось открыть шаблон "))) << e.description().toStdString();
      EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
      // Without a reason part only the prefix and the path are checked, which suits damage whose
      // exact wording does not matter.
      if (!reasonPart.isEmpty()) {
        EXPECT_TRUE(e.description().contains(reasonPart)) << e.description().toStdString();
      }
    }
  }
  // Writes the bytes to the temp folder and returns the full path, replacing a file of the same
  // name. The QFile closes when it goes out of scope, so the data is on disk before the caller
  // opens the path. EXPECT is used because ASSERT needs a void function.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QString path = testing_env::tempDir() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // calc.xltx with one change to its parts.
  QString variant(const QString& name, const std::function<void(std::map<std::string, QByteArray>&)>& change) {
    // The template is unpacked afresh on each call, so the damage of one case does not reach the
    // next. A replace whose text is not in the part changes nothing, so the changes depend on the
    // exact wording of calc.xltx.
    auto parts = wbtest::zipEntries(wbtest::templatePath(QStringLiteral("calc.xltx")));
    change(parts);
    QString path = testing_env::tempDir() + u'/' + name;
    wbtest::writeZip(path, parts);
    return path;
  }
};

// Nested entities: lol is 3 characters, lol2 repeats it ten times for 30, and lol3 repeats that
// ten times for 300. The expansion can stay this small because the refusal is expected to name the
// DOCTYPE, not the size.
const char kBomb[] =
    "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
    "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
    "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol3;</t></is></c></row></sheetData></worksheet>";

}  // namespace

TEST_F(DamagedTemplate, FilesThatAreNoTemplateAtAll) {
  QFile tpl(wbtest::templatePath(QStringLiteral("calc.xltx")));
  ASSERT_TRUE(tpl.open(QIODevice::ReadOnly));
  const QByteArray good = tpl.readAll();
  expectRefused(testing_env::tempDir() + QStringLiteral("/нет.xltx"), QStringLiteral("не найден"));
  expectRefused(testing_env::tempDir());  // a folder
  expectRefused(writeFile(QStringLiteral("empty.xltx"), {}));
  expectRefused(writeFile(QStringLiteral("text.xltx"), "это не книга, а текст"));
  // A zip keeps its directory at the end, so half a file has local entries but no list of them.
  expectRefused(writeFile(QStringLiteral("half.xltx"), good.left(good.size() / 2)));
  // The closing record of a zip without a comment takes 22 bytes, so losing 10 cuts into that
  // record while the parts before it stay whole.
  expectRefused(writeFile(QStringLiteral("tail.xltx"), good.left(good.size() - 10)));
  QByteArray flipped = good;
  // XOR with a non-zero value changes each of the 300 bytes from 100 to 399, and the file keeps
  // its length and its end. The template must be at least 400 bytes long.
  for (int i = 100; i < 400; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  expectRefused(writeFile(QStringLiteral("flipped.xltx"), flipped));
}

TEST_F(DamagedTemplate, PackagesWithMissingOrBrokenParts) {
  // One kind of damage: name serves as file name and trace label, and a null reason asks only for
  // the usual prefix and path.
  struct Case {
    const char* name;
    std::function<void(std::map<std::string, QByteArray>&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"nosheet", [](auto& p) { p.erase("xl/worksheets/sheet1.xml"); }, "нет листа"},
      {"noworkbook", [](auto& p) { p.erase("xl/workbook.xml"); }, nullptr},
      {"notypes", [](auto& p) { p.erase("[Content_Types].xml"); }, nullptr},
      {"nosheets", [](auto& p) { p["xl/workbook.xml"].replace("<sheet ", "<notasheet "); }, "нет листов"},
      {"badxml", [](auto& p) { p["xl/styles.xml"].replace("</fonts>", "</font>"); }, "styles.xml"},
      {"bomb", [](auto& p) { p["xl/worksheets/sheet1.xml"] = kBomb; }, "DOCTYPE"},
      {"doctype-types",
       [](auto& p) { p["[Content_Types].xml"].replace("?>", "?><!DOCTYPE Types SYSTEM \"file:///etc/passwd\">"); },
       "DOCTYPE"},
      {"macros",
       [](auto& p) {
         // Only the content type changes and no macro part is added, so the refusal has to come
         // from the declared type alone.
         p["[Content_Types].xml"].replace("spreadsheetml.template.main+xml", "ms-excel.template.macroEnabled.main+xml");
       },
       "макрос"},
      {"foreign",
       [](auto& p) {
         p["[Content_Types].xml"].replace("spreadsheetml.template.main+xml",
                                          "wordprocessingml.document.main+xml");
       },
       nullptr},
      {"rows-out-of-order",
       [](auto& p) { p["xl/worksheets/sheet1.xml"].replace("<row r=\"2\"", "<row r=\"1\""); },
       "строки"},
      {"cell-in-wrong-row", [](auto& p) { p["xl/worksheets/sheet1.xml"].replace("r=\"D1\"", "r=\"D9\""); }, "ячейки"},
      {"missing-string",
       [](auto& p) { p["xl/worksheets/sheet1.xml"].replace("<v>0</v>", "<v>999</v>"); }, "отсутствующую строку"},
      {"escape-out", [](auto& p) {
         // The sheet's relationship now points above the package root, while the sheet part itself
         // is still present under its usual name.
         p["xl/_rels/workbook.xml.rels"].replace("Target=\"worksheets/sheet1.xml\"", "Target=\"../../../etc/passwd\"");
       }, nullptr},
  };
  for (const Case& c : cases) {
    // The checks fail at the same lines of expectRefused for each case, so the trace is what tells
    // the cases apart.
    SCOPED_TRACE(c.name);
    expectRefused(variant(QString::fromLatin1(c.name) + QStringLiteral(".xltx"), c.change),
                  c.reason ? QString::fromUtf8(c.reason) : QString());
  }
}

TEST_F(DamagedTemplate, LimitsOnEntriesAndUnpackedSize) {
  // a part that unpacks far beyond its packed size
  QString bomb = variant(QStringLiteral("zeros.xltx"), [](auto& p) { p["xl/media/zeros.bin"] = QByteArray(4 << 20, '\0'); });
  // Forty extra parts exceed the limit of 30 set below, however many parts the template itself
  // has.
  QString many = variant(QStringLiteral("many.xltx"), [](auto& p) {
    for (int i = 0; i < 40; ++i) p["extra/part" + std::to_string(i) + ".xml"] = "<x/>";
  });
  // within the default limits both open
  EXPECT_NO_THROW(Workbook::fromTemplate(bomb));
  EXPECT_NO_THROW(Workbook::fromTemplate(many));

  // Starts from the defaults and lowers one field, so just one limit can cause each refusal. Here
  // 1 MiB per entry stands against a part of 4 MiB.
  workbook::ReadLimits tight;
  tight.maxEntrySize = 1 << 20;
  workbook::setReadLimits(tight);
  expectRefused(bomb, QStringLiteral("слишком велика"));
  tight = workbook::ReadLimits();
  tight.maxEntries = 30;
  workbook::setReadLimits(tight);
  expectRefused(many, QStringLiteral("слишком много"));
  // The entry limit must return to its default first. The text expected below is also the
  // beginning of the entry message, so a leftover entry limit would satisfy the check without the
  // total of 2 MiB being tested.
  tight = workbook::ReadLimits();
  tight.maxTotalSize = 2 << 20;
  workbook::setReadLimits(tight);
  expectRefused(bomb, QStringLiteral("слишком велик"));
}

TEST_F(DamagedTemplate, OddButValidPartsStillOpen) {
  // no styles part, a row and cells without positions
  // a sheet whose cells name formats the package does not hold
  expectRefused(variant(QStringLiteral("lost-styles.xltx"), [](auto& p) { p.erase("xl/styles.xml"); }),
                QStringLiteral("отсутствующий формат"));

  QString noStyles = variant(QStringLiteral("nostyles.xltx"), [](auto& p) {
    p.erase("xl/styles.xml");
    QString sheet = QString::fromUtf8(p["xl/worksheets/sheet1.xml"]);
    // With the styles part gone, each style number on cells, rows and columns would name a missing
    // format, which is the refusal checked above. The leading space keeps the pattern from
    // matching the end of a longer attribute name.
    sheet.remove(QRegularExpression(QStringLiteral(" (s|style)=\"\\d+\"")));
    p["xl/worksheets/sheet1.xml"] = sheet.toUtf8();
    // The new first row and its cells carry no r attribute, so their places must follow from their
    // order: row 1, then A1 and B1.
    p["xl/worksheets/sheet1.xml"].replace("<sheetData>",
                                          "<sheetData><row><c t=\"inlineStr\"><is><t>первая</t></is></c><c><v>5</v></c></row>");
    QByteArray& s = p["xl/worksheets/sheet1.xml"];
    // Makes room for the new row by renumbering 1 to 7 as 2 to 8. It runs downwards because going
    // up would catch the same row again and carry row 1 all the way to 8.
    for (int r = 7; r >= 1; --r)
      s.replace(QStringLiteral("<row r=\"%1\"").arg(r).toLatin1(), QStringLiteral("<row r=\"%1\"").arg(r + 1).toLatin1());
    // The cell addresses must move with their rows, again from the bottom up: A4 becomes A5, where
    // the dish label is expected below.
    for (const char* col : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"})
      for (int r = 7; r >= 1; --r)
        s.replace(QStringLiteral("r=\"%1%2\"").arg(QString::fromLatin1(col)).arg(r).toLatin1(),
                  QStringLiteral("r=\"%1%2\"").arg(QString::fromLatin1(col)).arg(r + 1).toLatin1());
  });
  auto wb = Workbook::fromTemplate(noStyles);
  EXPECT_EQ(wb->cell("A1").text(), QStringLiteral("первая"));
  EXPECT_EQ(wb->cell("A5").text(), QStringLiteral("Наименование блюда:"));
  EXPECT_EQ(wb->cell("B1").number(), 5);
  // C1 has no cell in the new row and the package has no styles, so both must come into being for
  // the bold to reach the saved file.
  wb->cell("C1").setBold(true);
  const QString out = wb->saveToOutput();
  QJsonObject sheet = wbtest::readWithOpenpyxl(out);
  EXPECT_TRUE(wbtest::cellOf(sheet, "C1")["bold"].toBool());
}

// A template may already use the largest number-format id: a new format takes a free id, never
// one past the 32-bit range.
TEST_F(DamagedTemplate, NumberFormatIdsNeverOverflow) {
  // The number is the largest signed 32-bit value. The replace covers each occurrence in the part,
  // the definition as well as the formats using it, so 165 becomes free and is the id expected for
  // the new format.
  const QString path = variant(QStringLiteral("maxfmt.xltx"), [](auto& p) {
    p["xl/styles.xml"].replace("numFmtId=\"165\"", "numFmtId=\"2147483647\"");
  });
  auto wb = Workbook::fromTemplate(path);
  wb->cell("B2").setNumber(1.5);
  wb->cell("B2").setNumberFormat(QStringLiteral("0.0000"));
  const QString out = wb->saveToOutput();
  const QByteArray styles = wbtest::zipEntries(out)["xl/styles.xml"];
  EXPECT_TRUE(styles.contains("<numFmt numFmtId=\"165\" formatCode=\"0.0000\"/>")) << styles.toStdString();
  EXPECT_EQ(wbtest::cellOf(wbtest::readWithOpenpyxl(out), "B2")["format"].toString(), QStringLiteral("0.0000"));
}

TEST_F(DamagedTemplate, HostileFormulasNeitherHangNorExhaustTheStack) {
  // a shared formula that claims the whole sheet, and a long chain of deeply nested formulas
  QString path = variant(QStringLiteral("formulas.xltx"), [](auto& p) {
    // The shared range runs to the last cell of an Excel sheet, yet only A41 uses the group, so
    // work or memory in proportion to the declared range would show here.
    QByteArray rows =
        "<row r=\"40\"><c r=\"A40\"><f t=\"shared\" ref=\"A40:XFD1048576\" si=\"0\">L8*2</f><v>0</v></c></row>"
        "<row r=\"41\"><c r=\"A41\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>";
    // Gives B100 to B349, each adding 1 to the cell below it inside 95 pairs of brackets. The last
    // one, B349, holds 1, so B348 is 2 and a full evaluation of B100 would be 250.
    const int levels = 250, nesting = 95;
    for (int i = 0; i < levels; ++i) {
      const int r = 100 + i;
      QByteArray inner = i + 1 < levels ? "B" + QByteArray::number(r + 1) + "+1" : QByteArray("1");
      rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\"><f>" +
              QByteArray(nesting, '(') + inner + QByteArray(nesting, ')') + "</f><v>0</v></c></row>";
    }
    p["xl/worksheets/sheet1.xml"].replace("</sheetData>", rows + "</sheetData>");
  });
  auto wb = Workbook::fromTemplate(path);
  // Overwrites the cell that holds the text of the shared formula. A41 must still get its own
  // copy, moved one row down from L8*2 to L9*2.
  wb->cell("A40").setNumber(1);
  EXPECT_EQ(wb->cell("A41").formula(), QStringLiteral("=L9*2"));
  EXPECT_EQ(wb->cell("B348").number(), 2);  // a short chain still gets its result
  wb->cell("B100").number();                // too deep for the layer: the cached value, no crash
  const QString out = wb->saveToOutput();
  QJsonObject sheet = wbtest::readWithOpenpyxl(out);
  EXPECT_EQ(wbtest::cellOf(sheet, "A41")["value"].toString(), QStringLiteral("=L9*2"));
  EXPECT_DOUBLE_EQ(wbtest::cellOf(sheet, "B348")["cached"].toDouble(), 2);
}

TEST_F(DamagedTemplate, MutatedPartsOpenOrFailCleanly) {
  // every part of calc.xltx cut short or with bytes changed, fixed seed: a VtError or a usable
  // workbook, nothing else
  const auto original = workbook::detail::readZip(wbtest::templatePath(QStringLiteral("calc.xltx")),
                                                  {100, 1 << 20, 1 << 24});
  const QString path = testing_env::tempDir() + QStringLiteral("/mutant.xltx");
  // An unset variable reads as 0, which gives the fixed seed 12345. Setting it shifts the whole
  // sequence.
  uint32_t seed = static_cast<uint32_t>(qEnvironmentVariableIntValue("WB_FUZZ_SEED")) + 12345u;
  const int rounds = std::max(400, qEnvironmentVariableIntValue("WB_FUZZ_ROUNDS"));  // more by hand
  // A linear congruential generator that relies on unsigned wrap-around. It returns the upper 24
  // bits because the low bits of such a generator repeat after short periods.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  int opened = 0, refused = 0;
  for (int round = 0; round < rounds; ++round) {
    auto parts = original;
    auto& part = parts[next() % parts.size()].data;
    // An empty part would make the modulo below divide by zero. Such a round counts neither as
    // opened nor as refused.
    if (part.empty()) continue;
    if (round % 2 == 0) {
      // The new length lies between 0 and size - 1, so at least one byte is lost.
      part.resize(next() % part.size());
    } else {
      // The bound is drawn again on each pass, which gives one to four changes. The twelve
      // possible bytes include XML marks, a control character and a UTF-8 lead byte that may end
      // up without its second byte.
      for (int k = 0; k < 1 + static_cast<int>(next() % 4); ++k)
        part[next() % part.size()] = "<>/\"=&;x 0\x01\xD0"[next() % 12];
    }
    // The entries are only pointers into parts, which must stay alive and unresized until writeZip
    // returns.
    std::vector<const workbook::detail::ZipEntry*> entries;
    for (const auto& e : parts) entries.push_back(&e);
    // Packing after the change keeps the archive itself well formed, so the damage reaches the
    // code that reads the parts.
    workbook::detail::writeZip(path, entries, 1);
    try {
      auto wb = Workbook::fromTemplate(path);
      // The edits touch text, numbers, fonts, borders and column formats, so damage that opening
      // did not notice can still surface here or in saveAs. A VtError from these calls counts as
      // refused too.
      wb->cell("A3").setText(QStringLiteral("проба"));
      wb->cell("L8").setNumber(1.5);
      wb->cell("L8").setBold(true);
      wb->borderAround(wb->range(QStringLiteral("A8:L9")));
      wb->setColumnNumberFormat(12, QStringLiteral("0.00"));
      wb->saveAs(testing_env::tempDir() + QStringLiteral("/mutant-out.xlsx"));
      ++opened;
    } catch (const VtError&) {
      ++refused;
    }
  }
  // Guards the test itself: if all rounds went the same way, one of the two paths would not have
  // been exercised.
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}
