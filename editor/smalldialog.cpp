#include "editor/smalldialog.h"

#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editor {

void HelpBox(std::string_view Text) {
  kit::messageBox(kit::BoxOk, kit::IconInformation, Text, "Braxenhold Help", kit::AnswerOk);
}

bool SmallDialogLoop(int Dialog, int HelpButton, std::string_view HelpText,
                     const std::function<void(int Field)>& FieldLeft) {
  const bool fieldEvents = kit::eventDelivery(kit::FieldChanged);
  const bool frameEvents = kit::eventDelivery(kit::FramePress);
  kit::setEventDelivery(kit::FieldChanged, true);
  kit::setEventDelivery(kit::FramePress, true);
  kit::showDialog(kit::ShowSemiModeless, kit::windowInfo(kit::InfoLeft) + 100, kit::windowInfo(kit::InfoTop) + 100);
  bool accepted = false;
  for (bool done = false; !done;) {
    // Waiting rather than polling: nothing else runs while the dialog is up.
    kit::Event e;
    kit::waitEvent(e);
    switch (e.kind) {
      case kit::PushButton:
        if (e.dialog != Dialog) break;
        if (e.value1 == 1 || e.value1 == 2 || e.value1 == kit::CloseBoxButton) {
          accepted = e.value1 == 1;
          done = true;
        } else if (e.value1 == HelpButton) {
          HelpBox(HelpText);
          kit::selectDialog(Dialog);
          if (e.value2 != 0) kit::setFocus(e.value2);
        }
        break;
      case kit::Resize:
      case kit::CloseRequest:
        accepted = true;
        done = true;
        break;
      case kit::FieldChanged:
        if (e.dialog == Dialog && e.value1 != e.value2 && FieldLeft) FieldLeft(e.value1);
        break;
      default:
        break;
    }
  }
  kit::setEventDelivery(kit::FieldChanged, fieldEvents);
  kit::setEventDelivery(kit::FramePress, frameEvents);
  return accepted;
}

}  // namespace editor
