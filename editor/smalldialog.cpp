/*
 * Fills a SettingsDialog with only the dialog, its help button, a help-box handler and the
 * field-leave handler, so every other setting keeps its default: offset 100, 100, close box
 * cancelling, and a resize or close request of the root window accepting.
 */
#include "editor/smalldialog.h"

#include "editor/settingsdialog.h"
#include "kit/msgbox.h"

namespace editor {

void HelpBox(std::string_view Text) {
  kit::messageBox(kit::BoxOk, kit::IconInformation, Text, "Braxenhold Help", kit::AnswerOk);
}

bool SmallDialogLoop(int Dialog, int HelpButton, std::string_view HelpText,
                     const std::function<void(int Field)>& FieldLeft) {
  SettingsDialog d;
  d.dialog = Dialog;
  d.help = HelpButton;
  d.onHelp = [HelpText] { HelpBox(HelpText); };
  d.onLeave = FieldLeft;
  return RunSettingsDialog(d);
}

}  // namespace editor
