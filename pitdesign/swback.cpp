#include "pitdesign/swback.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/pickline.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "editor/seams.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/expand.h"

namespace pitdesign {

namespace {

constexpr const char* kTitle = "TILK: SWBACK Error";

using editor::A;
using editor::dig;

// The preview: the segments through the switchback points as drawn (the digitized points), in
// the pen, normal plot mode and solid fill; the pen and mode in use before are put back.
void drawPreview(int pen) {
  const editor::DigitizedPoints& d = dig();
  if (d.NDig < 2) return;
  kit::savePen();
  common::SelectPen(pen);
  kit::setLineType(kit::LineSolid);
  kit::setPlotMode(kit::ModeNormal);
  kit::setFillStyle(kit::FillSolid);
  for (int i = 1; i < d.NDig; ++i) {
    const std::size_t a = std::size_t(i), b = a + 1;
    kit::line(d.DigX[a], d.DigY[a], d.DigX[b], d.DigY[b]);
  }
  kit::restorePen();
}

void reminder() {
  editing::ErrorBox("Please select Finish to Complete the Switchback,\ror Cancel to Cancel the Switchback.", kTitle,
                    kit::IconQuestion);
}

void endOfFileBox() {
  editing::ErrorBox("Unexpected End of File in S/R SWBACK!", kTitle, kit::IconQuestion, false);
}

// CANCEL, and the refusals that drop the switchback: the preview erased first, so that the
// polyline drawn again afterwards keeps every pixel where the preview met it.
void cancelSwitchback() {
  if (dig().NDig > 0) drawPreview(A().ColorErase);
  RedrawPickedContour();
  dig().NDig = 0;
  editor::gPitWork.RoadCount = 0;
  editor::gHighlightList.NHilite = 0;
  editor::gPickList.CurPick = 0;
  kit::setStatusText(1, "SWBACK: Last Switchback Cancelled.  Choose another or FINISH");
}

// The spot segment of the current candidate becomes road 1 (a pick on the last vertex takes the
// last segment).
void spotFromCandidate() {
  const editor::PickList& p = editor::gPickList;
  if (p.CurPick < 1) return;
  gSwitchback.SpotSeg = p.PickSeg[std::size_t(p.CurPick)];
  editor::gPitWork.RoadCount += 1;
  int k = editor::gPitWork.RoadCount;
  ShowRoads(k, gSwitchback.SpotSeg);
}

// The spot pick. PickItem takes the point as shown (it mirrors sections itself), like every
// other pick of the edited map.
void spotPick(float tol) {
  RedrawPickedContour();
  editor::gPickList.CurPick = 0;
  float x = editor::gCommandState.PointX, y = editor::gCommandState.PointY;
  common::ViewToPlan(x, y);
  editing::UseEditedMap();
  int start = 1;
  editor::PickItem(x, y, start, true, tol, true, false);
  editor::gPitWork.RoadCount = 0;
  spotFromCandidate();
}

// The tangent pick: the point must lie on the picked polyline (compared in map coordinates, so
// mirrored on sections); the arc and the tangent point become the 12 switchback points.
void tangentPick(float tol) {
  if (!editing::ReadEditedRecord(PickedContour())) {
    endOfFileBox();
    return;
  }
  const int n = common::gTraceBuffer.TraceNpt;
  if (n > kSwitchbackMaxPoints) {
    editing::ErrorBox("There are too many points in the currently picked polyline.\rSwitchback cannot insert "
                      "additional points!",
                      kTitle, kit::IconExclamation, false);
    cancelSwitchback();
    return;
  }
  editing::TraceToWork();
  const common::WorkPoints& w = common::gWorkPoints;
  float x = editor::gCommandState.PointX, y = editor::gCommandState.PointY;
  editing::ViewToMap(x, y);
  float dist = 0;
  int seg = 0;
  editor::NearSeg(x, y, &w.WorkX[1], &w.WorkY[1], n, dist, seg);
  if (dist > tol || seg < 1) {
    editing::ErrorBox("Tangent Point must be on original trace chosen\rfor the Switchback.  Pick new tangent point, "
                      "or CANCEL.",
                      kTitle, kit::IconExclamation);
    return;
  }
  SwitchbackState& s = gSwitchback;
  s.TanSeg = seg;
  const std::size_t t = std::size_t(seg);
  editing::PointOnSeg(x, y, w.WorkX[t], w.WorkY[t], w.WorkX[t + 1], w.WorkY[t + 1]);
  if (const int fault = SwitchbackArc(w.WorkX.data(), w.WorkY.data(), n, s.SpotSeg, s.TanSeg, x, y, s.PointX.data(),
                                      s.PointY.data());
      fault != kSwitchbackBuilt) {
    const char* why = fault == kSwitchbackNoBefore ? "No segment before the spot segment to turn from."
                      : fault == kSwitchbackNoAfter ? "No segment after the spot segment to turn from."
                                                    : "Zero length segment exists.  Try filtering map.";
    editing::ErrorBox(std::string("ERROR:  Cannot add switchback to this road\r") + why, kTitle, kit::IconQuestion, false);
    cancelSwitchback();
    return;
  }
  s.PointX[kSwitchbackPoints] = x;
  s.PointY[kSwitchbackPoints] = y;
  editor::DigitizedPoints& d = dig();
  for (std::size_t i = 1; i <= std::size_t(kSwitchbackPoints); ++i) {
    float vx = s.PointX[i], vy = s.PointY[i];
    editing::MapToView(vx, vy);
    d.DigX[i] = vx;
    d.DigY[i] = vy;
  }
  d.NDig = kSwitchbackPoints;
  drawPreview(A().ColorInput);
}

// A command keyword: a switchback with its 12 points is stored; a spot alone is dropped.
void completeSwitchback() {
  editor::PitWork& pw = editor::gPitWork;
  editor::PickList& p = editor::gPickList;
  const int rec = PickedContour();
  if (pw.RoadCount >= 1 && dig().NDig == 0) {
    RedrawPickedContour();
    p.CurPick = 0;
    pw.RoadCount = 0;
    return;
  }
  if (dig().NDig != kSwitchbackPoints || rec < 1) return;
  editing::UseEditedMap();
  editor::DrawRec(rec, A().ColorErase, A().ColorErase);
  // The picked record read again now: the drawing between tokens has filled the trace record and
  // the work points with other records. Its name and attribute fields go to the new trace.
  const bool read = editing::ReadEditedRecord(rec);
  dig().NDig = 0;
  p.CurPick = 0;
  pw.RoadCount = 0;
  if (!read) {
    endOfFileBox();
    return;
  }
  common::TraceBuffer& b = common::gTraceBuffer;
  editing::TraceToWork();
  const common::WorkPoints& w = common::gWorkPoints;
  const SwitchbackState& s = gSwitchback;
  b.TraceNpt = SwitchbackList(w.WorkX.data(), w.WorkY.data(), b.TraceNpt, s.SpotSeg, s.TanSeg, s.PointX.data(),
                              s.PointY.data(), b.TraceX.data(), b.TraceY.data());
  // The new trace is stored before the old one is deleted, so that a failed write loses nothing.
  if (editing::WriteRecord(b.SlotCount[2] + 1) != 0) return;
  const int added = b.SlotCount[2];
  editing::UseEditedMap();
  editing::DeleteVK(rec);
  // The road as it now runs, over its preview, without waiting for the next redraw.
  editing::UseEditedMap();
  editor::DrawRec(added, A().ColorTrace, A().ColorLocation);
}

}  // namespace

int SwitchbackArc(const float* PX, const float* PY, int n, int s, int tanSeg, float tx, float ty, float* SX, float* SY) {
  if (s < 1 || s + 1 > n) return kSwitchbackZeroLength;
  const std::size_t i = std::size_t(s);
  float cx, cy, ax, ay, nx, ny;
  if (s < tanSeg) {
    if (s < 2) return kSwitchbackNoBefore;
    cx = PX[i], cy = PY[i];
    ax = 2 * PX[i] - PX[i + 1], ay = 2 * PY[i] - PY[i + 1];
    nx = PX[i] - PX[i - 1], ny = PY[i] - PY[i - 1];
  } else {
    if (s + 2 > n) return kSwitchbackNoAfter;
    cx = PX[i + 1], cy = PY[i + 1];
    ax = 2 * PX[i + 1] - PX[i], ay = 2 * PY[i + 1] - PY[i];
    nx = PX[i + 1] - PX[i + 2], ny = PY[i + 1] - PY[i + 2];
  }
  const float r = std::hypot(PX[i + 1] - PX[i], PY[i + 1] - PY[i]);
  const float ln = std::hypot(nx, ny);
  if (!(r > 0) || !(ln > 0)) return kSwitchbackZeroLength;
  const float ex = cx + r * nx / ln, ey = cy + r * ny / ln;
  // A and E are both R from C, so the chord's middle is its point nearest C: a neighbour that
  // runs straight on puts it on C. The turn is then the half circle from A to E.
  if (!(std::hypot(ax + 0.5f * (ex - ax) - cx, ay + 0.5f * (ey - ay) - cy) > 1.0e-3f * r)) {
    const float ux = (ax - cx) / r, uy = (ay - cy) / r;  // from C towards A
    // The half circle's side: the left of the way from A to E, unless the tangent point lies
    // to the right of the road's line.
    float px = uy, py = -ux;
    if (px * (tx - cx) + py * (ty - cy) < -1.0e-3f * r) px = -px, py = -py;
    for (int k = 0; k <= 10; ++k) {
      const float a = float(k) * 3.14159265f / 10.0f;
      SX[k + 1] = cx + r * (std::cos(a) * ux + std::sin(a) * px);
      SY[k + 1] = cy + r * (std::cos(a) * uy + std::sin(a) * py);
    }
    return kSwitchbackBuilt;
  }
  for (int k = 0; k <= 10; ++k) {
    const float f = float(k) / 10.0f;
    const float qx = ax + f * (ex - ax) - cx, qy = ay + f * (ey - ay) - cy;
    const float q = std::hypot(qx, qy);
    SX[k + 1] = cx + r * qx / q;
    SY[k + 1] = cy + r * qy / q;
  }
  return kSwitchbackBuilt;
}

int SwitchbackList(const float* PX, const float* PY, int n, int s, int tanSeg, const float* SX, const float* SY,
                   float* OX, float* OY) {
  int m = 0;
  auto put = [&](float x, float y) {
    ++m;
    OX[m] = x;
    OY[m] = y;
  };
  if (s < tanSeg) {
    for (int i = 1; i <= s; ++i) put(PX[i], PY[i]);
    for (int j = 1; j <= kSwitchbackPoints; ++j) put(SX[j], SY[j]);
    for (int i = tanSeg + 1; i <= n; ++i) put(PX[i], PY[i]);
  } else {
    for (int i = 1; i <= tanSeg; ++i) put(PX[i], PY[i]);
    for (int j = kSwitchbackPoints; j >= 1; --j) put(SX[j], SY[j]);
    for (int i = s + 1; i <= n; ++i) put(PX[i], PY[i]);
  }
  return m;
}

void SWBACK() {
  editor::CommandState& cs = editor::gCommandState;
  editor::PickList& p = editor::gPickList;
  editor::PitWork& w = editor::gPitWork;
  const float tol = editing::PickTolerance();
  const editor::Token& tok = cs.InToken;
  if (tok == "SWBACK") {
    cs.NextToken = "NEWPICK";
    if (p.CurPick == 0 && w.RoadCount <= 1) w.RoadCount = 0;
    kit::setStatusText(1, "SWBACK: Pick spot on Road to Switchback.  Then pick on Tangent.");
  } else if (tok == "NEWPICK") {
    // With the 12 points set the pick stays: the preview and the points belong to it.
    if (dig().NDig != 0) {
      reminder();
      return;
    }
    w.RoadCount = 0;
    if (p.CurPick > 0) {
      editing::UseEditedMap();
      int start = 1;
      editor::PickItem(0, 0, start, false, tol, true, false);
      spotFromCandidate();
    }
  } else if (tok == "XYPOINT") {
    if (w.RoadCount < 0 || dig().NDig != 0) reminder();
    else if (w.RoadCount == 0) spotPick(tol);
    else tangentPick(tol);
  } else if (tok == "CANCEL") {
    cancelSwitchback();
  } else if (!editor::IsCommand(tok.view())) {
    editing::ErrorBox("Illegal Command in SWBACK.  Please select CANCEL or FINISH", kTitle, kit::IconQuestion);
  } else {
    completeSwitchback();
    editor::EndOrSwitchCommand();
  }
}

}  // namespace pitdesign
