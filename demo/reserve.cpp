// The demo's reserve setups: design files "JQGRDRP1.DAT" to "JQGRDRP5.DAT" over one block model
// of 40 x 30 blocks of 30 m (2 x 2 sub-cells of 15 m) and the project's 20 benches.
//
// Models, by block column c (1..40) and row r (1..30):
// - DEMOTOPO.DAT: the surface 300 above the base (the top of the highest bench), with a valley
//   150 above the base over blocks c 5..10, r 5..8.
// - DEMOROCK.DAT: rock 1 west (c <= 20), rock 2 east, rock 0 in the corner c 1..4, r 1..3.
// - DEMOCU.DAT: copper 0.1 * c, linear in the block column. DEMOAU.DAT: gold 0.5 everywhere.
// - DEMOROCKOPDMINED: every sub-block in place but the mined rectangle c 30..33, r 20..23 on
//   every bench.
// Setup 1 lies on the project's block grid; setups 2 and 3 put the same models on grids of the
// same size about the same centre turned to 0 and -60 degrees; setup 4 turns the column axis
// to the west (180 degrees); setup 5 gives a base 10 below the project's, which is refused.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "demo/demo.h"
#include "runtime/codec.h"
#include "runtime/fmt.h"
#include "runtime/units.h"

namespace {

constexpr int kCols = 40, kRows = 30, kSub = 2;
constexpr double kBlock = 30;
constexpr double kPi = 3.14159265358979323846;
constexpr int kUnit = 20;

bool inValley(int c, int r) { return c >= 5 && c <= 10 && r >= 5 && r <= 8; }
bool inMinedRectangle(int c, int r) { return c >= 30 && c <= 33 && r >= 20 && r <= 23; }
float rockCode(int c, int r) { return c <= 4 && r <= 3 ? 0.0f : c <= 20 ? 1.0f : 2.0f; }

// A model of one real per block and bench.
void writeModel(const char* name, float (*value)(int c, int r)) {
  const int benches = common::gProjectParams.ProjNZ;
  rt::openUnit(kUnit, name, rt::FileStatus::Unknown, rt::Access::Direct, 4 * kCols);
  std::vector<std::uint8_t> rec(4 * kCols);
  for (int b = 1; b <= benches; ++b)
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) rt::putR4(rec.data(), 4 * std::size_t(c - 1), value(c, r));
      rt::writeRecord(kUnit, static_cast<long long>(b - 1) * kRows + r, rec.data());
    }
  rt::closeUnit(kUnit);
}

void writeTopo() {
  rt::openUnit(kUnit, "DEMOTOPO.DAT", rt::FileStatus::Unknown, rt::Access::Direct, 4 * kCols * kSub);
  std::vector<std::uint8_t> rec(4 * kCols * kSub);
  for (int r = 1; r <= kRows; ++r)
    for (int k = 1; k <= kSub; ++k) {
      for (int c = 1; c <= kCols; ++c)
        for (int j = 1; j <= kSub; ++j)
          rt::putR4(rec.data(), 4 * std::size_t((c - 1) * kSub + j - 1), inValley(c, r) ? 150.0f : 300.0f);
      rt::writeRecord(kUnit, static_cast<long long>(r - 1) * kSub + k, rec.data());
    }
  rt::closeUnit(kUnit);
}

// The indicator: a set bit for a sub-block in place, clear in the mined rectangle.
void writeIndicator() {
  const int benches = common::gProjectParams.ProjNZ;
  rt::openUnit(kUnit, "DEMOROCKOPDMINED", rt::FileStatus::Unknown, rt::Access::Direct, 4 * kCols);
  std::vector<std::uint8_t> rec(4 * kCols);
  const std::int32_t inPlace = (1 << (kSub * kSub)) - 1;
  for (int b = 1; b <= benches; ++b)
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) rt::putI4(rec.data(), 4 * std::size_t(c - 1), inMinedRectangle(c, r) ? 0 : inPlace);
      rt::writeRecord(kUnit, static_cast<long long>(b - 1) * kRows + r, rec.data());
    }
  rt::closeUnit(kUnit);
}

