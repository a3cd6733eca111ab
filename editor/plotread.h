// The background plot: reading the plot file named in the answer set into the display lists
// (plotlist.h), the table of its plots, fitting it to the edited map, and the choice of the plot
// that the redraw shows.
//
// A load is PlotReset, PlotRead, PlotFit. The reader notes for every plot of the file its range
// of list entries, its elevation and its plot geometry (code 39), and picks the plot that fits
// the edited map best. A read that ends on an error leaves the lists empty and the plot off; a
// stop code closes the plots read so far as the end-of-file code does.
#pragma once
#include <array>
#include <string>

namespace editor {

constexpr int kMaxBackgroundPlots = 512;

struct PlotGeometryRec {
  double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;
};

// The plot table, 1-based; kept from one load to the next.
struct PlotTable {
  int NPlots = 0;
  int PlotChosen = 0;
  std::array<int, kMaxBackgroundPlots + 1> PlotFirstPoint{}, PlotLastPoint{}, PlotFirstHeader{}, PlotLastHeader{};
  std::array<float, kMaxBackgroundPlots + 1> PlotElev{};
  std::array<PlotGeometryRec, kMaxBackgroundPlots + 1> PlotGeometry{};
  PlotGeometryRec CurPlotGeometry;
  float PlotScale = 1;
  bool ReadFailed = false;  // the last read ended on an error: nothing to fit
};
inline PlotTable gPlotTable;

// Reads PlotFileName (the unit number is kept for the callers; the file is read through a
// stream of its own).
void PlotRead(int unit);
// Moves the lists into the edited map's coordinates, or refuses the plot (lists emptied, plot
// off). Does nothing after a failed read.
void PlotFit();
// The plot range the redraw and the print draw: the one plot of a multi-plot file that belongs
// to the current bench or section (called at every redraw start and by the print).
void ChoosePlotRange();

// Distance from P to the line through A and B (unbounded != 0), or to the segment AB; 9999
// when A and B are closer than 1.0E-8.
double PointLineDist(double PX, double PY, double AX, double AY, double BX, double BY, int unbounded);
double PointDist(double X1, double Y1, double X2, double Y2);
// "Error in reading plot input data file." (title "PLOT FILE Error").
void PlotReadErrorMsg();

// Plot kind of a geometry record: 0 bad, 1 plan, 2..5 north-south and east-west sections, 6
// angled section.
int PlotKindOf(const PlotGeometryRec& g);
// Shifts every stored vector (and header box) by (DX, DY), summed in double precision and
// stored in single; nothing when both are 0.
void PlotShift(double DX, double DY);
void PlotShiftHeaders(double DX, double DY);
// Warns (beep and box) when the plot's fixed coordinate differs from the map's. The plot value
// comes from a 4-byte real of the plot file, so the two are compared in single precision.
void PlotCoordWarn(double plotValue, double mapValue, const std::string& label);

}  // namespace editor
