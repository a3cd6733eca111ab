/*
 * Places named location marks on the edited map, renames them, and builds the label-control
 * polyline name of pit design. LOCATION keeps one digitized point pending between tokens. A new
 * click, END or another command first appends the pending point through AddLocation, under the
 * name current at that moment. LOCNAM redraws the pending label under the newly chosen name.
 * levelCheck runs before points are taken or renamed, so a name off the current level is replaced
 * first. SetLabelControl reads the style digit and interval out of the current trace name and
 * writes them back in the same columns.
 */
#include "editing/location.h"

#include <cmath>
#include <string>

#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editing/rename.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "editor/smalldialog.h"
#include "editor/viewcalls.h"
#include "kit/dialog.h"
#include "kit/window.h"
#include "runtime/fmt.h"
#include "runtime/iostat.h"

namespace editing {

namespace {

constexpr int kLabelDialog = 20036, kIntervalField = 8002, kLabelHelp = 8003, kInLine = 8005;

using editor::A;
using editor::cs;
using editor::gDigitizedPoints;
using editor::gLocationInput;

// A location name that is not on the current level gives way to the layer's first one. In pit
// design the level is a bench: past the layers there is no list, and the name is kept.
void levelCheck() {
  bool atTop = false, atBottom = false;
  if (editor::NameOnLevel(A().CurLocName, atTop, atBottom)) return;
  const common::ProjectParams& p = common::gProjectParams;
  const int L = A().CurLevel;
  // LayerLocNames is indexed by level, then from 1, so [L][1] is the level's first name; a level
  // outside 1 to LayerCount or beyond kLayers leaves the name unchanged.
  if (L >= 1 && L <= p.LayerCount && L <= common::kLayers) A().CurLocName = p.LayerLocNames[std::size_t(L)][1];
}

void locationPrompt() {
  kit::setStatusText(1, "LOCATION: Current=" + A().CurLocName.str() + "   " + "Digitize locations or  FINISH");
}

void renamePrompt() {
  kit::setStatusText(1, "RENAMELOC: Left-Click on item to rename. New name = " + std::string(A().CurLocName.view()) +
                            " Right Click=Select New Name from List");
}

}  // namespace

void LocationLabel(float X, float Y, int Pen, const rt::Text<16>& Name) {
  common::SelectPen(Pen);
  const common::ViewWindow& v = editor::gViewWindow;
  // The text height is CharSizeLocation percent of the view's height: a view 200 units tall with
  // CharSizeLocation 2 gives h = 4 and an X mark of 2.4.
  const float h = std::fabs(v.ViewYMax - v.ViewYMin) * A().CharSizeLocation / 100;
  editor::DrawXMark(X, Y, 0.6f * h);
  float x = X, y = Y;
  for (char c : Name.trimmed()) editor::DrawRotChar(x, y, c, h, 0);
}

void AddLocation() {
  common::TraceBuffer& t = common::gTraceBuffer;
  float x = gLocationInput.LocPointX, y = gLocationInput.LocPointY;
  ViewToMap(x, y);
  t.TraceName = t.LocationMark;
  t.LocationName = A().CurLocName;
  t.TraceNpt = 5;
  // Index 0 is filler for the 1-based arrays. Points 1 and 2 both hold the map position, point 3
  // holds the name's length and 1, and points 4 and 5 are zero: a 5-character name at (100, 200)
  // stores (100,200), (100,200), (5,1), (0,0), (0,0).
  const float xs[6] = {0, x, x, float(A().CurLocName.len()), 0, 0};
  const float ys[6] = {0, y, y, 1, 0, 0};
  for (std::size_t i = 1; i <= 5; ++i) {
    t.TraceX[i] = xs[i];
    t.TraceY[i] = ys[i];
  }
  UseEditedMap();
  // One past the last record of slot 2, so the write appends.
  t.SlotRec[2] = t.SlotCount[2] + 1;
  common::WriteLocation();
}

void LOCATION() {
  locationPrompt();
  const editor::Token& tok = cs().InToken;
  if (tok == "LOCATION") {
    if (!cs().PitMode) cs().NextToken = "RIGHTCLICKMENU";
  } else if (tok == "XYPOINT" || tok == "XYPOINTDIG") {
    levelCheck();
    // A pending point is stored before the new click replaces it; the last click of a pass waits
    // for END or another command, and CANCEL drops it.
    if (gDigitizedPoints.NDig == 1) AddLocation();
    gDigitizedPoints.NDig = 1;
    gLocationInput.LocPointX = cs().PointX;
    gLocationInput.LocPointY = cs().PointY;
    LocationLabel(gLocationInput.LocPointX, gLocationInput.LocPointY, A().ColorInput, A().CurLocName);
  } else if (tok == "END") {
    levelCheck();
    if (gDigitizedPoints.NDig == 1) AddLocation();
    gDigitizedPoints.NDig = 0;
  } else if (tok == "LOCNAM") {
    if (gDigitizedPoints.NDig == 1) {
      // Erased with the old name and redrawn with the chosen one; the point itself is stored later
      // under whatever name is current then.
      LocationLabel(gLocationInput.LocPointX, gLocationInput.LocPointY, A().ColorErase, A().CurLocName);
      LocationLabel(gLocationInput.LocPointX, gLocationInput.LocPointY, A().ColorInput, gLocationInput.ChosenLocName);
    }
    A().CurLocName = gLocationInput.ChosenLocName;
    locationPrompt();
  } else if (tok == "RIGHTCLICKMENU") {
  } else if (tok == "CANCEL") {
    EndCommand();
    if (gDigitizedPoints.NDig == 1)
      LocationLabel(gLocationInput.LocPointX, gLocationInput.LocPointY, A().ColorErase, A().CurLocName);
    gDigitizedPoints.NDig = 0;
  } else if (editor::IsCommand(tok.view())) {
    if (gDigitizedPoints.NDig == 1) AddLocation();
    gDigitizedPoints.NDig = 0;
    editor::EndOrSwitchCommand();
  } else {
    ErrorBox("Illegal Command in LOCATION.  Please select LOCNAM, FINISH or CANCEL", "TILK: LOCATION Error");
  }
}

void RENAMELOC() {
  const float tol = PickTolerance();
  levelCheck();
  renamePrompt();
  const editor::Token& tok = cs().InToken;
  if (tok == "RIGHTCLICKMENU") {
  } else if (tok == "LOCNAM") {
    A().CurLocName = gLocationInput.ChosenLocName;
    renamePrompt();
  } else if (tok == "RENAMELOC") {
    cs().NextToken = "RIGHTCLICKMENU";
    gDigitizedPoints.NDig = 0;
    editor::gHighlightList.NHilite = 0;
  } else if (tok == "NEWPICK") {
    int start = 1;
    editor::PickItem(0, 0, start, false, tol, false, true);
  } else if (!RenameStep(true)) {
    ErrorBox("Illegal Command in RENAMELOC.  Please select CANCEL or FINISH", "TILK: RENAME Error", kit::IconQuestion);
  }
}

rt::Text<16> LabelControlName(int Style, int Interval) {
  // Style 1 with interval 50 gives the digit, three blanks and 50 right-justified in four columns,
  // "1     50"; an interval of 0 or less gives just "1".
  if (Interval > 0) return rt::Text<16>(rt::format("(I1,3X,I4)", {Style, Interval}));
  return rt::Text<16>(rt::format("(I1)", {Style}));
}

void SetLabelControl() {
  if (!kit::loadDialog(kLabelDialog)) return;
  const rt::Text<16>& name = A().CurTraceName;
  int style = name[0] == '2' ? 2 : 1;
  int interval = 0;
  // Columns 5 to 8 are read, where LabelControlName puts the interval; a name with no integer
  // there gives 0.
  if (rt::formatReadText(name.view(), "(4X,I4)", {interval}) != rt::kOk) interval = 0;
  kit::putInt(kIntervalField, interval);
  kit::putRadio(kInLine - 1 + style);
  const bool ok = editor::SmallDialogLoop(
      kLabelDialog, kLabelHelp,
      " Select the label type you want using the radio buttons.\r"
      "\r"
      " \"In Line\" labels contours in line where the label control\r"
      " polyline crosses the contour. \"Base of Road Segment\"\r"
      " labels the base of segment crossed by the contour.\r"
      "\r"
      " The optional contour interval can be used to force the\r"
      " labels to be drawn only on polylines that are even multiples\r"
      " of the contour interval.",
      [&interval](int field) {
        int v = 0;
        // Only edits of the interval field that read as an integer update it; other edits keep the
        // last good value.
        if (field == kIntervalField && kit::getInt(kIntervalField, v)) interval = v;
      });
  style = kit::getRadio(kInLine) == 2 ? 2 : 1;
  if (ok) {
    A().CurTraceName = LabelControlName(style, interval);
    const std::string s = std::string(cs().CurCommand.trimmed()) + ": Polyline Name = " + A().CurTraceName.str();
    kit::setStatusText(1, s.substr(0, 64));
  }
  kit::unloadDialog(kLabelDialog);
}

}  // namespace editing
