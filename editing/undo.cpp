/*
 * Keeps the most recent deleted traces as a 1-based list, newest first, and runs UNDOIT over it.
 * UndoPush and UndoRemove shift entries so that entry 1 stays the newest. UNDOIT steps a cursor
 * through the list, so that at most one trace is restored at a time: restore renames the trace
 * back and highlights it, and hideShown erases it and renames it deleted again. CursorShown
 * records whether the cursor's trace is currently restored.
 */
#include "editing/undo.h"

#include <algorithm>
#include <cstddef>

#include "common/tracefile.h"
#include "editing/passes.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {

void UndoPush(int Rec, const rt::Text<16>& Name) {
  UndoList& u = gUndoList;
  // The count stops at kSize; on a full list the shift copies entry kSize-1 over entry kSize, so
  // the oldest entry is lost, e.g. with 256 entries the count stays 256.
  u.NUndo = std::min(u.NUndo + 1, UndoList::kSize);
  for (int k = u.NUndo; k >= 2; --k) {
    u.UndoRec[std::size_t(k)] = u.UndoRec[std::size_t(k - 1)];
    u.UndoName[std::size_t(k)] = u.UndoName[std::size_t(k - 1)];
  }
  u.UndoRec[1] = Rec;
  u.UndoName[1] = Name;
}

void UndoRemove(int k) {
  UndoList& u = gUndoList;
  // An entry number outside 1..NUndo is ignored.
  if (k < 1 || k > u.NUndo) return;
  for (int i = k; i < u.NUndo; ++i) {
    u.UndoRec[std::size_t(i)] = u.UndoRec[std::size_t(i + 1)];
    u.UndoName[std::size_t(i)] = u.UndoName[std::size_t(i + 1)];
  }
  --u.NUndo;
}

void ClearUndo() { gUndoList = UndoList{}; }

namespace {

// Rewrites the trace of entry k under Name; false after the box when its entry is missing.
bool rewrite(int k, const rt::Text<16>& name) {
  common::TraceBuffer& b = common::gTraceBuffer;
  UseEditedMap();
  const int rec = gUndoList.UndoRec[std::size_t(k)];
  // Slot 2 is pointed at the entry's record first, since the range check and the trace reads below
  // use slot 2.
  b.SlotRec[2] = rec;
  float xmin, xmax, ymin, ymax;
  rt::Text<16> block;
  if (rec < 1 || rec > b.SlotCount[2] || common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
    kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, "Unexpected End of File in S/R UNDOIT!",
                    "TILK: UNDOIT Error");
    return false;
  }
  // Head and points are both read so that the record is written back whole with only the name
  // changed.
  if (common::ReadTracePoints(block) != 0) return false;
  b.TraceName = name;
  return WriteRecord(rec) == 0;
}

void restore(int k) {
  const editor::AnswerSet& a = editor::gAnswerSet;
  if (!rewrite(k, gUndoList.UndoName[std::size_t(k)])) return;
  // CursorShown is set only after a successful rewrite, so that a failed restore is not later
  // erased as if shown.
  gUndoList.CursorShown = true;
  editor::DrawRec(gUndoList.UndoRec[std::size_t(k)], a.ColorHilite, a.ColorHilite);
}

// The shown entry is drawn over and deleted again.
void hideShown() {
  UndoList& u = gUndoList;
  if (!u.CursorShown || u.UndoCursor < 1 || u.UndoCursor > u.NUndo) return;
  const editor::AnswerSet& a = editor::gAnswerSet;
  UseEditedMap();
  editor::DrawRec(u.UndoRec[std::size_t(u.UndoCursor)], a.ColorErase, a.ColorErase);
  // If the rewrite fails, CursorShown stays true and the trace still counts as restored.
  if (rewrite(u.UndoCursor, common::gTraceBuffer.DeletedName)) u.CursorShown = false;
}

void start() {
  UndoList& u = gUndoList;
  editor::CommandState& cs = editor::gCommandState;
  u.CursorShown = false;
  // With an empty list the command ends at once and the cursor is reset to 0, so a later NEWPICK
  // calls start again.
  if (u.NUndo == 0) {
    WarningBeep();
    kit::messageBox(kit::BoxOkCancel, kit::IconInformation, "There are no traces available to UNDO",
                    "TILK: UNDO Warning");
    kit::setStatusText(1, editor::kNoCommand);
    cs.CurCommand = "NONE";
    u.UndoCursor = 0;
    return;
  }
  u.UndoCursor = 1;
  restore(1);
  cs.NextToken = "NEWPICK";
}

}  // namespace

void UNDOIT() {
  UndoList& u = gUndoList;
  editor::CommandState& cs = editor::gCommandState;
  UseEditedMap();
  kit::setStatusText(1, "UNDO: Use Newpick (Ctl-O) to cycle, then FINISH");
  if (cs.InToken == "UNDOIT") {
    start();
  } else if (cs.InToken == "NEWPICK") {
    // A cursor outside the list, from first use or a list that has shrunk, starts over at entry 1.
    if (u.UndoCursor < 1 || u.UndoCursor > u.NUndo) {
      start();
      return;
    }
    hideShown();
    int c = u.UndoCursor + 1;
    // Past the last entry the cursor wraps, e.g. with 3 entries and the cursor at 3, c becomes 4
    // and then 1.
    if (c > u.NUndo) {
      WarningBeep();
      c = 1;
    }
    u.UndoCursor = c;
    restore(c);
  } else if (cs.InToken == "CANCEL") {
    hideShown();
  } else if (editor::IsCommand(cs.InToken.view())) {
    // Only a trace that is restored now leaves the list; after CANCEL its entry stays, so it can
    // still be brought back.
    if (u.CursorShown && u.UndoCursor >= 1 && u.UndoCursor <= u.NUndo) {
      const editor::AnswerSet& a = editor::gAnswerSet;
      // The kept trace is redrawn in the normal trace colours before its entry is removed.
      editor::DrawRec(u.UndoRec[std::size_t(u.UndoCursor)], a.ColorTrace, a.ColorLocation);
      UndoRemove(u.UndoCursor);
    }
    u.CursorShown = false;
    editor::EndOrSwitchCommand();
  } else {
    editor::RefuseToken("UNDOIT", "Please select CANCEL or FINISH");
  }
}

}  // namespace editing
