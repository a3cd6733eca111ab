// The expansion engine against analytic answers: offsets of squares, a many-sided circle and an
// open line by d = h / tan(angle), read back from the trace files with a reader of this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "pitdesign/expandtrace.h"
#include "tests/pitdesign/pitfixture.h"

using namespace pitdesign;
using datatest::Bytes;

namespace {

using pittest::Points;
using pittest::storedTraces;

double segDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}
double lineDistance(double px, double py, const Points& line) {
  double best = 1e30;
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    best = std::min(best, segDistance(px, py, line[i].first, line[i].second, line[i + 1].first,
                                      line[i + 1].second));
  return best;
}
bool insidePolygon(double px, double py, const Points& poly) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto [xi, yi] = poly[i];
    const auto [xj, yj] = poly[j];
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

const Points kClockwise = {{0, 0}, {0, 300}, {300, 300}, {300, 0}, {0, 0}};
const Points kCounterClockwise = {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}};
const Points kOpenL = {{0, 0}, {0, 100}, {100, 100}};

Points circle(int sides, float radius) {
  Points p;
  for (int i = 0; i < sides; ++i) {
    const double a = -2 * M_PI * i / sides;  // clockwise
    p.emplace_back(float(radius * std::cos(a)), float(radius * std::sin(a)));
  }
  p.push_back(p.front());
  return p;
}

class ExpandTraceTest : public pittest::ExpandTest {
 protected:
  int expand(int count, float interval, float slope, ExpandOptions opt = {}) {
    kit::record::takeLog();
    gExpandRequest.ReqExpansions = count;
    gExpandRequest.ReqInterval = interval;
    gExpandRequest.ReqSlope = slope;
    options = opt;
    built = ExpandTrace(gExpandRequest, RecordContour(), options);
    return built.result;
  }
  ExpandOptions options;
  ExpandBuilt built;
};

void writeUniformTemplate() {
  // 10 x 10 cells over the test area, 20 benches from 1100 to 1400, all 1000.
  datatest::writeText("EXPSLP01.PCF",
                      "Uniform 45 degrees\r\n   10   10   20\r\n     1100.00     1400.00        0.00\r\n"
                      "      900.00     1900.00      900.00     2400.00     1400.00     1900.00\r\n");
  Bytes data(2 * 10 * 10 * 20);
  for (std::size_t i = 0; i < data.size(); i += 2) rt::putI2(data, i, 1000);
  datatest::writeBytes("EXPSLP01.DAT", data);
}

// One bench up from the clockwise square by every run source: every vertex lies d = 15 outside
// the square, with the name the source asks for.
TEST_F(ExpandTraceTest, ClockwiseSquareGrowsByTheRun) {
  struct Case {
    const char* what;
    float slope;
    int doOffset;
    const char* name;
  } cases[] = {
      {"fixed angle 45", 45, 0, "1175."},
      {"slope template 1, all 1000", -1, 0, "1175."},
      {"horizontal offset keeps the name", 45, 1, "1160"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    writeUniformTemplate();
    source("1160", kClockwise);
    ExpandOptions opt;
    opt.DoOffset = c.doOffset;
    opt.OffsetDistance = 15;
    ASSERT_EQ(expand(1, 15, c.slope, opt), kExpandDone);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(built.benches, 1);
    EXPECT_EQ(built.records, std::vector<int>{2});
    const auto traces = storedTraces();
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].name, c.name);
    const auto& pts = traces[1].pts;
    ASSERT_GE(pts.size(), 9u);  // at least the two ends of each corner arc
    EXPECT_EQ(pts.front(), pts.back());
    for (auto [x, y] : pts) {
      EXPECT_NEAR(lineDistance(x, y, kClockwise), 15.0, 0.015) << x << "," << y;
      EXPECT_FALSE(insidePolygon(x, y, kClockwise)) << x << "," << y;
    }
    EXPECT_FALSE(gSlopeTemplateGrid.Open);
    for (int u = 20; u < 100; ++u) EXPECT_FALSE(rt::unitOpen(u)) << "unit " << u;
  }
}

