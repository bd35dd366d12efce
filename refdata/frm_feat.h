#pragma once
// The settings window: the settings of costing, the costing card and the menu export. It has no
// OK button: every change is stored at once, each from the control that changed.
#include "refdata/feat_settings.h"

#include <QWidget>
#include <QString>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class frmFeat : public QWidget {
 public:
  frmFeat();
  ~frmFeat() override;

  QCheckBox* chkBrutto = nullptr;
  QGroupBox* fraCalc = nullptr;
  QPlainTextEdit* summ100bl = nullptr;
  QPlainTextEdit* sale1bl = nullptr;
  QPlainTextEdit* out = nullptr;
  QPlainTextEdit* ZavTit = nullptr;
  QPlainTextEdit* EconTit = nullptr;
  QPlainTextEdit* DirTit = nullptr;
  QLineEdit* GlobalNac = nullptr;
  QWidget* UpDown1 = nullptr;  // the spin button: its two arrows step GlobalNac
  QToolButton* UpDown1Up = nullptr;
  QToolButton* UpDown1Down = nullptr;
  QCheckBox* chkReCalc = nullptr;
  QComboBox* cEDI = nullptr;
  QLineEdit* tOrgName = nullptr;
  QLineEdit* txtName_Pop = nullptr;
  QCheckBox* cNDS = nullptr;
  QLineEdit* dNDS = nullptr;
  QLabel* lPRoc = nullptr;
  QCheckBox* bShowRUB = nullptr;
  QCheckBox* bShowGroupMenu = nullptr;
  QCheckBox* bShowHSMenu = nullptr;

  // The unit ID read from Calc\lCodeReCalc when chkReCalc was last switched on (the list's Tag).
  int32_t cEDI_Tag() const { return ediTag_; }

  // Reads the check boxes of activation again (run at every activation of the window).
  void Form_Activate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void wire();
  void Form_Load();
  void chkReCalc_Click();
  void cNDS_Click();
  void cEDI_Click(int index);
  void Show_EDI(bool selectStored);
  void UpDown1_Change(int delta);
  // The message for a number the box refuses, or nothing (limits::markupError, vatError).
  using Number_Limit = std::optional<QString> (*)(double);
  void Number_Edited(QLineEdit* box, const Feat_Setting& setting, Number_Limit limit);
  void Number_Validate(QLineEdit* box, const Feat_Setting& setting, bool reportNonNumber);
  template <typename Fn>
  void guarded(const char* procedure, Fn&& fn);

  bool loading_ = false;
  int32_t ediTag_ = 0;
};
