// Plan maps of the demo laid out in block-grid coordinates: shapes stand square on the screen
// (the grid turned upright), the map coordinates are those turned by the project rotation. Also
// what the writers of such maps share: the project folder, the map's pair and the answer sets.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "editor/answerset.h"

namespace demo {

struct GridPt {
  double u, v;  // block grid
};

// World coordinates of a grid point.
void toWorld(GridPt g, double& x, double& y);

// Runs `work` in the demo folder with its control file and map list read, and closes every unit
// after it.
void inPlanMaps(const std::string& folder, const std::function<void()>& work);

// Opens the trace pair of plan map `map` in slot 1 with OPNFIL's mode (1: a new pair); its result.
int openMapPair(int map, int mode);

// Appends a trace named `name` through the grid points to the open pair of slot 1.
void appendTrace(const char* name, const std::vector<GridPt>& pts);

// Appends a trace through the grid points to the open pair of slot 1 under the names and
// attributes the trace buffer holds.
void appendTracePoints(const std::vector<GridPt>& pts);

// Changes the first answer set of the answer file `file`; a file that cannot be read is left as
// it is.
void editAnswerSet(const char* file, const std::function<void(editor::AnswerSet&)>& edit);

// A plan map over the whole block grid titled `title`, after the catalogue's last one; its number.
int addMapRecord(const char* title);

}  // namespace demo
