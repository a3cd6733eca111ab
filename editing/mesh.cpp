#include "editing/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/clip.h"
#include "common/mapcoord.h"
#include "common/numtext.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/pickline.h"
#include "editing/polyline.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/bench.h"
#include "editor/commandloop.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {

namespace {

constexpr const char* kTitle = "TILK: MESH Error";

using common::tb;
using editor::A;
using editor::cs;
using editor::dig;

void box(std::string_view text) { ErrorBox(text, kTitle); }

bool candidate() { return editor::gPickList.NPick > 0 && editor::gPickList.CurPick > 0; }

void drawNormal(int rec) {
  UseEditedMap();
  editor::DrawRec(rec, A().ColorTrace, A().ColorLocation);
}

// Only leading blanks are removed; an all-blank name gives an empty one.
rt::Text<16> leftJustified(const rt::Text<16>& name) {
  const std::string_view v = name.view();
  const std::size_t b = v.find_first_not_of(' ');
  return b == std::string_view::npos ? rt::Text<16>() : rt::Text<16>(v.substr(b));
}

// The elevation of a name by the kit's text-to-real conversion; a name that is not a number
// gives `fallback`.
float elevation(const rt::Text<16>& name, float fallback) {
  float v = 0;
  return common::TextToReal(name.view(), v) ? v : fallback;
}

// Forgets the shown mesh and the first line.
void clearMesh() {
  gMeshState.MeshRec1 = gMeshState.MeshRec2 = 0;
  dig().NDig = 0;
}

// Gives up the command after a failure its box has reported.
void abandon() {
  clearMesh();
  AbandonCommand();
}

// Stores the shown mesh; false when the command had to be given up.
bool storeShown() {
  // The state is cleared whether or not the store worked, so a failed store never leaves the old
  // mesh to be stored again.
  const bool ok = MeshStore(gMeshState.MeshRec1, gMeshState.MeshRec2, gMeshState.MeshName);
  gMeshState.MeshRec1 = gMeshState.MeshRec2 = 0;
  dig().NDig = 0;
  if (!ok) AbandonCommand();
  return ok;
}

void firstPick() {
  float x = cs().PointX, y = cs().PointY;
  // NDig becomes 1 before the search and falls back to 0 when nothing is picked, so the next click
  // is then a first pick again.
  common::ViewToPlan(x, y);
  dig().NDig = 1;
  int start = 1;
  editor::PickItem(x, y, start, true, PickTolerance(), true, false);
  if (candidate()) kit::setStatusText(1, "MESH: Pick spot on mesh intersection.");
  else dig().NDig = 0;
}

// The second click, near the crossing: the other line, the crossing and the mesh shown.
void crossingClick() {
  common::TraceBuffer& b = tb();
  common::WorkPoints& w = common::gWorkPoints;
  editor::DigitizedPoints& d = dig();
  const editor::PickList& p = editor::gPickList;
  const float tol = PickTolerance();
  float px = cs().PointX, py = cs().PointY;
  common::ViewToPlan(px, py);
  // On a mirrored map the click's X is negated to match the stored points it is measured against.
  if (MirroredMap()) px = -px;
  const int l1 = editor::PickedRec();
  if (!ReadEditedRecord(l1)) {
    ErrorBox("Unexpected End of File in S/R MESH!", kTitle);
    abandon();
    return;
  }
  gMeshState.MeshName = leftJustified(b.TraceName);
  const int n1 = b.TraceNpt;
  TraceToWork();
  float dist = 1.0e30f;
  int seg = 0;
  editor::NearSeg(px, py, &w.WorkX[1], &w.WorkY[1], n1, dist, seg);
  if (!(dist < tol)) {
    box("ERROR:Intersection pick not on original line");
    return;
  }
  const int l2 = RecMatch(px, py, l1, gMeshState.MeshName, tol);
  if (l2 == -2) {
    abandon();
    return;
  }
  if (l2 < 0) {
    box("ERROR: No Same Elevation Line found at pick point.");
    return;
  }
  // The second line is in the trace record; the crossing nearest the click wins.
  const int n2 = b.TraceNpt;
  int ci = 0, ck = 0;
  float cx = 0, cy = 0, best = 0;
  for (int i = 1; i < n1; ++i) {
    const std::size_t a = std::size_t(i);
    for (int k = 1; k < n2; ++k) {
      const std::size_t c = std::size_t(k);
      float x = 0, y = 0;
      if (common::SegIntersect(w.WorkX[a], w.WorkY[a], w.WorkX[a + 1], w.WorkY[a + 1], b.TraceX[c], b.TraceY[c],
                               b.TraceX[c + 1], b.TraceY[c + 1], x, y) != 5)
        continue;
      const float dd = (x - px) * (x - px) + (y - py) * (y - py);
      if (ci == 0 || dd < best) {
        ci = i;
        ck = k;
        cx = x;
        cy = y;
        best = dd;
      }
    }
  }
  if (ci == 0) {
    box("ERROR: Selected Traces do not actually cross!");
    return;
  }
  const int s = editor::PickedSeg();
  float qx = p.PickX[std::size_t(p.CurPick)], qy = p.PickY[std::size_t(p.CurPick)];
  if (MirroredMap()) qx = -qx;
  const std::size_t i0 = std::size_t(ci);
  const auto sq = [](float x, float y) { return x * x + y * y; };
  const bool head =
      s < ci || (s == ci && sq(qx - w.WorkX[i0], qy - w.WorkY[i0]) <= sq(cx - w.WorkX[i0], cy - w.WorkY[i0]));
  // Head, crossing, tail: with n1 10, ci 4, n2 8 and ck 3, the head case gives 4 + 1 + (8 - 3) =
  // 10 points.
  const int count = head ? ci + 1 + (n2 - ck) : ck + 1 + (n1 - ci);
  if (count > common::kMaxTracePoints) {
    box("ERROR: Meshing these traces would exceed maximum\r"
        "points for a single Polyline.");
    gMeshState.MeshRec1 = gMeshState.MeshRec2 = 0;
    return;
  }
  gMeshState.MeshRec1 = l1;
  gMeshState.MeshRec2 = l2;
  kit::setStatusText(1, "MESH: Mesh Complete. FINISH, CANCEL, or Pick new Trace.");
  int m = 0;
  // The mesh is built in map coordinates and converted to view coordinates below; MeshStore
  // converts it back.
  auto put = [&](float x, float y) {
    ++m;
    d.DigX[std::size_t(m)] = x;
    d.DigY[std::size_t(m)] = y;
  };
  if (head) {
    for (int i = 1; i <= ci; ++i) put(w.WorkX[std::size_t(i)], w.WorkY[std::size_t(i)]);
    put(cx, cy);
    for (int k = ck + 1; k <= n2; ++k) put(b.TraceX[std::size_t(k)], b.TraceY[std::size_t(k)]);
  } else {
    for (int k = 1; k <= ck; ++k) put(b.TraceX[std::size_t(k)], b.TraceY[std::size_t(k)]);
    put(cx, cy);
    for (int i = ci + 1; i <= n1; ++i) put(w.WorkX[std::size_t(i)], w.WorkY[std::size_t(i)]);
  }
  d.NDig = m;
  UseEditedMap();
  editor::DrawRec(l1, A().ColorErase, A().ColorErase);
  editor::DrawRec(l2, A().ColorErase, A().ColorErase);
  for (int i = 1; i <= m; ++i) MapToView(d.DigX[std::size_t(i)], d.DigY[std::size_t(i)]);
  DrawInputLine(d.DigX.data(), d.DigY.data(), m, A().ColorInput);
  // With no current pick, CANCEL skips its redraw of the picked record and restores both lines
  // through MeshRec1 and MeshRec2.
  editor::gPickList.CurPick = 0;
}

}  // namespace

