// EXPANDUP and EXPANDDOWN on contours as planners digitize them, held to an independent
// answer: every bench the engine writes (read back from the trace files by this test's own
// reader) is compared with GEOS's offset, round on the convex side, of the bench written before
// it. A table of random contours over fixed seeds, the contours found wrong in the field, and
// families at the edges of digitizing (a lobe hanging at a point, densified back-steps, necks
// narrower than the reals' spacing, open hooks whose offset arms fall under it).
//
// Checks per bench: no ring crosses itself or another; every vertex lies within 0.35 of the run
// D from the bench before and on the side the bench grows to; the bench and the true offset are
// within 0.5 of each other both ways (Hausdorff), every part of a split included; the turning
// sense is kept (holes turn the other way); past the pit bottom nothing is written and a box
// names the last bench built. Open contours: the offset side only, nothing crossing, vertices at
// D on that side, the bench within 0.5 of the true offset side and that side, farther than 2 D
// from the ends, within 0.5 of the bench; where the true offset side ends on a round end, an end
// of the bench there (a digitizer's back-step at the line's end does not turn it; an end segment
// under the digitizer's resolution tells no end).
//
// A map coordinate is a 4-byte real: at a northing of 7,000,000 it is only known to 0.25. Where
// the coordinates are that large, the half spacing of the reals there is added to the two
// tolerances; at 100,000 it is below 0.005. The first bench is held to the contour as the engine
// prepared it (densified or thinned, stored as 4-byte reals), each later one to the bench before.
//
// The checks are held to the same rows: GEOS's own offsets, written as a sound engine writes them
// (rounded to the map's reals, thinned), pass every one.
//
// VT_ORACLE_SEED=n runs only seed n of the random tables; VT_ORACLE_DUMP=1 prints each row's
// source and benches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "pitdesign/expandtrace.h"
#include "pitdesign/vertexgeometry.h"
#include "tests/pitdesign/geosoffset.h"
#include "tests/pitdesign/pitfixture.h"
#include "tests/polygon.h"

using namespace pitdesign;
using geosoffset::Geom;
using geosoffset::Line;
using geosoffset::P;
using geosoffset::Prepared;

namespace {

namespace go = geosoffset;

constexpr double kVertexTolerance = 0.35;
constexpr double kHausdorffTolerance = 0.5;
constexpr double kThinBand = 0.25;  // thinning keeps a line within this of every point dropped
constexpr int kSourceElevation = 1160;
constexpr float kInterval = 15;

// ---------------------------------------------------------------------------------------------
// Random contours, in local coordinates about (0, 0).

struct Rng {
  std::mt19937_64 g;
  explicit Rng(std::uint64_t seed) : g(seed * 0x9E3779B97F4A7C15ull + 12345) {}
  double uni(double a, double b) { return a + (b - a) * double(g() >> 11) * 0x1.0p-53; }
  int pick(int a, int b) { return a + int(g() % std::uint64_t(b - a + 1)); }  // a .. b
  bool chance(double p) { return uni(0, 1) < p; }
  // A width that no bench of the row closes or opens to a sliver: at least 1.5 from 2 k D.
  double D = 15;
  double width(double a, double b) {
    double w = uni(a, b);
    for (int tries = 0; tries < 100; ++tries, w = uni(a, b)) {
      bool clear = true;
      for (int k = 1; k <= 5; ++k) clear = clear && std::fabs(w - 2 * k * D) >= 1.5;
      if (clear) break;
    }
    return w;
  }
};

Line closeRing(Line r) {
  if (!r.empty() && !(r.front() == r.back())) r.push_back(r.front());
  return r;
}
Line counterClockwise(Line r) {
  if (go::signedArea2(r) < 0) std::reverse(r.begin(), r.end());
  return r;
}

Line convexRing(Rng& r) {
  const double a = r.uni(40, 250), b = r.uni(40, 250);
  std::vector<double> t(std::size_t(r.pick(5, 40)));
  for (double& v : t) v = r.uni(0, 2 * M_PI);
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end(), [](double u, double v) { return v - u < 1e-3; }), t.end());
  Line out;
  for (double v : t) out.push_back({a * std::cos(v), b * std::sin(v)});
  return closeRing(out);
}

Line starRing(Rng& r) {
  const double R = r.uni(60, 300);
  std::vector<double> t(std::size_t(r.pick(8, 60)));
  for (double& v : t) v = r.uni(0, 2 * M_PI);
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end(), [](double u, double v) { return v - u < 1e-3; }), t.end());
  Line out;
  for (double v : t) {
    const double rad = R * r.uni(0.35, 1);
    out.push_back({rad * std::cos(v), rad * std::sin(v)});
  }
  return closeRing(out);
}

// A rectangle with notches cut in from its lower and upper edges: slots, vees and keyholes (a
// narrow neck opening into a wider bay), from 2 to 70 wide.
Line notchedRing(Rng& r) {
  const double W = r.uni(150, 450), H = r.uni(120, 350);
  Line out;
  // One edge from x = 0 to W at height y0, notches going in by `dir`; points in order of x.
  auto edge = [&](double y0, double dir) {
    Line e;
    e.push_back({0, y0});
    double x = 0;
    const int m = r.pick(0, 4);
    for (int i = 0; i < m; ++i) {
      const double kind = r.uni(0, 1);
      const double w = kind < 0.35 ? r.width(2, 8) : kind < 0.75 ? r.width(8, 30) : r.width(30, 70);
      const double bulb = r.width(w + 10, w + 40);
      const double depth = r.uni(10, 0.42 * H);
      const double c = x + r.uni(5, 60) + bulb / 2;
      if (c + bulb / 2 + 5 > W) break;
      const double shape = r.uni(0, 1);
      auto at = [&](double dx, double dy) { e.push_back({c + dx, y0 + dir * dy}); };
      if (shape < 0.5) {  // slot
        at(-w / 2, 0), at(-w / 2, depth), at(w / 2, depth), at(w / 2, 0);
      } else if (shape < 0.75) {  // vee
        at(-w / 2, 0), at(0, depth), at(w / 2, 0);
      } else {  // keyhole
        const double neck = depth * r.uni(0.3, 0.6);
        at(-w / 2, 0), at(-w / 2, neck), at(-bulb / 2, neck), at(-bulb / 2, depth), at(bulb / 2, depth),
            at(bulb / 2, neck), at(w / 2, neck), at(w / 2, 0);
      }
      x = c + bulb / 2;
    }
    e.push_back({W, y0});
    return e;
  };
  const Line lower = edge(0, 1);
  Line upper = edge(H, -1);
  std::reverse(upper.begin(), upper.end());
  out = lower;
  out.insert(out.end(), upper.begin(), upper.end());
  for (P& p : out) p = {p.x - W / 2, p.y - H / 2};
  return closeRing(out);
}

// A band `w` wide wound round in a spiral from radius r0, its turns a gap apart, in steps of
// `step` radians.
Line spiralBand(double w, double gap, double r0, double turns, double step) {
  const double pitch = w + gap, end = turns * 2 * M_PI;
  Line outer, inner;
  for (double t = 0;; t += step) {
    t = std::min(t, end);
    const double c = r0 + pitch * t / (2 * M_PI);
    outer.push_back({(c + w / 2) * std::cos(t), (c + w / 2) * std::sin(t)});
    inner.push_back({(c - w / 2) * std::cos(t), (c - w / 2) * std::sin(t)});
    if (t >= end) break;
  }
  std::reverse(inner.begin(), inner.end());
  outer.insert(outer.end(), inner.begin(), inner.end());
  return closeRing(outer);
}

// A band from 10 to 40 wide wound round in a spiral.
Line spiralRing(Rng& r) {
  const double w = r.width(10, 40), gap = r.width(4, 40);
  const double r0 = w / 2 + r.uni(5, 40), turns = r.uni(1.2, 2.6);
  return spiralBand(w, gap, r0, turns, 2 * M_PI / r.uni(24, 60));
}

// Two blobs (round or square) joined by a neck from 3 to 50 wide.
Line dumbbellRing(Rng& r) {
  const double r1 = r.uni(25, 120), r2 = r.uni(25, 120), gap = r.uni(10, 150);
  const double neck = r.width(3, std::min(50.0, 1.6 * std::min(r1, r2)));
  const double x2 = r1 + gap + r2;
  auto blob = [&](double cx, double rad) {
    Line b;
    if (r.chance(0.5)) {
      const int n = r.pick(8, 32);
      for (int i = 0; i < n; ++i) b.push_back({cx + rad * std::cos(2 * M_PI * i / n), rad * std::sin(2 * M_PI * i / n)});
    } else {
      b = {{cx - rad, -rad}, {cx + rad, -rad}, {cx + rad, rad}, {cx - rad, rad}};
    }
    return go::region({closeRing(b)});
  };
  Geom u(GEOSUnion_r(go::ctx(), blob(0, r1).get(), blob(x2, r2).get()));
  const Geom bar = go::region({closeRing({{0, -neck / 2}, {x2, -neck / 2}, {x2, neck / 2}, {0, neck / 2}})});
  Geom all(GEOSUnion_r(go::ctx(), u.get(), bar.get()));
  const auto ps = go::parts(all);
  if (ps.size() != 1) return {};
  Line out = ps[0].outer;
  for (P& p : out) p.x -= x2 / 2;
  return out;
}

// Very short segments (some turning back), points on a straight segment and repeated points
// added to another contour.
Line roughen(Line ring, Rng& r, bool closed) {
  Line out;
  const std::size_t n = closed ? ring.size() - 1 : ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const P p = ring[i];
    out.push_back(p);
    const double u = r.uni(0, 1);
    if (u < 0.12) {
      const double a = r.uni(0, 2 * M_PI), len = r.uni(0.01, 0.6);
      out.push_back({p.x + len * std::cos(a), p.y + len * std::sin(a)});
    } else if (u < 0.18) {
      out.push_back(p);
    } else if (u < 0.35 && i + 1 < ring.size()) {
      const P q = ring[i + 1];
      std::vector<double> f(std::size_t(r.pick(1, 4)));
      for (double& v : f) v = r.uni(0.02, 0.98);
      std::sort(f.begin(), f.end());
      for (double v : f) out.push_back({p.x + v * (q.x - p.x), p.y + v * (q.y - p.y)});
    }
  }
  return closed ? closeRing(out) : out;
}

enum ClosedKind { kConvex, kStar, kNotched, kSpiral, kDumbbell, kRough, kClosedKinds };
const char* const kClosedKindNames[] = {"convex", "star-shaped", "notched", "spiral", "dumbbell", "short and collinear segments"};

Line closedOfKind(int kind, Rng& r) {
  switch (kind) {
    case kConvex: return convexRing(r);
    case kStar: return starRing(r);
    case kNotched: return notchedRing(r);
    case kSpiral: return spiralRing(r);
    case kDumbbell: return dumbbellRing(r);
    default: return roughen(closedOfKind(r.pick(kConvex, kDumbbell), r), r, true);
  }
}

enum OpenKind { kWalk, kArc, kSteps, kStretch, kRoughOpen, kOpenKinds };
const char* const kOpenKindNames[] = {"random walk", "arc or spiral", "steps", "stretch of a closed contour",
                                      "short and collinear segments"};

