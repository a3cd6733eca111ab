// TILK's dump volumes and the expansion on the dump design surface, run on the demo's "Dump design
// test" map in pit mode under playback, the contours picked by clicks and pick lines. The reports
// are decoded by their columns and checked against the geometry of the contours: a stepped
// pyramid over the flat dump surface of pair 1, whose bench volumes are the squares' shoelace
// areas times the bench height (exact on sub-cell edges, an inner square of the same bench
// counted once), and one square per bench over the conical hole of pair 2, whose volumes sum to
// pi R^2 H / 3 and whose benches, partly below the surface, count only what lies above it. The
// report window opens and is closed by the playback; a contour of pair 1 expanded on the dump
// design surface lies at the offset of the design angle A.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demogrid.h"
#include "tilkrun.h"

namespace {

using namespace tilkrun;
using namespace demogrid;

constexpr double kDZ = 15;

double shoelace(const std::vector<P>& p) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) a += p[i].u * p[i + 1].v - p[i + 1].u * p[i].v;
  return std::fabs(a) / 2;
}

// The number of the map titled `title` in the catalogue.
int mapNumber(const fs::path& d, const std::string& title) {
  const std::string maps = readFile(d / "VK6X0000.NMS");
  for (std::size_t at = 0; at + kMapRecl <= maps.size(); at += kMapRecl)
    if (maps.compare(at, title.size(), title) == 0 && maps[at + title.size()] == ' ') return int(at / kMapRecl) + 1;
  return 0;
}

std::string mapStem(int map) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "VK6X%04d", map);
  return stem;
}

// "VKVOLUME.PRN" decoded by its columns: the dump's name, the bench rows (toe, thousands of cubic
// metres) and the total.
struct Report {
  std::string dump;
  std::vector<std::pair<double, double>> rows;
  double total = -1;
  bool wellFormed = false;
};

Report readReport(const fs::path& file) {
  std::vector<std::string> lines;
  std::string text = readFile(file), line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  Report r;
  if (lines.size() < 6 || lines[0].rfind(" Dump Setup: ", 0) != 0 || lines[2] != " Bench Toe   Volume (K-Cu-Mtrs)" ||
      !lines[1].empty() || !lines[3].empty() || !lines[lines.size() - 2].empty())
    return r;
  r.dump = lines[0].substr(13);
  while (!r.dump.empty() && r.dump.back() == ' ') r.dump.pop_back();
  for (std::size_t i = 4; i + 2 < lines.size(); ++i) {
    if (lines[i].size() != 25) return r;
    r.rows.push_back({std::stod(lines[i].substr(0, 10)), std::stod(lines[i].substr(10, 15))});
  }
  const std::string& last = lines.back();
  if (last.size() != 25 || last.substr(0, 10) != "     TOTAL") return r;
  r.total = std::stod(last.substr(10, 15));
  r.wellFormed = true;
  return r;
}

// The report window opened after the busy cursor, closed by the playback, then the arrow.
void expectReportWindow(const TilkRun& r) {
  const std::size_t busy = r.find("cursor busy");
  const std::size_t open = r.find("viewer open ", busy);
  ASSERT_LT(open, r.log.size());
  const std::string handle = r.log[open].substr(12, r.log[open].find(' ', 12) - 12);
  EXPECT_EQ(r.log[open], "viewer open " + handle + " | Dump Volume Summary (Velkrin)");
  const std::size_t close = r.find("viewer close " + handle, open);
  ASSERT_LT(close, r.log.size());
  EXPECT_LT(r.find("cursor arrow", close), r.log.size());
}

