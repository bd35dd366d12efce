#pragma once
// The about box: the program's version and build, and the credits scrolling upwards without end
// between its top and bottom panels.
#include <QDialog>
#include <QIcon>
#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

struct About_Info {
  int major = 0, minor = 0, revision = 0;
  int32_t build = 0;
  QIcon icon;
};

// "Версия 1.0.7": each part in plain decimal.
QString About_Version_Text(int major, int minor, int revision);
// "Сборка 1001".
QString About_Build_Text(int32_t build);

// Where the credits strip stands, in whole twips of the box: it starts at the top of the bottom
// panel, rises 5 twips a tick and, once its bottom edge has reached the bottom of the top panel,
// starts again from the bottom panel. Every size is a multiple of the step, so the bottom edge
// meets the panel exactly.
struct Credits_Scroll {
  static constexpr int kBottomPanelTop = 2640;
  static constexpr int kTopPanelBottom = 1200;  // top 0 + height 1200
  static constexpr int kStripHeight = 2535;     // the design height of the strip
  static constexpr int kStep = 5;
  int top = kBottomPanelTop;
  int height = kStripHeight;
  void Tick() {
    if (top + height <= kTopPanelBottom) top = kBottomPanelTop;
    top -= kStep;
  }
};

class frmAbout2 : public QDialog {
 public:
  explicit frmAbout2(const About_Info& info);

  // A tick takes about as long as the original's timer gave: it was set to 1 ms and the platform
  // ran it at its clock of about 15 ms.
  static constexpr int kTickMs = 15;

  QWidget* lblTop = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblSbor = nullptr;
  QWidget* lblBottom = nullptr;
  QWidget* lblText = nullptr;  // the credits strip
  QLabel* lblMain = nullptr;
  QPushButton* cmdOK = nullptr;
  QTimer* timText = nullptr;

  const Credits_Scroll& scroll() const { return scroll_; }
  void timText_Timer();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void placeStrip();

  Credits_Scroll scroll_;
  bool centred_ = false;
};
