// The product price sheet built from fixture bases and read back with openpyxl.
#include "refdata/price_sheet.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/db/prod_attach.h"
#include "core/util/app_state.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"
#include "core/workbook/workbook.h"
#include "tests/support/db_fixture.h"
#include "tests/support/python_check.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>

namespace {

// kStart comes first and kDone last, even when the command fails or finds no prices; kMarkups
// appears only once price rows have been written.
const QString kStart = QStringLiteral("Формирование сводной ведомости цен на продукты...");
const QString kMarkups = QStringLiteral("Формирование ведомости дополнительных наценок...");
const QString kDone = QStringLiteral("Формирование ведомости окончено");

// Prices refer to these IDs through EdI, so the 99 in kPrices matches no unit.
const char* kUnits = "INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 1), (2, 'кг', 0.001), (3, 'л', 0.001);\n";
const char* kPoints = "INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая'), (2, 'Буфет');\n";
// Codes end at 5, so the price row for product 77 finds no product.
const char* kProducts =
    "INSERT INTO dt010 (\"Код\", \"Имя2\") VALUES (1, 'Молоко'), (2, 'Сахар'), (3, NULL), (4, 'Соль'), (5, 'Перец');";

// Product 1 has two supplier rows, product 3 a Null name, product 4 none; the rows of a missing
// unit (5) or product (77) and every markup row stay off the sheet's rows.
const char* kPrices =
    "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (1, 1, 80, 10, 3), (1, 2, 75.5, NULL, 2),"
    " (2, 1, 60, 5, 2), (3, 1, 12.3456, 0, 1), (5, 1, 10, 1, 99), (77, 1, 10, 1, 2);\n";
// Markups: both rows of product 1 at both points; product 2 at point 2 with no percent; a product
// without supplier rows (4) and a sale point that is gone (9) change nothing.
const char* kMarkupRows =
    "INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (1, 1, 20), (1, 2, 15), (2, 2, NULL), (4, 1, 30), (2, 9, 50);\n";

class PriceSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out = testing_env::newSubDir(QStringLiteral("out"));
    workbook::setOutputFolder(out);
    workbook::setOpener([this](const QString& path) {
      opened << path;
      return openerResult;
    });
    app_state::setStatusSink([this](const QString& text) { status << text; });
    // The status line's clock moves only where a test moves it.
    mess_testing::setClock([this] { return clock; });
    excel_testing::reset();
  }
  void TearDown() override {
    mess_testing::setClock({});
    app_state::setStatusSink({});
    workbook::setOpener({});
    workbook::setOutputFolder(QString());
    excel_testing::reset();
    DB_Reset();
  }

  // The three bases in folder (default: the test's own), connected as start-up connects them.
  void makeBases(const QString& calcSql, const QString& prodSql = QString::fromUtf8(kProducts),
                 QString folder = QString()) {
    if (folder.isEmpty()) folder = testing_env::newSubDir(QStringLiteral("data"));
    // The files have to exist before they are connected, and the product base is attached last,
    // once the connections are there.
    db_fixture::makeBases(folder, calcSql, prodSql);
    db_fixture::connectAll();
    Attach_Prod_Base();
  }

  // Hidden files are listed too, so a dot-named file left behind counts as output.
  QStringList outputFiles() const { return QDir(out).entryList(QDir::Files | QDir::Hidden); }

 public:

  // The one workbook the command opened, read by openpyxl.
  QJsonObject openedSheet() {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the check below then keeps front() off an empty list.
    EXPECT_EQ(opened.size(), 1);
    if (opened.isEmpty()) return {};
    return python_check::readWithOpenpyxl(opened.front());
  }

  QString out;
  QStringList opened;
  QStringList status;
  qint64 clock = 0;
  bool openerResult = true;
};

using python_check::cellOf;

// For a formula cell this is the formula's text, such as "=C10*(100+G10)/100"; the computed number
// is under "cached".
QJsonValue valueOf(const QJsonObject& sheet, const QString& a1) { return cellOf(sheet, a1).value(QStringLiteral("value")); }