// Pair 1 (flat at 1100): two squares picked by clicks; the stepped pyramid picked by a line of two
// right clicks, then F1; then the 1100 square expanded one bench up on the dump design surface.
TEST(TilkDumps, PyramidVolumesByBenchAndExpansionOnTheDumpSurface) {
  const fs::path d = demoFolder();
  const int map = mapNumber(d, "Dump design test");
  ASSERT_GT(map, 0);
  patchAnswers(d / "PITDIG.ANS", {{80, map}});
  const auto before = liveTraces(d, mapStem(map));

  // Clicks: near the 1130 square's west side (the 1115 square's next to it), NEWPICK moves to
  // the 1115 square, a click on the inner 1115 square keeps it and F1 runs: bench 1115 counts
  // the outer square alone, and nothing else is counted.
  const TilkRun clicks = tilk(d, "idle\nmenu 40056\nclick 80 450\nmenu 40120\nclick 239 450\nkey F1\nidle\nclosechild\n"
                                 "menu 40032\n",
                              {"FL=DOPITS"});
  ASSERT_EQ(clicks.status, 0);
  expectReportWindow(clicks);
  const Report picked = readReport(d / "VKVOLUME.PRN");
  ASSERT_TRUE(picked.wellFormed);
  ASSERT_EQ(picked.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(picked.rows[0].first, 1115);
  EXPECT_NEAR(picked.rows[0].second, shoelace(gridPoints(before[1])) * kDZ / 1000, 0.05);
  EXPECT_NEAR(picked.total, picked.rows[0].second, 0.05);

  const std::string shots = (d / "dump").string();
  const TilkRun r = tilk(d,
                         "idle\n"
                         // VOLUME: a pick line across the pyramid's west sides, then F1.
                         "menu 40056\nclick 0 450 2\nclick 180 450 2\nkey F1\nidle\n"
                         "shot " + shots + "-report.png\nclosechild\nidle\n"
                         // Expansion on the dump design surface, one bench up.
                         "menu 40007\nfield 20029 8023 1\nradio 20029 8022\npush 20029 1\n"
                         "menu 40006\nclick 30 350\nkey F1\nidle\nshot " + shots + "-expanded.png\n"
                         "menu 40032\n",
                         {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("status 1 | VOLUME: Click one or more Dump Contours to Evaluate. Right Click=Multiple Picks Along Line"));
  expectReportWindow(r);

  // The pyramid: the first four traces of the map, the inner 1115 square inside the other.
  ASSERT_GE(before.size(), 4u);
  struct Bench {
    double toe, area;
  };
  std::vector<Bench> benches;
  for (std::size_t i = 0; i < 4; ++i) {
    const double toe = std::stod(before[i].name), area = shoelace(gridPoints(before[i]));
    auto b = std::find_if(benches.begin(), benches.end(), [&](const Bench& x) { return x.toe == toe; });
    if (b == benches.end())
      benches.push_back({toe, area});
    else
      b->area = std::max(b->area, area);  // the inner square adds nothing
  }
  std::sort(benches.begin(), benches.end(), [](const Bench& a, const Bench& b) { return a.toe < b.toe; });
  ASSERT_EQ(benches.size(), 3u);
  const Report rep = readReport(d / "VKVOLUME.PRN");
  ASSERT_TRUE(rep.wellFormed);
  EXPECT_EQ(rep.dump, "North waste dump");
  ASSERT_EQ(rep.rows.size(), benches.size());
  double total = 0;
  for (std::size_t i = 0; i < benches.size(); ++i) {
    SCOPED_TRACE(benches[i].toe);
    EXPECT_DOUBLE_EQ(rep.rows[i].first, benches[i].toe);
    EXPECT_NEAR(rep.rows[i].second, benches[i].area * kDZ / 1000, 0.05);
    total += benches[i].area * kDZ / 1000;
  }
  EXPECT_NEAR(rep.total, total, 0.05);

  // The expansion on the flat dump surface runs at the pair's angle A = 37 degrees.
  EXPECT_TRUE(r.has("status 1 | EXPAND-UP: Slope= North waste dump  [Number expansions=1]   (No Road)"));
  const auto after = liveTraces(d, mapStem(map));
  ASSERT_EQ(after.size(), before.size() + 1);
  const Trace& up = after.back();
  EXPECT_EQ(up.name.substr(0, 5), "1115.");
  const double run = kDZ / std::tan(37 * kPi / 180);
  const std::vector<P> source = gridPoints(before[0]), pts = gridPoints(up);
  ASSERT_GE(pts.size(), 9u);
  for (const P& p : pts) EXPECT_NEAR(polyDist(p, source), run, 0.001 * run) << p.u << " " << p.v;
}

// The fill of a cone-shaped hole, surface s(r) = 1100 + H r / R up to 1400 at R, in the bench
// from z0 to z1: everything above the surface up to z1, not below z0.
double coneSlice(double z0, double z1, double R, double H) {
  const double k = H / R, r0 = std::min((z0 - 1100) / k, R), r1 = std::min((z1 - 1100) / k, R);
  return kPi * r0 * r0 * (z1 - z0) +
         2 * kPi * ((z1 - 1100) * (r1 * r1 - r0 * r0) / 2 - k * (r1 * r1 * r1 - r0 * r0 * r0) / 3);
}

// Pair 2, chosen in its dialog: the squares over the cone picked by a right and a left click.
TEST(TilkDumps, ConeVolumeAgainstItsGeometry) {
  const fs::path d = demoFolder();
  const int map = mapNumber(d, "Dump design test");
  ASSERT_GT(map, 0);
  patchAnswers(d / "PITDIG.ANS", {{80, map}});
  const TilkRun r = tilk(d,
                         "idle\n"
                         "menu 40053\nradio 20031 8018\npush 20031 1\n"
                         "menu 40056\nclick 1000 450 2\nclick 1199 450\nkey F1\nidle\nclosechild\nidle\n"
                         "menu 40032\n",
                         {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  expectReportWindow(r);
  const Report rep = readReport(d / "VKVOLUME.PRN");
  ASSERT_TRUE(rep.wellFormed);
  EXPECT_EQ(rep.dump, "Backfill of the conical pit");
  constexpr double R = 400, H = 300;
  ASSERT_EQ(rep.rows.size(), std::size_t(H / kDZ));
  double sum = 0;
  for (std::size_t i = 0; i < rep.rows.size(); ++i) {
    const double z0 = 1100 + kDZ * double(i);
    SCOPED_TRACE(z0);
    EXPECT_DOUBLE_EQ(rep.rows[i].first, z0);
    // Sub-cells of 5 m against circles of radius 20 and more: each bench within 0.5 % or the
    // report's last decimal.
    const double slice = coneSlice(z0, z0 + kDZ, R, H) / 1000;
    EXPECT_NEAR(rep.rows[i].second, slice, std::max(0.005 * slice, 0.1));
    sum += rep.rows[i].second;
  }
  EXPECT_NEAR(sum, rep.total, 0.05 * double(rep.rows.size()));
  const double cone = kPi * R * R * H / 3;
  EXPECT_NEAR(rep.total * 1000, cone, 0.005 * cone);
}

}  // namespace
