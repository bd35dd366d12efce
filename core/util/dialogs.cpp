/*
 * Shows message and input boxes through Qt, or in test mode answers them from a queue with nothing
 * on screen. Both entry points run the before-show hook first and then describe the box in a
 * record. In test mode that record is kept and the front of the queue is tried; an answer that is
 * absent or of the wrong kind goes to the unexpected handler and a fallback is returned. The
 * testing functions and the entry points share one process-wide state.
 */
#include "core/util/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <deque>
#include <variant>

namespace dlg {

namespace {

using Answer_Fn = std::function<Answer(const Shown&)>;
using Queued = std::variant<Answer, std::optional<QString>, Answer_Fn>;

struct TestState {
  bool enabled = false;
  std::function<void(const Shown&)> onUnexpected;
  // One queue holds plain answers, answer functions and input texts, so a test must queue them in
  // the order the boxes will appear.
  std::deque<Queued> queue;
  std::vector<Shown> shown;
};
// Built at the first call, so code that runs during static initialisation can already use it.
TestState& ts() {
  static TestState s;
  return s;
}

std::function<QString()>& beforeShow() {
  static std::function<QString()> hook;
  return hook;
}

// What the box would hold up while it stands; empty when nothing.
QString runBeforeShow() { return beforeShow() ? beforeShow()() : QString(); }

QString titleOr(const QString& title) { return title.isEmpty() ? QString::fromUtf8(kAppTitle) : title; }

Answer firstButton(Buttons b) {
  return (b == Buttons::Ok || b == Buttons::OkCancel) ? Answer::Ok : Answer::Yes;
}

// Tells whether the box has such a button: Yes fits YesNo but not OkCancel.
bool answerFits(Answer a, Buttons b) {
  switch (b) {
    case Buttons::Ok:
      return a == Answer::Ok;
    case Buttons::OkCancel:
      return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo:
      return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel:
      return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
  }
  return false;
}

void unexpected(const Shown& s) {
  auto handler = ts().onUnexpected;  // a copy: the handler may re-enable test mode
  if (handler) handler(s);
}

// A box that stands while another copy is kept waiting is a fault, expected or not.
void checkHeld(const Shown& s, const QString& held) {
  // Reports only: the marked copy goes to the handler, while the record kept in the list stays
  // unmarked and the box still takes its queued answer.
  if (held.isEmpty()) return;
  Shown marked = s;
  marked.text = QStringLiteral("[shown while ") + held + QStringLiteral("] ") + s.text;
  unexpected(marked);
}

// The system's texts break lines with a lone carriage return; a widget wants "\n".
QString screenText(const QString& text) {
  QString t = text;
  // The pair must go first; otherwise "a\r\nb" would become "a\n\nb", with an extra blank line.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

Answer showMessage(const QString& text, Buttons buttons, Icon icon, const QString& title) {
  // Without a QApplication no widget can be made, so the first button is taken as pressed: a YesNo
  // question is answered Yes here.
  if (!haveWidgets()) return firstButton(buttons);
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(title);
  box.setTextFormat(Qt::PlainText);  // texts may carry names from the data; never markup
  box.setText(screenText(text));
  switch (icon) {
    case Icon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case Icon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case Icon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    case Icon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case Icon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* yes = nullptr;
  QPushButton* no = nullptr;
  const QString okText = QStringLiteral("ОК");
  switch (buttons) {
    case Buttons::Ok:
      ok = box.addButton(okText, QMessageBox::AcceptRole);
      box.setEscapeButton(ok);
      break;
    case Buttons::OkCancel:
      ok = box.addButton(okText, QMessageBox::AcceptRole);
      cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
      box.setEscapeButton(cancel);
      break;
    case Buttons::YesNo:
      yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
      no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
      box.setEscapeButton(no);
      break;
    case Buttons::YesNoCancel:
      yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
      no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
      cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
      box.setEscapeButton(cancel);
      break;
  }
  // Enter chooses OK or Yes; exactly one of the two exists for each set of buttons.
  box.setDefaultButton(ok ? ok : yes);
  box.exec();
  const auto* clicked = box.clickedButton();
  // The second test matters because buttons the box lacks are null: if nothing was clicked, a null
  // result would otherwise equal a null "ok" and a YesNo box would return Ok.
  if (clicked == ok && ok) return Answer::Ok;
  if (clicked == yes && yes) return Answer::Yes;
  if (clicked == no && no) return Answer::No;
  if (clicked == cancel && cancel) return Answer::Cancel;
  // Closed without a button: the escape choice.
  if (cancel) return Answer::Cancel;
  if (no) return Answer::No;
  return Answer::Ok;
}

std::optional<QString> showInput(const QString& prompt, const QString& title, const QString& defaultText) {
  if (!haveWidgets()) return std::nullopt;
  QInputDialog box(QApplication::activeWindow());
  box.setWindowTitle(title);
  box.setLabelText(screenText(prompt));
  box.setTextValue(defaultText);
  box.setOkButtonText(QStringLiteral("ОК"));
  box.setCancelButtonText(QStringLiteral("Отмена"));
  // Cancelling gives nullopt, while OK on an empty field gives an empty text, so callers can tell
  // the two apart.
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

}  // namespace

void setBeforeShow(std::function<QString()> hook) { beforeShow() = std::move(hook); }

Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) {
  // Runs ahead of the test mode check so that both modes release what they hold; the returned text
  // is used only in test mode.
  const QString held = runBeforeShow();
  Shown s;
  s.kind = Shown::Kind::Message;
  s.text = text;
  s.title = titleOr(title);
  s.buttons = buttons;
  s.icon = icon;
  if (!ts().enabled) return showMessage(text, buttons, icon, s.title);

  // Recorded before any answer is looked up, so an answer function already finds its own box last
  // in the list.
  ts().shown.push_back(s);
  checkHeld(s, held);
  auto& q = ts().queue;
  if (!q.empty() && std::holds_alternative<Answer_Fn>(q.front())) {
    // Copied and removed before the call, because the function may itself queue answers, clear the
    // queue or show another box, which must not take this same entry.
    const Answer_Fn answer = std::get<Answer_Fn>(q.front());
    q.pop_front();
    const Answer a = answer(s);
    if (answerFits(a, buttons)) return a;
    unexpected(s);
    return firstButton(buttons);
  }
  // A plain answer is removed only when it fits. With Yes in front, an OkCancel box is reported as
  // unexpected and Yes stays for the next box, whereas an answer function is used up even if its
  // result does not fit.
  if (!q.empty() && std::holds_alternative<Answer>(q.front()) &&
      answerFits(std::get<Answer>(q.front()), buttons)) {
    const Answer a = std::get<Answer>(q.front());
    q.pop_front();
    return a;
  }
  unexpected(s);
  return firstButton(buttons);
}

std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) {
  const QString held = runBeforeShow();
  Shown s;
  s.kind = Shown::Kind::Input;
  s.text = prompt;
  s.title = titleOr(title);
  s.buttons = Buttons::OkCancel;
  s.defaultText = defaultText;
  if (!ts().enabled) return showInput(prompt, s.title, defaultText);

  ts().shown.push_back(s);
  checkHeld(s, held);
  auto& q = ts().queue;
  if (!q.empty() && std::holds_alternative<std::optional<QString>>(q.front())) {
    const auto& front = std::get<std::optional<QString>>(q.front());
    const bool given = front.has_value();
    // The text is copied out before the pop, which destroys the entry that "front" refers to.
    const QString text = given ? *front : QString();
    q.pop_front();
    if (!given) return std::nullopt;
    return text;
  }
  unexpected(s);
  return std::nullopt;
}

namespace testing {
// Leaves queued answers and records from earlier use in place; clear() is what empties them.
void enable(std::function<void(const Shown&)> onUnexpected) {
  ts().enabled = true;
  ts().onUnexpected = std::move(onUnexpected);
}
void disable() {
  ts().enabled = false;
  ts().onUnexpected = nullptr;
}
bool enabled() { return ts().enabled; }
void queueAnswer(Answer a) { ts().queue.emplace_back(a); }
void queueAnswer(std::function<Answer(const Shown&)> answer) { ts().queue.emplace_back(std::move(answer)); }
// A nullopt queued here plays the user pressing Cancel.
void queueInput(std::optional<QString> text) { ts().queue.emplace_back(std::move(text)); }
// Refers to the live list: a later box or clear() can invalidate references to its elements.
const std::vector<Shown>& shown() { return ts().shown; }
std::size_t pendingAnswers() { return ts().queue.size(); }
void clear() {
  ts().queue.clear();
  ts().shown.clear();
}
}  // namespace testing

}  // namespace dlg
