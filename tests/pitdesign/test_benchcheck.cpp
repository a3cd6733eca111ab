// The check of a bench before it is written, on its own and as BenchParts takes it: a bench that
// fails is computed again by the plain path, and failing again is refused. The plain path's
// answers are held to GEOS's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pitdesign/benchcheck.h"
#include "pitdesign/benchparts.h"
#include "tests/pitdesign/benchsource.h"
#include "tests/pitdesign/geosoffset.h"

namespace {

using namespace pitdesign;
using pittest::sourceOf;
using Pts = std::vector<std::pair<float, float>>;
namespace go = geosoffset;

BenchLine lineOf(const Pts& pts, float dx = 0, float dy = 0) {
  BenchLine l;
  for (auto [x, y] : pts) {
    l.x.push_back(x + dx);
    l.y.push_back(y + dy);
  }
  return l;
}

Pts square(float a, float b) { return {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}}; }

// The ring `r` round the segment from (0, 0) to (length, 0), counter-clockwise, its ends half
// circles of 16 chords.
Pts stadium(float length, float r) {
  Pts out;
  for (int end = 0; end < 2; ++end)
    for (int k = 0; k <= 16; ++k) {
      const double a = M_PI * (k / 16.0 - 0.5 + end);
      out.emplace_back(float((end == 0 ? length : 0) + r * std::cos(a)), float(r * std::sin(a)));
    }
  out.push_back(out.front());
  return out;
}

