/*
 * Handles the GRABPHASE command and copies a picked polyline from a background phase into the
 * edited map. For each shown phase, searchPhase scans that phase's slot (phase + 2) through the
 * shared trace buffer and keeps the nearest qualifying polyline in a Best. importBest then reads
 * that record again, because later reads have overwritten the buffer, and appends it to slot 2
 * with its attributes. Because ReadSlot, WriteSlot and the SlotRec cursors are global, the read
 * slot is set back to the edited map's slot at the end.
 */
#include "pitdesign/grabphase.h"

#include <cmath>
#include <utility>

#include "common/clip.h"
#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "editor/viewcalls.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace pitdesign {

namespace {

// The edited map's slot; phases 1 to 3 sit in slots 3 to 5.
constexpr int kEditedSlot = 2;

void readErrorBox() {
  common::ui::Beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconQuestion,
                  "INREC Read Error in FUNCTION PickPhase\rPlease contact Software Support", "TILK Error", 1);
}

// Distance of (x, y) to the polyline in the trace buffer; segments without a length are passed
// over, and a polyline without any segment is 1.0E30 away.
float polylineDistance(float x, float y) {
  const common::TraceBuffer& b = common::gTraceBuffer;
  float best = editor::kPassedOver;
  // Points are 1-based, so segment k joins points k and k+1; a single point gives no segment at
  // all.
  for (int k = 1; k < b.TraceNpt; ++k) {
    const std::size_t i = std::size_t(k);
    const float d = common::PointSegDistance(x, y, b.TraceX[i], b.TraceY[i], b.TraceX[i + 1], b.TraceY[i + 1]);
    if (d >= 0 && d < best) best = d;
  }
  return best;
}

// The nearest candidate so far; phase 0 means nothing has qualified yet.
struct Best {
  float dist = editor::kPassedOver;
  int phase = 0;
  int rec = 0;
};

// Searches the records of one phase's slot; false on a missing entry.
bool searchPhase(int phase, float X, float Y, float Tol, Best& best) {
  common::TraceBuffer& b = common::gTraceBuffer;
  const int slot = phase + 2;
  const std::size_t s = std::size_t(slot);
  // On mirrored map types the stored x runs opposite to plan x, so the record boxes are flipped
  // for the box test and the pick x is flipped for the point distance.
  const bool flip = common::MirroredMapType(common::gMapGeometry.CurMapType);
  const float px = flip ? -X : X;
  b.ReadSlot = slot;
  const int count = b.SlotCount[s];
  for (int rec = 1; rec <= count; ++rec) {
    // Setting the slot cursor selects which record ReadTraceHead reads.
    b.SlotRec[s] = rec;
    float xmin, xmax, ymin, ymax;
    // A failed header read aborts the whole search; PickPhase shows the error box. A failed point
    // read, in contrast, only skips that record.
    if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) return false;
    const rt::Text<16> name = b.TraceName;
    if (name == b.DeletedName) continue;
    const bool location = name == b.LocationMark || name == b.BarName;
    if (flip) {
      xmin = -xmin;
      xmax = -xmax;
    }
    // A location or a bar is boxed by its first corner only.
    if (location) xmax = xmin, ymax = ymin;
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    // A cheap rejection: the record's box, widened by Tol, must hold the pick point.
    if (xmax < X - Tol || xmin > X + Tol || ymax < Y - Tol || ymin > Y + Tol) continue;
    bool atTop = false, atBottom = false;
    rt::Text<16> block;
    if (location) {
      // Read and tested like a trace, but only polylines are imported.
      if (common::ReadTracePoints(block) == 0) editor::NameOnLevel(b.LocationName, atTop, atBottom);
      continue;
    }
    if (!editor::NameOnLevel(name, atTop, atBottom)) continue;
    if (common::ReadTracePoints(block) != 0) continue;
    const bool crest = b.TraceType == "CREST";
    // When NameOnLevel sets atTop, only CREST traces pass; when it sets atBottom, only non-CREST
    // ones pass.
    if (atTop && !crest) continue;
    if (atBottom && crest) continue;
    const float d = polylineDistance(px, Y);
    // The strict comparison keeps the earlier record when two distances are equal.
    if (d < Tol && d < best.dist) best = {d, phase, rec};
  }
  return true;
}

