/*
 * Tests plane geometry helpers. These cover clipping a segment to a 0–10 window and its out codes,
 * text angles from a direction, and moving and turning a point into a local frame. They also cover
 * ordering a pair, unit scaling, point-to-segment distance and the intersection status of two
 * segments. Table cases run as GoogleTest value parameters or loops, and each prints its
 * description on failure.
 */
#include "common/clip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ClipCase {
  const char* what;
  float xa, ya, xb, yb;
  bool visible;
  float rxa = 0, rya = 0, rxb = 0, ryb = 0;  // expected ends when visible
};

class ClipSegTest : public ::testing::TestWithParam<ClipCase> {};
TEST_P(ClipSegTest, AgainstUnitSquare) {
  const ClipCase& c = GetParam();
  float xa = c.xa, ya = c.ya, xb = c.xb, yb = c.yb;
  // ClipSeg moves the ends in place and returns whether any part lies in the window, whose bounds
  // are 0 and 10 on both axes.
  bool v = common::ClipSeg(xa, ya, xb, yb, 0, 10, 0, 10);
  ASSERT_EQ(v, c.visible) << c.what;
  // Hidden cases carry no expected ends.
  if (!v) return;
  EXPECT_NEAR(xa, c.rxa, 1e-5) << c.what;
  EXPECT_NEAR(ya, c.rya, 1e-5) << c.what;
  EXPECT_NEAR(xb, c.rxb, 1e-5) << c.what;
  EXPECT_NEAR(yb, c.ryb, 1e-5) << c.what;
}
// Clipping keeps direction, so the reversed crossing yields 10,5 then 0,5. A segment meeting the
// window only at the corner 0,10 is visible with both ends there, and a zero-length segment
// outside is hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipSegTest,
    ::testing::Values(ClipCase{"crossing", -5, 5, 15, 5, true, 0, 5, 10, 5},
                      ClipCase{"crossing reversed", 15, 5, -5, 5, true, 10, 5, 0, 5},
                      ClipCase{"outside, both ends left", -5, -5, -1, 20, false},
                      ClipCase{"outside, passes the corner", -5, 4, 4, 15, false},
                      ClipCase{"inside", 2, 2, 3, 3, true, 2, 2, 3, 3},
                      ClipCase{"on the border", 0, 0, 10, 0, true, 0, 0, 10, 0},
                      ClipCase{"touches the corner", -5, 5, 5, 15, true, 0, 10, 0, 10},
                      ClipCase{"diagonal through", -5, -5, 15, 15, true, 0, 0, 10, 10},
                      ClipCase{"vertical crossing", 5, -3, 5, 13, true, 5, 0, 5, 10},
                      ClipCase{"one end inside", 5, 5, 5, 20, true, 5, 5, 5, 10},
                      ClipCase{"zero length outside", 20, 20, 20, 20, false}));

TEST(OutCode, Bits) {
  // A point off two sides combines two bits: -1,11 gives 18 and 11,-1 gives 12. Points on the
  // border count as inside.
  EXPECT_EQ(common::OutCode(-1, 11, 0, 10, 0, 10), 18);
  EXPECT_EQ(common::OutCode(11, -1, 0, 10, 0, 10), 12);
  EXPECT_EQ(common::OutCode(0, 10, 0, 10, 0, 10), 0);
  EXPECT_EQ(common::OutCode(5, 5, 0, 10, 0, 10), 0);
}

TEST(TextAngle, Signs) {
  struct {
    float dx, dy, angle;
  } cases[] = {{1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, -90}, {0, 0, 0},
               {1, 1, 45}, {-1, -1, 225}, {1, -1, -45}, {-1, 1, 135}};
  // Angles are in degrees. For negative dx they fall between 90 and 270 (-1,-1 gives 225),
  // otherwise between -90 and 90, and the zero vector gives 0.
  for (auto& c : cases) EXPECT_NEAR(common::TextAngleOf(c.dx, c.dy), c.angle, 1e-4) << c.dx << "," << c.dy;
}

TEST(GlobalToLocal, MovesAndTurns) {
  double x = 101, y = 200, z = 60;
  // The origin is 100,200,50, turned by 90 degrees. The offset 1,0 turns to 0,1, and z only loses
  // the origin's 50.
  common::GlobalToLocal(100, 200, 50, 90, x, y, z);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, 1, 1e-6);
  EXPECT_NEAR(z, 10, 1e-12);
  x = 99, y = 200, z = 50;  // dy = 0 with negative dx
  common::GlobalToLocal(100, 200, 50, 90, x, y, z);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, -1, 1e-6);
  x = 103, y = 204, z = 0;  // angle 0: moved only
  common::GlobalToLocal(100, 200, 0, 0, x, y, z);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  // The expected values use x'=dx·cos−dy·sin and y'=dx·sin+dy·cos, with 57.29578 degrees per
  // radian. The 1e-9 tolerance needs the routine's turn to agree closely with this.
  x = 103, y = 204;  // general turn agrees with the rotation matrix
  common::GlobalToLocal(100, 200, 0, 30, x, y, z);
  double a = 30 / 57.29578;
  EXPECT_NEAR(x, 3 * std::cos(a) - 4 * std::sin(a), 1e-9);
  EXPECT_NEAR(y, 3 * std::sin(a) + 4 * std::cos(a), 1e-9);
}

