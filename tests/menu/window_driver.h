#pragma once
// Driving the menu window in tests: its trees by mouse, its popup by the item a test picks, and
// a fixture that opens the window on the menu test bases.
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/popup.h"
#include "menu/add_dish.h"
#include "menu/frm_menu.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/user_input.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace window_driver {

// The first node, in pre-order, whose text begins with start.
inline QTreeWidgetItem* findText(QTreeWidget* tree, const QString& start) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0).startsWith(start)) return *it;
  return nullptr;
}

using user_input::typeText;

inline void click(QTreeWidget* tree, QTreeWidgetItem* node, Qt::MouseButton button = Qt::LeftButton) {
  user_input::clickNode(tree, node, button);
}

// Right-clicks the node and chooses popup item `item` (its position).
inline void popup(QTreeWidget* tree, QTreeWidgetItem* node, int item) {
  Popup::SetTestChooser([item](const Popup&, const QPoint&) { return item; });
  click(tree, node, Qt::RightButton);
  Popup::SetTestChooser({});
}

// The menu window on the menu test bases (plus recipe rows a fixture adds).
class MenuWindowTest : public ::testing::Test {
 protected:
  virtual QString extraDishSql() const { return {}; }
  void SetUp() override {
    menu_fixture::makeBases({}, extraDishSql());
    Init_Field_Names();
    Load_Menu_Names();
    Show_Products_On_Click = true;  // as start-up leaves it
    frmMenu::Reset_Run_State();
  }
  void TearDown() override {
    Popup::SetTestChooser({});
    window.reset();
    add_dish::setClock({});
    DB_Reset();
  }
  // A new window (the one before is closed).
  frmMenu& open() {
    window.reset();
    window = std::make_unique<frmMenu>();
    window->resize(900, 600);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return *window;
  }

  std::unique_ptr<frmMenu> window;
};

// Composing a menu by variant, on the date kDate, with a dish of the second base whose name
// carries both quotes.
class ComposingTest : public MenuWindowTest {
 protected:
  static inline const QDate kDate{2026, 3, 20};
  static inline const QString kPie = QStringLiteral("Пирог 'Домашний' \"Сладкий\"");

  QString extraDishSql() const override {
    const QByteArray pie = kPie.toUtf8();
    return menu_fixture::recipeRow("rec_b", pie.constData(), "100", "7", "0", "0", "bld0002", "0", "0", "Пирог",
                                   "Пирог") +
           menu_fixture::recipeRow("rec_b", pie.constData(), "60", "7", "bld0002", "102", "pro0001", "60", "50",
                                   "Говяд.", "Говядина");
  }
  frmMenu& open() {
    frmMenu& w = MenuWindowTest::open();
    w.dtpDate->setDate(kDate);
    return w;
  }
  // The dish chosen under its base, the output typed, ">" pressed, into the variant node v.
  void add(int v, const QString& base, const QString& dish, const QString& output = QString()) {
    frmMenu& w = *window;
    click(w.trvMenu, w.trvMenu->topLevelItem(v - 1));
    QTreeWidgetItem* baseNode = findText(w.trvBl, base);
    ASSERT_NE(baseNode, nullptr);
    if (baseNode->childCount() == 0) click(w.trvBl, baseNode);
    QTreeWidgetItem* dishNode = nullptr;
    for (int i = 0; i < baseNode->childCount(); ++i)
      if (baseNode->child(i)->text(0).startsWith(dish + "     [")) dishNode = baseNode->child(i);
    click(w.trvBl, dishNode);
    w.txtOut->clear();
    if (!output.isEmpty()) QTest::keyClicks(w.txtOut, output);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
  }
};

}  // namespace window_driver
