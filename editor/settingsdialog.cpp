/*
 * Runs a settings dialog as its own event loop, with the SettingsDialog fields deciding which
 * events end it and which callbacks receive them. The delivery of field-change and frame-press
 * events is saved, switched on, and restored at the end, so the caller's event setup is unchanged.
 * The dialog is selected again before each callback and before hiding, so kit calls made around
 * the callbacks act on this dialog. On return the dialog is hidden but still loaded.
 */
#include "editor/settingsdialog.h"

#include <algorithm>

#include "common/numtext.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/window.h"

namespace editor {

bool RunSettingsDialog(const SettingsDialog& d) {
  const bool fieldEvents = kit::eventDelivery(kit::FieldChanged);
  const bool frameEvents = kit::eventDelivery(kit::FramePress);
  kit::setEventDelivery(kit::FieldChanged, true);
  kit::setEventDelivery(kit::FramePress, true);
  const auto show = [&d] {
    // Placed relative to the root window's current position, so a reshow after a resize follows
    // the moved window.
    kit::showDialog(kit::ShowSemiModeless, kit::windowInfo(kit::InfoLeft) + d.dx, kit::windowInfo(kit::InfoTop) + d.dy,
                    d.focus);
  };
  show();
  bool accepted = false, done = false;
  const auto reshow = [&] {
    kit::selectDialog(d.dialog);
    kit::hideDialog(d.dialog);
    show();
  };
  // A resize or close request of the root window accepts.
  const auto endByRoot = [&] {
    accepted = done = true;
    if (d.endedBy) *d.endedBy = 0;
  };
  while (!done) {
    kit::Event e;
    kit::waitEvent(e);
    switch (e.kind) {
      case kit::PushButton:
        if (e.dialog != d.dialog) break;
        // With closeAccepts false, button 1 accepts while button 2 and the close box cancel.
        // endedBy is set to 1 in all three cases, even on cancel.
        if (e.value1 == 1 || e.value1 == 2 || e.value1 == kit::CloseBoxButton) {
          accepted = e.value1 == 1 || (e.value1 == kit::CloseBoxButton && d.closeAccepts);
          if (d.endedBy) *d.endedBy = 1;
          done = true;
        } else if (std::find(d.acceptButtons.begin(), d.acceptButtons.end(), e.value1) != d.acceptButtons.end()) {
          accepted = done = true;
          if (d.endedBy) *d.endedBy = e.value1;
        } else if (d.help != 0 && e.value1 == d.help && (d.onHelp || d.onFieldHelp)) {
          if (d.onFieldHelp) d.onFieldHelp(e.value2);
          else d.onHelp();
          kit::selectDialog(d.dialog);
          if (e.value2 != 0) kit::setFocus(e.value2);
        } else if (d.onButton) {
          d.onButton(e.value1);
          kit::selectDialog(d.dialog);
        }
        break;
      case kit::Resize:
        if (d.reshowOnResize) reshow();
        else endByRoot();
        break;
      case kit::FramePress:
        if (d.reshowOnResize) reshow();
        break;
      case kit::CloseRequest:
        // With reshowOnResize the close request is ignored, and the dialog keeps running.
        if (!d.reshowOnResize) endByRoot();
        break;
      case kit::FieldChanged:
        // Events of other dialogs, and a value1 of 0, are dropped.
        if (e.dialog == d.dialog && e.value1 != 0 && d.onLeave) {
          kit::selectDialog(d.dialog);
          d.onLeave(e.value1);
        }
        break;
      case kit::Redraw:
        if (d.onRedraw) {
          kit::selectDialog(d.dialog);
          d.onRedraw();
        }
        break;
      default:
        break;
    }
    // Also runs after dropped events and events of other dialogs, but not after the event that
    // ends the loop.
    if (!done && d.afterEvent) {
      kit::selectDialog(d.dialog);
      d.afterEvent();
    }
  }
  kit::selectDialog(d.dialog);
  kit::hideDialog(d.dialog);
  kit::setEventDelivery(kit::FieldChanged, fieldEvents);
  kit::setEventDelivery(kit::FramePress, frameEvents);
  return accepted;
}

// The format comes from rfmt of the value itself, trimmed.
void PutRealField(int field, float v) { kit::putReal(field, v, common::rfmt(v).trimmed()); }

bool TakeReal(int field, float& stored) {
  double d = 0;
  // stored is changed only when the kit reads a number; the double is narrowed to float.
  if (!kit::getReal(field, d)) return false;
  stored = float(d);
  return true;
}

}  // namespace editor
