/*
 * Screen drawing for the plot window. PrepareRedraw clears the status bar and the view to the
 * background, points the vector, polygon and item cursors of gScreen at plot s.plot's ranges in
 * gDisplayList, and fits the read-out geometry to that plot. DrawOneItem then draws one item per
 * call and advances those cursors. VectorInView and PolygonInView decide what is skipped, and that
 * test is shared by screen drawing, DrawPlotAll and PlotShowsIn. LoadReadoutGeometry must run
 * before the first redraw, because each redraw overrides only some geometry fields.
 */
#include "viewer/screen.h"

#include <cmath>
#include <vector>

#include "common/palette.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "runtime/freefmt.h"
#include "viewer/interpreter.h"
#include "viewer/plots.h"
#include "viewer/projinfo.h"
#include "viewer/strokefont.h"
#include "viewer/ui.h"

namespace viewer {

namespace {

constexpr int kMaxPolygonVectors = 4094;  // polygons of this many vectors or more are not drawn

// The pen that paints the background: the palette's background pen, 16 when it gives none.
int FramePen() {
  // A result of zero or below means the palette gives no background pen, so pen 16 is used.
  int pen = common::BackgroundPen();
  return pen > 0 ? pen : 16;
}

// Set once a failed item read has been reported in the current redraw, so that a damaged item
// file gives one message per redraw rather than one per item.
bool gItemErrorShown = false;

}  // namespace

// Z0 is not set here; PrepareRedraw sets it for each plot.
void LoadReadoutGeometry() {
  const PlotReaderState& r = gPlotReaderState;
  const common::ProjectInfo& pv = gViewerProject.values;
  ReadoutGeometry& g = gScreen.geometry;
  g.PLANPLOT = r.PLANPLOT;
  g.NOELEV = r.NOELEV;
  g.EASTSECT = r.EASTSECT;
  g.NORTHSECT = r.NORTHSECT;
  g.ANGLEDSECT = r.ANGLEDSECT;
  g.CORNLL = r.CORNLL;
  g.CORNUR = r.CORNUR;
  g.dirX = r.unitDirX;
  g.dirY = r.unitDirY;
  g.VERTEXAG = r.VERTEXAG;
  g.VERTEXAGBASE = r.VERTEXAGBASE;
  g.XORIG = pv.XORIG;
  g.YORIG = pv.YORIG;
  g.ZORIG = pv.ZORIG;
  g.ROTATION = pv.ROTATION;
  g.DX = pv.DX;
  g.DY = pv.DY;
  g.DZ = pv.DZ;
}

void PrepareRedraw(ViewHistory& history) {
  const DisplayList& d = gDisplayList;
  ScreenState& s = gScreen;
  const int k = s.plot;
  // The read-out written at the end of the redraw fills parts 1 to 6 again.
  for (int part = 1; part <= 7; ++part) kit::setStatusText(part, " ");
  kit::setStatusText(8, d.SECTNAME[k].trimmed());

  const ViewWindow& v = gViewWindow;
  // The whole window is the drawing area and the view is its user units, so the background
  // rectangle covers exactly the shown window.
  kit::setDrawingArea(0, 0, 1, 1);
  kit::setUserUnits(v.ViewXMin, v.ViewXMax, v.ViewYMin, v.ViewYMax);
  kit::setPlotMode('N');
  kit::clear();
  kit::setFillStyle(kit::FillSolid);
  common::SelectPen(FramePen());
  kit::rectangle(v.ViewXMin, v.ViewYMin, v.ViewXMax, v.ViewYMax);

  // DrawOneItem takes the next vector number for a vector item and the next polygon number for a
  // polygon item, so each counter starts at the plot's first record of its kind.
  s.nextVector = d.IVFIRST[k];
  s.lastVector = d.IVLAST[k];
  s.nextPolygon = d.IPGFIRST[k];
  s.lastPolygon = d.IPGLAST[k];
  s.nextItem = d.ITEMFIRST[k];
  s.lastItem = d.ITEMLAST[k];
  gItemErrorShown = false;

  ReadoutGeometry& g = s.geometry;
  // With several plots, the plot's saved level replaces the fixed coordinate of its plane: Z for a
  // plan, Y for a north section, X for an east section. An angled section takes its own direction
  // and corners. With one plot, the values from LoadReadoutGeometry stay as they are.
  if (d.NSECT > 1) {
    if (g.PLANPLOT) {
      g.CORNLL[2] = d.ZSAVE[k];
    } else if (g.NORTHSECT) {
      g.CORNLL[1] = d.ZSAVE[k];
    } else if (g.EASTSECT) {
      g.CORNLL[0] = d.ZSAVE[k];
    } else if (g.ANGLEDSECT) {
      g.dirX = d.ANGVECTX[k];
      g.dirY = d.ANGVECTY[k];
      g.CORNLL = d.ANGLL[k];
      g.CORNUR = d.ANGUR[k];
    }
  }
  // This is set for every kind of plot, not only angled sections.
  g.Z0 = d.ANGLL[k][2];

  PushView(history, v);
  // afterRedraw true limits grid numbers to 1999; mouse-move read-outs allow up to 2048.
  CursorReadout(s.mouseX, s.mouseY, true);
  kit::setEventDelivery(kit::MouseMove, true);
}

bool VectorInView(const Vector& v, const ViewWindow& view, bool textOff) {
  // A line or rectangle is out only when both of its ends lie at or beyond the same edge. For
  // example, X1 = X2 = ViewXMin counts as out.
  if (v.chr == 0 && v.kind != VectorKind::Char)
    return !((v.X1 <= view.ViewXMin && v.X2 <= view.ViewXMin) || (v.Y1 <= view.ViewYMin && v.Y2 <= view.ViewYMin) ||
             (v.X1 >= view.ViewXMax && v.X2 >= view.ViewXMax) || (v.Y1 >= view.ViewYMax && v.Y2 >= view.ViewYMax));
  // One character of text; its cell may reach beyond the vector, hence the margin.
  float R = 0;
  // With text off, a character is drawn as its bare vector, so no margin is needed. Otherwise the
  // margin is twice the cell length: a cell of length 1 may start up to 2 units outside the view
  // and still be drawn.
  if (!textOff) {
    float dx = v.X2 - v.X1, dy = v.Y2 - v.Y1;
    R = 2.0f * std::sqrt(dx * dx + dy * dy);
  }
  return !((v.X1 <= view.ViewXMin - R && v.X2 <= view.ViewXMin - R) ||
           (v.Y1 <= view.ViewYMin - R && v.Y2 <= view.ViewYMin - R) ||
           (v.X1 >= view.ViewXMax + R && v.X2 >= view.ViewXMax + R) ||
           (v.Y1 >= view.ViewYMax + R && v.Y2 >= view.ViewYMax + R));
}

bool PolygonInView(const Polygon& p, const ViewWindow& view) {
  if (p.XMAX < view.ViewXMin || p.XMIN > view.ViewXMax || p.YMAX < view.ViewYMin || p.YMIN > view.ViewYMax)
    return false;
  // Touching the view counts as overlap; the polygon must also have 1 to 4093 vectors.
  return p.IPPTS >= 1 && p.IPPTS < kMaxPolygonVectors;
}

void DrawVector(const Vector& vin, const ViewWindow& view, bool textOff, bool shown) {
  Vector v = vin;
  // A tab is handled as a blank both for the test and for drawing.
  if (v.chr == 9) v.chr = 32;
  if (!VectorInView(v, view, textOff)) return;
  if (v.chr == 0 && v.kind != VectorKind::Char) {
    // The pen is selected even when the figure is hidden, so the current pen follows hidden lines
    // and rectangles too. Hidden characters select no pen.
    if (v.kind == VectorKind::Rect) {
      kit::setFillStyle(kit::FillSolid);
      common::SelectPen(-v.pen);
      if (shown) kit::rectangle(v.X1, v.Y2, v.X2, v.Y1);
    } else {
      common::SelectPen(v.pen);
      if (shown) kit::line(v.X1, v.Y1, v.X2, v.Y2);
    }
    return;
  }
  if (!shown) return;
  common::SelectPen(v.pen);
  if (textOff)
    kit::line(v.X1, v.Y1, v.X2, v.Y2);
  else
    PLTPLCHR(v.X1, v.Y1, v.X2, v.Y2, v.chr);
}

void DrawPolygon(const Polygon& p, const ViewWindow& view, bool shown) {
  if (!PolygonInView(p, view)) return;
  // Each polygon edge is a vector record. The outline takes each edge's end point and then repeats
  // the first point to close the shape; the fill uses the last edge's pen.
  std::vector<float> x, y;
  x.reserve(std::size_t(p.IPPTS) + 1);
  y.reserve(std::size_t(p.IPPTS) + 1);
  Vector v;
  int pen = 0;
  for (int j = p.IPSTART; j < p.IPSTART + p.IPPTS; ++j) {
    if (GETVECT(v, j) != 0) return;  // an edge that cannot be read: no outline to fill
    x.push_back(v.X2);
    y.push_back(v.Y2);
    pen = v.pen;
  }
  x.push_back(x.front());
  y.push_back(y.front());
  kit::setFillStyle(kit::FillSolid);
  common::SelectPen(pen);
  if (shown) kit::polygon(x.data(), y.data(), int(x.size()));
}

void DrawOneItem() {
  ScreenState& s = gScreen;
  if (!s.itemsLeft()) return;
  std::int8_t kind = 0, tag = 0;
  int status = GETITEM(kind, tag, s.nextItem);
  // The failed item is skipped. The vector and polygon numbers stay as they are, because the
  // item's kind is unknown.
  if (status != 0) {
    if (!gItemErrorShown) {
      gItemErrorShown = true;
      WarnBox("Items Error Reading Iscratch3" + rt::writeFree({status, s.nextItem}), "PLOT Error");
    }
    ++s.nextItem;
    return;
  }
  s.itemTag = tag;
  // A hidden item still has its records read, and its vector or polygon number still advances.
  const bool shown = MERGEON(tag);
  if (kind == kItemPolygon) {
    Polygon p;
    // A record that fails to read is not drawn, but its number still advances, so the following
    // items stay in step.
    if (GETPOLY(p, s.nextPolygon) == 0) DrawPolygon(p, gViewWindow, shown);
    ++s.nextPolygon;
  } else if (kind == kItemVector) {
    Vector v;
    if (GETVECT(v, s.nextVector) == 0) DrawVector(v, gViewWindow, gWindowFlags.TEXTOFF, shown);
    ++s.nextVector;
  }
  ++s.nextItem;
}

void CursorReadout(double GX, double GY, bool afterRedraw) {
  auto texts = ReadoutTexts(gScreen.geometry, GX, GY, afterRedraw ? 1999 : 2048);
  // Status part p gets texts[p - 1].
  for (int part = 1; part <= 6; ++part) kit::setStatusText(part, texts[std::size_t(part - 1)]);
}

void DrawPlotAll(int k, const ViewWindow& view) {
  const DisplayList& d = gDisplayList;
  // Unlike the screen, this draws all vectors first and then all polygons, each with shown true.
  if (k < 1 || k > kMaxPlots) return;
  const bool textOff = gWindowFlags.TEXTOFF;
  Vector v;
  for (int j = d.IVFIRST[k]; j <= d.IVLAST[k]; ++j)
    if (GETVECT(v, j) == 0) DrawVector(v, view, textOff, true);
  Polygon p;
  for (int j = d.IPGFIRST[k]; j <= d.IPGLAST[k]; ++j)
    if (GETPOLY(p, j) == 0) DrawPolygon(p, view, true);
}

bool PlotShowsIn(int k, const ViewWindow& view) {
  const DisplayList& d = gDisplayList;
  if (k < 1 || k > kMaxPlots) return false;
  Vector v;
  for (int j = d.IVFIRST[k]; j <= d.IVLAST[k]; ++j) {
    if (GETVECT(v, j) != 0) continue;
    if (v.chr == 9) v.chr = 32;
    if (VectorInView(v, view, gWindowFlags.TEXTOFF)) return true;
  }
  // A polygon that only touches the view's edges shows nothing inside it.
  Polygon p;
  // PolygonInView accepts touching, so the overlap is tested again strictly. For example, a
  // polygon with XMAX equal to ViewXMin passes PolygonInView but fails here.
  for (int j = d.IPGFIRST[k]; j <= d.IPGLAST[k]; ++j)
    if (GETPOLY(p, j) == 0 && PolygonInView(p, view) && p.XMAX > view.ViewXMin && p.XMIN < view.ViewXMax &&
        p.YMAX > view.ViewYMin && p.YMIN < view.ViewYMax)
      return true;
  return false;
}

}  // namespace viewer
