/*
 * Carries the EXTEND command through its tokens. A click picks a polyline, FindDirection puts the
 * cut on the picked segment and keeps the longer part, and EraseDropped rubs out the rest. The
 * next click has StartExtend store the picked record as deleted and fill the working line with the
 * kept part, the cut and the new point. Later clicks append points. END or CLOSE writes the
 * working line as a new record in the trace's own direction, gives the old record back its name
 * for DeleteVK, and may snap a crest or ramp end. gExtendState, the shared trace buffer and the
 * digitized points carry everything between tokens.
 */
#include "editing/extend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/boxes.h"
#include "common/elevname.h"
#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/pickline.h"
#include "editing/polyline.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/audit.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/freefmt.h"

namespace editing {

namespace {

constexpr const char* kTitle = "TILK: EXTEND Error";
constexpr int kMax = common::kMaxTracePoints;

using common::tb;
using editor::A;
using editor::cs;
using editor::dig;

// Length of segment k, from point k to point k+1 of the trace record (points count from 1); the
// caller keeps k+1 within TraceNpt.
float segLength(int k) {
  const common::TraceBuffer& b = tb();
  const std::size_t i = std::size_t(k);
  return std::hypot(b.TraceX[i + 1] - b.TraceX[i], b.TraceY[i + 1] - b.TraceY[i]);
}

// The picked segment, within the segments of the trace in the record.
int segOf(int s) {
  // Clamps into 1..n-1 so points s and s+1 both exist: with n = 5 a pick of 7 gives 4 and a pick
  // of 0 gives 1; fewer than two points give 1.
  const int n = tb().TraceNpt;
  return n < 2 ? 1 : std::max(1, std::min(s, n - 1));
}

// The picked trace's own attribute fields into the trace record.
void putAttrs() {
  common::TraceBuffer& b = tb();
  const ExtendState& e = gExtendState;
  // Puts back what StartExtend saved, since a redraw or reread may have left other values in these
  // fields.
  b.TraceType = e.ExtAttr[0];
  b.TraceName2 = e.ExtAttr[1];
  b.TraceAttr3 = e.ExtAttr[2];
  b.TraceAttr4 = e.ExtAttr[3];
}

void tooManyBox() {
  ErrorBox("You have exceeded the maximum number of data points for a\r"
           "single Polyline.  Choose END or CLOSE to finish.",
           kTitle, kit::IconQuestion);
}

// Points the kept part of the picked trace brings into the working line (without the cut).
int keptCount() {
  // Rereads the picked record, so the trace buffer now holds it; a failed read counts as nothing
  // kept. The counts match what StartExtend copies: with 10 points and a pick on segment 4,
  // direction 1 keeps points 1..4 (4) and direction 2 keeps points 10..5 (6).
  if (!ReadEditedRecord(editor::PickedRec())) return 0;
  const int n = tb().TraceNpt, s = editor::PickedSeg();
  if (gExtendState.ExtDir == 1) return s < 1 ? 0 : s;
  return s >= n ? 0 : n - s;
}

// The picked record back under its name with its own attribute fields (when it is stored as
// deleted), drawn normally.
void restorePicked() {
  const ExtendState& e = gExtendState;
  if (!ReadEditedRecord(editor::PickedRec())) return;
  common::TraceBuffer& b = tb();
  // A record not under the deleted name was never rewritten by StartExtend, or its rewrite failed,
  // so only its drawing has to come back.
  if (!(b.TraceName == b.DeletedName)) {
    UseEditedMap();
    editor::DrawRec(editor::PickedRec(), A().ColorTrace, A().ColorLocation);
    return;
  }
  // Its entry points back at the block it had, with its own attribute fields.
  RestoreRecord(editor::PickedRec(), e.ExtName);
  UseEditedMap();
  editor::DrawRec(editor::PickedRec(), A().ColorTrace, A().ColorLocation);
}

// Gives up the command after a failure its box has reported: the working line goes, the picked
// record is back under its name (when it was stored as deleted), and no command runs.
void abandon(bool restore) {
  editor::RubberOff();
  editor::gRunLength.RunLengthOn = false;
  // With fewer than two points nothing of the working line was drawn as input.
  if (dig().NDig >= 2) DrawInputLine(dig().DigX.data(), dig().DigY.data(), dig().NDig, A().ColorErase);
  if (restore) restorePicked();
  dig().NDig = 0;
  gExtendState.ExtToggle = false;
  AbandonCommand();
}

// After PickItem made a candidate current: the cut, the kept end and the dropped part erased.
void pickSteps(bool afterNewPick) {
  ExtendState& e = gExtendState;
  const editor::PickList& p = editor::gPickList;
  // The cut starts at the candidate's pick point; FindDirection then moves it onto the picked
  // segment.
  e.ExtX = p.PickX[std::size_t(p.CurPick)];
  e.ExtY = p.PickY[std::size_t(p.CurPick)];
  if (!FindDirection(e.ExtX, e.ExtY, e.ExtDir)) {
    // FindDirection has shown its box, and nothing is stored as deleted yet, so there is no record
    // to restore.
    abandon(false);
    return;
  }
  const common::TraceBuffer& b = tb();
  // Kept from the record FindDirection just read, for the final store and the snap.
  e.ExtName = b.TraceName;
  e.ExtType = b.TraceType;
  e.ExtName2 = b.TraceName2;
  EraseDropped(e.ExtDir);
  if (A().ShowDistance == 1) editor::gRunLength.RunLength = FindDist(e.ExtDir, e.ExtX, e.ExtY);
  editor::gRunLength.RunLengthOn = true;
  e.ExtViewX = e.ExtX;
  e.ExtViewY = e.ExtY;
  common::PlanToView(e.ExtViewX, e.ExtViewY);  // X already has the view's sign on mirrored maps
  // On a first pick the band starts at the cut and the working line counts the cut as its single
  // point; after a new candidate the band is only moved, and only if it was showing.
  if (!afterNewPick) {
    editor::RubberOn(e.ExtViewX, e.ExtViewY);
    dig().NDig = 1;
  } else if (cs().RubberActive == 1) {
    editor::RubberOff();
    editor::RubberOn(e.ExtViewX, e.ExtViewY);
  }
}

void point() {
  kit::setStatusText(1, "EXTEND: Left-Click additional points, END to end, or CLOSE (*) to close back to original "
                        "line, Escape to Cancel");
  editor::DigitizedPoints& d = dig();
  ExtendState& e = gExtendState;
  const float x = cs().PointX, y = cs().PointY;
  // With no working line the click picks a trace, in plan coordinates; a click that hits no
  // candidate does nothing.
  if (d.NDig == 0) {
    float px = x, py = y;
    common::ViewToPlan(px, py);
    int start = 1;
    editor::PickItem(px, py, start, true, PickTolerance(), true, false);
    if (editor::gPickList.NPick <= 0 || editor::gPickList.CurPick <= 0) return;
    pickSteps(false);
  } else if (d.NDig == 1) {
    // The kept part is copied whole: the working line must hold it, the cut and this point.
    if (keptCount() + 2 > kMax) {
      tooManyBox();
      return;
    }
    // This click is the first new point; StartExtend places it after the kept part and the cut.
    e.ExtNewX = x;
    e.ExtNewY = y;
    // RubberX0/Y0 is the band's anchor, so this adds the clicked segment to the kept length that
    // FindDist gave.
    if (A().ShowDistance == 1) editor::gRunLength.RunLength += std::hypot(x - cs().RubberX0, y - cs().RubberY0);
    if (!StartExtend(e.ExtDir, false)) {
      abandon(true);
      return;
    }
    cs().NextToken = "END";
    kit::setStatusText(1, "EXTEND: Extending trace " + std::string(e.ExtName.trimmed()) + " END,CLOSE,180ARC,ADJUST,CANCEL [RC=END]");
  } else if (d.NDig < kMax - 1) {
    const std::size_t n = std::size_t(d.NDig);
    d.DigX[n + 1] = x;
    d.DigY[n + 1] = y;
    d.NDig += 1;
    if (A().ShowDistance == 1) editor::gRunLength.RunLength += std::hypot(x - cs().RubberX0, y - cs().RubberY0);
    // The anchor moves to the new point, so the next click's length is measured from here.
    cs().RubberX0 = x;
    cs().RubberY0 = y;
    DrawInputSegment(d.DigX[n], d.DigY[n], x, y, A().ColorInput);
  } else {
    tooManyBox();
  }
}

void newPick() {
  editor::PickList& p = editor::gPickList;
  ExtendState& e = gExtendState;
  // Acts only while a candidate is current and before the first new point, when the working line
  // holds at most the cut.
  if (p.CurPick < 1 || dig().NDig > 1) return;
  // A first NEWPICK keeps the other end of the same candidate. The whole record is redrawn
  // highlighted, the newly dropped part is erased over it, and the run length is measured the
  // other way.
  if (!e.ExtToggle) {
    e.ExtToggle = true;
    UseEditedMap();
    editor::DrawRec(editor::PickedRec(), A().ColorHilite, A().ColorHilite);
    e.ExtDir = e.ExtDir == 1 ? 2 : 1;
    if (!ReadEditedRecord(editor::PickedRec())) {
      ErrorBox("Unexpected End of File in S/R FindDirection!", kTitle, kit::IconQuestion, false);
      abandon(false);
      return;
    }
    EraseDropped(e.ExtDir);
    if (A().ShowDistance == 1) editor::gRunLength.RunLength = FindDist(e.ExtDir, e.ExtX, e.ExtY);
    editor::gRunLength.RunLengthOn = true;
    return;
  }
  // The next NEWPICK asks PickItem again without a point, so successive NEWPICKs alternate between
  // switching the end and changing the candidate.
  e.ExtToggle = false;
  int start = 1;
  editor::PickItem(0, 0, start, false, PickTolerance(), true, false);
  if (p.NPick <= 0 || p.CurPick <= 0) {
    editor::RubberOff();
    dig().NDig = 0;
    return;
  }
  pickSteps(true);
}

void cancel() {
  editor::gRunLength.RunLengthOn = false;
  gExtendState.ExtToggle = false;
  editor::RubberOff();
  editor::DigitizedPoints& d = dig();
  // Only with a working line is there an extension to undo; restorePicked covers both a record
  // already stored as deleted and one that was only erased in part.
  if (d.NDig >= 1) {
    DrawInputLine(d.DigX.data(), d.DigY.data(), d.NDig, A().ColorErase);
    d.NDig = 0;
    restorePicked();
  }
  editor::gHighlightList.NHilite = 0;
  editor::gPickList.CurPick = 0;
  kit::setStatusText(1, "EXTEND: Last Extend Cancelled.  Choose another or FINISH");
}

// "END" or "CLOSE": the working line becomes the trace, the old record goes on the undo list.
void store(bool close) {
  editor::DigitizedPoints& d = dig();
  ExtendState& e = gExtendState;
  if (d.NDig == 0) {
    ErrorBox("No Current Extension in EXTEND", kTitle, kit::IconQuestion);
    return;
  }
  // Room for the closing point (with a cut only: the kept part, the cut and the copy).
  if (close && (d.NDig == 1 ? keptCount() + 1 : d.NDig) + 1 > kMax) {
    tooManyBox();
    return;
  }
  if (!cs().RubberShown) {
    cs().RubberX1 = cs().RubberX0;
    cs().RubberY1 = cs().RubberY0;
  }
  editor::RubberOff();
  editor::gRunLength.RunLengthOn = false;
  // END or CLOSE right after the pick builds the working line now, with the cut as its last point
  // and no new point.
  if (d.NDig == 1 && !StartExtend(e.ExtDir, true)) {
    abandon(true);
    return;
  }
  // CLOSE repeats the working line's first point, which is the kept far end of the trace.
  if (close) {
    d.DigX[std::size_t(d.NDig + 1)] = d.DigX[1];
    d.DigY[std::size_t(d.NDig + 1)] = d.DigY[1];
    d.NDig += 1;
  }
  common::TraceBuffer& b = tb();
  const int n = d.NDig;
  // Direction 2 is written backwards so the trace keeps its own order: with 6 working points,
  // working point 1 (the old last point) lands at index 6 and the newest point at index 1.
  for (int i = 1; i <= n; ++i) {
    const std::size_t j = std::size_t(e.ExtDir == 1 ? i : n - i + 1);
    float x = d.DigX[std::size_t(i)], y = d.DigY[std::size_t(i)];
    // Working points are display coordinates; the record takes map coordinates.
    ViewToMap(x, y);
    b.TraceX[j] = x;
    b.TraceY[j] = y;
  }
  b.TraceNpt = n;
  // Name and attributes come from gExtendState, not from whatever the last read left in the
  // buffer.
  b.TraceName = e.ExtName;
  putAttrs();
  UseEditedMap();
  // The extended trace is written as a new record after the last one of slot 2.
  if (WriteRecord(b.SlotCount[2] + 1) != 0) {
    abandon(true);  // the writer has shown its box; the old trace lives on
    return;
  }
  // Read after the write, the slot count is the new record's number.
  const int newRec = b.SlotCount[2];
  // The new end is the last point for direction 1 and the first for direction 2; it is taken now
  // because the buffer is reread next.
  const std::size_t end = std::size_t(e.ExtDir == 1 ? n : 1);
  const float endX = b.TraceX[end], endY = b.TraceY[end];
  d.NDig = 0;
  e.ExtToggle = false;
  const int old = editor::PickedRec();
  // The old record, stored as deleted since StartExtend, gets its name and attributes back before
  // DeleteVK; if that rewrite fails, DeleteVK is skipped.
  if (!ReadEditedRecord(old)) {
    ErrorBox("Unexpected End of File in S/R EXTEND!", kTitle, kit::IconQuestion, false);
    AbandonCommand();
    return;
  }
  b.TraceName = e.ExtName;
  putAttrs();
  if (WriteRecord(old) == 0) {
    UseEditedMap();
    DeleteVK(old);
  }
  if (A().SnapOnExtend == 1 && (e.ExtType == "RAMP" || e.ExtType == "CREST")) {
    if (e.ExtType == "RAMP" && e.ExtDir == 1) e.ExtName = e.ExtName2;  // the new end lies at its second elevation
    UseEditedMap();
    SnapExtend(newRec, e.ExtDir, e.ExtName, endX, endY, e.ExtType, e.ExtName2);
  }
  kit::setStatusText(1, "EXTEND: Last Extend Completed.  Choose another or FINISH");
  editor::gHighlightList.NHilite = 0;
  editor::gPickList.CurPick = 0;
}

}  // namespace

bool FindDirection(float& X, float& Y, int& Dir) {
  const common::TraceBuffer& b = tb();
  if (!ReadEditedRecord(editor::PickedRec())) {
    ErrorBox("Unexpected End of File in S/R FindDirection!", kTitle, kit::IconQuestion, false);
    return false;
  }
  const int n = b.TraceNpt, s = segOf(editor::PickedSeg());
  // Trace points are in map coordinates, so X takes map sign for the measure and gets the view's
  // sign back at the end.
  if (MirroredMap()) X = -X;
  if (n >= 2) {
    const std::size_t i = std::size_t(s);
    PointOnSeg(X, Y, b.TraceX[i], b.TraceY[i], b.TraceX[i + 1], b.TraceY[i + 1]);
    double a = 0, c = 0;
    // a runs from point 1 to the cut and c from the cut to the last point. For
    // (0,0),(10,0),(10,10) cut at (4,0) on segment 1, a = 4 and c = 6 + 10 = 16, so Dir is 2.
    for (int k = 1; k < s; ++k) a += segLength(k);
    a += std::hypot(X - b.TraceX[i], Y - b.TraceY[i]);
    c = std::hypot(b.TraceX[i + 1] - X, b.TraceY[i + 1] - Y);
    for (int k = s + 1; k < n; ++k) c += segLength(k);
    Dir = c > a ? 2 : 1;
  } else {
    // A one-point trace keeps direction 1, and the cut stays where it was picked.
    Dir = 1;
  }
  if (MirroredMap()) X = -X;
  return true;
}

float FindDist(int Dir, float X, float Y) {
  const common::TraceBuffer& b = tb();
  const editor::PickList& p = editor::gPickList;
  const int s = editor::PickedSeg(), n = b.TraceNpt;
  editor::AuditLineHeld(" FindDist NPT SegPicked(CP) CurPick" + rt::writeFree({n, s, p.CurPick}));
  if (MirroredMap()) X = -X;
  double len = 0;
  // With the trace above cut at (4,0), direction 1 gives 4 and direction 2 gives 16.
  if (Dir == 1) {
    // Unlike in FindDirection, the segment is not clamped; one outside these bounds leaves the
    // length 0.
    if (s >= 1 && s <= n) {
      for (int k = 1; k < s; ++k) len += segLength(k);
      len += std::hypot(X - b.TraceX[std::size_t(s)], Y - b.TraceY[std::size_t(s)]);
    }
  } else if (s >= 0 && s < n) {
    len = std::hypot(b.TraceX[std::size_t(s + 1)] - X, b.TraceY[std::size_t(s + 1)] - Y);
    for (int k = s + 1; k < n; ++k) len += segLength(k);
  }
  editor::AuditLineHeld(" FindDist Direction TDist " + rt::writeFree({Dir, float(len)}));
  return float(len);
}

void EraseDropped(int Dir) {
  const common::TraceBuffer& b = tb();
  common::WorkPoints& w = common::gWorkPoints;
  const int s = editor::PickedSeg(), n = b.TraceNpt;
  int m = 1;
  // The erased line starts at the cut, so it meets the kept part exactly there; ExtX takes map
  // sign like the trace points.
  w.WorkX[1] = MirroredMap() ? -gExtendState.ExtX : gExtendState.ExtX;
  w.WorkY[1] = gExtendState.ExtY;
  auto put = [&](int i) {
    ++m;
    w.WorkX[std::size_t(m)] = b.TraceX[std::size_t(i)];
    w.WorkY[std::size_t(m)] = b.TraceY[std::size_t(i)];
  };
  // Direction 1 drops points s+1..n; direction 2 drops points s..1, with s held to n.
  if (Dir == 1)
    for (int i = s + 1; i <= n; ++i) put(i);
  else
    for (int i = std::min(s, n); i >= 1; --i) put(i);
  for (int i = 1; i <= m; ++i) MapToView(w.WorkX[std::size_t(i)], w.WorkY[std::size_t(i)]);
  DrawInputLine(w.WorkX.data(), w.WorkY.data(), m, A().ColorErase);
}

bool StartExtend(int Dir, bool EndNow) {
  common::TraceBuffer& b = tb();
  editor::DigitizedPoints& d = dig();
  ExtendState& e = gExtendState;
  const int rec = editor::PickedRec();
  UseEditedMap();
  // The whole trace is erased; the working line drawn below stands in for its kept part.
  editor::DrawRec(rec, A().ColorErase, A().ColorErase);
  if (!ReadEditedRecord(rec)) {
    ErrorBox("Unexpected End of File in S/R EXTEND!", kTitle, kit::IconQuestion, false);
    return false;
  }
  e.ExtAttr[0] = b.TraceType;
  e.ExtAttr[1] = b.TraceName2;
  e.ExtAttr[2] = b.TraceAttr3;
  e.ExtAttr[3] = b.TraceAttr4;
  // Stored under the deleted name while the extension is open; restorePicked or store gives the
  // name back.
  b.TraceName = b.DeletedName;
  // The points are copied before the rewrite: it leaves them, but nothing relies on that.
  const int n = b.TraceNpt, s = editor::PickedSeg();
  int m = 0;
  auto put = [&](int i) {
    ++m;
    float x = b.TraceX[std::size_t(i)], y = b.TraceY[std::size_t(i)];
    MapToView(x, y);
    d.DigX[std::size_t(m)] = x;
    d.DigY[std::size_t(m)] = y;
  };
  // Either way the working line starts at the kept far end and ends next to the cut.
  if (Dir == 1)
    for (int i = 1; i <= s && i <= n; ++i) put(i);
  else
    for (int i = n; i >= s + 1 && i >= 1; --i) put(i);
  // On failure NDig is left as it was and the record is drawn again.
  if (WriteRecord(rec) != 0) {
    UseEditedMap();
    editor::DrawRec(rec, A().ColorTrace, A().ColorLocation);
    return false;
  }
  ++m;
  d.DigX[std::size_t(m)] = e.ExtViewX;
  d.DigY[std::size_t(m)] = e.ExtViewY;
  if (!EndNow) {
    ++m;
    d.DigX[std::size_t(m)] = e.ExtNewX;
    d.DigY[std::size_t(m)] = e.ExtNewY;
  }
  d.NDig = m;
  if (!EndNow) {
    DrawInputLine(d.DigX.data(), d.DigY.data(), m, A().ColorInput);
    // The band goes on from the new point (where the cursor is when it was clicked).
    editor::RubberOn(e.ExtNewX, e.ExtNewY);
  }
  return true;
}

void SnapExtend(int NewRec, int Dir, const rt::Text<16>& Elev, float EndX, float EndY, const rt::Text<16>& Type,
                const rt::Text<16>& Name2) {
  common::TraceBuffer& b = tb();
  float elev = 0;
  if (!common::NameElevation(Elev, elev)) {
    common::ERRORBOX("ERROR: Decode error SaveTrace S/R SnapExtend");
    return;
  }
  float best = 9999.0f, bestX = 0, bestY = 0;
  // Scans the slot being read, skipping the new record; a failed head read ends the scan but keeps
  // the best vertex so far.
  const int slot = b.ReadSlot, count = b.SlotCount[std::size_t(slot)];
  for (int r = 1; r <= count; ++r) {
    if (r == NewRec) continue;
    b.SlotRec[std::size_t(slot)] = r;
    float xmin, xmax, ymin, ymax;
    if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) break;
    if (b.TraceName == b.DeletedName) continue;
    float v = 0;
    // Lines within 0.1 count as the same level: 120.0 matches 120.05 but not 120.2.
    if (!common::NameElevation(b.TraceName, v) || !(std::fabs(v - elev) < 0.1f)) continue;
    rt::Text<16> block;
    if (common::ReadTracePoints(block) != 0 || b.TraceType == "RAMP") continue;
    for (int i = 1; i <= b.TraceNpt; ++i) {
      const float px = b.TraceX[std::size_t(i)], py = b.TraceY[std::size_t(i)];
      const float dist = std::hypot(px - EndX, py - EndY);
      if (dist < best) {
        best = dist;
        bestX = px;
        bestY = py;
      }
    }
  }
  // The 9999 start also fails this test, so with no target the new record stays as written.
  if (!(best < 100.0f)) return;
  UseEditedMap();
  editor::DrawRec(NewRec, A().ColorErase, A().ColorErase);
  if (!ReadEditedRecord(NewRec)) return;
  const std::size_t k = std::size_t(Dir == 2 ? 1 : b.TraceNpt);
  b.TraceX[k] = bestX;
  b.TraceY[k] = bestY;
  b.TraceType = Type;
  // Only a ramp keeps its second name; the other attribute fields take the deleted name.
  b.TraceName2 = Type == "RAMP" ? Name2 : common::kDeletedName;
  b.TraceAttr3 = b.TraceAttr4 = common::kDeletedName;
  WriteRecord(NewRec);
}

