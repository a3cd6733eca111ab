// RESERVE through playback on the demo's "Pit design test" map: the map's reserve squares picked
// by clicks and a pick line (with "TOPOLINE"), evaluated against three reserve setups written
// here on grids turned as the project (25 degrees), 0 and -60 degrees. "VKGRADE.PRN" is decoded
// by its columns and checked against a count made here: every sub-cell centre of the setup's grid
// tested against the squares with a point-in-polygon test of the test's own, islands (squares
// inside a square of the same bench) taking out the blocks whose centres they hold, and the
// indicator's mined rectangle left out; on the grid of the project the ring of an island on block
// edges also gives shoelace area x bench height x density and the grade at its centre. The report
// window's font follows the number of grades; forty calculations run in one session. A grade
// model with a NaN block is named in a box, and no report is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "polygon.h"
#include "tilkrun.h"

namespace {

using namespace tilkrun;

constexpr double kX0 = 451200, kY0 = 6723400;
constexpr int kTestMap = 12;  // "Pit design test"
constexpr int kBenches = 20;
constexpr double kDZ = 15, kZ0 = 1100, kPi = 3.14159265358979323846;

struct Pt {
  double x, y;  // map coordinates: world less the project origin
};

// A reserve setup: grid origin (map coordinates), angle of the column axis, blocks of 30 m with
// 2 x 2 sub-cells; rock 1 (density 2.5) in the western half of the columns, 2 (density 2.0) in
// the eastern, 0 in the first two columns and rows; grade CU = 0.1 x the block column, the other
// grades 0.5; the indicator marks the sub-cells with centres in u 1035..1080, v 375..465 as mined.
struct ReserveSetup {
  int n;
  Pt origin;
  double degrees;
  int ncol, nrow, ngrade;

  double c() const { return std::cos(degrees * kPi / 180); }
  double s() const { return std::sin(degrees * kPi / 180); }
  Pt toMap(double u, double v) const { return {origin.x + c() * u - s() * v, origin.y + s() * u + c() * v}; }
  int rock(int col, int row) const { return col <= 2 && row <= 2 ? 0 : col <= ncol / 2 ? 1 : 2; }
  static double density(int rock) { return rock == 1 ? 2.5 : 2.0; }
  static bool mined(double u, double v) { return u > 1035 && u < 1080 && v > 375 && v < 465; }
  std::string stem() const { return "S" + std::to_string(n); }

  void write(const fs::path& d) const {
    char buf[300];
    std::string t = "Reserve setup " + std::to_string(n) + "\r\n";
    std::snprintf(buf, sizeof buf, "%5d%5d%5d%5d%5d\r\n", ncol, nrow, kBenches, 2, 2);
    t += buf;
    t += "1100.0 1400.0 15.0\r\n";
    const Pt p2 = toMap(0, 30.0 * nrow), p3 = toMap(30.0 * ncol, 0);
    std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f %.4f %.4f %.4f\r\n", origin.x + kX0, origin.y + kY0, p2.x + kX0,
                  p2.y + kY0, p3.x + kX0, p3.y + kY0);
    t += buf;
    t += "1000\r\n" + std::to_string(ngrade) + "\r\n" + stem() + "TOPO.DAT\r\n" + stem() + "ROCK.DAT\r\n";
    for (int g = 1; g <= ngrade; ++g) t += stem() + "G" + std::to_string(g) + ".DAT\r\n " + (g == 1 ? "CU" : "G" + std::to_string(g)) + "\r\n2\r\n";
    t += "2\r\n1\r\n1\r\n Ore             1\r\n0.0\r\n1, 2.5, 1\r\n2, 2.0, 1\r\n0\r\n0\r\n0\r\n0\r\nPlayback survey\r\n";
    writeFile(d / ("JQGRDRP" + std::to_string(n) + ".DAT"), t);

