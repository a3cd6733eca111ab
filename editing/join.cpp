/*
 * Joins two polylines of the same name whose ends meet. A click or command hands the pending
 * candidate to JoinRec, which looks through slot 2 for a trace whose first point lies near its
 * last point, or whose last point lies near its first. join then stores both as deleted and writes
 * their points one after the other as a new record. If any write fails, both are put back.
 * gJoinLastRec keeps the no-match warning from repeating for the same record.
 */
#include "editing/join.h"

#include <cmath>
#include <string>

#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/window.h"

namespace editing {

namespace {

constexpr const char* kErrorTitle = "TILK: JOINPOLY Error";
constexpr const char* kWarningTitle = "TILK: JOINPOLY Warning";

using editor::A;
using editor::cs;
using common::tb;

// The record for which "No Trace found to Join!" was last shown.
int gJoinLastRec = -1;

// Strips leading blanks so names match however they are padded: "  120" gives "120", and an
// all-blank name gives an empty text.
rt::Text<16> leftJustified(const rt::Text<16>& t) {
  std::string_view v = t.view();
  const std::size_t b = v.find_first_not_of(' ');
  return b == std::string_view::npos ? rt::Text<16>() : rt::Text<16>(v.substr(b));
}

void drawNormal(int rec) {
  UseEditedMap();
  editor::DrawRec(rec, A().ColorTrace, A().ColorLocation);
}

bool readHead(int rec) {
  UseEditedMap();
  tb().SlotRec[2] = rec;
  float x0, x1, y0, y1;
  if (common::ReadTraceHead(x0, x1, y0, y1) == 0) return true;
  ErrorBox("Unexpected End of File in S/R JoinRec!", kErrorTitle, kit::IconQuestion);
  return false;
}

bool readPoints() {
  rt::Text<16> block;
  return common::ReadTracePoints(block) == 0;
}

float dist(float x0, float y0, float x1, float y1) { return std::hypot(x1 - x0, y1 - y0); }

// Rewrites the record now in the trace buffer under its own number with the name.
int rewriteAs(int rec, const rt::Text<16>& name) {
  tb().TraceName = name;
  tb().SlotRec[2] = rec;
  return common::WriteTrace();
}

// A then B into one new trace named name of type type.
void join(int a, int b, const rt::Text<16>& name, const rt::Text<16>& type, float tol) {
  common::TraceBuffer& t = tb();
  common::WorkPoints& w = common::gWorkPoints;
  UseEditedMap();
  editor::DrawRec(a, A().ColorErase, A().ColorErase);
  UseEditedMap();
  editor::DrawRec(b, A().ColorErase, A().ColorErase);

  // A's points are set aside because reading B replaces the buffer.
  if (!readHead(a) || !readPoints()) return;
  const rt::Text<16> nameA = t.TraceName;
  const int na = t.TraceNpt;
  for (int i = 1; i <= na; ++i) {
    w.WorkX[std::size_t(i)] = t.TraceX[std::size_t(i)];
    w.WorkY[std::size_t(i)] = t.TraceY[std::size_t(i)];
  }
  // A is stored as deleted before B is read; if that fails, A gets its name back and both are
  // redrawn.
  if (rewriteAs(a, t.DeletedName) != 0) {
    RestoreRecord(a, nameA);
    drawNormal(a);
    drawNormal(b);
    return;
  }
  if (!readHead(b) || !readPoints()) {
    RestoreRecord(a, nameA);
    drawNormal(a);
    return;
  }
  const rt::Text<16> nameB = t.TraceName;
  const int nb = t.TraceNpt;
  for (int i = 1; i <= nb; ++i) {
    w.WorkX[std::size_t(na + i)] = t.TraceX[std::size_t(i)];
    w.WorkY[std::size_t(na + i)] = t.TraceY[std::size_t(i)];
  }
  if (rewriteAs(b, t.DeletedName) != 0) {
    RestoreRecord(a, nameA);
    RestoreRecord(b, nameB);
    drawNormal(a);
    drawNormal(b);
    return;
  }
  // B's other attribute fields stay in the buffer for the joined trace.
  int n = na + nb;
  for (int i = 1; i <= n; ++i) {
    t.TraceX[std::size_t(i)] = w.WorkX[std::size_t(i)];
    t.TraceY[std::size_t(i)] = w.WorkY[std::size_t(i)];
  }
  // Ends closer than the tolerance close the line with a copy of its first point when there is
  // room, giving 10 in that example.
  if (dist(t.TraceX[1], t.TraceY[1], t.TraceX[std::size_t(n)], t.TraceY[std::size_t(n)]) < tol &&
      n <= common::kMaxTracePoints - 1) {
    n += 1;
    t.TraceX[std::size_t(n)] = t.TraceX[1];
    t.TraceY[std::size_t(n)] = t.TraceY[1];
  }
  t.TraceNpt = n;
  t.TraceName = name;
  t.TraceType = type;
  UseEditedMap();
  const int joined = t.SlotCount[2] + 1;
  t.SlotRec[2] = joined;
  // KeepAttrs is set for this write only.
  t.KeepAttrs = 1;
  const int st = common::WriteTrace();
  t.KeepAttrs = 0;
  if (st != 0) {
    // The joined trace could not be stored: an entry written for it is dropped, and both
    // halves come back as they were.
    RestoreRecord(joined, t.DeletedName);
    RestoreRecord(a, nameA);
    RestoreRecord(b, nameB);
    drawNormal(a);
    drawNormal(b);
    return;
  }
  // The slot count after the write is the new record's number.
  drawNormal(t.SlotCount[2]);
}

}  // namespace

bool JoinRec(int Rec, float Tol, int& LastReported) {
  common::TraceBuffer& t = tb();
  if (!readHead(Rec)) return false;
  // A location or deleted trace is refused, but the command goes on.
  if (t.TraceName == t.LocationMark || t.TraceName == t.DeletedName) {
    ErrorBox("ERROR: Bad Trace passed to JoinRec Subroutine!\r(Either a Location, or DELETED Trace)", kErrorTitle);
    return true;
  }
  if (!readPoints()) return true;
  // Ramp lines are not joined; the candidate is only redrawn.
  if (t.TraceType == "RAMP") {
    drawNormal(Rec);
    return true;
  }
  const rt::Text<16> name = leftJustified(t.TraceName);
  rt::Text<16> type = t.TraceType;
  const int count = t.TraceNpt;
  const float fx = t.TraceX[1], fy = t.TraceY[1];
  const float lx = t.TraceX[std::size_t(count)], ly = t.TraceY[std::size_t(count)];
  const int records = t.SlotCount[2];
  int a = 0, b = 0, other = 0;
  // The scan stops at the first match; only a failed head read returns false, and that ends the
  // command.
  for (int i = 1; i <= records && a == 0; ++i) {
    if (i == Rec) continue;
    if (!readHead(i)) return false;
    if (t.TraceName == t.LocationMark || t.TraceName == t.DeletedName) continue;
    if (!readPoints()) continue;
    // Outside pit mode the type is taken from each record, so any type matches and the joined
    // trace takes its partner's type; in pit mode the partner must have Rec's type.
    if (!cs().PitMode) type = t.TraceType;
    if (!(leftJustified(t.TraceName) == name) || !(t.TraceType == type) || t.TraceNpt < 1) continue;
    const std::size_t n = std::size_t(t.TraceNpt);
    // Rec's last point near the other's first point puts Rec first; otherwise Rec's first point
    // near the other's last point puts the other first.
    if (dist(lx, ly, t.TraceX[1], t.TraceY[1]) < Tol) {
      a = Rec;
      b = i;
    } else if (dist(fx, fy, t.TraceX[n], t.TraceY[n]) < Tol) {
      a = i;
      b = Rec;
    }
    other = t.TraceNpt;
  }
  if (a == 0) {
    drawNormal(Rec);
    // A second failed try on the same record is silent; a try on another record shows the warning
    // again.
    if (Rec != LastReported) ErrorBox("No Trace found to Join!", kWarningTitle);
    LastReported = Rec;
    return true;
  }
  // The join adds no points for the meeting, so the two counts must fit together.
  if (count + other > common::kMaxTracePoints) {
    ErrorBox("Cannot Join Traces...too many combined points!", kWarningTitle);
    drawNormal(Rec);
    return true;
  }
  join(a, b, name, type, Tol);
  return true;
}

void JOINPOLY() {
  const float tol = PickTolerance();
  kit::setStatusText(1, "JOINPOLY: Left-Click on Polyline to join. Right Click=NEWPICK");
  editor::PickList& p = editor::gPickList;
  const editor::Token& tok = cs().InToken;
  // The pending candidate is joined when the next click or command arrives; CurPick is cleared
  // first so it is handled only once.
  auto joinCandidate = [&, tol]() {
    if (p.NPick <= 0 || p.CurPick <= 0) return true;
    const int rec = editor::PickedRec();
    p.CurPick = 0;
    if (JoinRec(rec, tol, gJoinLastRec)) return true;
    // A damaged directory ends the command, not the session.
    editor::DropPicks();
    EndCommand();
    return false;
  };
  if (tok == "JOINPOLY") {
    cs().NextToken = "NEWPICK";
    editor::gDigitizedPoints.NDig = 0;
    editor::gHighlightList.NHilite = 0;
    gJoinLastRec = -1;
  } else if (tok == "NEWPICK") {
    int start = 1;
    editor::PickItem(0, 0, start, false, tol, true, false);
  } else if (tok == "XYPOINT" || tok == "XYPOINTDIG") {
    float x = cs().PointX, y = cs().PointY;
    common::ViewToPlan(x, y);
    // A click first joins the previous candidate, then picks at the new point.
    if (!joinCandidate()) return;
    int start = 1;
    editor::PickItem(x, y, start, true, tol, true, false);
  } else if (tok == "CANCEL") {
    RedrawPicked();
    editor::gHighlightList.NHilite = 0;
    p.CurPick = 0;
  } else if (editor::IsCommand(tok.view())) {
    if (!joinCandidate()) return;
    editor::EndOrSwitchCommand();
  } else {
    ErrorBox("Illegal Command in JOINPOLY.  Please select CANCEL or FINISH", kErrorTitle, kit::IconQuestion);
  }
}

}  // namespace editing
