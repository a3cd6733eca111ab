// Loops taken out of a line: a crossing turned round with every point kept (two points rounding
// swapped, a corner overshot and come back across), a vertex touching another segment cut to
// that place, a segment folding back losing its vertex.
#include <gtest/gtest.h>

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

}  // namespace
