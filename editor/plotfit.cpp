// Fitting the background plot to the edited map: a plot stores its drawing relative to the first
// point of its plot-geometry record; the fit moves the lists by one offset into map coordinates,
// or refuses a plot that was drawn for another kind of map.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/displays.h"
#include "editor/plotlist.h"
#include "editor/plotread.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/fmt.h"

namespace editor {

namespace {

// Message text is cut to 256 characters before it is shown.
void box(std::string_view text, std::string_view title) {
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, std::string(text).substr(0, 256), title, 1);
}

std::string f101(double v) { return rt::format("(F10.1)", {v}); }

// Drops trailing blanks only; a string of blanks alone becomes empty, since npos + 1 wraps to 0.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string fileName() { return std::string(gAnswerSet.PlotFileName.trimmed()); }

// Empties both lists and switches the plot off, so nothing of the refused plot is drawn.
void fitFailed() {
  PlotListsEmpty();
  gAnswerSet.ShowPlot = 0;
  gAnswerSet.PlotEnabled = 0;
}

void incompatible() {
  box("Your plot file is not compatible with the map you are\rdigitizing.  You can only display plan view plots onto\r"
      "plan maps, N-S sections onto N-S sections, etc.  Check your\rplot choice.  Current selection = " +
          fileName(),
      "PLOT File Error");
  gAnswerSet.PlotEnabled = 0;
}

float h(double v, int mapType) { return common::XLOCAL(v, mapType); }

}  // namespace

// Classifies the plot by the geometry record's two points, in the same numbering as CurMapType: 0
// when both points coincide, 1 plan (equal Z), 2 and 3 sections along Y (falling, rising), 4 and 5
// sections along X (rising, falling), 6 anything else. The plan test comes first, so equal Z wins
// even when X or Y also match.
int PlotKindOf(const PlotGeometryRec& g) {
  if (g.X1 == g.X2 && g.Y1 == g.Y2 && g.Z1 == g.Z2) return 0;
  if (g.Z1 == g.Z2) return 1;
  if (g.X1 == g.X2 && g.Y2 < g.Y1) return 2;
  if (g.X1 == g.X2 && g.Y1 < g.Y2) return 3;
  if (g.Y1 == g.Y2 && g.X1 < g.X2) return 4;
  if (g.Y1 == g.Y2 && g.X2 < g.X1) return 5;
  return 6;
}

// A zero offset skips rewriting the lists; a failed move only marks SpillFailed, which PlotFit
// checks after both shifts.
void PlotShift(double DX, double DY) {
  if (DX == 0 && DY == 0) return;
  if (!PlotMoveVectors(DX, DY)) gPlotList.SpillFailed = true;
}

void PlotShiftHeaders(double DX, double DY) {
  if (DX == 0 && DY == 0) return;
  if (!PlotMoveHeaders(DX, DY)) gPlotList.SpillFailed = true;
}

void PlotCoordWarn(double plotValue, double mapValue, const std::string& label) {
  if (plotValue == mapValue) return;
  kit::beep();
  // F10.1, or as many more decimals as it takes to tell the two values apart.
  std::string plotText = f101(plotValue), mapText = f101(mapValue);
  // Each round adds one decimal with the field one wider. For example, 100.04 and 100.01 both give
  // 100.0 under F10.1, while F11.2 tells them apart. The loop stops at 17 decimals even if the
  // texts still match.
  for (int d = 2; plotText == mapText && d <= 17; ++d) {
    const std::string f = "(F" + std::to_string(9 + d) + "." + std::to_string(d) + ")";
    plotText = rt::format(f, {plotValue});
    mapText = rt::format(f, {mapValue});
  }
  const std::string text = "Warning: " + label + " of Display Plot does not\rmatch that of digitized map.\r" +
                           trimmed(" Plot " + label + plotText) + "\r" + trimmed(" Map " + label + mapText);
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text.substr(0, 512), "PLOT File Warning", 1);
}

