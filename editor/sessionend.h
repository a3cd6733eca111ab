// The inputs that end an editing session: "Exit and Save", "Exit, do NOT Save" (with its
// backup of the polylines), the close box, and the steps to the neighbouring section.
#pragma once

namespace editor {

// Menu 40032: true when no command runs; otherwise "FINISH Needed" and false.
bool ExitSaveRequest();
// Menu 40030: true in tie mode; otherwise true after the confirmation, when the polylines of
// the working copy have been written to "EXITNOSAVE_yyyymmddhhmmss.CNT".
bool ExitNoSaveRequest();
// The close box of the root window: true in tie mode, otherwise after the confirmation (no
// backup).
bool CloseRequest();
// The confirmation of the close box, asked in every mode for push button 2 of a dialog: true on
// OK.
bool ConfirmClose();
// Keypad minus / plus and toolbar 40133 / 40130 outside pit design: true (and GoBack or GoFront
// set) when the neighbouring section exists and no command runs. giveUpTieCommands drops a
// running TIELINE (tie mode) or DELTIE first, as the keypad keys do.
bool NeighbourMove(bool front, bool giveUpTieCommands);

}  // namespace editor
