// The hardcopy of the view (F9 and "Print Current Screen"): the background plot that belongs to
// the edited map, the page fit, and the layers drawn into the kit's hardcopy device in passes of
// one element per layer, as the screen's redraw does. HCPLOT itself is declared in viewcalls.h.
#pragma once
#include <array>
#include <vector>

namespace editor {

// What the plot choice reads of one plot of the background file: its elevation above the base
// and the two points of its plot geometry, as the file holds them.
struct HardcopyPlot {
  float elev = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The plot (1-based) to print: the whole first plot of a file with fewer than two, else the last
// plot that belongs to the current bench (pit design), the map's elevation (plan map) or the
// section's fixed coordinate (compared in single precision, as the file stores it); 0 when none
// does and always on an angled section.
int HardcopyPlotChoice(const std::vector<HardcopyPlot>& plots, bool pit, int mapType, int curLevel, double z0,
                       double dz, const std::array<double, 3>& mapEnd1);

// The area fitted to a page whose width is p percent of its height: a page narrower than the
// area prints a strip of the full height centred on it, a wider one the full width.
void FitHardcopyArea(float& X1, float& X2, float& Y1, float& Y2, int p);

}  // namespace editor