Line openOfKind(int kind, Rng& r) {
  Line out;
  switch (kind) {
    case kWalk: {
      P p{0, 0};
      double heading = r.uni(0, 2 * M_PI);
      const int n = r.pick(3, 25);
      for (int i = 0; i < n; ++i) {
        out.push_back(p);
        const double len = r.chance(0.1) ? r.uni(0.05, 1) : r.uni(5, 150);
        if (!r.chance(0.1)) heading += r.uni(-2.6, 2.6);
        p = {p.x + len * std::cos(heading), p.y + len * std::sin(heading)};
      }
      out.push_back(p);
      break;
    }
    case kArc: {
      const double r0 = r.uni(20, 200), pitch = r.chance(0.5) ? 0 : r.uni(20, 80);
      const double end = r.uni(0.5, pitch > 0 ? 4.5 : 1.8) * M_PI, step = 2 * M_PI / r.uni(12, 90);
      for (double t = 0; t < end; t += step) {
        const double c = r0 + pitch * t / (2 * M_PI);
        out.push_back({c * std::cos(t), c * std::sin(t)});
      }
      break;
    }
    case kSteps: {
      P p{0, 0};
      const int n = r.pick(2, 12);
      const double sy = r.chance(0.5) ? 1 : -1;
      for (int i = 0; i < n; ++i) {
        out.push_back(p);
        p.x += r.uni(10, 80);
        out.push_back(p);
        p.y += sy * r.uni(10, 80);
      }
      out.push_back(p);
      break;
    }
    case kStretch: {
      const Line ring = closedOfKind(r.pick(kConvex, kDumbbell), r);
      if (ring.size() < 5) return {};
      const std::size_t n = ring.size() - 1, from = std::size_t(r.pick(0, int(n) - 1));
      const std::size_t len = std::size_t(r.pick(3, int(n)));
      for (std::size_t k = 0; k < len; ++k) out.push_back(ring[(from + k) % n]);
      break;
    }
    default: return roughen(openOfKind(r.pick(kWalk, kStretch), r), r, false);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The rows.

struct Origin {
  double x, y;
};
constexpr Origin kOrigins[] = {{0, 0}, {100000, 100000}, {500000, 7000000}};

struct Row {
  std::string what;     // how the contour was made
  pittest::Points pts;  // map coordinates, as digitized
  bool closed = true;
  bool up = false;
  int benches = 1;
  int densify = 0;  // 0: off, else the densify interval
  float angle = 45;
  bool turned = false;
  Origin origin{0, 0};
  int road = 0;     // a road on segment road .. road + 1 (from 1), 0 none
  float grade = 0;  // its grade, percent
  float interval = kInterval;  // of the benches, unsigned
};

std::string fmtNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string describe(const Row& r) {
  char buf[300], road[60] = "";
  if (r.road > 0) std::snprintf(road, sizeof road, ", a road on segment %d at %g %%", r.road, double(r.grade));
  std::snprintf(buf, sizeof buf, "%s%s, %s %d, densify %s, face %g%s, origin (%.0f, %.0f)%s", r.what.c_str(),
                r.closed ? "" : " (open)", r.up ? "EXPANDUP" : "EXPANDDOWN", r.benches,
                r.densify ? std::to_string(r.densify).c_str() : "off", double(r.angle),
                r.turned ? ", project turned 25" : "", r.origin.x, r.origin.y, road);
  if (r.interval != kInterval) return std::string(buf) + ", interval " + fmtNumber(r.interval);
  return buf;
}

// The name of bench k as the engine writes it: an elevation of no decimals ends in its point.
std::string benchName(const Row& row, int k) {
  if (k == 0) return std::to_string(kSourceElevation);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", kSourceElevation + double((row.up ? 1 : -1) * row.interval) * k);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  return s;
}

double runOf(const Row& row) {
  return (row.up ? 1 : -1) * double(row.interval) / std::tan(double(row.angle) * M_PI / 180);
}

std::string pointList(const pittest::Points& pts) {
  std::string s;
  char buf[64];
  for (auto [x, y] : pts) {
    std::snprintf(buf, sizeof buf, "(%.9g,%.9g) ", double(x), double(y));
    s += buf;
  }
  return s;
}

bool simple(const Line& l, bool closed) {
  if (!closed) return l.size() >= 2 && !(l.front() == l.back()) && go::isSimple(go::lineString(l));
  const Geom poly = l.size() >= 4 ? go::polygon(l) : Geom();
  return poly && GEOSisValid_r(go::ctx(), poly.get()) == 1;
}

// The contour turned (about its own middle, as digitized in a turned view) and moved to the
// origin, rounded to the map's 4-byte reals; empty when it no longer is a simple contour.
pittest::Points place(const Line& local, bool closed, bool clockwise, bool turned, Origin o) {
  Line l = local;
  if (closed) {
    l = counterClockwise(l);
    if (clockwise) std::reverse(l.begin(), l.end());
  } else if (clockwise) {
    std::reverse(l.begin(), l.end());
  }
  const double a = turned ? 25 * M_PI / 180 : 0, c = std::cos(a), s = std::sin(a);
  pittest::Points out;
  Line rounded;
  for (const P& p : l) {
    const float x = float(o.x + c * p.x + s * p.y), y = float(o.y - s * p.x + c * p.y);
    out.emplace_back(x, y);
    rounded.push_back({double(x) - o.x, double(y) - o.y});
  }
  return simple(rounded, closed) ? out : pittest::Points{};
}

// Map coordinates less the origin, and back.
Line localLine(const std::vector<std::pair<double, double>>& map, Origin o) {
  Line l;
  for (auto [x, y] : map) l.push_back({x - o.x, y - o.y});
  return l;
}
Line localLine(const pittest::Points& map, Origin o) {
  Line l;
  for (auto [x, y] : map) l.push_back({double(x) - o.x, double(y) - o.y});
  return l;
}

pittest::Points toMap(const Line& l, Origin o) {
  pittest::Points out;
  for (const P& p : l) out.emplace_back(float(p.x + o.x), float(p.y + o.y));
  return out;
}

Line thinned(const pittest::Points& pts, Origin o) {
  std::vector<float> x(pts.size() + 2), y(pts.size() + 2);
  for (std::size_t i = 0; i < pts.size(); ++i) x[i + 1] = pts[i].first, y[i + 1] = pts[i].second;
  int n = 0;
  ThinPolyline(x.data(), y.data(), int(pts.size()), nullptr, 0, x.data(), y.data(), n);
  Line out;
  for (int i = 1; i <= n; ++i) out.push_back({double(x[std::size_t(i)]) - o.x, double(y[std::size_t(i)]) - o.y});
  return out;
}

// Thinned where thinning keeps the line simple (it may not where two stretches pass within 0.25).
Line simplyThinned(const pittest::Points& pts, Origin o) {
  const Line t = thinned(pts, o);
  return go::isSimple(go::lineString(t)) ? t : localLine(pts, o);
}

// The contour as the engine prepares it (densified, or thinned), in local coordinates.
Line prepared(const Row& row) {
  if (!row.densify) return thinned(row.pts, row.origin);
  const std::size_t n = row.pts.size();
  std::vector<float> x(n + 2), y(n + 2), ox(kMaxPolylinePoints + 2), oy(kMaxPolylinePoints + 2);
  for (std::size_t i = 0; i < n; ++i) x[i + 1] = row.pts[i].first, y[i + 1] = row.pts[i].second;
  int m = 0;
  DensifyPolyline(x.data(), y.data(), int(n), float(row.densify), nullptr, ox.data(), oy.data(), m);
  Line out;
  for (int i = 1; i <= m; ++i)
    out.push_back({double(ox[std::size_t(i)]) - row.origin.x, double(oy[std::size_t(i)]) - row.origin.y});
  return out;
}

// Closed rows walk through kind x sense x direction x densify; benches, face angle, turn and
// origin come from the seed.
std::vector<Row> randomRows(bool closed, int count) {
  std::vector<Row> rows;
  const int kinds = closed ? int(kClosedKinds) : int(kOpenKinds);
  const char* only = std::getenv("VT_ORACLE_SEED");
  for (int i = 0; i < count; ++i) {
    if (only && *only && std::atoi(only) != i) continue;
    Row row;
    Rng r(std::uint64_t(i) + (closed ? 0 : 1000000));
    const int kind = i % kinds;
    const bool clockwise = (i / kinds) % 2 == 1;
    row.closed = closed;
    row.up = (i / (2 * kinds)) % 2 == 1;
    row.densify = std::array{0, 1, 5, 10}[std::size_t((i / (4 * kinds)) % 4)];
    row.benches = r.pick(1, 5);
    row.angle = r.chance(0.25) ? (r.chance(0.5) ? 60.0f : 35.0f) : 45.0f;
    row.turned = r.chance(0.5);
    row.origin = kOrigins[r.pick(0, 2)];
    r.D = std::fabs(runOf(row));
    // The contour must stay simple as the engine prepares it: densified points rounded to the
    // reals at 7,000,000 can cross where two stretches run within 0.25.
    for (int attempt = 0; attempt < 50 && row.pts.empty(); ++attempt) {
      const Line local = closed ? closedOfKind(kind, r) : openOfKind(kind, r);
      if (local.size() >= 2) row.pts = place(local, closed, clockwise, row.turned, row.origin);
      if (!row.pts.empty() && !simple(prepared(row), closed)) row.pts.clear();
    }
    row.what = "seed " + std::to_string(i) + " " + (closed ? kClosedKindNames[kind] : kOpenKindNames[kind]) +
               (clockwise ? " clockwise" : " anticlockwise");
    if (!row.pts.empty()) rows.push_back(row);
  }
  return rows;
}

// The contours found wrong in planners' hands, each with what went wrong (interval 15, face 45:
// D = 15).
std::vector<Row> foundRows() {
  auto closed = [](pittest::Points p) {
    p.push_back(p.front());
    return p;
  };
  const pittest::Points sliver = {{758.845f, 1348.862f}, {758.563f, 1349.146f}, {797.382f, 1166.744f}};
  const pittest::Points seven = {{249.507f, 173.79f}, {251.075f, 171.916f}, {252.641f, 170.045f}, {301.243f, 222.629f},
                                 {301.052f, 222.523f}, {329.13f, 238.788f},  {211.189f, 293.243f}};
  const pittest::Points turnBack = {{777.967f, 280.002f}, {831.913f, 279.832f}, {849.068f, 269.052f},
                                    {848.789f, 269.222f}, {779.259f, 169.66f}};
  const pittest::Points arcOutside = {{758.845f, 1348.862f}, {758.563f, 1349.146f}, {844.964f, 1343.846f},
                                      {797.382f, 1166.744f}};
  const pittest::Points swallowtail = {{270, 760}, {230, 760}, {230, 772}, {140, 720}};
  const pittest::Points square = {{0, 0}, {0, 40}, {40, 40}, {40, 0}};
  const pittest::Points dumbbell = {{640, 716.5f}, {640, 783.5f}, {730, 783.5f}, {730, 755},   {770, 755},
                                    {770, 792.5f}, {860, 792.5f}, {860, 707.5f}, {770, 707.5f}, {770, 745},
                                    {730, 745},    {730, 716.5f}};
  const pittest::Points openStep = {{343.179f, 1248.576f}, {342.881f, 1247.627f}, {337.027f, 1292.395f}, {162.0f, 1299.222f}};
  // A turned 100 x 64 pit: benches of 64, 34 and 4 across, then the bottom.
  pittest::Points turnedPit;
  for (auto [x, y] : pittest::Points{{0, 0}, {0, 64}, {100, 64}, {100, 0}}) {
    const double a = 25 * M_PI / 180;
    turnedPit.emplace_back(float(300 + x * std::cos(a) + y * std::sin(a)), float(200 - x * std::sin(a) + y * std::cos(a)));
  }
  // A clockwise rectangle with a slot from its lower edge, at (x0, y0).
  auto slotted = [](double x0, double y0, double w, double h, double slot, double depth) {
    pittest::Points p;
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {0, h}, {w, h}, {w, 0}, {(w + slot) / 2, 0},
                                                              {(w + slot) / 2, depth}, {(w - slot) / 2, depth}, {(w - slot) / 2, 0}})
      p.emplace_back(float(x0 + x), float(y0 + y));
    return p;
  };
  std::vector<Row> rows;
  auto row = [&](std::string what, pittest::Points pts, bool isClosed, bool up, int benches, int densify = 0,
                 bool turned = false, Origin o = {0, 0}, float angle = 45) {
    Row r;
    r.angle = angle;
    r.what = std::move(what);
    r.pts = isClosed ? closed(std::move(pts)) : std::move(pts);
    r.closed = isClosed;
    r.up = up;
    r.benches = benches;
    r.densify = densify;
    r.turned = turned;
    r.origin = o;
    rows.push_back(r);
  };
  row("growing sliver written as one point", sliver, true, false, 1);
  for (int d : {1, 5, 10}) row("growing 7 points written as two", seven, true, false, 1, d);
  row("shrinking, a short segment turning back: a spike", turnBack, true, false, 1);
  row("shrinking, arc outside the bench above", arcOutside, true, false, 1);
  row("growing, a swallowtail left", swallowtail, true, false, 1);
  row("40 x 40 square past the pit bottom", square, true, false, 3);
  row("turned pit past the bottom", turnedPit, true, false, 5, 1, true);
  row("dumbbell split", dumbbell, true, false, 2);
  for (int d : {0, 5}) row("open, a short first segment turning back", openStep, false, false, 1, d);
  row("100 slot at a northing of 7,000,000", slotted(500000 - 300, 7000000 - 200, 600, 400, 100, 250), true, false, 1, 0,
      false, {500000, 7000000});
  row("5 slot at 500,000", slotted(500000 - 100, 500000 - 75, 200, 150, 5, 100), true, false, 1, 0, false,
      {500000, 500000});
  // Digitizer jitter: a point repeated a hair's breadth off, a short overshoot at a corner, and
  // open lines with a point doubled back, each also at a northing of 7,000,000.
  const pittest::Points nearTwin = {{136, 268}, {172, 274}, {218, 322}, {134, 404}, {100, 405}, {100.00012f, 404.99994f}};
  const pittest::Points nearCorner = {{100, 100}, {100.001f, 100}, {100.001f, 100.001f}, {113, 67}, {276, 90}, {113, 133}};
  const pittest::Points overshoot = {{300, 300}, {300, 400}, {400, 400}, {399.788f, 400.212f}, {400, 300}};
  const pittest::Points openTwin = {{300, 300}, {400, 320}, {399.999f, 319.9998f}, {500, 300}};
  const pittest::Points openEndTwin = {{300, 300}, {400, 320}, {500, 300}, {500.0008f, 300.0005f}};
  // A waist between two vees whose tips are a hair under 2 D apart: the bench splits in two
  // across a gap of 0.25, which the reals at a northing of 7,000,000 (0.5 apart) close to one
  // point.
  const pittest::Points waist = {{-100, -100}, {100, -100}, {100, -20}, {15, 0},   {100, 20},
                                 {100, 100},   {-100, 100}, {-100, 20}, {-15, 0}, {-100, -20}};
  for (int benches : {1, 2})
    for (Origin o : {Origin{0, 0}, Origin{300000, 7000000}}) {
      pittest::Points p = waist;
      for (auto& [x, y] : p) x = float(x + o.x), y = float(y + o.y);
      row("a waist splitting 0.25 apart", p, true, true, benches, 0, false, o, 44.999f);
    }
  for (Origin o : {Origin{0, 0}, Origin{300000, 7000000}}) {
    const auto at = [&](pittest::Points p) {
      for (auto& [x, y] : p) x = float(x + o.x), y = float(y + o.y);
      return p;
    };
    for (int d : {1, 10}) row("a point repeated 0.00013 off", at(nearTwin), true, true, 1, d, false, o, 50);
    row("a corner doubled 0.001 off", at(nearCorner), true, true, 1, 10, false, o);
    for (int d : {0, 10}) row("a 0.3 overshoot at a corner", at(overshoot), true, true, 1, d, false, o);
    for (bool up : {true, false})
      for (int d : {0, 10}) {
        row("open, a point doubled back 0.001", at(openTwin), false, up, 1, d, false, o);
        row("open, its end doubled 0.001 off", at(openEndTwin), false, up, 1, d, false, o);
      }
  }
  return rows;
}

// One extra point E off the north-east corner of a 100 square, as a digitizer leaves it where a
// corner is overshot or touched twice: at 1e-5, 1e-3 and 0.3 from the corner, in 24 directions,
// the square either way round, up and down, densified or not.
std::vector<Row> cornerRows() {
  std::vector<Row> rows;
  for (double e : {1e-5, 1e-3, 0.3})
    for (int k = 0; k < 24; ++k)
      for (bool clockwise : {true, false})
        for (bool up : {true, false})
          for (int densify : {0, 10}) {
            const double a = k * M_PI / 12;
            pittest::Points p = {{300, 300}, {300, 400}, {400, 400},
                                 {float(400 + e * std::cos(a)), float(400 + e * std::sin(a))}, {400, 300}};
            if (!clockwise) std::reverse(p.begin(), p.end());
            p.push_back(p.front());
            Row row;
            char what[80];
            std::snprintf(what, sizeof what, "corner point %g off at %d degrees%s", e, 15 * k,
                          clockwise ? " clockwise" : " anticlockwise");
            row.what = what;
            row.pts = p;
            row.up = up;
            row.densify = densify;
            rows.push_back(row);
          }
  return rows;
}