bool SameElev(const rt::Text<16>& Name1, const rt::Text<16>& Name2) {
  // The fallbacks are opposite, -1e30 and +1e30, so two names that are not numbers lie 2e30 apart
  // and never match.
  return std::fabs(elevation(Name1, -1.0e30f) - elevation(Name2, 1.0e30f)) < 0.1f;
}

int RecMatch(float X, float Y, int Rec1, const rt::Text<16>& Elev, float Tol) {
  common::TraceBuffer& b = tb();
  UseEditedMap();
  const int count = b.SlotCount[2];
  const float e1 = elevation(Elev, -1.0e30f);
  for (int r = 1; r <= count; ++r) {
    if (r == Rec1) continue;
    b.SlotRec[2] = r;
    float xmin, xmax, ymin, ymax;
    if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      ErrorBox("Unexpected End of File in S/R RecMatch!", kTitle);
      return -2;
    }
    // The header's extents are put in order first, so a record whose box lies farther than Tol
    // from (X, Y) on either axis is skipped without reading its points.
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    if (xmax < X - Tol || xmin > X + Tol || ymax < Y - Tol || ymin > Y + Tol) continue;
    if (b.TraceName == b.DeletedName || IsLocationLike(b.TraceName.view())) continue;
    // The name before the points: only lines of the elevation are read.
    if (!(std::fabs(e1 - elevation(b.TraceName, 1.0e30f)) < 0.1f)) continue;
    rt::Text<16> block;
    // Records whose points fail to read are skipped, not reported, and negative distances are
    // ignored below.
    if (common::ReadTracePoints(block) != 0) continue;
    float best = 1.0e30f;
    for (int k = 1; k < b.TraceNpt; ++k) {
      const std::size_t i = std::size_t(k);
      const float d = common::PointSegDistance(X, Y, b.TraceX[i], b.TraceY[i], b.TraceX[i + 1], b.TraceY[i + 1]);
      if (d >= 0 && d < best) best = d;
    }
    // The first record within Tol is returned, not the nearest; its points stay in the trace
    // buffer for the caller.
    if (best < Tol) return r;
  }
  return -1;
}

