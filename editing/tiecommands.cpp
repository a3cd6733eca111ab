// The tie line commands: TIELINE picks a vertex on the current section and one or two on a
// neighbouring section (or a single vertex for an end cap) and appends the line to the tie line
// database; DELTIE deletes the shown tie line nearest a pick.
#include <string>

#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editing/tielines.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/mainprogram.h"
#include "editor/pick.h"
#include "editor/registry.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {
namespace {

constexpr float kVertexTol = 9999.0f;
constexpr float kDeleteTol = 25.0f;

// The tie line being picked. It is kept apart from the database's one-record buffer, which every
// redraw of the tie display and every delete reads into, and is copied there to be appended.
TieLineRecord gPicked;

void tieBox(const std::string& text) {
  common::ui::Beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text, "TILK: TIELINE Error", kit::AnswerFirst);
}

bool slotEmpty(int slot) { return common::gTraceBuffer.SlotCount[std::size_t(slot)] <= 0; }

// A pick that finds no vertex is refused: no point of the tie line may stay undefined. The
// search has already shown its own box when a slot it looked at was empty.
void noVertex(bool anySearch, bool boxShown, bool picksHeld) {
  if (boxShown) {
    common::ui::Beep();
    return;
  }
  const std::string name(editor::gCommandState.TieName.trimmed());
  if (!anySearch)
    tieBox("No Section Behind or in Front is Shown to Tie to.  Please select CANCEL, or END");
  else
    tieBox("No Polygon of Tie Name " + name + " Found to Tie to.  Please pick again" +
           (picksHeld ? ", or select CANCEL, or END" : ""));
}

void firstPick() {
  editor::CommandState& cs = editor::gCommandState;
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  float tol = kVertexTol, vx = 0, vy = 0;
  int rec = -1;
  editor::PickVertex(cs.PointX, cs.PointY, 2, tol, vx, vy, rec);
  if (rec < 1) {
    noVertex(true, slotEmpty(2), false);
    return;
  }
  kit::setStatusText(1, "TIELINE: Click END if this tie line identifies a capping polygon or pick second polygon to tie to");
  d.NDig = 1;
  cs.PointX = d.DigX[1] = vx;
  cs.PointY = d.DigY[1] = vy;
  DefaultTie();
  gPicked = gTieRecord.Line;
  gPicked.TieName = rt::Text<16>(cs.TieName.trimmed());
  gPicked.FirstMap = editor::gAnswerSet.CurMap;
  gPicked.TieSet = editor::gAnswerSet.TieSet;
  TieTo3D(vx, vy, 0, gPicked.Point1[0], gPicked.Point1[1], gPicked.Point1[2]);
  editor::RubberOn(vx, vy);
}

// Picks 2 and 3: the nearest vertex of the partner behind, or of the one in front when strictly
// nearer; the third pick only on the map the second one tied to.
void partnerPick(int n) {
  editor::CommandState& cs = editor::gCommandState;
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  const editor::AnswerSet& a = editor::gAnswerSet;
  const int back = PartnerMap(-1), front = PartnerMap(1);
  const bool backAllowed = back > 0 && a.LevelsBelow == 1 && (n == 2 || gPicked.SecondMap == back);
  const bool frontAllowed = front > 0 && a.LevelsAbove == 1 && (n == 2 || gPicked.SecondMap == front);
  float dist = kVertexTol, vx = 0, vy = 0;
  int map = 0;
  std::array<double, 3> w{};
  bool boxShown = false;
  for (int which : {-1, 1}) {
    if (!(which < 0 ? backAllowed : frontAllowed)) continue;
    const int slot = which < 0 ? 3 : 4;
    boxShown = boxShown || slotEmpty(slot);
    float x = 0, y = 0;
    int rec = -1;
    editor::PickVertex(cs.PointX, cs.PointY, slot, dist, x, y, rec);
    if (rec < 1) continue;
    map = which < 0 ? back : front;
    vx = x;
    vy = y;
    TieTo3D(x, y, which, w[0], w[1], w[2]);
  }
  if (map == 0) {
    noVertex(backAllowed || frontAllowed, boxShown, true);
    return;
  }
  editor::RubberOff();
  d.NDig = n;
  kit::setStatusText(1, "TIELINE: Click END if this tie line ties two polygons together, or pick third polygon to tie to");
  cs.PointX = d.DigX[std::size_t(n)] = vx;
  cs.PointY = d.DigY[std::size_t(n)] = vy;
  if (n == 2) {
    gPicked.Point2 = w;
    gPicked.SecondMap = map;
  } else {
    gPicked.Point3 = w;
  }
  kit::savePen();
  kit::setFillStyle(kit::FillOutline);
  common::SelectPen(a.ColorInput);
  kit::setPlotMode('N');
  kit::line(d.DigX[std::size_t(n - 1)], d.DigY[std::size_t(n - 1)], vx, vy);
  kit::restorePen();
  editor::RubberOn(vx, vy);
}

