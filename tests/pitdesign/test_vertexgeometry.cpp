#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pitdesign/benchparts.h"
#include "pitdesign/offsetloops.h"
#include "pitdesign/offsetraw.h"
#include "pitdesign/vertexgeometry.h"
#include "tests/pitdesign/benchsource.h"

using namespace pitdesign;
using pittest::sourceOf;

namespace {

// A polyline in 1-based arrays with the spare elements the routines may use.
struct Line {
  std::vector<float> x, y;
  std::vector<std::int8_t> flag;
  int n = 0;
  explicit Line(const std::vector<std::pair<float, float>>& pts, int capacity = 0) {
    n = int(pts.size());
    int cap = std::max(capacity, n) + 2;
    x.assign(cap, 0.0f);
    y.assign(cap, 0.0f);
    flag.assign(cap, 0);
    for (int i = 0; i < n; ++i) {
      x[i + 1] = pts[i].first;
      y[i + 1] = pts[i].second;
    }
  }
  std::vector<std::pair<float, float>> points() const {
    std::vector<std::pair<float, float>> p;
    for (int i = 1; i <= n; ++i) p.emplace_back(x[i], y[i]);
    return p;
  }
};

void expectPoints(const std::vector<std::pair<float, float>>& got,
                  const std::vector<std::pair<float, float>>& want, float tol = 1e-4f) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, tol) << "point " << i + 1;
    EXPECT_NEAR(got[i].second, want[i].second, tol) << "point " << i + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Directions

struct AzimuthCase {
  float dx, dy, azimuth;
};
TEST(Directions, AzimuthIsClockwiseFromNorthWithNorthAt360) {
  const AzimuthCase cases[] = {
      {0, 0, 0},      {0, 5, 360},   {3, 0, 90},      {0, -2, 180},  {-4, 0, 270},
      {1, 1, 45},     {1, -1, 135},  {-1, -1, 225},   {-1, 1, 315},
      {2, 0.0005f, 90},  // |dy| up to 0.001 counts as level
      {-2, -0.0005f, 270},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Azimuth(c.dx, c.dy), c.azimuth, 1e-4) << c.dx << "," << c.dy;
    EXPECT_NEAR(DirectionAngle(c.dx, c.dy), 90 - c.azimuth, 1e-4) << c.dx << "," << c.dy;
  }
}

TEST(Directions, BothWaysAtOnceAreTheDirectionAnglesOfEach) {
  const std::pair<float, float> vectors[] = {
      {0, 0},     {0, 5},       {3, 0},      {0, -2},          {-4, 0},         {1, 1},
      {1, -1},    {-1, -1},     {-1, 1},     {2, 0.0005f},     {-2, -0.0005f},  {0.001f, -0.001f},
      {-0.0f, 3}, {3, -0.0f},   {-0.0f, 0},  {7.3f, -1.0e-7f}, {-1.0e-6f, 250}, {12345.67f, -0.125f},
  };
  for (const auto& [dx, dy] : vectors) {
    float forward = -1, backward = -1;
    DirectionAngles(dx, dy, forward, backward);
    EXPECT_EQ(forward, DirectionAngle(dx, dy)) << dx << "," << dy;
    EXPECT_EQ(backward, DirectionAngle(-dx, -dy)) << dx << "," << dy;
  }
}

// ---------------------------------------------------------------------------------------------
// Vertex offset, mitre points and corner arcs

