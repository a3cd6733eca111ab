#include "common/boxes.h"

#include <initializer_list>
#include <string>

#include "common/ui.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace common {
namespace {

struct BoxKind {
  int dialog;
  int textField;
  const char* caption;
  kit::BoxButtons buttons;
  kit::BoxIcon icon;
  int ids[3];  // the dialog's buttons in the order of the kit message box's positions
};
constexpr BoxKind kErrorBox{10520, 1002, "Braxenhold Error", kit::BoxOk, kit::IconStop, {1, 0, 0}};
constexpr BoxKind kInfoBox{10521, 1001, "Braxenhold Information", kit::BoxOk, kit::IconInformation, {1, 0, 0}};
constexpr BoxKind kOkCancelBox{10522, 1004, "OK or CANCEL", kit::BoxOkCancel, kit::IconQuestion, {1, 2, 0}};
constexpr BoxKind kYesNoBox{10523, 1003, "YES or NO", kit::BoxYesNo, kit::IconQuestion, {6, 7, 0}};
constexpr BoxKind kYesNoCancelBox{10524, 1005, "YES, NO, or CANCEL", kit::BoxYesNoCancel, kit::IconQuestion,
                                  {6, 7, 2}};

// Without a root window on the screen (batch runs) nobody could answer a dialog: the kit's
// message box reports the text on standard error and gives the default answer.
int runWithoutWindow(const BoxKind& box, std::string_view message, int focus) {
  int position = 1;
  for (int i = 0; i < 3; ++i)
    if (box.ids[i] == focus) position = i + 1;
  const int answer = kit::messageBox(box.buttons, box.icon, message, box.caption, position);
  return answer >= 1 && answer <= 3 && box.ids[answer - 1] != 0 ? box.ids[answer - 1] : box.ids[0];
}

// Shows one box and gives the button that closed it; the dialog current before the box is
// current (and shown, when it was) again afterwards.
int runBox(const BoxKind& box, std::string_view message, int focus) {
  if (kit::rootWindowHidden()) return runWithoutWindow(box, message, focus);
  const int previous = kit::dialogInfo(kit::InfoCurrentDialog);
  const bool previousShown = previous != 0 && kit::dialogShown(previous);
  int answer = 0;
  if (kit::loadDialog(box.dialog)) {
    kit::putText(box.textField, message);
    kit::showDialog(kit::ShowModal, kit::windowInfo(kit::InfoLeft) + 50, kit::windowInfo(kit::InfoTop) + 50,
                    focus);
    answer = kit::dialogInfo(kit::InfoExitButton);
    kit::unloadDialog(box.dialog);
  } else {
    // The program's resources lack the box: the kit's own message box still shows the text.
    answer = runWithoutWindow(box, message, focus);
  }
  BlankWindow();
  if (previous != 0 && kit::selectDialog(previous) && previousShown) ShowDialogDefault();
  return answer;
}

// A choice box: a default outside the box's buttons is reported first and the focus goes to the
// box's first button. Closing the box without a button counts as its last (refusing) answer.
int choiceBox(const BoxKind& box, std::string_view message, int defaultButton,
              std::initializer_list<int> buttons, std::string_view routine) {
  int focus = defaultButton;
  bool legal = false;
  for (int b : buttons) legal = legal || b == defaultButton;
  if (!legal) {
    ERRORBOX(std::string("ILLEGAL Button in call to ") + std::string(routine) + " routine");
    focus = *buttons.begin();
  }
  int answer = runBox(box, message, focus);
  bool known = false;
  for (int b : buttons) known = known || b == answer;
  if (!known) answer = *(buttons.end() - 1);
  return answer;
}

}  // namespace

void ERRORBOX(std::string_view message) { runBox(kErrorBox, message, 1); }
void INFOBOX(std::string_view message) { runBox(kInfoBox, message, 1); }

int YESNO(int defaultButton, std::string_view message) {
  return choiceBox(kYesNoBox, message, defaultButton, {6, 7}, "YESNO");
}
int OKCANCEL(int defaultButton, std::string_view message) {
  return choiceBox(kOkCancelBox, message, defaultButton, {1, 2}, "OKCANCEL");
}
int YESNOCANCEL(int defaultButton, std::string_view message) {
  return choiceBox(kYesNoCancelBox, message, defaultButton, {6, 7, 2}, "YESNOCANCEL");
}

void AbortRun(int& answer) {
  answer = 0;
  kit::Event e;
  if (!kit::nextEvent(e)) return;
  if (e.kind != kit::PushButton || e.value1 != 2) return;
  ui::Beep();
  const int pressed = kit::messageBox(
      kit::BoxYesNo, kit::IconQuestion,
      "WARNING: Exiting from a program in the middle of a run can cause\r"
      "unpredictable results! Do you really want to abort this run?",
      "Abort Run?", kit::AnswerNo);
  if (pressed == kit::AnswerYes) answer = 1;
}

void ShowDialogDefault() { kit::showDialog(kit::ShowModeless, -1, -1, 0); }

void ShowDialogModal() {
  kit::showDialog(kit::ShowModal, kit::windowInfo(kit::InfoLeft) + 6, kit::windowInfo(kit::InfoTop) + 22, 1);
}

void ShowDialogSemi() {
  kit::showDialog(kit::ShowSemiModeless, kit::windowInfo(kit::InfoLeft) - 1, kit::windowInfo(kit::InfoTop) - 1,
                  1);
}

void BlankWindow() {
  kit::pause(1);
  kit::fillArea(255, 255, 255);
  kit::pause(1);
}

}  // namespace common