// Lines as a digitizer streams them: a smooth course sampled every 1 to 5 units, each point up to
// 0.5 off it; spiky ones throw a point 1 to 4 off now and then. Open lines anywhere, and closed
// contours of every kind, at a northing of 7,000,000 where the stored reals are 0.5 apart.
Line noisyOpen(Rng& r, bool spiky) {
  Line out;
  P p{0, 0};
  double heading = r.uni(0, 2 * M_PI), bend = r.uni(-0.03, 0.03);
  const int n = r.pick(20, 120);
  for (int i = 0; i < n; ++i) {
    const double off = spiky && r.chance(0.08) ? r.uni(1, 4) * (r.chance(0.5) ? 1 : -1) : r.uni(-0.5, 0.5);
    out.push_back({p.x - off * std::sin(heading), p.y + off * std::cos(heading)});
    const double step = r.uni(1, 5);
    heading += bend + r.uni(-0.05, 0.05);
    if (r.chance(0.05)) bend = r.uni(-0.08, 0.08);
    p = {p.x + step * std::cos(heading), p.y + step * std::sin(heading)};
  }
  return out;
}

// A noisy or spiky open line from its seed; none when no simple one came of it.
void addNoisyOpen(std::vector<Row>& rows, std::uint64_t seed, bool spiky, bool up, int densify, Origin origin) {
  const char* only = std::getenv("VT_ORACLE_SEED");
  if (only && *only && std::strtoull(only, nullptr, 10) != seed) return;
  Row row;
  Rng r(seed);
  row.closed = false;
  row.up = up;
  row.densify = densify;
  row.origin = origin;
  row.benches = r.pick(1, 3);
  row.angle = r.chance(0.5) ? 50.0f : 45.0f;
  r.D = std::fabs(runOf(row));
  for (int attempt = 0; attempt < 50 && row.pts.empty(); ++attempt) {
    row.pts = place(noisyOpen(r, spiky), false, false, false, row.origin);
    if (!row.pts.empty() && !simple(prepared(row), false)) row.pts.clear();
  }
  row.what = "seed " + std::to_string(seed) + (spiky ? " spiky" : " noisy");
  if (!row.pts.empty()) rows.push_back(row);
}

std::vector<Row> jitterRows() {
  std::vector<Row> rows;
  const char* only = std::getenv("VT_ORACLE_SEED");
  constexpr Origin kSurvey{300000, 7000000};
  for (int i = 0; i < 64; ++i)
    addNoisyOpen(rows, std::uint64_t(i) + 2000000, i % 2 == 1, (i / 2) % 2 == 1, (i / 4) % 2 == 1 ? 10 : 0,
                 (i / 8) % 2 == 1 ? kSurvey : Origin{0, 0});
  // Found in a search of further seeds: the line's far end comes back within D of its first
  // stretch, whose offset runs close along the end's round cap.
  for (bool up : {true, false}) addNoisyOpen(rows, 5000307, false, up, 10, kSurvey);
  // Closed contours at survey coordinates; seeds 3001456, 3008657 and 3008694 were found in a
  // search of further seeds, where GEOS's own buffer of a small ring came out wrong.
  const auto closedRow = [&](int i, int densify = -1) {
    if (only && *only && std::atoi(only) != i + 3000000) return;
    Row row;
    Rng r(std::uint64_t(i) + 3000000);
    const int kind = i % int(kClosedKinds);
    const bool clockwise = (i / kClosedKinds) % 2 == 1;
    row.up = (i / (2 * kClosedKinds)) % 2 == 1;
    row.densify = densify >= 0 ? densify : (i / (4 * kClosedKinds)) % 2 == 1 ? 10 : 0;
    row.benches = r.pick(1, 5);
    row.origin = kSurvey;
    r.D = std::fabs(runOf(row));
    for (int attempt = 0; attempt < 50 && row.pts.empty(); ++attempt) {
      const Line local = closedOfKind(kind, r);
      if (local.size() >= 2) row.pts = place(local, true, clockwise, false, row.origin);
      if (!row.pts.empty() && !simple(prepared(row), true)) row.pts.clear();
    }
    row.what = "seed " + std::to_string(i + 3000000) + " " + kClosedKindNames[kind] +
               (clockwise ? " clockwise" : " anticlockwise");
    if (!row.pts.empty()) rows.push_back(row);
  };
  for (int i = 0; i < 240; ++i) closedRow(i);
  for (int i : {1456, 8657, 8694}) closedRow(i);
  // Densified every 1, where two sides of a neck about two runs wide meet at a shallow angle: a
  // star's thin arm whose bench got a spike 1.4 past the true offset toward the arm's tip, split
  // off as a ring of its own; and two contours whose benches lost the sharp tips of such meetings
  // when their region was opened by a step of the reals.
  for (int i : {3493, 1299, 773}) closedRow(i, 1);
  return rows;
}

// The angle of the face that gives a run of D for the interval of these rows.
float angleFor(double D) { return float(std::atan(double(kInterval) / D) * 180 / M_PI); }

pittest::Points moved(pittest::Points p, Origin o) {
  for (auto& [x, y] : p) x = float(x + o.x), y = float(y + o.y);
  return p;
}

// A dumbbell: a square of side `side` and a circle of radius `radius` (32 chords), `gap` apart,
// joined by a straight neck `waist` wide along y = 0; counter-clockwise, the square's west edge
// at x = 0.
Line dumbbellOf(double side, double radius, double gap, double waist) {
  const double cx = side + gap + radius;
  Line circle;
  for (int i = 0; i < 32; ++i) circle.push_back({cx + radius * std::cos(2 * M_PI * i / 32), radius * std::sin(2 * M_PI * i / 32)});
  const Geom a = go::region({closeRing({{0, -side / 2}, {side, -side / 2}, {side, side / 2}, {0, side / 2}})});
  const Geom bar = go::region({closeRing({{side / 2, -waist / 2}, {cx, -waist / 2}, {cx, waist / 2}, {side / 2, waist / 2}})});
  Geom u(GEOSUnion_r(go::ctx(), a.get(), go::region({closeRing(circle)}).get()));
  Geom all(GEOSUnion_r(go::ctx(), u.get(), bar.get()));
  const auto ps = go::parts(all);
  return ps.size() == 1 ? counterClockwise(ps[0].outer) : Line{};
}

// The contour a planner's first bench folded at its closing point on a turned plan map
// (clockwise, 100 points).
const pittest::Points kClosureFold = {
    {261.311f, 252.506f}, {262.206f, 255.571f}, {262.258f, 258.603f}, {261.52f, 261.888f},
    {259.894f, 265.214f}, {257.338f, 268.339f}, {254.638f, 270.524f}, {251.402f, 272.292f},
    {247.697f, 273.52f}, {240.39f, 274.061f}, {235.96f, 273.311f}, {232.626f, 272.202f}, {228.294f, 269.976f},
    {225.22f, 267.747f}, {219.826f, 261.921f}, {216.418f, 255.815f}, {214.3f, 248.798f}, {213.702f, 241.154f},
    {214.432f, 234.815f}, {216.939f, 226.929f}, {220.23f, 220.902f}, {225.898f, 214.062f},
    {231.582f, 209.396f}, {239.93f, 204.88f}, {247.41f, 202.526f}, {257.445f, 201.377f}, {265.75f, 202.014f},
    {274.039f, 204.092f}, {282.059f, 207.624f}, {289.552f, 212.574f}, {296.266f, 218.86f}, {301.96f, 226.357f},
    {306.415f, 234.896f}, {309.443f, 244.267f}, {310.683f, 251.697f}, {310.866f, 261.924f},
    {309.303f, 272.252f}, {305.965f, 282.379f}, {302.312f, 289.658f}, {295.964f, 298.695f},
    {288.043f, 306.699f}, {278.72f, 313.394f}, {270.938f, 317.407f}, {262.6f, 320.454f}, {256.791f, 321.911f},
    {244.747f, 323.36f}, {232.413f, 322.771f}, {220.049f, 320.061f}, {217.625f, 328.561f},
    {231.256f, 331.535f}, {245.067f, 332.195f}, {258.58f, 330.568f}, {271.424f, 326.772f}, {283.259f, 320.98f},
    {293.785f, 313.421f}, {302.749f, 304.363f}, {309.948f, 294.112f}, {314.101f, 285.839f},
    {317.902f, 274.302f}, {319.688f, 262.506f}, {319.477f, 250.794f}, {318.054f, 242.264f},
    {314.568f, 231.478f}, {309.424f, 221.62f}, {302.829f, 212.937f}, {295.028f, 205.633f}, {286.29f, 199.861f},
    {276.904f, 195.729f}, {267.165f, 193.287f}, {257.369f, 192.537f}, {252.539f, 192.783f},
    {245.477f, 193.899f}, {236.567f, 196.704f}, {226.57f, 202.113f}, {219.725f, 207.734f},
    {212.858f, 216.022f}, {208.845f, 223.373f}, {205.768f, 233.059f}, {204.865f, 240.902f},
    {205.612f, 250.436f}, {208.282f, 259.272f}, {212.621f, 267.044f}, {215.895f, 271.069f},
    {219.577f, 274.553f}, {223.586f, 277.459f}, {229.292f, 280.39f}, {233.729f, 281.866f},
    {239.694f, 282.875f}, {245.536f, 282.821f}, {251.074f, 281.775f}, {257.326f, 279.225f},
    {262.591f, 275.524f}, {266.677f, 270.966f}, {269.865f, 264.809f}, {270.922f, 260.551f},
    {271.146f, 256.358f}, {270.587f, 252.384f}, {268.956f, 248.03f}, {261.044f, 251.97f}, {261.311f, 252.506f}};

// Contours at the edges of what planners digitize, each found wrong in an audit, with its
// controls (the same contour without densify, at the origin).
std::vector<Row> edgeRows() {
  std::vector<Row> rows;
  constexpr Origin kSurvey{300000, 7000000};
  auto row = [&](std::string what, pittest::Points pts, bool closed, bool up, int benches, int densify, double D,
                 Origin o = {0, 0}, bool turned = false) {
    Row r;
    r.what = std::move(what);
    r.pts = std::move(pts);
    r.closed = closed;
    r.up = up;
    r.benches = benches;
    r.densify = densify;
    r.angle = angleFor(D);
    r.turned = turned;
    r.origin = o;
    rows.push_back(r);
  };
  // A rectangle with a lobe hanging at (300, 310), turned with it.
  const pittest::Points lobe = {{300, 300}, {400, 300}, {400, 320}, {300, 320}, {300, 310}, {293, 312},
                                {290, 310}, {293, 308}, {300, 310}, {300, 300}};
  for (Origin o : {Origin{0, 0}, kSurvey})
    for (int d : {0, 1}) row("a lobe hanging at one point", moved(lobe, o), true, false, 1, d, 5, o);
  // A thin tip whose densified points, rounded to the reals at a northing of 7,000,000, land on
  // its own line.
  const pittest::Points tip = {{1407.688f, 297.5f}, {1467.469f, 308.5f}, {1467.969f, 289.5f}, {1407.688f, 297.5f}};
  for (Origin o : {Origin{0, 0}, kSurvey})
    for (int d : {0, 1}) row("a thin tip densified", moved(tip, o), true, true, 1, d, 12 / std::tan(34.9 * M_PI / 180), o);
  // Open lines with a back-step under 0.05.
  const pittest::Points step1 = {{100, 100}, {99.998f, 99.999f}, {100.56f, 100.006f}};
  const pittest::Points step2 = {{400, 300}, {300, 300}, {300.005f, 300.0005f}, {200, 300}};
  for (Origin o : {Origin{0, 0}, kSurvey})
    for (int d : {0, 5}) {
      row("open, a back-step of 0.002", moved(step1, o), false, true, 1, d, 8.21, o);
      row("open, a back-step of 0.005", moved(step2, o), false, false, 1, d, 3.646, o);
    }
  // Open lines whose first segment is a back-step followed by a second short step, so that only
  // the line past both tells where it goes on: at the origin, and at 100,000 in steps of the
  // reals there (at a northing of 7,000,000 they are 0.5 apart: no such steps are stored); also
  // the same lines the other way round.
  for (Origin o : {Origin{0, 0}, Origin{100000, 100000}}) {
    const float step = o.x > 0 ? 0.0078125f : 0.0055f;
    pittest::Points start = {{100, 100}, {100 - step, 100}, {100 - 1.2f * step, 100 + 0.8f * step}, {150, 100.5f}, {200, 130}};
    if (o.x > 0) start[2] = {100 - 2 * step, 100 + step};
    for (bool atEnd : {false, true})
      for (int d : {0, 5}) {
        pittest::Points p = moved(start, o);
        if (atEnd) std::reverse(p.begin(), p.end());
        row(atEnd ? "open, a back-step and a short step at its end" : "open, a back-step and a short step at its start",
            p, false, !atEnd, 1, d, 3.9, o);
      }
  }
  // Zigzags on a circle of radius 40 so crowded that their tips on the offset side go before
  // the raw offset is built: grown at the origin, shrunk at a northing of 7,000,000.
  for (auto [amplitude, up, o] : {std::tuple{2.0, true, Origin{0, 0}}, {0.5, false, kSurvey}}) {
    pittest::Points z;
    for (int i = 0; i < 600; ++i) {
      const double a = 2 * M_PI * i / 600, r = 40 + (i % 2 ? amplitude : -amplitude);
      z.emplace_back(float(o.x + r * std::cos(a)), float(o.y + r * std::sin(a)));
    }
    z.push_back(z.front());
    row("a crowded zigzag", z, true, up, 2, 0, 10, o);
  }
  // A fold at the closing point of a turned plan map's contour.
  for (auto [d, turned] : {std::pair{10, true}, {0, true}, {10, false}})
    row("a contour closing on a turned map", kClosureFold, true, true, 4, d, 15, {0, 0}, turned);
  return rows;
}

// Families of the same edges over fixed seeds: contours with a lobe hanging at one point, or on
// a tongue narrower than the reals' spacing at a northing of 7,000,000 (its two sides rounded
// onto one line); open lines densified with back-steps of 0.001 to 0.05 at the three
// coordinate scales; dumbbells whose neck a shrink narrows to less than that spacing.

// The contour as it is stored (moved, rounded to the map's reals), left as it comes out,
// touching itself or not.
pittest::Points stored(const Line& local, bool clockwise, Origin o) {
  Line l = counterClockwise(local);
  if (clockwise) std::reverse(l.begin(), l.end());
  return toMap(l, o);
}

