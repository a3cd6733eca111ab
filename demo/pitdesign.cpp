// The pit design test map of the demo: a plan map "Pit design test" with contours whose
// expansions are known in closed form (squares digitized both ways, a 360-gon, an open L, a
// trace not named by an elevation, contours for ramp roads), the slope templates EXPSLP01 to EXPSLP03 over that map, and
// the expansion settings of TILK's pit design answer file.
//
// Shapes are laid out in block-grid coordinates, so that on the screen (the grid turned upright)
// they stand square; the map coordinates are those turned by the project rotation.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "demo/demo.h"
#include "demo/planmap.h"
#include "editor/answerset.h"
#include "runtime/codec.h"

namespace {

using common::gTraceBuffer;

using Pt = demo::GridPt;
using demo::appendTrace;
using demo::toWorld;

std::vector<Pt> polygon(double cu, double cv, double r, int n, bool clockwise) {
  std::vector<Pt> pts;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * 3.14159265358979323846 * (i % n) / n * (clockwise ? -1 : 1);
    pts.push_back({cu + r * std::cos(a), cv + r * std::sin(a)});
  }
  return pts;
}

void writeTraces(int map) {
  demo::openMapPair(map, 1);
  // A square of side 300 digitized clockwise (it grows upwards) and one counter-clockwise.
  appendTrace("1160", {{100, 500}, {100, 800}, {400, 800}, {400, 500}, {100, 500}});
  appendTrace("1160", {{100, 100}, {400, 100}, {400, 400}, {100, 400}, {100, 100}});
  appendTrace("1190", polygon(650, 650, 100, 360, true));
  appendTrace("1205", {{520, 150}, {520, 400}, {720, 400}});
  appendTrace("TOPOLINE", {{800, 820}, {1150, 870}});
  // Ramp roads: a clockwise square whose east side is cut into thirds (a straight ramp up the
  // middle third), one with a shallow dent in its north side (a walking ramp from the dent), an
  // open line with a short segment near its end (the walk runs off it) and a square with one
  // point repeated (a road of no width).
  appendTrace("1160", {{800, 450}, {800, 660}, {1010, 660}, {1010, 590}, {1010, 520}, {1010, 450}, {800, 450}});
  appendTrace("1175", {{800, 100}, {800, 350}, {880, 350}, {900, 340}, {920, 350}, {1000, 350}, {1000, 100}, {800, 100}});
  appendTrace("1190", {{1060, 100}, {1060, 300}, {1060, 310}, {1050, 320}});
  appendTrace("1205", {{1080, 720}, {1080, 800}, {1080, 800}, {1150, 800}, {1150, 720}, {1080, 720}});
  common::CloseSlot(1);
}

// Slope template n over the whole block grid: NCOL 10 by NROW 10 cells, 20 benches, each cell's
// value from value(column).
void writeTemplate(int n, const char* title, double zmax, int (*value)(int col)) {
  const auto& p = common::gProjectParams;
  const std::string stem = "EXPSLP0" + std::to_string(n);
  double ox, oy, rx, ry, cx, cy;
  toWorld({0, 0}, ox, oy);
  toWorld({0, p.ProjNY * p.ProjDY}, rx, ry);
  toWorld({p.ProjNX * p.ProjDX, 0}, cx, cy);
  if (std::FILE* f = std::fopen((stem + ".PCF").c_str(), "wb")) {
    std::fprintf(f, "%-50s\r\n%5d%5d%5d\r\n%12.3f%12.3f%12.2f\r\n", title, 10, 10, p.ProjNZ, p.ProjZ0, zmax, 0.0);
    std::fprintf(f, "%12.2f%12.2f%12.2f%12.2f%12.2f%12.2f\r\n", ox, oy, rx, ry, cx, cy);
    demo::closeWritten(f, stem + ".PCF");
  }
  std::vector<std::uint8_t> data(std::size_t(2 * 10 * 10 * p.ProjNZ));
  for (std::size_t i = 0; i < data.size() / 2; ++i) rt::putI2(data.data(), 2 * i, value(int(i % 10) + 1));
  if (std::FILE* f = std::fopen((stem + ".DAT").c_str(), "wb")) {
    std::fwrite(data.data(), 1, data.size(), f);
    demo::closeWritten(f, stem + ".DAT");
  }
}

// Interval 15, angle 45, one bench, pit contours written, in the pit design answer file.
void expansionSettings() {
  demo::editAnswerSet("PITDIG.ANS", [](editor::AnswerSet& a) {
    a.ExpandCount = 1;
    a.ExpandInterval = 15;
    a.ExpandAngle = 45;
    a.OffsetDistance = 15;
    a.RoadGrade = {0, 10, 10, 10};
    a.DensifyInterval = 10;
    a.RampOption = 1;
  });
}

}  // namespace

void demo::writePitDesignTest(const std::string& folder) {
  demo::inPlanMaps(folder, [] {
    writeTraces(demo::addMapRecord("Pit design test"));
    const auto& p = common::gProjectParams;
    const double zmax = p.ProjZ0 + p.ProjNZ * p.ProjDZ;
    writeTemplate(1, "Uniform slope template", zmax, [](int) { return 1000; });
    writeTemplate(2, "Two-zone slope template", zmax, [](int col) { return col <= 5 ? 500 : 1500; });
    writeTemplate(3, "Top off by a thousandth", zmax + 0.001, [](int) { return 1000; });
    expansionSettings();
  });
}
