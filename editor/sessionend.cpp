/*
 * Answers the exit, close and neighbour-step requests; each returns whether the caller may go on.
 * A running command (CurCommand not "NONE") blocks saving and stepping with the "FINISH Needed"
 * box. Tie mode skips the confirmations, and only ExitNoSaveRequest writes anything: a backup of
 * the working copy.
 */
#include "editor/sessionend.h"

#include <string>

#include "common/tracefile.h"
#include "common/workcopy.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/mainprogram.h"
#include "editor/sectionorder.h"
#include "kit/events.h"
#include "kit/msgbox.h"
#include "kit/os.h"
#include "kit/window.h"
#include "runtime/fmt.h"

namespace editor {

namespace {


// OK and Cancel, the exclamation icon, Cancel the default: true on OK.
bool confirm(std::string_view text, std::string_view title) {
  // Button 2 (Cancel) is the default; 1 is OK.
  return kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text, title, 2) == 1;
}

bool commandRunning() { return !(gCommandState.CurCommand == "NONE"); }

void finishNeeded() {
  kit::beep();
  kit::beep();
  confirm("Please FINISH (F1) from " + gCommandState.CurCommand.str() + " to EXIT and SAVE", "FINISH Needed");
}

std::string backupName() {
  const kit::DateTime t = kit::now();
  // Year padded to four digits, and month, day, hour, minute and second to two digits each, with
  // zeros, between the prefix and ".CNT".
  return rt::format("(A,I4.4,5I2.2,A)", {"EXITNOSAVE_", t.year, t.month, t.day, t.hour, t.minute, t.second, ".CNT"});
}

}  // namespace

bool ConfirmClose() {
  kit::beep();
  return confirm("Please Confirm Exit Without Save!", "Confirm EXIT Without Save");
}

bool ExitSaveRequest() {
  if (!commandRunning()) return true;
  finishNeeded();
  return false;
}

bool ExitNoSaveRequest() {
  if (gCommandState.TieMode) return true;
  kit::beep();
  if (!confirm("Please Confirm Exit Without Save!", "Confirm EXIT")) return false;
  // The redraw leaves the read slot on the map it drew last: the backup is of the working copy.
  common::gTraceBuffer.ReadSlot = 2;
  common::SaveAscii(backupName());
  return true;
}

bool CloseRequest() { return gCommandState.TieMode || ConfirmClose(); }

bool NeighbourMove(bool front, bool giveUpTieCommands) {
  // Pit design never steps to a neighbour.
  if (gCommandState.PitMode) return false;
  const int cur = gAnswerSet.CurMap;
  // Keeps the index inside the neighbour tables, which run from 0 to kMaxMaps.
  if (cur < 1 || cur > common::kMaxMaps) return false;
  const int next = front ? gMapNeighbours.FrontMap[std::size_t(cur)] : gMapNeighbours.BackMap[std::size_t(cur)];
  // Both -1 (none) and 0 mean there is no neighbour.
  if (next <= 0) return false;
  CommandState& c = gCommandState;
  // Dropped before the running check, so a dropped TIELINE or DELTIE no longer blocks the step;
  // any other command still does.
  if (giveUpTieCommands && ((c.TieMode && c.CurCommand == "TIELINE") || c.CurCommand == "DELTIE")) c.CurCommand = "NONE";
  if (commandRunning()) {
    finishNeeded();
    return false;
  }
  (front ? gSession.GoFront : gSession.GoBack) = true;
  return true;
}

}  // namespace editor
