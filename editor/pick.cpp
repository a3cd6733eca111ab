/*
 * Finds the traces and location labels of the edited map near a point. PickItem reads each record
 * of slot 2 head first, screens it by box, name, level and kind, then measures its distance and
 * fills gPickList. BestPick makes the nearest remaining candidate current, and drawHighlighted
 * redraws it. "NEWPICK" steps reuse the same list, marking each current candidate with
 * kPassedOver. Records already in gHighlightList are skipped by the search and count as picked in
 * IsPicked. PickVertex empties the pick list and snaps to a vertex of any slot; NearSeg works on a
 * caller's point list.
 */
#include "editor/pick.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/clip.h"
#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/draw.h"
#include "editor/viewcalls.h"
#include "kit/msgbox.h"

namespace editor {

namespace {

using common::tb;

void noItemsBox() {
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation,
                  "There are no Items to Pick.  You must enter information\r"
                  "into your file before attempting to pick items.",
                  "TILK Error");
}

// Names the routine in the box, then beeps.
void readErrorBox(const char* routine) {
  kit::messageBox(kit::BoxOkCancel, kit::IconStop,
                  std::string("INREC Read Error in FUNCTION ") + routine + "\rPlease contact Software Support",
                  "TILK Error");
  common::ui::Beep();
}

// Linear search of the first NHilite accepted records.
bool accepted(int rec) {
  const HighlightList& h = gHighlightList;
  for (int i = 1; i <= h.NHilite; ++i)
    if (h.HiliteRec[std::size_t(i)] == rec) return true;
  return false;
}

// Compares the whole trace name with the trace buffer's location-mark and bar names.
bool isLocation(const rt::Text<16>& name) { return name == tb().LocationMark; }
bool isBar(const rt::Text<16>& name) { return name == tb().BarName; }

// DrawRec reads the record from slot 2; trace and location both take the highlight colour.
void drawHighlighted() {
  tb().ReadSlot = 2;
  DrawRec(PickedRec(), A().ColorHilite, A().ColorHilite);
}

// Distance of the pick point to a polyline of the trace buffer and its first nearest segment;
// false when no segment has a length.
bool nearestSegment(float x, float y, float& best, int& seg) {
  const common::TraceBuffer& b = tb();
  best = kPassedOver;
  seg = 0;
  for (int k = 1; k < b.TraceNpt; ++k) {
    const float d = common::PointSegDistance(x, y, b.TraceX[std::size_t(k)], b.TraceY[std::size_t(k)],
                                             b.TraceX[std::size_t(k + 1)], b.TraceY[std::size_t(k + 1)]);
    if (d >= 0 && d < best) {
      best = d;
      seg = k;
    }
  }
  return seg > 0;
}

}  // namespace

// Distances of kPassedOver or more are skipped, and the strict < keeps the earlier of equal ones.
// For example, distances 2.0, 1.0E30 and 2.0 make candidate 1 current.
bool BestPick() {
  PickList& p = gPickList;
  int best = 0;
  for (int i = 1; i <= p.NPick; ++i) {
    const float d = p.PickDist[std::size_t(i)];
    if (d < kPassedOver && (best == 0 || d < p.PickDist[std::size_t(best)])) best = i;
  }
  if (best > 0) {
    p.CurPick = best;
    return true;
  }
  p.NPick = 0;
  p.CurPick = 0;
  common::ui::Beep();
  return false;
}

