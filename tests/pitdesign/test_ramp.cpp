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


using Points = std::vector<std::pair<float, float>>;
constexpr double kX0 = 1000, kY0 = 2000;  // project origin: files hold world coordinates

struct Stored {
  std::string name, type, name2;
  std::vector<std::pair<double, double>> pts;  // map coordinates
};

// Every live trace of the working pair, decoded from the directory and block files.
std::vector<Stored> storedTraces() {
  const datatest::Bytes dir = datatest::fileBytes("TILK.TR1");
  const datatest::Bytes blk = datatest::fileBytes("TILK.TR2");
  std::vector<Stored> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    Stored s;
    s.name = std::string(rt::trimRight(rt::getText(dir, e, 16)));
    const std::size_t b = std::size_t(rt::getI4(dir, e + 48) - 1) * 16;
    s.type = std::string(rt::trimRight(rt::getText(blk, b + 32, 16)));
    s.name2 = std::string(rt::trimRight(rt::getText(blk, b + 48, 16)));
    const int npt = rt::getI4(blk, b + 16);
    for (int i = 0; i < npt; ++i) {
      const std::size_t r = b + std::size_t(6 + i) * 16;
      s.pts.emplace_back(rt::getR8(blk, r) - kX0, rt::getR8(blk, r + 8) - kY0);
    }
    out.push_back(s);
  }
  return out;
}

// Index of the first point equal (within tol) to (x, y); -1 when none.
int findPoint(const Stored& s, double x, double y, double tol = 0.01) {
  for (std::size_t i = 0; i < s.pts.size(); ++i)
    if (std::hypot(s.pts[i].first - x, s.pts[i].second - y) <= tol) return int(i);
  return -1;
}

class RoadExpandTest : public pittest::PitTest {
 protected:
  void SetUp() override {
    PitTest::SetUp();
    auto& p = common::gProjectParams;
    p.ProjX0 = kX0;
    p.ProjY0 = kY0;
    p.ProjZ0 = 1100;
    p.ProjNZ = 20;
    p.ProjDZ = 15;
    ASSERT_EQ(common::OPNFIL("TILK", 1, "TR"), 0);
  }
  void source(std::string_view name, const Points& pts) {
    datatest::setTrace(name, pts);
    ASSERT_EQ(datatest::appendTrace(), 0);
    datatest::setTrace(name, pts);
  }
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
  int expand(int count, float interval, int roads, int rampOption) {
    kit::record::takeLog();
    auto& q = pitdesign::gExpandRequest;
    q.ReqExpansions = count;
    q.ReqInterval = interval;
    q.ReqSlope = 45;
    options = {};
    options.RoadCount = roads;
    options.RampOption = rampOption;
    return pitdesign::ExpandTrace(options);
  }
  pitdesign::ExpandOptions options;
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
  } cases[] = {
      {"up, ramp and pit lines", 15, 1, 1, 1, 2},
      {"down, ramp and pit lines", -15, 1, 1, 1, 2},
      {"three benches, ramp lines only", 15, 3, 2, 0, 6},
      {"three benches, no ramp lines", 15, 3, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source("1160", kThirds);
    road(1, {0, 100}, {0, 200}, 10);
    ASSERT_EQ(expand(c.count, c.interval, 1, c.rampOption), pitdesign::kExpandDone);
    const auto traces = storedTraces();
    std::vector<Stored> contours, ramps;
    for (std::size_t i = 1; i < traces.size(); ++i) (traces[i].type == "RAMP" ? ramps : contours).push_back(traces[i]);
    ASSERT_EQ(int(contours.size()), c.contours);
    ASSERT_EQ(int(ramps.size()), c.ramps);
    // The road moved with the tongue, bench by bench.
    const auto& q = pitdesign::gExpandRequest;
    const float reach = -150.0f * float(c.count) * (c.interval > 0 ? 1 : -1);
    EXPECT_NEAR(q.RoadX1[1], reach, 0.01);
    EXPECT_NEAR(q.RoadY1[1], 100, 0.01);
    EXPECT_NEAR(q.RoadX2[1], reach, 0.01);
    EXPECT_NEAR(q.RoadY2[1], 200, 0.01);
    for (std::size_t b = 0; b < contours.size(); ++b) {
      const Stored& s = contours[b];
      const double tip = -150.0 * double(b + 1) * (c.interval > 0 ? 1 : -1);
      const int a = findPoint(s, tip, 100);
      ASSERT_GE(a, 0) << "bench " << b + 1;
      EXPECT_EQ(findPoint(s, tip, 200), a + 1) << "the road segment, W wide, on the tongue's tip";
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
    }
  }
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

}  // namespace