    auto put = [](std::string& b, float v) {
      std::uint32_t u;
      std::memcpy(&u, &v, 4);
      for (int k = 0; k < 4; ++k) b += char((u >> (8 * k)) & 0xFF);
    };
    std::string topo;
    for (int r = 0; r < 2 * nrow; ++r)
      for (int c = 0; c < 2 * ncol; ++c) put(topo, 300.0f);  // above the top bench everywhere
    writeFile(d / (stem() + "TOPO.DAT"), topo);
    std::map<std::string, std::string> models;
    for (int b = 1; b <= kBenches; ++b)
      for (int row = 1; row <= nrow; ++row)
        for (int col = 1; col <= ncol; ++col) {
          put(models["ROCK"], float(rock(col, row)));
          for (int g = 1; g <= ngrade; ++g) put(models["G" + std::to_string(g)], g == 1 ? 0.1f * float(col) : 0.5f);
        }
    for (const auto& [name, bytes] : models) writeFile(d / (stem() + name + ".DAT"), bytes);
    // The indicator: a set bit (not mined) for every sub-cell but the mined rectangle's.
    std::string ind;
    for (int b = 1; b <= kBenches; ++b)
      for (int row = 1; row <= nrow; ++row)
        for (int col = 1; col <= ncol; ++col) {
          std::uint32_t w = 0;
          for (int j = 1; j <= 2; ++j)
            for (int k = 1; k <= 2; ++k)
              if (!mined(30.0 * (col - 1) + 15.0 * j - 7.5, 30.0 * (row - 1) + 15.0 * k - 7.5)) w |= 1u << ((j - 1) * 2 + (k - 1));
          for (int k = 0; k < 4; ++k) ind += char((w >> (8 * k)) & 0xFF);
        }
    writeFile(d / (stem() + "ROCKOPDMINED"), ind);
  }
};

struct Contour {
  int bench;
  std::vector<Pt> pts;
  bool hole = false;
};

// Tonnage (thousands) and CU sum per bench by the count.
struct Sums {
  std::vector<double> tons = std::vector<double>(kBenches + 1, 0.0), cu = std::vector<double>(kBenches + 1, 0.0);
};

Sums count(const ReserveSetup& s, const std::vector<Contour>& contours) {
  Sums out;
  for (int b = 1; b <= kBenches; ++b)
    for (int row = 1; row <= s.nrow; ++row)
      for (int col = 1; col <= s.ncol; ++col) {
        const int rock = s.rock(col, row);
        if (rock == 0) continue;
        const Pt centre = s.toMap(30.0 * col - 15, 30.0 * row - 15);
        bool holed = false;
        for (const Contour& c : contours) holed = holed || (c.bench == b && c.hole && vt_test::insidePolygon(c.pts, centre));
        if (holed) continue;
        for (int j = 1; j <= 2; ++j)
          for (int k = 1; k <= 2; ++k) {
            const double u = 30.0 * (col - 1) + 15.0 * j - 7.5, v = 30.0 * (row - 1) + 15.0 * k - 7.5;
            if (ReserveSetup::mined(u, v)) continue;
            bool in = false;
            for (const Contour& c : contours) in = in || (c.bench == b && !c.hole && vt_test::insidePolygon(c.pts, s.toMap(u, v)));
            if (!in) continue;
            const double t = 225 * kDZ * ReserveSetup::density(rock) / 1000;
            out.tons[std::size_t(b)] += t;
            out.cu[std::size_t(b)] += t * 0.1 * col;
          }
      }
  return out;
}

// The report's "Ore" line of each bench: tonnage and CU average (bench -> value).
struct Report {
  std::map<int, std::pair<double, double>> ore;
  std::pair<double, double> all{-1, -1};
};

Report decode(const std::string& text) {
  Report r;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() < 63 || l.substr(14, 16) != "Ore             ") continue;
    std::string t = l.substr(31, 15);
    std::erase(t, ',');
    const std::pair<double, double> v{std::stod(t), std::stod(l.substr(47, 7))};
    if (l.substr(0, 9) == "      ALL") r.all = v;
    else r.ore[int(std::lround((std::stod(l.substr(0, 9)) - kZ0) / kDZ)) + 1] = v;
  }
  return r;
}

// Clicks on an edge of every reserve square (by a pick line for the first) and on "TOPOLINE".
const char* kPicks =
    "click 1020 420 2\nclick 1045 420 2\n"
    "click 1050 570\nclick 1080 570\nclick 630 30\nclick 780 60\nclick 1080 150\nclick 1110 150\nclick 1125 150\n"
    "click 420 45\nclick 480 45\nclick 150 450\nclick 180 450\nclick 975 845\n";

