// Ramp helpers: vertex indices round a closed contour and along an open one, and the point where
// a sloped segment meets a road at its grade (worked by hand for each case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pitdesign/expandtrace.h"
#include "pitdesign/ramp.h"
#include "tests/pitdesign/pitfixture.h"

namespace {

using pitdesign::Point3;

TEST(WrapIndex, WrapsRoundClosedContoursAndClampsOpenOnes) {
  struct Case {
    int n;
    bool closed;
    int i, want, status;
  } cases[] = {
      {5, true, 1, 5, 0},   {5, true, 3, 3, 0},   {5, true, 5, 5, 0},  {5, true, 0, 4, 0},
      {5, true, -3, 5, 0},  {5, true, 6, 2, 0},   {5, true, 10, 2, 0}, {5, true, 13, 5, 0},
      {5, false, 1, 1, 0},  {5, false, 5, 5, 0},  {5, false, 0, 1, -1}, {5, false, -7, 1, -1},
      {5, false, 6, 5, -1},
  };
  for (const Case& c : cases) {
    int status = 99;
    EXPECT_EQ(pitdesign::WrapIndex(c.n, c.closed, c.i, status), c.want) << c.n << " " << c.closed << " " << c.i;
    EXPECT_EQ(status, c.status) << c.i;
  }
}

TEST(GradeCrossing, FindsWhereTheFaceMeetsTheRoad) {
  struct Case {
    const char* what;
    Point3 a, b, ref;
    float grade;
    float wantX, tolX;
  } cases[] = {
      // Face z = x, road 2 + x / 2: they meet at x = 4 (E = 0.4).
      {"rising face", {0, 0, 0}, {10, 0, 10}, {0, 0, 2}, 50, 4, 0.03f},
      // Face z = x / 2, road 4 + x / 4: x = 16, beyond the segment's end (E = 1.6).
      {"beyond E = 1", {0, 0, 0}, {10, 0, 5}, {0, 0, 4}, 25, 16, 0.05f},
      // Falling face z = 10 - x, the grade negated: road 6 - x / 2 meets it at x = 8.
      {"falling face", {0, 0, 10}, {10, 0, 0}, {0, 0, 6}, 50, 8, 0.03f},
      // Face z = x / 2, road 20 + x / 4 (x = 80, E = 8): not met within E <= 2; the last point
      // evaluated is E = 2.0 + 0.1 + 0.01 + 0.001 after the four refinements (2.111).
      {"no crossing", {0, 0, 0}, {10, 0, 5}, {0, 0, 20}, 25, 21.11f, 0.001f},
  };
  for (const Case& c : cases) {
    const Point3 p = pitdesign::GradeCrossing(c.a, c.b, c.ref, c.grade);
    EXPECT_NEAR(p.x, c.wantX, c.tolX) << c.what;
    EXPECT_EQ(p.y, 0.0f) << c.what;
    const float face = c.a.z + (p.x - c.a.x) / (c.b.x - c.a.x) * (c.b.z - c.a.z);
    EXPECT_NEAR(p.z, face, 0.011f) << c.what << ": on the face";
  }
}


using pittest::Points;
using pittest::Stored;
using pittest::storedTraces;

// Index of the first point equal (within tol) to (x, y); -1 when none.
int findPoint(const Stored& s, double x, double y, double tol = 0.01) {
  for (std::size_t i = 0; i < s.pts.size(); ++i)
    if (std::hypot(s.pts[i].first - x, s.pts[i].second - y) <= tol) return int(i);
  return -1;
}

class RoadExpandTest : public pittest::ExpandTest {
 protected:
  void road(int k, std::pair<float, float> a, std::pair<float, float> b, float grade) {
    auto& q = pitdesign::gExpandRequest;
    const std::size_t r = std::size_t(k);
    q.RoadX1[r] = a.first;
    q.RoadY1[r] = a.second;
    q.RoadX2[r] = b.first;
    q.RoadY2[r] = b.second;
    q.RoadWidth[r] = std::hypot(b.first - a.first, b.second - a.second);
    q.ReqGrade[r] = grade;
  }
  // densify > 0: the source densified at that interval (segments up to it stay as they are).
  int expand(int count, float interval, int roads, int rampOption, float densify = 0) {
    kit::record::takeLog();
    auto& q = pitdesign::gExpandRequest;
    q.ReqExpansions = count;
    q.ReqInterval = interval;
    q.ReqSlope = 45;
    options = {};
    options.RoadCount = roads;
    options.RampOption = rampOption;
    options.Densify = densify > 0 ? 1 : 0;
    options.DensifyInterval = densify;
    benchRoads.clear();
    options.DrawNew = [](int) {
      const auto& r = pitdesign::gExpandRequest;
      benchRoads.push_back({{r.RoadX1[1], r.RoadY1[1]}, {r.RoadX2[1], r.RoadY2[1]}});
    };
    return pitdesign::ExpandTrace(pitdesign::gExpandRequest, pitdesign::RecordContour(), options).result;
  }
  pitdesign::ExpandOptions options;
  // Road 1's segment for the next bench, as each new contour was written.
  struct Segment {
    std::pair<double, double> a, b;
  };
  static inline std::vector<Segment> benchRoads;
};

// A clockwise square whose west side is cut into thirds; the middle third is the road (W = 100,
// both ends straight vertices: a straight ramp). h = 15, g = 10: the tongue reaches 150 west of
// the road on each bench, and the new road segment is its far side.
const Points kThirds = {{0, 0}, {0, 100}, {0, 200}, {0, 300}, {300, 300}, {300, 0}, {0, 0}};

TEST_F(RoadExpandTest, StraightRampTongueAndRampLinesByRampOption) {
  struct Case {
    const char* what;
    float interval;
    int count, rampOption;
    int contours, ramps;
    int roads = 1;  // all on the middle third
  } cases[] = {
      {"up, ramp and pit lines", 15, 1, 1, 1, 2},
      {"down, ramp and pit lines", -15, 1, 1, 1, 2},
      {"three benches, ramp lines only", 15, 3, 2, 0, 6},
      {"three benches, no ramp lines", 15, 3, 0, 3, 0},
      // Both are built and both carried; the later one's records shape the contour, once.
      {"two roads on one segment", 15, 2, 1, 2, 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source("1160", kThirds);
    for (int k = 1; k <= c.roads; ++k) road(k, {0, 100}, {0, 200}, 10);
    ASSERT_EQ(expand(c.count, c.interval, c.roads, c.rampOption), pitdesign::kExpandDone);
    const auto traces = storedTraces();
    std::vector<Stored> contours, ramps;
    for (std::size_t i = 1; i < traces.size(); ++i) (traces[i].type == "RAMP" ? ramps : contours).push_back(traces[i]);
    ASSERT_EQ(int(contours.size()), c.contours);
    ASSERT_EQ(int(ramps.size()), c.ramps);
    // The road moved with the tongue, bench by bench.
    const auto& q = pitdesign::gExpandRequest;
    const float reach = -150.0f * float(c.count) * (c.interval > 0 ? 1 : -1);
    for (std::size_t k = 1; k <= std::size_t(c.roads); ++k) {
      EXPECT_NEAR(q.RoadX1[k], reach, 0.01) << "road " << k;
      EXPECT_NEAR(q.RoadY1[k], 100, 0.01) << "road " << k;
      EXPECT_NEAR(q.RoadX2[k], reach, 0.01) << "road " << k;
      EXPECT_NEAR(q.RoadY2[k], 200, 0.01) << "road " << k;
    }
    for (std::size_t b = 0; b < contours.size(); ++b) {
      const Stored& s = contours[b];
      const double tip = -150.0 * double(b + 1) * (c.interval > 0 ? 1 : -1);
      const int a = findPoint(s, tip, 100);
      ASSERT_GE(a, 0) << "bench " << b + 1;
      EXPECT_EQ(findPoint(s, tip, 200), a + 1) << "the road segment, W wide, on the tongue's tip";
      const auto atTip = [&](const auto& p) { return std::fabs(p.first - tip) < 0.01; };
      EXPECT_EQ(std::count_if(s.pts.begin(), s.pts.end(), atTip), 2)
          << "one tongue, on bench " << b + 1;
      if (c.interval > 0) {
        double minX = 1e30;
        for (const auto& pt : s.pts) minX = std::min(minX, pt.first);
        EXPECT_NEAR(minX, tip, 0.01);
      }
    }
    if (c.ramps > 0) {
      const char* src = "1160";
      const char* dst = c.interval > 0 ? "1175." : "1145.";
      const Stored& r1 = ramps[0];
      const Stored& r2 = ramps[1];
      EXPECT_EQ(r1.name, c.interval > 0 ? src : dst);
      EXPECT_EQ(r1.name2, c.interval > 0 ? dst : src);
      ASSERT_EQ(r1.pts.size(), 2u);
      ASSERT_EQ(r2.pts.size(), 2u);
      // From the lower end to the upper end.
      const double tip = c.interval > 0 ? -150 : 150;
      const std::pair<double, double> lowA = c.interval > 0 ? std::pair<double, double>{0, 100} : std::pair<double, double>{tip, 100};
      EXPECT_NEAR(r1.pts[0].first, lowA.first, 0.01);
      EXPECT_NEAR(r1.pts[0].second, lowA.second, 0.01);
      EXPECT_NEAR(r1.pts[1].first, c.interval > 0 ? tip : 0, 0.01);
      EXPECT_NEAR(r2.pts[0].second, 200, 0.01);
      EXPECT_NEAR(r2.pts[1].second, 200, 0.01);
      // A second road on the same segment has the same ramp lines, after the first road's.
      if (c.roads == 2) {
        EXPECT_EQ(ramps[2].pts, r1.pts);
        EXPECT_EQ(ramps[3].pts, r2.pts);
      }
    }
  }
}

double segDistance(std::pair<double, double> p, std::pair<double, double> a, std::pair<double, double> b) {
  const double dx = b.first - a.first, dy = b.second - a.second, l2 = dx * dx + dy * dy;
  const double t = std::clamp(l2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / l2 : 0.0, 0.0, 1.0);
  return std::hypot(p.first - a.first - t * dx, p.second - a.second - t * dy);
}

// Segments p and q of a line share a point (q after p, not its neighbour).
bool crossesItself(const Stored& s) {
  const auto cross = [](std::pair<double, double> o, std::pair<double, double> a, std::pair<double, double> b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  const bool closed = s.pts.front() == s.pts.back();
  const std::size_t m = s.pts.size() - 1;
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = i + 2; j < m; ++j) {
      if (closed && i == 0 && j == m - 1) continue;
      const auto &p1 = s.pts[i], &p2 = s.pts[i + 1], &q1 = s.pts[j], &q2 = s.pts[j + 1];
      const double d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2), d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
      if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    }
  return false;
}

// A clockwise square 200 on a side whose west side is the road (W = 200, both ends convex: a
// straight ramp), digitized from three corners so that the road is its first, an inner and its
// last segment. h = 15, g = 10: the tongue reaches 150 west; its base points are where its sides
// meet the offsets of the neighbouring sides, 15 out: (0, -15) and (0, 215). Every digitizing
// gives that tongue on the first bench, and the second bench is the same line (up to the points
// thinning drops, which depend on where the line starts).
TEST_F(RoadExpandTest, StraightRampIsTheSameWhereverTheSquareStarts) {
  struct Case {
    const char* what;
    Points pts;
  } cases[] = {
      {"road on segment 1", {{0, 0}, {0, 200}, {200, 200}, {200, 0}, {0, 0}}},
      {"road on segment 2", {{200, 0}, {0, 0}, {0, 200}, {200, 200}, {200, 0}}},
      {"road on the last segment", {{0, 200}, {200, 200}, {200, 0}, {0, 0}, {0, 200}}},
  };
  std::vector<Stored> second;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source("1160", c.pts);
    road(1, {0, 0}, {0, 200}, 10);
    ASSERT_EQ(expand(2, 15, 1, 0), pitdesign::kExpandDone);
    const auto traces = storedTraces();
    ASSERT_EQ(traces.size(), 3u);
    const Stored& first = traces[1];
    EXPECT_FALSE(crossesItself(first));
    const int a = findPoint(first, -150, 0);
    ASSERT_GE(a, 1);
    ASSERT_LT(std::size_t(a + 2), first.pts.size());
    const std::pair<double, double> want[4] = {{0, -15}, {-150, 0}, {-150, 200}, {0, 215}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(first.pts[std::size_t(a - 1 + i)].first, want[i].first, 0.01) << i;
      EXPECT_NEAR(first.pts[std::size_t(a - 1 + i)].second, want[i].second, 0.01) << i;
    }
    EXPECT_EQ(std::count_if(first.pts.begin(), first.pts.end(), [](const auto& p) { return std::hypot(p.first, p.second) < 15; }),
              0)
        << "nothing of the source corner at (0, 0) inside the bench";
    second.push_back(traces[2]);
    EXPECT_FALSE(crossesItself(second.back()));
    EXPECT_GE(findPoint(second.back(), -300, 0), 0);
    EXPECT_GE(findPoint(second.back(), -300, 200), 0);
  }
  for (std::size_t k = 1; k < second.size(); ++k)
    for (const Stored* s : {&second[0], &second[k]}) {
      const Stored& other = s == &second[0] ? second[k] : second[0];
      for (const auto& p : s->pts) {
        double d = 1e30;
        for (std::size_t i = 0; i + 1 < other.pts.size(); ++i) d = std::min(d, segDistance(p, other.pts[i], other.pts[i + 1]));
        EXPECT_LT(d, 0.25) << cases[k].what << ": " << p.first << "," << p.second;
      }
    }
}

