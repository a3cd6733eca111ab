/*
 * Supplies the shared steps of the pass commands, which gather several records into the highlight
 * list before acting on them. PassToken routes each input token. The command's own keyword resets
 * the pass through StartPass. Clicks go to CollectToken, which either moves the current pick
 * candidate into the highlight list or draws a two-click pick line handed to PICKLINE. CANCEL
 * redraws and clears. The record helpers call UseEditedMap first and then address slot 2 of the
 * shared trace buffer through SlotRec[2]; RestoreRecord rewrites only a directory entry.
 */
#include "editing/passes.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "editing/pickline.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "editor/viewcalls.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/units.h"

namespace editing {

bool MirroredMap() { return common::MirroredMapType(common::gMapGeometry.CurMapType); }

bool IsLocationLike(std::string_view name) {
  const common::TraceBuffer& b = common::gTraceBuffer;
  return rt::textEq(name, b.LocationMark.view()) || rt::textEq(name, b.BarName.view());
}

// KeepAttrs is raised only around this one write and lowered again, so the shared flag is 0 again
// once the write returns.
int WriteRecord(int rec) {
  common::TraceBuffer& b = common::gTraceBuffer;
  UseEditedMap();
  b.SlotRec[2] = rec;
  b.KeepAttrs = 1;
  const int st = common::WriteTrace();
  b.KeepAttrs = 0;
  return st;
}

bool ReadEditedRecord(int rec) {
  common::TraceBuffer& b = common::gTraceBuffer;
  UseEditedMap();
  // The bound is checked before SlotRec[2] is touched, so a rejected rec leaves the current record
  // number alone; rec 0 or SlotCount[2] + 1 gives false.
  if (rec < 1 || rec > b.SlotCount[2]) return false;
  b.SlotRec[2] = rec;
  float xmin, xmax, ymin, ymax;
  rt::Text<16> block;
  return common::ReadTraceHead(xmin, xmax, ymin, ymax) == 0 && common::ReadTracePoints(block) == 0;
}

void TraceToWork() {
  const common::TraceBuffer& b = common::gTraceBuffer;
  common::WorkPoints& w = common::gWorkPoints;
  // Trace points are 1-based: indices 1 .. TraceNpt are copied and index 0 is not touched.
  for (int i = 1; i <= b.TraceNpt; ++i) {
    w.WorkX[std::size_t(i)] = b.TraceX[std::size_t(i)];
    w.WorkY[std::size_t(i)] = b.TraceY[std::size_t(i)];
  }
}

bool RestoreRecord(int rec, const rt::Text<16>& name) {
  common::TraceBuffer& b = common::gTraceBuffer;
  UseEditedMap();
  // The direction is chosen by the name alone: the deleted name means mark the record deleted, and
  // any other name means bring it back under that name.
  const bool drop = name == b.DeletedName;
  // An entry past the end was never written: there is nothing to drop or put back.
  if (rec < 1 || rec > b.SlotCount[2]) return true;
  b.SlotRec[2] = rec;
  float xmin, xmax, ymin, ymax;
  bool ok = common::ReadTraceHead(xmin, xmax, ymin, ymax) == 0;
  // Nothing is written when the entry already matches: asked to drop and already deleted, or asked
  // to restore and not deleted.
  if (ok && drop == (b.TraceName == b.DeletedName)) return true;  // as it was already
  // Dropping keeps the entry's current block (EntFirst, EntLast), while restoring points it back
  // at the earlier block (EntPrevFirst, EntPrevLast). A first block below 1 leaves nothing to
  // point at, and the box follows.
  const int first = drop ? b.EntFirst : b.EntPrevFirst, last = drop ? b.EntLast : b.EntPrevLast;
  if (ok && first >= 1) {
    b.TraceName = name;
    // The head is rewritten and the unit flushed; either one failing falls through to the box.
    ok = common::WriteTraceHead(xmin, xmax, ymin, ymax, first, last) == 0 && rt::flushUnit(b.SlotUnit1[2]) == rt::kOk;
    if (ok) return true;
  }
  const std::string command(editor::gCommandState.CurCommand.trimmed());
  const std::string what = drop ? "The record " + std::to_string(rec) + " written by " + command +
                                      " could not be marked deleted: it is left in the map."
                                : "The trace " + std::string(name.trimmed()) + " (record " + std::to_string(rec) +
                                      ") could not be put back as it was before " + command + ": it is left deleted.";
  kit::messageBox(kit::BoxOk, kit::IconExclamation, what, "TILK: " + command + " Error", 1);
  return false;
}

void StartPass() {
  editor::gCommandState.NextToken = "XYPOINTRC";
  editor::gDigitizedPoints.NDig = 0;
  editor::gHighlightList.NHilite = 0;
}

void DropPickLine() {
  // The rubber band is turned off only when a pick line was begun, that is, when one right click
  // is held.
  if (editor::gDigitizedPoints.NDig > 0) {
    editor::gDigitizedPoints.NDig = 0;
    editor::RubberOff();
  }
}

void ClearPicks() {
  editor::gHighlightList.NHilite = 0;
  editor::gPickList.CurPick = 0;
}

void CancelPicks() {
  DropPickLine();
  UseEditedMap();
  const editor::AnswerSet& a = editor::gAnswerSet;
  // The count is read after UseEditedMap, so it is slot 2's.
  const int count = common::gTraceBuffer.SlotCount[2];
  for (int r = 1; r <= count; ++r)
    if (editor::IsPicked(r)) editor::DrawRec(r, a.ColorTrace, a.ColorLocation);
  ClearPicks();
}

void AbandonCommand() {
  CancelPicks();
  EndCommand();
}

namespace {

// The pick line from digitized point 1 to P.
void endPickLine(float x, float y) {
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  // Point 2 is stored before NDig drops to 0, so the finished line stays in DigX and DigY after
  // the rubber band ends.
  d.DigX[2] = x;
  d.DigY[2] = y;
  d.NDig = 0;
  editor::RubberOff();
  int start = 1;
  // PICKLINE scans from record 1; its result and the Start it writes back are not used here.
  PICKLINE(d.DigX[1], d.DigY[1], x, y, start);
}

void acceptCandidate(const Collection& c) {
  const editor::PickList& p = editor::gPickList;
  editor::HighlightList& h = editor::gHighlightList;
  // Without a current candidate the click adds nothing, and only the new search runs.
  if (p.NPick <= 0 || p.CurPick <= 0) return;
  // A full list refuses the candidate with a box whose second line comes from the command.
  if (h.NHilite >= editor::HighlightList::kSize) {
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion,
                    "Maximum Highlite Limit Exceeded!  You have\r" + std::string(c.limitLine), c.title);
    return;
  }
  // NHilite is raised first, so entries fill 1-based slots 1 .. kSize.
  const std::size_t i = std::size_t(++h.NHilite), k = std::size_t(p.CurPick);
  h.HiliteRec[i] = p.PickRec[k];
  h.HiliteSeg[i] = p.PickSeg[k];
  h.HilitePos[i] = p.PickX[k];
  h.HiliteAux[i] = p.PickY[k];
}

}  // namespace

