// The menu export: one workbook per variant, the dishes grouped by recipe base, numbered
// count/position, with output, price and the nutrient summary line.
#include "core/config/config.h"
#include "core/config/settings_store.h"
#include "core/util/dialogs.h"
#include "core/workbook/workbook.h"
#include "menu/export_menu.h"
#include "menu/menu_tree.h"
#include "menu/node_keys.h"
#include "tests/export/export_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

namespace {

constexpr int kCalc = 15;
// Serves both as the summary given to two dishes and as the text expected in their summary rows,
// so the export has to write it unchanged.
const QString kSummary = QStringLiteral("белки - 1,0 г, жиры - 2,0 г, углеводы - 3,0 г, калорийность - 40 ккал.");

// The price expected for such a dish is the sum of the lines' second numbers, 2.0 + 3.0 = 5,00;
// the gross masses play no part in it. A markup of 10 makes it 5,50. Fields not set here keep the
// DishSpec defaults, which is where the "150/50" of the output column comes from.
DishSpec dish(const char* name, const char* base, double markup = 0, const QString& summary = QString()) {
  DishSpec d;
  d.name = QString::fromUtf8(name);
  d.base = QString::fromUtf8(base);
  d.lines = {{QStringLiteral("Картофель"), 0.1, 2.0}, {QStringLiteral("Морковь"), 0.05, 3.0}};
  d.markup = markup;
  d.summary = summary;
  return d;
}

class MenuExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // The layout is global and some tests change it, so it goes back to its defaults before each
    // set-up.
    Menu_Layout = Menu_Layout_t{};
    // Variant 1: bases A, B, A; variant 2 empty; variant 3 one dish.
    addDish(1, dish("Борщ", "Супы"));
    // The order of the calls matters: this dish comes between two of the base "Супы" and gives the
    // grouping something to reorder.
    addDish(1, dish("Котлета", "Горячие", 0, kSummary));
    addDish(1, dish("Щи", "Супы", 10, kSummary));
    addDish(3, dish("Сырники", "Выпечка"));
    rebuild();
  }
  // The tree does not follow the model by itself. The export reads both, so a change of the menu
  // needs this call before it counts as shown.
  void rebuild() { Generate_Tree_Menu(&tree, menu, state); }
  // A failed ASSERT leaves just this helper, not the test that called it; the failure is still
  // recorded with the key.
  void select(const QString& key) {
    QTreeWidgetItem* node = Find_Node(&tree, key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    tree.setCurrentItem(node);
  }
  void exportAll() { Preview_All_Menu(menu, &tree, QDate(2024, 3, 20)); }
  // The text of column 2 on rows 10.. of a saved menu, up to the first empty row.
  static QStringList nameColumn(const QString& path) {
    // Row 10 is the first row of the default layout. Reading stops at the first gap, so a stray
    // empty row shows up as a shortened list.
    const auto wb = readBack(path);
    QStringList names;
    for (int r = 10; !wb->cell(r, 2).isEmpty(); ++r) names << wb->cell(r, 2).text();
    return names;
  }
  QTreeWidget tree;
  Menu_Tree_State state;
};