// A ramp that does not fit stops the expansion at that bench: a box names the road and the
// bench, the benches built before it stay with their two ramp edge lines each (RAMP traces,
// straight up the face: from the road's ends to the tongue's, W apart), and nothing of the
// refused bench is written. Both contours are clockwise Ls taken down with a straight ramp
// (g = 10: tongues of 150 into an arm); the first tongue fits, the second would cross the
// arm's far wall.
TEST_F(RoadExpandTest, StraightRampThatDoesNotFitStopsKeepingTheBenchesBuilt) {
  struct Case {
    const char* what;
    Points pts;
    std::pair<float, float> a, b;
    float angle;
    int rampOption;
    std::pair<double, double> tip;  // the first tongue's far side starts here
  } cases[] = {
      // Arms 200 wide, the road the west wall of the north arm (W = 100); the east wall is 170
      // away from the first tongue's tip.
      {"west wall of an arm 200 wide", {{0, 0}, {0, 300}, {0, 400}, {0, 600}, {200, 600}, {200, 200}, {600, 200},
                                         {600, 0}, {0, 0}},
       {0, 300}, {0, 400}, 45, 1, {150, 300}},
      {"the same without ramp lines", {{0, 0}, {0, 300}, {0, 400}, {0, 600}, {200, 600}, {200, 200}, {600, 200},
                                       {600, 0}, {0, 0}},
       {0, 300}, {0, 400}, 45, 0, {150, 300}},
      // The L "1160" at a face angle of 50 degrees (run 12.59), the road (W = 40) on the floor of
      // its east arm: the first tongue reaches y = 450, the arm's top is offset to 487.4.
      {"floor of the east arm, 50 degrees", {{100, 100}, {100, 500}, {500, 500}, {500, 300}, {340, 300}, {300, 300},
                                             {300, 100}, {100, 100}},
       {340, 300}, {300, 300}, 50, 1, {340, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source("1160", c.pts);
    road(1, c.a, c.b, 10);
    auto& q = pitdesign::gExpandRequest;
    kit::record::takeLog();
    q.ReqExpansions = 2;
    q.ReqInterval = -15;
    q.ReqSlope = c.angle;
    options = {};
    options.RoadCount = 1;
    options.RampOption = c.rampOption;
    EXPECT_EQ(pitdesign::ExpandTrace(pitdesign::gExpandRequest, pitdesign::RecordContour(), options).result,
              pitdesign::kExpandStopped);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(b[0].find("TILK Warning | EXPAND stopped at bench 2: road 1 does not fit, its ramp would cross the "
                        "bench line.\\n1 of 2 benches built"),
              std::string::npos)
        << b[0];
    EXPECT_EQ(b[0].find("with their ramp lines") != std::string::npos, c.rampOption == 1) << b[0];
    const auto traces = storedTraces();
    ASSERT_EQ(traces.size(), c.rampOption == 1 ? 4u : 2u) << "the first bench and its ramp lines";
    EXPECT_EQ(traces[1].name, "1145.");
    EXPECT_NE(traces[1].type, "RAMP");
    EXPECT_FALSE(crossesItself(traces[1]));
    EXPECT_GE(findPoint(traces[1], c.tip.first, c.tip.second), 0) << "the first tongue";
    if (c.rampOption == 0) continue;
    const double W = std::hypot(c.b.first - c.a.first, c.b.second - c.a.second);
    for (std::size_t i = 2; i < 4; ++i) {
      EXPECT_EQ(traces[i].type, "RAMP");
      EXPECT_EQ(traces[i].name, "1145.");
      EXPECT_EQ(traces[i].name2, "1160");
      ASSERT_EQ(traces[i].pts.size(), 2u);
      EXPECT_NEAR(std::hypot(traces[i].pts[1].first - traces[i].pts[0].first,
                             traces[i].pts[1].second - traces[i].pts[0].second),
                  150, 0.01);
    }
    for (std::size_t end = 0; end < 2; ++end)
      EXPECT_NEAR(std::hypot(traces[3].pts[end].first - traces[2].pts[end].first,
                             traces[3].pts[end].second - traces[2].pts[end].second),
                  W, 0.01)
          << "the lines W apart";
  }
}

// An open line north along x = 0 with roads on its first and its last segment (W = 100, both
// straight ramps). Each builds as on an inner segment: the tongue reaches 150 out, and at the
// line's end its base is the line's end offset, 15 out; no spike at either end.
TEST_F(RoadExpandTest, RoadsAtBothEndsOfAnOpenLine) {
  for (float interval : {15.0f, -15.0f}) {
    SCOPED_TRACE(interval > 0 ? "up" : "down");
    SetUp();
    source("1160", {{0, 0}, {0, 100}, {0, 200}, {0, 300}, {0, 400}});
    road(1, {0, 0}, {0, 100}, 10);
    road(2, {0, 300}, {0, 400}, 10);
    ASSERT_EQ(expand(1, interval, 2, 0), pitdesign::kExpandDone);
    EXPECT_TRUE(boxes().empty());
    const auto traces = storedTraces();
    ASSERT_EQ(traces.size(), 2u);
    const double side = interval > 0 ? -1 : 1;  // west going up, east going down
    const std::vector<std::pair<double, double>> want = {{15, 0},   {150, 0},   {150, 100}, {15, 115},
                                                         {15, 285}, {150, 300}, {150, 400}, {15, 400}};
    const auto& got = traces[1].pts;
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].first, side * want[i].first, 0.01) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 0.01) << i;
    }
  }
}

