// The about box: its texts, the credits' tick model and the box itself, opened as the main menu
// opens it.
#include "core/shell/start_up.h"
#include "core/shell/window_registry.h"
#include "core/util/helpers.h"
#include "refdata/frm_about2.h"
#include "tests/refdata/refdata_fixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using refdata_test::WindowTest;

TEST(AboutTexts, VersionPartsAndBuildInPlainDecimal) {
  struct Case {
    int major, minor, revision;
    const char* text;
  };
  for (const Case& c : {Case{1, 0, 7, "Версия 1.0.7"}, Case{2, 10, 0, "Версия 2.10.0"}, Case{0, 0, 0, "Версия 0.0.0"},
                        Case{3, 1, 1024, "Версия 3.1.1024"}})
    EXPECT_EQ(About_Version_Text(c.major, c.minor, c.revision), QString::fromUtf8(c.text));
  EXPECT_EQ(About_Build_Text(1001), "Сборка 1001");
  EXPECT_EQ(About_Build_Text(7), "Сборка 7");
}

TEST(CreditsScroll, WrapsEvery795TicksWithoutEnd) {
  Credits_Scroll s;
  EXPECT_EQ(s.top, 2640);
  s.Tick();
  EXPECT_EQ(s.top, 2635);
  for (int i = 1; i < 795; ++i) s.Tick();
  EXPECT_EQ(s.top, -1335);  // its bottom edge at the bottom of the top panel
  EXPECT_EQ(s.top + s.height, 1200);
  s.Tick();
  EXPECT_EQ(s.top, 2635);
  // Every later round is the same 795 ticks.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 795; ++i) s.Tick();
    ASSERT_EQ(s.top, 2635) << round;
  }
}

TEST(CreditsScroll, ATallerStripWrapsWhenItsBottomMeetsThePanel) {
  Credits_Scroll s;
  s.height = 3000;
  int ticks = 0;
  while (s.top + s.height > 1200) {
    s.Tick();
    ++ticks;
    ASSERT_LT(ticks, 10000);
  }
  EXPECT_EQ(ticks, (2640 + 3000 - 1200) / 5);
  s.Tick();
  EXPECT_EQ(s.top, 2635);
}

class AboutBox : public WindowTest {};

TEST_F(AboutBox, OpensOnItsOwnScrollsAndWraps) {
  frmAbout2& w = open<frmAbout2>("frmAbout2");
  EXPECT_EQ(w.windowTitle(), "О программе");
  EXPECT_TRUE(w.isWindow());
  EXPECT_TRUE(mdi->subWindowList().isEmpty());
  EXPECT_EQ(w.parentWidget(), &main);  // so it has no task-bar entry of its own
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_TRUE(w.lblVersion->text().startsWith("Версия "));
  EXPECT_EQ(w.lblSbor->text(), "Сборка " + QString::number(Build_Number));
  EXPECT_EQ(w.cmdOK->text(), "OK");
  EXPECT_TRUE(w.cmdOK->isDefault());

  // The strip starts at the bottom panel and the timer runs at about 15 ms.
  EXPECT_EQ(w.timText->interval(), 15);
  EXPECT_TRUE(w.timText->isActive());
  EXPECT_EQ(w.lblText->y(), Twips_To_Px(2640));
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.scroll().top <= 2640 - 50; }, 2000));
  EXPECT_LT(w.lblText->y(), Twips_To_Px(2640));

  // Driven tick by tick from where it stands, it comes back after the full round.
  w.timText->stop();
  while (w.scroll().top != 2635) w.timText_Timer();
  for (int i = 0; i < 794; ++i) w.timText_Timer();
  EXPECT_EQ(w.scroll().top + w.scroll().height, 1200);
  EXPECT_EQ(w.lblText->y(), Twips_To_Px(-1335));
  w.timText_Timer();
  EXPECT_EQ(w.scroll().top, 2635);

  // The panels stand in front of the strip.
  EXPECT_GT(w.children().indexOf(w.lblTop), w.children().indexOf(w.lblText));
  EXPECT_GT(w.children().indexOf(w.lblBottom), w.children().indexOf(w.lblText));
}

TEST_F(AboutBox, OneInstanceAndOkEnterAndEscCloseIt) {
  frmAbout2& first = open<frmAbout2>("frmAbout2");
  first.timText->stop();
  for (int i = 0; i < 30; ++i) first.timText_Timer();
  // A second choice shows the same box, its credits where they were.
  EXPECT_EQ(&open<frmAbout2>("frmAbout2"), &first);
  EXPECT_EQ(first.scroll().top, 2640 - 150);

  struct Case {
    const char* how;
    std::function<void(frmAbout2&)> press;
  };
  const Case cases[] = {
      {"OK", [](frmAbout2& w) { QTest::mouseClick(w.cmdOK, Qt::LeftButton); }},
      {"Enter", [](frmAbout2& w) { QTest::keyClick(&w, Qt::Key_Return); }},
      {"Esc", [](frmAbout2& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    QPointer<frmAbout2> w = &open<frmAbout2>("frmAbout2");
    c.press(*w);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 2000));
    EXPECT_EQ(shell::openInstance("frmAbout2"), nullptr);
    // Opened again, it starts afresh from the bottom panel.
    frmAbout2& again = open<frmAbout2>("frmAbout2");
    EXPECT_LE(again.scroll().top, 2640);
    EXPECT_GT(again.scroll().top, 2640 - 200);
    shell::closeAllWindows();
  }
}

}  // namespace