void EXTEND() {
  UseEditedMap();
  const editor::Token& tok = cs().InToken;
  // A fresh pick starts only when no candidate is current and no extension has begun.
  if (tok == "EXTEND") {
    if (editor::gPickList.CurPick == 0 && dig().NDig <= 1) {
      kit::setStatusText(1, "EXTEND: Left-Click on line to extend.");
      cs().NextToken = "NEWPICK";
      dig().NDig = 0;
      gExtendState.ExtToggle = false;
    }
  } else if (tok == "XYPOINT" || tok == "XYPOINTDIG") {
    point();
  } else if (tok == "NEWPICK") {
    newPick();
  } else if (tok == "ARC180") {
    ArcToken("EXTENSION", kTitle);
  } else if (tok == "CANCEL") {
    cancel();
  } else if (tok == "LASTLENGTH") {
    if (dig().NDig >= 2) SLENGTH();
  } else if (tok == "END" || tok == "CLOSE") {
    store(tok == "CLOSE");
  } else {
    editor::gRunLength.RunLengthOn = false;
    // Another command is taken only with no working line; during an extension only END, CLOSE or
    // CANCEL lead out.
    if (dig().NDig == 0 && editor::IsCommand(tok.view())) {
      editor::gPickList.CurPick = 0;
      cs().RubberShown = true;
      editor::EndOrSwitchCommand();
    } else {
      ErrorBox("Illegal Command in EXTEND.  Please select END,CLOSE or CANCEL", kTitle, kit::IconQuestion);
    }
  }
}

}  // namespace editing