// A square whose east side is cut into thirds on a project turned by 25 degrees, as the map
// holds it: the cuts are straight only up to the rounding of the turned coordinates, and a road
// on the middle third still climbs straight up the face.
TEST_F(RoadExpandTest, StraightRampOnATurnedSide) {
  auto turn = [](double u, double v) {
    double x = u, y = v, z = 0;
    common::LocalToGlobal(0, 0, 0, 25, x, y, z);
    return std::pair<float, float>{float(x), float(y)};
  };
  const Points grid = {{800, 450}, {800, 660}, {1010, 660}, {1010, 590}, {1010, 520}, {1010, 450}, {800, 450}};
  Points turned;
  for (const auto& p : grid) turned.push_back(turn(p.first, p.second));
  source("1160", turned);
  road(1, turned[3], turned[4], 10);
  ASSERT_EQ(expand(1, 15, 1, 1), pitdesign::kExpandDone);
  // The far side of the tongue: the road moved 150 to its left, east on the grid.
  const auto& q = pitdesign::gExpandRequest;
  const auto a1 = turn(1160, 590), a2 = turn(1160, 520);
  EXPECT_NEAR(q.RoadX1[1], a1.first, 0.01);
  EXPECT_NEAR(q.RoadY1[1], a1.second, 0.01);
  EXPECT_NEAR(q.RoadX2[1], a2.first, 0.01);
  EXPECT_NEAR(q.RoadY2[1], a2.second, 0.01);
  const auto traces = storedTraces();
  ASSERT_EQ(traces.size(), 4u);
  for (std::size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(traces[i].type, "RAMP");
    ASSERT_EQ(traces[i].pts.size(), 2u) << "straight up the face";
    EXPECT_NEAR(std::hypot(traces[i].pts[1].first - traces[i].pts[0].first,
                           traces[i].pts[1].second - traces[i].pts[0].second),
                150, 0.01);
  }
}