void PickItem(float X, float Y, int& StartRec, bool NewSearch, float Tol, bool PickTraces,
              bool PickLocations) {
  PickList& p = gPickList;
  // When the list was already emptied (CurPick 0), BestPick finds nothing and beeps again.
  if (!NewSearch) {
    if (p.CurPick > 0) {
      tb().ReadSlot = 2;
      DrawRec(PickedRec(), A().ColorTrace, A().ColorLocation);
      p.PickDist[std::size_t(p.CurPick)] = kPassedOver;
    }
    if (BestPick()) drawHighlighted();
    return;
  }
  common::TraceBuffer& b = tb();
  b.ReadSlot = 2;
  p.NPick = 0;
  p.CurPick = 0;
  const int count = b.SlotCount[2];
  // Clamped to 1 through count (1 when empty) and written back: with 10 records, a StartRec of 15
  // becomes 10.
  StartRec = std::clamp(StartRec, 1, std::max(count, 1));
  if (count <= 0) {
    noItemsBox();
    return;
  }
  const int type = common::gMapGeometry.CurMapType;
  const common::ViewWindow& v = gViewWindow;
  const float sx0 = X - Tol, sx1 = X + Tol, sy0 = Y - Tol, sy1 = Y + Tol;
  for (int rec = StartRec; rec <= count; ++rec) {
    if (accepted(rec)) continue;
    b.SlotRec[2] = rec;
    float xmin, xmax, ymin, ymax;
    if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      readErrorBox("PickItem");
      return;
    }
    const rt::Text<16> name = b.TraceName;
    if (name == b.DeletedName) continue;
    const bool location = isLocation(name), bar = isBar(name);
    if (location ? !PickLocations : !PickTraces) continue;
    // On mirrored map types the stored x runs opposite to the view, so the box is negated; the
    // pick point is negated to match before polylines are measured.
    if (common::MirroredMapType(type)) {
      xmin = -xmin;
      xmax = -xmax;
    }
    // Locations and bars shrink to their first corner; locations then skip the box test
    // altogether.
    if (location || bar) xmax = xmin, ymax = ymin;
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    if (!location && (xmax < sx0 || xmin > sx1 || ymax < sy0 || ymin > sy1)) continue;
    float dist = kPassedOver;
    int seg = 1;
    bool atTop = false, atBottom = false;
    rt::Text<16> block;
    if (!location && !bar) {
      if (!NameOnLevel(name, atTop, atBottom)) continue;
      if (common::ReadTracePoints(block) != 0) continue;
      const rt::Text<16> kind = b.TraceType;
      const bool crest = kind == "CREST";
      if (kind == "MID" && A().ShowMid == 0) continue;
      if (crest && A().ShowCrest == 0) continue;
      if (kind == "RAMP" && A().ShowRamp == 0) continue;
      // On the top level only crests can be picked, and on the bottom level crests are excluded.
      if (atTop && !crest) continue;
      if (atBottom && crest) continue;
      const float px = common::MirroredMapType(type) ? -X : X;
      if (!nearestSegment(px, Y, dist, seg) || !(dist < Tol)) continue;
    } else {
      if (common::ReadTracePoints(block) != 0) continue;
      // A location is screened by its location name, not by the trace name.
      if (!NameOnLevel(b.LocationName, atTop, atBottom)) continue;
      if (!PickLocations || b.TraceNpt < 3) continue;
      // Point 3's x holds the label length in characters. The label width is view height ×
      // CharSizeLocation / 100 × 0.85714287 × length; for example, height 200, size 2 and 5
      // characters give about 17.1.
      const float labelLen = b.TraceX[3];
      if (!(labelLen >= 1)) continue;
      const float w = std::fabs(v.ViewYMax - v.ViewYMin) * A().CharSizeLocation / 100.0f *
                      0.85714287f * labelLen;
      const float x1 = common::MirroredMapType(type) ? -b.TraceX[1] : b.TraceX[1], y1 = b.TraceY[1];
      dist = common::PointSegDistance(X, Y, x1, y1, x1 + w, y1);
      if (!(dist >= 0 && dist < Tol)) continue;
      seg = 1;
    }
    // Candidates beyond 512 are dropped without notice, while the scan goes on.
    if (p.NPick >= PickList::kSize) continue;
    const std::size_t i = std::size_t(++p.NPick);
    p.PickRec[i] = rec;
    p.PickSeg[i] = seg;
    p.PickDist[i] = dist;
    // Stores the pick point itself, not the nearest point on the trace.
    p.PickX[i] = X;
    p.PickY[i] = Y;
  }
  if (BestPick()) drawHighlighted();
}

