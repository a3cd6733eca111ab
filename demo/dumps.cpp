// The dump design test of the demo: the waste dump pairs JQTOPO1 and JQTOPO2 and a plan map
// "Dump design test" whose dump volumes are known in closed form.
//
// Pair 1 lies on the project's block grid (80 x 60 blocks of 15 m, turned as the project) with
// 5 x 5 sub-cells of 3 m, flat at 1100. Pair 2 lies on an unturned grid of 65 x 65 blocks of 20 m
// with 4 x 4 sub-cells, centred on a conical hole: the apex at 1100 in the middle, the surface
// rising to 1400 at radius 400 and flat beyond. Filling the hole to 1400 takes pi R^2 H / 3.
//
// The map holds a stepped pyramid over pair 1 (nested squares at 1100, 1115 and 1130, and an
// inner square at 1115, all on sub-cell edges), one square per bench over the cone of pair 2,
// and a topography line.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "demo/demo.h"
#include "demo/planmap.h"
#include "runtime/codec.h"

namespace {

using demo::GridPt;

constexpr double kConeU = 775, kConeV = 450;  // the cone's centre in the block grid
constexpr double kConeRadius = 400, kConeDepth = 300;

std::vector<GridPt> square(double u0, double v0, double u1, double v1) {
  return {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
}

void writeTraces(int map) {
  demo::openMapPair(map, 1);
  // The stepped pyramid.
  demo::appendTrace("1100", square(30, 300, 330, 600));
  demo::appendTrace("1115", square(60, 330, 300, 570));
  demo::appendTrace("1130", square(90, 360, 270, 540));
  demo::appendTrace("1115", square(120, 390, 240, 510));
  // Over the cone: bench b at 1100 + 15 (b - 1), its square 1 m wider on each side than the last.
  const auto& p = common::gProjectParams;
  for (int b = 1; b <= p.ProjNZ; ++b) {
    const double h = kConeRadius + 2 + (b - 1);
    char name[16];
    std::snprintf(name, sizeof name, "%.0f", p.ProjZ0 + (b - 1) * p.ProjDZ);
    demo::appendTrace(name, square(kConeU - h, kConeV - h, kConeU + h, kConeV + h));
  }
  demo::appendTrace("TOPOLINE", {{40, 800}, {180, 840}, {330, 860}});
  common::CloseSlot(1);
}

// Control file and surface grid of dump pair n: ncol x nrow blocks with sub x sub sub-cells from
// grid corner p1 along column axis p3 and row axis p2 (world), the surface from z(u, v) at each
// sub-cell centre (grid coordinates).
struct Pair {
  int n;
  const char* title;
  int ncol, nrow, sub;
  double p1x, p1y, p2x, p2y, p3x, p3y;
  const char* angles;  // line 5
  double (*z)(double u, double v);
};

void writePair(const Pair& d) {
  const auto& p = common::gProjectParams;
  const std::string stem = "JQTOPO" + std::to_string(d.n);
  if (std::FILE* f = std::fopen((stem + ".PCF").c_str(), "wb")) {
    std::fprintf(f, "%-50s\r\n%5d%5d%5d%5d%5d\r\n", d.title, d.ncol, d.nrow, p.ProjNZ, d.sub, d.sub);
    std::fprintf(f, "%12.1f%12.1f\r\n", p.ProjZ0, p.ProjZ0 + p.ProjNZ * p.ProjDZ);
    std::fprintf(f, "%.4f %.4f %.4f %.4f %.4f %.4f\r\n", d.p1x, d.p1y, d.p2x, d.p2y, d.p3x, d.p3y);
    std::fprintf(f, "%s\r\n", d.angles);
    demo::closeWritten(f, stem + ".PCF");
  }
  const double xlen = std::hypot(d.p3x - d.p1x, d.p3y - d.p1y), ylen = std::hypot(d.p2x - d.p1x, d.p2y - d.p1y);
  const int cols = d.ncol * d.sub, rows = d.nrow * d.sub;
  std::vector<std::uint8_t> rec(4 * std::size_t(cols));
  if (std::FILE* f = std::fopen((stem + ".DAT").c_str(), "wb")) {
    for (int k = 0; k < rows; ++k) {
      for (int j = 0; j < cols; ++j)
        rt::putR4(rec.data(), 4 * std::size_t(j), float(d.z((j + 0.5) * xlen / cols, (k + 0.5) * ylen / rows)));
      std::fwrite(rec.data(), 1, rec.size(), f);
    }
    demo::closeWritten(f, stem + ".DAT");
  }
}

void writePairs() {
  const auto& p = common::gProjectParams;
  Pair flat{1, "North waste dump", p.ProjNX, p.ProjNY, 5, 0, 0, 0, 0, 0, 0, "        37.0        75.0",
            [](double, double) { return 1100.0; }};
  demo::toWorld({0, 0}, flat.p1x, flat.p1y);
  demo::toWorld({0, p.ProjNY * p.ProjDY}, flat.p2x, flat.p2y);
  demo::toWorld({p.ProjNX * p.ProjDX, 0}, flat.p3x, flat.p3y);
  writePair(flat);

  constexpr int kBlocks = 65;
  constexpr double kSide = kBlocks * 20.0;
  Pair cone{2, "Backfill of the conical pit", kBlocks, kBlocks, 4, 0, 0, 0, 0, 0, 0, "        30.0        70.0",
            [](double u, double v) {
              const double r = std::hypot(u - kSide / 2, v - kSide / 2);
              return r >= kConeRadius ? 1100.0 + kConeDepth : 1100.0 + kConeDepth * r / kConeRadius;
            }};
  double cx, cy;
  demo::toWorld({kConeU, kConeV}, cx, cy);
  cone.p1x = cx - kSide / 2;
  cone.p1y = cy - kSide / 2;
  cone.p2x = cone.p1x;
  cone.p2y = cone.p1y + kSide;
  cone.p3x = cone.p1x + kSide;
  cone.p3y = cone.p1y;
  writePair(cone);
}

}  // namespace

void demo::writeDumpDesignTest(const std::string& folder) {
  demo::inPlanMaps(folder, [] {
    writeTraces(demo::addMapRecord("Dump design test"));
    writePairs();
  });
}
