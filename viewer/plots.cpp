/*
 * Answers the plot window's questions about plots: the merged-plot switches kept in the display
 * list's SHOWMERGE table, the labels of the plot menu items built from the stored per-plot levels
 * and the project's origin and block sizes, and stepping between plot 1 and NSECT.
 */
#include "viewer/plots.h"

#include <cmath>

#include "runtime/fmt.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/projinfo.h"
#include "viewer/readout.h"

namespace viewer {

bool MERGEON(std::int8_t N) {
  // Tags outside the switch range are always drawn, whatever the switches say.
  if (N < 1 || N > kMergedPlots) return true;
  return gDisplayList.SHOWMERGE[N];
}

void ToggleMerged(int n) {
  if (n < 1 || n > kMergedPlots) return;
  gDisplayList.SHOWMERGE[n] = !gDisplayList.SHOWMERGE[n];
}

void AllMergedOn() {
  for (int n = 1; n <= kMergedPlots; ++n) gDisplayList.SHOWMERGE[n] = true;
}

namespace {
// The level number int(value / size + 1) in four columns; a missing block size gives "****",
// as a number too wide for the field would.
std::string levelField(double value, float size) {
  if (size == 0) return "****";
  // Value 25 with size 10 gives 3.5, written as 3; value -5 gives 0.5, truncated toward zero to 0.
  double q = value / double(size) + 1.0;
  // The bound keeps the cast to long long defined for huge quotients.
  if (!std::isfinite(q) || std::fabs(q) > 1.0e9) return "****";
  return rt::format("(I4)", {static_cast<long long>(std::trunc(q))});
}
}  // namespace

std::optional<std::string> PlotMenuText(int k) {
  const DisplayList& d = gDisplayList;
  const PlotReaderState& r = gPlotReaderState;
  const common::ProjectInfo& pv = gViewerProject.values;
  if (k < 1 || k > kMaxPlots) return std::nullopt;
  const double z = d.ZSAVE[k];
  // The marker is compared as the float widened to double, the form in which it is stored.
  if (z == double(-999.99f)) return std::nullopt;
  if (r.PLANPLOT) {
    double v = z + pv.ZORIG;
    return "Elev " + NumberField(v, 100.0 * v) + " (Level " + levelField(z, pv.DZ) + ")";
  }
  if (r.EASTSECT) return "East " + NumberField(z, 100.0 * z) + " (Column " + levelField(z - pv.XORIG, pv.DX) + ")";
  if (r.NORTHSECT) return "North " + NumberField(z, 100.0 * z) + " (Row " + levelField(z - pv.YORIG, pv.DY) + ")";
  if (r.ANGLEDSECT) return "Angled " + NumberField(double(k), double(k));
  return std::nullopt;
}

int FirstUnusedPlotItem(int nsect) {
  // NSECT 0 or 1 deletes from 41001, every item; NSECT 600 gives 41501, so nothing is deleted.
  if (nsect <= 1) return kPlotMenuBase + 1;
  if (nsect >= kPlotMenuItems) return kPlotMenuBase + kPlotMenuItems + 1;
  return kPlotMenuBase + nsect + 1;
}

bool NextPlot(int& plot, int nsect) {
  if (plot >= nsect) return false;
  ++plot;
  return true;
}

bool PreviousPlot(int& plot) {
  if (plot <= 1) return false;
  --plot;
  return true;
}

}  // namespace viewer
