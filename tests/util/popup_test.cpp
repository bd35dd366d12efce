/*
 * Builds popup menus from numbered items and checks the resulting QMenu without opening it. Items
 * are added first, settings may change afterwards, and BuildMenu() turns the current state into
 * actions and a style sheet. Numbers start at 1 and separators use them up too. Where a choice is
 * needed, a test chooser stands in for the user.
 */
#include "core/util/popup.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

namespace {

// A filled pixmap makes an icon that is not null, so the menu shows whether the picture was
// fetched.
QIcon picture(Qt::GlobalColor color) {
  QPixmap p(16, 16);
  p.fill(color);
  return QIcon(p);
}

TEST(Popup, ItemsKeepDataChecksPicturesAndSeparatorsInTheirNumbers) {
  QWidget owner;
  Popup p(&owner);
  p.SetImageList([](int number) { return number == 3 ? picture(Qt::red) : QIcon(); });
  EXPECT_EQ(p.AddItem({.caption = "&Добавить", .help = "", .itemData = 1, .icon = 3}), 1);
  EXPECT_EQ(p.AddItem("-"), 2);
  EXPECT_EQ(p.AddItem({.caption = "&Удалить", .itemData = 2, .checked = true, .enabled = false, .key = "Del"}), 3);
  EXPECT_EQ(p.ItemData(1), 1);
  EXPECT_EQ(p.ItemData(3), 2);
  EXPECT_TRUE(p.IsSeparator(2));
  EXPECT_EQ(p.IndexForKey("Del"), 3);
  // Added as disabled and enabled later; the menu built below must show the later state.
  p.SetEnabled(3, true);
  EXPECT_TRUE(p.Enabled(3));
  EXPECT_EQ(p.ItemData(9), 0);  // outside: nothing, no failure

  const auto menu = p.BuildMenu();
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_FALSE(actions[0]->icon().isNull());
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_TRUE(actions[2]->isChecked());
  EXPECT_TRUE(actions[2]->isEnabled());
  EXPECT_TRUE(menu->styleSheet().isEmpty());  // the platform's own look by default
}

TEST(Popup, TheStyleSettingsChangeTheLookOfTheChosenItem) {
  Popup p(nullptr);
  p.AddItem("&Список");
  p.SetOfficeXP(true);
  EXPECT_TRUE(p.BuildMenu()->styleSheet().contains("border: 1px solid"));
  p.SetOfficeXP(false);
  p.SetGradientHighlight(true);
  EXPECT_TRUE(p.BuildMenu()->styleSheet().contains("qlineargradient"));
  p.SetHeaderStyle(1);
  p.SetButtonHighlight(true);
  EXPECT_EQ(p.HeaderStyle(), 1);
  EXPECT_TRUE(p.BuildMenu()->styleSheet().contains("border: 1px solid"));
}

TEST(Popup, AScreenPointReachesTheChooserInTheOwnersCoordinates) {
  QWidget owner;
  // Placed away from the screen corner, so that screen and owner coordinates differ.
  owner.setGeometry(100, 80, 200, 200);
  owner.show();
  Popup p(&owner);
  p.AddItem("&Добавить");
  QPoint seen;
  int clicked = 0;
  p.OnClick([&](int index) { clicked = index; });
  // The number returned here becomes the result of the call and reaches the OnClick handler.
  Popup::SetTestChooser([&](const Popup&, const QPoint& at) {
    seen = at;
    return 1;
  });
  EXPECT_EQ(p.ShowPopupMenuAtScreen(owner.mapToGlobal(QPoint(7, 9))), 1);
  EXPECT_EQ(seen, QPoint(7, 9));
  EXPECT_EQ(clicked, 1);
  // The chooser is static and refers to the local `seen`, so it must be removed before the test
  // ends.
  Popup::SetTestChooser({});
}

}  // namespace
