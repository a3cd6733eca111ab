// The cleaning of a raw offset line on its own: worked answers for the shapes the offset of a
// rough contour makes (a bow-tie, a tongue folded inside, a loop turned back, a spike folded
// back, a sliver, a corner doubled, a corner overshot, an open line with a loop), each at the
// map's origin and at survey coordinates, with the raw number of every point of every part.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "pitdesign/offsetclean.h"

using namespace pitdesign;

namespace {

struct Pt {
  double x, y;
  int raw;
};

struct Case {
  const char* what;
  std::vector<std::pair<float, float>> raw;  // points 1 .. n
  RawWinding winding;
  int sense, lineEnd;
  std::vector<std::vector<Pt>> parts;  // each closed part with its first point repeated
};

std::string show(const std::vector<CleanLine>& parts, double ox, double oy) {
  std::string s;
  for (const CleanLine& p : parts) {
    s += "{";
    for (std::size_t i = 0; i < p.x.size(); ++i)
      s += "{" + std::to_string(p.x[i] - ox) + ", " + std::to_string(p.y[i] - oy) + ", " + std::to_string(p.raw[i]) + "}, ";
    s += "}\n";
  }
  return s;
}

TEST(CleanOffset, WorkedAnswers) {
  const std::vector<Case> cases = {
      // The lobe turned as the contour is stays; the crossing is a point of no raw number.
      {"bow-tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, RawWinding::Positive, 1, 0,
       {{{0, 0, 1}, {5, 5, 0}, {0, 10, 4}, {0, 0, 1}}}},
      // The tongue's own triangle winds twice and stays inside; above it, where the tongue
      // crosses, nothing winds round: a notch to the crossing.
      {"tongue inside", {{0, 0}, {20, 0}, {20, 20}, {14, 20}, {6, 10}, {14, 10}, {6, 20}, {0, 20}}, RawWinding::Positive, 1, 0,
       {{{0, 0, 1}, {20, 0, 2}, {20, 20, 3}, {14, 20, 4}, {10, 15, 0}, {6, 20, 7}, {0, 20, 8}, {0, 0, 1}}}},
      // A loop turned against the line winds round nothing: it goes, from the crossing.
      {"reverse loop", {{0, 0}, {12, 0}, {12, -4}, {8, -4}, {8, 2}, {20, 2}, {20, 20}, {0, 20}}, RawWinding::Positive, 1, 0,
       {{{0, 0, 1}, {8, 0, 0}, {8, 2, 5}, {20, 2, 6}, {20, 20, 7}, {0, 20, 8}, {0, 0, 1}}}},
      // A spike out and straight back has no width: its foot stays, as the first raw point there.
      {"fold-back", {{0, 0}, {20, 0}, {20, 20}, {10, 20}, {10, 30}, {10, 20}, {0, 20}}, RawWinding::Positive, 1, 0,
       {{{0, 0, 1}, {20, 0, 2}, {20, 20, 3}, {10, 20, 4}, {0, 20, 7}, {0, 0, 1}}}},
      // A triangle 1e-5 high (none at all at survey coordinates) touching the square: dropped.
      {"sliver dropped", {{0, 0}, {20, 0}, {40, 0}, {30, 1e-5f}, {20, 0}, {20, 20}, {0, 20}}, RawWinding::Positive, 1, 0,
       {{{0, 0, 1}, {20, 0, 2}, {20, 20, 6}, {0, 20, 7}, {0, 0, 1}}}},
      // A corner doubled half a unit inside (the reals' step at survey coordinates) is drawn detail.
      {"near-duplicate corner", {{0, 0}, {20, 0}, {20, 20}, {19.5f, 19.5f}, {0, 20}}, RawWinding::Positive, 1, 0,
       {{{0, 0, 1}, {20, 0, 2}, {20, 20, 3}, {19.5, 19.5, 4}, {0, 20, 5}, {0, 0, 1}}}},
      // Overshot and come back across: the loop past the crossing turns against the line and goes.
      {"corner overshoot", {{0, 0}, {20, 0}, {20, 20}, {20.5f, 19.5f}, {0, 20}}, RawWinding::Positive, 1, 0,
       {{{0, 0, 1}, {20, 0, 2}, {20, 800.0 / 41, 0}, {0, 20, 5}, {0, 0, 1}}}},
      // The offset of an open line (raw points 1 .. 6, closed round its far side) with a loop: the
      // stretch along the line, and the loop a closed part of its own from the crossing.
      {"open line with a loop", {{0, 0}, {20, 0}, {20, 5}, {14, 5}, {14, -2}, {30, -2}, {30, -10}, {0, -10}},
       RawWinding::NonZero, 0, 6,
       {{{0, 0, 1}, {14, 0, 0}, {14, -2, 5}, {30, -2, 6}}, {{14, 0, 0}, {20, 0, 2}, {20, 5, 3}, {14, 5, 4}, {14, 0, 0}}}},
  };
  for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, std::pair{3e5, 7e6}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(ox) + ", " + std::to_string(oy));
      std::vector<float> x{0}, y{0};
      for (auto [px, py] : c.raw) x.push_back(float(px + ox)), y.push_back(float(py + oy));
      const auto parts = CleanOffset(x.data(), y.data(), int(c.raw.size()), c.winding, c.sense, c.lineEnd);
      EXPECT_EQ(parts.size(), c.parts.size()) << show(parts, ox, oy);
      if (parts.size() != c.parts.size()) continue;
      for (std::size_t k = 0; k < parts.size(); ++k) {
        EXPECT_EQ(parts[k].x.size(), c.parts[k].size()) << show(parts, ox, oy);
        if (parts[k].x.size() != c.parts[k].size()) continue;
        for (std::size_t i = 0; i < parts[k].x.size(); ++i) {
          // A raw point as it was; a crossing to a millionth (added to survey coordinates in double).
          const double tol = c.parts[k][i].raw > 0 ? 0 : 1e-6;
          EXPECT_NEAR(parts[k].x[i], c.parts[k][i].x + ox, tol) << show(parts, ox, oy);
          EXPECT_NEAR(parts[k].y[i], c.parts[k][i].y + oy, tol) << show(parts, ox, oy);
          EXPECT_EQ(parts[k].raw[i], c.parts[k][i].raw) << show(parts, ox, oy);
        }
      }
    }
  }
}