bool MeshStore(int Rec1, int Rec2, const rt::Text<16>& Name) {
  common::TraceBuffer& b = tb();
  editor::DigitizedPoints& d = dig();
  UseEditedMap();
  editor::DrawRec(Rec1, A().ColorErase, A().ColorErase);
  editor::DrawRec(Rec2, A().ColorErase, A().ColorErase);
  for (int i = 1; i <= d.NDig; ++i) {
    float x = d.DigX[std::size_t(i)], y = d.DigY[std::size_t(i)];
    // The digitized points are held in view coordinates; each one goes back to map coordinates in
    // the trace buffer.
    ViewToMap(x, y);
    b.TraceX[std::size_t(i)] = x;
    b.TraceY[std::size_t(i)] = y;
  }
  b.TraceNpt = d.NDig;
  b.TraceName = Name;
  UseEditedMap();
  b.SlotRec[2] = b.SlotCount[2] + 1;
  // KeepAttrs 0 gives the new trace empty attribute fields.
  b.KeepAttrs = 0;
  // Appended before the two lines are deleted: a failed write keeps them.
  const bool ok = common::WriteTrace() == 0;
  // The digitized points are spent whether or not the write worked.
  d.NDig = 0;
  if (!ok) {
    drawNormal(Rec1);
    drawNormal(Rec2);
    return false;
  }
  UseEditedMap();
  DeleteVK(Rec1);
  UseEditedMap();
  DeleteVK(Rec2);
  return true;
}

