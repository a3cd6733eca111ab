/*
 * Measures a construction line on the display. SHOWDIST collects clicked points into the digitized
 * points and adds each segment's length to gShowDistTotal. It then shows the total, the last
 * segment and its azimuth in the status bar. CANCEL or any other token erases the line. SegAzimuth
 * turns a segment's dx and dy into the compass bearing shown.
 */
#include "editing/showdist.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "common/palette.h"
#include "common/projectctl.h"
#include "editing/passes.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/fmt.h"

namespace editing {

float SegAzimuth(float dx, float dy) {
  if (dx == 0 && dy == 0) return 0;
  // b is the angle from the Y axis, 0..90 degrees, and the quadrant tests place it: (1, -1) gives
  // 135, (-1, -1) 225, (-1, 1) 315 and (0, 1) 360.
  const float b = std::fabs(dy) <= 0.001f ? 90.0f : std::atan(std::fabs(dx / dy)) * 57.2958f;
  if (dx <= 0 && dy > 0) return 360 - b;
  if (dx <= 0) return 180 + b;
  if (dy < 0) return 180 - b;
  return b;
}

namespace {

// Draws the construction line over in the erase pen and forgets it.
void eraseLine() {
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  if (d.NDig > 1) {
    common::SelectPen(editor::gAnswerSet.ColorErase);
    kit::setPlotMode('N');
    kit::polyline(&d.DigX[1], &d.DigY[1], d.NDig);
  }
  d.NDig = 0;
  editor::RubberOff();
}

void addPoint() {
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  const editor::CommandState& cs = editor::gCommandState;
  constexpr int kMaxLine = editor::DigitizedPoints::kMax - 1;
  // The line is capped at kMax - 1 points; at the cap a box says so and the click is dropped.
  if (d.NDig >= kMaxLine) {
    WarningBeep();
    kit::messageBox(kit::BoxOkCancel, kit::IconExclamation,
                    "SHOWDIST: The construction line holds " + std::to_string(kMaxLine) +
                        " points.\rCANCEL clears it to begin a new one.",
                    "TILK: SHOWDIST Error");
    return;
  }
  const std::size_t n = std::size_t(++d.NDig);
  d.DigX[n] = cs.PointX;
  d.DigY[n] = cs.PointY;
  // The first point begins a new line: the total restarts and the rubber band is anchored there.
  if (n == 1) {
    gShowDistTotal = 0;
    editor::RubberOn(cs.PointX, cs.PointY);
    return;
  }
  const float dx = d.DigX[n] - d.DigX[n - 1], dy = d.DigY[n] - d.DigY[n - 1];
  const float len = std::hypot(dx, dy);
  gShowDistTotal += len;
  // The project rotation is added and a single wrap is taken off: 350 plus 20 gives 10.
  float az = SegAzimuth(dx, dy) + float(common::gProjectParams.ProjRotation);
  if (az >= 360) az -= 360;
  kit::setStatusText(1, "SHOWDIST:  Total Distance= " + rt::format("(F10.1)", {gShowDistTotal}) +
                            " Last Segment= " + rt::format("(F10.1)", {len}) + " Azimuth= " +
                            rt::format("(F4.0)", {az}));
  editor::RubberOff();
  editor::RubberOn(cs.PointX, cs.PointY);
  common::SelectPen(editor::gAnswerSet.ColorInput);
  kit::setPlotMode('N');
  kit::line(d.DigX[n - 1], d.DigY[n - 1], d.DigX[n], d.DigY[n]);
}

}  // namespace

void SHOWDIST() {
  editor::CommandState& cs = editor::gCommandState;
  kit::setStatusText(1, "SHOWDIST: Digitize Construction Line");
  if (cs.InToken == "SHOWDIST") {
    cs.NextToken = "CANCEL";
    editor::gDigitizedPoints.NDig = 0;
  } else if (cs.InToken == "XYPOINT" || cs.InToken == "XYPOINTDIG") {
    addPoint();
  } else if (cs.InToken == "CANCEL") {
    eraseLine();
  } else {
    eraseLine();
    if (editor::IsCommand(cs.InToken.view())) editor::EndOrSwitchCommand();
    else editor::RefuseToken("SHOWDIST", "Please select CANCEL, FINISH");
  }
}

}  // namespace editing