// A kite hanging at vertex v of the counter-clockwise ring, out along the outward normal, turned
// with it; empty when it meets the ring anywhere else.
Line withLobe(const Line& ring, std::size_t v, double size, double spread) {
  const P a = ring[v - 1], p = ring[v], b = ring[v + 1];
  const auto unit = [](double x, double y) {
    const double l = std::hypot(x, y);
    return P{x / l, y / l};
  };
  const P t1 = unit(p.x - a.x, p.y - a.y), t2 = unit(b.x - p.x, b.y - p.y);
  const P t = unit(t1.x + t2.x, t1.y + t2.y), n{t.y, -t.x};  // the right of travel: outside
  const auto at = [&](double along, double across) { return P{p.x + along * n.x + across * t.x, p.y + along * n.y + across * t.y}; };
  Line kite{p, at(0.6 * size, -spread * size / 2), at(size, 0), at(0.6 * size, spread * size / 2), p};
  if (go::signedArea2(kite) < 0) std::reverse(kite.begin(), kite.end());
  Geom meet(GEOSIntersection_r(go::ctx(), go::polygon(ring).get(), go::polygon(kite).get()));
  if (!meet || meet.area() > 0 || GEOSGeomTypeId_r(go::ctx(), meet.get()) != GEOS_POINT) return {};
  Line out(ring.begin(), ring.begin() + std::ptrdiff_t(v) + 1);
  out.insert(out.end(), kite.begin() + 1, kite.end());
  out.insert(out.end(), ring.begin() + std::ptrdiff_t(v) + 1, ring.end());
  return out;
}

// A rectangle with a tongue `width` wide out of the middle of its east edge (along y = 0), a
// kite at its end.
Line withTongue(double w, double h, double length, double width, double size) {
  const double x = w / 2, y = width / 2;
  return {{-x, -h / 2}, {x, -h / 2}, {x, -y}, {x + length, -y}, {x + length + 0.6 * size, -size / 3},
          {x + length + size, 0}, {x + length + 0.6 * size, size / 3}, {x + length, y}, {x, y}, {x, h / 2},
          {-x, h / 2}, {-x, -h / 2}};
}

std::vector<Row> touchingRows() {
  std::vector<Row> rows;
  const char* only = std::getenv("VT_ORACLE_SEED");
  for (int i = 0; i < 36; ++i) {
    const std::uint64_t seed = std::uint64_t(i) + 4000000;
    if (only && *only && std::strtoull(only, nullptr, 10) != seed) continue;
    Row row;
    Rng r(seed);
    const bool tongue = i % 3 == 2, clockwise = i % 2 == 1;
    row.up = (i / 3) % 2 == 1;
    row.densify = std::array{0, 1, 10}[std::size_t((i / 6) % 3)];
    row.benches = r.pick(1, 3);
    row.origin = tongue || i % 9 >= 3 ? Origin{300000, 7000000} : Origin{0, 0};
    for (int attempt = 0; attempt < 50 && row.pts.empty(); ++attempt) {
      Line local;
      if (tongue) {
        local = withTongue(r.uni(80, 200), r.uni(60, 160), r.uni(5, 40), r.uni(0.05, 0.45), r.uni(8, 40));
      } else {
        const Line ring = counterClockwise(r.chance(0.5) ? convexRing(r) : starRing(r));
        local = withLobe(ring, std::size_t(r.pick(1, int(ring.size()) - 2)), r.uni(3, 40), r.uni(0.3, 1.2));
      }
      if (local.size() >= 4) row.pts = stored(local, clockwise, row.origin);
    }
    row.what = "seed " + std::to_string(seed) + (tongue ? " a lobe on a tongue" : " a lobe at a point") +
               (clockwise ? " clockwise" : " anticlockwise");
    if (!row.pts.empty()) rows.push_back(row);
  }
  return rows;
}

std::vector<Row> backStepRows() {
  std::vector<Row> rows;
  const char* only = std::getenv("VT_ORACLE_SEED");
  for (int i = 0; i < 24; ++i) {
    const std::uint64_t seed = std::uint64_t(i) + 4100000;
    if (only && *only && std::strtoull(only, nullptr, 10) != seed) continue;
    Row row;
    Rng r(seed);
    row.closed = false;
    row.up = i % 2 == 1;
    row.densify = std::array{1, 5, 10}[std::size_t((i / 2) % 3)];
    row.origin = kOrigins[std::size_t(i / 6) % 3];
    row.benches = r.pick(1, 2);
    for (int attempt = 0; attempt < 50 && row.pts.empty(); ++attempt) {
      Line l = r.chance(0.5) ? openOfKind(kWalk, r) : noisyOpen(r, false);
      // One to three back-steps: after a point, a point a hair back the way the line came (within
      // 15 degrees), then on; the first or the last step of the line may be one.
      for (int k = r.pick(1, 3); k > 0; --k) {
        const int n = int(l.size());
        const int v = r.chance(0.3) ? 0 : r.chance(0.4) ? n - 1 : r.pick(1, n - 2);
        const P from = l[std::size_t(v)], to = l[std::size_t(v == 0 ? 1 : v - 1)];
        const double back = std::atan2(to.y - from.y, to.x - from.x) + (v == 0 ? M_PI : 0) + r.uni(-0.25, 0.25);
        const double len = r.uni(0.001, 0.05);
        l.insert(l.begin() + v + 1, P{from.x + len * std::cos(back), from.y + len * std::sin(back)});
      }
      row.pts = place(l, false, false, false, row.origin);
    }
    row.what = "seed " + std::to_string(seed) + " open with back-steps";
    if (!row.pts.empty()) rows.push_back(row);
  }
  return rows;
}

std::vector<Row> neckRows() {
  std::vector<Row> rows;
  // Found in an audit: a dumbbell whose 16 waist a shrink of 7.879 narrows to 0.242; at the
  // origin, and at a northing of 7,000,000 where the reals are 0.5 apart.
  const Line bell = dumbbellOf(54.6, 18.1, 30, 16);
  for (Origin o : {Origin{0, 0}, Origin{300000, 7000000}})
    for (int d : {0, 1}) {
      Row row;
      row.what = "a lobe behind a neck of 0.242";
      row.pts = toMap(bell, o);
      row.up = true;
      row.densify = d;
      row.angle = angleFor(7.879);
      row.origin = o;
      rows.push_back(row);
    }
  const char* only = std::getenv("VT_ORACLE_SEED");
  for (int i = 0; i < 16; ++i) {
    const std::uint64_t seed = std::uint64_t(i) + 4200000;
    if (only && *only && std::strtoull(only, nullptr, 10) != seed) continue;
    Row row;
    Rng r(seed);
    // A whole waist, which the reals hold exactly, 0.02 to 0.45 wider than 2 D.
    const double waist = r.pick(10, 30), D = (waist - r.uni(0.02, 0.45)) / 2;
    row.angle = angleFor(D);
    row.up = i % 2 == 0;  // counter-clockwise up, clockwise down: shrunk
    row.densify = (i / 2) % 2 == 1 ? 1 : 0;
    row.origin = i % 8 < 6 ? Origin{300000, 7000000} : Origin{0, 0};
    row.benches = 1;
    const Line bell = dumbbellOf(r.uni(2.2, 4) * D, r.uni(1.6, 3) * D, r.uni(5, 60), waist);
    if (bell.empty()) continue;
    row.pts = stored(bell, !row.up, row.origin);
    row.what = "seed " + std::to_string(seed) + " a neck pinched below the reals' spacing";
    rows.push_back(row);
  }
  return rows;
}

// A C-shaped bay: a band of width w round an arc of radius R, open by `gap` radians, its ends
// square; counter-clockwise.
Line bayRing(double R, double w, double gap, int steps) {
  Line outer, inner;
  const double a0 = gap / 2, a1 = 2 * M_PI - gap / 2;
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + (a1 - a0) * i / steps;
    outer.push_back({(R + w / 2) * std::cos(a), (R + w / 2) * std::sin(a)});
    inner.push_back({(R - w / 2) * std::cos(a), (R - w / 2) * std::sin(a)});
  }
  std::reverse(inner.begin(), inner.end());
  outer.insert(outer.end(), inner.begin(), inner.end());
  return closeRing(outer);
}

// Crumbs near the pit bottom: spirals at the origin and C-shaped bays at a northing of
// 7,000,000, shrunk bench after bench until nothing is left, densified or not. The last benches
// before the bottom leave crumbs a few reals across, which must neither turn against the contour
// nor grow again below the bottom. Found so: seeds 4300001 and 4300017 (a crumb turned over at
// bench 3 grew from bench 4 on), 4300003 (a bench thinned into a chord across a sliver's gap).
std::vector<Row> crumbRows() {
  std::vector<Row> rows;
  const char* only = std::getenv("VT_ORACLE_SEED");
  for (int i = 0; i < 32; ++i) {
    const std::uint64_t seed = std::uint64_t(i) + 4300000;
    if (only && *only && std::strtoull(only, nullptr, 10) != seed) continue;
    Row row;
    Rng r(seed);
    const bool bay = i % 2 == 1, clockwise = (i / 2) % 2 == 1;
    row.up = !clockwise;  // counter-clockwise up, clockwise down: shrunk
    row.densify = (i / 4) % 2 == 1 ? 1 : 0;
    row.origin = bay ? Origin{300000, 7000000} : Origin{0, 0};
    row.benches = 8;
    Line local;
    if (bay) {
      // Any width: a bench may narrow the band to a sliver, which leaves the crumbs.
      const double w = r.uni(8, 30);
      local = bayRing(r.uni(20, 60), w, r.uni(0.3, 1.5), r.pick(12, 48));
      row.angle = angleFor(w / 2 * r.uni(0.15, 0.45));
    } else {
      // Spirals at the audit's face: interval 5 at 66.4 degrees.
      Rng s(seed + 7);
      s.D = 5 / std::tan(66.4 * M_PI / 180);
      local = spiralRing(s);
      row.angle = angleFor(s.D);
    }
    row.pts = stored(local, clockwise, row.origin);
    row.what = "seed " + std::to_string(seed) + (bay ? " a C-shaped bay" : " a spiral") +
               (clockwise ? " clockwise" : " anticlockwise") + " shrunk to the bottom";
    rows.push_back(row);
  }
  return rows;
}

// Contours thinner than the engine's bands: the thinning's 0.25, and at a northing of 7,000,000
// the reals' 0.5. A sliver rectangle 85 long and 0.17, 0.3 or 2.0 wide, turned 20 degrees, grown
// and shrunk by 4.05 in three benches, either way round, densified or not, at both scales; then
// families over fixed seeds: slivers, lenses, thin triangles of 180 points with jitter, and thin
// spiral arms, at runs from 3 to 30; and spiral bands at seeds where they came out wrong.

// A rectangle `length` by `width` turned by `turn` degrees about its middle; counter-clockwise.
Line sliverRing(double length, double width, double turn) {
  const double a = turn * M_PI / 180, c = std::cos(a), s = std::sin(a);
  Line out;
  for (auto [x, y] : {std::pair{-length / 2, -width / 2}, {length / 2, -width / 2}, {length / 2, width / 2},
                      {-length / 2, width / 2}})
    out.push_back({c * x - s * y, s * x + c * y});
  return closeRing(out);
}

// A lens `length` long and `width` across its middle: two circular arcs of `k` chords each
// through its tips, turned by `turn` degrees; counter-clockwise.
Line lensRing(double length, double width, int k, double turn) {
  const double h = width / 2, half = length / 2, R = (half * half + h * h) / (2 * h);
  const double a = turn * M_PI / 180, c = std::cos(a), s = std::sin(a);
  Line out;
  for (int side : {-1, 1})
    for (int i = 0; i < k; ++i) {
      const double x = side * (-half + length * i / k);  // the lower arc east, the upper west
      const double y = side * (std::sqrt(R * R - x * x) - (R - h));
      out.push_back({c * x - s * y, s * x + c * y});
    }
  return closeRing(counterClockwise(out));
}

// A thin triangle of 180 points, its sides sampled evenly, each point up to `jitter` off its side.
Line jitteredTriangle(Rng& r, double length, double height, double jitter) {
  const P a{-length / 2, 0}, b{length / 2, 0}, c{r.uni(-0.3, 0.3) * length, height};
  const double la = std::hypot(b.x - a.x, b.y - a.y), lb = std::hypot(c.x - b.x, c.y - b.y);
  const double lc = std::hypot(a.x - c.x, a.y - c.y), total = la + lb + lc;
  Line out;
  for (int i = 0; i < 180; ++i) {
    double t = total * i / 180;
    P from = a, to = b;
    double len = la;
    if (t >= la + lb) from = c, to = a, len = lc, t -= la + lb;
    else if (t >= la) from = b, to = c, len = lb, t -= la;
    const double f = t / len, nx = -(to.y - from.y) / len, ny = (to.x - from.x) / len, off = r.uni(-jitter, jitter);
    out.push_back({from.x + f * (to.x - from.x) + off * nx, from.y + f * (to.y - from.y) + off * ny});
  }
  return closeRing(counterClockwise(out));
}

std::vector<Row> sliverRows() {
  std::vector<Row> rows;
  for (double width : {0.17, 0.3, 2.0})
    for (bool clockwise : {true, false})
      for (bool up : {true, false})
        for (int densify : {0, 5})
          for (Origin o : {Origin{0, 0}, Origin{300000, 7000000}}) {
            Row row;
            char what[40];
            std::snprintf(what, sizeof what, "an 85 x %.2f sliver", width);
            row.what = std::string(what) + (clockwise ? " clockwise" : " anticlockwise");
            row.pts = place(sliverRing(85, width, 20), true, clockwise, false, o);
            row.up = up;
            row.benches = 3;
            row.densify = densify;
            row.angle = 74.9f;
            row.origin = o;
            if (!row.pts.empty()) rows.push_back(row);
          }
  return rows;
}

enum ThinKind { kSliver, kLens, kTriangle, kArm, kThinKinds };
const char* const kThinKindNames[] = {"sliver", "lens", "thin jittered triangle", "thin spiral arm"};