void MESH() {
  UseEditedMap();
  const editor::Token& tok = cs().InToken;
  editor::PickList& p = editor::gPickList;
  editor::DigitizedPoints& d = dig();
  if (tok == "MESH") {
    // A new pass starts only when idle: no current pick, no crossing awaited and no mesh shown.
    if (p.CurPick == 0 && d.NDig <= 1 && gMeshState.MeshRec1 == 0) {
      kit::setStatusText(1, "MESH: Left-Click on portion of one line to keep.");
      cs().NextToken = "NEWPICK";
      d.NDig = 0;
    } else {
      WarningBeep();
    }
  } else if (tok == "NEWPICK") {
    if (p.CurPick < 1 || d.NDig > 1 || gMeshState.MeshRec1 != 0) {
      WarningBeep();
      return;
    }
    int start = 1;
    editor::PickItem(0, 0, start, false, PickTolerance(), true, false);
    if (!candidate()) d.NDig = 0;
  } else if (tok == "XYPOINT" || tok == "XYPOINTDIG") {
    // A click while a mesh is shown stores it, then starts the next mesh at the same click.
    if (d.NDig >= 2) {
      if (!storeShown()) return;
      firstPick();
    } else if (d.NDig == 0) {
      firstPick();
    } else {
      crossingClick();
    }
  } else if (tok == "CANCEL") {
    if (p.CurPick != 0) drawNormal(editor::PickedRec());
    if (gMeshState.MeshRec1 > 0) {
      // The shown mesh goes from the screen, the two lines come back.
      DrawInputLine(d.DigX.data(), d.DigY.data(), d.NDig, A().ColorErase);
      drawNormal(gMeshState.MeshRec1);
      drawNormal(gMeshState.MeshRec2);
    }
    clearMesh();
    editor::gHighlightList.NHilite = 0;
    p.CurPick = 0;
    kit::setStatusText(1, "MESH: Last Mesh Cancelled.  Choose another or FINISH");
  } else if (editor::IsCommand(tok.view())) {
    // Switching away while the crossing is still awaited is refused; a shown mesh is stored first.
    if (d.NDig == 1) {
      box("Illegal Command in MESH.  Complete the Mesh, or CANCEL");
      return;
    }
    if (d.NDig >= 2) {
      if (!storeShown()) return;
      p.CurPick = 0;
    }
    editor::EndOrSwitchCommand();
  } else {
    ErrorBox("Illegal Command in MESH. Use XYPICK, NEWPICK, FINISH, or CANCEL", kTitle);
  }
}

void LEVELTRC(bool& Redraw) {
  Redraw = false;
  UseEditedMap();
  kit::setStatusText(1, "LEVELTRC: Pick on Trace.  New Bench will be set to this level.Right Click=New Pick");
  const editor::Token& tok = cs().InToken;
  editor::PickList& p = editor::gPickList;
  if (tok == "LEVELTRC") {
    cs().NextToken = "NEWPICK";
    dig().NDig = 0;
    editor::gHighlightList.NHilite = 0;
  } else if (tok == "NEWPICK") {
    int start = 1;
    editor::PickItem(0, 0, start, false, PickTolerance(), true, false);
  } else if (tok == "XYPOINT" || tok == "XYPOINTDIG") {
    if (candidate()) drawNormal(editor::PickedRec());
    float x = cs().PointX, y = cs().PointY;
    common::ViewToPlan(x, y);
    int start = 1;
    editor::PickItem(x, y, start, true, PickTolerance(), true, false);
  } else if (tok == "CANCEL") {
    RedrawPicked();
    editor::gHighlightList.NHilite = 0;
    p.CurPick = 0;
  } else if (editor::IsCommand(tok.view())) {
    if (p.CurPick > 0) {
      const int rec = editor::PickedRec();
      drawNormal(rec);
      float v = 0;
      if (ReadEditedRecord(rec) && common::TextToReal(tb().TraceName.view(), v)) {
        const common::ProjectParams& pp = common::gProjectParams;
        Redraw = true;
        // Clamped while still a real: a huge name or a zero bench height never reaches the
        // conversion to an integer out of its range (a NaN counts as the lowest bench).
        float bench = (v - float(pp.ProjZ0)) / float(pp.ProjDZ) + 1.0f;
        if (!(bench >= 1.0f)) bench = 1.0f;
        bench = std::min(bench, float(std::max(pp.ProjNZ, 1)));
        // With ProjZ0 1000 and ProjDZ 10, name "1035" gives 3.5 + 1 = 4.5, which int truncates to
        // bench 4. A name below ProjZ0 gives bench 1, and one above the top gives ProjNZ.
        A().CurLevel = std::min(int(bench), pp.ProjNZ);
        // Toggled only when SingleLevelView is not already 1.
        if (A().SingleLevelView != 1) editor::MenuToggle(A().SingleLevelView, 40093);
        A().CurTraceName = tb().TraceName;
        kit::Event e;
        e.kind = editor::kNoPosition;
        editor::CursorReadout(e);
      }
    }
    // Picks and highlights are cleared whether or not a trace was used.
    editor::gHighlightList.NHilite = 0;
    p.CurPick = 0;
    editor::EndOrSwitchCommand();
  } else {
    ErrorBox("Illegal Command in LEVELTRC.  Please select CANCEL or FINISH", "TILK: LEVELTRC Error", kit::IconQuestion);
  }
}

}  // namespace editing