// The written columns of a row: the letters of its cells that hold a value.
QStringList filledColumns(const QJsonObject& sheet, int row) {
  QStringList letters;
  const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    const QString a1 = it.key();
    const qsizetype digit = a1.indexOf(QRegularExpression(QStringLiteral("\\d")));
    // Compares the whole row number, so row 1 does not pick up A10. Cells that carry only a format
    // have a null value and are skipped.
    if (a1.mid(digit).toInt() == row && !it.value().toObject().value(QStringLiteral("value")).isNull())
      letters << a1.left(digit);
  }
  // Shorter names go first, as columns run on a sheet: Z before AA. Plain string order would put
  // AA before B.
  std::sort(letters.begin(), letters.end(), [](const QString& a, const QString& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return letters;
}

TEST_F(PriceSheetTest, OneRowPerSupplierPriceWithTheSalePointPricesAsTheRulesComputeThem) {
  makeBases(QString::fromUtf8(kUnits) + kPoints + kPrices + kMarkupRows);
  Show_All_Prod_White_Price();

  EXPECT_TRUE(dlg::testing::shown().empty());
  ASSERT_EQ(outputFiles().size(), 1);
  EXPECT_TRUE(QFileInfo(opened.value(0)).fileName().startsWith(QStringLiteral("Сводная ведомость ")));
  EXPECT_EQ(status, (QStringList{kStart, "Молоко", "", kMarkups, kDone}));
  const QJsonObject sheet = openedSheet();

  for (int row = 1; row <= 8; ++row) EXPECT_TRUE(filledColumns(sheet, row).isEmpty()) << row;
  const std::pair<const char*, const char*> headers[] = {
      {"A9", "Код продукта"}, {"B9", "Наименование"}, {"C9", "Цена"}, {"F9", "Ед.изм."},
      {"G9", "Наценка, %"}, {"H9", "Цена с наценкой"}, {"I9", "Столовая"}, {"K9", "Буфет"}};
  for (const auto& [a1, text] : headers) EXPECT_EQ(valueOf(sheet, a1).toString(), QString::fromUtf8(text)) << a1;
  EXPECT_EQ(filledColumns(sheet, 9), (QStringList{"A", "B", "C", "F", "G", "H", "I", "K"}));
  EXPECT_DOUBLE_EQ(sheet.value(QStringLiteral("widths")).toObject().value(QStringLiteral("B")).toDouble(), 30);
  // Printed from the header down, one page wide, the header on top of every page.
  const QJsonObject page = sheet.value(QStringLiteral("page")).toObject();
  EXPECT_EQ(page.value(QStringLiteral("printArea")).toString(), "$A$9:$L$13");
  EXPECT_EQ(page.value(QStringLiteral("printTitleRows")).toString(), "$9:$9");
  EXPECT_EQ(page.value(QStringLiteral("orientation")).toString(), "landscape");
  EXPECT_TRUE(page.value(QStringLiteral("fitToPage")).toBool());
  EXPECT_TRUE(cellOf(sheet, "K9").value(QStringLiteral("bold")).toBool());

  // Rows by product code, then by the order the prices were entered.
  struct Row {
    int code;
    const char* name;  // "" for the Null name
    double price;
    const char* unit;
    std::optional<double> nac, point1, point2;
  };
  const Row rows[] = {{1, "Молоко", 80, "л", 10, 20, 15},
                      {1, "Молоко", 75.5, "кг", {}, 20, 15},
                      {2, "Сахар", 60, "кг", 5, {}, {}},
                      {3, "", 12.3456, "г", 0, {}, {}}};
  int r = 10;
  for (const Row& want : rows) {
    SCOPED_TRACE(r);
    const auto at = [&](const char* column) { return QString::fromLatin1(column) + QString::number(r); };
    EXPECT_EQ(valueOf(sheet, at("A")).toDouble(), want.code);
    EXPECT_EQ(cellOf(sheet, at("A")).value(QStringLiteral("type")).toString(), "n");
    EXPECT_EQ(valueOf(sheet, at("B")).toString(), QString::fromUtf8(want.name));
    if (!*want.name) {
      EXPECT_TRUE(valueOf(sheet, at("B")).isNull());
    }
    EXPECT_DOUBLE_EQ(valueOf(sheet, at("C")).toDouble(), want.price);
    EXPECT_EQ(valueOf(sheet, at("D")).toString(), "руб.");
    EXPECT_EQ(valueOf(sheet, at("E")).toString(), "за");
    EXPECT_EQ(valueOf(sheet, at("F")).toString(), QString::fromUtf8(want.unit));
    if (want.nac)
      EXPECT_DOUBLE_EQ(valueOf(sheet, at("G")).toDouble(), *want.nac);
    else
      EXPECT_TRUE(valueOf(sheet, at("G")).isNull());
    EXPECT_EQ(valueOf(sheet, at("H")).toString(), QStringLiteral("=C%1*(100+G%1)/100").arg(r));
    const double withNac = want.price * (100 + want.nac.value_or(0)) / 100;
    EXPECT_NEAR(cellOf(sheet, at("H")).value(QStringLiteral("cached")).toDouble(), withNac, 1e-9);
    for (const char* c : {"C", "G", "H", "I", "J", "K", "L"})
      EXPECT_EQ(cellOf(sheet, at(c)).value(QStringLiteral("format")).toString(), "0.000") << c;

    // Sale point 1 in I-J, sale point 2 in K-L: the markup and the price after it.
    if (want.point1) {
      EXPECT_DOUBLE_EQ(valueOf(sheet, at("I")).toDouble(), *want.point1);
      EXPECT_EQ(valueOf(sheet, at("J")).toString(), QStringLiteral("=H%1*(100+I%1)/100").arg(r));
      EXPECT_NEAR(cellOf(sheet, at("J")).value(QStringLiteral("cached")).toDouble(), withNac * (100 + *want.point1) / 100,
                  1e-9);
      EXPECT_EQ(valueOf(sheet, at("L")).toString(), QStringLiteral("=H%1*(100+K%1)/100").arg(r));
      EXPECT_NEAR(cellOf(sheet, at("L")).value(QStringLiteral("cached")).toDouble(), withNac * (100 + *want.point2) / 100,
                  1e-9);
    }
    ++r;
  }
  EXPECT_EQ(filledColumns(sheet, 10), (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}));
  // Product 2's markup at point 2 has no percent: the formula alone, the price with markup.
  EXPECT_EQ(filledColumns(sheet, 12), (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "L"}));
  EXPECT_NEAR(cellOf(sheet, "L12").value(QStringLiteral("cached")).toDouble(), 63, 1e-9);
  EXPECT_EQ(filledColumns(sheet, 13), (QStringList{"A", "C", "D", "E", "F", "G", "H"}));
  EXPECT_TRUE(filledColumns(sheet, 14).isEmpty());
}

