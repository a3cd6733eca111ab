// The kit's message box.
#pragma once
#include <string_view>

namespace kit {

// Button sets.
enum BoxButtons : int {
  BoxOk = 0,
  BoxOkCancel = 1,
  BoxRetryCancel = 2,
  BoxYesNo = 3,
  BoxYesNoCancel = 4,
  BoxAbortRetryIgnore = 5,
};
// Icons.
enum BoxIcon : int { IconStop = 1, IconQuestion = 2, IconExclamation = 3, IconInformation = 4 };

// The answer is the position of the pressed button in its set, from 1: OK 1; OK 1 Cancel 2;
// Retry 1 Cancel 2; Yes 1 No 2; Yes 1 No 2 Cancel 3; Abort 1 Retry 2 Ignore 3. Closing the box
// without a button gives the Cancel (or No, or last) position.
enum BoxAnswer : int { AnswerFirst = 1, AnswerSecond = 2, AnswerThird = 3 };
constexpr int AnswerOk = 1, AnswerCancel = 2, AnswerYes = 1, AnswerNo = 2, AnswerYncCancel = 3;

// Shows a modal box. Lines of text are joined by '\r'. defaultButton is the position (1-based) of
// the default button (out-of-range values give 1). With the root window hidden, writes
// "title: text" to standard error and returns the default button. Log: box TITLE | TEXT | ANSWER.
int messageBox(BoxButtons buttons, BoxIcon icon, std::string_view text, std::string_view title,
               int defaultButton = 1);

}  // namespace kit