struct World {
  double x, y;
};

// A point of the project's block grid in world coordinates.
World projectGrid(double u, double v) {
  const auto& p = common::gProjectParams;
  double z = 0;
  common::LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, u, v, z);
  return {u, v};
}

// The corners P1 (origin), P2 (row axis end), P3 (column axis end) of the reserve grid about the
// project grid's centre with its column axis at `degrees` (counter-clockwise from east); a NaN
// angle takes the project grid itself.
void corners(double degrees, World out[3]) {
  const double xl = kCols * kBlock, yl = kRows * kBlock;
  if (std::isnan(degrees)) {
    out[0] = projectGrid(0, 0);
    out[1] = projectGrid(0, yl);
    out[2] = projectGrid(xl, 0);
    return;
  }
  const World centre = projectGrid(xl / 2, yl / 2);
  const double a = degrees * kPi / 180, cs = std::cos(a), sn = std::sin(a);
  const World p1{centre.x - cs * xl / 2 + sn * yl / 2, centre.y - sn * xl / 2 - cs * yl / 2};
  out[0] = p1;
  out[1] = {p1.x - sn * yl, p1.y + cs * yl};
  out[2] = {p1.x + cs * xl, p1.y + sn * xl};
}

void writeDesign(int setup, const char* title, double degrees, double base) {
  const auto& p = common::gProjectParams;
  World c[3];
  corners(degrees, c);
  const std::string name = "JQGRDRP" + std::to_string(setup) + ".DAT";
  rt::openUnit(kUnit, name, rt::FileStatus::Unknown);
  auto line = [](const std::string& s) { rt::writeLine(kUnit, s); };
  line(title);
  line(rt::format("(5I5)", {kCols, kRows, p.ProjNZ, kSub, kSub}));
  line(rt::format("(3F12.2)", {base, base + p.ProjNZ * p.ProjDZ, p.ProjDZ}));
  line(rt::format("(6F14.3)", {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y}));
  line("1000.0");
  line("2");
  line("DEMOTOPO.DAT");
  // Stored as on the machine the setup was made on: found here by its file name.
  line("C:\\PROJECTS\\HARROW\\DEMOROCK.DAT");
  for (const char* s : {"DEMOCU.DAT", " Cu", "2", "DEMOAU.DAT", " Au", "3"}) line(s);
  line("2");  // rock types
  line("2");  // categories
  line("3");  // cutoffs
  line(rt::format("(1X,A16,I1)", {"Ore", 1}));
  line(rt::format("(1X,A16,I1)", {"Low grade", 0}));
  for (const char* s : {"0.5", "1.0", "2.0"}) line(s);
  // Cutoff classes 0.5, 1.0 and 2.0: rock 1 low grade, then ore; rock 2 waste below 1.0.
  line("1, 2.6,  2 1 1");
  line("2, 2.8,  0 2 1");
  line("0");  // the indicator file is used
  line("0");
  line("0");
  line("0");
  line("Topography survey 2024");
  rt::closeUnit(kUnit);
}

}  // namespace

void demo::writeReserveSetups(const std::string& folder) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  common::VKRPROJN();
  writeTopo();
  writeModel("DEMOROCK.DAT", rockCode);
  writeModel("DEMOCU.DAT", [](int c, int) { return 0.1f * float(c); });
  writeModel("DEMOAU.DAT", [](int, int) { return 0.5f; });
  writeIndicator();
  const double base = common::gProjectParams.ProjZ0;
  writeDesign(1, "Harrow Creek reserves on the project grid", std::nan(""), base);
  writeDesign(2, "Harrow Creek reserves, grid turned 0 degrees", 0, base);
  writeDesign(3, "Harrow Creek reserves, grid turned -60 degrees", -60, base);
  writeDesign(4, "Harrow Creek reserves, column axis west", 180, base);
  writeDesign(5, "Harrow Creek reserves with a wrong base", std::nan(""), base - 10);
  rt::closeAllUnits();
  std::filesystem::current_path(here);
}
