/*
 * Digitizes a new polyline and handles the two inputs shared while points are pending. Left clicks
 * add display points to the shared digitized list, with a rubber band trailing from the last one.
 * ARC180 and LASTLENGTH edit the tail of that list through dialogs. END or CLOSE convert the
 * points to map coordinates and append them as a new trace record of the edited map. The running
 * length lives in gRunLength and is switched off whenever input ends; gArcInput keeps the last
 * radius and direction for the next arc.
 */
#include "editing/polyline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/mapcoord.h"
#include "common/numtext.h"
#include "common/palette.h"
#include "common/tracefile.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/commandloop.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/smalldialog.h"
#include "kit/dialog.h"
#include "kit/graphics.h"
#include "kit/window.h"

namespace editing {

namespace {

constexpr const char* kTitle = "TILK: POLYLINE Error";
constexpr int kArcDialog = 20033, kRadiusField = 8003, kClockwise = 8004, kArcHelp = 8006;
constexpr int kLengthDialog = 20030, kLengthField = 8001, kLengthHelp = 8003;
constexpr int kArcPoints = 36;

using editor::A;
using editor::cs;
using editor::dig;

void prompt() {
  // The prompt is rebuilt on every token from the current trace name and cut to 128 characters.
  std::string s = "POLYLINE: " + A().CurTraceName.str() + " " + "Digitize points.  END/CLOSE/ADJUST/ARC180";
  s += cs().PitMode ? " [RightClick=CLOSE]" : " [RightClick=END]";
  kit::setStatusText(1, s.substr(0, 128));
}

// The held points drawn over in one pen.
void drawHeld(int pen) { DrawInputLine(dig().DigX.data(), dig().DigY.data(), dig().NDig, pen); }

void addPoint() {
  editor::DigitizedPoints& d = dig();
  const float x = cs().PointX, y = cs().PointY;
  // The first point only starts the rubber band and resets the running length; no segment is
  // drawn.
  if (d.NDig == 0) {
    d.NDig = 1;
    d.DigX[1] = x;
    d.DigY[1] = y;
    editor::gRunLength.RunLength = 0;
    editor::RubberOn(x, y);
    return;
  }
  // Points stop at kMax - 1, which leaves index kMax for the copy of the first point that CLOSE
  // appends.
  if (d.NDig >= editor::DigitizedPoints::kMax - 1) {
    ErrorBox("You have exceeded the maximum number of data points for a\r"
             "single Polyline.  Choose END or CLOSE to finish.",
             kTitle);
    return;
  }
  const std::size_t n = std::size_t(d.NDig);
  d.DigX[n + 1] = x;
  d.DigY[n + 1] = y;
  d.NDig += 1;
  // The running length grows by the new segment; for example, (0, 0) to (3, 4) adds 5.
  editor::gRunLength.RunLength += std::hypot(x - d.DigX[n], y - d.DigY[n]);
  // The band to the last mouse position is drawn once more (taken off) before the segment
  // covers part of it; the band from the new point shows with the next mouse move. Moving only
  // its fixed end would leave the old band's pixels off the segment, and one at the point,
  // behind at the next redraw of the band or at its end.
  editor::RubberOff();
  DrawInputSegment(d.DigX[n], d.DigY[n], x, y, A().ColorInput);
  editor::RubberOn(x, y);
}

// "END" or "CLOSE": the held points become a new trace of the edited map.
void store(bool close) {
  editor::DigitizedPoints& d = dig();
  editor::RubberOff();
  // The count from before CLOSE appends its point is kept, so a failed write puts back exactly the
  // points that were held.
  const int held = d.NDig;
  bool atTop = false, atBottom = false;
  // The level check is made only for a line that will be written; the warning erases the drawn
  // input, since the stored line will not be shown.
  if (d.NDig >= 2 && !editor::NameOnLevel(A().CurTraceName, atTop, atBottom)) {
    ErrorBox("Warning: Polyline is not part of current layer.\r"
             "The line will be entered into your map, but will\r"
             "disappear from view now.",
             "TILK: POLYLINE Warning");
    drawHeld(A().ColorErase);
  }
  // Closing needs three points; with two, CLOSE stores an open two-point line just as END does.
  if (close && d.NDig >= 3) {
    d.DigX[std::size_t(d.NDig + 1)] = d.DigX[1];
    d.DigY[std::size_t(d.NDig + 1)] = d.DigY[1];
    d.NDig += 1;
  }
  if (d.NDig >= 2) {
    common::TraceBuffer& t = common::gTraceBuffer;
    for (int i = 1; i <= d.NDig; ++i) {
      float x = d.DigX[std::size_t(i)], y = d.DigY[std::size_t(i)];
      // Points are held in display coordinates and turned into map coordinates only when stored.
      ViewToMap(x, y);
      t.TraceX[std::size_t(i)] = x;
      t.TraceY[std::size_t(i)] = y;
    }
    t.TraceNpt = d.NDig;
    t.TraceName = A().CurTraceName;
    UseEditedMap();
    // Record SlotCount[2] + 1 appends a new entry, and KeepAttrs 0 writes it without keeping
    // attributes.
    t.SlotRec[2] = t.SlotCount[2] + 1;
    t.KeepAttrs = 0;
    if (common::WriteTrace() != 0) {
      // The write has shown its box; the points stay held, so that nothing digitized is lost
      // and END or CLOSE can be given again.
      d.NDig = held;
      editor::RubberOn(d.DigX[std::size_t(held)], d.DigY[std::size_t(held)]);
      return;
    }
  }
  // Reached after a successful write and also when fewer than two points were held, which stores
  // nothing.
  d.NDig = 0;
}

}  // namespace

void DrawInputSegment(float X0, float Y0, float X1, float Y1, int Pen) {
  // The pen is saved and restored around the draw, so the caller's pen is unchanged.
  kit::savePen();
  kit::setFillStyle(kit::FillOutline);
  common::SelectPen(Pen);
  kit::setPlotMode('N');
  kit::line(X0, Y0, X1, Y1);
  kit::restorePen();
}

void DrawInputLine(const float* X, const float* Y, int N, int Pen) {
  if (N < 2) return;
  kit::savePen();
  kit::setFillStyle(kit::FillOutline);
  common::SelectPen(Pen);
  kit::setPlotMode('N');
  // The lists are 1-based, so the pointers are advanced by one to start at point 1.
  kit::polyline(X + 1, Y + 1, N);
  kit::restorePen();
}

void POLYLINE() {
  prompt();
  const editor::Token& tok = cs().InToken;
  bool lengthOff = false;
  if (tok == "POLYLINE") {
    // The right-click token is set for the command: CLOSE in pit mode and END otherwise, matching
    // the prompt.
    cs().NextToken = cs().PitMode ? "CLOSE" : "END";
    editor::gRunLength.RunLengthOn = true;
  } else if (tok == "XYPOINT" || tok == "XYPOINTDIG") {
    addPoint();
  } else if (tok == "ARC180") {
    ArcToken("POLYLINE", kTitle);
  } else if (tok == "CANCEL") {
    // The held line is drawn over in the erase pen before the points are dropped.
    drawHeld(A().ColorErase);
    dig().NDig = 0;
    editor::RubberOff();
    lengthOff = true;
  } else if (tok == "LASTLENGTH") {
    // LASTLENGTH needs a last segment; with fewer than two points it does nothing.
    if (dig().NDig >= 2) SLENGTH();
  } else if (tok == "END" || tok == "CLOSE") {
    store(tok == "CLOSE");
    lengthOff = true;
  } else {
    lengthOff = true;
    // Another command is taken only while no points are held; with points pending, any other token
    // is refused, so nothing digitized is lost.
    if (dig().NDig == 0 && editor::IsCommand(tok.view())) {
      cs().RubberShown = true;
      editor::EndOrSwitchCommand();
    } else {
      ErrorBox("Illegal Command in POLYLINE.  Please select CANCEL, END, or CLOSE", kTitle);
    }
  }
  if (lengthOff) editor::gRunLength.RunLengthOn = false;
}

void ArcToken(std::string_view Noun, std::string_view Title) {
  const int n = dig().NDig;
  if (n == 0) ErrorBox("ERROR: There is no current " + std::string(Noun) + ".", Title);
  else if (n == 1)
    ErrorBox("ERROR: You cannot draw 180 degree ARC until you have\r"
             " entered at least two points for your Polyline.",
             Title);
  else if (n > editor::DigitizedPoints::kMax - 1 - kArcPoints)
    ErrorBox("ERROR: There is not enough room to insert a 180 degree arc.\r"
             "The maximum points per polygon limit would be exceeded.",
             Title);
  else InsertArc();
}

void InsertArc() {
  editor::DigitizedPoints& d = dig();
  if (!kit::loadDialog(kArcDialog)) return;
  // The radius offered starts at the last one used, at least 0.1, which also covers the zero
  // before the first use.
  float radius = std::max(gArcInput.ArcRadius, 0.1f);
  kit::putReal(kRadiusField, radius, common::rfmt(radius).trimmed());
  // Direction 0 (not yet used) and 1 both select the clockwise button.
  kit::putRadio(gArcInput.ArcDirection <= 1 ? kClockwise : kClockwise + 1);
  const bool ok = editor::SmallDialogLoop(
      kArcDialog, kArcHelp,
      "Enter the Radius in feet/meters for the 180 degree arc.\r"
      "Select the drawing direction (clockwise or counter-clockwise)\r"
      "using the radio buttons.",
      [&radius](int field) {
        double v = 0;
        if (field == kRadiusField && kit::getReal(kRadiusField, v)) radius = float(v);
      });
  if (!ok) {
    kit::unloadDialog(kArcDialog);
    return;
  }
  gArcInput.ArcRadius = radius;
  // Any radio answer other than 2 is stored as clockwise.
  gArcInput.ArcDirection = kit::getRadio(kClockwise) == 2 ? 2 : 1;
  editor::RubberOff();

  // Azimuth of the last segment, degrees clockwise from +Y.
  const std::size_t n = std::size_t(d.NDig);
  const float dx = d.DigX[n] - d.DigX[n - 1], dy = d.DigY[n] - d.DigY[n - 1];
  float a = 0;
  if (dx != 0 || dy != 0) {
    // b is the segment's angle from the Y axis in degrees; a nearly horizontal segment (|dy| at
    // most 0.001) gets 90 without dividing. The quadrant tests make an azimuth in 0 .. 360: dx =
    // 1, dy = 1 gives 45, and dx = -1, dy = 0 gives 270.
    const float b = std::fabs(dy) <= 0.001f ? 90.0f : std::atan(std::fabs(dx / dy)) * 57.29578f;
    if (dx <= 0 && dy > 0) a = 360 - b;
    else if (dx <= 0 && dy <= 0) a = 180 + b;
    else if (dx > 0 && dy < 0) a = 180 - b;
    else a = b;
  }
  // theta turns the azimuth into an angle from +X counter-clockwise: azimuth 45 gives 45, and
  // azimuth 270 gives -180, along -X.
  const float theta = 90 - a;
  // The chord length is proportional to the radius; 36 steps of 5 degrees make the half turn.
  const float chord = std::fabs(0.08724f * gArcInput.ArcRadius);
  // A negative step turns clockwise, since these angles grow counter-clockwise.
  const float stepAngle = gArcInput.ArcDirection == 1 ? -5.0f : 5.0f;
  // A radius so large that the arc leaves the coordinates a map can hold adds no point.
  float x = d.DigX[n], y = d.DigY[n];
  // All 36 points are checked before any is added, so the arc goes in whole or not at all.
  for (int i = 1; i <= kArcPoints; ++i) {
    // Each chord heads half a step into its turn, so the arc leaves the last point in the last
    // segment's direction.
    const float phi = (theta + (float(i) - 0.5f) * stepAngle) * 0.017453287f;
    x += chord * std::cos(phi);
    y += chord * std::sin(phi);
    if (!common::ViewPointFits(x, y)) {
      editor::PointNotTaken(x, y);
      editor::RubberOn(d.DigX[n], d.DigY[n]);
      kit::unloadDialog(kArcDialog);
      return;
    }
  }
  for (int i = 1; i <= kArcPoints; ++i) {
    const float phi = (theta + (float(i) - 0.5f) * stepAngle) * 0.017453287f;
    const std::size_t k = std::size_t(d.NDig);
    d.DigX[k + 1] = d.DigX[k] + chord * std::cos(phi);
    d.DigY[k + 1] = d.DigY[k] + chord * std::sin(phi);
    d.NDig += 1;
    DrawInputSegment(d.DigX[k], d.DigY[k], d.DigX[k + 1], d.DigY[k + 1], A().ColorInput);
    // The running length grows here only when distances are shown, unlike in addPoint.
    if (A().ShowDistance == 1) editor::gRunLength.RunLength += chord;
  }
  editor::RubberOn(d.DigX[std::size_t(d.NDig)], d.DigY[std::size_t(d.NDig)]);
  kit::unloadDialog(kArcDialog);
}

void SLENGTH() {
  editor::DigitizedPoints& d = dig();
  if (!kit::loadDialog(kLengthDialog)) return;
  // The value offered is the last length, held within 0 .. 500.
  float length = std::clamp(A().LastLength, 0.0f, 500.0f);
  kit::putReal(kLengthField, length, common::rfmt(length).trimmed());
  const bool ok = editor::SmallDialogLoop(kLengthDialog, kLengthHelp,
                                          "Enter the new length for the last segment that was digitized\r"
                                          "in the field provided.",
                                          [&length](int field) {
                                            double v = 0;
                                            if (field == kLengthField && kit::getReal(kLengthField, v)) length = float(v);
                                          });
  if (!ok) {
    kit::unloadDialog(kLengthDialog);
    return;
  }
  double v = 0;
  // The field is read again after OK; when it cannot be read, the value from the loop stays.
  if (kit::getReal(kLengthField, v)) length = float(v);
  A().LastLength = length;
  const std::size_t n = std::size_t(d.NDig);
  const float x0 = d.DigX[n - 1], y0 = d.DigY[n - 1];
  const float len = std::hypot(d.DigX[n] - x0, d.DigY[n] - y0);
  // Both lengths must be positive: a zero segment has no direction. Example: (0, 0) to (3, 4) with
  // length 10 moves the point to (6, 8) and adds 10 - 5 = 5 to the running length.
  const bool along = len > 0 && length > 0;
  const float toX = along ? x0 + (d.DigX[n] - x0) * length / len : 0;
  const float toY = along ? y0 + (d.DigY[n] - y0) * length / len : 0;
  if (along && !common::ViewPointFits(toX, toY)) {
    editor::PointNotTaken(toX, toY);  // a length that leaves the coordinates a map can hold
  } else if (along) {
    editor::RubberOff();
    // The old segment is drawn over in the erase pen before the point moves, and then the new one
    // is drawn.
    DrawInputSegment(x0, y0, d.DigX[n], d.DigY[n], A().ColorErase);
    d.DigX[n] = toX;
    d.DigY[n] = toY;
    DrawInputSegment(x0, y0, d.DigX[n], d.DigY[n], A().ColorInput);
    if (A().ShowDistance == 1) editor::gRunLength.RunLength += length - len;
    editor::RubberOn(d.DigX[n], d.DigY[n]);
  } else {
    ErrorBox("Illegal Distance in S/R SLENGTH.  Original digitized\r"
             "segment length is zero, or requested distance\r"
             "is zero",
             "TILK: SLENGTH Error");
  }
  kit::unloadDialog(kLengthDialog);
}

}  // namespace editing