// A clockwise rectangle whose west side has a shallow dent: going north it turns right at
// (0, 100) into the road segment to (18, 124) (W = 30), which turns left into the dent's floor,
// a straight run along x = 18 with a vertex every 20 up to (18, 904). The road has one convex
// and one concave end: a walking ramp along the floor. Densifying at 20 keeps those vertices.
Points dentContour() {
  Points p = {{0, 0}, {0, 100}, {18, 124}};
  for (int i = 1; i <= 39; ++i) p.emplace_back(18, 124 + 20.0f * float(i));
  for (const auto& q : Points{{0, 928}, {0, 1000}, {300, 1000}, {300, 0}, {0, 0}}) p.push_back(q);
  return p;
}
constexpr double kDentW = 30, kDentRun = 15, kDentH = 15, kDentGrade = 10;

// The worked answer: each bench face rises h over the run d westwards, and the ramp's inner
// edge climbs it at the grade g, so it moves d west while it climbs h; its horizontal length is
// h / (g / 100) = 150, of which sqrt(150² - d²) = 149.25 runs north along the face. Each
// bench's road segment therefore lies 149.25 north of the last one and d further west, from the
// new contour (d out) to the ramp's outer edge (d + W out), exactly W wide.
TEST_F(RoadExpandTest, WalkingRampClimbsAlongTheFaceBenchByBench) {
  source("1160", dentContour());
  road(1, {0, 100}, {18, 124}, float(kDentGrade));
  ASSERT_EQ(expand(3, float(kDentH), 1, 1, 20), pitdesign::kExpandDone);
  EXPECT_TRUE(boxes().empty());
  const double along = std::sqrt(std::pow(kDentH * 100 / kDentGrade, 2) - kDentRun * kDentRun);
  const auto traces = storedTraces();
  std::vector<Stored> contours, ramps;
  for (std::size_t i = 1; i < traces.size(); ++i) (traces[i].type == "RAMP" ? ramps : contours).push_back(traces[i]);
  ASSERT_EQ(contours.size(), 3u);
  ASSERT_EQ(ramps.size(), 6u);
  ASSERT_EQ(benchRoads.size(), 3u);
  const char* names[] = {"1160", "1175.", "1190.", "1205."};
  // Inner (A) and outer (B) ends of the road on the source and on each bench.
  std::pair<double, double> innerFrom{18, 124}, outerFrom{0, 100};
  for (std::size_t b = 0; b < 3; ++b) {
    SCOPED_TRACE(testing::Message() << "bench " << b + 1);
    const double faceX = 18 - kDentRun * double(b);  // where this bench's face starts
    const std::pair<double, double> inner{faceX - kDentRun, 124 + along * double(b + 1)};
    const std::pair<double, double> outer{inner.first - kDentW, inner.second};
    // The road segment of the next bench, walking direction first: outer end, inner end.
    const auto& seg = benchRoads[b];
    EXPECT_NEAR(seg.a.first, outer.first, 0.01);
    EXPECT_NEAR(seg.a.second, outer.second, 0.05);
    EXPECT_NEAR(seg.b.first, inner.first, 0.01);
    EXPECT_NEAR(seg.b.second, inner.second, 0.05);
    EXPECT_NEAR(std::hypot(seg.b.first - seg.a.first, seg.b.second - seg.a.second), kDentW, 1e-3);
    // It is a segment of the new contour, which is why the next bench finds it.
    const Stored& c = contours[b];
    const int at = findPoint(c, seg.a.first, seg.a.second);
    ASSERT_GE(at, 0);
    EXPECT_EQ(findPoint(c, seg.b.first, seg.b.second), at + 1);
    // Lines A and B of this bench's ramp, named lower bench first.
    const Stored& la = ramps[2 * b];
    const Stored& lb = ramps[2 * b + 1];
    EXPECT_EQ(la.name, names[b]);
    EXPECT_EQ(la.name2, names[b + 1]);
    ASSERT_GE(la.pts.size(), 3u);
    ASSERT_EQ(lb.pts.size(), la.pts.size());
    EXPECT_NEAR(la.pts.front().first, innerFrom.first, 0.01);
    EXPECT_NEAR(la.pts.front().second, innerFrom.second, 0.05);
    EXPECT_NEAR(lb.pts.front().first, outerFrom.first, 0.01);
    EXPECT_NEAR(lb.pts.front().second, outerFrom.second, 0.05);
    EXPECT_NEAR(la.pts.back().first, inner.first, 0.01);
    EXPECT_NEAR(la.pts.back().second, inner.second, 0.05);
    EXPECT_NEAR(lb.pts.back().first, outer.first, 0.01);
    EXPECT_NEAR(lb.pts.back().second, outer.second, 0.05);
    // Edge A runs straight up the face: its height there, h times its distance west of the
    // face's foot over d, rises record by record from 0 to h; edge B keeps W outside it.
    double last = -1;
    for (std::size_t i = 0; i < la.pts.size(); ++i) {
      const auto& p = la.pts[i];
      EXPECT_LT(segDistance(p, innerFrom, inner), 0.02) << i;
      const double z = kDentH * (faceX - p.first) / kDentRun;
      EXPECT_GE(z, last - 0.005) << i;
      EXPECT_GE(z, -0.005) << i;
      EXPECT_LE(z, kDentH + 0.005) << i;
      last = z;
      if (i > 0) {
        EXPECT_NEAR(lb.pts[i].first, p.first - kDentW, 0.01) << i;
        EXPECT_NEAR(lb.pts[i].second, p.second, 0.01) << i;
      }
    }
    EXPECT_NEAR(last, kDentH, 0.01);
    innerFrom = inner;
    outerFrom = outer;
  }
  // On the first bench the ramp's section starts on the road line, d beyond its convex end,
  // and runs north pushed out by d + W up to the new road segment.
  const Stored& first = contours[0];
  const int n0 = findPoint(first, -9, 88);
  const int end = findPoint(first, benchRoads[0].a.first, benchRoads[0].a.second);
  ASSERT_GE(n0, 0);
  ASSERT_GT(end, n0 + 1);
  for (int i = n0 + 1; i <= end; ++i) EXPECT_NEAR(first.pts[std::size_t(i)].first, 18 - kDentRun - kDentW, 0.01) << i;
}

