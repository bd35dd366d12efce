/*
 * Checks that windows store their place and size and get them back on reopening, and that errors
 * escaping a handler are reported. Sizes are stored in twips, 15 to a pixel, and the tests compare
 * them with pixel geometry. MdiPlacement opens a window in an MDI area, changes its frame, lets
 * the events run and reads the store, often closing and reopening in between. The normal size must
 * survive while the frame is maximised or minimised. The last two tests need no MDI area.
 */
#include "core/config/settings_store.h"
#include "core/ui/child_window.h"
#include "core/ui/handler.h"
#include "core/ui/window_placement.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "tests/support/mdi_host.h"
#include "tests/support/stored_settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QSettings>
#include <memory>

namespace {

using stored_settings::store;
using stored_settings::stored;

// A window restores its placement from its first show, as the program's windows do.
class PlacedAtShow : public QWidget {
 public:
  explicit PlacedAtShow(Window_Placement::Options options = {})
      : placement(new Window_Placement(this, QStringLiteral("Окно"), options)) {}
  Window_Placement* placement;

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    placement->Apply();
  }
};

// A child window inside a main window, placed like the program's windows: the placement is
// applied at the first show.
class MdiPlacement : public ::testing::Test {
 protected:
  QMdiSubWindow* open(Window_Placement::Options options) {
    auto* placed = new PlacedAtShow(options);
    content = placed;
    placement = placed->placement;
    sub = host.open(content);
    return sub;
  }
  // Deleting the frame deletes the content and leaves the content and placement pointers invalid
  // until the next open().
  void close() {
    delete sub;
    sub = nullptr;
    QCoreApplication::processEvents();
  }
  Mdi_Host host{QSize(1400, 1000)};
  QMdiArea* const mdi = host.mdi;
  QWidget* content = nullptr;
  Window_Placement* placement = nullptr;
  QMdiSubWindow* sub = nullptr;
};

TEST_F(MdiPlacement, DefaultsAndStoredSizesInTwips) {
  open({});
  // With nothing stored, 5655 / 15 gives 377 and 4755 / 15 gives 317.
  EXPECT_EQ(sub->geometry(), QRect(0, 0, 377, 317));  // 5655 x 4755 twips
  sub->setGeometry(30, 20, 600, 500);
  QCoreApplication::processEvents();
  // 600 pixels times 15 are 9000 twips, and 500, 30 and 20 pixels give 7500, 450 and 300 in the
  // same way.
  EXPECT_EQ(stored("Окно", "Width"), "9000");
  EXPECT_EQ(stored("Окно", "Height"), "7500");
  EXPECT_EQ(stored("Окно", "Left"), "450");
  EXPECT_EQ(stored("Окно", "Top"), "300");
  EXPECT_EQ(stored("Окно", "WindowState"), "");  // only windows that keep their state write it
  close();
  open({});
  EXPECT_EQ(sub->geometry(), QRect(30, 20, 600, 500));
}

TEST_F(MdiPlacement, MaximisedOrMinimisedThenReopenedAndRestoredKeepsTheNormalSize) {
  const Window_Placement::Options menuLike{.writesState = true, .readsState = true};
  for (const bool minimise : {false, true}) {
    SCOPED_TRACE(minimise ? "minimised" : "maximised");
    settings::open()->clear();
    open(menuLike);
    sub->setGeometry(40, 30, 700, 450);
    QCoreApplication::processEvents();
    if (minimise)
      sub->showMinimized();
    else
      sub->showMaximized();
    QCoreApplication::processEvents();
    // The stored state is 0 for normal, 1 for minimised and 2 for maximised.
    EXPECT_EQ(stored("Окно", "WindowState"), minimise ? "1" : "2");
    // The size stored is still that of the normal window, 700 x 450 pixels. Storing the maximised
    // frame instead would lose the size to return to.
    EXPECT_EQ(stored("Окно", "Width"), "10500");
    EXPECT_EQ(stored("Окно", "Height"), "6750");
    close();

    open(menuLike);  // a stored state other than "0" opens maximised
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_GT(content->width(), 1000) << "the content fills the maximised frame";
    sub->showNormal();
    QCoreApplication::processEvents();
    // The old geometry comes from the store, because the window of the first half was deleted by
    // close().
    EXPECT_EQ(sub->geometry(), QRect(40, 30, 700, 450));
    EXPECT_EQ(stored("Окно", "WindowState"), "0");
    close();
  }
}