// The names of the rows reach the status line about every 50 ms by the clock, however many rows
// that is, and the last name always; the workbook is the same whatever was shown.
TEST_F(PriceSheetTest, TheStatusLineShowsANameAboutEvery50MsAndAlwaysTheLast) {
  struct Case {
    qint64 msPerRow;  // how far the clock moves while a row is written
    QStringList names;
  };
  const Case cases[] = {
      {0, {"Молоко", ""}},
      {20, {"Молоко", ""}},  // the fourth row is the first 50 ms after the first
      {30, {"Молоко", "Сахар", ""}},
      {50, {"Молоко", "Молоко", "Сахар", ""}},
  };
  makeBases(QString::fromUtf8(kUnits) + kPoints + kPrices + kMarkupRows);
  QJsonObject first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msPerRow);
    mess_testing::setClock([&] {
      const qint64 now = clock;
      clock += c.msPerRow;
      return now;
    });
    status.clear();
    opened.clear();
    Show_All_Prod_White_Price();
    EXPECT_EQ(status, (QStringList{kStart} + c.names + QStringList{kMarkups, kDone}));
    const QJsonObject sheet = openedSheet();
    if (first.isEmpty()) first = sheet;
    EXPECT_EQ(sheet, first);
  }
}

TEST_F(PriceSheetTest, QueriesOfOtherWindowsWhileTheSheetIsWrittenChangeNoRow) {
  makeBases(QString::fromUtf8(kUnits) + kPoints + kPrices + kMarkupRows);
  // Each status line lets window events run: another window queries the costing base meanwhile
  // and leaves another connection current.
  app_state::setStatusSink([this](const QString& text) {
    // Replaces the fixture's sink, so it has to keep recording the text itself.
    status << text;
    DB_Select(QString::fromLatin1(Conn_Calc));
    // ASSERT leaves only this lambda, not the test; the command would carry on after a failure
    // here.
    ASSERT_TRUE(DB_Query(QStringLiteral("SELECT * FROM dt103 WHERE ID = 2")));
    DB_Select(QString::fromLatin1(Conn_Prod));
  });
  Show_All_Prod_White_Price();
  EXPECT_TRUE(dlg::testing::shown().empty());
  const QJsonObject sheet = openedSheet();
  EXPECT_EQ(valueOf(sheet, "K9").toString(), "Буфет");
  EXPECT_EQ(valueOf(sheet, "I9").toString(), "Столовая");
  // A row lost to the other window's query would leave fewer than four filled rows; a repeated one
  // would fill row 14.
  for (int row = 10; row <= 13; ++row) EXPECT_FALSE(filledColumns(sheet, row).isEmpty()) << row;
  // Row 11 is the second supplier of product 1: the markup belongs to the product and point, so
  // both supplier rows carry it.
  EXPECT_DOUBLE_EQ(valueOf(sheet, "K11").toDouble(), 15);
  EXPECT_TRUE(filledColumns(sheet, 14).isEmpty());
}

