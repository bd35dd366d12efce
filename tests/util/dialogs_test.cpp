/*
 * Checks message and input boxes along two paths. In test mode the answers are queued beforehand
 * and each box is recorded for inspection; after dt::disable() a real Qt dialog opens and a timer
 * callback operates it. The queue and the record live outside the tests, so the first test needs
 * test mode on and both of them empty when it starts.
 */
#include "core/util/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

using dlg::Answer;
using dlg::Buttons;
using dlg::Icon;
namespace dt = dlg::testing;

TEST(Dialogs, QueuedAnswersAreTakenInOrderAndRecorded) {
  dt::queueAnswer(Answer::No);
  dt::queueInput(QStringLiteral("Новое меню"));
  // A queued nullopt plays the part of a cancelled input box, the same result a real rejected one
  // gives below.
  dt::queueInput(std::nullopt);
  dt::queueAnswer(Answer::Cancel);

  EXPECT_EQ(dlg::message("Удалить?", Buttons::YesNo, Icon::Question, "Меню"), Answer::No);
  EXPECT_EQ(dlg::input("Имя:", QString(), "Меню 1"), std::optional<QString>("Новое меню"));
  EXPECT_EQ(dlg::input("Имя:"), std::nullopt);
  EXPECT_EQ(dlg::message("Сохранить?", Buttons::YesNoCancel), Answer::Cancel);
  EXPECT_EQ(dt::pendingAnswers(), 0u);

  const auto& shown = dt::shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].kind, dlg::Shown::Kind::Message);
  EXPECT_EQ(shown[0].text, "Удалить?");
  EXPECT_EQ(shown[0].title, "Меню");
  EXPECT_EQ(shown[0].buttons, Buttons::YesNo);
  EXPECT_EQ(shown[0].icon, Icon::Question);
  EXPECT_EQ(shown[1].kind, dlg::Shown::Kind::Input);
  EXPECT_EQ(shown[1].title, "Калькуляция");  // no title of its own
  EXPECT_EQ(shown[1].defaultText, "Меню 1");
  EXPECT_EQ(shown[3].title, "Калькуляция");
}

TEST(Dialogs, UnexpectedDialogsAreReportedAndGetTheFirstChoice) {
  std::vector<QString> reported;
  dt::enable([&](const dlg::Shown& s) { reported.push_back(s.text); });

  EXPECT_EQ(dlg::message("a", Buttons::YesNo), Answer::Yes);
  EXPECT_EQ(dlg::message("b", Buttons::OkCancel), Answer::Ok);
  EXPECT_EQ(dlg::input("c"), std::nullopt);

  // An answer of the wrong kind, or one the box has no button for, is not taken.
  dt::queueInput(QStringLiteral("x"));
  EXPECT_EQ(dlg::message("d", Buttons::Ok), Answer::Ok);
  dt::clear();
  // The clear() before this drops the queued input but keeps the reporter, as "e" and "f" still
  // reach it.
  dt::queueAnswer(Answer::Yes);
  EXPECT_EQ(dlg::message("e", Buttons::Ok), Answer::Ok);
  dt::queueAnswer(Answer::Ok);
  EXPECT_EQ(dlg::input("f"), std::nullopt);
  // Yes has no button in an Ok-only box and Ok cannot answer an input, so both are still queued.
  EXPECT_EQ(dt::pendingAnswers(), 2u);

  EXPECT_EQ(reported, (std::vector<QString>{"a", "b", "c", "d", "e", "f"}));
  dt::clear();
  EXPECT_EQ(dt::pendingAnswers(), 0u);
  EXPECT_TRUE(dt::shown().empty());
}

// Runs `act` on the first modal dialog that opens.
void onModal(std::function<void(QWidget*)> act) {
  // The dialog call blocks until its box closes, so the box is operated from a timer that fires
  // inside its event loop. Call this before opening the dialog.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      // Stopped before `act`, so that no later tick runs it twice; deleteLater because the timer
      // is still emitting its own signal.
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start(10);
}

TEST(Dialogs, RealMessageBoxHasRussianButtonsAndPlainText) {
  dt::disable();
  QString title, text;
  QStringList buttons;
  onModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    for (auto* b : box->buttons()) {
      buttons << b->text();
      if (b->text() == "Нет") b->click();
    }
  });
  // The \r separator must arrive as \n, and the tags must stay visible as typed.
  const Answer a = dlg::message("<b>строка 1</b>\rстрока 2", Buttons::YesNoCancel, Icon::Warning);
  EXPECT_EQ(a, Answer::No);
  EXPECT_EQ(title, "Калькуляция");
  EXPECT_EQ(text, "<b>строка 1</b>\nстрока 2");
  // Sorted so that the check does not depend on the order in which the box lists its buttons.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Да", "Нет", "Отмена"}));
}

TEST(Dialogs, RealInputBoxReturnsTextOrNothing) {
  dt::disable();
  onModal([](QWidget* w) {
    auto* box = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Варианты меню");
    EXPECT_EQ(box->textValue(), "старое");
    EXPECT_EQ(box->okButtonText(), "ОК");
    EXPECT_EQ(box->cancelButtonText(), "Отмена");
    box->setTextValue("новое");
    box->accept();
  });
  EXPECT_EQ(dlg::input("Имя", "Варианты меню", "старое"), std::optional<QString>("новое"));

  onModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(dlg::input("Имя"), std::nullopt);
}

}  // namespace