bool IsPicked(int Rec) {
  const PickList& p = gPickList;
  if (p.NPick > 0 && p.CurPick > 0 && PickedRec() == Rec) return true;
  return accepted(Rec);
}

// Tol goes in as the search radius and comes back as the distance found; with no vertex found,
// Tol, VX and VY stay unchanged. Since best starts at Tol with a strict <, a vertex exactly at Tol
// is not taken.
void PickVertex(float X, float Y, int Slot, float& Tol, float& VX, float& VY, int& Rec) {
  PickList& p = gPickList;
  p.NPick = 0;
  p.CurPick = 0;
  common::TraceBuffer& b = tb();
  Rec = -1;
  if (Slot < 1 || Slot > common::kTraceSlots) return;
  b.ReadSlot = Slot;
  const int count = b.SlotCount[std::size_t(Slot)];
  if (count <= 0) {
    noItemsBox();
    return;
  }
  const auto& corners = common::gMapRecordBuffer.MapCorners;
  const double p1x = corners[0][0], p1y = corners[0][1], p2z = corners[1][2];
  const double x0 = common::gProjectParams.ProjX0, y0 = common::gProjectParams.ProjY0;
  const int type = common::gMapGeometry.CurMapType;
  // Into the frame of the edited map: sections gain the second corner's elevation and move
  // along the section by the first corner's offset from the project origin.
  const float dy = type >= 2 && type <= 6 ? float(p2z) : 0.0f;
  float dx = 0;
  // Type 6 gets only the elevation shift; types outside 2 to 6 are not moved.
  switch (type) {
    case 2: dx = -float(p1y - y0); break;
    case 3: dx = float(p1y - y0); break;
    case 4: dx = float(p1x - x0); break;
    case 5: dx = -float(p1x - x0); break;
    default: break;
  }
  const float sx0 = X - Tol, sx1 = X + Tol, sy0 = Y - Tol, sy1 = Y + Tol;
  float best = Tol;
  for (int rec = 1; rec <= count; ++rec) {
    b.SlotRec[std::size_t(Slot)] = rec;
    float xmin, xmax, ymin, ymax;
    if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      readErrorBox("PickVertex");
      return;
    }
    const rt::Text<16> name = b.TraceName;
    if (name == b.DeletedName || isLocation(name) || isBar(name)) continue;
    xmin += dx, xmax += dx, ymin += dy, ymax += dy;
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    if (xmax < sx0 || xmin > sx1 || ymax < sy0 || ymin > sy1) continue;
    rt::Text<16> block;
    if (common::ReadTracePoints(block) != 0) continue;
    // In tie mode, only traces whose third or fourth attribute names the tie can be snapped to.
    if (gCommandState.TieMode && !(b.TraceAttr3 == gCommandState.TieName) &&
        !(b.TraceAttr4 == gCommandState.TieName))
      continue;
    for (int i = 1; i <= b.TraceNpt; ++i) {
      const float px = b.TraceX[std::size_t(i)] + dx, py = b.TraceY[std::size_t(i)] + dy;
      const float d = std::hypot(px - X, py - Y);
      if (d < best) {
        best = d;
        Rec = rec;
        VX = px;
        VY = py;
      }
    }
  }
  Tol = best;
}

// Seg counts 1-based over a 0-based list: N = 3 gives segments 1 and 2, and N below 2 gives none.
void NearSeg(float X, float Y, const float* PX, const float* PY, int N, float& Dist, int& Seg) {
  Dist = kPassedOver;
  for (int k = 1; k < N; ++k) {
    const float d = common::PointSegDistance(X, Y, PX[k - 1], PY[k - 1], PX[k], PY[k]);
    // A point on the line takes its segment (distance 0); only a segment of no length (-1) is
    // passed over.
    if (d >= 0 && d < Dist) {
      Dist = d;
      Seg = k;
    }
  }
}

// Only the counts are reset.
void DropPicks() {
  gPickList.NPick = 0;
  gPickList.CurPick = 0;
  gHighlightList.NHilite = 0;
}

}  // namespace editor