TEST(TilkReserve, ReservesOfTheTestSquaresAgreeWithACountOnThreeGrids) {
  const fs::path d = demoFolder();
  patchAnswers(d / "PITDIG.ANS", {{80, kTestMap}});
  const ReserveSetup setups[] = {
      {1, {0, 0}, -25, 40, 30, 2},
      {2, {0, -510}, 0, 49, 45, 4},
      {3, {-800, 400}, -60, 70, 75, 2},
  };
  for (const ReserveSetup& s : setups) s.write(d);

  // The squares of the map, from its pair: the bench of each name, and the islands.
  std::vector<Contour> contours;
  for (const Trace& t : liveTraces(d, "VK6X0012")) {
    const std::string name = t.name.substr(0, t.name.find_last_not_of(' ') + 1);
    if (t.pts.size() != 5 || name == "TOPOLINE") continue;
    const double z = std::stod(name);
    Contour c{int(std::floor((z + 0.01 - kZ0) / kDZ)) + 1, {}};
    for (std::size_t i = 0; i + 1 < t.pts.size(); ++i) c.pts.push_back({t.pts[i].first - kX0, t.pts[i].second - kY0});
    contours.push_back(c);
  }
  // The reserve squares of the demo (their boxes on the project's grid); they alone are picked.
  const double boxes[][4] = {{1035, 375, 1125, 465}, {1050, 510, 1170, 630}, {1080, 540, 1140, 600},
                             {630, 0, 720, 60},      {690, 30, 780, 90},     {1080, 90, 1200, 210},
                             {1110, 120, 1170, 180}, {1125, 135, 1155, 165}, {420, 0, 600, 90},
                             {480, 30, 540, 60},     {150, 405, 240, 495},   {180, 420, 210, 480}};
  std::vector<Contour> picked;
  const double r = 25 * kPi / 180;
  for (const auto& b : boxes)
    for (const Contour& c : contours) {
      double u0 = 1e30, v0 = 1e30, u1 = -1e30, v1 = -1e30;
      for (const Pt& p : c.pts) {
        const double u = p.x * std::cos(r) - p.y * std::sin(r), v = p.x * std::sin(r) + p.y * std::cos(r);
        u0 = std::min(u0, u), v0 = std::min(v0, v), u1 = std::max(u1, u), v1 = std::max(v1, v);
      }
      if (std::fabs(u0 - b[0]) + std::fabs(v0 - b[1]) + std::fabs(u1 - b[2]) + std::fabs(v1 - b[3]) < 1e-2)
        picked.push_back(c);
    }
  ASSERT_EQ(picked.size(), std::size(boxes));
  for (Contour& c : picked)
    for (const Contour& o : picked) {
      bool all = &o != &c && o.bench == c.bench;
      for (const Pt& p : c.pts) all = all && vt_test::insidePolygon(o.pts, p);
      c.hole = c.hole || all;
    }
  int holes = 0;
  for (const Contour& c : picked) holes += c.hole;
  ASSERT_EQ(holes, 5) << "three islands and the two inner nested squares";

  for (const ReserveSetup& s : setups) {
    SCOPED_TRACE("setup " + std::to_string(s.n));
    std::string play = "idle\nmenu 40039\nradio 20032 " + std::to_string(8016 + s.n) + "\npush 20032 1\n";
    play += std::string("menu 40052\n") + kPicks + "key F1\nclosechild\n";
    const int runs = s.n == 3 ? 40 : 0;  // forty more calculations in the same session
    for (int i = 0; i < runs; ++i) play += "menu 40052\nclick 1050 570\nkey F1\nclosechild\n";
    play += "idle\nmenu 40032\n";
    const TilkRun r = tilk(d, play, {"FL=DOPITS"});
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(r.hasStart("box ")) << "no box: TOPOLINE is left out, every file opens";
    const std::string font = s.ngrade > 3 ? " | 8 pt" : " | 12 pt";
    int windows = 0;
    for (const auto& l : r.log) windows += l.rfind("viewer open", 0) == 0 && l.find("Reserve Calculation Summary (Velkrin)" + font) != std::string::npos;
    EXPECT_EQ(windows, 1 + runs);

    // The last report: the forty later runs hold the ring of the island on bench 6 only.
    const Report rep = decode(readFile(d / "VKGRADE.PRN"));
    std::vector<Contour> last = picked;
    if (runs > 0) {
      last.clear();
      for (const Contour& c : picked)
        if (c.bench == 6 && !c.hole) last.push_back(c);
      ASSERT_EQ(last.size(), 1u);
      last[0].hole = false;
    }
    const Sums want = count(s, runs > 0 ? last : picked);
    double total = 0, cu = 0;
    for (int b = 1; b <= kBenches; ++b) {
      SCOPED_TRACE(b);
      const double t = want.tons[std::size_t(b)];
      total += t;
      cu += want.cu[std::size_t(b)];
      const auto it = rep.ore.find(b);
      if (t == 0) {
        EXPECT_TRUE(it == rep.ore.end());
        continue;
      }
      ASSERT_TRUE(it != rep.ore.end());
      EXPECT_NEAR(it->second.first, t, 0.051);
      EXPECT_NEAR(it->second.second, want.cu[std::size_t(b)] / t, 0.0051);
    }
    EXPECT_NEAR(rep.all.first, total, 0.051 * 8);
    EXPECT_NEAR(rep.all.second, cu / total, 0.0051);
    if (s.n == 1) {
      // The ring of the island on block edges, columns 36 to 39 of the project's grid: shoelace
      // area (120 x 120 less 60 x 60) x 15 x density 2.0, and CU at the ring's centre, column 37.5.
      ASSERT_TRUE(rep.ore.count(6));
      EXPECT_NEAR(rep.ore.at(6).first, (120.0 * 120 - 60 * 60) * 15 * 2.0 / 1000, 0.051);
      EXPECT_NEAR(rep.ore.at(6).second, 3.75, 0.0051);
      // The island just below 1145 is left out of bench 4 with its blocks.
      ASSERT_TRUE(rep.ore.count(4));
      EXPECT_NEAR(rep.ore.at(4).first, (90.0 * 90 - 30 * 60) * 15 * 2.5 / 1000, 0.051);
    }
  }
}