// The same dent, with the contour's first point on the dent's floor: the ramp's vertices lie on
// both sides of the closing point, and its section is still emitted once: the new contour is
// the one of the unturned list, started elsewhere.
TEST_F(RoadExpandTest, WalkingRampAcrossTheClosingPointIsEmittedOnce) {
  std::vector<std::vector<Stored>> results;
  for (int start : {0, 7}) {  // the first point: (0, 0), or (18, 224) on the floor
    SCOPED_TRACE(start);
    SetUp();
    Points p = dentContour();
    Points turned(p.begin() + start, p.end() - 1);
    turned.insert(turned.end(), p.begin(), p.begin() + start + 1);
    ASSERT_EQ(turned.front(), turned.back());
    source("1160", turned);
    road(1, {0, 100}, {18, 124}, float(kDentGrade));
    ASSERT_EQ(expand(1, float(kDentH), 1, 1, 20), pitdesign::kExpandDone);
    results.push_back(storedTraces());
    ASSERT_EQ(results.back().size(), 4u);
  }
  const Stored& plain = results[0][1];
  const Stored& across = results[1][1];
  // Thinning starts from the first point, so the two may keep a different point of the thinning
  // band here and there; every point of either lies on the other.
  for (const auto& q : plain.pts)
    EXPECT_GE(findPoint(across, q.first, q.second, 1e-3), 0) << q.first << "," << q.second;
  for (const auto& q : across.pts) {
    double d = 1e30;
    for (std::size_t i = 0; i + 1 < plain.pts.size(); ++i)
      d = std::min(d, segDistance(q, plain.pts[i], plain.pts[i + 1]));
    EXPECT_LT(d, 0.25) << q.first << "," << q.second;
  }
  EXPECT_EQ(across.pts.front(), across.pts.back());
  const auto& seg = benchRoads[0];
  for (const auto& q : {seg.a, seg.b, std::pair<double, double>{-9, 88}})
    EXPECT_EQ(std::count_if(across.pts.begin(), across.pts.end() - 1,  // the closing point repeats the first
                            [&](const auto& r) { return std::hypot(r.first - q.first, r.second - q.second) < 0.01; }),
              1)
        << q.first << "," << q.second;
  for (std::size_t i = 2; i < 4; ++i) EXPECT_EQ(results[1][i].pts, results[0][i].pts) << "ramp line " << i - 1;
}

