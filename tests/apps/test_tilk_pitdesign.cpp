// TILK's pit expansion run on the demo's "Pit design test" map under playback: the expansion
// parameters set in their dialog, a square expanded three benches up by a fixed angle (with the
// view panned away from it before the run), the counter-clockwise square three benches down by a
// uniform slope template, and the refusals (a trace not named by an elevation, a template whose
// top is off by a thousandth, an angle of 90). The new traces are decoded from the map's pair
// after Exit and Save and checked against the offset worked out by hand: every vertex of bench k
// lies k·d from the source square, d = 15 / tan 45° = 15 (within 0.001·d on the first bench and
// within the thinning band of 0.25 on later ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "tilkrun.h"

namespace {

using namespace tilkrun;

constexpr int kTestMap = 12;  // "Pit design test"

using P = GridPoint;

std::vector<P> gridPoints(const Trace& t) {
  std::vector<P> out;
  for (const auto& w : t.pts) out.push_back(demoGrid(w));
  return out;
}

double segDist(P p, P a, P b) {
  const double ux = b.u - a.u, uy = b.v - a.v, l2 = ux * ux + uy * uy;
  double t = l2 > 0 ? ((p.u - a.u) * ux + (p.v - a.v) * uy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.u - a.u - t * ux, p.v - a.v - t * uy);
}

double polyDist(P p, const std::vector<P>& line) {
  double d = 1e30;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) d = std::min(d, segDist(p, line[i], line[i + 1]));
  return d;
}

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