void endTie() {
  editor::CommandState& cs = editor::gCommandState;
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  editor::AnswerSet& a = editor::gAnswerSet;
  // With no pick held there is nothing to store (the buffer holds whatever was read last).
  if (d.NDig < 1) {
    common::ui::Beep();
    return;
  }
  if (cs.RubberActive == 1) editor::RubberOff();
  switch (d.NDig) {
    case 1:
      // A dialog that could not be shown stores nothing: the pick is kept for a polygon, END or
      // CANCEL.
      if (!EndCapDialog(a.CapDistance, a.CapPercent)) {
        editor::RubberOn(d.DigX[1], d.DigY[1]);
        return;
      }
      gPicked.CapOffset = a.CapDistance;
      gPicked.CapSize = a.CapPercent;
      gPicked.Kind = kTieCap;
      break;
    case 2: gPicked.Kind = kTieTwo; break;
    default: gPicked.Kind = kTieThree; break;
  }
  d.NDig = 0;
  gTieRecord.Line = gPicked;
  if (AppendTie(editor::kTieUnit) == 0) DrawTies(0, 0);
}

void cancelTie() {
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  common::SelectPen(editor::gAnswerSet.ColorErase);
  if (d.NDig >= 2) kit::polyline(&d.DigX[1], &d.DigY[1], d.NDig);
  d.NDig = 0;
  editor::RubberOff();
}

}  // namespace

void TIELINE() {
  editor::CommandState& cs = editor::gCommandState;
  const editor::Token& t = cs.InToken;
  kit::setStatusText(1, "TIELINE: Digitize Start of Tie point on Current map");
  if (t == "TIELINE") {
    cs.NextToken = "END";  // a right click ends the tie line; picks already held are kept
  } else if (t == "XYPOINT" || t == "XYPOINTDIG") {
    const int n = editor::gDigitizedPoints.NDig + 1;
    if (n == 1) firstPick();
    else if (n <= 3) partnerPick(n);
    else tieBox("Please Select END to finish the tie line");
  } else if (t == "END") {
    endTie();
  } else if (t == "CANCEL") {
    cancelTie();
  } else if (editor::IsCommand(t.view()) && editor::gDigitizedPoints.NDig == 0) {
    editor::EndOrSwitchCommand();
    cs.RubberShown = true;
  } else {
    tieBox("Illegal Command in TIELINE.  Please select CANCEL, or END");
  }
}

void DELTIE() {
  editor::CommandState& cs = editor::gCommandState;
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  const editor::Token& t = cs.InToken;
  kit::setStatusText(1, "DELETE: Left-Click on Tie Line to delete.  Pick near where tie line connects to polygon on current level.");
  if (t == "DELTIE") {
    d.NDig = 0;
    editor::gHighlightList.NHilite = 0;
  } else if (t == "XYPOINT" || t == "XYPOINTDIG") {
    float x = cs.PointX, y = cs.PointY;
    common::ViewToPlan(x, y);
    double wx = 0, wy = 0, wz = 0;
    TieTo3D(x, y, 0, wx, wy, wz);
    float tol = kDeleteTol;
    NearTieEnd(tol, wx, wy, wz);
  } else if (t == "CANCEL") {
  } else if (editor::IsCommand(t.view())) {
    if (d.NDig > 0) {
      d.NDig = 0;
      editor::RubberOff();
    }
    editor::EndOrSwitchCommand();
  } else {
    common::ui::Beep();
    kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "Illegal Command in DELETETIE.  Please select CANCEL or FINISH",
                    "TILK: DELETEVK Error", kit::AnswerFirst);
  }
}

void InstallTieCommands() {
  editor::RegisterCommand("TIELINE", [] {
    TIELINE();
    return false;
  });
  editor::RegisterCommand("DELTIE", [] {
    DELTIE();
    return false;
  });
}

}  // namespace editing
