/*
 * CursorWorld turns a cursor position in graph units into world ("echo") and local coordinates. It
 * handles three plot kinds: a plot without elevation, a plan plot with or without rotation, and a
 * section whose direction and first point come in the geometry. BlockIndex turns a local
 * coordinate into a one-based block number. ReadoutTexts joins both into the six labelled readout
 * lines. WidestReadoutTexts builds the widest lines those fields can produce.
 */
#include "viewer/readout.h"

#include <cmath>

#include "common/clip.h"
#include "common/numtext.h"
#include "common/projtoworld.h"
#include "runtime/fmt.h"
#include "runtime/text.h"

namespace viewer {

WorldPoint CursorWorld(const ReadoutGeometry& g, double GX, double GY) {
  WorldPoint p;
  const double X1 = g.CORNLL[0], Y1 = g.CORNLL[1], Z1 = g.CORNLL[2];
  if (g.NOELEV) {
    p.XECHO = GX / 6.5 * X1;
    p.YECHO = GY / 5.5 * Y1;
    return p;
  }
  if (g.PLANPLOT) {
    p.ZECHO = Z1 + g.ZORIG;
    p.ZLOC = Z1;
    // With no rotation the cursor gives world coordinates and the local ones are derived; with a
    // rotation the cursor gives local coordinates and the world ones are derived.
    if (g.ROTATION == 0) {
      p.XECHO = GX + X1;
      p.YECHO = GY + Y1;
      p.XLOC = p.XECHO;
      p.YLOC = p.YECHO;
      double z = 0;
      common::GlobalToLocal(g.XORIG, g.YORIG, g.ZORIG, 0.0f, p.XLOC, p.YLOC, z);
    } else {
      p.XLOC = GX + X1;
      p.YLOC = GY + Y1;
      p.XECHO = p.XLOC;
      p.YECHO = p.YLOC;
      double z = 0;
      common::ProjToWorld(g.XORIG, g.YORIG, g.ZORIG, g.ROTATION, p.XECHO, p.YECHO, z);
    }
    return p;
  }
  // Sections: along the section line from its first point; the ANGLEDSECT caller has already
  // put the plot's own first point and direction into the geometry.
  p.XECHO = X1 + double(g.dirX) * GX;
  p.YECHO = Y1 + double(g.dirY) * GX;
  // Above the base, height is divided by the exaggeration. For example, with VERTEXAG 2, base 100
  // and GY 140, Z is Z0 + 40/2 + 100 = Z0 + 120. At or below the base, GY is added as it stands.
  if (g.VERTEXAG == 1.0f)
    p.ZECHO = g.Z0 + GY;
  else if (GY > g.VERTEXAGBASE)
    p.ZECHO = g.Z0 + (GY - g.VERTEXAGBASE) / g.VERTEXAG + g.VERTEXAGBASE;
  else
    p.ZECHO = g.Z0 + GY;
  p.ZLOC = p.ZECHO;
  p.XLOC = p.XECHO;
  p.YLOC = p.YECHO;
  double z = 0;
  common::GlobalToLocal(g.XORIG, g.YORIG, g.ZORIG, g.ROTATION, p.XLOC, p.YLOC, z);
  return p;
}

bool BlockIndex(double loc, float size, long long& index) {
  if (size == 0) return false;
  // The block number is one plus the quotient, cut toward zero. For example, loc 25 and size 10
  // give 3.5, so block 3. Because of the cut toward zero, loc -5 (0.5) and loc -15 (-0.5) both
  // give block 0.
  double q = loc / double(size) + 1.0;
  // Infinite or NaN quotients, and any beyond 2e9, are refused, so the cast to an integer is
  // always defined.
  if (!std::isfinite(q) || std::fabs(q) > 2.0e9) return false;
  index = static_cast<long long>(std::trunc(q));
  return true;
}

std::string NumberField(double value, double formatValue) {
  rt::Text<12> fmt = common::rfmtdbl(formatValue);
  rt::Text<15> field(rt::format(fmt.trimmed(), {value}));
  return field.str();
}

namespace {
std::string gridText(double loc, float size, int maxGrid) {
  long long n = 0;
  // A refused index, or one outside -99 to maxGrid, shows as "----", which keeps the
  // four-character width of "(I4)".
  if (!BlockIndex(loc, size, n) || n < -99 || n > maxGrid) return "----";
  return rt::format("(I4)", {n});
}

const char* const kLabels[6] = {"X: ", "Y: ", "Z: ", "Col: ", "Row: ", "Lev: "};
}  // namespace

std::array<std::string, 6> ReadoutTexts(const ReadoutGeometry& g, double GX, double GY, int maxGrid) {
  WorldPoint p = CursorWorld(g, GX, GY);
  std::array<std::string, 6> t;
  t[0] = kLabels[0] + NumberField(p.XECHO, p.XECHO);
  t[1] = kLabels[1] + NumberField(p.YECHO, p.YECHO);
  // The Z field's format is chosen as for a value a hundred times Z, while Z itself is what gets
  // written.
  t[2] = kLabels[2] + NumberField(p.ZECHO, 100.0 * p.ZECHO);
  t[3] = kLabels[3] + gridText(p.XLOC, g.DX, maxGrid);
  t[4] = kLabels[4] + gridText(p.YLOC, g.DY, maxGrid);
  t[5] = kLabels[5] + gridText(p.ZLOC, g.DZ, maxGrid);
  return t;
}

std::array<std::string, 6> WidestReadoutTexts() {
  std::array<std::string, 6> t;
  // A number below 1E8 takes at most twelve characters ("(F12.3)"); 1E8 itself takes eleven
  // behind the blanks of "(F15.1)". A block index takes four.
  for (int i = 0; i < 3; ++i) t[i] = kLabels[i] + std::string("88888888.888\n") + kLabels[i] + NumberField(1e8, 1e8);
  for (int i = 3; i < 6; ++i) t[i] = kLabels[i] + std::string("8888");
  return t;
}

}  // namespace viewer
