// The demo background plot "DEMOBKG.PLT", drawn for TILK's maps: a section plot for
// "Section N-S 600" and one for "Section A-A angled" first, then plan plots of the four benches
// 1250, 1235, 1220 and 1205 (in pit design the last plot-geometry record of a file is the one
// fitted, so the plans come last). Each plan holds the design outline, an ore polygon, a
// stockpile pad, drill-hole crosses and texts, the legend, frame, title block and scale bar in
// their groups, and after a grid-group record the coordinate grid with its labels.
//
// A plan is drawn in the project's block grid, relative to the pit centre (600, 450), its
// elevation above the project's base 1100. A section is drawn along its line from the first
// point of its geometry record, its heights above the record's first elevation.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/mapcatalog.h"
#include "common/projectctl.h"
#include "demo/demo.h"
#include "runtime/units.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kZ0 = 1100;
constexpr double kCentreU = 600, kCentreV = 450;

double pitRadius(double elev) { return 120 + (elev - 1160) * 1.6; }

class Plot {
 public:
  explicit Plot(std::FILE* f) : f_(f) {}
  void code(int c) { std::fprintf(f_, "%d\n", c); }
  void xy(double x, double y) { std::fprintf(f_, "%.3f %.3f\n", x, y); }
  void pen(int p) {
    code(6);
    code(p);
  }
  void move(double x, double y) {
    code(3);
    xy(x, y);
  }
  void draw(double x, double y) {
    code(1);
    xy(x, y);
  }
  void line(const std::vector<std::pair<double, double>>& pts) {
    move(pts[0].first, pts[0].second);
    for (std::size_t k = 1; k < pts.size(); ++k) draw(pts[k].first, pts[k].second);
  }
  void height(double h) {
    code(8);
    std::fprintf(f_, "%.3f\n", h);
  }
  // Angle 90 is horizontal text.
  void text(double x, double y, double angle, const char* s) {
    code(4);
    xy(x, y);
    std::fprintf(f_, "%.1f\n%s\n", angle, s);
  }
  void cross(double x, double y, double size) {
    code(5);
    xy(x, y);
    std::fprintf(f_, "%.3f\n0\n", size);
  }
  void rect(double x1, double y1, double x2, double y2) {
    code(15);
    xy(x1, y1);
    xy(x2, y2);
  }
  void polygon(const std::vector<std::pair<double, double>>& pts) {
    code(16);
    std::fprintf(f_, "%d\n", int(pts.size()));
    for (const auto& p : pts) xy(p.first, p.second);
  }
  // Every digit of the reals: a section's fixed coordinate is read back as the map's own.
  void geometry(double x1, double y1, double z1, double x2, double y2, double z2) {
    code(39);
    std::fprintf(f_, "%.17g %.17g %.17g %.17g %.17g %.17g\n", x1, y1, z1, x2, y2, z2);
  }

 private:
  std::FILE* f_;
};

std::vector<std::pair<double, double>> ellipse(double cx, double cy, double rx, double ry, int n, double wobble = 0) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    const double k = 1 + wobble * std::sin(3 * a);
    pts.push_back({cx + rx * k * std::cos(a), cy + ry * k * std::sin(a)});
  }
  return pts;
}

void closeRing(std::vector<std::pair<double, double>>& pts) { pts.push_back(pts.front()); }

// A section plot of length len along its line, the pit centre at distance mid.
void sectionPlot(Plot& p, double len, double mid, const char* title) {
  p.pen(13);
  // The design pit walls, bench by bench from the crest at 1265 down to the floor at 1160.
  for (int side : {-1, 1}) {
    std::vector<std::pair<double, double>> wall;
    for (double e = 1265; e >= 1160; e -= 15) {
      const double s = mid + side * pitRadius(e) * 1.15;
      wall.push_back({s, e - kZ0});
      wall.push_back({s - side * 8, e - kZ0});
    }
    p.line(wall);
  }
  p.pen(4);
  p.polygon(ellipse(mid - 60, 45, 50, 22, 14, 0.12));
  p.pen(15);
  p.height(12);
  p.text(mid - 90, 200, 90, title);
  // The elevation grid, drawn only when grids are shown.
  p.code(40);
  p.pen(8);
  p.height(8);
  for (double z = 1150; z <= 1350; z += 50) {
    p.line({{0, z - kZ0}, {len, z - kZ0}});
    p.text(4, z - kZ0 + 2, 90, std::to_string(int(z)).c_str());
  }
}