std::vector<Row> thinRows() {
  std::vector<Row> rows;
  const char* only = std::getenv("VT_ORACLE_SEED");
  for (int i = 0; i < 96; ++i) {
    const std::uint64_t seed = std::uint64_t(i) + 4400000;
    if (only && *only && std::strtoull(only, nullptr, 10) != seed) continue;
    Row row;
    Rng r(seed);
    const int kind = i % kThinKinds;
    const bool clockwise = (i / kThinKinds) % 2 == 1;
    row.up = (i / (2 * kThinKinds)) % 2 == 1;
    row.densify = std::array{0, 1, 10}[std::size_t((i / (4 * kThinKinds)) % 3)];
    row.origin = (i / (12 * kThinKinds)) % 2 == 1 ? Origin{300000, 7000000} : Origin{0, 0};
    row.benches = r.pick(1, 3);
    r.D = r.uni(3, 30);
    row.angle = angleFor(r.D);
    row.turned = r.chance(0.3);
    for (int attempt = 0; attempt < 50 && row.pts.empty(); ++attempt) {
      // Drawn one by one: the order in which a call's arguments are worked out is the compiler's.
      const double length = r.uni(20, 150), width = r.uni(0.05, 3), turn = r.uni(0, 180);
      Line local;
      if (kind == kSliver) {
        local = sliverRing(length, width, turn);
      } else if (kind == kLens) {
        local = lensRing(length, width, r.pick(3, 40), turn);
      } else if (kind == kTriangle) {
        const double height = r.uni(0.5, 8);
        local = jitteredTriangle(r, std::max(60.0, length), height, r.uni(0.02, 0.3));
      } else {
        const double gap = r.width(5, 60), r0 = width / 2 + r.uni(5, 40), turns = r.uni(1.2, 2.6);
        local = spiralBand(width, gap, r0, turns, 2 * M_PI / r.uni(24, 90));
      }
      row.pts = place(local, true, clockwise, row.turned, row.origin);
    }
    row.what = "seed " + std::to_string(seed) + " " + kThinKindNames[kind] + (clockwise ? " clockwise" : " anticlockwise");
    if (!row.pts.empty()) rows.push_back(row);
  }
  return rows;
}

// How deep the middle of a spiral band lies: the farthest a point near its centre lies from it.
double middleDepth(const Line& band, double r0) {
  const go::Polylines line({band});
  double best = -1;
  P at{0, 0};
  for (int a = -40; a <= 40; ++a)
    for (int b = -40; b <= 40; ++b)
      if (const double d = line.distance({a * r0 / 40, b * r0 / 40}); d > best) best = d, at = {a * r0 / 40, b * r0 / 40};
  for (double step = r0 / 40; step > 1e-7; step /= 2)
    for (bool moved = true; moved;) {
      moved = false;
      for (auto [dx, dy] : {std::pair{step, 0.0}, {-step, 0.0}, {0.0, step}, {0.0, -step}})
        if (const double d = line.distance({at.x + dx, at.y + dy}); d > best) best = d, at = {at.x + dx, at.y + dy}, moved = true;
    }
  return best;
}

// Spiral bands at seeds where their benches came out split, short or with a ring of their own
// far from the true offset: a wide band (spiralRing), a thin one at a run drawn as the thin rows'
// are, and a thin one grown a hair (0.05 to 0.4 %) past the depth of its middle, where the bench
// closes over the middle and three stretches of the contour lie as far as the run from one point.
// Which the seed draws is its hundred thousands, the row's settings its last five digits.
std::vector<Row> spiralSeedRows() {
  std::vector<Row> rows;
  const char* only = std::getenv("VT_ORACLE_SEED");
  for (const std::uint64_t seed : {6100739ull, 6201432ull, 6400038ull, 6400050ull, 6400119ull, 6400123ull,
                                   6400137ull, 6400162ull, 6400170ull}) {
    if (only && *only && std::strtoull(only, nullptr, 10) != seed) continue;
    const int i = int(seed % 100000), kind = int(seed / 100000 % 10);
    Row row;
    Rng r(seed);
    const bool clockwise = i % 2 == 1;
    row.up = (i / 2) % 2 == 1;
    row.densify = std::array{0, 1, 10}[std::size_t((i / 4) % 3)];
    row.origin = (i / 12) % 2 == 1 ? Origin{300000, 7000000} : Origin{0, 0};
    row.benches = r.pick(1, 3);
    r.D = r.uni(3, 30);
    row.angle = angleFor(r.D);
    for (int attempt = 0; attempt < 50 && row.pts.empty(); ++attempt) {
      Line local;
      if (kind == 1) {
        local = spiralRing(r);
      } else {
        // Drawn one by one: the order in which a call's arguments are worked out is the compiler's.
        const double w = r.uni(0.2, 6), gap = r.width(0.5, 40), r0 = w / 2 + r.uni(5, 40), turns = r.uni(1.2, 3.6);
        local = spiralBand(w, gap, r0, turns, 2 * M_PI / r.uni(24, 90));
        if (kind == 4) {
          row.angle = angleFor(middleDepth(local, r0) * (1 + r.uni(0.0005, 0.004)));
          row.up = (go::signedArea2(local) > 0) == clockwise;  // grown
        }
      }
      row.pts = place(local, true, clockwise, false, row.origin);
    }
    row.what = "seed " + std::to_string(seed) + (clockwise ? " clockwise" : " anticlockwise");
    if (!row.pts.empty()) rows.push_back(row);
  }
  return rows;
}

// An open U-hook whose arms run gap farther apart than 2 D, so that the offset inside it comes
// within gap of itself; its bend square or rounded. Travelled from the upper arm's end, the left
// of travel is inside.
Line hookLine(Rng& r, double D, double gap) {
  const double w = 2 * D + gap;
  Line l{{r.uni(40, 250), w}};
  if (const int bends = r.chance(0.5) ? 0 : r.pick(3, 12); bends == 0) {
    l.push_back({0, w});
    l.push_back({0, 0});
  } else {
    for (int i = 0; i <= bends; ++i) {
      const double a = M_PI / 2 + M_PI * i / bends;
      l.push_back({w / 2 * std::cos(a), w / 2 + w / 2 * std::sin(a)});
    }
  }
  l.push_back({r.uni(40, 250), 0});
  return l;
}

// The rows of a seeded family: row(i, seed) for i = 0 .. count - 1, seed first + i; only the
// seed VT_ORACLE_SEED names where it is set.
template <class Make>
std::vector<Row> seededRows(std::uint64_t first, int count, Make row) {
  std::vector<Row> rows;
  const char* only = std::getenv("VT_ORACLE_SEED");
  for (int i = 0; i < count; ++i) {
    const std::uint64_t seed = first + std::uint64_t(i);
    if (only && *only && std::strtoull(only, nullptr, 10) != seed) continue;
    rows.push_back(row(i, seed));
  }
  return rows;
}

// An open hook grown into its inside bench after bench, the arms gap (0.05 to 0.49) wider than
// 2 D, up or down and densified or not by i; at a northing of 7,000,000 or at the origin, its
// arms at any angle or (at 7,000,000) east and west.
Row hookRow(std::uint64_t seed, int i, bool survey, bool anyAngle) {
  Rng r(seed);
  Row row;
  row.closed = false;
  row.up = i % 2 == 0;
  row.densify = (i / 2) % 2 ? 5 : 0;
  row.origin = survey ? Origin{300000, 7000000} : Origin{0, 0};
  row.benches = 7;
  const double D = r.uni(5, 20), gap = r.uni(0.05, 0.49);
  row.angle = angleFor(D);
  Line l = hookLine(r, D, gap);
  // Down, the run goes to the right of travel: the other way round.
  if (!row.up) std::reverse(l.begin(), l.end());
  const double a = survey && !anyAngle ? (r.chance(0.5) ? 0 : M_PI) : r.uni(0, 2 * M_PI), c = std::cos(a),
               sn = std::sin(a);
  const double sx = r.uni(-50, 50), sy = r.uni(-50, 50);
  for (P& p : l) p = {sx + c * p.x - sn * p.y, sy + sn * p.x + c * p.y};
  row.pts = toMap(l, row.origin);
  char what[100];
  std::snprintf(what, sizeof what, "seed %llu a hook, its offset arms %.2f apart", static_cast<unsigned long long>(seed), gap);
  row.what = what;
  if (survey && anyAngle) {
    std::snprintf(what, sizeof what, ", turned %.1f degrees", a * 180 / M_PI);
    row.what += what;
  }
  return row;
}

// Open hooks: at a northing of 7,000,000, their arms east and west, the offset arms fall under
// the reals' spacing there (0.5 across them), which cannot hold them apart; at the origin they
// can.
std::vector<Row> hookRows() {
  return seededRows(4400000, 128, [](int i, std::uint64_t seed) { return hookRow(seed, i, (i / 4) % 4 != 0, false); });
}

// A counter-clockwise rectangle with a U-bend slot in from its lower edge (the slot's end a half
// circle of chords), and a road on a segment next to the slot's mouth or to its bend, on either
// wall; its walk goes along the slot. At `road` the number of the road's segment (from 1).
Line slotRing(Rng& r, int& road) {
  const double W = r.uni(200, 400), H = r.uni(200, 400), s = r.uni(20, 80), d = r.uni(60, 0.8 * H);
  const double c = r.uni(s / 2 + 60, W - s / 2 - 60), w = r.uni(10, 40);
  const int bend = r.pick(3, 16);
  Line l{{0, 0}, {c - s / 2 - w, 0}, {c - s / 2, 0}, {c - s / 2, d - s / 2 - w}, {c - s / 2, d - s / 2}};
  for (int i = 1; i < bend; ++i) {
    const double a = M_PI - M_PI * i / bend;
    l.push_back({c + s / 2 * std::cos(a), d - s / 2 + s / 2 * std::sin(a)});
  }
  for (const P& p : {P{c + s / 2, d - s / 2}, P{c + s / 2, d - s / 2 - w}, P{c + s / 2, 0}, P{c + s / 2 + w, 0},
                     P{W, 0}, P{W, H}, P{0, H}})
    l.push_back(p);
  const int n = int(l.size());
  road = std::array{2, 4, n - 6, n - 4}[std::size_t(r.pick(0, 3))];
  return closeRing(l);
}

// A counter-clockwise rectangle whose upper side is a zigzag of teeth, a road on a tooth's flank:
// its walk goes over the teeth.
Line zigzagRing(Rng& r, int& road) {
  const double W = r.uni(200, 400), H = r.uni(200, 400), p = r.uni(15, 60), a = r.uni(0.2, 1.2) * p;
  Line l{{0, 0}, {W, 0}, {W, H}};
  int k = 0;
  for (double x = W - p / 2; x > p / 2; x -= p / 2, ++k) l.push_back({x, k % 2 == 0 ? H + a : H});
  l.push_back({0, H});
  road = r.pick(3, int(l.size()) - 2);
  return closeRing(l);
}

// Ramps up U-bend slots and over zigzag sides at grades of 12 to 20 %, both ways round, up and
// down, densified or not, at the origin and at a northing of 7,000,000. Most of these roads do not
// fit their face; those that do must leave a bench with nothing of their walk apart from the road.
std::vector<Row> rampRows() {
  std::vector<Row> rows;
  const char* only = std::getenv("VT_ORACLE_SEED");
  for (int i = 0; i < 256; ++i) {
    const std::uint64_t seed = std::uint64_t(i) + 4600000;
    if (only && *only && std::strtoull(only, nullptr, 10) != seed) continue;
    Rng r(seed);
    Row row;
    const bool zigzag = i % 2 == 1, clockwise = (i / 2) % 2 == 1;
    row.up = (i / 4) % 2 == 1;
    row.densify = (i / 8) % 2 == 1 ? 10 : 0;
    row.origin = (i / 16) % 2 == 1 ? Origin{300000, 7000000} : Origin{0, 0};
    row.benches = r.pick(2, 5);
    row.angle = float(r.uni(40, 65));
    row.grade = float(r.uni(12, 20));
    Line l = zigzag ? zigzagRing(r, row.road) : slotRing(r, row.road);
    const double a = r.uni(0, 2 * M_PI), c = std::cos(a), sn = std::sin(a);
    for (P& p : l) p = {c * p.x - sn * p.y - 150, sn * p.x + c * p.y - 150};
    if (clockwise) {
      std::reverse(l.begin(), l.end());
      row.road = int(l.size()) - row.road;
    }
    row.pts = toMap(l, row.origin);
    row.what = "seed " + std::to_string(seed) + (zigzag ? " a ramp over a zigzag side" : " a ramp up a U-bend slot") +
               (clockwise ? " clockwise" : " anticlockwise");
    rows.push_back(row);
  }
  return rows;
}

// Open hooks at a northing of 7,000,000 with their arms at any angle: their offset arms, 0.05 to
// 0.49 apart, fall under the reals' spacing there, and rounding each point on its own lays them
// across each other or one beyond the other.
std::vector<Row> turnedHookRows() {
  return seededRows(4420000, 256, [](int i, std::uint64_t seed) { return hookRow(seed, i, true, true); });
}

// A round pit of radius R whose wall steps out by the road's width W over a stretch of arc
// `stretch` long, where the road already runs: counter-clockwise from angle a0, the stretch at
// R + W, the road stepping in to R (the road's segment, `road` its number from 1), the rest of
// the circle at R and the step back out, chords of about `chord`.
Line steppedPit(double R, double W, double a0, double stretch, double chord, int& road) {
  Line l;
  const double span = stretch / (R + W);
  const int m = std::max(2, int(std::ceil(stretch / chord)));
  for (int i = 0; i <= m; ++i) {
    const double a = a0 + span * i / m;
    l.push_back({(R + W) * std::cos(a), (R + W) * std::sin(a)});
  }
  road = int(l.size());
  const int k = std::max(8, int(std::ceil((2 * M_PI - span) * R / chord)));
  for (int i = 0; i <= k; ++i) {
    const double a = a0 + span + (2 * M_PI - span) * i / k;
    l.push_back({R * std::cos(a), R * std::sin(a)});
  }
  return closeRing(l);
}

// Walking ramps on plain stepped round pits (radius 200 to 400, the road 25 wide on the step, at
// grades of 8 to 12 %), growing and shrinking, both ways round, at the origin and at a northing
// of 7,000,000: every bench fits, wherever the pit lies.
std::vector<Row> roundPitRampRows() {
  return seededRows(4700000, 64, [](int i, std::uint64_t seed) {
    Rng r(seed);
    Row row;
    const bool grow = i % 2 == 0, clockwise = (i / 2) % 2 == 1;
    // Down grows a counter-clockwise contour, up a clockwise one.
    row.up = grow == clockwise;
    row.origin = (i / 4) % 2 == 1 ? Origin{300000, 7000000} : Origin{0, 0};
    row.benches = 3;
    row.angle = float(r.uni(45, 60));
    row.grade = float(r.uni(8, 12));
    const double R = r.uni(200, 400);
    // A growing pit's ramp walks on along the wall at R, a shrinking one's back along the
    // stretch at R + W: either way the walk of every bench stays on the plain round wall.
    const double rest = r.uni(40, 200), stretch = grow ? rest : 2 * M_PI * (R + 25) - rest;
    Line l = steppedPit(R, 25, r.uni(0, 2 * M_PI), stretch, r.uni(4, 12), row.road);
    const double cx = r.uni(-100, 100), cy = r.uni(-100, 100);
    for (P& p : l) p = {p.x + cx, p.y + cy};
    if (clockwise) {
      std::reverse(l.begin(), l.end());
      row.road = int(l.size()) - row.road;
    }
    row.pts = toMap(l, row.origin);
    char what[120];
    std::snprintf(what, sizeof what, "seed %llu a walking ramp on a stepped round pit of radius %.0f, %s%s",
                  static_cast<unsigned long long>(seed), R, grow ? "growing" : "shrinking",
                  clockwise ? ", clockwise" : "");
    row.what = what;
    return row;
  });
}

