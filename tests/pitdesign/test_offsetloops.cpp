// Loops taken out of a line: a crossing turned round with every point kept (two points rounding
// swapped, a corner overshot and come back across), a vertex touching another segment cut to
// that place, a segment folding back losing its vertex, a lobe hanging at a point kept or split
// off; a neck's two sides, or a hairpin's arms, rounded onto one line rounded apart; parts of
// one line that meet once rounded at a northing of 7,000,000 (reals 1/32 apart in x, 0.5 in y)
// moved apart by a step.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "pitdesign/offsetloops.h"

using namespace pitdesign;

namespace {

using Pts = std::vector<std::pair<float, float>>;

TEST(TakeOutLoops, WorkedAnswers) {
  struct Case {
    const char* what;
    Pts in;
    bool closed;
    Pts out;
  } cases[] = {
      {"two points swapped", {{0, 0}, {10, 0}, {10, 10}, {4, 9.9f}, {6, 9.9f}, {0, 10}, {0, 0}}, true,
       {{0, 0}, {10, 0}, {10, 10}, {6, 9.9f}, {4, 9.9f}, {0, 10}, {0, 0}}},
      {"corner overshot, clockwise",
       {{300, 300}, {300, 400}, {400, 400}, {399.788f, 400.212f}, {400, 300}, {300, 300}},
       true,
       {{300, 300}, {300, 400}, {399.788f, 400.212f}, {400, 400}, {400, 300}, {300, 300}}},
      {"corner overshot, anticlockwise",
       {{300, 300}, {400, 300}, {399.788f, 400.212f}, {400, 400}, {300, 400}, {300, 300}},
       true,
       {{300, 300}, {400, 300}, {400, 400}, {399.788f, 400.212f}, {300, 400}, {300, 300}}},
      {"vertex on a segment", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 0}, {0, -5}}, false, {{0, 0}, {5, 0}, {0, -5}}},
      {"folding back", {{0, 0}, {10, 0}, {10, 10}, {10, 5}, {0, 10}, {0, 0}}, true,
       {{0, 0}, {10, 0}, {10, 5}, {0, 10}, {0, 0}}},
      {"simple: as it was", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> x{0}, y{0};
    for (auto [px, py] : c.in) x.push_back(px), y.push_back(py);
    EXPECT_EQ(IsSimpleLine(x, y, c.closed), c.in == c.out);
    EXPECT_TRUE(TakeOutLoops(x, y, c.closed));
    Pts got;
    for (std::size_t i = 1; i < x.size(); ++i) got.emplace_back(x[i], y[i]);
    EXPECT_EQ(got, c.out);
    EXPECT_TRUE(IsSimpleLine(x, y, c.closed));
  }
}

// A rectangle with a lobe hanging at (300, 310), both turning as the line turns: the line bounds
// both, and the lobe stays; asked for lobes (a line rounded for writing, which must touch
// nothing), it is split off at that point into a line of its own.
TEST(TakeOutLoops, ALobeHangingAtAPointStaysOrIsSplitOff) {
  const Pts ring = {{300, 300}, {400, 300}, {400, 320}, {300, 320}, {300, 310}, {293, 312},
                    {290, 310}, {293, 308}, {300, 310}, {300, 300}};
  std::vector<float> x{0}, y{0};
  for (auto [px, py] : ring) x.push_back(px), y.push_back(py);
  EXPECT_FALSE(IsSimpleLine(x, y, true));
  EXPECT_TRUE(TakeOutLoops(x, y, true));
  Pts got;
  for (std::size_t i = 1; i < x.size(); ++i) got.emplace_back(x[i], y[i]);
  EXPECT_EQ(got, ring);

  std::vector<SplitLine> lobes;
  EXPECT_TRUE(TakeOutLoops(x, y, true, &lobes));
  got.clear();
  for (std::size_t i = 1; i < x.size(); ++i) got.emplace_back(x[i], y[i]);
  EXPECT_EQ(got, (Pts{{300, 300}, {400, 300}, {400, 320}, {300, 320}, {300, 310}, {300, 300}}));
  ASSERT_EQ(lobes.size(), 1u);
  Pts lobe;
  for (std::size_t i = 1; i < lobes[0].x.size(); ++i) lobe.emplace_back(lobes[0].x[i], lobes[0].y[i]);
  EXPECT_EQ(lobe, (Pts{{300, 310}, {293, 312}, {290, 310}, {293, 308}, {300, 310}}));
}