struct VertexCase {
  const char* what;
  float x0, y0, x, y, x2, y2;
  float run, extra;
  int straight;
  bool convex;
  float dist, theta1, q1x, q1y, q2x, q2y;
};
TEST(VertexOffset, StraightConvexAndConcaveVertices) {
  const VertexCase cases[] = {
      {"straight east", 0, 0, 10, 0, 20, 0, 5, 0, 1, true, 5, 0, 10, 5, 10, 5},
      {"clockwise corner, outwards", 0, 0, 0, 10, 10, 10, 5, 0, 0, true, 5, -270, -5, 10, 0, 15},
      {"clockwise corner, negative run", 0, 0, 0, 10, 10, 10, -5, 0, 0, false, -5, -270, 5, 10,
       0, 5},
      {"counter-clockwise corner, inwards", 0, 0, 10, 0, 10, 10, 5, 0, 0, false, 5, 0, 10, 5, 5,
       0},
      {"counter-clockwise corner, negative run", 0, 0, 10, 0, 10, 10, -5, 0, 0, true, -5, 0, 10,
       -5, 15, 0},
      {"zero-length first segment", 10, 0, 10, 0, 20, 0, 5, 0, 0, true, 5, 90, 5, 0, 10, 5},
      {"extra distance away from zero", 0, 0, 10, 0, 10, 10, 5, 2, 0, false, 7, 0, 10, 7, 3, 0},
      {"extra distance, negative run", 0, 0, 10, 0, 10, 10, -5, 2, 0, true, -7, 0, 10, -7, 17, 0},
      {"tiny left turn", 0, 0, 100, 0, 200, 1, 5, 0, 0, false, 5, 0, 100, 5, 99.95f, 4.9998f},
      {"tiny right turn", 0, 0, 100, 0, 200, -1, 5, 0, 0, true, 5, 0, 100, 5, 100.05f, 4.9998f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VertexOffsetResult r;
    EXPECT_EQ(VertexOffset(c.x0, c.y0, c.x, c.y, c.x2, c.y2, c.run, c.extra, r), c.straight);
    EXPECT_EQ(r.convex, c.convex);
    EXPECT_FLOAT_EQ(r.dist, c.dist);
    EXPECT_NEAR(r.theta1, c.theta1, 1e-4);
    EXPECT_NEAR(r.q1x, c.q1x, 1e-3);
    EXPECT_NEAR(r.q1y, c.q1y, 1e-3);
    EXPECT_NEAR(r.q2x, c.q2x, 1e-3);
    EXPECT_NEAR(r.q2y, c.q2y, 1e-3);
    EXPECT_GT(r.turn, -360.0f);
    EXPECT_LT(r.turn, 360.0f);
    // Given the direction angles of its segments, the same offset.
    VertexOffsetResult a;
    EXPECT_EQ(VertexOffset(c.x, c.y, DirectionAngle(c.x - c.x0, c.y - c.y0), DirectionAngle(c.x - c.x2, c.y - c.y2),
                           c.run, c.extra, a),
              c.straight);
    for (auto field : {&VertexOffsetResult::q1x, &VertexOffsetResult::q1y, &VertexOffsetResult::q2x,
                       &VertexOffsetResult::q2y, &VertexOffsetResult::theta1, &VertexOffsetResult::phi2,
                       &VertexOffsetResult::dist, &VertexOffsetResult::turn})
      EXPECT_EQ(a.*field, r.*field);
    EXPECT_EQ(a.convex, r.convex);
  }
}

TEST(VertexOffset, MitreOfARightAngleIsTheInnerCorner) {
  VertexOffsetResult r;
  ASSERT_EQ(VertexOffset(0, 0, 10, 0, 10, 10, 4, 0, r), 0);
  ASSERT_FALSE(r.convex);
  float mx = 0, my = 0;
  MitrePoint(10, 0, r, mx, my);
  EXPECT_NEAR(mx, 6.0f, 1e-5);
  EXPECT_NEAR(my, 4.0f, 1e-5);
}

// On every concave corner the mitre point lies at the offset distance from both segment lines,
// on their left.
TEST(VertexOffset, MitrePointKeepsTheDistanceToBothLines) {
  const float px = 3, py = 4, d = 2.5f;
  for (float heading : {0.0f, 30.0f, 100.0f, 200.0f, 250.0f, 290.0f, 355.0f}) {
    for (float turn : {15.0f, 60.0f, 90.0f, 135.0f, 160.0f}) {
      SCOPED_TRACE(testing::Message() << "heading " << heading << " turn " << turn);
      const double a1 = heading * M_PI / 180, a2 = (heading + turn) * M_PI / 180;
      const float x0 = px - 10 * float(std::cos(a1)), y0 = py - 10 * float(std::sin(a1));
      const float x2 = px + 10 * float(std::cos(a2)), y2 = py + 10 * float(std::sin(a2));
      VertexOffsetResult r;
      ASSERT_EQ(VertexOffset(x0, y0, px, py, x2, y2, d, 0, r), 0);
      ASSERT_FALSE(r.convex);
      float mx = 0, my = 0;
      MitrePoint(px, py, r, mx, my);
      const double left1 = -std::sin(a1) * (mx - px) + std::cos(a1) * (my - py);
      const double left2 = -std::sin(a2) * (mx - px) + std::cos(a2) * (my - py);
      EXPECT_NEAR(left1, d, 1e-3);
      EXPECT_NEAR(left2, d, 1e-3);
    }
  }
}

TEST(CornerArc, RightAngleGivesNinePointsOnTheCircle) {
  VertexOffsetResult r;
  ASSERT_EQ(VertexOffset(0, 0, 0, 10, 10, 10, 5, 0, r), 0);
  ASSERT_TRUE(r.convex);
  CornerArcSlots arc;
  const int step = CornerArc(0, 10, r, 2, arc);
  EXPECT_EQ(step, 16);
  EXPECT_FLOAT_EQ(arc.x[0], r.q1x);
  EXPECT_FLOAT_EQ(arc.y[0], r.q1y);
  EXPECT_FLOAT_EQ(arc.x[128], r.q2x);
  EXPECT_FLOAT_EQ(arc.y[128], r.q2y);
  double last = -1;
  int points = 0;
  for (int i = 0; i <= 128; i += step, ++points) {
    EXPECT_NEAR(std::hypot(arc.x[i] - 0.0, arc.y[i] - 10.0), 5.0, 1e-4) << "slot " << i;
    // From west round through north-west to north: the angle from the west falls evenly.
    const double a = std::atan2(arc.y[i] - 10.0, -(arc.x[i] - 0.0));
    EXPECT_NEAR(a, (M_PI / 2) * i / 128, 1e-4) << "slot " << i;
    EXPECT_GT(a, last);
    last = a;
  }
  EXPECT_EQ(points, 9);
}

struct ArcCase {
  const char* what;
  float x0, y0, x, y, x2, y2, run;
  int smallest, step;
};
TEST(CornerArc, StepFollowsTheTurn) {
  const ArcCase cases[] = {
      {"gentle corner: its two ends", 0, 0, 100, 0, 200, -1, 5, 2, 128},
      {"a turn of 20 degrees", 0, 0, 10, 0, 10 + 10 * 0.9396926f, -10 * 0.3420201f, 5, 2, 64},
      {"a turn of 174 degrees", 0, 0, 10, 0, 0.2f, -1, 5, 2, 8},
      {"a coarser smallest step", 0, 0, 10, 0, 0.2f, -1, 5, 16, 16},
      {"no radius: the two ends", 0, 0, 0, 10, 10, 10, 0, 2, 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VertexOffsetResult r;
    VertexOffset(c.x0, c.y0, c.x, c.y, c.x2, c.y2, c.run, 0, r);
    CornerArcSlots arc;
    EXPECT_EQ(CornerArc(c.x, c.y, r, c.smallest, arc), c.step);
  }
}

TEST(CornerArc, UTurnPutsTheFirstMidpointAtTheVertex) {
  VertexOffsetResult r;
  ASSERT_EQ(VertexOffset(0, 0, 10, 0, 0, 0, 5, 0, r), 0);
  ASSERT_TRUE(r.convex);
  CornerArcSlots arc;
  EXPECT_EQ(CornerArc(10, 0, r, 2, arc), 32);
  EXPECT_NEAR(arc.x[64], 10.0f, 1e-4);
  EXPECT_NEAR(arc.y[64], 0.0f, 1e-4);
}

// ---------------------------------------------------------------------------------------------
// End points

TEST(EndOffset, BothEndsMoveLeftOfTheForwardDirection) {
  struct Case {
    float ax, ay, bx, by, d;
    EndMode mode;
    float ox, oy, theta;
  } cases[] = {
      {0, 0, 10, 0, 5, EndMode::Last, 10, 5, 0},
      {0, 0, 10, 0, 5, EndMode::First, 0, 5, -180},
      {0, 0, 3, 4, 5, EndMode::Last, -1, 7, 53.1301f},
      {0, 0, 3, 4, 5, EndMode::First, -4, 3, -126.8699f},
      {0, 0, 3, 4, -5, EndMode::Last, 7, 1, 53.1301f},
  };
  for (const auto& c : cases) {
    float ox = 0, oy = 0;
    EXPECT_NEAR(EndOffset(c.ax, c.ay, c.bx, c.by, c.d, c.mode, ox, oy), c.theta, 1e-3);
    EXPECT_NEAR(ox, c.ox, 1e-4);
    EXPECT_NEAR(oy, c.oy, 1e-4);
  }
}

// ---------------------------------------------------------------------------------------------
// Densify and thin

TEST(DensifyPolyline, FillsLongSegmentsAndKeepsRoadSegments) {
  Line in({{0, 0}, {25, 0}, {25, 10}, {35.5f, 10}, {35.5f, 10}, {35.5f, 40}, {35.5f, 55}});
  in.flag[5] = 1;  // the segment 5-6 is a road segment
  in.flag[6] = 1;
  Line out({}, 64);
  ASSERT_EQ(DensifyPolyline(in.x.data(), in.y.data(), in.n, 10, in.flag.data(), out.x.data(),
                            out.y.data(), out.n),
            kPolylineOk);
  expectPoints(out.points(), {{0, 0},
                              {25.0f / 3, 0},  // 25 long: two points at thirds
                              {50.0f / 3, 0},
                              {25, 0},
                              {25, 10},  // exactly 10: nothing inserted
                              {30.25f, 10},  // 10.5: one midpoint
                              {35.5f, 10},   // the repeated point is dropped
                              {35.5f, 40},   // road segment: no points, though 30 long
                              {35.5f, 47.5f},  // one flagged end is not enough
                              {35.5f, 55}});
}

TEST(DensifyPolyline, ShortLinesAndTheLimit) {
  Line one({{4, 5}});
  Line out({}, 4);
  ASSERT_EQ(DensifyPolyline(one.x.data(), one.y.data(), 1, 10, nullptr, out.x.data(),
                            out.y.data(), out.n),
            kPolylineOk);
  expectPoints(out.points(), {{4, 5}});

  // 199,985 long with D = 10: 19,998 points inserted, 20,000 in all, which still fits.
  Line fits({{0, 0}, {199985, 0}});
  Line big({}, kMaxPolylinePoints);
  ASSERT_EQ(DensifyPolyline(fits.x.data(), fits.y.data(), 2, 10, nullptr, big.x.data(),
                            big.y.data(), big.n),
            kPolylineOk);
  EXPECT_EQ(big.n, kMaxPolylinePoints);
  EXPECT_FLOAT_EQ(big.x[kMaxPolylinePoints], 199985);

  // One segment more than fits is refused before a point is written.
  Line over({{0, 0}, {199985, 0}, {199985, 10.5f}});
  big.x[1] = big.y[1] = -7;
  big.n = 3;
  EXPECT_EQ(DensifyPolyline(over.x.data(), over.y.data(), 3, 10, nullptr, big.x.data(),
                            big.y.data(), big.n),
            kPolylineTooLong);
  EXPECT_EQ(big.n, 3);
  EXPECT_EQ(big.x[1], -7);
}

// A segment under 0.05 that turns back against the one before it (the first: against where the
// line goes on from it, past a second short step) loses its far end, or its near end where the
// far end ends the line; a road vertex stays, and so does a longer step back. Densify 1000:
// nothing is put in.
TEST(DensifyPolyline, BackStepsOfTheDigitizerGo) {
  using Pts = std::vector<std::pair<float, float>>;
  struct Case {
    const char* what;
    Pts in;
    std::vector<int> flagged;
    Pts out;
  } cases[] = {
      {"the first segment back", {{100, 100}, {99.998f, 99.999f}, {100.56f, 100.006f}}, {}, {{100, 100}, {100.56f, 100.006f}}},
      {"the first segment back, a second short step on",
       {{100, 100}, {99.9945f, 100}, {99.9935f, 100.004f}, {150, 100.5f}},
       {},
       {{100, 100}, {150, 100.5f}}},
      {"a step back between",
       {{400, 300}, {300, 300}, {300.005f, 300.0005f}, {200, 300}},
       {},
       {{400, 300}, {300, 300}, {200, 300}}},
      {"the last segment back", {{0, 0}, {50, 0}, {49.97f, 0.01f}}, {}, {{0, 0}, {49.97f, 0.01f}}},
      {"across a closed contour's closing point",
       {{0, 0}, {-0.03f, 0.001f}, {0, 40}, {-40, 40}, {-40, 0}, {0, 0}},
       {},
       {{0, 0}, {0, 40}, {-40, 40}, {-40, 0}, {0, 0}}},
      {"road vertices stay", {{400, 300}, {300, 300}, {300.005f, 300.0005f}, {200, 300}}, {2, 3},
       {{400, 300}, {300, 300}, {300.005f, 300.0005f}, {200, 300}}},
      {"0.06 back is drawn", {{400, 300}, {300, 300}, {300.06f, 300}, {200, 300}}, {},
       {{400, 300}, {300, 300}, {300.06f, 300}, {200, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Line in(c.in);
    for (int i : c.flagged) in.flag[std::size_t(i)] = 1;
    Line out({}, 16);
    ASSERT_EQ(DensifyPolyline(in.x.data(), in.y.data(), in.n, 1000, in.flag.data(), out.x.data(), out.y.data(), out.n),
              kPolylineOk);
    EXPECT_EQ(out.points(), c.out);
  }
}

// At a northing of 7,000,000 the reals are 0.5 apart: points put in every unit along the two
// sides of a thin tip round onto the tip's own line. Those that fold the ring back or make it meet
// itself are left out; every digitized point stays, in order, and each point put in lies within
// the reals' spacing of its segment.
TEST(DensifyPolyline, PointsPutInNeverFoldTheLine) {
  const std::vector<std::pair<float, float>> tip = {
      {301407.688f, 7000297.5f}, {301467.469f, 7000308.5f}, {301467.969f, 7000289.5f}, {301407.688f, 7000297.5f}};
  Line in(tip);
  Line out({}, 400);
  ASSERT_EQ(DensifyPolyline(in.x.data(), in.y.data(), in.n, 1, nullptr, out.x.data(), out.y.data(), out.n), kPolylineOk);
  std::vector<float> x(out.x.begin(), out.x.begin() + out.n + 1), y(out.y.begin(), out.y.begin() + out.n + 1);
  EXPECT_TRUE(IsSimpleLine(x, y, true));
  EXPECT_GT(out.n, 140);  // about one a unit still
  std::size_t next = 0;
  for (int i = 1; i <= out.n; ++i) {
    if (next < tip.size() && out.x[std::size_t(i)] == tip[next].first && out.y[std::size_t(i)] == tip[next].second) {
      ++next;
      continue;
    }
    ASSERT_GT(next, 0u);
    const auto [ax, ay] = tip[next - 1];
    const auto [bx, by] = tip[next];
    const double cross = (double(out.x[std::size_t(i)]) - ax) * (double(by) - ay) - (double(out.y[std::size_t(i)]) - ay) * (double(bx) - ax);
    EXPECT_LT(std::fabs(cross) / std::hypot(double(bx) - ax, double(by) - ay), 0.5) << "point " << i;
  }
  EXPECT_EQ(next, tip.size());
}

// Every other point of a counter-clockwise circle of radius 40 pulled in by 2, the others out.
std::vector<std::pair<float, float>> zigzag(int n, bool closed) {
  std::vector<std::pair<float, float>> z;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = 40 + (i % 2 ? -2 : 2);
    z.emplace_back(float(r * std::cos(a)), float(r * std::sin(a)));
  }
  if (closed) z.push_back(z.front());
  return z;
}

// Grown by 10 (to the right of a counter-clockwise contour), the inner tips of a zigzag 0.42
// apart go: the offset moves by sqrt(10^2 + 0.42^2) - 10 = 0.009, under 0.2 % of 10. Spaced
// 4.2 apart they stay (0.8), and so do the outer tips, a road vertex, an open line's second and
// last but one points, and a sliver whose last vertex holds its area.
TEST(WithoutShallowConcaves, CrowdedInnerTipsGoAndNothingElse) {
  using offset::withoutShallowConcaves;
  const BenchSource crowded = sourceOf(zigzag(600, true), true, -10);
  const BenchSource thin = withoutShallowConcaves(crowded);
  EXPECT_EQ(thin.npt, 301);
  for (int i = 1; i <= thin.npt; ++i)
    EXPECT_NEAR(std::hypot(thin.x[std::size_t(i)], thin.y[std::size_t(i)]), 42, 1e-3) << i;
  EXPECT_EQ(thin.x[0], thin.x[std::size_t(thin.npt)]);
  EXPECT_EQ(thin.x[std::size_t(thin.npt) + 1], thin.x[2]);
  // Shrunk, the outer tips are the concave ones: all but the closing point go.
  const BenchSource shrunk = withoutShallowConcaves(sourceOf(zigzag(600, true), true, 10));
  EXPECT_EQ(shrunk.npt, 302);
  for (int i = 2; i < shrunk.npt; ++i)
    EXPECT_NEAR(std::hypot(shrunk.x[std::size_t(i)], shrunk.y[std::size_t(i)]), 38, 1e-3) << i;

  EXPECT_EQ(withoutShallowConcaves(sourceOf(zigzag(60, true), true, -10)).npt, 61);

  BenchSource road = crowded;
  road.roadCode.assign(std::size_t(road.npt) + 2, 0);
  road.roadCode[4] = 1;  // an inner tip
  const BenchSource kept = withoutShallowConcaves(road);
  EXPECT_EQ(kept.npt, 302);
  EXPECT_EQ(kept.roadCode[3], 1);
  EXPECT_EQ(kept.x[3], road.x[4]);

  const BenchSource line = sourceOf(zigzag(600, false), false, -10);
  const BenchSource open = withoutShallowConcaves(line);
  EXPECT_EQ(open.npt, 302);  // all inner tips but point 2 (point 600, one too, ends the line)
  EXPECT_EQ(open.x[2], line.x[2]);
  EXPECT_EQ(open.x[std::size_t(open.npt)], line.x[600]);

  const std::vector<std::pair<float, float>> sliver = {
      {71.852f, 17.781f}, {71.180f, 18.938f}, {70.938f, 19.367f}, {68.070f, 18.359f}, {71.852f, 17.781f}};
  EXPECT_EQ(withoutShallowConcaves(sourceOf(sliver, true, 15)).npt, 5);
}

TEST(ThinPolyline, NoisyLineShrinksToItsEndsAndRoadVerticesStay) {
  std::vector<std::pair<float, float>> pts;
  for (int i = 0; i < 100; ++i) pts.emplace_back(float(i), 0.12f * float(std::sin(i * 1.7)));
  Line in(pts);
  in.flag[40] = 1;
  in.flag[41] = 1;
  struct Case {
    const char* what;
    int roadCount;
    std::vector<int> kept;
  } cases[] = {
      {"no roads: flags are not looked at", 0, {1, 100}},
      {"road vertices are kept", 1, {1, 40, 41, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Line out({}, 100);
    ThinPolyline(in.x.data(), in.y.data(), in.n, in.flag.data(), c.roadCount, out.x.data(),
                 out.y.data(), out.n);
    std::vector<std::pair<float, float>> want;
    for (int k : c.kept) want.emplace_back(in.x[k], in.y[k]);
    expectPoints(out.points(), want, 0);
  }
}

TEST(ThinPolyline, KeepsThePointThatLeavesTheBand) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> in, out;
  } cases[] = {
      {"two points are copied", {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
      {"zigzag wider than the band keeps every point",
       {{0, 0}, {1, 0.6f}, {2, 0}, {3, 0.6f}, {4, 0}},
       {{0, 0}, {1, 0.6f}, {2, 0}, {3, 0.6f}, {4, 0}}},
      // Chord 1-5 passes point 4 at 0.2985: it is the first to leave the band; from there the
      // rest lies within it.
      {"a bend keeps the first point outside the growing chord",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {10, 1}, {17, 2}},
       {{0, 0}, {3, 0}, {17, 2}}},
      {"a repeated point is dropped", {{0, 0}, {5, 5}, {5, 5}, {10, 10}}, {{0, 0}, {10, 10}}},
      // Point 2 lies within the band of the chord 1-3, but the chord 1-4 back to the start has
      // no length: measured from the start it leaves the band, and the triangle stays.
      {"a thin closed triangle keeps its corners",
       {{0, 0}, {0.4f, 0.2f}, {186, 0}, {0, 0}},
       {{0, 0}, {0.4f, 0.2f}, {186, 0}, {0, 0}}},
      // The line goes on past the chord's end and turns back along it: points 2 and 3 lie on
      // the line of the chord 1-4 but 5 and 7 beyond its end.
      {"a spike past the chord's end stays",
       {{0, 0}, {10, 0}, {12, 0.1f}, {5, 0}},
       {{0, 0}, {10, 0}, {12, 0.1f}, {5, 0}}},
      // A narrow wedge: its tip lies 0.21 off the line of the chord 2-4 but 1.01 behind the
      // chord's start.
      {"the tip of a narrow wedge stays",
       {{0, 0}, {10, 1}, {10.875f, 1.5f}, {5, -3.5f}},
       {{0, 0}, {10, 1}, {10.875f, 1.5f}, {5, -3.5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Line in(c.in);
    Line out({}, int(c.in.size()));
    ThinPolyline(in.x.data(), in.y.data(), in.n, nullptr, 0, out.x.data(), out.y.data(), out.n);
    expectPoints(out.points(), c.out, 0);
  }
}

TEST(ThinPolyline, WorksInPlace) {
  std::vector<std::pair<float, float>> pts;
  for (int i = 0; i < 30; ++i) pts.emplace_back(float(i), (i / 10) % 2 ? 3.0f : 0.0f);
  Line a(pts), b(pts);
  Line out({}, 30);
  ThinPolyline(a.x.data(), a.y.data(), a.n, nullptr, 0, out.x.data(), out.y.data(), out.n);
  ThinPolyline(b.x.data(), b.y.data(), b.n, nullptr, 0, b.x.data(), b.y.data(), b.n);
  expectPoints(b.points(), out.points(), 0);
  EXPECT_LT(b.n, 30);
}

// The band rule as the routine's description gives it, each growing chord measured against every
// point from its anchor (the distance to the chord itself, in single precision): the linear
// thinning must keep the same points, one for one.
std::vector<std::pair<float, float>> bandRule(const Line& in, const std::int8_t* flag) {
  const auto& x = in.x;
  const auto& y = in.y;
  const int n = in.n;
  std::vector<int> kept{1};
  for (int c = 1; c <= n - 2;) {
    int next = 0;
    for (int j = c + 1; j < n && !next; ++j) {
      if (flag && flag[j]) {
        next = j;
        break;
      }
      const int e = j + 1;
      const float ex = x[e] - x[c], ey = y[e] - y[c], len = std::sqrt(ex * ex + ey * ey);
      for (int m = c + 1; m <= j && !next; ++m) {
        const float mx = x[m] - x[c], my = y[m] - y[c], along = mx * ex + my * ey;
        const float d = len == 0.0f || along <= 0.0f ? std::hypot(mx, my)
                        : along >= len * len         ? std::hypot(x[m] - x[e], y[m] - y[e])
                                                     : std::fabs((mx * ey - my * ex) / len);
        if (d > 0.25f) next = m;
      }
    }
    if (!next) break;
    kept.push_back(next);
    c = next;
  }
  if (n >= 3) kept.push_back(n);
  std::vector<std::pair<float, float>> out;
  for (int i : kept) out.emplace_back(x[i], y[i]);
  return out;
}

// Lines whose points leave the band by every margin: circles so dense that a chord spans hundreds
// of points, at the origin and at survey coordinates; noisy lines whose noise is about the band;
// zigzags exactly 0.25 off their line; lines turning back on themselves, with points repeated,
// and closed ones; road vertices flagged.
TEST(ThinPolyline, KeepsThePointsTheBandRuleKeeps) {
  std::mt19937_64 g(4400001);
  std::uniform_real_distribution<double> u(0, 1);
  struct Case {
    std::string what;
    std::vector<std::pair<float, float>> pts;
    bool roads = false;
  };
  std::vector<Case> cases;
  for (const auto& [n, ox, oy] : {std::tuple{4000, 0.0, 0.0}, {20000, 0.0, 0.0}, {4000, 300000.0, 7000000.0}}) {
    Case c{"circle of " + std::to_string(n) + " at " + std::to_string(int(oy)), {}};
    for (int i = 0; i < n; ++i)
      c.pts.emplace_back(float(ox + 600 * std::cos(2 * M_PI * i / (n - 1))), float(oy + 600 * std::sin(2 * M_PI * i / (n - 1))));
    cases.push_back(c);
  }
  for (int k = 0; k < 24; ++k) {
    const double noise = 0.1 + 0.3 * u(g), ox = k % 3 == 2 ? 300000 : 0, oy = k % 3 == 2 ? 7000000 : 0;
    Case c{"noisy line " + std::to_string(k), {}, k % 4 == 1};
    double px = 0, py = 0, heading = 2 * M_PI * u(g);
    for (int i = 0; i < 2000; ++i) {
      const double off = noise * (2 * u(g) - 1);
      c.pts.emplace_back(float(ox + px - off * std::sin(heading)), float(oy + py + off * std::cos(heading)));
      const double step = k % 2 ? 0.05 + 0.3 * u(g) : 1 + 4 * u(g);
      heading += 0.02 * (2 * u(g) - 1);
      if (u(g) < 0.01) heading += M_PI * (0.5 + u(g));  // a sharp turn, or back
      if (u(g) < 0.02) c.pts.push_back(c.pts.back());    // a point repeated
      px += step * std::cos(heading);
      py += step * std::sin(heading);
    }
    if (k % 5 == 0) c.pts.push_back(c.pts.front());  // closed
    cases.push_back(c);
  }
  for (const float a : {0.25f, 0.125f, 0.2500001f}) {
    Case c{"zigzag " + std::to_string(a), {}};
    for (int i = 0; i < 3000; ++i) c.pts.emplace_back(float(i) * 0.5f, i % 2 ? a : -a);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Line in(c.pts);
    if (c.roads)
      for (int i = 2; i < in.n; i += 97) in.flag[std::size_t(i)] = 1;
    Line out({}, in.n);
    ThinPolyline(in.x.data(), in.y.data(), in.n, in.flag.data(), c.roads ? 1 : 0, out.x.data(), out.y.data(), out.n);
    const auto want = bandRule(in, c.roads ? in.flag.data() : nullptr);
    ASSERT_EQ(out.n, int(want.size()));
    EXPECT_EQ(out.points(), want);
  }
}

// ThinContour, the thinning of the contour an expansion starts from: a closed contour that the
// band would leave with no area, turned over, or crossing itself keeps its points; any other is
// thinned as ThinPolyline thins it.
TEST(ThinPolyline, AContourKeepsWhatHoldsItsAreaAndSense) {
  // An 85 x 0.17 sliver turned 20 degrees: the band lays its sides onto one chord.
  std::vector<std::pair<float, float>> sliver;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {85.0, 0.0}, {85.0, 0.17}, {0.0, 0.17}, {0.0, 0.0}}) {
    const double a = 20 * M_PI / 180;
    sliver.emplace_back(float(x * std::cos(a) - y * std::sin(a)), float(x * std::sin(a) + y * std::cos(a)));
  }
  std::vector<std::pair<float, float>> reversed(sliver.rbegin(), sliver.rend());
  // A thin lens whose chord back to its start crosses its upper side.
  const std::vector<std::pair<float, float>> lens = {{0, 0},  {20, 0.3f},   {40, -0.1f},  {60, 0.3f}, {80, 0},
                                                     {60, 0}, {40, -0.2f}, {20, -0.2f}, {0, 0}};
  std::vector<std::pair<float, float>> circle, open;
  for (int i = 0; i <= 300; ++i) circle.emplace_back(float(100 * std::cos(2 * M_PI * i / 300)), float(100 * std::sin(2 * M_PI * i / 300)));
  for (int i = 0; i <= 20; ++i) open.emplace_back(float(i), i % 2 ? 0.1f : 0.0f);
  // A contour crossing itself already, its sides dotted with points the band drops.
  std::vector<std::pair<float, float>> crossing;
  for (auto [ax, ay, bx, by] : {std::array{0.0, 0.0, 100.0, 100.0}, {100, 100, 100, 0}, {100, 0, 0, 60}, {0, 60, 0, 0}})
    for (int k = 0; k < 4; ++k) crossing.emplace_back(float(ax + (bx - ax) * k / 4), float(ay + (by - ay) * k / 4));
  crossing.push_back(crossing.front());
  const struct {
    const char* what;
    std::vector<std::pair<float, float>> pts;
    bool whole;
  } cases[] = {
      {"a clockwise sliver", sliver, true},
      {"an anticlockwise sliver", reversed, true},
      {"a lens its chord would cross", lens, true},
      {"a circle", circle, false},
      {"an open line", open, false},
      {"a contour crossing itself", crossing, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Line in(c.pts), thin({}, int(c.pts.size()));
    ThinPolyline(in.x.data(), in.y.data(), in.n, nullptr, 0, thin.x.data(), thin.y.data(), thin.n);
    ASSERT_LT(thin.n, in.n);  // the band drops points of each
    ThinContour(in.x.data(), in.y.data(), in.n, nullptr, 0);
    EXPECT_EQ(in.points(), c.whole ? c.pts : thin.points());
  }
}

// ---------------------------------------------------------------------------------------------
// The loop collapsed on a growing edge line

struct ClipCase {
  const char* what;
  std::vector<std::pair<float, float>> in;
  ClipMode mode;
  bool found;
  std::vector<std::pair<float, float>> out;
};
TEST(ClipSelfCrossing, CollapsesTheLoopOfTheNewestSegment) {
  // A bay: the newest segment (15,10)-(15,-5) crosses segment 2 at (15,0).
  const std::vector<std::pair<float, float>> bay = {{0, 0},   {10, 0},  {20, 0},
                                                    {20, 10}, {15, 10}, {15, -5}};
  const ClipCase cases[] = {
      {"bay loop collapsed",
       bay,
       ClipMode::Collapsing,
       true,
       {{0, 0}, {10, 0}, {15, 0}, {15, 0}, {15, 0}, {15, -5}}},
      {"newest point on the end of an older segment keeps that vertex",
       {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {15, 10}, {20, 0}},
       ClipMode::Collapsing,
       true,
       {{0, 0}, {10, 0}, {20, 0}, {20, 0}, {20, 0}, {20, 0}}},
      {"newest point on the start of an older segment keeps that vertex",
       {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {15, 10}, {10, 0}},
       ClipMode::Collapsing,
       true,
       {{0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}}},
      {"no crossing",
       {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {15, 10}, {15, 5}},
       ClipMode::Collapsing,
       false,
       {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {15, 10}, {15, 5}}},
      {"parallel segments are passed over",
       {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {15, 10}, {15, 0}, {18, 0}},
       ClipMode::Collapsing,
       false,
       {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {15, 10}, {15, 0}, {18, 0}}},
      {"three points are left alone",
       {{0, 0}, {10, 0}, {5, -5}},
       ClipMode::Collapsing,
       false,
       {{0, 0}, {10, 0}, {5, -5}}},
      {"only the three segments before the adjacent one are tested",
       {{0, 0}, {100, 0}, {100, 10}, {90, 10}, {90, 20}, {80, 20}, {80, 30}, {50, -10}},
       ClipMode::Collapsing,
       false,
       {{0, 0}, {100, 0}, {100, 10}, {90, 10}, {90, 20}, {80, 20}, {80, 30}, {50, -10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Line l(c.in);
    EXPECT_EQ(ClipSelfCrossing(l.x.data(), l.y.data(), l.n, c.mode), c.found);
    expectPoints(l.points(), c.out, 1e-5f);
  }
}

}  // namespace
