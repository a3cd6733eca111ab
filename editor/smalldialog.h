// The loop of the small value dialogs (arc, segment length, label control, trace naming, end
// caps): the settings dialog run with a help text and the fields read as they are left.
#pragma once
#include <functional>
#include <string_view>

namespace editor {

// Runs the loaded and current dialog as RunSettingsDialog does (settingsdialog.h): shown 100
// units right of and below the main window; push button 1, a resize or a close request of the
// main window accept, push button 2 and the close box cancel; the help button shows HelpText in a
// help box and gives the focus back to the field that had it. When the focus leaves a field,
// FieldLeft(field) is called so that the caller reads the value it keeps. Every other event is
// dropped. The dialog stays loaded, hidden; true when accepted.
bool SmallDialogLoop(int Dialog, int HelpButton, std::string_view HelpText,
                     const std::function<void(int Field)>& FieldLeft);

// The help box of the dialogs: OK only, information icon, titled "Braxenhold Help".
void HelpBox(std::string_view Text);

}  // namespace editor
