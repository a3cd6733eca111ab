/*
 * Steps through the polylines of slot 2 that lie in the view and deletes the current one on
 * request. CYCLEDEL is called once per token and keeps its position in gCycleState between calls.
 * Each token sets where the search starts and in which direction it runs, then NextCycle scans the
 * records from there. The scan passes over deleted records, location marks, bars, traces outside
 * the view, names that NameOnLevel rejects and traces whose points cannot be read. The record
 * found is drawn highlighted, and the previous one is drawn in trace colours again.
 */
#include "editing/cycledel.h"

#include <algorithm>
#include <utility>

#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/pickline.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/viewcalls.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {

void NextCycle(int& Cur, int& Start, bool Fwd) {
  common::TraceBuffer& b = common::gTraceBuffer;
  const editor::AnswerSet& a = editor::gAnswerSet;
  const common::ViewWindow& v = editor::gViewWindow;
  b.ReadSlot = 2;
  const int n = b.SlotCount[2];
  if (n <= 0) return;
  const bool mirrored = MirroredMap();
  // Start is clamped only once. The loop then runs off either end without wrapping round, and that
  // ends in the beep below.
  for (int r = std::clamp(Start, 1, n); r >= 1 && r <= n; r += Fwd ? 1 : -1) {
    b.SlotRec[2] = r;
    float xmin, xmax, ymin, ymax;
    if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      WarningBeep();
      kit::messageBox(kit::BoxOkCancel, kit::IconQuestion,
                      "INREC Read Error in S/R NextCycle\rPlease contact Software Support", "TILK Error");
      return;
    }
    const rt::Text<16> name = b.TraceName;
    if (name == b.DeletedName || name == b.LocationMark) continue;
    const bool bar = name == b.BarName;
    if (mirrored) {
      xmin = -xmin;
      xmax = -xmax;
    }
    if (bar) xmax = xmin, ymax = ymin;
    // Mirroring reverses the x bounds, so both ranges are put in order before the overlap test
    // with the view window.
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    if (!(xmin <= v.ViewXMax && v.ViewXMin <= xmax && ymin <= v.ViewYMax && v.ViewYMin <= ymax)) continue;
    if (bar) continue;
    bool atTop = false, atBottom = false;
    if (!editor::NameOnLevel(name, atTop, atBottom)) continue;
    rt::Text<16> block;
    if (common::ReadTracePoints(block) != 0) continue;
    Start = r;
    editor::DrawRec(Start, a.ColorHilite, a.ColorHilite);
    // The previous Cur is redrawn only when it is a valid record other than the one found, so a
    // step that lands on the same record keeps its highlight.
    if (Cur > 0 && Cur <= n && Cur != r) editor::DrawRec(Cur, a.ColorTrace, a.ColorLocation);
    Cur = Start;
    return;
  }
  WarningBeep();
}

void CYCLEDEL() {
  editor::CommandState& cs = editor::gCommandState;
  const editor::AnswerSet& a = editor::gAnswerSet;
  CycleState& c = gCycleState;
  UseEditedMap();
  kit::setStatusText(1, "CYCLEDEL: Left-Click for NEXT, Right-Click for PREVIOUS. DELETE to delete current line, of CANCEL/FINISH");
  const int n = common::gTraceBuffer.SlotCount[2];
  const bool current = c.CycleCur > 0 && c.CycleCur <= n;
  if (cs.InToken == "CYCLEDEL") {
    c.CycleCur = 0;
    c.CycleStart = 1;
    c.CycleFwd = true;
    NextCycle(c.CycleCur, c.CycleStart, c.CycleFwd);
    cs.NextToken = "XYPOINTRC";
    editor::gDigitizedPoints.NDig = 0;
    editor::gHighlightList.NHilite = 0;
  } else if (cs.InToken == "XYPOINT" || cs.InToken == "XYPOINTDIG") {
    // The search starts one record past the current one. With Cur at 0 it starts at 1, and a
    // backward step from 0 gives -1, which NextCycle clamps to 1.
    c.CycleStart = c.CycleCur + 1;
    c.CycleFwd = true;
    NextCycle(c.CycleCur, c.CycleStart, c.CycleFwd);
  } else if (cs.InToken == "XYPOINTRC") {
    c.CycleStart = c.CycleCur - 1;
    c.CycleFwd = false;
    NextCycle(c.CycleCur, c.CycleStart, c.CycleFwd);
  } else if (cs.InToken == "DELETE") {
    if (!current) return;
    editor::DrawRec(c.CycleCur, a.ColorErase, a.ColorErase);
    UseEditedMap();
    if (!DeleteVK(c.CycleCur)) {
      c.CycleCur = 0;
      AbandonCommand();
      return;
    }
    // Cur is set to 0 so that NextCycle does not redraw the deleted record. The search then goes
    // on from that record in the direction of the last step.
    c.CycleStart = c.CycleFwd ? c.CycleCur + 1 : c.CycleCur - 1;
    c.CycleCur = 0;
    NextCycle(c.CycleCur, c.CycleStart, c.CycleFwd);
  } else if (cs.InToken == "CANCEL" || editor::IsCommand(cs.InToken.view())) {
    if (current) editor::DrawRec(c.CycleCur, a.ColorTrace, a.ColorLocation);
    c.CycleCur = 0;
    if (cs.InToken == "CANCEL") {
      kit::setStatusText(1, editor::kNoCommand);
      cs.CurCommand = "NONE";
    } else {
      editor::EndOrSwitchCommand();
    }
  } else {
    WarningBeep();
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "Illegal Command in CYCLEDEL.  Please select CANCEL or FINISH",
                    "TILK: DELETEVK Error");
  }
}

}  // namespace editing
