// Ramp helpers: vertex indices round a closed contour and along an open one, and the point where
// a sloped segment meets a road at its grade (worked by hand for each case).
#include <gtest/gtest.h>

#include <cmath>

#include "pitdesign/ramp.h"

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

}  // namespace
