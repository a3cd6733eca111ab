// The affine fit from tablet counts to map coordinates, against known transforms and the test's
// own least squares.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "digitizer/tablefit.h"

namespace {

using digitizer::TableTransform;
using Real = long double;

struct Affine {
  Real a, b, c, d, e, f;  // X = a x + b y + c, Y = d x + e y + f
};

struct Points {
  std::vector<float> X, Y, x, y;
  int n() const { return static_cast<int>(x.size()); }
};

Points mapped(const Affine& t, const std::vector<std::pair<float, float>>& tablet, Real noise = 0) {
  Points p;
  unsigned seed = 12345;
  auto jitter = [&] {
    seed = seed * 1103515245u + 12345u;
    return noise * (Real((seed >> 8) & 0xFFFF) / 65535 - Real(0.5)) * 2;
  };
  for (auto [x, y] : tablet) {
    p.x.push_back(x);
    p.y.push_back(y);
    p.X.push_back(float(t.a * x + t.b * y + t.c + jitter()));
    p.Y.push_back(float(t.d * x + t.e * y + t.f + jitter()));
  }
  return p;
}

int fit(TableTransform& r, const Points& p) {
  return digitizer::TableFit(r, p.X.data(), p.Y.data(), p.x.data(), p.y.data(), p.n());
}

// Within a few single-precision steps of the expected transform. The map values themselves are
// single precision: a step of the largest map value over the tablet spread (at least 10,000
// counts here) bounds what the linear terms can tell.
void expectNear(const TableTransform& r, const Affine& t) {
  const Real s = std::max({std::fabs(t.a), std::fabs(t.b), std::fabs(t.d), std::fabs(t.e)});
  const Real m = std::max(std::fabs(t.c), std::fabs(t.f)) + 2 * 65535 * s;
  const Real mapStep = m * 1.2e-7L;
  const Real lin = 2e-6L * s + mapStep / 10000, off = 2e-6L * m + 8 * mapStep;
  EXPECT_NEAR(r.A, t.a, lin);
  EXPECT_NEAR(r.B, t.b, lin);
  EXPECT_NEAR(r.D, t.d, lin);
  EXPECT_NEAR(r.E, t.e, lin);
  EXPECT_NEAR(r.C(), t.c, off);
  EXPECT_NEAR(r.F(), t.f, off);
}

const std::vector<std::pair<float, float>> kThree = {{1000, 1000}, {30000, 2000}, {15000, 25000}};
const std::vector<std::pair<float, float>> kRectangle = {{2000, 3000}, {40000, 3000}, {40000, 30000}, {2000, 30000}};
std::vector<std::pair<float, float>> twenty() {
  std::vector<std::pair<float, float>> v;
  for (int i = 0; i < 20; ++i) v.emplace_back(float(1500 + (i * 7919) % 50000), float(800 + (i * 104729) % 42000));
  return v;
}

Affine turned(Real degrees, Real scale, Real c, Real f) {
  const Real r = degrees * 3.14159265358979323846L / 180;
  return {scale * std::cos(r), -scale * std::sin(r), c, scale * std::sin(r), scale * std::cos(r), f};
}

TEST(TableFit, ExactTransformsAreRecovered) {
  struct Case {
    const char* name;
    Affine t;
  };
  const Case cases[] = {
      {"rotation", turned(30, 1, 0, 0)},
      {"scale", {0.05L, 0, 0, 0, 0.02L, 0}},
      {"shear", {0.1L, 0.03L, 0, 0, 0.1L, 0}},
      {"offset", {1, 0, 10000, 0, 1, -5000}},
      {"mirrored x", {-0.1L, 0, 8000, 0, 0.1L, 1200}},
      {"all of them", {0.0417L * std::cos(0.4L), -0.039L * std::sin(0.4L) + 0.004L, 652310.5L, 0.0417L * std::sin(0.4L),
                       0.039L * std::cos(0.4L), 4210.25L}},
  };
  for (const Case& c : cases) {
    for (const auto& tablet : {kThree, kRectangle, twenty()}) {
      SCOPED_TRACE(std::string(c.name) + ", n = " + std::to_string(tablet.size()));
      const Points p = mapped(c.t, tablet);
      TableTransform r;
      ASSERT_EQ(fit(r, p), digitizer::kFitOk);
      expectNear(r, c.t);
    }
  }
}

TEST(TableFit, AxisAlignedRectangleGivesNoCrossTerms) {
  const Points p = mapped({0.25L, 0, 100, 0, 0.5L, 200}, kRectangle);
  TableTransform r;
  ASSERT_EQ(fit(r, p), digitizer::kFitOk);
  EXPECT_EQ(r.B, 0.0f);
  EXPECT_EQ(r.D, 0.0f);
  EXPECT_FLOAT_EQ(r.A, 0.25f);
  EXPECT_FLOAT_EQ(r.E, 0.5f);
}

// The test's own least squares: uncentred normal equations in long double, one coordinate at a
// time, solved by Cramer's rule.
Affine leastSquares(const Points& p) {
  Real sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, n = p.n();
  Real rx[3] = {}, ry[3] = {};
  for (int i = 0; i < p.n(); ++i) {
    const Real x = p.x[i], y = p.y[i], X = p.X[i], Y = p.Y[i];
    sxx += x * x, sxy += x * y, syy += y * y, sx += x, sy += y;
    rx[0] += x * X, rx[1] += y * X, rx[2] += X;
    ry[0] += x * Y, ry[1] += y * Y, ry[2] += Y;
  }
  const Real m[3][3] = {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, n}};
  auto det = [](const Real (&q)[3][3]) {
    return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
           q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
  };
  auto solve = [&](const Real (&rhs)[3], Real (&out)[3]) {
    const Real d = det(m);
    for (int k = 0; k < 3; ++k) {
      Real q[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q[i][j] = j == k ? rhs[i] : m[i][j];
      out[k] = det(q) / d;
    }
  };
  Real a[3], b[3];
  solve(rx, a);
  solve(ry, b);
  return {a[0], a[1], a[2], b[0], b[1], b[2]};
}

TEST(TableFit, NoisyPointsMatchAnIndependentLeastSquaresFit) {
  for (const auto& [t, noise] : {std::pair{turned(-72, 0.08L, 35210.75L, 1180.5L), Real(0.8)},
                                 std::pair{Affine{0.013L, 0.002L, -4.5L, -0.001L, 0.0125L, 3.25L}, Real(0.05)}}) {
    for (const auto& tablet : {kRectangle, twenty()}) {
      SCOPED_TRACE("n = " + std::to_string(tablet.size()));
      const Points p = mapped(t, tablet, noise);
      TableTransform r;
      ASSERT_EQ(fit(r, p), digitizer::kFitOk);
      const Affine ref = leastSquares(p);
      expectNear(r, ref);

      // Residuals: distance of each map point from its fitted tablet point, the worst one the
      // setup difference.
      digitizer::gTableTransform = r;
      std::vector<double> res(tablet.size());
      const double worst = digitizer::SetupDifference(p.X.data(), p.Y.data(), p.x.data(), p.y.data(), p.n(), res.data());
      Real expectWorst = 0;
      for (int i = 0; i < p.n(); ++i) {
        const Real dx = p.X[i] - (ref.a * p.x[i] + ref.b * p.y[i] + ref.c);
        const Real dy = p.Y[i] - (ref.d * p.x[i] + ref.e * p.y[i] + ref.f);
        const Real d = std::sqrt(dx * dx + dy * dy);
        EXPECT_NEAR(res[i], d, 0.02) << i;
        expectWorst = std::max(expectWorst, d);
      }
      EXPECT_NEAR(worst, expectWorst, 0.02);
      EXPECT_GT(worst, 0.0);
    }
  }
  digitizer::gTableTransform = {};
}

TEST(TableFit, DegenerateSetsAreRefusedAndTheCoefficientsKept) {
  struct Case {
    const char* name;
    Points p;
    int status;
  };
  const Case cases[] = {
      {"tablet points on a line", {{0, 100, 200}, {0, 50, 90}, {1000, 2000, 3000}, {1000, 3000, 5000}}, digitizer::kFitTabletOnLine},
      {"tablet points on a steep line", {{0, 100, 200, 300}, {0, 50, 90, 1}, {5000, 5000, 5000, 5000}, {0, 10000, 20000, 30000}},
       digitizer::kFitTabletOnLine},
      {"tablet points coincide", {{0, 100, 200}, {0, 50, 90}, {7000, 7000, 7000}, {9000, 9000, 9000}}, digitizer::kFitTabletOnLine},
      {"two tablet positions twice", {{0, 100, 0, 100}, {0, 0, 10, 10}, {1000, 9000, 1000, 9000}, {500, 700, 500, 700}},
       digitizer::kFitTabletOnLine},
      {"tablet points a hair off a line", {{0, 100, 200}, {0, 50, 90}, {0, 30000, 60000}, {0, 30000, 60001}},
       digitizer::kFitTabletOnLine},
      {"two points", {{0, 100}, {0, 50}, {1000, 2000}, {1000, 5000}}, digitizer::kFitTabletOnLine},
      {"no points", {}, digitizer::kFitTabletOnLine},
      {"map points on a line", {{0, 100, 200}, {0, 100, 200}, {1000, 30000, 15000}, {1000, 2000, 25000}}, digitizer::kFitMapOnLine},
      {"map points on a line, four", {{10, 20, 30, 40}, {5, 5, 5, 5}, {2000, 40000, 40000, 2000}, {3000, 3000, 30000, 30000}},
       digitizer::kFitMapOnLine},
      {"map points coincide", {{50, 50, 50}, {60, 60, 60}, {1000, 30000, 15000}, {1000, 2000, 25000}}, digitizer::kFitMapOnLine},
      {"beyond single precision", {{0, 3e38f, -3e38f}, {0, 0, 3e38f}, {0, 0.5f, 0}, {0, 0, 0.5f}}, digitizer::kFitNotFinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableTransform r{1, 2, 3, 4, 5, 6, 7, 8, false};
    EXPECT_EQ(fit(r, c.p), c.status);
    EXPECT_EQ(std::vector<double>({r.A, r.B, r.D, r.E, r.X0, r.Y0, r.MapX0, r.MapY0}),
              std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(r.Fitted);
  }
}

TEST(TabletToMap, CentredOnTheSetupPointsWithoutAFitEveryPointIsTheOrigin) {
  digitizer::gTableTransform = {};
  EXPECT_FALSE(digitizer::TableFitted());
  double X = 7, Y = 7;
  digitizer::TabletToMap(1234, 5678, X, Y);
  EXPECT_EQ(X, 0.0);
  EXPECT_EQ(Y, 0.0);
  // Around the mean of the setup points: a northing of 6.7 million keeps its millimetres.
  digitizer::gTableTransform = {0.0625, 0, 0, 0.0625, 30000, 20000, 451234.567, 6723456.789, true};
  EXPECT_TRUE(digitizer::TableFitted());
  digitizer::TabletToMap(30016, 19984, X, Y);
  EXPECT_NEAR(X, 451235.567, 1e-6);
  EXPECT_NEAR(Y, 6723455.789, 1e-6);
  EXPECT_NEAR(digitizer::gTableTransform.C(), 451234.567 - 1875, 1e-6);
  EXPECT_NEAR(digitizer::gTableTransform.F(), 6723456.789 - 1250, 1e-6);
  digitizer::ForgetTableFit();
  EXPECT_FALSE(digitizer::TableFitted());

  digitizer::gTableTransform = {1, 0, 0, 1, 0, 0, 0, 0, true};
  EXPECT_EQ(digitizer::SetupResidual(3, 4, 0, 0), 5.0);
  const float X4[] = {0, 3, 0, 0}, Y4[] = {0, 4, 0, 1}, x4[] = {0, 0, 0, 0}, y4[] = {0, 0, 0, 0};
  double res[4];
  EXPECT_EQ(digitizer::SetupDifference(X4, Y4, x4, y4, 4, res), 5.0);
  EXPECT_EQ(res[3], 1.0);
  // Three points fit exactly: no residual is shown.
  EXPECT_EQ(digitizer::SetupDifference(X4 + 1, Y4 + 1, x4, y4, 3, res), 0.0);
  EXPECT_EQ(res[0] + res[1] + res[2], 0.0);
  digitizer::gTableTransform = {};
}

// The exact least-squares transform of the set-up as given (its single-precision values), by
// Householder QR of the design matrix [x y 1] in long double: no normal equations, no centring.
Affine exactFit(const Points& p) {
  const std::size_t n = p.x.size();
  std::vector<std::array<Real, 5>> m(n);  // x, y, 1 | X, Y
  for (std::size_t i = 0; i < n; ++i) m[i] = {Real(p.x[i]), Real(p.y[i]), 1, Real(p.X[i]), Real(p.Y[i])};
  for (std::size_t k = 0; k < 3; ++k) {
    Real norm = 0;
    for (std::size_t i = k; i < n; ++i) norm += m[i][k] * m[i][k];
    norm = std::sqrt(norm);
    const Real alpha = m[k][k] > 0 ? -norm : norm;
    std::vector<Real> v(n, 0);
    for (std::size_t i = k; i < n; ++i) v[i] = m[i][k];
    v[k] -= alpha;
    Real vv = 0;
    for (std::size_t i = k; i < n; ++i) vv += v[i] * v[i];
    for (std::size_t j = k; j < 5; ++j) {
      Real d = 0;
      for (std::size_t i = k; i < n; ++i) d += v[i] * m[i][j];
      for (std::size_t i = k; i < n; ++i) m[i][j] -= 2 * d / vv * v[i];
    }
  }
  Real out[2][3];
  for (int r = 0; r < 2; ++r)
    for (int k = 2; k >= 0; --k) {
      Real s = m[std::size_t(k)][std::size_t(3 + r)];
      for (int j = k + 1; j < 3; ++j) s -= m[std::size_t(k)][std::size_t(j)] * out[r][j];
      out[r][k] = s / m[std::size_t(k)][std::size_t(k)];
    }
  return {out[0][0], out[0][1], out[0][2], out[1][0], out[1][1], out[1][2]};
}

// Set-ups as a surveyor meets them: a plan sheet at UTM coordinates (northings near 6.7
// million, where single precision steps by 0.5) and a north-south section, the map turned,
// sheared or mirrored on the tablet, digitized with a few counts of hand jitter. Everything the
// set-up gives lies within a centimetre of the exact least-squares transform.
TEST(TableFit, UtmScaleSetupsMatchTheExactLeastSquaresTransform) {
  struct Table {
    const char* name;
    Affine t;
  };
  // 0.0635 m per count: a 1:2500 sheet on a tablet of 1000 counts per inch.
  const Table tables[] = {
      {"plan sheet turned by 37 degrees", turned(37, 0.0635L, 448120.37L, 6712345.61L)},
      {"plan sheet sheared", {0.0635L, 0.0041L, 451077.25L, -0.0012L, 0.0619L, 6698760.5L}},
      {"section mirrored (northing to the left)", {-0.0508L, 0.0006L, 6731210.75L, 0.0003L, 0.0254L, 880.25L}},
  };
  const std::vector<std::pair<float, float>> six = {{3000, 2500}, {61000, 3100}, {60500, 41000},
                                                     {2600, 40200}, {31000, 21000}, {45000, 12000}};
  std::vector<std::pair<float, float>> spread = twenty();
  for (auto& [x, y] : spread) x += 12000;  // over the whole tablet
  const std::vector<std::pair<float, float>> layouts[] = {
      {{4000, 3000}, {60000, 5000}, {30000, 42000}}, {six.begin(), six.begin() + 4}, six, spread};
  for (const Table& table : tables) {
    for (const auto& tablet : layouts) {
      SCOPED_TRACE(std::string(table.name) + ", n = " + std::to_string(tablet.size()));
      // The map points as the set holds them (single precision); the tablet points jittered.
      Points p = mapped(table.t, tablet);
      unsigned seed = 977;
      for (std::size_t i = 0; i < tablet.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        p.x[i] += float(int((seed >> 16) % 7) - 3);
        p.y[i] += float(int((seed >> 8) % 7) - 3);
      }
      TableTransform r;
      ASSERT_EQ(fit(r, p), digitizer::kFitOk);
      EXPECT_TRUE(r.Fitted);
      const Affine ref = exactFit(p);
      constexpr Real kCm = 0.01L;
      EXPECT_NEAR(r.C(), ref.c, kCm);
      EXPECT_NEAR(r.F(), ref.f, kCm);
      // Over the full 65535 counts the linear terms move a point by less than a centimetre.
      for (auto [got, want] : {std::pair{r.A, ref.a}, {r.B, ref.b}, {r.D, ref.d}, {r.E, ref.e}})
        EXPECT_NEAR(got, want, kCm / 65535);
      // Points stored from the puck: the setup points, the tablet's corners and its middle.
      digitizer::gTableTransform = r;
      std::vector<std::pair<float, float>> probes(p.x.size());
      for (std::size_t i = 0; i < p.x.size(); ++i) probes[i] = {p.x[i], p.y[i]};
      for (auto c : {std::pair<float, float>{0, 0}, {65535, 0}, {0, 65535}, {65535, 65535}, {32768, 32768}})
        probes.push_back(c);
      for (auto [x, y] : probes) {
        double X = 0, Y = 0;
        digitizer::TabletToMap(x, y, X, Y);
        EXPECT_NEAR(X, ref.a * x + ref.b * y + ref.c, kCm) << x << ", " << y;
        EXPECT_NEAR(Y, ref.d * x + ref.e * y + ref.f, kCm) << x << ", " << y;
      }
      // The differences shown for the setup points, and their maximum.
      std::vector<double> res(p.x.size());
      const double worst = digitizer::SetupDifference(p.X.data(), p.Y.data(), p.x.data(), p.y.data(), p.n(), res.data());
      Real exactWorst = 0;
      for (std::size_t i = 0; i < p.x.size(); ++i) {
        const Real exact = p.n() == 3 ? 0
                                      : std::hypot(p.X[i] - (ref.a * p.x[i] + ref.b * p.y[i] + ref.c),
                                                   p.Y[i] - (ref.d * p.x[i] + ref.e * p.y[i] + ref.f));
        EXPECT_NEAR(res[i], exact, kCm) << "setup point " << i + 1;
        exactWorst = std::max(exactWorst, exact);
      }
      EXPECT_NEAR(worst, exactWorst, kCm);
    }
  }
  digitizer::gTableTransform = {};
}

}  // namespace