TEST_F(PriceSheetTest, SalePointColumnsFollowTheSalePointsThereAre) {
  struct Case {
    const char* what;
    QString calcSql;
    QStringList header;
    QStringList firstRow;
  };
  // The first case keeps the markup rows but has no sale points, so those markups have no column
  // to go to. The second has the columns but nothing to put in them.
  const Case cases[] = {
      {"no sale points", QString::fromUtf8(kUnits) + kPrices + kMarkupRows, {"A", "B", "C", "F", "G", "H"},
       {"A", "B", "C", "D", "E", "F", "G", "H"}},
      {"sale points without markups", QString::fromUtf8(kUnits) + kPoints + kPrices,
       {"A", "B", "C", "F", "G", "H", "I", "K"}, {"A", "B", "C", "D", "E", "F", "G", "H"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeBases(c.calcSql);
    // openedSheet() expects exactly one opened file, so the path of the case before has to go.
    opened.clear();
    Show_All_Prod_White_Price();
    EXPECT_TRUE(dlg::testing::shown().empty());
    const QJsonObject sheet = openedSheet();
    EXPECT_EQ(filledColumns(sheet, 9), c.header);
    EXPECT_EQ(filledColumns(sheet, 10), c.firstRow);
    // Row 12 is product 2, whose markup without a percent would put a formula in L if its sale
    // point existed.
    EXPECT_EQ(filledColumns(sheet, 12), c.firstRow);
    // The two columns of each sale point are formatted even while they stay empty.
    const QJsonObject formats = sheet.value(QStringLiteral("columnFormats")).toObject();
    for (const char* column : {"I", "J", "K", "L"})
      EXPECT_EQ(formats.value(column).toString(), c.header.contains("I") ? "0.000" : "") << column;
    EXPECT_EQ(status.back(), kDone);
    DB_Reset();
  }
}

// A sale point without a name: its columns keep their place and the name before it is not
// centred over them, so its markups never read as the previous point's.
TEST_F(PriceSheetTest, AnUnnamedSalePointKeepsItsOwnColumns) {
  // Covers a Null name and an empty one; the three points take I-J, K-L and M-N.
  makeBases(QString::fromUtf8(kUnits) + kPrices +
            "INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая'), (2, NULL), (3, '');"
            "INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (1, 2, 40), (1, 3, 50);");
  Show_All_Prod_White_Price();
  EXPECT_TRUE(dlg::testing::shown().empty());
  const QJsonObject sheet = openedSheet();
  EXPECT_EQ(valueOf(sheet, "I9").toString(), "Столовая");
  const auto halign = [&](const char* a1) { return cellOf(sheet, a1).value(QStringLiteral("halign")).toString(); };
  // centerContinuous spreads a text over the following blank cells that have the same alignment.
  // It is right for the point's own pair, but the blank K9 to N9 must be plain "center" or
  // "Столовая" would run across them.
  EXPECT_EQ(halign("I9"), "centerContinuous");
  EXPECT_EQ(halign("J9"), "centerContinuous");
  for (const char* a1 : {"K9", "L9", "M9", "N9"}) EXPECT_EQ(halign(a1), "center") << a1;
  // The markups stay with their points: 40 for point 2 in K, 50 for point 3 in M.
  EXPECT_DOUBLE_EQ(valueOf(sheet, "K10").toDouble(), 40);
  EXPECT_DOUBLE_EQ(valueOf(sheet, "M10").toDouble(), 50);
}

TEST_F(PriceSheetTest, WithNoPriceRowNoWorkbookIsMadeAndTheUserIsTold) {
  const QString cases[] = {
      QString::fromUtf8(kUnits) + kPoints,  // an empty price table
      // only rows whose product or unit is missing, and markups
      QString::fromUtf8(kUnits) + kPoints +
          "INSERT INTO dt102 (KodProd, ID_Sel, Price, EdI) VALUES (5, 1, 10, 99), (77, 1, 10, 2);" + kMarkupRows,
  };
  for (const QString& sql : cases) {
    makeBases(sql);
    // Both cases share one fixture, so the status lines of the first must not be counted in the
    // second.
    status.clear();
    dlg::testing::queueAnswer(dlg::Answer::Ok);
    Show_All_Prod_White_Price();
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    const dlg::Shown& box = dlg::testing::shown().front();
    EXPECT_EQ(box.text, "Не удалось составить таблицу!");
    EXPECT_EQ(box.title, "Калькуляция");
    EXPECT_EQ(box.buttons, dlg::Buttons::Ok);
    EXPECT_EQ(box.icon, dlg::Icon::None);
    // The check for price rows comes before any output: no workbook is started, saved or opened.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(outputFiles().isEmpty());
    EXPECT_EQ(Excel_App, nullptr);
    // kMarkups is absent because the command stops before the markup stage, yet it still reports
    // its end.
    EXPECT_EQ(status, (QStringList{kStart, kDone}));
    dlg::testing::clear();
    DB_Reset();
  }
}

TEST_F(PriceSheetTest, AFolderAndTableNamesWithQuotesBracketsAndSemicolonsWork) {
  const QString folder = testing_env::newSubDir(QStringLiteral("цены 'опт'] ; drop"));
  // Does by hand what the fixture's makeBases does, because the tables must be renamed after the
  // files are made and before they are connected.
  db_fixture::makeBases(folder, QString::fromUtf8(kUnits) + kPoints + kPrices + kMarkupRows,
                        QString::fromUtf8(kProducts));
  // Within a quoted SQL name a doubled quote stands for one, so the second table is really called
  // ед"изм, the value given to EDI_Table below.
  db_fixture::execSql(QDir(folder).filePath(QStringLiteral("DB/db101.mdb")),
                      QStringLiteral("ALTER TABLE dt102 RENAME TO \"це'ны]; x\";"
                                     "ALTER TABLE dt105 RENAME TO \"ед\"\"изм\";"));
  Price_Table = QStringLiteral("це'ны]; x");
  EDI_Table = QStringLiteral("ед\"изм");
  db_fixture::connectAll();
  Attach_Prod_Base();
  Show_All_Prod_White_Price();
  EXPECT_TRUE(dlg::testing::shown().empty());
  const QJsonObject sheet = openedSheet();
  EXPECT_EQ(valueOf(sheet, "B10").toString(), "Молоко");
  EXPECT_DOUBLE_EQ(valueOf(sheet, "I11").toDouble(), 20);
  // The row with the Null name comes through the renamed tables unchanged, without sale point
  // cells.
  EXPECT_EQ(filledColumns(sheet, 13), (QStringList{"A", "C", "D", "E", "F", "G", "H"}));
}

TEST_F(PriceSheetTest, AFatalFailureIsReportedOnceAndTheCommandStillEnds) {
  struct Case {
    const char* what;
    std::function<void(PriceSheetTest&)> arrange;
    const char* report;  // the start of the description after the common prefix
    bool fileLeft;
  };
  const Case cases[] = {
      {"the workbook cannot be made", [](PriceSheetTest&) { excel_testing::failNextStarts(2); },
       "Не удалось начать работу с книгами", false},
      {"the file cannot be written",
       [](PriceSheetTest&) {
         // A file stands where the output folder should be made.
         const QString blocked = testing_env::newSubDir(QStringLiteral("blocked")) + QStringLiteral("/file");
         QFile f(blocked);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         workbook::setOutputFolder(blocked + QStringLiteral("/Велтаро"));
       },
       "Не удалось создать папку ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeBases(QString::fromUtf8(kUnits) + kPoints + kPrices);
    c.arrange(*this);
    status.clear();
    dlg::testing::queueAnswer(dlg::Answer::Ok);
    Show_All_Prod_White_Price();
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    const QStringList lines = dlg::testing::shown().front().text.split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Ошибка выполнения функции: ") + QString::fromUtf8(c.report)))
        << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1), (QStringList{"mPRods", "Show_All_Prod_White_Price", "Код: 0"}));
    EXPECT_EQ(dlg::testing::shown().front().icon, dlg::Icon::Critical);
    EXPECT_EQ(status.back(), kDone);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(outputFiles().size(), c.fileLeft ? 1 : 0);
    if (c.fileLeft) {
      EXPECT_TRUE(lines[0].contains(QDir(out).filePath(outputFiles().value(0))));
    }
    dlg::testing::clear();
    DB_Reset();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    workbook::setOutputFolder(out);
    openerResult = true;
    opened.clear();
  }
}

// No program opens the saved sheet: that is no failure. The status line names the file, after
// the end of the command, and no box is shown.
TEST_F(PriceSheetTest, ASheetThatNoProgramOpensIsToldOnTheStatusLineWithItsPath) {
  makeBases(QString::fromUtf8(kUnits) + kPoints + kPrices);
  openerResult = false;
  Show_All_Prod_White_Price();
  EXPECT_TRUE(dlg::testing::shown().empty());
  ASSERT_EQ(outputFiles().size(), 1u);
  const QString file = QDir(out).filePath(outputFiles().front());
  EXPECT_EQ(opened, QStringList{file});
  ASSERT_GE(status.size(), 2);
  EXPECT_EQ(status.mid(status.size() - 2),
            (QStringList{kDone, QStringLiteral("Ведомость сохранена в файл ") + file +
                                    QStringLiteral(", но открыть его не удалось")}));
  EXPECT_EQ(valueOf(python_check::readWithOpenpyxl(file), "B10").toString(), "Молоко");
}

TEST_F(PriceSheetTest, AFailedQueryIsReportedByTheDatabaseLayerAlone) {
  makeBases(QString::fromUtf8(kUnits) + kPoints + kPrices);
  // Set after the bases are connected, so connecting works and it is the price query that fails.
  Price_Table = QStringLiteral("нет_такой");
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  Show_All_Prod_White_Price();
  // One box in all: the command must not add its own report to that of the database layer.
  EXPECT_EQ(dlg::testing::shown().size(), 1u);
  EXPECT_TRUE(outputFiles().isEmpty());
  // The failure still ends with kDone, and the markup stage is never reached.
  EXPECT_EQ(status, (QStringList{kStart, kDone}));
}

}  // namespace
