#include "editor/plotdraw.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/palette.h"
#include "common/strokefont.h"
#include "common/viewwindow.h"
#include "editor/font.h"
#include "editor/mainprogram.h"
#include "editor/plotlist.h"
#include "editor/plotread.h"
#include "editor/redraw.h"
#include "editor/viewcalls.h"
#include "kit/graphics.h"

namespace editor {

namespace {

constexpr int kMaxFillPoints = 4094;  // polygons of this many points or more are not filled
std::array<float, 4224> gFillX, gFillY;

bool charHasStrokes(unsigned char c) {
  bool any = false;
  common::CharStrokes(common::gCharSet, 0, 0, 1, 0, c, [&any](float, float, float, float) { any = true; });
  return any;
}

// The area a stage draws into: the view on the screen, the fitted page area in the print.
struct Area {
  float x0, x1, y0, y1;
};

// The next polygon header of the range that is filled: on the screen one whose box meets the
// area, in the print one whose box lies wholly inside it; both with fewer than 4,094 points.
// Polygons that are not filled are passed over in the same pass: every pass draws.
void nextHeader(const Area& a, bool wholly) {
  RedrawState& r = gRedrawState;
  while (r.PlotHeaderNext <= r.PlotHeaderEnd) {
    const int k = r.PlotHeaderNext++;
    PlotPolyHeader h;
    if (!PlotGetHeader(k, h)) {
      if (k <= gPlotList.HeaderCount) PlotSpillFailure();
      return;
    }
    const bool shown = wholly ? h.xmin >= a.x0 && h.xmax <= a.x1 && h.ymin >= a.y0 && h.ymax <= a.y1
                              : h.xmin <= a.x1 && h.xmax >= a.x0 && h.ymin <= a.y1 && h.ymax >= a.y0;
    if (!shown) continue;
    if (h.count >= kMaxFillPoints || h.count < 1) continue;
    PlotVector v;
    for (int i = 0; i < h.count; ++i) {
      if (!PlotGetVector(h.first + i, v)) {
        if (h.first + i <= gPlotList.PointCount) PlotSpillFailure();
        return;
      }
      gFillX[std::size_t(i)] = v.X2;
      gFillY[std::size_t(i)] = v.Y2;
    }
    gFillX[std::size_t(h.count)] = gFillX[0];
    gFillY[std::size_t(h.count)] = gFillY[0];
    kit::setFillStyle(kit::FillSolid);
    common::SelectPen(v.pen);
    kit::polygon(gFillX.data(), gFillY.data(), h.count + 1);
    kit::setFillStyle(kit::FillOutline);
    return;
  }
}

// The next vector of the range that meets the area (a character's cell widened by twice its
// length on every side). Hidden texts draw a line along the character's base when
// hiddenAsLine is set, else nothing. Vectors outside the area are passed over in the same pass.
void nextVector(const Area& a, bool hiddenAsLine) {
  RedrawState& r = gRedrawState;
  const bool hidden = gSession.PlotText;
  while (r.PlotPointNext <= r.PlotPointEnd) {
    const int k = r.PlotPointNext++;
    PlotVector v;
    if (!PlotGetVector(k, v)) {
      if (k <= gPlotList.PointCount) PlotSpillFailure();
      return;
    }
    float m = 0;
    if (v.kind == PlotKind::Char && !hidden) m = 2 * std::hypot(v.X2 - v.X1, v.Y2 - v.Y1);
    const float x0 = a.x0 - m, x1 = a.x1 + m;
    const float y0 = a.y0 - m, y1 = a.y1 + m;
    if ((v.X1 <= x0 && v.X2 <= x0) || (v.X1 >= x1 && v.X2 >= x1) || (v.Y1 <= y0 && v.Y2 <= y0) ||
        (v.Y1 >= y1 && v.Y2 >= y1))
      continue;
    switch (v.kind) {
      case PlotKind::Line:
        common::SelectPen(v.pen);
        kit::moveTo(v.X1, v.Y1);
        kit::lineTo(v.X2, v.Y2);
        break;
      case PlotKind::Rect:
        kit::setFillStyle(kit::FillSolid);
        common::SelectPen(-v.pen);
        kit::rectangle(v.X1, v.Y2, v.X2, v.Y1);
        kit::setFillStyle(kit::FillOutline);
        break;
      case PlotKind::Char:
        if (!hidden) {
          // A character without strokes (a blank) draws nothing: go on to the next vector.
          if (!charHasStrokes(v.chr)) continue;
          common::SelectPen(v.pen);
          DrawStrokeChar(v.X1, v.Y1, v.X2, v.Y2, char(v.chr));
        } else if (hiddenAsLine) {
          common::SelectPen(v.pen);
          kit::moveTo(v.X1, v.Y1);
          kit::lineTo(v.X2, v.Y2);
        } else {
          continue;
        }
        break;
    }
    return;
  }
}

Area viewArea() {
  const common::ViewWindow& w = gViewWindow;
  return {w.ViewXMin, w.ViewXMax, w.ViewYMin, w.ViewYMax};
}

Area printArea(float X1, float X2, float Y1, float Y2) {
  return {std::min(X1, X2), std::max(X1, X2), std::min(Y1, Y2), std::max(Y1, Y2)};
}

}  // namespace

void DrawPlotHeader() { nextHeader(viewArea(), false); }

// A file of several plots hides its texts on the screen altogether.
void DrawPlotVector() { nextVector(viewArea(), gPlotTable.NPlots <= 1); }

void PrintPlotHeader(float X1, float X2, float Y1, float Y2) { nextHeader(printArea(X1, X2, Y1, Y2), true); }

void PrintPlotVector(float X1, float X2, float Y1, float Y2) { nextVector(printArea(X1, X2, Y1, Y2), true); }

}  // namespace editor