// A walking ramp whose walk ends before it reaches the new bench: at a grade of 1 % it needs
// 1,500 of horizontal length, and the dent's whole contour is 1,200 round. The bench is built,
// a warning names the road and the bench, no ramp lines are written for the road and its
// segment stays.
TEST_F(RoadExpandTest, WalkingRampThatDoesNotReachTheBenchWritesNoRampLines) {
  source("1160", {{0, 0}, {0, 100}, {18, 124}, {18, 144}, {18, 164}, {18, 184}, {0, 208}, {0, 300}, {300, 300},
                  {300, 0}, {0, 0}});
  road(1, {0, 100}, {18, 124}, 1);
  ASSERT_EQ(expand(1, 15, 1, 1, 20), pitdesign::kExpandDone);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].rfind("box TILK: EXPAND Warning | Road 1 does not reach bench 1175.", 0), 0u) << b[0];
  EXPECT_TRUE(datatest::logHas("beep"));
  const auto traces = storedTraces();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[1].name, "1175.");
  const auto& q = pitdesign::gExpandRequest;
  EXPECT_EQ(q.RoadX1[1], 0.0f);
  EXPECT_EQ(q.RoadY1[1], 100.0f);
  EXPECT_EQ(q.RoadX2[1], 18.0f);
  EXPECT_EQ(q.RoadY2[1], 124.0f);
}