TEST(OrderPairAndUnits, Basics) {
  float a = 5, b = 2;
  common::OrderPair(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 5);
  common::OrderPair(a, b);
  EXPECT_EQ(a, 2);
  // METERS divides by 39.37, while the blank-padded "FEET  " leaves the value unchanged.
  EXPECT_FLOAT_EQ(common::ScaleUnits(39.37f, "METERS"), 1.0f);
  EXPECT_FLOAT_EQ(common::ScaleUnits(39.37f, "FEET  "), 39.37f);
}

}  // namespace

namespace {

struct SegDistCase {
  const char* what;
  float x, y, x1, y1, x2, y2;
  float dist;
};

class PointSegDistanceTest : public ::testing::TestWithParam<SegDistCase> {};
TEST_P(PointSegDistanceTest, Contract) {
  const SegDistCase& c = GetParam();
  EXPECT_NEAR(common::PointSegDistance(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.dist, 1e-5) << c.what;
}
// When the foot of the perpendicular falls off the segment, the nearer end is measured, so -3,4 is
// 5 from 0,0. Ends closer than 1E-30 give -1, while a 1e-20 segment is still measured.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointSegDistanceTest,
    ::testing::Values(SegDistCase{"foot on the segment", 5, 3, 0, 0, 10, 0, 3},
                      SegDistCase{"foot before the start: the start", -3, 4, 0, 0, 10, 0, 5},
                      SegDistCase{"foot beyond the end: the end", 13, -4, 0, 0, 10, 0, 5},
                      SegDistCase{"on the segment", 2.5f, 2.5f, 0, 0, 5, 5, 0},
                      SegDistCase{"at an end point", 10, 0, 0, 0, 10, 0, 0},
                      SegDistCase{"slanted", 0, 10, 0, 0, 10, 10, 7.0710678f},
                      SegDistCase{"coinciding ends", 3, 4, 1, 1, 1, 1, -1},
                      SegDistCase{"ends closer than 1E-30", 3, 4, 1e-31f, 0, 0, 1e-31f, -1},
                      SegDistCase{"tiny but real segment", 0, 1, 0, 0, 1e-20f, 0, 1}));

TEST(SegIntersect, StatusAndCrossing) {
  struct Case {
    const char* what;
    float a[4], b[4];
    // Status 5 means the crossing is on both segments, ends and float rounding at a shared vertex
    // included. Status 2 means on A only, 3 on B only and 1 on neither; 10.01 already counts as
    // off A.
    int status;
    float x, y;
  } cases[] = {
      {"crossing inside both", {0, 0, 10, 0}, {5, -5, 5, 5}, 5, 5, 0},
      {"touch at an end of A", {0, 0, 10, 0}, {10, -5, 10, 5}, 5, 10, 0},
      {"touch at ends of both", {0, 0, 10, 10}, {10, 10, 20, 0}, 5, 10, 10},
      {"through a vertex with rounding", {0.1f, 0.1f, 0.7f, 0.3f}, {0.7f, 0.3f, 0.7f, 5}, 5, 0.7f, 0.3f},
      {"on A only", {0, 0, 10, 0}, {5, 1, 5, 5}, 2, 5, 0},
      {"on B only", {0, 0, 10, 0}, {20, -5, 20, 5}, 3, 20, 0},
      {"on neither", {0, 0, 10, 0}, {20, 1, 20, 5}, 1, 20, 0},
      {"just past an end", {0, 0, 10, 0}, {10.01f, -5, 10.01f, 5}, 3, 10.01f, 0},
      {"parallel", {0, 0, 10, 0}, {0, 1, 10, 1}, 0, -7, -7},
      {"overlapping", {0, 0, 10, 0}, {5, 0, 15, 0}, 0, -7, -7},
      {"A of no length", {3, 3, 3, 3}, {0, 0, 10, 10}, 0, -7, -7},
  };
  for (const Case& c : cases) {
    // Starting from -7 shows that status 0 (parallel, overlapping or zero-length A) leaves x and y
    // untouched. Every other status writes the crossing of the two lines.
    float x = -7, y = -7;
    EXPECT_EQ(common::SegIntersect(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3], x, y), c.status)
        << c.what;
    EXPECT_NEAR(x, c.x, 1e-5) << c.what;
    EXPECT_NEAR(y, c.y, 1e-5) << c.what;
  }
}

}  // namespace
