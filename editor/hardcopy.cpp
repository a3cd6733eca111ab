#include "editor/hardcopy.h"

#include "common/hardcopy.h"
#include "common/palette.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/audit.h"
#include "editor/bench.h"
#include "editor/commands.h"
#include "editor/draw.h"
#include "editor/grades.h"
#include "editor/pick.h"
#include "editor/plotdraw.h"
#include "editor/plotread.h"
#include "editor/redraw.h"
#include "editor/seams.h"
#include "editor/viewcalls.h"
#include "kit/graphics.h"
#include "kit/hardcopy.h"
#include "runtime/freefmt.h"

namespace editor {

void FitHardcopyArea(float& X1, float& X2, float& Y1, float& Y2, int p) {
  if (p <= 0) return;
  if (p < 100) {
    const float c = 0.5f * (X1 + X2), w = float(p) / 100.0f * (Y2 - Y1);
    X1 = c - 0.5f * w;
    X2 = c + 0.5f * w;
  } else {
    const float c = 0.5f * (Y1 + Y2), h = (X2 - X1) * 100.0f / float(p);
    Y1 = c - 0.5f * h;
    Y2 = c + 0.5f * h;
  }
}

namespace {


bool slotDone(int slot) {
  return gRedrawState.RedrawRec[std::size_t(slot)] > common::gTraceBuffer.SlotCount[std::size_t(slot)];
}

// A background slot 3..5 still to print: only a phase that is shown is printed, and one that is
// not counts as done (outside pit design the sections behind and in front are not printed, so
// the print never waits for them).
bool phasePending(int k) { return A().ShowPhases == 1 && A().ShowPhase(k) == 1 && !slotDone(k + 2); }

// The next record of a slot that prints something; records that print nothing are passed over.
void printRecord(int slot, bool highlight, int tracePen, int locPen) {
  common::gTraceBuffer.ReadSlot = slot;
  int& rec = gRedrawState.RedrawRec[std::size_t(slot)];
  const int count = common::gTraceBuffer.SlotCount[std::size_t(slot)];
  do {
    const bool drew = highlight && IsPicked(rec) ? DrawRec(rec, A().ColorHilite, A().ColorHilite)
                                                 : DrawRec(rec, tracePen, locPen);
    rec += 1;
    if (drew) return;
  } while (rec <= count);
}

// The current input: the digitized points, the road picks of a running expansion and the
// location being entered. No rubber band, tie lines or DXF map.
void printInput() {
  kit::setFillStyle(kit::FillOutline);
  common::SelectPen(A().ColorInput);
  const DigitizedPoints& d = gDigitizedPoints;
  if (d.NDig >= 2) kit::polyline(&d.DigX[1], &d.DigY[1], d.NDig);
  const PitWork& w = gPitWork;
  if (w.RoadCount > 0) {
    common::SelectPen(A().ColorHiliteRoad);
    for (int k = 1; k <= w.RoadCount && k <= 3; ++k) {
      const auto i = std::size_t(k);
      kit::line(w.RoadStartX[i], w.RoadStartY[i], w.RoadEndX[i], w.RoadEndY[i]);
    }
  }
  if (gCommandState.CurCommand == "LOCATION" && d.NDig > 0)
    LocationLabel(gLocationInput.LocPointX, gLocationInput.LocPointY, A().ColorInput, A().CurLocName);
}

}  // namespace

void HCPLOT(float X1, float X2, float Y1, float Y2) {
  RedrawState& r = gRedrawState;
  // The plot the view shows, chosen by the screen's own rule for every map type.
  ChoosePlotRange();
  for (int s = 2; s <= 5; ++s) r.RedrawRec[std::size_t(s)] = 1;
  r.GradeRow = 1;
  if (!common::HardcopyOptionsDialog()) return;
  FitHardcopyArea(X1, X2, Y1, Y2, kit::hardcopyInfo(kit::HcAspect));
  AuditLine(" HCPLOT X1,X2,Y1,Y2 " + rt::writeFree({X1, X2, Y1, Y2}));
  if (!kit::beginHardcopy()) {
    common::HardcopyFailedBox("TILK: Print Error");
    return;
  }
  kit::setDrawingArea(0, 0, 1, 1);
  kit::setUserUnits(X1, X2, Y1, Y2);
  kit::setPlotMode('N');
  kit::clear();
  // Each pass prints one grade-block row and one element of the background plot; the phases,
  // the edited map and the input follow once both are done, one record per pass.
  for (;;) {
    // Rows that print nothing (outside the view, waste) do not take a pass of their own.
    while (!GradeRowsDone(r.GradeRow)) {
      const bool drew = BlockGradeRow(r.GradeRow);
      r.GradeRow += 1;
      if (drew) break;
    }
    if (!PlotHeadersDone()) PrintPlotHeader(X1, X2, Y1, Y2);
    else if (!PlotPointsDone()) PrintPlotVector(X1, X2, Y1, Y2);
    if (!GradeRowsDone(r.GradeRow) || !PlotHeadersDone() || !PlotPointsDone()) continue;
    if (phasePending(1)) {
      printRecord(3, false, A().PhaseColor[1], A().ColorLocation);
    } else if (phasePending(2)) {
      printRecord(4, false, A().PhaseColor[2], A().ColorLocation);
    } else if (phasePending(3)) {
      printRecord(5, false, A().PhaseColor[3], A().ColorLocation);
    } else if (!slotDone(2)) {
      printRecord(2, true, A().ColorTrace, A().ColorLocation);
    } else {
      printInput();
      break;
    }
  }
  common::FinishHardcopy("TILK: Print", "TILK: Print Error");
  common::gTraceBuffer.ReadSlot = 2;
}

}  // namespace editor