TEST_F(MenuExportTest, GroupsNumbersPricesAndSummaries) {
  // Summary rows appear only with this setting on, so it is saved before the export runs.
  Reg_Save(kCalc, QStringLiteral("bShowHSMenu"), QStringLiteral("1"));
  exportAll();
  // Variant 2 is empty and gives no file, which leaves variants 1 and 3. This is an ASSERT because
  // both entries are indexed below.
  ASSERT_EQ(opened().size(), 2);
  const QString path = opened()[0];
  EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Меню Обед ")));
  const auto wb = readBack(path);
  EXPECT_EQ(wb->cell("A5").text(), QStringLiteral("20.03.2024"));

  struct Row {
    int row;
    const char* number;  // "" for a heading or summary row
    QString name;
    const char* output;
    const char* price;
  };
  // Groups stand in the order in which their base first occurs, and "Щи" moves up beside "Борщ".
  // The number is the count of dishes in the group, then the dish's position in the variant before
  // grouping: "Щи" is one of 2 soups and third in the variant, hence 2/3, while "Котлета" is alone
  // and second, hence 1/2. "Борщ" has no summary, so no row is kept for one.
  const std::vector<Row> rows = {
      {10, "", QStringLiteral("Супы"), "", ""},
      {11, "2/1", QStringLiteral("Борщ"), "150/50", "5,00"},
      {12, "2/3", QStringLiteral("Щи"), "150/50", "5,50"},
      {13, "", kSummary, "", ""},
      {14, "", QStringLiteral("Горячие"), "", ""},
      {15, "1/2", QStringLiteral("Котлета"), "150/50", "5,00"},
      {16, "", kSummary, "", ""},
  };
  // The second reader is independent of the workbook layer, so a mistake which that layer makes
  // alike in writing and reading still shows.
  const QJsonObject py = readWithOpenpyxl(path);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(wb->cell(r.row, 2).text(), r.name);
    EXPECT_EQ(wb->cell(r.row, 1).text(), QString::fromUtf8(r.number));
    EXPECT_EQ(wb->cell(r.row, 9).text(), QString::fromUtf8(r.output));
    EXPECT_EQ(wb->cell(r.row, 10).text(), QString::fromUtf8(r.price));
    const QString a = QStringLiteral("A%1").arg(r.row);
    if (*r.number) {
      // The number is stored as a formula yielding text, ="2/1", so it is neither a date nor a
      // quotient. openpyxl does not calculate formulas, so the next check also proves that the
      // result was saved with the cell.
      EXPECT_EQ(wb->cell(r.row, 1).formula(), QStringLiteral("=\"%1\"").arg(QString::fromUtf8(r.number)));
      EXPECT_EQ(pyText(py, a, true), QString::fromUtf8(r.number));
    }
    EXPECT_EQ(pyText(py, QStringLiteral("B%1").arg(r.row)), r.name);
  }
  for (int r : {10, 14}) EXPECT_TRUE(wb->cell(r, 2).bold()) << r;
  EXPECT_TRUE(wb->cell(13, 2).italic());
  EXPECT_FALSE(wb->cell(12, 2).italic());
  // Compared with the dish row above rather than with a fixed size, so the template's font may
  // change without breaking the test.
  EXPECT_DOUBLE_EQ(wb->cell(13, 2).fontSize(), wb->cell(12, 2).fontSize() - 2);
  EXPECT_TRUE(pyCell(py, "B16").value("italic").toBool());
  EXPECT_TRUE(pyCell(py, "B14").value("bold").toBool());
  // Row 17 follows the last summary; nothing may trail the list.
  EXPECT_TRUE(wb->cell(17, 2).isEmpty());
  EXPECT_TRUE(readBack(opened()[1])->cell(11, 2).text() == QStringLiteral("Сырники"));
  EXPECT_TRUE(QFileInfo(opened()[1]).fileName().startsWith(QStringLiteral("Меню Полдник ")));
  // The whole command writes one status line naming both files, not one line per variant.
  EXPECT_EQ(statusLines, QStringList{QStringLiteral("Меню сохранено: ") + opened().join(QStringLiteral("; "))});
}

TEST_F(MenuExportTest, HeadingsAreSetNotBoldEvenOnABoldTemplateCell) {
  // A template of the user's own whose heading row is bold already.
  const QString path = config::templatePath(QStringLiteral("menucalc.xltx"));
  {
    // Saved over the template itself, so the export below picks it up. The block ends the
    // workbook's life before that.
    const auto own = workbook::Workbook::fromTemplate(path);
    own->cell(10, 2).setBold(true);
    own->saveAs(path);
  }
  // With the setting off the export has to clear bold explicitly; merely not setting it would let
  // the template's own bold through.
  Menu_Layout.ВыделятьЖГруппы = false;
  Preview_Menu(menu, &tree, QDate(2024, 3, 20), QStringLiteral("mmn0001"));
  ASSERT_EQ(opened().size(), 1);
  const auto wb = readBack(opened()[0]);
  EXPECT_EQ(wb->cell(10, 2).text(), QStringLiteral("Супы"));
  EXPECT_FALSE(wb->cell(10, 2).bold());
  EXPECT_FALSE(pyCell(readWithOpenpyxl(opened()[0]), "B10").value("bold").toBool());
}

