// Number entry fields as a kitchen types into them: keys, the paste keys, the context menu's
// paste and a spin box's field, each with the one rule.
#include "core/ui/num_key_filter.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

class NumKeyFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    output = new QLineEdit(&window);
    amount = new QLineEdit(&window);
    spin = new QDoubleSpinBox(&window);
    for (QWidget* w : {static_cast<QWidget*>(output), static_cast<QWidget*>(amount), static_cast<QWidget*>(spin)})
      layout->addWidget(w);
    ui::installNumKeyFilter(output, true);
    ui::installNumKeyFilter(amount, false);
    window.show();
  }
  QWidget window;
  QLineEdit* output = nullptr;
  QLineEdit* amount = nullptr;
  QDoubleSpinBox* spin = nullptr;
};

TEST_F(NumKeyFilter, APointIsTheCommaTypedOrPastedAndAnythingElseOutsideTheSetStaysOut) {
  struct Case {
    bool slashes;
    const char* typed;
    const char* clipboard;  // pasted at the end after typing
    const char* text;
  };
  const Case cases[] = {
      {true, "150.5", "", "150,5"},
      {true, "1a5б0/5\\0", "", "150/5\\0"},
      {false, "1/2\\.", "", "12,"},
      {true, "150", ".5/50", "150,5/50"},
      {false, "1", " 234.5\n", "1234,5"},      // blanks and a line break from a sheet's cell go
      {true, "1", "12 руб./кг", "1"},           // letters: nothing is pasted, not "12./"
      {false, "1", "1/2", "1"},
  };
  for (const bool byKeys : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(byKeys ? "paste keys " : "context menu ") + c.typed + " " + c.clipboard);
      QLineEdit* field = c.slashes ? output : amount;
      field->clear();
      user_input::typeText(field, QString::fromUtf8(c.typed));
      QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
      if (byKeys)
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      else
        field->paste();
      EXPECT_EQ(field->text().toStdString(), c.text);
    }
  }
}

// A spin box receives the keys of its own field, and its own check of the text stays.
TEST_F(NumKeyFilter, ASpinBoxFieldTakesThePointAsItsDecimalComma) {
  spin->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  spin->setRange(0, 1000);
  auto* field = spin->findChild<QLineEdit*>();  // a spin box gives its field to subclasses only
  ASSERT_NE(field, nullptr);
  ui::installNumKeyFilter(field, false);
  spin->setFocus();
  field->selectAll();
  user_input::typeText(spin, QStringLiteral("12a.5"));
  EXPECT_EQ(field->text(), "12,5");
  EXPECT_DOUBLE_EQ(spin->value(), 12.5);
  user_input::typeText(spin, QStringLiteral("9999"));  // the spin box's range still holds
  EXPECT_LE(spin->value(), 1000);
}

}  // namespace