// A planner's export with a hole: one grade value of a setup on the project's grid is NaN. The
// calculation names the file and the block before anything is shown, and writes no report.
TEST(TilkReserve, AModelWithAHoleIsNamedAndWritesNoReport) {
  const fs::path d = demoFolder();
  patchAnswers(d / "PITDIG.ANS", {{80, kTestMap}});
  const ReserveSetup s{4, {0, 0}, -25, 40, 30, 2};
  s.write(d);
  // Block column 37, row 15 of bench 6 (the ring of the island there).
  std::string g1 = readFile(d / "S4G1.DAT");
  const float nan = std::nanf("");
  std::memcpy(&g1[4 * std::size_t((6 - 1) * s.nrow * s.ncol + (15 - 1) * s.ncol + (37 - 1))], &nan, 4);
  writeFile(d / "S4G1.DAT", g1);
  const std::string play = std::string("idle\nmenu 40039\nradio 20032 8020\npush 20032 1\nmenu 40052\n") + kPicks +
                           "key F1\nidle\nmenu 40032\n";
  const TilkRun r = tilk(d, play, {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> boxes;
  for (const auto& l : r.log)
    if (l.rfind("box ", 0) == 0) boxes.push_back(l.substr(0, l.rfind(" | ")));
  EXPECT_EQ(boxes, std::vector<std::string>{"box TILK: OPENTOPO Error | ERROR: S4G1.DAT holds a value that is not a "
                                            "finite number\\nat block column 37, row 15, bench 6."});
  EXPECT_FALSE(r.hasStart("viewer open"));
  EXPECT_FALSE(fs::exists(d / "VKGRADE.PRN"));
}

// A bench count that no project holds, as a value too long for the field before it leaves it
// (the blocks in Y written as 6099999999 in line 3 of the control file: 60 blocks and 99999999
// benches): the start names the file, the line and the field; the reserve, which sizes its sums
// by the bench count, runs on and refuses the setup whose benches then differ; the save is
// refused and the session's edits reach the backup of "Exit, do NOT Save".
TEST(TilkReserve, ABenchCountNoProjectHoldsIsNamedAndTheSessionGoesOn) {
  const fs::path d = demoFolder();
  patchAnswers(d / "PITDIG.ANS", {{80, kTestMap}});
  std::string pcf = readFile(d / "VK6X0000.PCF");
  const std::size_t line3 = pcf.find('\n', pcf.find('\n') + 1) + 1;
  ASSERT_EQ(pcf.substr(line3, pcf.find('\n', line3) - line3), "       80      60      20");
  pcf.replace(line3, 25, "       80      6099999999");
  writeFile(d / "VK6X0000.PCF", pcf);
  const std::string play = std::string("idle\nkey Ctrl+P\nclick 500 350\nclick 520 380\nkey End\nkey F1\n") +
                           "menu 40039\nradio 20032 8017\npush 20032 1\nmenu 40052\n" + kPicks +
                           "key F1\nidle\nmenu 40032\nidle\nanswer 1\nmenu 40030\n";
  const TilkRun r = tilk(d, play, {"FL=DOPITS"}, {}, 120);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("box *** Project Information Read Error *** | Velkrin could not use every count of the project "
                    "control file VK6X0000.PCF:\\n line 3, the number of benches, holds 99999999 (0 to 99999): 1 is used "
                    "instead | 1"));
  EXPECT_TRUE(r.hasStart("box TILK: OPENTOPO Error | OPNTOPO Error: Velkrin Bench parameters do not match"));
  EXPECT_FALSE(r.hasStart("viewer open"));
  EXPECT_TRUE(r.hasStart("box Map Not Saved | The map is not saved: the project control file VK6X0000.PCF holds at "
                         "line 3, the block counts, a count that no project holds"));
  EXPECT_TRUE(r.has("box Confirm EXIT | Please Confirm Exit Without Save! | 1"));
  EXPECT_EQ(readFile(d / "VK6X0000.PCF"), pcf);
  int backups = 0;
  for (const auto& e : fs::directory_iterator(d)) backups += e.path().filename().string().rfind("EXITNOSAVE_", 0) == 0;
  EXPECT_EQ(backups, 1);
}

}  // namespace
