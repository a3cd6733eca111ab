/*
 * Lets the user redraw a stretch of a polyline of the edited map. A first click picks the polyline
 * and fixes the start of the stretch on the picked segment, further clicks add display points, and
 * END joins the last one back to the nearest segment of the original. REPLACE routes each input
 * token; the digitized points and gReplaceState carry the stretch between tokens, and the pick
 * list's current candidate names the record. END writes the spliced trace as a new record of slot
 * 2 and then deletes the old one.
 */
#include "editing/replace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "common/clip.h"
#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/pickline.h"
#include "editing/polyline.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {

namespace {

constexpr const char* kTitle = "TILK: REPLACE Error";
constexpr int kMax = common::kMaxTracePoints;

using common::tb;
using editor::A;
using editor::cs;
using editor::dig;

bool noCandidate() { return editor::gPickList.NPick <= 0 || editor::gPickList.CurPick <= 0; }

void missingBox() { ErrorBox("Unexpected End of File in S/R REPLACE!", kTitle, kit::IconQuestion, false); }

// Gives up the command after its box: the new stretch is erased and no command runs.
void abandon() {
  editor::RubberOff();
  DrawInputLine(dig().DigX.data(), dig().DigY.data(), dig().NDig, A().ColorErase);
  dig().NDig = 0;
  AbandonCommand();
}

// After PickItem made a candidate current: the start of the stretch on the picked segment.
void startSteps(bool afterNewPick) {
  const common::TraceBuffer& b = tb();
  const editor::PickList& p = editor::gPickList;
  ReplaceState& r = gReplaceState;
  if (!ReadEditedRecord(editor::PickedRec())) {
    missingBox();
    abandon();
    return;
  }
  const int n = b.TraceNpt;
  float x = p.PickX[std::size_t(p.CurPick)], y = p.PickY[std::size_t(p.CurPick)];
  // On a mirrored map X is negated before the pick point is compared with the trace's map points.
  if (MirroredMap()) x = -x;
  if (n >= 2) {
    // The segment is clamped to 1 .. n-1 so that points s and s+1 exist; with 4 points a segment
    // of 7 becomes 3. A trace of fewer than 2 points keeps the raw pick point.
    const std::size_t s = std::size_t(std::clamp(editor::PickedSeg(), 1, n - 1));
    PointOnSeg(x, y, b.TraceX[s], b.TraceY[s], b.TraceX[s + 1], b.TraceY[s + 1]);
  }
  r.ReplX = x;
  r.ReplY = y;
  r.ReplName = b.TraceName;
  // DigX and DigY hold display points, so the start goes back through MapToView; END turns every
  // point back with ViewToMap.
  MapToView(x, y);
  dig().DigX[1] = x;
  dig().DigY[1] = y;
  // A click starts the stretch with the rubber band and a first point. After NEWPICK the point is
  // only moved, and the rubber band is restarted only if it was showing.
  if (!afterNewPick) {
    editor::RubberOn(x, y);
    dig().NDig = 1;
  } else if (cs().RubberActive == 1) {
    editor::RubberOff();
    editor::RubberOn(x, y);
  }
}

void point() {
  kit::setStatusText(1, "REPLACE: Left-Click additional replacement points, last point back on original line, END "
                        "(Do not cross a closure point)");
  editor::DigitizedPoints& d = dig();
  const float x = cs().PointX, y = cs().PointY;
  // With no point yet the click is a pick: the display point is turned to plan coordinates for
  // PickItem, and a found candidate starts the stretch.
  if (d.NDig == 0) {
    float px = x, py = y;
    common::ViewToPlan(px, py);
    int start = 1;
    editor::PickItem(px, py, start, true, PickTolerance(), true, false);
    if (!noCandidate()) startSteps(false);
  } else if (d.NDig < kMax - 1) {
    editor::RubberOff();
    cs().NextToken = "END";
    const std::size_t n = std::size_t(d.NDig);
    d.DigX[n + 1] = x;
    d.DigY[n + 1] = y;
    d.NDig += 1;
    editor::RubberOn(x, y);
    DrawInputSegment(d.DigX[n], d.DigY[n], x, y, A().ColorInput);
  } else {
    ErrorBox("You have exceeded the maximum number of data points for a\r"
             "single Polyline.  Choose END or CLOSE to finish.",
             kTitle, kit::IconQuestion);
  }
}

void cancel() {
  editor::RubberOff();
  editor::DigitizedPoints& d = dig();
  if (d.NDig > 0) DrawInputLine(d.DigX.data(), d.DigY.data(), d.NDig, A().ColorErase);
  d.NDig = 0;
  // The picked record is still stored unchanged: it is only drawn normally again.
  if (editor::gPickList.CurPick > 0) {
    UseEditedMap();
    editor::DrawRec(editor::PickedRec(), A().ColorTrace, A().ColorLocation);
  }
  editor::gHighlightList.NHilite = 0;
  editor::gPickList.CurPick = 0;
  kit::setStatusText(1, "REPLACE: Last REPLACE Cancelled.  Choose another or FINISH");
}

// "END": the old points before the stretch, the new points and the old points after it.
void store() {
  editor::DigitizedPoints& d = dig();
  common::TraceBuffer& b = tb();
  common::WorkPoints& w = common::gWorkPoints;
  if (d.NDig < 2) {
    ErrorBox("Illegal Command in REPLACE.  No Current Replacement to END.\r"
             " You must have digitized at least two points.",
             kTitle, kit::IconQuestion);
    return;
  }
  editor::RubberOff();
  // The last digitized point, in map coordinates, must lie within the pick tolerance of the
  // original trace.
  float ex = d.DigX[std::size_t(d.NDig)], ey = d.DigY[std::size_t(d.NDig)];
  ViewToMap(ex, ey);
  const int old = editor::PickedRec();
  if (!ReadEditedRecord(old)) {
    missingBox();
    abandon();
    return;
  }
  const int npt = b.TraceNpt;
  TraceToWork();
  // The segment nearest the last point; segments of no length are passed over.
  int e = 0;
  float dmin = 1.0e30f;
  for (int k = 1; k < npt; ++k) {
    const std::size_t i = std::size_t(k);
    const float dist = common::PointSegDistance(ex, ey, w.WorkX[i], w.WorkY[i], w.WorkX[i + 1], w.WorkY[i + 1]);
    if (dist >= 0 && dist < dmin) {
      dmin = dist;
      e = k;
    }
  }
  // The stretch is kept and the rubber band restarted, so another end point can be digitized.
  if (dmin > PickTolerance()) {
    ErrorBox("Last Replacement point must be on original trace.\r"
             "Digitize new end point, or CANCEL.",
             kTitle);
    editor::RubberOn(cs().PointX, cs().PointY);
    return;
  }
  // The result holds points 1..min(s,e), the n new ones, and max(s,e)+1..npt, which is n + npt -
  // |e - s|. For example, npt 5, s 2, e 4 and n 3 give 2 + 3 + 1 = 6.
  const int s = std::clamp(editor::PickedSeg(), 1, std::max(npt - 1, 1));
  if (d.NDig + npt - std::abs(e - s) > kMax) {
    ErrorBox("Adding the Replacement points would exceed the total points\r"
             "allowed for this program.  CANCEL the Replace!",
             kTitle);
    return;
  }
  UseEditedMap();
  editor::DrawRec(old, A().ColorErase, A().ColorErase);
  DrawInputSegment(d.DigX[std::size_t(d.NDig - 1)], d.DigY[std::size_t(d.NDig - 1)], d.DigX[std::size_t(d.NDig)],
                   d.DigY[std::size_t(d.NDig)], A().ColorErase);
  // The record again: the drawing reuses the trace record, whose attributes the new trace takes.
  if (!ReadEditedRecord(old)) {
    missingBox();
    abandon();
    return;
  }
  TraceToWork();
  const int n = d.NDig;
  std::vector<float> dx(std::size_t(n) + 1), dy(std::size_t(n) + 1);
  for (int i = 1; i <= n; ++i) {
    dx[std::size_t(i)] = d.DigX[std::size_t(i)];
    dy[std::size_t(i)] = d.DigY[std::size_t(i)];
    ViewToMap(dx[std::size_t(i)], dy[std::size_t(i)]);
  }
  // The end point is moved exactly onto segment e so that the new run meets the old line.
  const std::size_t ei = std::size_t(e), ni = std::size_t(n);
  PointOnSeg(dx[ni], dy[ni], w.WorkX[ei], w.WorkY[ei], w.WorkX[ei + 1], w.WorkY[ei + 1]);
  // with tells whether the new points run in the trace's own direction. On a single segment the
  // order is kept when the end lies at least as far from that segment's first vertex as the start.
  // For s 4, e 2 the run is inserted from the end point back to the start.
  bool with = s < e;
  if (s == e) {
    const std::size_t si = std::size_t(s);
    const float de = (dx[ni] - w.WorkX[ei]) * (dx[ni] - w.WorkX[ei]) + (dy[ni] - w.WorkY[ei]) * (dy[ni] - w.WorkY[ei]);
    const float ds = (dx[1] - w.WorkX[si]) * (dx[1] - w.WorkX[si]) + (dy[1] - w.WorkY[si]) * (dy[1] - w.WorkY[si]);
    with = de >= ds;
  }
  const int m = std::min(s, e), M = std::max(s, e);
  int k = 0;
  auto put = [&](float x, float y) {
    ++k;
    b.TraceX[std::size_t(k)] = x;
    b.TraceY[std::size_t(k)] = y;
  };
  // The old vertices m+1..M, which lie between the two joins, are dropped; for s equal to e none
  // are.
  for (int i = 1; i <= m; ++i) put(w.WorkX[std::size_t(i)], w.WorkY[std::size_t(i)]);
  for (int i = 1; i <= n; ++i) {
    const std::size_t j = std::size_t(with ? i : n - i + 1);
    put(dx[j], dy[j]);
  }
  for (int i = M + 1; i <= npt; ++i) put(w.WorkX[std::size_t(i)], w.WorkY[std::size_t(i)]);
  b.TraceNpt = k;
  b.TraceName = gReplaceState.ReplName;
  // The new trace is stored before the old one is deleted, so that a failed write loses nothing.
  if (WriteRecord(b.SlotCount[2] + 1) != 0) {
    abandon();
    return;
  }
  UseEditedMap();
  DeleteVK(old);
  d.NDig = 0;
  kit::setStatusText(1, "REPLACE: Last REPLACE Completed.  Choose another or FINISH");
  editor::gHighlightList.NHilite = 0;
  editor::gPickList.CurPick = 0;
}

}  // namespace

