// Plan maps of the demo laid out in block-grid coordinates: shapes stand square on the screen
// (the grid turned upright), the map coordinates are those turned by the project rotation.
#pragma once
#include <vector>

namespace demo {

struct GridPt {
  double u, v;  // block grid
};

// World coordinates of a grid point.
void toWorld(GridPt g, double& x, double& y);

// Appends a trace named `name` through the grid points to the open pair of slot 1.
void appendTrace(const char* name, const std::vector<GridPt>& pts);

// A plan map over the whole block grid titled `title`, after the catalogue's last one; its number.
int addMapRecord(const char* title);

}  // namespace demo