// A 400 x 300 pit with a slot 20 wide and 100 deep in from its lower edge, grown by runs on
// either side of half the slot's width (the slot stays open, or the bench fills it), a straight
// road 25 wide on the edge beside the slot's mouth at 15 %: its tongue points into open ground.
// Both sides of the mouth, turned at random, at both origins.
std::vector<Row> notchMouthRows() {
  std::vector<Row> rows;
  Rng r(4800000);
  for (const double run : {5.0, 9.5, 10.5, 15.0})
    for (const bool west : {true, false})
      for (const Origin o : {Origin{0, 0}, Origin{300000, 7000000}}) {
        Line l{{0, 0}, {170, 0}, {190, 0}, {190, 100}, {210, 100}, {210, 0}, {230, 0}, {400, 0}, {400, 300}, {0, 300}};
        // The road: the 25 of the edge before the slot's mouth, or after it.
        if (west) l.insert(l.begin() + 1, P{165, 0}), l.erase(l.begin() + 2);
        else l.insert(l.begin() + 7, P{235, 0}), l.erase(l.begin() + 6);
        Row row;
        row.road = west ? 2 : 6;
        const double a = r.uni(0, 2 * M_PI), c = std::cos(a), sn = std::sin(a);
        for (P& p : l) p = {c * (p.x - 200) - sn * (p.y - 150), sn * (p.x - 200) + c * (p.y - 150)};
        row.pts = toMap(closeRing(l), o);
        row.origin = o;
        row.up = false;
        row.benches = 2;
        row.angle = angleFor(run);
        row.grade = 15;
        row.what = "a straight road " + std::string(west ? "west" : "east") + " of a slot's mouth, run " + fmtNumber(run);
        rows.push_back(row);
      }
  return rows;
}

// ---------------------------------------------------------------------------------------------
// What an expansion wrote: the lines of each bench, in local coordinates, and the boxes.

struct Outcome {
  std::vector<std::vector<Line>> benches;  // [k - 1]: the traces named as bench k
  std::vector<std::vector<Line>> ramps;    // [k - 1]: the ramp edge lines up or down to bench k
  std::vector<std::string> boxes;
};

// ---------------------------------------------------------------------------------------------
// The checks.

enum Fault : unsigned {
  kMissing,
  kDegenerate,
  kCrossing,
  kOffD,
  kWrongSide,
  kHausdorff,
  kPartLost,
  kOrientation,
  kPastBottom,
  kNoBottomBox,
  kEndOff,
  kRampEdges,
  kFaultKinds
};
const char* const kFaultNames[] = {"bench missing", "degenerate line", "self-crossing",  "vertex off D",
                                   "wrong side",    "Hausdorff",       "part lost",      "sense turned",
                                   "written past the bottom", "no box at the bottom", "end offset missed",
                                   "ramp edges meet"};

struct Verdict {
  unsigned faults = 0;
  std::string detail;
  void add(Fault f, const std::string& why) {
    if (!(faults & (1u << f)) && !detail.empty()) detail += "; ";
    if (!(faults & (1u << f))) detail += why;
    faults |= 1u << f;
  }
  bool ok() const { return faults == 0; }
};

struct Tolerance {
  double vertex = kVertexTolerance, hausdorff = kHausdorffTolerance;
  double thin = kThinBand;  // the thinning's band and half a step of the reals
};

// The tolerances of a bench of a row: 0.35 and 0.5, plus the half spacing of 4-byte reals at the
// row's coordinates.
Tolerance toleranceOf(const Row& row) {
  float mx = 0, my = 0;
  for (auto [x, y] : row.pts) {
    mx = std::max(mx, std::fabs(x));
    my = std::max(my, std::fabs(y));
  }
  const double reach = 5 * std::fabs(runOf(row)) + 1;
  const double hx = (std::nextafter(mx + float(reach), 1e30f) - (mx + float(reach))) / 2.0;
  const double hy = (std::nextafter(my + float(reach), 1e30f) - (my + float(reach))) / 2.0;
  const double grid = std::hypot(hx, hy);
  return {kVertexTolerance + grid, kHausdorffTolerance + grid, kThinBand + grid};
}

std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
  char buf[400];
  std::snprintf(buf, sizeof buf, f, a, b, c, d);
  return buf;
}

