// TILK's pit expansion run on the demo's "Pit design test" map under playback: the expansion
// parameters set in their dialog, a square expanded three benches up by a fixed angle (with the
// view panned away from it before the run), the counter-clockwise square three benches down by a
// uniform slope template, and the refusals (a trace not named by an elevation, a template whose
// top is off by a thousandth, an angle of 90). The new traces are decoded from the map's pair
// after Exit and Save and checked against the offset worked out by hand: every vertex of bench k
// lies k·d from the source square, d = 15 / tan 45° = 15 (within 0.001·d on the first bench and
// within the thinning band of 0.25 on later ones). A second run picks ramp roads on the map's
// ramp contours and checks the tongues, the walking ramp and the ramp lines the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "demogrid.h"
#include "pngread.h"
#include "tilkrun.h"

namespace {

using namespace tilkrun;
using namespace demogrid;

constexpr int kTestMap = 12;  // "Pit design test"

std::string name16(const std::string& s) { return s + std::string(16 - s.size(), ' '); }

float ansReal(const std::string& rec, std::size_t off) { return std::bit_cast<float>(le32(rec, off)); }

TEST(TilkPitDesign, ExpandsTheTestSquaresByAngleAndTemplateAndRefusesWhatItCannotBuild) {
  const fs::path d = demoFolder();
  patchAnswers(d / "PITDIG.ANS", {{80, kTestMap}});
  const std::size_t kDemoTraces = liveTraces(d, "VK6X0012").size();  // the map's traces in the demo
  const std::string shots = (d / "pit").string();
  const TilkRun r = tilk(d,
                         // Count 3, interval 15, angle 45 in the dialog.
                         "idle\nmenu 40007\nfield 20029 8011 3\nfield 20029 8024 15\nfield 20029 8025 45\n"
                         "push 20029 1\n"
                         // Pick the clockwise square, pan it off the screen, expand up.
                         "menu 40006\nclick 100 650\nkey Ctrl+Right\nidle\nkey F1\nkey Home\nidle\n"
                         "shot " + shots + "-up.png\n"
                         // A trace that is no elevation.
                         "menu 40006\nclick 975 845\nkey F1\n"
                         // Template 3 (top off by 0.001), then template 1 down on the other square.
                         "menu 40007\nfield 20029 8023 1\nradio 20029 8019\npush 20029 1\n"
                         "menu 40015\nclick 250 100\nkey F1\n"
                         "menu 40007\nradio 20029 8017\npush 20029 1\n"
                         "menu 40015\nclick 250 100\nkey F1\nidle\nshot " + shots + "-down.png\n"
                         // Cancel puts the count back; the close box keeps angle 90 and no template.
                         "menu 40007\nfield 20029 8011 5\npush 20029 2\n"
                         "menu 40007\nfield 20029 8025 90\nfield 20029 8023 0\npush 20029 9\n"
                         "menu 40006\nclick 100 650\nkey F1\n"
                         "menu 40032\n",
                         {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("status 1 | EXPAND-UP: Slope= 45.0  [Number expansions=3]   (No Road)"));
  // The template's title comes from the design sets found at session start.
  EXPECT_TRUE(r.has("status 1 | EXPAND-DOWN: Slope= Uniform slope template  [Number expansions=3]   (No Road)"));
  // The run shows the busy cursor, then the drawing area's own.
  const std::size_t busy = r.find("cursor busy");
  ASSERT_LT(busy, r.log.size());
  EXPECT_EQ(r.find("cursor cross", busy) < r.log.size(), true);
  EXPECT_TRUE(r.hasStart("box TILK: EXPAND Error |  Trace TOPOLINE is not named by an elevation."));
  const std::size_t zmax = r.find("box TILK: EXPAND Error | Maximum Template Elevation Does not match");
  ASSERT_LT(zmax, r.log.size());
  EXPECT_EQ(r.find("box TILK: EXPAND Error |  Could not open slope file.  Expansion Aborted", zmax), zmax + 2)
      << "after its beep";
  EXPECT_TRUE(r.hasStart("box TILK: EXPAND Error |  Slope angle must lie between 0 and 90 degrees."));

  const auto traces = liveTraces(d, "VK6X" + std::string("0012"));
  ASSERT_GE(traces.size(), kDemoTraces);
  const std::vector<P> cw = gridPoints(traces[0]), ccw = gridPoints(traces[1]);
  ASSERT_EQ(cw.size(), 5u);
  ASSERT_EQ(ccw.size(), 5u);
  struct Bench {
    const char* name;
    const std::vector<P>& source;
    double dist;
  } benches[] = {{"1175.", cw, 15}, {"1190.", cw, 30}, {"1205.", cw, 45},
                 {"1145.", ccw, 15}, {"1130.", ccw, 30}, {"1115.", ccw, 45}};
  ASSERT_EQ(traces.size(), kDemoTraces + std::size(benches)) << "one trace per bench, none for the refusals";
  for (std::size_t k = 0; k < std::size(benches); ++k) {
    const Trace& t = traces[kDemoTraces + k];
    EXPECT_EQ(t.name, name16(benches[k].name)) << k;
    const std::vector<P> pts = gridPoints(t);
    ASSERT_GE(pts.size(), 9u) << k;
    EXPECT_NEAR(pts.front().u, pts.back().u, 1e-3) << k;
    EXPECT_NEAR(pts.front().v, pts.back().v, 1e-3) << k;
    // The first bench offsets the square itself; later ones offset a thinned contour, whose
    // chords stray up to 0.25 from the arcs they replace.
    const double tol = benches[k].dist == 15 ? 0.001 * 15 : 0.25;
    for (const P& p : pts) EXPECT_NEAR(polyDist(p, benches[k].source), benches[k].dist, tol) << k;
  }

  const std::string ans = ansRecord(d, "PITDIG.ANS", 1);
  EXPECT_EQ(le32(ans, 1732), 3u) << "Cancel put the count back";
  EXPECT_EQ(ansReal(ans, 1744), 90.0f) << "the close box kept the angle";
  EXPECT_EQ(le32(ans, 1740), 0u) << "and read the template check";
  EXPECT_EQ(ansReal(ans, 1756), 15.0f);
}

}  // namespace

namespace {

using namespace tilkrun;

// The pit-design type field of every live trace of a pair, in directory order.
std::vector<std::string> traceTypes(const fs::path& d, const std::string& stem) {
  const std::string dir = readFile(d / (stem + ".TR1")), blk = readFile(d / (stem + ".TR2"));
  std::vector<std::string> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    if (dir.substr(e, 16) == std::string("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16)) continue;
    out.push_back(blk.substr((le32(dir, e + 48) - 1) * 16 + 32, 16));
  }
  return out;
}

double length(const std::vector<P>& line) {
  double l = 0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    l += std::hypot(line[i + 1].u - line[i].u, line[i + 1].v - line[i].v);
  return l;
}

// Index of the first point within tol of p; -1 when none.
int indexOf(const std::vector<P>& pts, P p, double tol = 0.01) {
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (std::hypot(pts[i].u - p.u, pts[i].v - p.v) < tol) return int(i);
  return -1;
}

constexpr std::uint32_t kRampPen = 0x00E6E6;  // the demo's ramp line pen

// Ramp roads picked on the demo's pit design test map and expanded one bench up (interval 15,
// angle 45, grade 10: d = 15, each ramp 150 long): three roads on the square with a side cut
// into thirds (its north side, its south side across the closing point, the middle third of
// its east side: each a tongue 150 out), a walking ramp from the dent of the second square, a
// road near the end of an open line (its walk runs off) and a pick on a repeated point.
TEST(TilkPitDesign, RampRoadsPickedAndBuiltUpTheBenchFaces) {
  const fs::path d = demoFolder();
  patchAnswers(d / "PITDIG.ANS", {{80, kTestMap}});
  const std::size_t demoTraces = liveTraces(d, "VK6X0012").size();
  const TilkRun r = tilk(d,
                         "idle\nshot before.png\n"
                         // Road expansion on; the square and road 1, a click off it, roads 2 and 3,
                         // a fourth.
                         "menu 40054\nmenu 40006\nclick 905 660\nclick 905 555\nclick 905 450\nclick 1010 555\n"
                         "click 905 452\nkey F1\nidle\n"
                         // The dented square, road 1 on the dent's first segment.
                         "menu 40006\nclick 890 345\nkey F1\nidle\nshot ramps.png\n"
                         // The open line, road 1 next to its end segment.
                         "menu 40006\nclick 1060 305\nkey F1\n"
                         // The repeated point: its segment of no length is never the one picked.
                         "menu 40006\nclick 1080 800\nkey Esc\nkey F1\n"
                         "menu 40032\n",
                         {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  const std::string head = "status 1 | EXPAND-UP: Slope= 45.0  [Number expansions=1]   Road ";
  EXPECT_TRUE(r.has(head + "1 10.0%  Width= 210.0[Add Ramp Lines]"));
  const std::size_t off = r.find("box TILK: EXPAND Error | Multiple Road Picks must be on original trace chosen");
  const std::size_t road2 = r.find(head + "2 10.0%  Width= 210.0[Add Ramp Lines]");
  const std::size_t road3 = r.find(head + "3 10.0%  Width=  70.0[Add Ramp Lines]");
  const std::size_t fourth = r.find("box TILK: EXPAND Warning | Three Road Segments is the maximum");
  EXPECT_LT(off, road2);
  EXPECT_LT(road2, road3);
  EXPECT_LT(road3, fourth);
  ASSERT_LT(fourth, r.log.size());
  EXPECT_EQ(r.log[off - 1], "beep");
  EXPECT_EQ(r.log[fourth - 1], "beep");
  EXPECT_TRUE(r.has(head + "1 10.0%  Width=  22.4[Add Ramp Lines]"));
  EXPECT_TRUE(r.hasStart("box TILK Warning | EXPAND stopped at bench 1: road 1 cannot be built, its ramp runs off the "
                         "end of the contour.\\n0 of 1 benches built."));
  EXPECT_TRUE(r.has(head + "1 10.0%  Width=  80.0[Add Ramp Lines]"));
  EXPECT_TRUE(r.has("status 1 | EXPAND: Last EXPANSION Cancelled.  Choose another or FINISH"));

  // The ramp lines are drawn in their pen.
  const vt_test::Picture before = vt_test::readPng(d / "before.png"), after = vt_test::readPng(d / "ramps.png");
  ASSERT_TRUE(before.ok() && after.ok());
  EXPECT_GT(after.count(kRampPen) - before.count(kRampPen), 300);

  // The new traces of the working pair: per expansion its contour, then its ramp lines, lower
  // bench first, each from its lower end; nothing for the road that could not be built.
  const auto traces = liveTraces(d, "TILK");
  const auto types = traceTypes(d, "TILK");
  ASSERT_EQ(types.size(), traces.size());
  ASSERT_EQ(traces.size(), demoTraces + 10);
  const std::size_t first = traces.size() - 10;
  const std::string ramp = name16("RAMP");
  for (std::size_t i = first; i < traces.size(); ++i)
    EXPECT_EQ(types[i] == ramp, i != first && i != first + 7) << i - first;
  EXPECT_EQ(traces[first].name, name16("1175."));
  EXPECT_EQ(traces[first + 7].name, name16("1190."));

  // The square's roads: each moved 150 out from its side, a segment of the new contour, with
  // its two ramp lines 150 long from the road's ends.
  const std::vector<P> bench = gridPoints(traces[first]);
  struct Road {
    P a, b, out;  // the road's ends and the tongue's direction
  } roads[] = {{{800, 660}, {1010, 660}, {0, 1}},
               {{1010, 450}, {800, 450}, {0, -1}},
               {{1010, 590}, {1010, 520}, {1, 0}}};
  std::size_t line = first + 1;
  for (const Road& road : roads) {
    SCOPED_TRACE(testing::Message() << road.a.u << "," << road.a.v);
    const P ta{road.a.u + 150 * road.out.u, road.a.v + 150 * road.out.v};
    const P tb{road.b.u + 150 * road.out.u, road.b.v + 150 * road.out.v};
    const int at = indexOf(bench, ta);
    ASSERT_GE(at, 0);
    EXPECT_EQ(indexOf(bench, tb), at + 1);
    for (const auto& [from, to] : {std::pair{road.a, ta}, std::pair{road.b, tb}}) {
      EXPECT_EQ(traces[line].name, name16("1160"));
      const std::vector<P> pts = gridPoints(traces[line++]);
      ASSERT_EQ(pts.size(), 2u);
      EXPECT_LT(std::hypot(pts[0].u - from.u, pts[0].v - from.v), 0.01);
      EXPECT_LT(std::hypot(pts[1].u - to.u, pts[1].v - to.v), 0.01);
    }
  }

  // The walking ramp starts at the road's ends, (900, 340) and (880, 350), climbs 150 at its
  // grade along the faces and ends on the new bench: edge A on the new contour, d out from the
  // dented square, edge B the road's width beyond; the two ends are the new contour's road.
  const std::vector<P> dented = gridPoints(traces[6]);
  const std::vector<P> walked = gridPoints(traces[first + 7]);
  const std::vector<P> la = gridPoints(traces[first + 8]), lb = gridPoints(traces[first + 9]);
  const double w = std::hypot(20, 10);
  EXPECT_EQ(traces[first + 8].name, name16("1175"));
  ASSERT_GE(la.size(), 3u);
  EXPECT_LT(std::hypot(la.front().u - 900, la.front().v - 340), 0.01);
  EXPECT_LT(std::hypot(lb.front().u - 880, lb.front().v - 350), 0.01);
  EXPECT_NEAR(length(la), 150, 0.03 * 150);
  EXPECT_NEAR(polyDist(la.back(), dented), 15, 0.05);
  EXPECT_NEAR(polyDist(lb.back(), dented), 15 + w, 0.05);
  EXPECT_NEAR(std::hypot(lb.back().u - la.back().u, lb.back().v - la.back().v), w, 0.01);
  const int end = indexOf(walked, lb.back());
  ASSERT_GE(end, 0);
  EXPECT_EQ(indexOf(walked, la.back()), end + 1);
}

}  // namespace

namespace {

using namespace tilkrun;
using namespace demogrid;

// Segments i and j of a line cross (j after i, not its neighbour; a closed line's first and
// last segments are neighbours).
bool crossesItself(const std::vector<P>& l) {
  const auto cross = [](P o, P a, P b) { return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u); };
  const std::size_t m = l.size() - 1;
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = i + 2; j < m; ++j) {
      if (i == 0 && j == m - 1) continue;
      const double d1 = cross(l[j], l[j + 1], l[i]), d2 = cross(l[j], l[j + 1], l[i + 1]);
      const double d3 = cross(l[i], l[i + 1], l[j]), d4 = cross(l[i], l[i + 1], l[j + 1]);
      if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    }
  return false;
}

// The demo's two test squares taken inwards two benches with densifying at 2 (shorter than
// the run of 15), as a planner tries it: the clockwise one down, the counter-clockwise one up.
// Every vertex of every bench lies at the run from the bench below it and no bench crosses
// itself; the picture shows the four benches inside their squares.
TEST(TilkPitDesign, DensifiedSquaresShrinkOntoTheirOffsetCurves) {
  const fs::path d = demoFolder();
  patchAnswers(d / "PITDIG.ANS", {{80, kTestMap}});
  const std::size_t demoTraces = liveTraces(d, "VK6X0012").size();
  const TilkRun r = tilk(d,
                         "idle\nmenu 40007\nfield 20029 8011 2\nfield 20029 8024 15\nfield 20029 8025 45\n"
                         "field 20029 8031 1\nfield 20029 8030 2\npush 20029 1\n"
                         "menu 40015\nclick 100 650\nkey F1\n"
                         "menu 40006\nclick 250 100\nkey F1\nidle\nshot densified.png\n"
                         "menu 40032\n",
                         {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("box ")) << r.startingWith("box ");
  const auto traces = liveTraces(d, "VK6X0012");
  ASSERT_EQ(traces.size(), demoTraces + 4);
  for (std::size_t square = 0; square < 2; ++square) {
    std::vector<P> below = gridPoints(traces[square]);
    for (std::size_t b = 0; b < 2; ++b) {
      SCOPED_TRACE(testing::Message() << "square " << square << ", bench " << b + 1);
      const Trace& t = traces[demoTraces + 2 * square + b];
      EXPECT_EQ(t.name, name16(square == 0 ? (b == 0 ? "1145." : "1130.") : (b == 0 ? "1175." : "1190.")));
      const std::vector<P> pts = gridPoints(t);
      ASSERT_GE(pts.size(), 5u);
      double worst = 0;
      for (const P& p : pts) worst = std::max(worst, std::fabs(polyDist(p, below) - 15));
      EXPECT_LT(worst, 0.01);
      EXPECT_FALSE(crossesItself(pts));
      below = pts;
    }
  }
}

}  // namespace
