// The run of a small settings dialog: shown semi-modeless beside the root window with field and
// frame events switched on, it takes its own events until push button 1 (accept), 2 or its close
// box (cancel, unless closeAccepts), or a resize or close request of the root window (accept)
// ends it. A value typed into a field is handed over when the focus leaves that field.
#pragma once
#include <functional>
#include <vector>

namespace editor {

struct SettingsDialog {
  int dialog = 0;
  int dx = 100, dy = 100;  // position right of and below the root window
  int focus = 0;           // the control that gets the focus first (0 none)
  int help = 0;            // push button of the help text, 0 none
  std::function<void()> onHelp;
  std::function<void(int focus)> onFieldHelp;  // instead of onHelp: the help of the focused field
  bool closeAccepts = false;                   // the close box ends as push button 1 does
  // A resize of the root window or a press on the dialog's frame shows the dialog again at its
  // place instead of ending it, and a close request of the root window is passed over.
  bool reshowOnResize = false;
  std::function<void(int field)> onLeave;  // the focus left this field
  std::function<void(int button)> onButton;  // another push button of the dialog (a pen button)
  std::function<void()> onRedraw;            // a redraw request: repaint the swatches
  std::function<void()> afterEvent;          // after every event that does not end the dialog
  // Further push buttons that end the dialog as push button 1 does (the values shown are taken);
  // the button that ended an accepted dialog is left in *endedBy (1 for OK, 0 for a resize or
  // close request of the root window).
  std::vector<int> acceptButtons;
  int* endedBy = nullptr;
};

// Runs the loaded, filled and current dialog, then hides it (it stays loaded for the caller to
// read and unload). True when accepted. Event delivery is as before afterwards.
bool RunSettingsDialog(const SettingsDialog& d);

// A real field shown in the settings' number format.
void PutRealField(int field, float v);
// A real field that was left: its value is stored when it is a number of its range. Otherwise
// the field keeps the user's text, and the kit refuses the dialog's OK with a box that names the
// field. True when taken.
bool TakeReal(int field, float& stored);

}  // namespace editor