bool finite(const Line& l) {
  return std::all_of(l.begin(), l.end(), [](const P& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}
bool closedRing(const Line& r) {
  return r.size() >= 4 && finite(r) && r.front() == r.back() && std::fabs(go::signedArea2(r)) > 1e-6;
}
int senseOf(const std::vector<Line>& rings) {
  double best = 0, a = 0;
  for (const Line& r : rings)
    if (const double s = go::signedArea2(r); std::fabs(s) > best) best = std::fabs(s), a = s;
  return a < 0 ? -1 : 1;
}

Geom clone(const Geom& g) { return Geom(GEOSGeom_clone_r(go::ctx(), g.get())); }

// The true offset of a closed bench: the area of the rings before, grown or shrunk by D as the
// run and their sense say. Offsets by D plus or minus the vertex tolerance tell which parts must
// be there and whether the bottom is reached; they are made when asked for.
class ClosedOracle {
 public:
  ClosedOracle(const std::vector<Line>& before, double run, double tol, double thin)
      : grow(senseOf(before) * run < 0),  // the left of a clockwise ring is its outside
        D(std::fabs(run)),
        area(go::region(before)),
        offset(go::buffer(area, (grow ? 1 : -1) * D)),
        parts(go::parts(offset)),
        tol_(tol),
        thin_(thin) {}

  const bool grow;
  const double D;
  const Geom area, offset;
  const std::vector<go::Part> parts;

  // The offset by D + tol: a part of the true offset that it misses may be left out.
  const Geom& farther() const {
    if (!farther_) farther_ = go::buffer(area, (grow ? 1 : -1) * (D + tol_));
    return farther_;
  }
  // The offset by D - tol: when it is empty nothing may be written.
  const Geom& nearer() const {
    if (!nearer_) nearer_ = go::buffer(area, (grow ? 1 : -1) * std::max(0.0, D - tol_));
    return nearer_;
  }
  Geom lines() const {
    std::vector<Line> rings;
    for (const go::Part& p : parts) {
      rings.push_back(p.outer);
      rings.insert(rings.end(), p.holes.begin(), p.holes.end());
    }
    return go::multiLine(rings);
  }
  // The line work of every part that must be written, with the holes that must be there. Not a
  // tail of the offset narrower than twice `thin` (the thinning's band and half a step of the
  // reals): rounded and thinned it lies on one line, which no simple bench line can be.
  std::vector<Geom> required() const {
    std::vector<Geom> out;
    const std::vector<go::Part> held = go::parts(go::buffer(go::buffer(offset, -thin_), thin_));
    const bool plain = held.size() == 1 && held[0].holes.empty();
    for (const go::Part& p : held) {
      if (plain) {
        out.push_back(go::lineString(p.outer));
      } else if (grow) {
        // Every part stays; a hole must be there unless growing a little more fills it.
        const Prepared more(clone(farther()));
        out.push_back(go::lineString(p.outer));
        for (const Line& h : p.holes)
          if (!more.covers(go::polygon(h))) out.push_back(go::lineString(h));
      } else if (GEOSIntersects_r(go::ctx(), p.poly.get(), farther().get()) == 1) {
        std::vector<Line> all = p.holes;
        all.push_back(p.outer);
        out.push_back(go::multiLine(all));
      }
    }
    return out;
  }

 private:
  double tol_, thin_;
  mutable Geom farther_, nearer_;
};

Verdict checkClosed(const std::vector<Line>& before, const std::vector<Line>& written, const ClosedOracle& o,
                    const Tolerance& tol) {
  Verdict v;
  std::vector<Line> good;
  for (const Line& r : written) {
    if (closedRing(r))
      good.push_back(r);
    else
      v.add(kDegenerate, fmt("a ring of %g points that encloses nothing or has a point that is no number", double(r.size())));
  }
  const Geom bench = go::multiLine(good);
  if (!good.empty() && !go::isSimple(bench)) v.add(kCrossing, "the bench crosses itself");

  const go::Polylines lines(before);
  const Prepared area(clone(o.area));
  double worst = 0;
  P at;
  for (const Line& r : written)
    for (const P& p : r) {
      const double off = std::fabs(lines.distance(p) - o.D);
      if (off > worst) worst = off, at = p;
      if (area.contains(p) == o.grow)
        v.add(kWrongSide, fmt("vertex (%.3f, %.3f) on the ", p.x, p.y) + (o.grow ? "inside" : "outside"));
    }
  if (worst > tol.vertex) v.add(kOffD, fmt("vertex (%.3f, %.3f) is %.3f off D", at.x, at.y, worst));

  if (!o.offset.isEmpty() && !good.empty()) {
    const Geom truth = o.lines();
    if (!go::Band(truth, tol.hausdorff).holds(bench)) {
      P far;
      const double d = go::farthestPoint(bench, Prepared(clone(truth)), &far);
      v.add(kHausdorff, fmt("the bench strays %.3f from the true offset at (%.3f, %.3f)", d, far.x, far.y));
    }
    const go::Band near(bench, tol.hausdorff);
    for (const Geom& part : o.required()) {
      if (near.holds(part)) continue;
      double d = 0;
      GEOSDistance_r(go::ctx(), part.get(), bench.get(), &d);
      if (d > tol.hausdorff) {
        v.add(kPartLost, fmt("a part of the true offset of area %.1f is not written",
                             Geom(GEOSBuildArea_r(go::ctx(), part.get())).area()));
      } else {
        P far;
        const double s = go::farthestPoint(part, Prepared(clone(bench)), &far);
        v.add(kHausdorff, fmt("the true offset strays %.3f from the bench at (%.3f, %.3f)", s, far.x, far.y));
      }
    }
  }

  const int sense = senseOf(before);
  for (const Line& r : good) {
    int depth = 0;
    for (const Line& other : good)
      if (&other != &r && vt_test::insidePolygon(other, r[0])) ++depth;
    const int want = depth % 2 == 0 ? sense : -sense;
    if ((go::signedArea2(r) < 0 ? -1 : 1) != want)
      v.add(kOrientation, depth % 2 == 0 ? "a ring turns against the bench before" : "a hole turns as the bench does");
  }
  return v;
}

// A line without a digitizer's back-steps at its ends: a first segment shorter than a twentieth
// of a unit that turns back, by more than a right angle, against where the line goes on from it
// (the first point a twentieth on) loses its far end, over again.
Line withoutEndSteps(Line l) {
  const auto trimFront = [](Line& m) {
    while (m.size() > 2) {
      const P a = m[0], b = m[1];
      if (std::hypot(b.x - a.x, b.y - a.y) >= 0.05) return;
      std::size_t c = 2;
      while (c + 1 < m.size() && std::hypot(m[c].x - b.x, m[c].y - b.y) < 0.05) ++c;
      if ((b.x - a.x) * (m[c].x - b.x) + (b.y - a.y) * (m[c].y - b.y) >= 0) return;
      m.erase(m.begin() + 1);
    }
  };
  trimFront(l);
  std::reverse(l.begin(), l.end());
  trimFront(l);
  std::reverse(l.begin(), l.end());
  return l;
}

// The stretches less their points that lie within `gap` of a segment of them running against
// them (not a segment of their own): the sides of a hairpin of the true offset side nearer each
// other than the reals' spacing, which the reals cannot hold apart. Points every gap / 2.
std::vector<Line> withoutSlivers(const std::vector<Line>& stretches, double gap) {
  struct Seg {
    P a, b;
  };
  std::vector<Seg> segs;
  for (const Line& l : stretches)
    for (std::size_t i = 0; i + 1 < l.size(); ++i) segs.push_back({l[i], l[i + 1]});
  std::vector<Line> out;
  for (const Line& l : stretches) {
    Line piece;
    for (std::size_t i = 0; i + 1 < l.size(); ++i) {
      const P a = l[i], b = l[i + 1];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      if (len == 0) continue;
      const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
      const int m = std::max(1, int(std::ceil(len / (gap / 2))));
      for (int k = 0; k <= m; ++k) {
        if (k == m && i + 2 < l.size()) continue;  // the next segment's first point
        const P p{a.x + (b.x - a.x) * k / m, a.y + (b.y - a.y) * k / m};
        bool sliver = false;
        for (const Seg& g : segs) {
          if (g.a == a && g.b == b) continue;
          const double gl = std::hypot(g.b.x - g.a.x, g.b.y - g.a.y);
          if (gl == 0 || ((g.b.x - g.a.x) * ux + (g.b.y - g.a.y) * uy) / gl >= 0) continue;
          if (go::segmentDistance(p, g.a, g.b) < gap) {
            sliver = true;
            break;
          }
        }
        if (!sliver) {
          piece.push_back(p);
        } else {
          if (piece.size() >= 2) out.push_back(piece);
          piece.clear();
        }
      }
    }
    if (piece.size() >= 2) out.push_back(piece);
  }
  return out;
}

// Open benches: the offset side only. Near the ends of the bench before the true offset side
// depends on how its ends are trimmed, so it need only be written farther than 2 D from them;
// a loop the offset side closes need not be written.
Verdict checkOpen(const std::vector<Line>& beforeLines, const std::vector<Line>& written, double run,
                  const Tolerance& tol) {
  const go::Polylines before(beforeLines);
  Verdict v;
  const double D = std::fabs(run);
  std::vector<Line> good;
  for (const Line& l : written) {
    if (l.size() >= 2 && finite(l) && std::any_of(l.begin(), l.end(), [&](const P& p) { return !(p == l[0]); }))
      good.push_back(l);
    else
      v.add(kDegenerate, fmt("a line of %g points that has no length or a point that is no number", double(l.size())));
  }
  const Geom bench = go::multiLine(good);
  if (!good.empty() && !go::isSimple(bench)) v.add(kCrossing, "the bench crosses itself");
  const go::OffsetSide offset = go::offsetSide(before, run);
  const std::vector<Line>& truth = offset.side;
  const Geom side = go::multiLine(truth);
  const Prepared sidePoints(clone(side));
  double worst = 0;
  P at;
  const int want = run > 0 ? 1 : -1;
  for (const Line& l : written)
    for (const P& p : l) {
      const double off = std::fabs(before.distance(p) - D);
      if (off > worst) worst = off, at = p;
      // Where the offsets of two stretches meet, the nearest stretch may be on either side: a
      // vertex is on the wrong side when no point of the true offset side is near it either.
      if (before.sideOf(p) == want) continue;
      if (const double d = sidePoints.distance(p); d < 0 || d > tol.vertex)
        v.add(kWrongSide, fmt("vertex (%.3f, %.3f) on the wrong side", p.x, p.y));
    }
  if (worst > tol.vertex) v.add(kOffD, fmt("vertex (%.3f, %.3f) is %.3f off D", at.x, at.y, worst));
  // Where a piece lies as near the two sides of a hairpin of the bench before, within the reals'
  // spacing, it runs along neither.
  const double spacing = 2 * (tol.vertex - kVertexTolerance);
  for (const Line& l : good)
    if (!(l.front() == l.back()) && before.runsAlong(l, spacing) < 0)
      v.add(kOrientation, fmt("the bench runs against the bench before, from (%.3f, %.3f) to (%.3f, %.3f)",
                              l.front().x, l.front().y, l.back().x, l.back().y));

  if (truth.empty() || good.empty()) return v;
  // The true offset side ends on the round ends of the bench before, as the line goes on from
  // there: a digitizer's back-step at an end does not turn it. Each of those ends is an end of
  // the bench, but where the line's end segment is shorter than the digitizer's resolution
  // (0.01): it has no direction of its own to tell the end by.
  std::vector<Line> stepped;
  bool trimmed = false;
  for (const Line& l : beforeLines) {
    stepped.push_back(withoutEndSteps(l));
    trimmed = trimmed || stepped.back().size() != l.size();
  }
  const std::vector<Line> steppedSide = trimmed ? go::offsetSide(go::Polylines(stepped), run).side : truth;
  for (const Line& l : stepped) {
    if (l.size() < 2 || l.front() == l.back()) continue;
    for (const bool last : {false, true}) {
      const P e = last ? l.back() : l.front(), next = last ? l[l.size() - 2] : l[1];
      if (std::hypot(next.x - e.x, next.y - e.y) < 0.01) continue;
      // The end of the true offset side on the round end about e, none where that is cut away.
      double best = D + tol.vertex;
      P end;
      for (const Line& t : steppedSide)
        if (!(t.front() == t.back()))
          for (const P& q : {t.front(), t.back()})
            if (const double d = std::hypot(q.x - e.x, q.y - e.y); d <= best) best = d, end = q;
      if (best >= D + tol.vertex) continue;
      double off = 1e300;
      for (const Line& w : good)
        for (const P& q : {w.front(), w.back()}) off = std::min(off, std::hypot(q.x - end.x, q.y - end.y));
      if (off > tol.hausdorff)
        v.add(kEndOff, fmt("no end of the bench lies at the end (%.3f, %.3f) of the true offset side; the nearest is "
                           "%.3f off", end.x, end.y, off));
    }
  }
  // A written point lies on the true offset side, or beyond an end on the round end there: the
  // direction of a last segment shorter than the reals' spacing can turn the end offset.
  const Geom sideAndEnds = go::multiLine(offset.withEnds);
  if (!go::Band(sideAndEnds, tol.hausdorff).holds(bench)) {
    P far;
    const double d = go::farthestPoint(bench, Prepared(clone(sideAndEnds)), &far);
    v.add(kHausdorff, fmt("the bench strays %.3f from the true offset side at (%.3f, %.3f)", d, far.x, far.y));
  }
  std::vector<Line> stretches, ends;
  for (const Line& t : truth)
    if (!(t.front() == t.back())) stretches.push_back(t);
  for (const Line& l : beforeLines) ends.push_back({l.front(), l.back()});
  const Geom nearEnds = go::buffer(go::multiLine(ends), 2 * D);
  Geom away(GEOSDifference_r(go::ctx(), go::multiLine(stretches).get(), nearEnds.get()));
  // Where its sides run nearer each other than the reals' spacing, the bench may keep one side
  // of the true offset's hairpin or leave it out.
  if (away && !go::Band(bench, tol.hausdorff).holds(away) && spacing > 0.01) {
    const std::vector<Line> held = withoutSlivers(stretches, spacing);
    away = held.empty() ? Geom() : Geom(GEOSDifference_r(go::ctx(), go::multiLine(held).get(), nearEnds.get()));
  }
  if (away && !go::Band(bench, tol.hausdorff).holds(away)) {
    P far;
    const double d = go::farthestPoint(away, Prepared(clone(bench)), &far);
    v.add(kPartLost, fmt("the true offset side strays %.3f from the bench at (%.3f, %.3f)", d, far.x, far.y));
  }
  return v;
}

bool boxNames(const std::vector<std::string>& boxes, const std::string& name) {
  for (const std::string& b : boxes)
    if (b.find(name) != std::string::npos) return true;
  return false;
}

// The source of the first bench: the contour as the engine prepares it, its points stored as
// 4-byte reals. Inserted points rounded 0.25 off their segment move a narrow tip's offset by far
// more: the first bench is held to the contour it was built from, as every later one is. Where
// thinning would leave a closed contour no area, turned, or crossing itself (a sliver's sides
// within the band of one chord), it is offset as digitized.
Line preparedSource(const Row& row) {
  const Line l = prepared(row), digitized = localLine(row.pts, row.origin);
  if (!row.closed || row.densify) return l;
  if (!closedRing(l) || (go::signedArea2(l) < 0) != (go::signedArea2(digitized) < 0) ||
      (!go::isSimple(go::lineString(l)) && go::isSimple(go::lineString(digitized))))
    return digitized;
  return l;
}

// A stretch whose every point lies within the thinning's band of its first point: no bench line
// can stand for it (thinned, it is one point, or two a hair apart).
bool withinThinBand(const Line& l) {
  return std::all_of(l.begin(), l.end(), [&](const P& p) { return std::hypot(p.x - l[0].x, p.y - l[0].y) <= kThinBand; });
}

// Every bench of a row against the offset of the bench written before it.
std::vector<Verdict> checkRow(const Row& row, const Outcome& out) {
  std::vector<Verdict> res;
  const double run = runOf(row);
  std::vector<Line> before{preparedSource(row)};
  bool bottom = false;
  for (int k = 1; k <= row.benches; ++k) {
    Verdict v;
    const std::vector<Line>& written = out.benches[std::size_t(k - 1)];
    const Tolerance tol = toleranceOf(row);
    if (bottom) {
      if (!written.empty()) v.add(kPastBottom, "written below the pit bottom");
      res.push_back(v);
      continue;
    }
    if (!row.closed) {
      if (!written.empty())
        v = checkOpen(before, written, run, tol);
      else if (const auto side = go::offsetSide(go::Polylines(before), run).side;
               std::any_of(side.begin(), side.end(), [](const Line& l) { return !withinThinBand(l); }))
        v.add(kMissing, "nothing written");
      res.push_back(v);
      if (written.empty()) bottom = true;
      before = written;
      continue;
    }
    const ClosedOracle o(before, run, tol.vertex, tol.thin);
    if (written.empty() || (o.offset.isEmpty() && o.nearer().isEmpty())) {
      // The pit bottom: nothing here or below, and a box naming the last bench built.
      if (!written.empty())
        v.add(kPastBottom, "written where the true offset is empty");
      else if (!o.farther().isEmpty())
        v.add(kMissing, fmt("nothing written where the true offset has an area of %.1f", o.offset.area()));
      if (!boxNames(out.boxes, benchName(row, k - 1)))
        v.add(kNoBottomBox, "no box names bench " + benchName(row, k - 1) + " as the last built");
      bottom = true;
      res.push_back(v);
      continue;
    }
    v = checkClosed(before, written, o, tol);
    // A split may carry one part on (the largest) when a box names the bench it split on.
    if (!v.ok() && before.size() > 1 && boxNames(out.boxes, benchName(row, k - 1))) {
      const Line* largest = &before[0];
      for (const Line& r : before)
        if (std::fabs(go::signedArea2(r)) > std::fabs(go::signedArea2(*largest))) largest = &r;
      std::vector<Line> one{*largest};
      for (const Line& r : before)
        if (&r != largest && vt_test::insidePolygon(*largest, r[0])) one.push_back(r);
      const ClosedOracle o1(one, run, tol.vertex, tol.thin);
      if (Verdict v1 = checkClosed(one, written, o1, tol); v1.ok()) v = v1;
    }
    res.push_back(v);
    before = written;
  }
  return res;
}

// The benches of a row with a road. Near the road a ramp's points lie off the run by design, so
// the benches are held to what holds anyway: no ring crosses itself or another, each turns as
// the bench before (a hole the other way), every vertex farther from the road on the bench
// before than the road's width, a tenth more than the ramp's horizontal length (the farthest its
// walk goes) and the run lies at D from the bench before, and the two edge lines of a ramp neither cross
// nor touch. The road on the next bench is where the ramp's edge lines end on this one; a bench
// without them has no ramp, and is held at D all round, as every bench after it. Where the road
// does not fit, the expansion stops; what it wrote before is held the same.
std::vector<Verdict> checkRampRow(const Row& row, const Outcome& out) {
  std::vector<Verdict> res;
  const double D = std::fabs(runOf(row));
  const Tolerance tol = toleranceOf(row);
  std::vector<Line> before{preparedSource(row)};
  const Line digitized = localLine(row.pts, row.origin);
  std::array<P, 2> road{digitized[std::size_t(row.road - 1)], digitized[std::size_t(row.road)]};
  const double W = std::hypot(road[1].x - road[0].x, road[1].y - road[0].y);
  const double reach = W + 1.1 * double(row.interval) / (double(row.grade) / 100) + D;
  bool roadOn = true;
  for (int k = 1; k <= row.benches; ++k) {
    const std::vector<Line>& written = out.benches[std::size_t(k - 1)];
    const std::vector<Line>& ramps = out.ramps[std::size_t(k - 1)];
    if (written.empty()) break;
    roadOn = roadOn && ramps.size() == 2;
    Verdict v;
    std::vector<Line> good;
    for (const Line& r : written) {
      if (closedRing(r)) good.push_back(r);
      else v.add(kDegenerate, fmt("a ring of %g points that encloses nothing", double(r.size())));
    }
    if (!go::isSimple(go::multiLine(good))) v.add(kCrossing, "the bench crosses itself");
    const int sense = senseOf(before);
    const go::Polylines lines(before);
    for (const Line& r : good) {
      int depth = 0;
      for (const Line& other : good)
        if (&other != &r && vt_test::insidePolygon(other, r[0])) ++depth;
      if ((go::signedArea2(r) < 0 ? -1 : 1) != (depth % 2 == 0 ? sense : -sense))
        v.add(kOrientation, fmt("a ring of %g points turns against the bench before", double(r.size())));
      for (const P& p : r) {
        if (roadOn && go::segmentDistance(p, road[0], road[1]) <= reach) continue;
        if (const double off = std::fabs(lines.distance(p) - D); off > tol.vertex) {
          v.add(kOffD, fmt("vertex (%.3f, %.3f) away from the road is %.3f off D", p.x, p.y, off));
          break;
        }
      }
    }
    if (ramps.size() == 2 &&
        GEOSIntersects_r(go::ctx(), go::lineString(ramps[0]).get(), go::lineString(ramps[1]).get()) == 1)
      v.add(kRampEdges, "the two edge lines of the ramp meet");
    // Each edge line runs from the lower bench to the upper one.
    if (roadOn)
      for (std::size_t e = 0; e < 2; ++e) road[e] = row.up ? ramps[e].back() : ramps[e].front();
    res.push_back(v);
    before = written;
  }
  return res;
}

// With VT_ORACLE_DUMP set, a row's source and benches go to the standard error, one line each
// (local coordinates), to look at a failing row.
void dump(const Row& row, const Outcome& out) {
  if (!std::getenv("VT_ORACLE_DUMP")) return;
  auto line = [](const char* what, const Line& l) {
    std::fprintf(stderr, "%s", what);
    for (const P& p : l) std::fprintf(stderr, " %.6f %.6f", p.x, p.y);
    std::fprintf(stderr, "\n");
  };
  std::fprintf(stderr, "row %s run %.6f\n", describe(row).c_str(), runOf(row));
  line("source", localLine(row.pts, row.origin));
  for (std::size_t k = 0; k < out.benches.size(); ++k)
    for (const Line& l : out.benches[k]) line(("bench " + std::to_string(k + 1)).c_str(), l);
}

// ---------------------------------------------------------------------------------------------
// The tally: failing benches by kind, a line for the first few.

struct Tally {
  int benches = 0, failed = 0, rows = 0, failedRows = 0;
  std::array<int, kFaultKinds> byKind{};
  std::vector<std::string> examples;

  void add(const Row& row, const std::vector<Verdict>& r) {
    ++rows;
    bool rowFailed = false;
    for (std::size_t k = 0; k < r.size(); ++k) {
      ++benches;
      const Verdict& v = r[k];
      if (v.ok()) continue;
      ++failed;
      rowFailed = true;
      for (unsigned f = 0; f < kFaultKinds; ++f)
        if (v.faults & (1u << f)) ++byKind[f];
      if (examples.size() < 12)
        examples.push_back(describe(row) + ": bench " + std::to_string(k + 1) + ": " + v.detail +
                           (examples.size() < 4 ? "\n    source " + pointList(row.pts) : ""));
    }
    failedRows += rowFailed;
  }
  std::string summary(const char* what) const {
    std::string s = std::string(what) + ": " + std::to_string(failed) + " of " + std::to_string(benches) +
                    " benches (" + std::to_string(failedRows) + " of " + std::to_string(rows) + " rows) fail:";
    for (unsigned f = 0; f < kFaultKinds; ++f)
      if (byKind[f]) s += std::string(" ") + kFaultNames[f] + " " + std::to_string(byKind[f]) + ",";
    if (s.back() == ',') s.pop_back();
    return s;
  }
  std::string report(const char* what) const {
    std::string s = summary(what) + "\n";
    for (const std::string& e : examples) s += "  " + e + "\n";
    return s;
  }
};

// ---------------------------------------------------------------------------------------------
// The true offsets themselves, as a sound engine would write them: the contour densified or
// thinned as the engine does, each bench GEOS's offset of the one before (16 segments to a
// quarter circle), turning the way the contour turns, rounded to the map's reals and thinned.
// The checks must pass them.

Outcome trueOffsets(const Row& row) {
  constexpr int kArcs = 16;  // chords within 0.02 of a 15-unit arc
  Outcome out;
  out.benches.resize(std::size_t(row.benches));
  const double run = runOf(row);
  std::vector<Line> before{preparedSource(row)};
  const int sense = senseOf({localLine(row.pts, row.origin)});
  for (int k = 1; k <= row.benches; ++k) {
    std::vector<Line>& bench = out.benches[std::size_t(k - 1)];
    if (row.closed) {
      const bool grow = sense * run < 0;
      const Geom next = go::buffer(go::region(before), (grow ? 1 : -1) * std::fabs(run), kArcs);
      for (const go::Part& p : go::parts(next)) {
        std::vector<Line> rings{p.outer};
        rings.insert(rings.end(), p.holes.begin(), p.holes.end());
        for (std::size_t i = 0; i < rings.size(); ++i) {
          Line r = rings[i];
          if ((go::signedArea2(r) < 0 ? -1 : 1) != (i == 0 ? sense : -sense)) std::reverse(r.begin(), r.end());
          bench.push_back(simplyThinned(toMap(r, row.origin), row.origin));
        }
      }
    } else {
      const go::Polylines from(before);
      for (Line piece : go::offsetSide(from, run).side) {
        if (from.runsAlong(piece) < 0) std::reverse(piece.begin(), piece.end());
        bench.push_back(simplyThinned(toMap(piece, row.origin), row.origin));
      }
    }
    if (bench.empty()) {
      out.boxes.push_back("box TILK Warning | The pit bottom is reached: bench " + benchName(row, k - 1) +
                          " is the last built. | OK");
      break;
    }
    before = bench;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

class ExpandOracle : public pittest::ExpandTest {
 public:
  Outcome expandRow(const Row& row) { return expand(row); }

 protected:
  // Runs the engine on the row in a fresh folder and reads back what it wrote.
  Outcome expand(const Row& row) {
    SetUp();
    common::gProjectParams.ProjRotation = row.turned ? 25 : 0;
    source(benchName(row, 0), row.pts);
    gExpandRequest.ReqExpansions = row.benches;
    gExpandRequest.ReqInterval = row.up ? row.interval : -row.interval;
    gExpandRequest.ReqSlope = row.angle;
    ExpandOptions opt;
    opt.Densify = row.densify > 0;
    opt.DensifyInterval = float(row.densify);
    if (row.road > 0) {
      const auto [ax, ay] = row.pts[std::size_t(row.road - 1)];
      const auto [bx, by] = row.pts[std::size_t(row.road)];
      gExpandRequest.RoadX1[1] = ax, gExpandRequest.RoadY1[1] = ay, gExpandRequest.RoadX2[1] = bx, gExpandRequest.RoadY2[1] = by;
      gExpandRequest.RoadWidth[1] = std::hypot(bx - ax, by - ay);
      gExpandRequest.ReqGrade[1] = row.grade;
      opt.RoadCount = 1;
      opt.RampOption = 1;
    }
    kit::record::takeLog();
    ExpandTrace(gExpandRequest, RecordContour(), opt);
    Outcome out;
    out.benches.resize(std::size_t(row.benches));
    out.ramps.resize(std::size_t(row.benches));
    out.boxes = boxes();
    const auto traces = pittest::storedTraces();
    for (std::size_t i = 1; i < traces.size(); ++i)
      for (int k = 1; k <= row.benches; ++k) {
        // A ramp's edge lines are named lower bench first.
        const bool ramp = traces[i].type == "RAMP";
        if ((ramp ? (row.up ? traces[i].name2 : traces[i].name) : traces[i].name) == benchName(row, k))
          (ramp ? out.ramps : out.benches)[std::size_t(k - 1)].push_back(localLine(traces[i].pts, row.origin));
      }
    return out;
  }

  Tally run(const std::vector<Row>& rows) {
    Tally t;
    for (const Row& row : rows) {
      SCOPED_TRACE(describe(row));
      const Outcome o = expand(row);
      dump(row, o);
      t.add(row, checkRow(row, o));
    }
    return t;
  }
};

// Enough seeds to meet every kind in every sense, direction and densify setting three times
// over, in well under a minute of a sanitizer build.
constexpr int kClosedRows = 3 * kClosedKinds * 2 * 2 * 4;
constexpr int kOpenRows = 2 * kOpenKinds * 2 * 2 * 4;

TEST_F(ExpandOracle, ClosedContoursBecomeTheirTrueOffsets) {
  const Tally t = run(randomRows(true, kClosedRows));
  std::printf("%s\n", t.summary("closed").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("closed");
}

TEST_F(ExpandOracle, OpenContoursBecomeTheirTrueOffsetSide) {
  const Tally t = run(randomRows(false, kOpenRows));
  std::printf("%s\n", t.summary("open").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("open");
}

TEST_F(ExpandOracle, FoundContoursBecomeTheirTrueOffsets) {
  const Tally t = run(foundRows());
  std::printf("%s\n", t.summary("found").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("found");
}

TEST_F(ExpandOracle, PointsOffACornerLeaveItsArc) {
  const Tally t = run(cornerRows());
  std::printf("%s\n", t.summary("corner point").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("corner point");
}

TEST_F(ExpandOracle, JitteredContoursBecomeTheirTrueOffsets) {
  const Tally t = run(jitterRows());
  std::printf("%s\n", t.summary("jittered").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("jittered");
}

// The edge rows and the families of the same edges.
std::vector<Row> allEdgeRows() {
  std::vector<Row> rows = edgeRows();
  for (auto family : {touchingRows, backStepRows, neckRows, crumbRows, hookRows, turnedHookRows})
    for (Row& r : family()) rows.push_back(std::move(r));
  return rows;
}

TEST_F(ExpandOracle, RampBenchesKeepNothingOfTheWalkApartFromTheRoad) {
  Tally t;
  for (const Row& row : rampRows()) {
    SCOPED_TRACE(describe(row));
    const Outcome o = expand(row);
    dump(row, o);
    t.add(row, checkRampRow(row, o));
  }
  std::printf("%s\n", t.summary("ramp").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("ramp");
}

// The numbers of a fixture's JSON value `key` (an array of arrays, or one number), in order.
std::vector<double> fixtureNumbers(const std::string& text, const std::string& key) {
  std::vector<double> out;
  std::size_t at = text.find("\"" + key + "\"");
  if (at == std::string::npos) return out;
  at = text.find(':', at) + 1;
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') ++depth;
    else if (c == ']') --depth;
    else if (c == '-' || (c >= '0' && c <= '9')) {
      char* end = nullptr;
      out.push_back(std::strtod(text.c_str() + i, &end));
      i = std::size_t(end - text.c_str()) - 1;
      if (depth == 0) break;
    }
    if (depth == 0 && (c == ']' || c == ',' || c == '}')) break;
  }
  return out;
}

// A planner's pit whose walking ramp left a spike on its first bench (a fixture file: the
// contour as stored, the road, the expansion).
Row rampSpikeRow() {
  const char* src = std::getenv("VT_SOURCE_DIR");
  std::FILE* f = std::fopen((std::string(src ? src : ".") + "/tests/pitdesign/fixtures/walking-ramp-spike.json").c_str(), "rb");
  std::string text;
  if (f) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  Row row;
  row.what = "the walking ramp spike fixture";
  if (text.empty()) return row;
  const std::vector<double> pts = fixtureNumbers(text, "contour");
  for (std::size_t i = 0; i + 1 < pts.size(); i += 2) row.pts.emplace_back(float(pts[i]), float(pts[i + 1]));
  row.road = 7;
  row.grade = float(fixtureNumbers(text, "grade_percent").at(0));
  row.up = true;
  row.benches = int(fixtureNumbers(text, "benches").at(0));
  row.interval = float(fixtureNumbers(text, "interval").at(0));
  row.angle = float(fixtureNumbers(text, "face_angle").at(0));
  row.densify = int(fixtureNumbers(text, "densify").at(0));
  return row;
}

// Ramp rows whose every bench fits: each must be built, with nothing of its walk apart from the
// road.
Tally rampTally(ExpandOracle& oracle, const std::vector<Row>& rows) {
  Tally t;
  for (const Row& row : rows) {
    SCOPED_TRACE(describe(row));
    const Outcome o = oracle.expandRow(row);
    dump(row, o);
    std::vector<Verdict> v = checkRampRow(row, o);
    for (int k = int(v.size()) + 1; k <= row.benches; ++k) {
      Verdict missing;
      missing.add(kMissing, "not built: " + (o.boxes.empty() ? std::string("no box") : o.boxes.front()));
      v.push_back(missing);
    }
    t.add(row, v);
  }
  return t;
}

TEST_F(ExpandOracle, WalkingRampsOnRoundPitsFitWhereverThePitLies) {
  const Tally t = rampTally(*this, roundPitRampRows());
  std::printf("%s\n", t.summary("round pit ramp").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("round pit ramp");
}

TEST_F(ExpandOracle, StraightRoadsBesideASlotTheBenchFillsFit) {
  const Tally t = rampTally(*this, notchMouthRows());
  std::printf("%s\n", t.summary("slot mouth road").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("slot mouth road");
}

// The fixture's benches hold every vertex farther from the road than the ramp reaches at the
// run. Its road is a corner segment of the pit, square to the wall on one side: the ramp's tongue
// runs along that wall, not quite parallel to it. Where the engine refuses the road, the far side
// of the tongue (the road of the next bench, the road's length out from it, square to it) must
// leave the bench line, the pit shrunk by the run.
TEST_F(ExpandOracle, WalkingRampBenchesLeaveTheRunOnlyAlongTheRamp) {
  const Row row = rampSpikeRow();
  ASSERT_EQ(row.pts.size(), 8u) << "the fixture file tests/pitdesign/fixtures/walking-ramp-spike.json was not read";
  const Outcome o = expandRow(row);
  dump(row, o);
  Tally t;
  t.add(row, checkRampRow(row, o));
  std::printf("%s\n", t.summary("ramp spike").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("ramp spike");
  if (!o.benches[0].empty()) return;
  EXPECT_TRUE(boxNames(o.boxes, "road 1 does not fit")) << (o.boxes.empty() ? std::string("no box") : o.boxes.front());
  const Line ring = localLine(row.pts, row.origin);
  const P a = ring[std::size_t(row.road - 1)], b = ring[std::size_t(row.road)];
  const double length = std::hypot(b.x - a.x, b.y - a.y), reach = row.interval / (row.grade / 100.0);
  // The inside of a counter-clockwise ring is to the left of its segments.
  const double sense = go::signedArea2(ring) > 0 ? 1 : -1;
  const P n{-sense * (b.y - a.y) / length * reach, sense * (b.x - a.x) / length * reach};
  const Geom next = go::lineString({{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}});
  const Geom benchLine = go::buffer(go::region({ring}), -std::fabs(runOf(row)) + toleranceOf(row).vertex);
  EXPECT_FALSE(Prepared(clone(benchLine)).covers(next)) << "the road refused fits inside the bench line";
}

TEST_F(ExpandOracle, EdgeContoursBecomeTheirTrueOffsets) {
  const Tally t = run(allEdgeRows());
  std::printf("%s\n", t.summary("edge").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("edge");
}

TEST_F(ExpandOracle, ThinContoursBecomeTheirTrueOffsets) {
  std::vector<Row> rows = sliverRows();
  for (auto family : {thinRows, spiralSeedRows})
    for (Row& r : family()) rows.push_back(std::move(r));
  const Tally t = run(rows);
  std::printf("%s\n", t.summary("thin").c_str());
  EXPECT_EQ(t.failed, 0) << t.report("thin");
}

// The checks themselves: the true offsets pass every one of them, so that a bench the checks
// refuse is a wrong bench, not a strict check.
void expectTrueOffsetsPass(const std::vector<Row>& rows, const char* what, bool skipUnwritable = false) {
  Tally t;
  for (const Row& row : rows) {
    const Outcome o = trueOffsets(row);
    const auto unwritable = [](const std::vector<Line>& b) {
      return !go::isSimple(go::multiLine(b)) ||
             std::any_of(b.begin(), b.end(), [](const Line& r) { return r.front() == r.back() && !closedRing(r); });
    };
    if (skipUnwritable && std::any_of(o.benches.begin(), o.benches.end(), unwritable)) continue;
    dump(row, o);
    t.add(row, checkRow(row, o));
  }
  std::printf("%s\n", t.summary(what).c_str());
  EXPECT_EQ(t.failed, 0) << t.report(what);
}
TEST(ExpandOracleChecks, TrueOffsetsOfClosedContoursPass) {
  expectTrueOffsetsPass(randomRows(true, kClosedRows), "closed, true offsets");
}
TEST(ExpandOracleChecks, TrueOffsetsOfOpenContoursPass) {
  expectTrueOffsetsPass(randomRows(false, kOpenRows), "open, true offsets");
}
TEST(ExpandOracleChecks, TrueOffsetsOfFoundContoursPass) { expectTrueOffsetsPass(foundRows(), "found, true offsets"); }
TEST(ExpandOracleChecks, TrueOffsetsOfCornerPointsPass) { expectTrueOffsetsPass(cornerRows(), "corner point, true offsets"); }
// Not where the true offsets rounded to the nearest reals touch or cross themselves (a neck's
// two sides laid onto one line), which a sound engine does not write: it rounds them apart; nor
// where rounding leaves a crumb of a ring no area at all (the last bench of a dumbbell's bell at
// survey coordinates).
TEST(ExpandOracleChecks, TrueOffsetsOfEdgeContoursPass) {
  expectTrueOffsetsPass(allEdgeRows(), "edge, true offsets", true);
}
TEST(ExpandOracleChecks, TrueOffsetsOfJitteredContoursPass) {
  expectTrueOffsetsPass(jitterRows(), "jittered, true offsets", true);
}

}  // namespace