void REPLACE() {
  UseEditedMap();
  const editor::Token& tok = cs().InToken;
  editor::DigitizedPoints& d = dig();
  if (tok == "REPLACE") {
    if (editor::gPickList.CurPick == 0 && d.NDig <= 1) {
      kit::setStatusText(1, "REPLACE: Left-Click on line to REPLACE.");
      cs().NextToken = "NEWPICK";
      d.NDig = 0;
    }
  } else if (tok == "NEWPICK") {
    // NEWPICK acts only while a candidate is current and at most the start point exists; if
    // PickItem leaves no candidate, the stretch and the rubber band are dropped.
    if (editor::gPickList.CurPick < 1 || d.NDig > 1) return;
    int start = 1;
    editor::PickItem(0, 0, start, false, PickTolerance(), true, false);
    if (noCandidate()) {
      editor::RubberOff();
      d.NDig = 0;
      return;
    }
    startSteps(true);
  } else if (tok == "XYPOINT" || tok == "XYPOINTDIG") {
    point();
  } else if (tok == "ARC180") {
    ArcToken("REPLACEMENT", kTitle);
  } else if (tok == "CANCEL") {
    cancel();
  } else if (tok == "LASTLENGTH") {
    if (d.NDig >= 2) SLENGTH();
  } else if (tok == "END") {
    store();
  } else if (d.NDig == 0 && editor::IsCommand(tok.view())) {
    cs().RubberShown = true;
    editor::EndOrSwitchCommand();
  } else {
    ErrorBox("Illegal Command in REPLACE.  Please select END or CANCEL", kTitle, kit::IconQuestion);
  }
}

}  // namespace editing
