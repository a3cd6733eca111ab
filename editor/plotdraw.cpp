#include "editor/plotdraw.h"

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

}  // namespace

void DrawPlotHeader() {
  RedrawState& r = gRedrawState;
  const common::ViewWindow& w = gViewWindow;
  // Polygons that are not filled are passed over in the same pass: every pass draws.
  while (r.PlotHeaderNext <= r.PlotHeaderEnd) {
    const int k = r.PlotHeaderNext++;
    PlotPolyHeader h;
    if (!PlotGetHeader(k, h)) {
      if (k <= gPlotList.HeaderCount) PlotSpillFailure();
      return;
    }
    if (!(h.xmin <= w.ViewXMax && h.xmax >= w.ViewXMin && h.ymin <= w.ViewYMax && h.ymax >= w.ViewYMin)) continue;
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

void DrawPlotVector() {
  RedrawState& r = gRedrawState;
  const common::ViewWindow& w = gViewWindow;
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
    const float x0 = float(w.ViewXMin) - m, x1 = float(w.ViewXMax) + m;
    const float y0 = float(w.ViewYMin) - m, y1 = float(w.ViewYMax) + m;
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
        } else if (gPlotTable.NPlots <= 1) {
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

}  // namespace editor
