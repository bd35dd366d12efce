// The exports from the menu window's popup, on a dish added by the window's own logic from the
// demo bases: the register numbers and dates it wrote come back on the card.
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/popup.h"
#include "core/workbook/workbook.h"
#include "menu/add_dish.h"
#include "menu/frm_menu.h"
#include "menu/node_keys.h"
#include "tests/export/export_fixture.h"
#include "tests/support/db_fixture.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QTest>

namespace {

class WindowExportTest : public ExportTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it provides dir, where the demo databases are created;
    // they have to exist before connectAll() opens them.
    ExportTest::SetUp();
    db_fixture::makeDemoBases(dir);
    Templates_Folder = QStringLiteral("Шаблоны");
    db_fixture::connectAll();
    Init_Field_Names();
    Load_Menu_Names();
    // The fixed clock makes the costing date known: it comes back from the card as 07, марта and
    // 07.03.2024.
    add_dish::setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(10, 15, 0)); });
  }
  void TearDown() override {
    // The chooser left by choose() refers to locals of a finished call, so it is dropped first.
    // The window then goes before the databases are reset, and the base class cleans up last.
    Popup::SetTestChooser({});
    window.reset();
    add_dish::setClock({});
    DB_Reset();
    ExportTest::TearDown();
  }
  frmMenu& open() {
    window = std::make_unique<frmMenu>();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }
  // Right-clicks the node of the menu tree and picks a popup item, checking it is enabled.
  void choose(const QString& nodeKey, int item) {
    frmMenu& w = *window;
    QTreeWidgetItem* node = Find_Node(w.trvMenu, nodeKey);
    ASSERT_NE(node, nullptr) << nodeKey.toStdString();
    w.trvMenu->setCurrentItem(node);
    // Stays false if the popup never asks the chooser, so the final check catches a menu that did
    // not open as well as a disabled item.
    bool enabled = false;
    Popup::SetTestChooser([&](const Popup& p, const QPoint&) {
      enabled = p.Enabled(item);
      return item;
    });
    w.Menu_Mouse(Qt::RightButton, QPoint(5, 5));
    EXPECT_TRUE(enabled) << item;
  }
  std::unique_ptr<frmMenu> window;
};

TEST_F(WindowExportTest, CardAndMenuOfADishAddedByTheWindow) {
  frmMenu& w = open();
  // The menu date differs from the clock's 7 March, so a mix-up of the menu date and the costing
  // date would show.
  w.dtpDate->setDate(QDate(2024, 3, 20));
  QString output = QStringLiteral("150/50");
  // The last arguments are variant 1, sale point 1 and registration on, which supplies the numbers
  // and dates checked on the card. The output is passed as a variable because the call can replace
  // it.
  ASSERT_TRUE(Add_Bludo_To_Menu(w.model(), QStringLiteral("Борщ с капустой и картофелем"), QStringLiteral("bl_osn"),
                                output, 1, 1, true));
  // The dish went straight into the model, so the tree has to be rebuilt before choose() can find
  // its node.
  w.Generate_Tree_Menu();
  const auto lines = w.model().Dish_Instances(1);
  ASSERT_GT(lines->Count(), 0);

  choose(QStringLiteral("blu00010001"), 8);  // "&Экспорт калькуляции" > "&Excel"
  ASSERT_EQ(opened().size(), 1);
  const auto wb = readBack(opened()[0]);
  EXPECT_EQ(wb->cell("F4").text(), QStringLiteral("Борщ с капустой и картофелем"));
  EXPECT_EQ(wb->cell("L3").text(), QStringLiteral("1/1"));
  EXPECT_EQ(wb->cell("C5").text(), QStringLiteral("07"));
  EXPECT_EQ(wb->cell("E5").text(), QStringLiteral("марта"));
  EXPECT_EQ(wb->cell("L5").text(), QStringLiteral("07.03.2024"));
  EXPECT_EQ(wb->cell("M4").text(), w.model().Ration(1)->Item(1)->clsProds()->ID_Price);
  double cost = 0;
  for (int j = 1; j <= lines->Count(); ++j) {
    const auto line = lines->Item(j)->clsProds();
    // Lines start in row 8, and the card shows masses and costs multiplied by 100: a gross mass of
    // 0.1 reads 10.
    EXPECT_EQ(wb->cell(7 + j, 2).text(), line->FullName);
    EXPECT_DOUBLE_EQ(wb->cell(7 + j, 9).number(), line->Brutto * 100);
    EXPECT_DOUBLE_EQ(wb->cell(7 + j, 12).number(), line->En * 100);
    cost = cost + line->En;
  }
  // The total stands in the row after the last line: three lines fill rows 8 to 10 and put it in
  // row 11.
  EXPECT_DOUBLE_EQ(wb->cell(8 + lines->Count(), 12).number(), cost * 100);

  // Looked up by key, so this choice does not depend on the item's place in the popup. The list of
  // opened files keeps growing, so each export is read at the next index.
  choose(QStringLiteral("blu00010001"), w.cPMenu().IndexForKey(QStringLiteral("SelMenuEx")));
  ASSERT_EQ(opened().size(), 2);
  const auto menuBook = readBack(opened()[1]);
  EXPECT_EQ(menuBook->cell("A5").text(), QStringLiteral("20.03.2024"));
  EXPECT_EQ(menuBook->cell("B10").text(), QStringLiteral("Основные блюда"));
  EXPECT_EQ(menuBook->cell("B11").text(), QStringLiteral("Борщ с капустой и картофелем"));
  EXPECT_EQ(menuBook->cell("I11").text(), QStringLiteral("150/50"));

  choose(QStringLiteral("mmn0001"), 11);  // "Экспорт &всей калькуляции" > "&Excel"
  ASSERT_EQ(opened().size(), 3);
  // M4 held the dish code on the single card; the costing of a whole variant leaves it empty.
  EXPECT_TRUE(readBack(opened()[2])->cell("M4").isEmpty());

  choose(QStringLiteral("mmn0001"), 3);  // "&Экспорт меню" > "&Excel"
  EXPECT_EQ(opened().size(), 4);
  EXPECT_TRUE(QFileInfo(opened()[3]).fileName().startsWith(QStringLiteral("Меню ")));
}

}  // namespace