// The faults: a road of no width or no grade is refused before anything is written; a walk that
// runs off the end of an open contour stops the expansion with a box naming the road.
TEST_F(RoadExpandTest, RoadsThatCannotBeBuilt) {
  struct Case {
    const char* what;
    Points pts;
    std::pair<float, float> a, b;
    float grade;
    int result;
    const char* box;
  } cases[] = {
      {"no width", {{0, 0}, {0, 100}, {0, 100}, {0, 300}, {300, 300}, {300, 0}, {0, 0}}, {0, 100}, {0, 100}, 10,
       pitdesign::kExpandRefused, "Road 1 has no width"},
      {"no grade", kThirds, {0, 100}, {0, 200}, 0, pitdesign::kExpandRefused, "Road 1 has a grade of 0"},
      // An open line with a bend near its end: the road's ends turn differently, and the walk
      // towards the near end runs off it.
      {"walk runs off", {{0, 0}, {0, 200}, {0, 210}, {-10, 220}}, {0, 200}, {0, 210}, 10,
       pitdesign::kExpandStopped, "road 1 cannot be built"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source("1160", c.pts);
    road(1, c.a, c.b, c.grade);
    EXPECT_EQ(expand(2, 15, 1, 1), c.result);
    EXPECT_EQ(storedTraces().size(), 1u) << "nothing written";
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
  }
}

// A walking ramp over a zigzag side, at a face of 63 degrees and a grade of 15 %: on the fourth
// bench its walk turns so sharply over a tooth that the ramp's two edge lines would cross. The
// expansion stops there with a box naming the road; the three benches built stay, with their ramp
// lines.
TEST_F(RoadExpandTest, WalkingRampWhoseEdgeLinesWouldCrossStops) {
  const Points zigzag = {{-150, -150},          {190.796829f, -327.53476f}, {294.008698f, -129.408569f},
                         {279.207397f, -107.186783f}, {252.514328f, -107.792473f}, {237.713013f, -85.570694f},
                         {211.019958f, -86.176384f},  {196.218643f, -63.954601f},  {169.525574f, -64.560295f},
                         {154.724258f, -42.338512f},  {128.031189f, -42.944206f},  {113.229874f, -20.722425f},
                         {86.536812f, -21.328119f},   {71.735497f, 0.893663f},     {45.042431f, 0.28797f},
                         {30.241114f, 22.509752f},    {3.54805f, 21.904058f},      {-11.253266f, 44.125839f},
                         {-46.788116f, 48.126186f},   {-150, -150}};
  source("1160", zigzag);
  road(1, zigzag[10], zigzag[11], 14.9927702f);
  auto& q = pitdesign::gExpandRequest;
  kit::record::takeLog();
  q.ReqExpansions = 5;
  q.ReqInterval = 15;
  q.ReqSlope = 63.0517502f;
  options = {};
  options.RoadCount = 1;
  options.RampOption = 1;
  options.Densify = 1;
  options.DensifyInterval = 10;
  EXPECT_EQ(pitdesign::ExpandTrace(pitdesign::gExpandRequest, pitdesign::RecordContour(), options).result,
            pitdesign::kExpandStopped);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NE(b[0].find("EXPAND stopped at bench 4: road 1 does not fit, the edge lines of its ramp would cross.\\n3 of 5 "
                      "benches built, with their ramp lines."),
            std::string::npos)
      << b[0];
  int benches = 0, rampLines = 0;
  for (const auto& t : storedTraces()) (t.type == "RAMP" ? rampLines : benches) += 1;
  EXPECT_EQ(benches, 4) << "the contour and three benches";
  EXPECT_EQ(rampLines, 6);
}

}  // namespace
