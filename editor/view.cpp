/*
 * Changes gViewWindow, the world rectangle shown. Zoom and pan steps scale or shift it by a
 * fraction of its own span. ZOOMDISP collects two digitized corners in gCommandState, drawing a
 * rubber rectangle in exclusive or, and hands them to ZoomLimits, which orders them, refuses too
 * small a box, and widens one side to keep the old aspect ratio. The routines only change the
 * numbers; ZOOMDISP's result tells the caller to redraw. An unknown zoom or pan type stops the
 * program through StopTilk.
 */
#include "editor/view.h"

#include <algorithm>
#include <utility>

#include "common/palette.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editor/mainprogram.h"
#include "editor/commands.h"
#include "editor/redraw.h"
#include "editor/viewcalls.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editor {

namespace {

// Shared by ZoomView and PANVIEW, so the message names PANVIEW for both.
[[noreturn]] void illegalType() {
  kit::messageBox(kit::BoxOk, kit::IconStop, "Illegal Pan Type in S/R PANVIEW", "TILK Error");
  StopTilk(1);
}

}  // namespace

void ZoomView(std::string_view Type, float F) {
  common::ViewWindow& v = gViewWindow;
  const float dx = v.ViewXMax - v.ViewXMin, dy = v.ViewYMax - v.ViewYMin;
  // View 0..100 with F 0.1: Out gives −10..110, In gives 10..90, so each step changes the span by
  // 2F of it.
  if (Type == "Out" || Type == "OUT") {
    // The limits test the spans before the step, so one step may cross them.
    if (dx <= kMaxZoomSpan && dy <= kMaxZoomSpan) {
      v.ViewXMin -= F * dx;
      v.ViewXMax += F * dx;
      v.ViewYMin -= F * dy;
      v.ViewYMax += F * dy;
    } else {
      common::ui::Beep();
    }
  } else if (Type == "In" || Type == "IN") {
    if (dx >= kMinZoomSpan && dy >= kMinZoomSpan) {
      v.ViewXMin += F * dx;
      v.ViewXMax -= F * dx;
      v.ViewYMin += F * dy;
      v.ViewYMax -= F * dy;
    } else {
      common::ui::Beep();
    }
  } else {
    illegalType();
  }
}

void PANVIEW(std::string_view Type, float F) {
  common::ViewWindow& v = gViewWindow;
  if (Type == "Right" || Type == "RIGHT" || Type == "Left" || Type == "LEFT") {
    // F 0.25 of a span of 100 moves both edges by 25, and by −25 for Left.
    float d = F * (v.ViewXMax - v.ViewXMin);
    if (Type[0] == 'L') d = -d;
    v.ViewXMin += d;
    v.ViewXMax += d;
  } else if (Type == "Up" || Type == "UP" || Type == "Down" || Type == "DOWN") {
    float d = F * (v.ViewYMax - v.ViewYMin);
    if (Type[0] == 'D') d = -d;
    v.ViewYMin += d;
    v.ViewYMax += d;
  } else {
    illegalType();
  }
}

void ZoomLimits(float XMinOld, float YMinOld, float XMaxOld, float YMaxOld, float& X0, float& Y0,
                float& X1, float& Y1, float minSide) {
  // Corners may be digitized in any order.
  if (X0 > X1) std::swap(X0, X1);
  if (Y0 > Y1) std::swap(Y0, Y1);
  const float m = minSide;
  bool tooSmall = false;
  if (X1 - X0 < m) {
    X0 = ((X0 + X1) - m) * 0.5f;
    X1 = X0 + m;
    tooSmall = true;
  }
  if (Y1 - Y0 < m) {
    Y0 = ((Y0 + Y1) - m) * 0.5f;
    Y1 = Y0 + m;
    tooSmall = true;
  }
  // Any side under minSide restores the old view whole.
  if (tooSmall) {
    common::ui::Beep();
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    "WARNING: Cannot Zoom any smaller with mouse!\r"
                    "(Note: You may get this error message by\r"
                    "inadvertently activating the default zoom\r"
                    "with a double click right mouse)",
                    "Zoom Warning");
    X0 = XMinOld, Y0 = YMinOld, X1 = XMaxOld, Y1 = YMaxOld;
    return;
  }
  const float oldH = YMaxOld - YMinOld;
  // An old view of no height has no shape to keep: the box stays as drawn.
  if (oldH == 0) return;
  const float r = (XMaxOld - XMinOld) / oldH;
  // A reversed old view (a negative ratio, or NaN) keeps the box as drawn.
  if (!(r > 0)) return;
  const float w = X1 - X0, h = Y1 - Y0;
  // Old view 200×100 (r = 2): a 40×40 box is widened to 80×40 about its centre, and a 100×20 box
  // gets a height of 50. h is at least minSide here, so the division is safe for a positive
  // minSide.
  if (w / h <= r) {
    const float c = (X0 + X1) * 0.5f, half = h * r * 0.5f;
    X0 = c - half;
    X1 = c + half;
  } else {
    const float c = (Y0 + Y1) * 0.5f, half = w / r * 0.5f;
    Y0 = c - half;
    Y1 = c + half;
  }
}