TEST_F(MdiPlacement, AWindowOpenedWhileAnotherIsMaximisedComesMaximisedAndKeepsItsNormalSize) {
  // The stored size is 700 x 450 pixels and no state is stored, so the maximised opening comes
  // from the other window alone.
  store("Окно", "Height", "6750");
  store("Окно", "Width", "10500");
  auto* other = mdi->addSubWindow(new QWidget);
  other->show();
  other->showMaximized();
  QCoreApplication::processEvents();
  open({.writesState = true, .readsState = true});
  QCoreApplication::processEvents();
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_GT(content->width(), 1000) << "the content fills the maximised frame";
  // Being maximised at opening must not overwrite the stored width.
  EXPECT_EQ(stored("Окно", "Width"), "10500");
  sub->showNormal();
  QCoreApplication::processEvents();
  EXPECT_EQ(sub->size(), QSize(700, 450));
}

TEST_F(MdiPlacement, AWindowOfDesignSizeOpenedWhileAnotherIsMaximisedKeepsThatSize) {
  auto* other = mdi->addSubWindow(new QWidget);
  other->show();
  other->showMaximized();
  QCoreApplication::processEvents();
  content = new QWidget;
  // The size is given in twips: 4680 / 15 is 312 and 3195 / 15 is 213. This window has no
  // placement, so the size has to outlast the maximised opening without help from the store.
  ui::Design_Size(content, 4680, 3195);
  sub = host.open(content);
  EXPECT_GT(content->width(), 1000) << "the content fills the maximised frame";
  sub->showNormal();
  QCoreApplication::processEvents();
  EXPECT_EQ(sub->size(), QSize(312, 213));
}

TEST_F(MdiPlacement, NothingIsStoredWhileFormLoadingIsSetOrBeforeTheWindowIsPlaced) {
  // A plain widget is used here because PlacedAtShow would call Apply at the show, and the test
  // needs the moment before that.
  content = new QWidget;
  placement = new Window_Placement(content, QStringLiteral("Окно"), {.writesState = true});
  sub = mdi->addSubWindow(content);
  sub->show();
  placement->Save();  // not applied yet
  EXPECT_EQ(stored("Окно", "Width"), "");
  placement->Apply();
  // The flag is shared by the whole program. It has to be cleared again before the test ends, or
  // later tests would store nothing.
  Form_Loading = true;
  sub->setGeometry(0, 0, 500, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(stored("Окно", "Width"), "");
  Form_Loading = false;
  // The width differs from the 500 set above, since setting an unchanged geometry would bring no
  // resize event. 510 pixels are 7650 twips.
  sub->setGeometry(0, 0, 510, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(stored("Окно", "Width"), "7650");
}

TEST_F(MdiPlacement, TheRestoreAtTheFirstShowStoresNothing) {
  auto* window = new PlacedAtShow;
  sub = host.open(window);
  EXPECT_EQ(sub->geometry(), QRect(0, 0, 377, 317));
  EXPECT_TRUE(settings::open()->allKeys().isEmpty());
  // The first change after the restore is stored as usual, 400 pixels as 6000 twips.
  sub->setGeometry(0, 0, 400, 317);
  QCoreApplication::processEvents();
  EXPECT_EQ(stored("Окно", "Width"), "6000");
}

TEST(WindowPlacement, ValuesThatAreNotNumbersGiveTheDefaults) {
  store("Окно", "Height", "abc");
  // "1e400" is written like a number but is too large for a double, so it counts as unreadable
  // just as "abc" does.
  store("Окно", "Width", "1e400");
  // There is no MDI frame here, so the placement sizes the widget itself.
  auto content = std::make_unique<QWidget>();
  auto* placement = new Window_Placement(content.get(), QStringLiteral("Окно"), {});
  content->show();
  placement->Apply();
  EXPECT_EQ(content->size(), QSize(377, 317));
}

TEST(HandlerBoundary, ReportsWhatEscapesWithModuleAndProcedure) {
  // One answer is queued for each of the two messages that the calls below show.
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  dlg::testing::queueAnswer(dlg::Answer::Ok);
  // guarded must catch the exception itself, or it would leave the test before the second call.
  ui::guarded(QStringLiteral("frmX"), QStringLiteral("cmd_Click"), [] { throw VtError(QStringLiteral("Сбой"), 7); });
  ui::guarded(QStringLiteral("frmX"), QStringLiteral("cmd_Click"), [] { throw std::runtime_error("boom"); });
  ASSERT_EQ(dlg::testing::shown().size(), 2u);
  EXPECT_EQ(dlg::testing::shown()[0].text, "Сбой\rfrmX\rcmd_Click\rКод: 7");
  // An ordinary C++ exception carries no code, so the report gives 0 where VtError gave its 7.
  EXPECT_EQ(dlg::testing::shown()[1].text, "boom\rfrmX\rcmd_Click\rКод: 0");
}

}  // namespace