void PlotFit() {
  PlotTable& t = gPlotTable;
  if (t.ReadFailed) return;
  // With no chosen plot, the geometry of the last section record read stays current.
  if (t.PlotChosen > 0) t.CurPlotGeometry = t.PlotGeometry[std::size_t(t.PlotChosen)];
  const PlotGeometryRec& g = t.CurPlotGeometry;
  const common::MapGeometry& m = common::gMapGeometry;
  const common::ProjectParams& p = common::gProjectParams;
  const int type = m.CurMapType;
  const int kind = PlotKindOf(g);
  bool failed = false;
  if (kind == 0) {
    box(" Bad Plot Limit Coordinates in plot file \r" + fileName() + "\rContact Braxenhold Support", "PLOT File Error");
    failed = true;
  } else if (kind <= 5 && kind == type) {
    // Sections shift vertically by Z1; the cases below set the horizontal offset.
    double dx = 0, dy = g.Z1;
    switch (kind) {
      case 1:
        // An unrotated project measures the plan offset from its origin; a rotated one uses the
        // raw first point.
        dx = p.ProjRotation == 0 ? g.X1 - p.ProjX0 : g.X1;
        dy = p.ProjRotation == 0 ? g.Y1 - p.ProjY0 : g.Y1;
        break;
      case 2: dx = -h(g.Y1, type); break;
      case 3: dx = h(g.Y1, type); break;
      case 4: dx = h(g.X1, type); break;
      case 5: dx = -h(g.X1, type); break;
      default: break;
    }
    PlotShift(dx, dy);
    PlotShiftHeaders(dx, dy);
    // The elevation warning applies only outside pit mode and with at most one plot.
    if (kind == 1) {
      if (!gCommandState.PitMode && t.NPlots <= 1) PlotCoordWarn(g.Z1 + p.ProjZ0, m.MapEnd1[2], "Elevation");
    } else if (kind <= 3) {
      PlotCoordWarn(g.X1, m.MapEnd1[0], "Easting");
    } else {
      PlotCoordWarn(g.Y1, m.MapEnd1[1], "Northing");
    }
  } else if (kind == 6) {
    const double dxm = m.MapEnd2[0] - m.MapEnd1[0], dym = m.MapEnd2[1] - m.MapEnd1[1];
    const double len = std::hypot(dxm, dym);
    double t1 = 9999.0, t2 = 9999.0;
    // A map line shorter than 1e-8 leaves both distances at 9999, so the proximity check below
    // refuses the plot.
    if (len >= 1.0e-8) {
      t1 = PointLineDist(g.X1, g.Y1, m.MapEnd1[0], m.MapEnd1[1], m.MapEnd2[0], m.MapEnd2[1], 1);
      t2 = PointLineDist(g.X2, g.Y2, m.MapEnd1[0], m.MapEnd1[1], m.MapEnd2[0], m.MapEnd2[1], 1);
    }
    if (t1 > 1.0 || t2 > 1.0) {
      kit::beep();
      box("Angled plot does not pass proximity check to current map\r" +
              trimmed(" T1 = " + f101(t1) + " T2 = " + f101(t2)),
          "PLOT File Error");
      failed = true;
    } else {
      float along;
      bool flipped;
      // The position along the map line is taken on its longer axis. For example, dxm 0, dym 100
      // and Y1 25 past MapEnd1 give along 0.25 and a shift of 25.
      if (std::fabs(dxm) <= std::fabs(dym)) {
        along = float((g.Y1 - m.MapEnd1[1]) / dym);
        const double pd = g.Y2 - g.Y1;
        flipped = (dym > 0 && pd < 0) || (dym < 0 && pd > 0);
      } else {
        along = float((g.X1 - m.MapEnd1[0]) / dxm);
        const double pd = g.X2 - g.X1;
        flipped = (dxm > 0 && pd < 0) || (dxm < 0 && pd > 0);
      }
      // A flipped direction only warns; the plot is still shifted.
      if (flipped) {
        kit::beep();
        box(" Background display direction is 180 degrees (flipped) from\r map direction.", "PLOT File Warning");
      }
      const float dx = along * float(len);
      PlotShift(dx, g.Z1);
      PlotShiftHeaders(dx, g.Z1);
    }
  }
  // Any kind that differs from the map type is refused here, angled and degenerate plots included.
  if (kind != type) {
    incompatible();
    failed = true;
  }
  // A work file failure takes precedence: PlotSpillFailure already empties the lists and switches
  // the plot off.
  if (gPlotList.SpillFailed) {
    PlotSpillFailure();
    return;
  }
  if (failed) fitFailed();
}

}  // namespace editor