void planPlot(Plot& p, double elev) {
  const double r = pitRadius(elev);
  const std::string bench = std::to_string(int(elev));
  p.geometry(kCentreU, kCentreV, elev - kZ0, 1200, 900, elev - kZ0);
  // The design outline of the bench, a little wider than the digitized pit.
  p.pen(12);
  auto outline = ellipse(0, 0, 1.35 * r * 1.1, r * 1.1, 48);
  closeRing(outline);
  p.line(outline);
  // Ore inside the bench and a stockpile pad beside the pit.
  p.pen(4);
  p.polygon(ellipse(-0.3 * r, 0.2 * r, 0.35 * r, 0.22 * r, 12, 0.15));
  p.pen(17);
  p.rect(1.35 * r + 60, -r * 0.5, 1.35 * r + 140, -r * 0.5 + 50);
  p.pen(14);
  for (int k = 0; k < 5; ++k) p.cross(-0.5 * r + 0.25 * r * k, -0.45 * r, 10);
  p.pen(15);
  p.height(14);
  p.text(-60, r * 1.1 + 16, 90, ("BENCH " + bench).c_str());
  p.height(9);
  p.text(1.35 * r + 62, -r * 0.5 + 56, 90, "STOCKPILE");
  // Legend, frame, title block and scale bar, each in its group.
  p.code(35);
  p.pen(9);
  p.height(10);
  p.text(-560, 400, 90, "LEGEND");
  p.pen(12);
  p.line({{-560, 380}, {-520, 380}});
  p.pen(9);
  p.text(-510, 376, 90, "DESIGN OUTLINE");
  p.code(35);
  p.code(36);
  p.pen(9);
  p.line({{-590, -440}, {590, -440}, {590, 440}, {-590, 440}, {-590, -440}});
  p.code(36);
  p.code(37);
  p.pen(9);
  p.line({{330, -440}, {330, -370}, {590, -370}});
  p.height(11);
  p.text(340, -395, 90, "HARROW CREEK OPEN PIT");
  p.text(340, -420, 90, ("BENCH PLAN " + bench).c_str());
  p.code(37);
  p.code(38);
  p.pen(9);
  p.line({{-560, -420}, {-460, -420}});
  p.line({{-560, -426}, {-560, -414}});
  p.line({{-460, -426}, {-460, -414}});
  p.height(8);
  p.text(-530, -412, 90, "100 m");
  p.code(38);
  // The coordinate grid of the block model, shown only with grids.
  p.code(40);
  p.pen(8);
  p.height(8);
  for (double u = 0; u <= 1200; u += 150) {
    p.line({{u - kCentreU, -kCentreV}, {u - kCentreU, 900 - kCentreV}});
    p.text(u - kCentreU + 3, -kCentreV + 3, 90, ("X " + std::to_string(int(u))).c_str());
  }
  for (double v = 0; v <= 900; v += 150) {
    p.line({{-kCentreU, v - kCentreV}, {1200 - kCentreU, v - kCentreV}});
    p.text(-kCentreU + 3, v - kCentreV + 3, 90, ("Y " + std::to_string(int(v))).c_str());
  }
}

// Corners P1 and P3 of catalogue record map.
bool corners(int map, std::array<double, 3>& p1, std::array<double, 3>& p3) {
  auto& b = common::gMapRecordBuffer;
  if (common::MapNamesFile(3) != common::kMapOk) return false;
  b.MapRecNo = map;
  const bool ok = common::MapNamesFile(1) == common::kMapOk;
  common::MapNamesFile(6);
  p1 = b.MapCorners[0];
  p3 = b.MapCorners[2];
  return ok;
}

}  // namespace

void demo::writeBackgroundPlot(const std::string& folder) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::array<double, 3> ns1{}, ns3{}, an1{}, an3{};
  std::FILE* f = nullptr;
  if (corners(6, ns1, ns3) && corners(8, an1, an3)) f = std::fopen("DEMOBKG.PLT", "w");
  if (f) {
    Plot p(f);
    // "Section N-S 600": along the constant easting from the north end southwards.
    const double north = std::max(ns1[1], ns3[1]), south = std::min(ns1[1], ns3[1]);
    p.geometry(ns1[0], north, kZ0, ns1[0], south, 1400);
    sectionPlot(p, north - south, (north - south) / 2, "SECTION N-S 600");
    p.code(7);
    // "Section A-A angled": from its first corner towards its third.
    const double len = std::hypot(an3[0] - an1[0], an3[1] - an1[1]);
    p.geometry(an1[0], an1[1], kZ0, an3[0], an3[1], 1400);
    sectionPlot(p, len, len / 2, "SECTION A-A");
    p.code(7);
    const double benches[] = {1250, 1235, 1220, 1205};
    for (int k = 0; k < 4; ++k) {
      planPlot(p, benches[k]);
      p.code(k < 3 ? 7 : 9);
    }
    demo::closeWritten(f, "DEMOBKG.PLT");
  }
  rt::closeAllUnits();
  std::filesystem::current_path(here);
}