float ZoomMinSide() { return PlotShowsPolygons() ? 5.0f : 0.5f; }

void ZoomRectangleXor() {
  const CommandState& s = gCommandState;
  kit::setFillStyle(kit::FillOutline);
  common::SelectPen(5);
  // Exclusive or, so drawing the same rectangle twice restores the screen; normal mode is set back
  // for later drawing.
  kit::setPlotMode('E');
  kit::rectangle(s.ZoomX0, s.ZoomY0, s.ZoomX1, s.ZoomY1);
  kit::setPlotMode('N');
}

bool ZOOMDISP() {
  CommandState& s = gCommandState;
  kit::setStatusText(1, "ZOOM: Digitize Lower Left and Upper Right Corner");
  const Token& t = s.InToken;
  // The command token only starts the command; corners come as point tokens.
  if (t == "ZOOMDISP") {
    kit::setStatusText(1, "ZOOMDISP: Digitize Lower Left Corner");
    return false;
  }
  if (t == "XYPOINT" || t == "XYPOINTDIG" || t == "ZOOMDISPRC") {
    s.ZoomCorners += 1;
    if (s.ZoomCorners <= 1) {
      // Started by a right click: the next right click gives the other corner.
      if (t == "ZOOMDISPRC") s.NextToken = "XYPOINT";
      // Both corners start at the first point.
      s.ZoomX0 = s.ZoomX1 = s.PointX;
      s.ZoomY0 = s.ZoomY1 = s.PointY;
      s.ZoomActive = 1;
      ZoomRectangleXor();
      kit::setStatusText(1, "ZOOMDISP: Digitize Upper Right Corner");
      return false;
    }
    common::ViewWindow& v = gViewWindow;
    // The second corner is the new point itself, not ZoomX1/ZoomY1.
    float x0 = s.ZoomX0, y0 = s.ZoomY0, x1 = s.PointX, y1 = s.PointY;
    ZoomLimits(v.ViewXMin, v.ViewYMin, v.ViewXMax, v.ViewYMax, x0, y0, x1, y1, ZoomMinSide());
    v.ViewXMin = x0, v.ViewYMin = y0, v.ViewXMax = x1, v.ViewYMax = y1;
    s.ZoomCorners = 0;
    s.ZoomActive = 0;
    s.CurCommand = "NONE";
    kit::setStatusText(1, kNoCommand);
    return true;
  }
  if (t == "CANCEL") {
    // Only a rectangle that was drawn is erased.
    if (s.ZoomCorners >= 1 && s.ZoomActive == 1) ZoomRectangleXor();
    s.ZoomActive = 0;
    s.ZoomCorners = 0;
    s.CurCommand = "NONE";
    kit::setStatusText(1, kNoCommand);
    return false;
  }
  // Any other token leaves the command and its corners as they were.
  common::ui::Beep();
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  "Illegal Command in ZOOM.  Please Digitize Corner point,\r"
                  "or CANCEL (Escape Key) to cancel",
                  "TILK: ZOOMDISP Error");
  return false;
}

}  // namespace editor