// A counter-clockwise square 0 .. 100 shrunk by 10 (a positive run goes left, inside) is the
// square 10 .. 90; grown by 10 its corners are arcs. Each row is one fault, with its words, or
// what is no fault.
TEST(BenchCheck, EachFaultOfAPartIsFound) {
  const BenchSource shrink = sourceOf(square(0, 100), true, 10);
  const BenchSource grow = sourceOf(square(0, 100), true, -10);
  Pts pulled = square(10, 90);
  pulled[2] = {87, 87};  // 13 from the contour
  const Pts bowtie = {{10, 10}, {90, 10}, {10, 90}, {90, 90}, {10, 10}};
  Pts reversed = square(10, 90);
  std::reverse(reversed.begin(), reversed.end());
  const Pts diagonal = {{10, 10}, {90, 10}, {90, 90}, {10, 10}};  // the diagonal passes 50 from it
  Pts nan = square(10, 90);
  nan[1].first = std::nanf("");
  // A clockwise sliver 85 x 0.17 thinned to the line there and back: the points have no sense,
  // the contour as digitized has, and grown by 4 its bench turns clockwise too.
  BenchSource sliver = sourceOf({{0, 0}, {85, 0}, {0, 0}}, true, 4);
  sliver.sense = -1;
  Pts grown = stadium(85, 4);
  std::reverse(grown.begin(), grown.end());
  // A road whose segment on the new bench is the square's south side: the ramp's points lie off
  // the run by design within the ground its ramp may take (here 30 from the road's segment on the
  // contour, the square's south side), not anywhere else, also not on the part that carries it.
  BenchSource road = shrink;
  road.roadCode.assign(std::size_t(road.npt) + 2, 0);
  road.roadCode[1] = road.roadCode[2] = 1;
  road.keepSegments = {{10, 10, 90, 10}};
  road.roadCount = 1;
  road.rampGround[1] = {{0, 0, 100, 0}, 30};
  Pts pulledNear = square(10, 90);
  pulledNear[1] = {90, 7};  // 7 from the contour, within the ramp's ground
  const Pts hole = {{40, 40}, {40, 60}, {60, 60}, {60, 40}, {40, 40}};
  struct Case {
    const char* what;
    const BenchSource& source;
    std::vector<BenchLine> parts;
    int part;  // the part that fails, 0 none
    const char* words;
  } cases[] = {
      {"the true bench", shrink, {lineOf(square(10, 90))}, 0, ""},
      {"a hole where no offset lies", shrink, {lineOf(square(10, 90)), lineOf(hole)}, 2, "from the bench before, not 10.00"},
      {"a vertex off the run within the ramp's ground", road, {lineOf(pulledNear)}, 0, ""},
      {"a vertex off the run on the road's part beyond the ramp's ground", road, {lineOf(pulled)}, 1,
       "from the bench before, not 10.00"},
      {"a hole away from the road", road, {lineOf(pulledNear), lineOf(hole)}, 2, "from the bench before, not 10.00"},
      {"a vertex 13 from the contour", shrink, {lineOf(pulled)}, 1, "from the bench before, not 10.00"},
      {"a part that crosses itself", shrink, {lineOf(bowtie)}, 1, "crosses or touches itself"},
      {"a part turned against its contour", shrink, {lineOf(reversed)}, 1, "turns against its contour"},
      {"a segment far from its vertices' distance", shrink, {lineOf(diagonal)}, 1, "from the bench before"},
      {"a point that is no number", shrink, {lineOf(nan)}, 1, "not a number"},
      {"at the distance, on the wrong side", grow, {lineOf(square(10, 90))}, 1, "on the wrong side"},
      {"the true bench of a contour thinned to a line", sliver, {lineOf(grown)}, 0, ""},
      {"a part turned as the thinned line, not its contour", sliver, {lineOf(stadium(85, 4))}, 1,
       "turns against its contour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BenchCheck r = CheckBench(c.source, c.parts);
    EXPECT_EQ(r.part, c.part) << r.why;
    EXPECT_NE(r.why.find(c.words), std::string::npos) << r.why;
  }
  // Far from the map's origin a vertex may lie off by the rounding onto the reals (0.5 apart at
  // 7,000,000), not by more.
  Pts far = square(0, 100), near = square(10, 90), off = square(10, 90);
  for (auto* p : {&far, &near, &off})
    for (auto& [x, y] : *p) x += 300000, y += 7000000;
  off[1].second -= 1.0f;  // 1 nearer than 10, two steps of the reals
  EXPECT_TRUE(CheckBench(sourceOf(far, true, 10), {lineOf(near)}).ok());
  EXPECT_TRUE(CheckBench(sourceOf(far, true, 10), {lineOf(off)}).ok());
  off[1].second -= 1.5f;  // 2.5 nearer: five steps
  EXPECT_FALSE(CheckBench(sourceOf(far, true, 10), {lineOf(off)}).ok());
}

// The same lines, point for point.
bool sameParts(const BenchOutcome& a, const BenchOutcome& b) {
  if (a.parts.size() != b.parts.size()) return false;
  for (std::size_t i = 0; i < a.parts.size(); ++i)
    if (a.parts[i].x != b.parts[i].x || a.parts[i].y != b.parts[i].y) return false;
  return true;
}

// The two paths as BenchParts takes them: a fast path that passes is kept as it is; one that
// fails gives way to the plain path; both failing, the bench is refused with what is wrong.
BenchOutcome turnedOver(const BenchSource& s, const BenchParameters& params) {
  BenchOutcome out = PlainBenchParts(s, params);
  for (BenchLine& l : out.parts) {
    std::reverse(l.x.begin() + 1, l.x.end());
    std::reverse(l.y.begin() + 1, l.y.end());
  }
  return out;
}
BenchOutcome pulledIn(const BenchSource& s, const BenchParameters& params) {
  BenchOutcome out = FastBenchParts(s, params);
  out.parts.front().x[2] = s.x[1];  // onto the contour itself
  out.parts.front().y[2] = s.y[1];
  return out;
}

TEST(BenchCheck, AFailingBenchIsComputedAgainOrRefused) {
  const Pts star = {{0, 0}, {60, -20}, {120, 0}, {100, 50}, {130, 110}, {60, 80}, {-10, 100}, {20, 50}, {0, 0}};
  const BenchSource s = sourceOf(star, true, 8);
  const BenchOutcome fast = FastBenchParts(s), plain = PlainBenchParts(s);
  ASSERT_TRUE(CheckBench(s, fast.parts).ok());
  ASSERT_TRUE(CheckBench(s, plain.parts).ok());
  EXPECT_TRUE(sameParts(BenchParts(s), fast));
  const BenchOutcome again = CheckedBenchParts(s, pulledIn, PlainBenchParts);
  EXPECT_EQ(again.fault, BenchFault::None);
  EXPECT_TRUE(sameParts(again, plain));
  const BenchOutcome refused = CheckedBenchParts(s, pulledIn, turnedOver);
  EXPECT_EQ(refused.fault, BenchFault::CheckFailed);
  EXPECT_TRUE(refused.parts.empty());
  EXPECT_EQ(refused.why, "a part turns against its contour");
}

// The parameters reach the step each is for (the check on the helper thread, the plain buffer,
// the fast path's shallow vertices, the round ends of an open contour, the cleaning): a bench
// offset with one of them changed comes out otherwise than with the defaults, which a step
// given no parameters, or the defaults in their place, would not.
TEST(BenchParameters, EachReachesItsStep) {
  const Pts star = {{0, 0}, {60, -20}, {120, 0}, {100, 50}, {130, 110}, {60, 80}, {-10, 100}, {20, 50}, {0, 0}};
  const Pts hook = {{0, 0}, {100, 0}, {100, 40}, {20, 40}, {20, 12}};
  using Change = void (*)(BenchParameters&);
  struct Case {
    const char* what;
    BenchPath path;
    BenchSource source;
    Change change;
  };
  const Case cases[] = {
      {"the check's share and steps", BenchParts, sourceOf(star, true, 8),
       [](BenchParameters& p) { p.checkShare = -1, p.checkSteps = 0; }},
      {"the plain buffer's chords", PlainBenchParts, sourceOf(star, true, -8),
       [](BenchParameters& p) { p.plainArcShare = 0.05; }},
      {"the plain buffer's opening", PlainBenchParts, sourceOf(star, true, 8),
       [](BenchParameters& p) { p.plainOpenSteps = 1e5; }},
      {"the shallow concaves", FastBenchParts, sourceOf(star, true, 8), [](BenchParameters& p) { p.shallowShare = 10; }},
      {"the round ends", FastBenchParts, sourceOf(hook, false, 8), [](BenchParameters& p) { p.capSteps = 3; }},
      {"the cleaning's integer range", FastBenchParts, sourceOf(star, true, 25),
       [](BenchParameters& p) { p.intRange = 4096; }},
      {"the cleaning's circle step", FastBenchParts, sourceOf(star, true, 25), [](BenchParameters& p) { p.circleStep = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BenchParameters changed;
    c.change(changed);
    const BenchOutcome before = c.path(c.source, BenchParameters{}), after = c.path(c.source, changed);
    ASSERT_EQ(before.fault, BenchFault::None);
    EXPECT_FALSE(before.fault == after.fault && sameParts(before, after));
  }
}

// The plain path against GEOS: random star-shaped contours grown and shrunk, at the origin and
// at survey coordinates, give the area GEOS's buffer gives (within the chords of both) and pass
// the check.
TEST(BenchCheck, ThePlainPathIsTheTrueOffset) {
  std::mt19937_64 g(20261216);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 40; ++i) {
    const double ox = i % 2 ? 300000 : 0, oy = i % 2 ? 7000000 : 0;
    const int n = 8 + int(u(g) * 30);
    go::Line local;
    Pts pts;
    for (int k = 0; k < n; ++k) {
      const double a = 2 * M_PI * k / n, r = 60 + 140 * u(g);
      const float x = float(ox + r * std::cos(a)), y = float(oy + r * std::sin(a));
      pts.emplace_back(x, y);
      local.push_back({double(x) - ox, double(y) - oy});
    }
    pts.push_back(pts.front());
    local.push_back(local.front());
    const float run = float((u(g) < 0.5 ? -1 : 1) * (3 + 17 * u(g)));
    SCOPED_TRACE("contour " + std::to_string(i) + ", run " + std::to_string(run));
    const BenchSource s = sourceOf(pts, true, run);
    const BenchOutcome out = PlainBenchParts(s);
    ASSERT_EQ(out.fault, BenchFault::None);
    EXPECT_TRUE(CheckBench(s, out.parts).ok()) << CheckBench(s, out.parts).why;
    std::vector<go::Line> rings;
    for (const BenchLine& l : out.parts) {
      go::Line r;
      for (int k = 1; k <= l.n(); ++k) r.push_back({double(l.x[std::size_t(k)]) - ox, double(l.y[std::size_t(k)]) - oy});
      rings.push_back(r);
    }
    // A positive run goes left: into a counter-clockwise contour.
    const go::Geom truth = go::buffer(go::region({local}), run > 0 ? -std::fabs(run) : std::fabs(run));
    const double want = truth.area(), got = go::region(rings).area();
    // The chords of both, the thinning's band (0.25) along the line, and at survey coordinates
    // the rounding onto reals 0.5 apart.
    double length = 0;
    GEOSLength_r(go::ctx(), truth.get(), &length);
    EXPECT_NEAR(got, want, 0.002 * want + (0.125 + (i % 2 ? 0.25 : 0)) * length) << "of area " << want;
  }
}

}  // namespace
