/*
 * Runs the RENAMEPOLY and IDENT commands, which both act on records of the edited map picked with
 * left clicks. Each click hands the current candidate to RenameRec or IDENT and then searches
 * again at the click point, so one click finishes the previous pick and offers the next. RenameRec
 * erases the record, rewrites its entry with the current trace name or location name, and draws it
 * again. RenamePicked applies it to every picked record when a pass ends. IDENT only reads the
 * record and writes its description, length and, for a closed line, area to the status bar.
 */
#include "editing/rename.h"

#include <cmath>
#include <string>

#include "common/elevname.h"
#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/bench.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "editor/tracename.h"
#include "kit/window.h"
#include "runtime/fmt.h"

namespace editing {

namespace {

using editor::A;
using editor::cs;
using common::tb;

void drawNormal(int rec) {
  UseEditedMap();
  editor::DrawRec(rec, A().ColorTrace, A().ColorLocation);
}

void renamePrompt() {
  std::string s = "RENAMEPOLY: Left-Click on item to rename. New name = " + std::string(A().CurTraceName.view());
  if (cs().PitMode) {
    s += " Right Click=Change New Name Up One Interval";
  } else {
    bool atTop = false, atBottom = false;
    const common::ProjectParams& p = common::gProjectParams;
    const int L = A().CurLevel;
    // Outside pit mode, a current name that is not on the shown level is replaced by the first
    // trace name of that level when the level is within the project's layer count and the table,
    // so the prompt changes state on every token.
    if (!editor::NameOnLevel(A().CurTraceName, atTop, atBottom) && L >= 1 && L <= p.LayerCount && L <= common::kLayers)
      A().CurTraceName = p.LayerTraceNames[std::size_t(L)][1];
    s = "RENAMEPOLY: Left-Click on item to rename. New name = " + std::string(A().CurTraceName.view()) +
        " Right Click=Select New Name from List";
  }
  kit::setStatusText(1, s);
}

// Reads record rec of the edited map (entry and block) into the trace buffer.
int readRecord(int rec) {
  UseEditedMap();
  tb().SlotRec[2] = rec;
  float x0, x1, y0, y1;
  // A failed head read is reported as kTraceEnd, which IDENT tests for; otherwise the points
  // reader's status is returned.
  if (common::ReadTraceHead(x0, x1, y0, y1) != 0) return common::kTraceEnd;
  rt::Text<16> block;
  return common::ReadTracePoints(block);
}

}  // namespace

bool RenameRec(int Rec) {
  common::TraceBuffer& t = tb();
  UseEditedMap();
  // The record is erased first; every path after a readable head draws it again in the normal
  // colours.
  editor::DrawRec(Rec, A().ColorErase, A().ColorErase);
  t.SlotRec[2] = Rec;
  float x0, x1, y0, y1;
  if (common::ReadTraceHead(x0, x1, y0, y1) != 0) {
    ErrorBox("Unexpected End of File in S/R RenameRec!", "TILK:RENAME Error", kit::IconQuestion, false);
    return false;
  }
  // Locations are recognised by the location mark; they keep their trace name and get the current
  // location name instead.
  const bool location = t.TraceName == t.LocationMark;
  rt::Text<16> block;
  if (common::ReadTracePoints(block) != 0) {
    drawNormal(Rec);
    return false;
  }
  int st = 0;
  if (!location) {
    if (t.TraceType == "RAMP") {
      // The other side of a ramp is named one bench height above the new name; a name that
      // is not a number gives no such name, and the line keeps both of its names.
      float v = 0;
      // Example: new name 1200 with ProjDZ 15 gives the value 1215 for the second name.
      if (!common::NameElevation(A().CurTraceName, v)) {
        ErrorBox("Cannot Rename RAMP Line...the new name is not a number!",
                 "TILK: RENAME Error", kit::IconQuestion);
        drawNormal(Rec);
        return false;
      }
      editor::RealName(t.TraceName2, float(v + common::gProjectParams.ProjDZ));
    }
    t.TraceName = A().CurTraceName;
    t.SlotRec[2] = Rec;
    // Attributes are kept for this one write only, as in WriteRecord.
    t.KeepAttrs = 1;
    st = common::WriteTrace();
    t.KeepAttrs = 0;
  } else {
    t.LocationName = A().CurLocName;
    t.SlotRec[2] = Rec;
    st = common::WriteLocation();
  }
  drawNormal(Rec);
  return st == 0;
}

void RenamePicked() {
  editor::PickList& p = editor::gPickList;
  editor::HighlightList& h = editor::gHighlightList;
  // When both the list and the candidate are empty the loop is skipped, but both are still reset.
  if (h.NHilite > 0 || p.CurPick > 0) {
    const int count = tb().SlotCount[2];
    for (int r = 1; r <= count; ++r)
      if (editor::IsPicked(r)) RenameRec(r);
  }
  h.NHilite = 0;
  p.CurPick = 0;
}

void RENAMEPOLY() {
  const float tol = PickTolerance();
  renamePrompt();
  const editor::Token& tok = cs().InToken;
  // RIGHTCLICKMENU is consumed here with no action.
  if (tok == "RIGHTCLICKMENU") {
  } else if (tok == "RENAMEPOLY") {
    // The right-click token is TRACEUP in pit mode, matching its prompt of raising the name one
    // interval, and RIGHTCLICKMENU otherwise.
    cs().NextToken = cs().PitMode ? "TRACEUP" : "RIGHTCLICKMENU";
    editor::gDigitizedPoints.NDig = 0;
    editor::gHighlightList.NHilite = 0;
  } else if (tok == "NEWPICK") {
    int start = 1;
    editor::PickItem(0, 0, start, false, tol, true, false);
  } else if (tok == "TRACEUP") {
    editor::TraceNameUp();
  } else if (tok == "TRACEDOWN") {
    editor::TraceNameDown();
  } else if (!RenameStep(false)) {
    ErrorBox("Illegal Command in RENAME.  Please select CANCEL or FINISH", "TILK: RENAME Error", kit::IconQuestion);
  }
}

bool RenameStep(bool Locations) {
  editor::PickList& p = editor::gPickList;
  const editor::Token& tok = cs().InToken;
  // With Locations set, only XYPOINT counts as a pick click.
  if (tok == "XYPOINT" || (!Locations && tok == "XYPOINTDIG")) {
    float x = cs().PointX, y = cs().PointY;
    common::ViewToPlan(x, y);
    // The candidate from the previous click is renamed before the new search replaces it.
    if (p.NPick > 0 && p.CurPick > 0) RenameRec(editor::PickedRec());
    int start = 1;
    editor::PickItem(x, y, start, true, PickTolerance(), !Locations, Locations);
  } else if (tok == "CANCEL") {
    RedrawPicked();
    editor::gHighlightList.NHilite = 0;
    p.CurPick = 0;
  } else if (editor::IsCommand(tok.view())) {
    RenamePicked();
    editor::EndOrSwitchCommand();
  } else {
    // False lets the caller refuse the token.
    return false;
  }
  return true;
}

bool IDENT() {
  editor::PickList& p = editor::gPickList;
  // With no candidate there is nothing to show, and the command continues.
  if (p.NPick <= 0 || p.CurPick <= 0) return true;
  common::TraceBuffer& t = tb();
  if (readRecord(editor::PickedRec()) == common::kTraceEnd) {
    // A damaged directory ends the query, not the session.
    ErrorBox("Unexpected End of File in S/R IDENT!", "TILK: IDENT Error", kit::IconQuestion, false);
    editor::DropPicks();
    EndCommand();
    return false;
  }
  const std::string type(t.TraceType.trimmed());
  std::string d;
  if (type == "DXF") {
    // A DXF layer is the second name followed by the third attribute, with trailing blanks
    // trimmed.
    const std::string layer = std::string(t.TraceName2.view()) + std::string(t.TraceAttr3.view());
    d = "DXF:" + std::string(rt::trimRight(layer)) + " " + t.TraceName.str();
  } else if (type == "CREST") {
    d = "CREST " + t.TraceName.str();
  } else if (type == "MID") {
    d = "MID " + t.TraceName.str();
  } else if (type == "RAMP") {
    d = "RAMP " + t.TraceName.str() + " to " + t.TraceName2.str();
  } else {
    d = std::string(t.TraceName.view());
  }
  // The description is cut to 52 characters before length and area are added; the whole line is
  // cut to 128 below.
  d = std::string(rt::trimRight(d.substr(0, 52)));
  const int n = t.TraceNpt;
  double length = 0;
  // The length is summed in double over segments i .. i + 1; a single point gives 0.
  for (int i = 1; i < n; ++i)
    length += std::hypot(double(t.TraceX[std::size_t(i + 1)]) - t.TraceX[std::size_t(i)],
                         double(t.TraceY[std::size_t(i + 1)]) - t.TraceY[std::size_t(i)]);
  const float L = float(length);
  std::string s;
  // A line counts as closed when its first and last points are exactly equal, as CLOSE stores
  // them.
  if (n >= 1 && t.TraceX[1] == t.TraceX[std::size_t(n)] && t.TraceY[1] == t.TraceY[std::size_t(n)]) {
    float area = 0;
    common::PolyArea(&t.TraceX[1], &t.TraceY[1], n, area);
    s = "IDENT: Closed Polyline " + d + " Length: " + rt::format("(F10.1)", {L}) + " Area: " + rt::format("(F15.1)", {area});
  } else {
    s = "IDENT: Unclosed Polyline " + d + " Length: " + rt::format("(F10.1)", {L});
  }
  kit::setStatusText(1, s.substr(0, 128));
  return true;
}

void IDENTCMD() {
  kit::setStatusText(1, "IDENT: Left-Click on item to Query (Ident). Right Click=New Pick");
  editor::PickList& p = editor::gPickList;
  const editor::Token& tok = cs().InToken;
  const float tol = PickTolerance();
  if (tok == "IDENT") {
    cs().NextToken = "NEWPICK";
    editor::gDigitizedPoints.NDig = 0;
    editor::gHighlightList.NHilite = 0;
  } else if (tok == "NEWPICK") {
    int start = 1;
    editor::PickItem(0, 0, start, false, tol, true, false);
    IDENT();
  } else if (tok == "XYPOINT" || tok == "XYPOINTDIG") {
    // The previous candidate returns to normal colours before the new search replaces it.
    if (p.NPick > 0 && p.CurPick > 0) drawNormal(editor::PickedRec());
    float x = cs().PointX, y = cs().PointY;
    common::ViewToPlan(x, y);
    int start = 1;
    editor::PickItem(x, y, start, true, tol, true, false);
    IDENT();
  } else if (tok == "CANCEL") {
    RedrawPicked();
    editor::gHighlightList.NHilite = 0;
    p.CurPick = 0;
  } else if (editor::IsCommand(tok.view())) {
    // Ending the command redraws the candidate and empties both lists, so no highlight is left
    // behind.
    if (p.NPick > 0 && p.CurPick > 0) drawNormal(editor::PickedRec());
    editor::gHighlightList.NHilite = 0;
    p.CurPick = 0;
    editor::EndOrSwitchCommand();
  } else {
    ErrorBox("Illegal Command in IDENT.  Please select CANCEL or FINISH", "TILK: IDENT Error", kit::IconQuestion);
  }
}

}  // namespace editing