// Inwards the square becomes the inner square of side 300 - 2d, one mitre point per corner:
// counter-clockwise going up, clockwise going down.
TEST_F(ExpandTraceTest, SquareShrinksToTheInnerSquare) {
  struct Case {
    const char* what;
    Points square;
    float interval;
    const char* name;
  } cases[] = {
      {"counter-clockwise, up", kCounterClockwise, 15, "1175."},
      {"clockwise, down", kClockwise, -15, "1145."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source("1160", c.square);
    ASSERT_EQ(expand(1, c.interval, 45), kExpandDone);
    const auto traces = storedTraces();
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].name, c.name);
    const auto& pts = traces[1].pts;
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts.front(), pts.back());
    for (auto [x, y] : pts) {
      EXPECT_NEAR(std::min(x, 300 - x), 15.0, 1e-3) << x << "," << y;
      EXPECT_NEAR(std::min(y, 300 - y), 15.0, 1e-3) << x << "," << y;
    }
  }
}

TEST_F(ExpandTraceTest, CircleGrowsByTheRunEveryBench) {
  source("1190", circle(360, 100));
  ASSERT_EQ(expand(3, 15, 45), kExpandDone);
  const auto traces = storedTraces();
  ASSERT_EQ(traces.size(), 4u);
  const char* names[] = {"1205.", "1220.", "1235."};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(traces[std::size_t(k)].name, names[k - 1]);
    const auto& pts = traces[std::size_t(k)].pts;
    EXPECT_EQ(pts.front(), pts.back());
    EXPECT_GT(pts.size(), 20u);
    for (auto [x, y] : pts) EXPECT_NEAR(std::hypot(x, y), 100 + 15.0 * k, 0.25);
  }
}

TEST_F(ExpandTraceTest, OpenLineGetsItsEndOffsets) {
  source("1205", kOpenL);
  ASSERT_EQ(expand(1, 15, 45), kExpandDone);
  const auto traces = storedTraces();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[1].name, "1220.");
  const auto& pts = traces[1].pts;
  // Left of the first segment going north, left of the last one going east.
  EXPECT_NEAR(pts.front().first, -15, 1e-3);
  EXPECT_NEAR(pts.front().second, 0, 1e-3);
  EXPECT_NEAR(pts.back().first, 100, 1e-3);
  EXPECT_NEAR(pts.back().second, 115, 1e-3);
  for (auto [x, y] : pts) EXPECT_NEAR(lineDistance(x, y, kOpenL), 15.0, 0.015) << x << "," << y;
}

// An offset that lands within 0.01 of a trace of that name writes nothing, and the next bench
// starts from that trace.
TEST_F(ExpandTraceTest, OffsetOntoAnExistingTraceWritesNothing) {
  struct Case {
    const char* name;
    float shift;
    std::size_t traces;  // after two benches
  } cases[] = {{"1160", 0.005f, 3}, {"1160", 0.02f, 4}, {"1175", 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " moved by " << c.shift);
    SetUp();
    Points inner;
    for (auto [x, y] : Points{{285, 15}, {285, 285}, {15, 285}, {15, 15}, {285, 15}})
      inner.emplace_back(x + c.shift, y - c.shift);
    datatest::setTrace(c.name, inner);
    ASSERT_EQ(datatest::appendTrace(), 0);
    source("1160", kCounterClockwise);
    ExpandOptions opt;
    opt.DoOffset = 1;
    opt.OffsetDistance = 15;
    ASSERT_EQ(expand(2, 15, 45, opt), kExpandDone);
    const auto traces = storedTraces();
    ASSERT_EQ(traces.size(), c.traces);
    // The last bench lies 15 inside the trace it started from: 30 inside the source, moved
    // with the existing trace when that was taken.
    const double sx = c.traces == 3 ? c.shift : 0;
    ASSERT_EQ(traces.back().pts.size(), 5u);
    for (auto [x, y] : traces.back().pts) {
      EXPECT_NEAR(std::min(x - sx, 300 - (x - sx)), 30, 2e-3) << x << "," << y;
      EXPECT_NEAR(std::min(y + sx, 300 - (y + sx)), 30, 2e-3) << x << "," << y;
    }
  }
}

