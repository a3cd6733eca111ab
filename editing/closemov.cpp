/*
 * Moves the closure point of closed polylines in slot 2 of the edited map. The command routine
 * lets PassToken collect the picked and highlighted records. At the end of a pass, endPass sends
 * the current pick and then each highlighted record through moveOne, which erases the record's
 * drawing, calls CLOSEMOV and redraws according to its result. CLOSEMOV rebuilds the point list so
 * that it starts and ends at the picked point on the picked segment, marks the old record deleted
 * and appends the new one after the last record. The outcomes of a pass are gathered into at most
 * one warning of each kind, and a failure abandons the command.
 */
#include "editing/closemov.h"

#include <algorithm>
#include <cstddef>

#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/pickline.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {

namespace {

using common::tb;

// Points are 1-based up to TraceNpt, and the ends are compared exactly, with no tolerance; a trace
// of fewer than two points is never counted as closed.
bool isClosed() {
  const common::TraceBuffer& b = tb();
  const std::size_t n = std::size_t(b.TraceNpt);
  return n >= 2 && b.TraceX[1] == b.TraceX[n] && b.TraceY[1] == b.TraceY[n];
}

struct PassResult {
  bool notClosed = false, tooMany = false, failed = false;
};

void moveOne(int rec, float x, float y, int seg, PassResult& res) {
  common::TraceBuffer& b = tb();
  const editor::AnswerSet& a = editor::gAnswerSet;
  UseEditedMap();
  // Drawn over first: a record beyond the map would be clamped onto the last one.
  if (rec >= 1 && rec <= b.SlotCount[2]) editor::DrawRec(rec, a.ColorErase, a.ColorErase);
  // The picked x is flipped here because on a mirrored map the record's x values have the opposite
  // sign.
  if (MirroredMap()) x = -x;
  const CloseMove result = CLOSEMOV(rec, x, y, seg);
  UseEditedMap();
  switch (result) {
    // The moved trace is now the last record of slot 2, so that record is the one redrawn.
    case CloseMove::Moved: editor::DrawRec(b.SlotCount[2], a.ColorTrace, a.ColorLocation); break;
    case CloseMove::NotClosed:
      editor::DrawRec(rec, a.ColorTrace, a.ColorLocation);
      res.notClosed = true;
      break;
    case CloseMove::TooMany:
      editor::DrawRec(rec, a.ColorTrace, a.ColorLocation);
      res.tooMany = true;
      break;
    case CloseMove::Deleted: break;
    case CloseMove::Missing:
    case CloseMove::Failed: res.failed = true; break;
  }
}

// The end of a pass; false when the command was given up.
bool endPass() {
  DropPickLine();
  UseEditedMap();
  const editor::PickList& p = editor::gPickList;
  const editor::HighlightList& h = editor::gHighlightList;
  PassResult res;
  if (p.NPick > 0 && p.CurPick >= 1) {
    const std::size_t k = std::size_t(p.CurPick);
    moveOne(p.PickRec[k], p.PickX[k], p.PickY[k], p.PickSeg[k], res);
  }
  // The loop stops at the first failure, so the remaining highlighted records are left untouched.
  for (int i = 1; i <= h.NHilite && !res.failed; ++i) {
    const std::size_t k = std::size_t(i);
    moveOne(h.HiliteRec[k], h.HilitePos[k], h.HiliteAux[k], h.HiliteSeg[k], res);
  }
  ClearPicks();
  if (res.notClosed) {
    WarningBeep();
    kit::messageBox(kit::BoxOkCancel, kit::IconInformation, "CLOSEMOV: Warning: One or more Polylines were not closed",
                    "TILK: CLOSEMOV Warning");
  }
  if (res.tooMany) {
    WarningBeep();
    kit::messageBox(kit::BoxOkCancel, kit::IconInformation,
                    "CLOSEMOV: Warning: One or more closed Polylines hold 20000 points\r"
                    "and cannot take another; they were left as they were",
                    "TILK: CLOSEMOV Warning");
  }
  if (res.failed) {
    AbandonCommand();
    return false;
  }
  return true;
}

}  // namespace

CloseMove CLOSEMOV(int Rec, float& X, float& Y, int Seg) {
  common::TraceBuffer& b = tb();
  common::WorkPoints& w = common::gWorkPoints;
  UseEditedMap();
  b.SlotRec[2] = Rec;
  float xmin, xmax, ymin, ymax;
  rt::Text<16> block;
  if (Rec < 1 || Rec > b.SlotCount[2] || common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "Unexpected End of File in S/R CLOSEMOV!", "TILK:CLOSEMOV Error");
    return CloseMove::Missing;
  }
  if (b.TraceName == b.DeletedName) return CloseMove::Deleted;
  if (common::ReadTracePoints(block) != 0) return CloseMove::Failed;
  if (!isClosed()) return CloseMove::NotClosed;
  const int n = b.TraceNpt;
  // Room is checked before anything is written: the new list has one point more.
  if (n + 1 > common::kMaxTracePoints) return CloseMove::TooMany;
  const rt::Text<16> name = b.TraceName, type = b.TraceType;
  // The points are copied to the work arrays first because the trace buffer is then rebuilt in
  // place. The old record is rewritten under the deleted name before the new record exists.
  TraceToWork();
  b.TraceName = b.DeletedName;
  if (WriteRecord(Rec) != 0) return CloseMove::Failed;
  // Seg is clamped so that s + 1 is still a point: with n = 5 and Seg = 9, s = 4, the last
  // segment.
  const int s = std::clamp(Seg, 1, n - 1);
  PointOnSeg(X, Y, w.WorkX[std::size_t(s)], w.WorkY[std::size_t(s)], w.WorkX[std::size_t(s + 1)], w.WorkY[std::size_t(s + 1)]);
  int m = 0;
  auto put = [&](float x, float y) {
    ++m;
    b.TraceX[std::size_t(m)] = x;
    b.TraceY[std::size_t(m)] = y;
  };
  // With n = 5 (P5 equal to P1) and s = 2, the list becomes X, P3, P4, P5, P2, X. The old closing
  // point survives once as P5, P1 is dropped, and m = n + 1, which is the room checked above.
  put(X, Y);
  for (int i = s + 1; i <= n; ++i) put(w.WorkX[std::size_t(i)], w.WorkY[std::size_t(i)]);
  for (int i = 2; i <= s; ++i) put(w.WorkX[std::size_t(i)], w.WorkY[std::size_t(i)]);
  put(X, Y);
  b.TraceNpt = m;
  b.TraceName = name;
  b.TraceType = type;
  if (WriteRecord(b.SlotCount[2] + 1) != 0) {
    RestoreRecord(Rec, name);  // the old trace lives on
    return CloseMove::Failed;
  }
  return CloseMove::Moved;
}

// Called for every token of the command. endPass runs only when PassToken returns true, and the
// command ends or switches only if endPass did not abandon it.
void CLOSEMOVCMD() {
  UseEditedMap();
  kit::setStatusText(1, "CLOSEMOV: Left-Click one or more Polylines to move closure point. Right Click=Multiple Picks Along Line");
  static const Collection kCollect{"CLOSEMOV", "attempted to edit too many items in one pass.",
                                   "TILK: CLOSEMOV Error", "CLOSEMOV"};
  if (PassToken(kCollect) && endPass()) editor::EndOrSwitchCommand();
}

}  // namespace editing
