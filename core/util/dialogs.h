#pragma once
// Every message box and input box of the system goes through here, so tests can answer them.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace dlg {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// The application's title for boxes shown without a title of their own.
inline const char* kAppTitle = "Калькуляция";

// A message box; an empty title gives the application's title. Returns the button pressed.
Answer message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
               const QString& title = QString());

// An input box; returns std::nullopt when the user cancels (an input box without that distinction gives the empty text).
std::optional<QString> input(const QString& prompt, const QString& title = QString(),
                             const QString& defaultText = QString());

// Runs before every box, on screen or answered by a test: while the user reads it, nothing the
// program holds (the database layer's read locks) should keep another copy waiting. It answers
// what it could not let go (an open write transaction), empty when nothing: in test mode such a
// box is a fault, reported through the unexpected handler. One hook; an empty function removes it.
void setBeforeShow(std::function<QString()> hook);

// What was shown, as tests read it back.
struct Shown {
  enum class Kind { Message, Input } kind = Kind::Message;
  QString text;
  QString title;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  QString defaultText;  // input boxes only
};

namespace testing {
// Test mode: nothing is shown on screen; each dialog takes the next queued answer.
// A dialog with no queued answer is "unexpected": it is recorded, the unexpected handler runs
// (tests make it fail), and it answers as if the first button (OK / Yes) or Cancel was chosen.
void enable(std::function<void(const Shown&)> onUnexpected);
void disable();
bool enabled();
void queueAnswer(Answer a);
// An answer given by a function, called while the box stands (to look at what it holds up).
void queueAnswer(std::function<Answer(const Shown&)> answer);
void queueInput(std::optional<QString> text);
// Everything shown since the last clear(), in order.
const std::vector<Shown>& shown();
std::size_t pendingAnswers();
void clear();  // forgets what was shown and every queued answer
}  // namespace testing

}  // namespace dlg