bool CollectToken(const Collection& c) {
  editor::CommandState& cs = editor::gCommandState;
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  if (cs.InToken == "NEWPICK") {
    int start = 1;
    // NEWPICK repeats the search with no click point given (0, 0 and the false flag).
    editor::PickItem(0, 0, start, false, PickTolerance(), true, c.locations);
    return true;
  }
  const bool left = cs.InToken == "XYPOINT" || cs.InToken == "XYPOINTDIG";
  const bool right = cs.InToken == "XYPOINTRC";
  if (!left && !right) return false;
  float x = cs.PointX, y = cs.PointY;
  // Both ends of a pick line are kept in plan coordinates, while the rubber band below starts at
  // the raw display point.
  common::ViewToPlan(x, y);
  // A left click after one right click ends the pick line instead of picking, so a line can be
  // finished with either button.
  if (left && d.NDig == 1) {
    endPickLine(x, y);
  } else if (left) {
    // The current candidate is accepted before searching anew, so each left click keeps the
    // previous candidate and offers the next.
    acceptCandidate(c);
    int start = 1;
    editor::PickItem(x, y, start, true, PickTolerance(), true, c.locations);
  } else if (d.NDig == 0) {
    d.NDig = 1;
    d.DigX[1] = x;
    d.DigY[1] = y;
    editor::RubberOn(cs.PointX, cs.PointY);
  } else {
    endPickLine(x, y);
  }
  return true;
}

void RefuseToken(const Collection& c) {
  WarningBeep();
  kit::messageBox(kit::BoxOkCancel, c.refusalIcon,
                  "Illegal Command in " + std::string(c.refusalName) + ".  Please select CANCEL or FINISH", c.title);
}

bool PassToken(const Collection& c) {
  const editor::CommandState& cs = editor::gCommandState;
  // The command's own keyword is tested first; otherwise it would count as a command keyword and
  // end the pass.
  if (cs.InToken == c.keyword) {
    StartPass();
  } else if (CollectToken(c)) {
  } else if (cs.InToken == "CANCEL") {
    CancelPicks();
  } else if (!editor::IsCommand(cs.InToken.view())) {
    RefuseToken(c);
  } else {
    return true;
  }
  return false;
}

}  // namespace editing
