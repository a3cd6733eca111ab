/*
 * Drives the EXPANDUP/EXPANDDOWN command as a token handler. EXPAND is called once per input token
 * and keeps its state between calls in the editor's pick list and pit work data (CurPick,
 * RoadCount). A click picks the contour and, with road expansion on, its nearest segment as road
 * 1; further clicks add roads 2 and 3 through ShowRoads, which stores each road's ends and width
 * in gExpandRequest and its view-space ends in the pit work data. Any other command keyword runs
 * the expansion: runExpansion copies the answer set into gExpandRequest, reloads the picked record
 * into the trace buffer and hands it to ExpandTrace.
 */
#include "pitdesign/expand.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/designsets.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "editor/seams.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/expandtrace.h"
#include "runtime/fmt.h"
#include "runtime/text.h"

namespace pitdesign {

using editor::A;

namespace {

// True only while the current command is one of the two expansion keywords; ExpandStatus writes
// the status line only then.
bool running() {
  const editor::Token& c = editor::gCommandState.CurCommand;
  return c == "EXPANDUP" || c == "EXPANDDOWN";
}

// Callbacks handed to ExpandTrace: each new bench record is drawn in the trace and location
// colours, and each ramp line record in the ramp colour.
void drawNew(int rec) { editor::DrawRec(rec, A().ColorTrace, A().ColorLocation); }
void drawRamp(int rec) { editor::DrawRec(rec, A().RampColor, A().RampColor); }

// Fills the request from the answer set and expands the picked contour, read from its record
// now: the redraw between tokens leaves other records in the trace buffer.
void runExpansion(int rec) {
  editor::AnswerSet& a = A();
  RedrawPickedContour();
  ExpandRequest& r = gExpandRequest;
  r.ReqSlope = a.ExpandAngle;
  // ExpandDir 1 gives a positive interval and 2 a negative one; any other value leaves ReqInterval
  // as the previous request set it.
  if (editor::gPitWork.ExpandDir == 1) r.ReqInterval = a.ExpandInterval;
  else if (editor::gPitWork.ExpandDir == 2) r.ReqInterval = -a.ExpandInterval;
  r.ReqExpansions = a.ExpandCount;
  // Roads are clamped to 0..kMaxRoads so the grade copy below stays inside the 1-based arrays; a
  // RoadCount of 5 copies grades 1 to 3 only.
  const int roads = std::clamp(editor::gPitWork.RoadCount, 0, kMaxRoads);
  for (int k = 1; k <= roads; ++k) r.ReqGrade[std::size_t(k)] = a.RoadGrade[std::size_t(k)];
  // Order matters: the template selector (-1..-5) is set first, and the offset option then
  // overrides it with 45.0.
  if (a.UseTemplate == 1) r.ReqSlope = -float(a.SlopeTemplate);
  if (a.DoOffset == 1) r.ReqSlope = 45.0f;
  editing::UseEditedMap();
  // Slot 2 is the edited map's read position; pointing it at rec and reading the head and points
  // puts the contour in the trace buffer that RecordContour copies.
  common::gTraceBuffer.SlotRec[2] = rec;
  float x0, x1, y0, y1;
  rt::Text<16> block;
  if (common::ReadTraceHead(x0, x1, y0, y1) != 0 || common::ReadTracePoints(block) == common::kTraceEnd) {
    editing::ErrorBox("Unexpected End of File in S/R EXPAND!", "TILK: EXPAND Error", kit::IconQuestion);
    return;
  }
  ExpandOptions o;
  o.Densify = a.Densify;
  o.DensifyInterval = a.DensifyInterval;
  o.DoOffset = a.DoOffset;
  o.OffsetDistance = a.OffsetDistance;
  o.RampOption = a.RampOption;
  o.RoadCount = roads;
  o.DrawNew = drawNew;
  o.DrawRamp = drawRamp;
  // Many benches of a long contour take a while: the busy cursor until the drawing area's own.
  common::ui::BusyCursor(true);
  ExpandTrace(gExpandRequest, RecordContour(), o);
  kit::setCursor(kit::CursorCross);
  // While densifying, ExpandTrace raises an interval below 1.0 to 1.0; the raised value goes back
  // to the answer set, so the status and the next run show it.
  if (a.Densify == 1) a.DensifyInterval = o.DensifyInterval;
}

std::string trimmed(std::string s) { return std::string(rt::trimRight(s)); }

// Reads the picked trace through the edit slot; false when its record is missing.
bool readPicked() {
  editing::UseEditedMap();
  common::gTraceBuffer.SlotRec[2] = PickedContour();
  float x0, x1, y0, y1;
  rt::Text<16> block;
  // Short-circuit: with no pick candidate nothing is read and the result is false.
  return PickedContour() > 0 && common::ReadTraceHead(x0, x1, y0, y1) == 0 &&
         common::ReadTracePoints(block) != common::kTraceEnd;
}

}  // namespace

int PickedContour() {
  const editor::PickList& p = editor::gPickList;
  // CurPick indexes PickRec from 1; a CurPick of 0 means there is no candidate.
  return p.NPick > 0 && p.CurPick > 0 ? p.PickRec[std::size_t(p.CurPick)] : 0;
}

void RedrawPickedContour() {
  if (const int rec = PickedContour(); rec > 0) {
    editing::UseEditedMap();
    editor::DrawRec(rec, A().ColorTrace, A().ColorLocation);
  }
}

void ShowRoads(int& k, int& s) {
  if (!readPicked()) {
    editing::ErrorBox(" Unexpected End of File in S/R ShowRoads!\rPlease contact Software Support", "TILK Error");
    return;
  }
  const common::TraceBuffer& t = common::gTraceBuffer;
  if (s == t.TraceNpt) s = t.TraceNpt - 1;
  // Out-of-range road numbers or segment indices are ignored once the trace is read, so nothing is
  // stored or drawn for them.
  if (k < 1 || k > kMaxRoads || s < 1) return;
  const std::size_t i = std::size_t(s), r = std::size_t(k);
  ExpandRequest& q = gExpandRequest;
  q.RoadX1[r] = t.TraceX[i];
  q.RoadY1[r] = t.TraceY[i];
  q.RoadX2[r] = t.TraceX[i + 1];
  q.RoadY2[r] = t.TraceY[i + 1];
  editor::PitWork& w = editor::gPitWork;
  // The request keeps plan coordinates, which the engine matches against contour segments; the pit
  // work copies are turned to view coordinates only when the project is rotated, for drawing the
  // highlight.
  float ax = q.RoadX1[r], ay = q.RoadY1[r], bx = q.RoadX2[r], by = q.RoadY2[r];
  if (common::gProjectParams.ProjRotation != 0) {
    common::PlanToView(ax, ay);
    common::PlanToView(bx, by);
  }
  w.RoadStartX[r] = ax;
  w.RoadStartY[r] = ay;
  w.RoadEndX[r] = bx;
  w.RoadEndY[r] = by;
  common::SelectPen(A().ColorHiliteRoad);
  kit::line(ax, ay, bx, by);
  const float dx = q.RoadX2[r] - q.RoadX1[r], dy = q.RoadY2[r] - q.RoadY1[r];
  // The road width is the segment's plan length: ends (0,0) and (3,4) give 5.0.
  q.RoadWidth[r] = std::sqrt(dx * dx + dy * dy);
  ExpandStatus();
}

namespace {

// Road 1 from the nearest segment of the current candidate, with road expansion on.
void firstRoad() {
  const editor::PickList& p = editor::gPickList;
  // Needs a current candidate and road expansion on; the candidate's segment recorded by the pick
  // (PickSeg) becomes road 1.
  if (p.CurPick < 1 || A().RoadExpansion != 1) return;
  editor::gPitWork.RoadCount = 1;
  int k = 1, s = p.PickSeg[std::size_t(p.CurPick)];
  ShowRoads(k, s);
}

// A further road pick on the picked contour.
void nextRoad(float tol) {
  editor::PitWork& w = editor::gPitWork;
  // A RoadCount of 3 fills the request's road arrays (kMaxRoads).
  if (w.RoadCount >= 3) {
    editing::ErrorBox("Three Road Segments is the maximum that can be expanded\rfor a single polyline.",
                      "TILK: EXPAND Warning");
    return;
  }
  if (!readPicked()) {
    editing::ErrorBox("Unexpected End of File in S/R EXPAND!", "TILK: EXPAND Error", kit::IconQuestion);
    return;
  }
  const common::TraceBuffer& t = common::gTraceBuffer;
  common::WorkPoints& wp = common::gWorkPoints;
  // The trace points, numbered from 1, are copied from index 0 of the work arrays, at most as many
  // as those hold, for the nearest-segment search.
  const int n = std::min(t.TraceNpt, int(wp.WorkX.size()));
  for (int i = 1; i <= n; ++i) {
    wp.WorkX[std::size_t(i - 1)] = t.TraceX[std::size_t(i)];
    wp.WorkY[std::size_t(i - 1)] = t.TraceY[std::size_t(i)];
  }
  float x = editor::gCommandState.PointX, y = editor::gCommandState.PointY;
  common::ViewToPlan(x, y);
  float dist = 0;
  int seg = 0;
  editor::NearSeg(x, y, wp.WorkX.data(), wp.WorkY.data(), n, dist, seg);
  // A click farther than the pick tolerance from the picked contour is refused, and RoadCount
  // stays as it was.
  if (dist > tol || seg < 1) {
    editing::ErrorBox("Multiple Road Picks must be on original trace chosen\rfor Expansion.  Pick new road, or CANCEL.",
                      "TILK: EXPAND Error");
    return;
  }
  // With road expansion off, the click is accepted but adds no road.
  if (A().RoadExpansion != 1) return;
  w.RoadCount += 1;
  int k = w.RoadCount;
  ShowRoads(k, seg);
}

}  // namespace

std::string ExpandStatusText() {
  const editor::AnswerSet& a = A();
  const editor::DesignSets& sets = editor::gDesignSets;
  const int dir = editor::gPitWork.ExpandDir;
  if (a.DoOffset == 1)
    return std::string("OFFSET Horizontally ") + (dir == 1 ? "\"Up\" " : dir == 2 ? "\"Down\" " : "") +
           rt::format("(F5.1)", {a.OffsetDistance});
  std::string slope;
  if (a.UseTemplate == 1) {
    // A template number outside 1..5 falls back to the dump pair name, with CurrentDumpPair
    // clamped to 1..5 for the index; either name is cut to 32 characters.
    const bool tmpl = a.SlopeTemplate >= 1 && a.SlopeTemplate <= 5;
    const int k = tmpl ? a.SlopeTemplate : std::clamp(a.CurrentDumpPair, 1, 5);
    slope = (tmpl ? sets.TemplateName[std::size_t(k)] : sets.DumpPairName[std::size_t(k)]).str().substr(0, 32);
  } else {
    slope = rt::format("(F4.1)", {a.ExpandAngle});
  }
  std::string text = std::string(dir == 2 ? "EXPAND-DOWN: " : "EXPAND-UP: ") + "Slope= " + trimmed(slope) + "  " +
                     "[Number expansions=" + rt::format(a.ExpandCount <= 9 ? "(I1)" : "(I2)", {a.ExpandCount}) + "]";
  std::string road;
  if (a.RoadExpansion == 1) {
    // A k of 0 (no road picked yet) shows road 1's grade with a width of 0.
    const int k = std::clamp(editor::gPitWork.RoadCount, 0, 3);
    const float grade = a.RoadGrade[std::size_t(std::max(k, 1))];
    const float width = k == 0 ? 0.0f : editor::gPitWork.RoadCount > 0 ? gExpandRequest.RoadWidth[std::size_t(k)] : 0.0f;
    road = " Road " + rt::format("(I1)", {std::max(k, 1)}) + " " + rt::format("(F4.1)", {grade}) +
           "%  Width=" + rt::format("(F6.1)", {width});
    if (a.RampOption == 1) road += "[Add Ramp Lines]";
    if (a.RampOption == 2) road += "[Add *ONLY* Ramp Lines]";
  } else {
    road = " (No Road)";
  }
  text = trimmed(text) + "  " + road;
  if (a.Densify == 1) text = trimmed(text) + "  [Densify Target = " + rt::format("(F6.1)", {a.DensifyInterval}) + "]";
  return text.substr(0, 128);
}

void ExpandStatus() {
  if (running()) kit::setStatusText(1, ExpandStatusText());
}

void EXPAND() {
  editor::CommandState& cs = editor::gCommandState;
  editor::PickList& p = editor::gPickList;
  editor::PitWork& w = editor::gPitWork;
  const float tol = editing::PickTolerance();
  // Turning road expansion off in the answer set after roads were picked drops those roads before
  // this token is handled.
  if (A().RoadExpansion == 0 && w.RoadCount >= 1) {
    w.RoadCount = 0;
    editing::ErrorBox(
        "WARNING: You have turned off road expansion in the\rmiddle of valid road expand sequence.  This "
        "expansion\rwill not include any currently picked roads!",
        "TILK: EXPAND Warning");
  }
  const editor::Token& tok = cs.InToken;
  if (tok == "EXPANDUP" || tok == "EXPANDDOWN") {
    cs.NextToken = "NEWPICK";
    // A fresh start with no candidate clears a road count left over from an earlier run.
    if (p.CurPick == 0 && w.RoadCount <= 1) w.RoadCount = 0;
    ExpandStatus();
  } else if (tok == "NEWPICK") {
    w.RoadCount = 0;
    if (p.CurPick > 0) {
      editing::UseEditedMap();
      int start = 1;
      // With a candidate current, PickItem is called again from (0,0) on the edited map, and road
      // 1 is taken from the candidate it leaves.
      editor::PickItem(0, 0, start, false, tol, true, false);
      firstRoad();
    }
  } else if (tok == "XYPOINT" || tok == "XYPOINTDIG") {
    if (w.RoadCount >= 1) {
      nextRoad(tol);
    } else {
      // The click that picks the contour also picks its first road segment.
      ExpandStatus();
      RedrawPickedContour();
      // The old candidate is redrawn in normal pens and cleared before the new pick, so its
      // highlight does not stay on screen.
      p.CurPick = 0;
      float x = cs.PointX, y = cs.PointY;
      common::ViewToPlan(x, y);
      editing::UseEditedMap();
      int start = 1;
      editor::PickItem(x, y, start, true, tol, true, false);
      firstRoad();
    }
  } else if (tok == "CANCEL") {
    RedrawPickedContour();
    w.RoadCount = 0;
    // Clearing the highlights, candidate and roads leaves the command running for a new pick.
    editor::gHighlightList.NHilite = 0;
    p.CurPick = 0;
    kit::setStatusText(1, "EXPAND: Last EXPANSION Cancelled.  Choose another or FINISH");
  } else if (!editor::IsCommand(tok.view())) {
    editing::ErrorBox("Illegal Command in EXPAND.  Please select CANCEL or FINISH", "TILK: EXPAND Error",
                      kit::IconQuestion);
  } else {
    // Any other command keyword ends the command: the picked contour, if there is one, is expanded
    // first, then the pick and roads are cleared before the command loop switches.
    if (const int rec = PickedContour(); rec > 0) runExpansion(rec);
    p.CurPick = 0;
    w.RoadCount = 0;
    editor::EndOrSwitchCommand();
  }
}

}  // namespace pitdesign