TEST_F(MenuExportTest, SettingsShapeTheRows) {
  struct Case {
    const char* what;
    const char* showGroups;
    const char* showHs;
    const char* rub;
    bool boldHeadings;
    QStringList names;
    const char* firstPrice;  // column 10 of the first dish row
  };
  const QString soups = QStringLiteral("Супы"), hot = QStringLiteral("Горячие");
  const QString b = QStringLiteral("Борщ"), s = QStringLiteral("Щи"), k = QStringLiteral("Котлета");
  // Summaries are off in every case, so none appears among the names although two dishes carry
  // one. Text that is no number counts as off, even "да". For the money format only "1" gives
  // roubles and kopecks; "2" behaves like "0".
  const std::vector<Case> cases = {
      {"no headings", "0", "0", "0", true, {b, s, k}, "5,00"},
      {"summaries off", "1", "0", "0", true, {soups, b, s, hot, k}, "5,00"},
      {"money text", "1", "0", "1", true, {soups, b, s, hot, k}, "5 р. 0 к."},
      {"plain headings", "1", "0", "2", false, {soups, b, s, hot, k}, "5,00"},
      {"not a number", "да", "нет", "0", true, {b, s, k}, "5,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh set-up, otherwise opened() would still hold the files of the
    // case before. Tearing down first pairs with the SetUp that gtest has already run, and gtest's
    // own TearDown closes the last case.
    ExportTest::TearDown();
    MenuExportTest::SetUp();
    Reg_Save(kCalc, QStringLiteral("bShowGroupMenu"), QString::fromUtf8(c.showGroups));
    Reg_Save(kCalc, QStringLiteral("bShowHSMenu"), QString::fromUtf8(c.showHs));
    Reg_Save(kCalc, QStringLiteral("bShowRUB"), QString::fromUtf8(c.rub));
    Menu_Layout.ВыделятьЖГруппы = c.boldHeadings;
    Preview_Menu(menu, &tree, QDate(2024, 3, 20), QStringLiteral("mmn0001"));
    ASSERT_EQ(opened().size(), 1);
    EXPECT_EQ(nameColumn(opened()[0]), c.names);
    const auto wb = readBack(opened()[0]);
    // Without headings the first dish moves up from row 11 to row 10.
    const int firstDish = c.names.front() == soups ? 11 : 10;
    EXPECT_EQ(wb->cell(firstDish, 10).text(), QString::fromUtf8(c.firstPrice));
    if (c.names.front() == soups) {
      EXPECT_EQ(wb->cell(10, 2).bold(), c.boldHeadings);
    }
  }
}

// The result has a decimal comma although the format is written with a point, and the unit text in
// the last format does not reach it. Rounding 5.5 to 6 fits both half-up and half-to-even, so this
// case does not settle which one applies.
TEST_F(MenuExportTest, PriceFormats) {
  EXPECT_EQ(export_menu::priceText(5.5, QStringLiteral("0.00")), QStringLiteral("5,50"));
  EXPECT_EQ(export_menu::priceText(5.5, QStringLiteral("0")), QStringLiteral("6"));
  EXPECT_EQ(export_menu::priceText(5.125, QStringLiteral("0.0")), QStringLiteral("5,1"));
  EXPECT_EQ(export_menu::priceText(5.5, QStringLiteral("#,##0.00 р.")), QStringLiteral("5,50"));
}

TEST_F(MenuExportTest, WhichVariantsAreExported) {
  struct Case {
    const char* what;
    const char* node;  // "" for the whole-menu command
    QStringList variants;
  };
  // A dish or section node exports its whole variant, not just that part. A product node acts like
  // the whole-menu command, although its key also begins with the digits 0001 after the prefix.
  const std::vector<Case> cases = {
      {"whole menu", "", {QStringLiteral("Обед"), QStringLiteral("Полдник")}},
      {"dish node", "blu00030004", {QStringLiteral("Полдник")}},
      {"section node", "smn00010002", {QStringLiteral("Обед")}},
      {"variant node", "mmn0003", {QStringLiteral("Полдник")}},
      {"empty variant node", "mmn0002", {}},
      {"product node", "pro00010001", {QStringLiteral("Обед"), QStringLiteral("Полдник")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportTest::TearDown();
    MenuExportTest::SetUp();
    if (*c.node) {
      select(QString::fromLatin1(c.node));
      Preview_Select_Menu(menu, &tree, QDate(2024, 3, 20));
    } else {
      exportAll();
    }
    QStringList variants;
    // The variant is the second word of the file name, as in "Меню Обед ...". This works because
    // the variant names used here contain no space.
    for (const QString& p : opened()) variants << QFileInfo(p).fileName().section(QLatin1Char(' '), 1, 1);
    EXPECT_EQ(variants, c.variants);
    EXPECT_TRUE(Excel_App);
  }
}

TEST_F(MenuExportTest, EmptyMenuGivesNoWorkbook) {
  menu.Clear_Menu({QStringLiteral("Обед")});
  rebuild();
  exportAll();
  EXPECT_TRUE(opened().isEmpty());
  // Checked besides opened(), since a file that was saved but never shown would go unnoticed
  // there.
  EXPECT_EQ(outputFiles(), QStringList());
}

TEST_F(MenuExportTest, AVariantWhoseTreeNodeHasNoChildrenIsSkipped) {
  // The model holds a dish the tree does not show yet (no rebuild since it was added).
  addDish(2, dish("Компот", "Напитки"));
  exportAll();
  // Variant 2 now has a dish in the model, yet there are still two files rather than three: the
  // tree decides as well.
  EXPECT_EQ(opened().size(), 2);
}

TEST_F(MenuExportTest, TemplateAndSaveFailuresAreReportedWithoutFiles) {
  struct Case {
    const char* what;
    // Run after the set-up of its case, because it damages what that set-up has just prepared.
    std::function<void(ExportTest&)> arrange;
    const char* report;
  };
  const std::vector<Case> cases = {
      {"missing template", [](ExportTest&) { QFile::remove(config::templatePath(QStringLiteral("menucalc.xltx"))); },
       "Нет шаблона меню"},
      {"damaged template",
       [](ExportTest&) {
         // WriteOnly truncates the template, so only the garbage is left; the QFile closes at the
         // end of the lambda, before the export reads it.
         QFile f(config::templatePath(QStringLiteral("menucalc.xltx")));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("garbage");
       },
       "Нет шаблона меню"},
      {"output folder is a file",
       [](ExportTest& t) {
         QFile f(t.outDir);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       },
       "Не удалось создать папку"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportTest::TearDown();
    MenuExportTest::SetUp();
    QFile::remove(outDir);
    c.arrange(*this);
    expectReport();
    // A template failure ends the command with one report, while the folder failure comes up again
    // for variants 1 and 3, so a second answer must be waiting.
    if (std::string(c.what) == "output folder is a file") expectReport();  // one per variant
    exportAll();
    EXPECT_TRUE(lastReport().startsWith(QString::fromUtf8(c.report))) << lastReport().toStdString();
    EXPECT_TRUE(opened().isEmpty());
    // In the last case a plain file occupies this path and there is no folder to list.
    if (QFileInfo(outDir).isDir()) {
      EXPECT_EQ(outputFiles(), QStringList());
    }
    // Removes the file that blocks the folder's path; QFile::remove leaves a real folder alone.
    QFile::remove(outDir);
  }
}

// A workbook no program opened is saved all the same: that is told on the status line, once at
// the end of the command, with no box between one variant and the next.
TEST_F(MenuExportTest, AFailingOpenerIsToldOnTheStatusLineAndTheFilesKept) {
  openerResult = false;
  exportAll();
  EXPECT_TRUE(dlg::testing::shown().empty());
  ASSERT_FALSE(statusLines.isEmpty());
  EXPECT_TRUE(statusLines.back().startsWith(QStringLiteral("Меню сохранены (2), но открыть их не удалось. Папка: ") +
                                            outDir))
      << statusLines.back().toStdString();
  EXPECT_EQ(outputFiles().size(), 2);

  // One variant alone: its file is named.
  statusLines.clear();
  select(QStringLiteral("mmn0003"));
  Preview_Select_Menu(menu, &tree, QDate(2024, 3, 20));
  EXPECT_TRUE(dlg::testing::shown().empty());
  ASSERT_FALSE(statusLines.isEmpty());
  EXPECT_TRUE(statusLines.back().startsWith(QStringLiteral("Меню сохранено в файл "))) << statusLines.back().toStdString();
  EXPECT_TRUE(statusLines.back().endsWith(QStringLiteral(", но открыть его не удалось")));
}

// A layout pointing outside the sheet is refused before anything is written.
TEST_F(MenuExportTest, ALayoutOutsideTheSheetIsRefused) {
  struct Case {
    // A pointer to member lets the table name the layout field that each case spoils.
    int Menu_Layout_t::*field;
    int value;
    const char* report;
  };
  // An xlsx sheet has 1048576 rows and 16384 columns, both counted from 1, so the cases lie above
  // and below the allowed range.
  const Case cases[] = {
      {&Menu_Layout_t::ПерваяСтрока, 2000000, "Неверное значение настройки ПерваяСтрока: \"2000000\""},
      {&Menu_Layout_t::ПерваяСтрока, 0, "Неверное значение настройки ПерваяСтрока: \"0\""},
      {&Menu_Layout_t::КолонкаЦена, 20000, "Неверное значение настройки КолонкаЦена: \"20000\""},
      {&Menu_Layout_t::КолонкаИмя, -1, "Неверное значение настройки КолонкаИмя: \"-1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // Undoes the previous case, so exactly one field is wrong at a time.
    Menu_Layout = Menu_Layout_t{};
    Menu_Layout.*c.field = c.value;
    // This loop does not repeat the set-up, so the reports of the previous case are cleared by
    // hand.
    dlg::testing::clear();
    // One answer is enough: the layout is refused once for the command, not once per variant.
    expectReport();
    exportAll();
    EXPECT_TRUE(lastReport().startsWith(QString::fromUtf8(c.report))) << lastReport().toStdString();
    EXPECT_TRUE(opened().isEmpty());
    EXPECT_EQ(outputFiles(), QStringList());
  }
  // The sheet's own limits are allowed.
  Menu_Layout = Menu_Layout_t{};
  Menu_Layout.КолонкаЦена = 16384;
  exportAll();
  // The count is 2 because the refused exports above added nothing to opened().
  ASSERT_EQ(opened().size(), 2);
  EXPECT_EQ(readBack(opened()[0])->cell(11, 16384).text(), QStringLiteral("5,00"));
}

}  // namespace
