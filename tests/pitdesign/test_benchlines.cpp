// Bench lines a planner can trust: on squares both ways, an L, a narrow notch, a many-sided
// circle and an open step, as they are and turned as on a turned project, expanded up and down
// over two benches with and without densifying, every written vertex lies at the run from the
// bench line it was expanded from and no written line crosses itself. The oracle is this file's
// own geometry on the lines decoded from the trace files; the cleaning of the raw offset itself
// has worked answers in test_offsetclean.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pitdesign/expandtrace.h"
#include "tests/pitdesign/pitfixture.h"

using namespace pitdesign;

namespace {

using pittest::Points;
using Line = std::vector<std::pair<double, double>>;

double segDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  const double t = std::clamp(l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}
double lineDistance(double px, double py, const Line& line) {
  double best = 1e30;
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    best = std::min(best, segDistance(px, py, line[i].first, line[i].second, line[i + 1].first, line[i + 1].second));
  return best;
}

double cross(std::pair<double, double> o, std::pair<double, double> a, std::pair<double, double> b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}
bool onSegment(std::pair<double, double> p, std::pair<double, double> a, std::pair<double, double> b) {
  return std::min(a.first, b.first) <= p.first && p.first <= std::max(a.first, b.first) &&
         std::min(a.second, b.second) <= p.second && p.second <= std::max(a.second, b.second);
}
// Segments p and q share a point.
bool segmentsMeet(std::pair<double, double> p1, std::pair<double, double> p2, std::pair<double, double> q1,
                  std::pair<double, double> q2) {
  const double d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2), d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && onSegment(p1, q1, q2)) || (d2 == 0 && onSegment(p2, q1, q2)) ||
         (d3 == 0 && onSegment(q1, p1, p2)) || (d4 == 0 && onSegment(q2, p1, p2));
}
// The first pair of segments of the line that meet without being neighbours (a closed line's
// first and last segments are neighbours), compared all with all; "" when none.
std::string firstSelfCrossing(const Line& l) {
  const bool closed = l.size() > 3 && l.front() == l.back();
  const std::size_t m = l.size() - 1;
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = i + 2; j < m; ++j) {
      if (closed && i == 0 && j == m - 1) continue;
      if (segmentsMeet(l[i], l[i + 1], l[j], l[j + 1]))
        return "segments " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " near (" +
               std::to_string(l[j].first) + ", " + std::to_string(l[j].second) + ")";
    }
  return "";
}

double signedArea(const Line& l) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < l.size(); ++i) a += l[i].first * l[i + 1].second - l[i + 1].first * l[i].second;
  return a / 2;
}

struct Box {
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
};
Box boxOf(const Line& l) {
  Box b;
  for (auto [x, y] : l) {
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
  }
  return b;
}

// The shapes, all with straight sides of at least 60 except the circle's.
const Points kSquareCW = {{0, 0}, {0, 200}, {200, 200}, {200, 0}, {0, 0}};
const Points kSquareCCW = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}};
// Arms 150 wide, counter-clockwise.
const Points kL = {{0, 0}, {400, 0}, {400, 150}, {150, 150}, {150, 400}, {0, 400}, {0, 0}};
// A square with a slot 20 wide and 80 deep from the middle of its top, clockwise.
const Points kNotch = {{0, 0}, {0, 200}, {90, 200}, {90, 120}, {110, 120}, {110, 200}, {200, 200}, {200, 0}, {0, 0}};
const Points kStep = {{0, 0}, {120, 0}, {120, 80}, {240, 80}};

Points circle(int sides, double radius) {
  Points p;
  for (int i = 0; i < sides; ++i) {
    const double a = -2 * M_PI * i / sides;  // clockwise
    p.emplace_back(float(200 + radius * std::cos(a)), float(200 + radius * std::sin(a)));
  }
  p.push_back(p.front());
  return p;
}

// The shape turned by 25 degrees about a point 3,000 east and 1,500 north of it, as a map of a
// turned project holds it: no side is straight in single precision any more.
Points turned(const Points& p) {
  const double a = 25 * M_PI / 180;
  Points out;
  for (auto [x, y] : p) {
    const double u = x + 3000.0, v = y + 1500.0;
    out.emplace_back(float(u * std::cos(a) - v * std::sin(a)), float(u * std::sin(a) + v * std::cos(a)));
  }
  if (p.front() == p.back()) out.back() = out.front();
  return out;
}

class BenchLineTest : public pittest::ExpandTest {};