TEST_F(ExpandTraceTest, RequestsThatCannotBeBuiltAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    const char* name;
    float interval, slope;
    int doOffset;
    const char* message;
    std::size_t boxCount = 1;  // the engine's box comes last
  } cases[] = {
      {"angle 0", "1160", 15, 0, 0, "Slope angle must lie between 0 and 90 degrees"},
      {"angle 90", "1160", 15, 90, 0, "Slope angle must lie between 0 and 90 degrees"},
      {"angle 120", "1160", 15, 120, 0, "Slope angle must lie between 0 and 90 degrees"},
      {"selector between templates", "1160", 15, -2.5f, 0, "Unknown slope selector"},
      {"selector below the dump surface", "1160", 15, -7, 0, "Unknown slope selector"},
      {"interval 0", "1160", 0, 45, 0, "interval must not be 0"},
      {"name is not an elevation", "TOPOLINE", 15, 45, 0, "TOPOLINE is not named by an elevation"},
      {"template without files", "1160", 15, -3, 0, "Could not open slope file"},
      {"dump design surface without its files", "1160", 15, -6, 0, "Could not open slope file", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source(c.name, kClockwise);
    const auto before = datatest::fileBytes("TILK.TR2");
    ExpandOptions opt;
    opt.DoOffset = c.doOffset;
    EXPECT_EQ(expand(1, c.interval, c.slope, opt), kExpandRefused);
    const auto b = boxes();
    ASSERT_EQ(b.size(), c.boxCount);
    EXPECT_EQ(b.back().rfind("box TILK: EXPAND Error | ", 0), 0u) << b.back();
    EXPECT_NE(b.back().find(c.message), std::string::npos) << b.back();
    EXPECT_TRUE(datatest::logHas("beep"));
    EXPECT_EQ(datatest::fileBytes("TILK.TR2"), before);
    EXPECT_EQ(storedTraces().size(), 1u);
  }
}

TEST_F(ExpandTraceTest, TopoLineIsOffsetUnderItsOwnName) {
  source("TOPOLINE", kOpenL);
  ExpandOptions opt;
  opt.DoOffset = 1;
  opt.OffsetDistance = 10;
  ASSERT_EQ(expand(1, 15, 45, opt), kExpandDone);
  const auto traces = storedTraces();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[1].name, "TOPOLINE");
  for (auto [x, y] : traces[1].pts) EXPECT_NEAR(lineDistance(x, y, kOpenL), 10.0, 0.01);
}

