#include "editor/redraw.h"

#include <algorithm>

#include "common/palette.h"
#include "common/tracefile.h"
#include "common/viewwindow.h"
#include "editor/answerset.h"
#include "editor/bench.h"
#include "editor/commands.h"
#include "editor/draw.h"
#include "editor/grades.h"
#include "editor/pick.h"
#include "editor/plotdraw.h"
#include "editor/plotread.h"
#include "editor/seams.h"
#include "editor/viewcalls.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/window.h"

namespace editor {

namespace {


// The next record of a display slot that shows something; the slot's cursor moves past it.
// Records that draw nothing (deleted, outside the view, off the shown levels) cost only their
// directory entry and are passed over in the same pass, so that every pass draws: a zoomed-in
// view of a large map is not spread over thousands of idle passes.
void drawSlotRecord(int slot, int tracePen, int locPen) {
  common::gTraceBuffer.ReadSlot = slot;
  int& rec = gRedrawState.RedrawRec[std::size_t(slot)];
  const int count = common::gTraceBuffer.SlotCount[std::size_t(slot)];
  do {
    const bool drew = DrawRec(rec, tracePen, locPen);
    rec += 1;
    if (drew) return;
  } while (rec <= count);
}

void drawOverlays() {
  kit::setFillStyle(kit::FillOutline);
  common::SelectPen(A().ColorInput);
  kit::setPlotMode('N');
  const DigitizedPoints& d = gDigitizedPoints;
  if (d.NDig >= 2) kit::polyline(&d.DigX[1], &d.DigY[1], d.NDig);
  // The road segments picked by a running expansion.
  common::SelectPen(A().ColorHiliteRoad);
  const PitWork& w = gPitWork;
  for (int k = 1; k <= w.RoadCount && k <= 3; ++k)
    kit::line(w.RoadStartX[std::size_t(k)], w.RoadStartY[std::size_t(k)], w.RoadEndX[std::size_t(k)], w.RoadEndY[std::size_t(k)]);
  // The location being entered is not in the trace files yet.
  if (gCommandState.CurCommand == "LOCATION" && d.NDig > 0)
    LocationLabel(gLocationInput.LocPointX, gLocationInput.LocPointY, A().ColorInput, A().CurLocName);
  if (gCommandState.TieMode) DrawTies(1, 0);
  gRedrawState.OverlaysDrawn = true;
}

}  // namespace

bool PlotShowsPolygons() { return A().ShowPlot != 0 && gRedrawState.PlotHeaderEnd > 0; }

void RedrawStart(bool recordView) {
  kit::setStatusText(2, " ");
  kit::setStatusText(3, " ");
  if (!gCommandState.PitMode) {
    kit::setStatusText(4, " ");
    kit::setStatusText(5, " ");
  }
  kit::setStatusText(6, " ");
  kit::setStatusText(7, " ");
  const common::ViewWindow& v = gViewWindow;
  kit::setDrawingArea(0, 0, 1, 1);
  kit::setUserUnits(v.ViewXMin, v.ViewXMax, v.ViewYMin, v.ViewYMax);
  kit::setPlotMode('N');
  // Exclusive-or figures (zoom box, rubber band, bullseye, tablet marker) show in their own pen
  // only when the kit knows the colour they are drawn over.
  const auto& pens = common::gPenTable;
  const auto bg = std::size_t(std::clamp(common::BackgroundPen(), 0, common::kMaxPen));
  kit::setBackground(pens.red[bg], pens.green[bg], pens.blue[bg]);
  kit::clear();
  kit::setFillStyle(kit::FillSolid);
  common::SelectPen(common::BackgroundPen());
  kit::rectangle(v.ViewXMin, v.ViewYMin, v.ViewXMax, v.ViewYMax);
  kit::setFillStyle(kit::FillOutline);
  ChoosePlotRange();
  if (recordView) common::PushView(gViewHistory, v);
  RedrawState& r = gRedrawState;
  for (int s = 2; s <= 6; ++s) r.RedrawRec[std::size_t(s)] = 1;
  r.GradeRow = 1;
  r.OverlaysDrawn = false;
  r.ReadErrorShown.fill(false);
  kit::setEventDelivery(kit::MouseMove, true);
}

bool RedrawView() {
  if (!gRedrawState.ViewShown) return false;
  RedrawStart(false);
  return true;
}

bool RedrawLayersDone() {
  return GradeRowsDone(gRedrawState.GradeRow) && PlotHeadersDone() && PlotPointsDone() &&
         PhaseDone(1) && PhaseDone(2) && PhaseDone(3) && PhaseDone(0);
}

bool RedrawStep() {
  RedrawState& r = gRedrawState;
  const bool pit = gCommandState.PitMode;
  // Each stage's done test is taken when the stage is reached, after the stages before it have
  // drawn their item of this pass.
  // Rows that draw nothing (outside the view, waste) do not take a pass of their own.
  while (!GradeRowsDone(r.GradeRow)) {
    const bool drew = BlockGradeRow(r.GradeRow);
    r.GradeRow += 1;
    if (drew) break;
  }
  bool below = GradeRowsDone(r.GradeRow);
  if (below && !PlotHeadersDone()) DrawPlotHeader();
  below = below && PlotHeadersDone();
  if (below && !PlotPointsDone()) DrawPlotVector();
  below = below && PlotPointsDone();
  if (below && !PhaseDone(1)) {
    if (pit) drawSlotRecord(3, A().PhaseColor[1], A().ColorLocation);
    else drawSlotRecord(3, A().NeighbourColor, -1);
  }
  below = below && PhaseDone(1);
  if (below && !PhaseDone(2)) {
    if (pit) drawSlotRecord(4, A().PhaseColor[2], A().ColorLocation);
    else drawSlotRecord(4, A().NeighbourColor, -1);
  }
  below = below && PhaseDone(2);
  if (below && !PhaseDone(3)) drawSlotRecord(5, A().PhaseColor[3], A().ColorLocation);
  below = below && PhaseDone(3);
  if (below && !SlotPending()) drawSlotRecord(6, A().ColorTrace, A().ColorLocation);
  const bool dxfDone = SlotPending();
  if (below && dxfDone && !PhaseDone(0)) {
    common::gTraceBuffer.ReadSlot = 2;
    const int count = common::gTraceBuffer.SlotCount[2];
    bool drew = false;
    do {
      const int rec = r.RedrawRec[2];
      if (IsPicked(rec)) drew = DrawRec(rec, A().ColorHilite, A().ColorHilite);
      else drew = DrawRec(rec, A().ColorTrace, A().ColorLocation);
      r.RedrawRec[2] += 1;
    } while (!drew && r.RedrawRec[2] <= count);
  }
  below = below && PhaseDone(0);
  if (below && !r.OverlaysDrawn) drawOverlays();
  return below && r.OverlaysDrawn && dxfDone;
}

}  // namespace editor