TEST_F(BenchLineTest, EveryWrittenVertexLiesAtTheRunAndNoLineCrossesItself) {
  struct Shape {
    const char* name;
    Points pts;
  };
  const Shape shapes[] = {{"square clockwise", kSquareCW}, {"square counter-clockwise", kSquareCCW},
                          {"L counter-clockwise", kL},      {"notch 20 wide", kNotch},
                          {"circle of 360 points", circle(360, 1000)}, {"open step", kStep}};
  constexpr double kRun = 15;  // 45 degrees, interval 15
  for (bool turn : {false, true})
    for (const Shape& shape : shapes)
      for (float interval : {15.0f, -15.0f})
        for (float densify : {0.0f, 1.0f, 5.0f, 10.0f}) {
          SCOPED_TRACE(testing::Message() << shape.name << (interval > 0 ? ", up" : ", down") << ", densify "
                                          << densify << (turn ? ", turned" : ""));
          SetUp();
          source("1160", turn ? turned(shape.pts) : shape.pts);
          gExpandRequest.ReqExpansions = 2;
          gExpandRequest.ReqInterval = interval;
          gExpandRequest.ReqSlope = 45;
          ExpandOptions opt;
          opt.Densify = densify > 0 ? 1 : 0;
          opt.DensifyInterval = densify;
          ASSERT_EQ(ExpandTrace(gExpandRequest, RecordContour(), opt).result, kExpandDone);
          const auto traces = pittest::storedTraces();
          ASSERT_EQ(traces.size(), 3u);
          const bool closed = shape.pts.front() == shape.pts.back();
          for (std::size_t b = 1; b <= 2; ++b) {
            SCOPED_TRACE(testing::Message() << "bench " << b);
            const Line& below = traces[b - 1].pts;
            const Line& line = traces[b].pts;
            ASSERT_GE(line.size(), closed ? 5u : 4u);
            double worst = 0;
            std::size_t at = 0;
            for (std::size_t i = 0; i < line.size(); ++i) {
              const double off = std::fabs(lineDistance(line[i].first, line[i].second, below) - kRun);
              if (off > worst) worst = off, at = i;
            }
            // Turned, a corner next to a short segment of the bench below (densifying at 1 leaves
            // them by the corners) has its mitre point carry the rounding of that segment's
            // direction, a few hundredths.
            EXPECT_LE(worst, turn ? 0.05 : 0.01)
                << "vertex " << at + 1 << " (" << line[at].first << ", " << line[at].second
                                   << ") of " << line.size();
            EXPECT_EQ(firstSelfCrossing(line), "");
            if (closed) {
              // Closed, turning as before, and grown or shrunk by the run all round: the line
              // kept is the bench's own, not a loop cut off it.
              EXPECT_EQ(line.front(), line.back());
              EXPECT_EQ(signedArea(line) > 0, signedArea(below) > 0);
              if (turn) continue;  // a turned line's extent is no square box
              const bool grows = (interval > 0) == (signedArea(below) < 0);
              const double by = grows ? kRun : -kRun;
              const Box was = boxOf(below), is = boxOf(line);
              EXPECT_NEAR(is.x0, was.x0 - by, 0.3);
              EXPECT_NEAR(is.y0, was.y0 - by, 0.3);
              EXPECT_NEAR(is.x1, was.x1 + by, 0.3);
              EXPECT_NEAR(is.y1, was.y1 + by, 0.3);
            } else if (!closed) {
              // The ends are the end offsets: the run to the left of the first and last segments
              // (to the right going down).
              const double side = interval > 0 ? kRun : -kRun;
              const auto& s = below;
              auto leftOf = [&](std::pair<double, double> a, std::pair<double, double> c,
                                std::pair<double, double> at) {
                const double l = std::hypot(c.first - a.first, c.second - a.second);
                return std::pair<double, double>{at.first - side * (c.second - a.second) / l,
                                                 at.second + side * (c.first - a.first) / l};
              };
              const auto first = leftOf(s[0], s[1], s[0]);
              const auto last = leftOf(s[s.size() - 2], s.back(), s.back());
              EXPECT_NEAR(line.front().first, first.first, 0.01);
              EXPECT_NEAR(line.front().second, first.second, 0.01);
              EXPECT_NEAR(line.back().first, last.first, 0.01);
              EXPECT_NEAR(line.back().second, last.second, 0.01);
            }
          }
        }
}

}  // namespace
