/*
 * Thin wrappers that pass the viewer's warnings, beep and busy cursor on to the kit's window
 * calls.
 */
#include "viewer/ui.h"

#include "kit/msgbox.h"
#include "kit/window.h"

namespace viewer {

int WarnBox(std::string_view text, std::string_view title) {
  return kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text, title, 1);
}

void WarningBeep() { kit::beep(); }

void BusyCursor(bool busy) { kit::setCursor(busy ? kit::CursorBusy : kit::CursorArrow); }

}  // namespace viewer