// The raw offset of a wavy closed curve, each point moved by d along its normal: wherever the
// curve bends tighter than d the raw line loops, as a raw offset does round a narrow bay. Seeded
// random waves, about the origin or at survey coordinates.
struct Curve {
  std::vector<float> x{0}, y{0};
  RawWinding winding = RawWinding::Positive;
  int lineEnd = 0;
};
Curve wavyOffset(std::uint64_t seed) {
  std::mt19937_64 g(seed);
  const auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  const int n = int(uni(300, 4000));
  const double R = uni(100, 1000), d = uni(-0.3, 0.3) * R;
  const double a1 = uni(0, 0.3), a2 = uni(0, 0.15), k1 = std::floor(uni(2, 12)), k2 = std::floor(uni(10, 40));
  const double ox = seed % 2 ? 3e5 : 0, oy = seed % 2 ? 7e6 : 0;
  Curve c;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n, h = 1e-4;
    const auto at = [&](double u, double& px, double& py) {
      const double r = R * (1 + a1 * std::sin(k1 * u) + a2 * std::sin(k2 * u + 1));
      px = r * std::cos(u), py = r * std::sin(u);
    };
    double px, py, qx, qy;
    at(t, px, py);
    at(t + h, qx, qy);
    const double tx = qx - px, ty = qy - py, l = std::hypot(tx, ty);
    c.x.push_back(float(ox + px - d * ty / l));
    c.y.push_back(float(oy + py + d * tx / l));
  }
  if (seed % 3 == 0) {
    // The first half as an open contour's offset, closed round the centre.
    c.lineEnd = n / 2;
    c.x.resize(std::size_t(c.lineEnd) + 1);
    c.y.resize(std::size_t(c.lineEnd) + 1);
    c.x.push_back(float(ox)), c.y.push_back(float(oy));
    c.winding = RawWinding::NonZero;
  }
  return c;
}

TEST(CleanOffset, ChordsGiveThePartsOfThePlainUnion) {
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Curve c = wavyOffset(seed);
    const int n = int(c.x.size()) - 1;
    const auto fast = CleanOffset(c.x.data(), c.y.data(), n, c.winding, 1, c.lineEnd, {}, true);
    const auto plain = CleanOffset(c.x.data(), c.y.data(), n, c.winding, 1, c.lineEnd, {}, false);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(fast.size(), plain.size());
    for (std::size_t k = 0; k < fast.size(); ++k) {
      EXPECT_EQ(fast[k].closed, plain[k].closed);
      EXPECT_EQ(fast[k].x, plain[k].x);
      EXPECT_EQ(fast[k].y, plain[k].y);
      EXPECT_EQ(fast[k].raw, plain[k].raw);
    }
  }
}

}  // namespace