TEST_F(ExpandTraceTest, PointLimitsStopWithAWarningNamingTheBenchesBuilt) {
  struct Case {
    const char* what;
    Points pts;
    float densifyInterval;
  } cases[] = {
      // Densifying with a wide interval keeps every point: 20,000 with the closing point, no
      // room for the spare one.
      {"closed contour of 20,000 points", circle(19999, 5000), 1e6f},
      // Two arc ends per vertex: 24,000 work points.
      {"work polyline past 20,000 points", circle(12000, 2000), 1e6f},
      // 24,000 long, densified at 1.0 (0.5 is raised).
      {"densified contour past 20,000 points",
       {{0, 0}, {0, 6000}, {6000, 6000}, {6000, 0}, {0, 0}},
       0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source("1160", c.pts);
    ExpandOptions opt;
    opt.Densify = 1;
    opt.DensifyInterval = c.densifyInterval;
    EXPECT_EQ(expand(2, 15, 45, opt), kExpandStopped);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(b[0].find("TILK Warning | EXPAND stopped at bench 1"), std::string::npos) << b[0];
    EXPECT_NE(b[0].find("0 of 2 benches built"), std::string::npos) << b[0];
    EXPECT_EQ(storedTraces().size(), 1u);
    EXPECT_EQ(built.benches, 0);
    EXPECT_TRUE(built.records.empty());
  }
}

TEST_F(ExpandTraceTest, DensifiedSquareStillGrowsByTheRun) {
  source("1160", kClockwise);
  ExpandOptions opt;
  opt.Densify = 1;
  opt.DensifyInterval = 0.5f;
  ASSERT_EQ(expand(1, 15, 45, opt), kExpandDone);
  EXPECT_EQ(options.DensifyInterval, 1.0f);
  const auto traces = storedTraces();
  ASSERT_EQ(traces.size(), 2u);
  for (auto [x, y] : traces[1].pts) EXPECT_NEAR(lineDistance(x, y, kClockwise), 15.0, 0.015);
}

TEST_F(ExpandTraceTest, NothingWrittenWithoutBenchesOrWithRampLinesOnly) {
  struct Case {
    const char* what;
    int count, rampOption;
  } cases[] = {{"no benches asked", 0, 0}, {"ramp lines only", 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source("1160", kClockwise);
    ExpandOptions opt;
    opt.RampOption = c.rampOption;
    EXPECT_EQ(expand(c.count, 15, 45, opt), kExpandDone);
    EXPECT_EQ(storedTraces().size(), 1u);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(built.benches, c.count);
    EXPECT_TRUE(built.records.empty());
  }
  // The benches are still built one from the other: the last one lies 30 outside (less the
  // little the corner arcs of the first bench cut off).
  const auto& t = common::gTraceBuffer;
  EXPECT_EQ(t.TraceName, "1190.");
  ASSERT_GE(t.TraceNpt, 9);
  for (int i = 1; i <= t.TraceNpt; ++i)
    EXPECT_NEAR(lineDistance(t.TraceX[std::size_t(i)], t.TraceY[std::size_t(i)], kClockwise), 30.0,
                0.1);
}

// The contour handed in is the one expanded, under its own name, whatever the trace record held;
// the request handed in is the one followed.
TEST_F(ExpandTraceTest, TheSourceAndRequestGivenAreTheOnesExpanded) {
  source("1160", kClockwise);
  ExpandContour moved;
  moved.name = "1130";
  for (auto [x, y] : kClockwise) {
    moved.x.push_back(x + 500);
    moved.y.push_back(y);
  }
  ExpandRequest request;
  request.ReqExpansions = 2;
  request.ReqInterval = 15;
  request.ReqSlope = 45;
  gExpandRequest = ExpandRequest{};
  ExpandOptions opt;
  const ExpandBuilt b = ExpandTrace(request, moved, opt);
  ASSERT_EQ(b.result, kExpandDone);
  EXPECT_EQ(b.benches, 2);
  EXPECT_EQ(b.records, (std::vector<int>{2, 3}));
  const auto traces = storedTraces();
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_EQ(traces[1].name, "1145.");
  EXPECT_EQ(traces[2].name, "1160.");
  Points shifted;
  for (auto [x, y] : kClockwise) shifted.emplace_back(x + 500, y);
  for (auto [x, y] : traces[1].pts) EXPECT_NEAR(lineDistance(x, y, shifted), 15.0, 0.015) << x << "," << y;

  // A source of more points than a trace may hold is refused: nothing is written.
  kit::record::takeLog();
  ExpandContour huge;
  huge.name = "1130";
  for (int i = 0; i <= 20000; ++i) {
    huge.x.push_back(float(i));
    huge.y.push_back(float(i % 2));
  }
  const ExpandBuilt refused = ExpandTrace(request, huge, opt);
  EXPECT_EQ(refused.result, kExpandRefused);
  EXPECT_TRUE(refused.records.empty());
  EXPECT_EQ(storedTraces().size(), 3u);
  const auto b2 = boxes();
  ASSERT_EQ(b2.size(), 1u);
  EXPECT_NE(b2[0].find("would pass 20,000 points"), std::string::npos) << b2[0];
}

}  // namespace

// On a flat dump design surface below the new bench every run is the low design angle's: the
// expansion is, point for point, the one at that fixed angle; the surface is closed afterwards.
TEST_F(ExpandTraceTest, FlatDumpSurfaceExpandsAsItsDesignAngle) {
  pittest::DumpPair d;
  d.ncol = 5;
  d.nrow = 5;
  const double corners[6] = {900, 1900, 900, 2400, 1400, 1900};
  std::copy(std::begin(corners), std::end(corners), d.corners);
  d.a = 37;
  std::vector<std::vector<std::pair<double, double>>> results;
  for (float slope : {37.0f, -6.0f}) {
    SCOPED_TRACE(slope);
    SetUp();
    d.write();
    source("1160", circle(24, 100));
    ASSERT_EQ(expand(2, 15, slope), kExpandDone);
    EXPECT_TRUE(boxes().empty());
    const auto traces = storedTraces();
    ASSERT_EQ(traces.size(), 3u);
    results.push_back(traces[2].pts);
    EXPECT_FALSE(rt::unitOpen(kTopoUnit));
  }
  ASSERT_EQ(results[0].size(), results[1].size());
  for (std::size_t i = 0; i < results[0].size(); ++i) {
    EXPECT_NEAR(results[1][i].first, results[0][i].first, 1e-3) << i;
    EXPECT_NEAR(results[1][i].second, results[0][i].second, 1e-3) << i;
  }
}

// A slope template of zeros, 10 x 10 cells over the test area about (x0, y0) on the map: the
// slope gives no run anywhere.
void writeZeroTemplate(double x0, double y0) {
  char corners[120];
  std::snprintf(corners, sizeof corners, "%12.2f%12.2f%12.2f%12.2f%12.2f%12.2f\r\n", pittest::kX0 + x0 - 100,
                pittest::kY0 + y0 - 100, pittest::kX0 + x0 - 100, pittest::kY0 + y0 + 1400, pittest::kX0 + x0 + 400,
                pittest::kY0 + y0 - 100);
  datatest::writeText("EXPSLP01.PCF", std::string("No run\r\n   10   10   20\r\n     1100.00     1400.00        0.00\r\n") + corners);
  datatest::writeBytes("EXPSLP01.DAT", Bytes(2 * 10 * 10 * 20));
}

// Where the slope gives no run, the bench is the contour itself, closed or open. A road on it
// whose ramp would climb there cannot reach the bench: it ends as a road that does not reach, and
// the expansion goes on without it. At the origin and at a northing of 7,000,000.
TEST_F(ExpandTraceTest, NoRunGivesTheContourAndEndsARampThere) {
  // A clockwise pit 300 wide whose west wall steps out 18 over a road 30 wide (one concave end,
  // one convex: a walking ramp, north along the wall).
  Points stepped = {{0, 0}, {0, 100}, {18, 124}, {18, 900}, {0, 928}, {0, 1000}, {300, 1000}, {300, 0}, {0, 0}};
  struct Case {
    const char* what;
    Points pts;
    bool road;
  } cases[] = {{"a closed contour", kClockwise, false}, {"an open line", kOpenL, false}, {"a road", stepped, true}};
  for (const Case& c : cases)
    for (auto [x0, y0] : {std::pair{0.0, 0.0}, {300000.0, 7000000.0}}) {
      SCOPED_TRACE(testing::Message() << c.what << " at (" << x0 << ", " << y0 << ")");
      SetUp();
      writeZeroTemplate(x0, y0);
      Points pts = c.pts;
      for (auto& [x, y] : pts) x = float(x + x0), y = float(y + y0);
      source("1160", pts);
      ExpandOptions opt;
      if (c.road) {
        auto& q = gExpandRequest;
        q.RoadX1[1] = pts[1].first, q.RoadY1[1] = pts[1].second, q.RoadX2[1] = pts[2].first, q.RoadY2[1] = pts[2].second;
        q.RoadWidth[1] = 30;
        q.ReqGrade[1] = 10;
        opt.RoadCount = 1;
        opt.RampOption = 1;
        opt.Densify = 1;
        opt.DensifyInterval = 20;
      }
      EXPECT_EQ(expand(3, 15, -1, opt), kExpandDone);
      const auto b = boxes();
      if (c.road) {
        ASSERT_EQ(b.size(), 1u);
        EXPECT_NE(b[0].find("Road 1 does not reach bench 1175.: it ends at bench 1160, and no ramp lines are written"),
                  std::string::npos)
            << b[0];
      } else {
        EXPECT_TRUE(b.empty()) << b[0];
      }
      const auto traces = storedTraces();
      ASSERT_EQ(traces.size(), 4u) << "three benches, no ramp lines";
      for (std::size_t k = 1; k < traces.size(); ++k) {
        SCOPED_TRACE(traces[k].name);
        EXPECT_EQ(traces[k].name, std::to_string(1160 + 15 * k) + ".");
        // The contour, point for point: every vertex of each on the other.
        Points bench;
        for (auto [x, y] : traces[k].pts) bench.emplace_back(float(x), float(y));
        for (auto [x, y] : bench) EXPECT_LT(lineDistance(x, y, pts), 0.01) << x << "," << y;
        for (auto [x, y] : pts) EXPECT_LT(lineDistance(x, y, bench), 0.01) << x << "," << y;
      }
    }
}