// The two sides of a neck 0.242 wide at a northing of 7,000,000 (reals 0.5 apart) round onto one
// line: the side rounded away from where it lies goes the other way, a real off; a touch that is
// there before rounding stays.
TEST(RoundApart, SidesLaidOntoOneLineGoBack) {
  constexpr double X = 300000, Y = 7000000, h = 0.121;
  const std::vector<std::pair<double, double>> neck = {
      {X - 20, Y - 10}, {X, Y - 10}, {X, Y - h}, {X + 30, Y - h}, {X + 30, Y - 10}, {X + 50, Y - 10}, {X + 50, Y + 10},
      {X + 30, Y + 10}, {X + 30, Y + h}, {X, Y + h}, {X, Y + 10}, {X - 20, Y + 10}, {X - 20, Y - 10}};
  std::vector<double> ex{0}, ey{0};
  std::vector<float> x{0}, y{0};
  for (auto [px, py] : neck) ex.push_back(px), ey.push_back(py), x.push_back(float(px)), y.push_back(float(py));
  ASSERT_EQ(y[3], y[10]);  // both sides on y = 7,000,000
  EXPECT_FALSE(IsSimpleLine(x, y, true));
  EXPECT_TRUE(RoundApart(x, y, true, ex, ey));
  EXPECT_TRUE(IsSimpleLine(x, y, true));
  // One side moved a real, towards where it lies; every other point as it was rounded.
  int moved = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    EXPECT_EQ(x[i], float(ex[i])) << i;
    if (y[i] != float(ey[i])) {
      ++moved;
      EXPECT_EQ(y[i], std::nextafter(float(ey[i]), ey[i] > Y ? HUGE_VALF : -HUGE_VALF)) << i;
    }
  }
  EXPECT_EQ(moved, 2);

  // An open hairpin whose arms lie 0.44 apart about y = 7,000,000 (an open line's inner offset
  // between the arms of a U): rounding lays its arms onto one line, back along itself, its tip one
  // point. One arm goes a real off; the line is simple, each point within a real of its own.
  const std::vector<std::pair<double, double>> hairpin = {{X + 100, Y + 0.22}, {X, Y + 0.22}, {X, Y - 0.22}, {X + 120, Y - 0.22}};
  std::vector<double> hx{0}, hy{0};
  std::vector<float> px{0}, py{0};
  for (auto [qx, qy] : hairpin) hx.push_back(qx), hy.push_back(qy), px.push_back(float(qx)), py.push_back(float(qy));
  ASSERT_EQ(std::pair(px[2], py[2]), std::pair(px[3], py[3]));  // the tip one point
  EXPECT_FALSE(IsSimpleLine(px, py, false));
  EXPECT_TRUE(RoundApart(px, py, false, hx, hy));
  EXPECT_TRUE(IsSimpleLine(px, py, false));
  ASSERT_EQ(px.size(), 5u);
  for (std::size_t i = 1; i < px.size(); ++i) {
    EXPECT_EQ(px[i], float(hx[i])) << i;
    EXPECT_LE(std::fabs(py[i] - hy[i]), 0.5) << i;
  }
  EXPECT_NE(py[1], py[4]) << "the arms apart";

  // The vertex (10, 0) on the segment from (0, 0) to (20, 0) as it was drawn: no rounding to undo.
  std::vector<float> tx{0, 0, 20, 20, 10, 10, 0, 0}, ty{0, 0, 0, 10, 10, 0, 10, 0};
  std::vector<double> tex(tx.begin(), tx.end()), tey(ty.begin(), ty.end());
  EXPECT_FALSE(RoundApart(tx, ty, true, tex, tey));
  EXPECT_EQ(tx, (std::vector<float>{0, 0, 20, 20, 10, 10, 0, 0}));
}

TEST(SeparateParts, WorkedAnswers) {
  constexpr float X = 300000, Y = 7000000;
  const Pts tipDown = {{X, Y}, {X + 10, Y + 10}, {X - 10, Y + 10}, {X, Y}};
  const Pts tipUp = {{X, Y}, {X - 10, Y - 10}, {X + 10, Y - 10}, {X, Y}};
  const Pts square = {{X - 10, Y - 10}, {X + 10, Y - 10}, {X + 10, Y}, {X - 10, Y}, {X - 10, Y - 10}};
  const Pts apart = {{X, Y - 1}, {X - 10, Y - 10}, {X + 10, Y - 10}, {X, Y - 1}};
  const Pts across = {{X - 5, Y - 5}, {X + 15, Y - 5}, {X + 15, Y + 5}, {X - 5, Y + 5}, {X - 5, Y - 5}};
  struct Case {
    const char* what;
    Pts a, b;
    bool separated;
    Pts outA, outB;
  } cases[] = {
      // The shortest step, 1/32 west, parts them.
      {"tips rounded to one point", tipDown, tipUp, true,
       {{X - 0.03125f, Y}, {X + 10, Y + 10}, {X - 10, Y + 10}, {X - 0.03125f, Y}}, tipUp},
      // Along the square's edge a step of 1/32 still touches it, and south crosses it.
      {"a tip on the other's edge", tipDown, square, true,
       {{X, Y + 0.5f}, {X + 10, Y + 10}, {X - 10, Y + 10}, {X, Y + 0.5f}}, square},
      {"apart: as they were", tipDown, apart, true, tipDown, apart},
      {"overlapping by 5: no step parts them", across, square, false, across, square},
  };
  const auto line = [](const Pts& p, std::vector<float>& x, std::vector<float>& y) {
    x = {0}, y = {0};
    for (auto [px, py] : p) x.push_back(px), y.push_back(py);
  };
  const auto points = [](const std::vector<float>& x, const std::vector<float>& y) {
    Pts p;
    for (std::size_t i = 1; i < x.size(); ++i) p.emplace_back(x[i], y[i]);
    return p;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> ax, ay, bx, by;
    line(c.a, ax, ay);
    line(c.b, bx, by);
    EXPECT_EQ(SeparateParts({{&ax, &ay, true}, {&bx, &by, true}}), c.separated);
    EXPECT_EQ(points(ax, ay), c.outA);
    EXPECT_EQ(points(bx, by), c.outB);
  }
}

}  // namespace