// Reads the record again from its phase's slot and appends it to the edited map.
bool importBest(const Best& best) {
  common::TraceBuffer& b = common::gTraceBuffer;
  const std::size_t s = std::size_t(best.phase + 2);
  b.ReadSlot = best.phase + 2;
  b.SlotRec[s] = best.rec;
  float xmin, xmax, ymin, ymax;
  if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
    readErrorBox();
    return false;
  }
  rt::Text<16> block;
  if (common::ReadTracePoints(block) != 0) return false;  // reported by the reader
  // A copy: the four attribute fields go with it (a crest stays a crest).
  b.WriteSlot = kEditedSlot;
  // The copy is appended after the slot's last record.
  b.SlotRec[kEditedSlot] = b.SlotCount[kEditedSlot] + 1;
  const int keep = b.KeepAttrs;
  // KeepAttrs is forced on for this single write and then restored, so other writers see their own
  // setting.
  b.KeepAttrs = 1;
  const int st = common::WriteTrace();
  b.KeepAttrs = keep;
  return st == 0;
}

}  // namespace

bool PickPhase(float X, float Y, float Tol) {
  const editor::AnswerSet& a = editor::gAnswerSet;
  editor::PickList& p = editor::gPickList;
  common::TraceBuffer& b = common::gTraceBuffer;
  Best best;
  bool ok = true;
  // The loop stops after the first phase whose search fails.
  for (int phase = 1; phase <= 3 && ok; ++phase) {
    if (a.ShowPhases != 1 || a.ShowPhase(phase) != 1) continue;
    p.NPick = 0;
    p.CurPick = 0;
    ok = searchPhase(phase, X, Y, Tol, best);
  }
  bool imported = false;
  // If any phase fails to read, any candidate found so far is dropped.
  if (!ok) readErrorBox();
  else if (best.phase > 0) imported = importBest(best);
  b.ReadSlot = kEditedSlot;
  return imported;
}

void GRABPHASE() {
  editor::CommandState& cs = editor::gCommandState;
  const common::ViewWindow& v = editor::gViewWindow;
  // The pick tolerance is 2.5% of the view height; for example, a view 400 units tall gives a
  // tolerance of 10 units.
  const float tol = 0.025f * std::fabs(v.ViewYMax - v.ViewYMin);
  kit::setStatusText(1,
                     "GRABPHASE: Left-Click on background phase polyline(s) to import to current map.When done, click "
                     "FINISH to exit");
  const editor::Token& t = cs.InToken;
  if (t == "GRABPHASE") {
    // The first token asks for point input and clears any digitized points and highlights left
    // from before.
    cs.NextToken = "XYPOINTRC";
    editor::gDigitizedPoints.NDig = 0;
    editor::gHighlightList.NHilite = 0;
  } else if (t == "NEWPICK" || t == "XYPOINTRC") {
    // a right click: nothing to do
  } else if (t == "XYPOINT" || t == "XYPOINTDIG") {
    float x = cs.PointX, y = cs.PointY;
    // The clicked point arrives in view coordinates and is converted to plan coordinates before
    // the search.
    common::ViewToPlan(x, y);
    PickPhase(x, y, tol);
  } else if (t == "CANCEL") {
    editor::gHighlightList.NHilite = 0;
    editor::gPickList.CurPick = 0;
  } else if (!editor::IsCommand(t.view())) {
    editor::RefuseToken("GRABPHASE", "Please select CANCEL or FINISH");
  } else {
    editor::EndOrSwitchCommand();
  }
}

}  // namespace pitdesign
