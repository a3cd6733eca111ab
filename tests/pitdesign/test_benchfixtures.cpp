// Bench lines of contours as planners digitize them, each bench against an independent
// geometry library's offset of the bench before (GEOS: the buffer with round joins for a closed
// contour, the offset curve for an open one): very short and turning-back segments, slivers and
// swallowtails, the pit bottom, a bench that splits, open contours, a road that no longer
// reaches its bench, world coordinates far from the map's origin, and a point that is no number.
// Interval 15 at 45 degrees: a run D of 15 per bench. The benches are decoded from the trace
// files by the fixture's own reader.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pitdesign/expandtrace.h"
#include "tests/pitdesign/pitfixture.h"

using namespace pitdesign;

namespace {

using pittest::Points;
using pittest::Stored;
using Line = std::vector<std::pair<double, double>>;

constexpr double kD = 15;

// --- GEOS, the oracle ---

GEOSContextHandle_t geos() {
  static GEOSContextHandle_t h = GEOS_init_r();
  return h;
}

struct Geom {
  GEOSGeometry* g = nullptr;
  explicit Geom(GEOSGeometry* p = nullptr) : g(p) {}
  Geom(const Geom&) = delete;
  Geom(Geom&& o) noexcept : g(o.g) { o.g = nullptr; }
  Geom& operator=(Geom&& o) noexcept {
    std::swap(g, o.g);
    return *this;
  }
  ~Geom() {
    if (g) GEOSGeom_destroy_r(geos(), g);
  }
  GEOSGeometry* release() {
    GEOSGeometry* p = g;
    g = nullptr;
    return p;
  }
};

GEOSCoordSequence* sequence(const Line& l) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(geos(), unsigned(l.size()), 2);
  for (std::size_t i = 0; i < l.size(); ++i) GEOSCoordSeq_setXY_r(geos(), s, unsigned(i), l[i].first, l[i].second);
  return s;
}
Geom lineString(const Line& l) { return Geom(GEOSGeom_createLineString_r(geos(), sequence(l))); }
Geom polygon(const Line& ring) {
  return Geom(GEOSGeom_createPolygon_r(geos(), GEOSGeom_createLinearRing_r(geos(), sequence(ring)), nullptr, 0));
}
Geom multiLine(const std::vector<Line>& lines) {
  std::vector<GEOSGeometry*> parts;
  for (const Line& l : lines) parts.push_back(lineString(l).release());
  return Geom(GEOSGeom_createCollection_r(geos(), GEOS_MULTILINESTRING, parts.data(), unsigned(parts.size())));
}

Line coords(const GEOSGeometry* g) {
  const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(geos(), g);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(geos(), s, &n);
  Line l(n);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(geos(), s, i, &l[i].first, &l[i].second);
  return l;
}

double signedArea(const Line& l) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < l.size(); ++i) a += l[i].first * l[i + 1].second - l[i + 1].first * l[i].second;
  return a / 2;
}

// The lines of every polygon ring or line string in g.
void collect(const GEOSGeometry* g, std::vector<Line>& out) {
  const int type = GEOSGeomTypeId_r(geos(), g);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(geos(), g)) return;
    out.push_back(coords(GEOSGetExteriorRing_r(geos(), g)));
    for (int i = 0; i < GEOSGetNumInteriorRings_r(geos(), g); ++i)
      out.push_back(coords(GEOSGetInteriorRingN_r(geos(), g, i)));
  } else if (type == GEOS_LINESTRING || type == GEOS_LINEARRING) {
    if (!GEOSisEmpty_r(geos(), g)) out.push_back(coords(g));
  } else {
    for (int i = 0; i < GEOSGetNumGeometries_r(geos(), g); ++i) collect(GEOSGetGeometryN_r(geos(), g, i), out);
  }
}

// The region an open line sweeps on one side, d to its left (right when d < 0): the rectangle
// of each segment and, where the line turns away from that side, the sector between them.
Geom sideSweep(const Line& l, double d) {
  std::vector<GEOSGeometry*> pieces;
  const auto normal = [&](std::size_t i) {
    const double dx = l[i + 1].first - l[i].first, dy = l[i + 1].second - l[i].second, len = std::hypot(dx, dy);
    return std::pair<double, double>{-dy / len * d, dx / len * d};
  };
  for (std::size_t i = 0; i + 1 < l.size(); ++i) {
    if (l[i] == l[i + 1]) continue;
    const auto [nx, ny] = normal(i);
    pieces.push_back(polygon({l[i], l[i + 1], {l[i + 1].first + nx, l[i + 1].second + ny},
                              {l[i].first + nx, l[i].second + ny}, l[i]})
                         .release());
  }
  for (std::size_t i = 1; i + 1 < l.size(); ++i) {
    if (l[i - 1] == l[i] || l[i] == l[i + 1]) continue;
    const auto [ax, ay] = normal(i - 1);
    const auto [bx, by] = normal(i);
    const double turn = (l[i].first - l[i - 1].first) * (l[i + 1].second - l[i].second) -
                        (l[i].second - l[i - 1].second) * (l[i + 1].first - l[i].first);
    if (turn * d >= 0) continue;  // turning towards the side: the rectangles overlap there
    double a0 = std::atan2(ay, ax), a1 = std::atan2(by, bx);
    while (a1 - a0 > M_PI) a1 -= 2 * M_PI;
    while (a0 - a1 > M_PI) a1 += 2 * M_PI;
    // Its chords just outside the circle, so that the buffer's own arc lies within it.
    const double r = std::fabs(d) / std::cos(M_PI / 128) * 1.0001;
    Line sector = {l[i]};
    for (int k = 0; k <= 64; ++k) {
      const double a = a0 + (a1 - a0) * k / 64;
      sector.emplace_back(l[i].first + r * std::cos(a), l[i].second + r * std::sin(a));
    }
    sector.push_back(l[i]);
    pieces.push_back(polygon(sector).release());
  }
  Geom all(GEOSGeom_createCollection_r(geos(), GEOS_GEOMETRYCOLLECTION, pieces.data(), unsigned(pieces.size())));
  return Geom(GEOSUnaryUnion_r(geos(), all.g));
}

double lineLength(const Line& l) {
  double s = 0;
  for (std::size_t i = 0; i + 1 < l.size(); ++i) s += std::hypot(l[i + 1].first - l[i].first, l[i + 1].second - l[i].second);
  return s;
}

// The true bench from one line of the bench before, by a run d to the left of its direction: the
// boundary of the round buffer of a closed line on that side of it; of an open line, the part of
// its round buffer's boundary on that side (the stretches in the region it sweeps there).
std::vector<Line> trueBench(const Line& below, double d) {
  std::vector<Line> out;
  if (below.front() == below.back()) {
    // Left of a counter-clockwise ring is its inside.
    const bool grows = (d > 0) == (signedArea(below) < 0);
    Geom g(GEOSBufferWithStyle_r(geos(), polygon(below).g, grows ? std::fabs(d) : -std::fabs(d), 64,
                                 GEOSBUF_CAP_ROUND, GEOSBUF_JOIN_ROUND, 5));
    collect(g.g, out);
    return out;
  }
  Geom buffer(GEOSBufferWithStyle_r(geos(), lineString(below).g, std::fabs(d), 64, GEOSBUF_CAP_ROUND,
                                    GEOSBUF_JOIN_ROUND, 5));
  Geom boundary(GEOSBoundary_r(geos(), buffer.g));
  Geom side(GEOSBuffer_r(geos(), sideSweep(below, d).g, 1e-4 * std::fabs(d), 8));
  Geom on(GEOSIntersection_r(geos(), boundary.g, side.g));
  Geom merged(GEOSLineMerge_r(geos(), on.g));
  collect(merged.g, out);
  std::erase_if(out, [](const Line& l) { return lineLength(l) < 1e-3; });
  return out;
}

double hausdorff(const std::vector<Line>& a, const std::vector<Line>& b) {
  double d = 0;
  GEOSHausdorffDistanceDensify_r(geos(), multiLine(a).g, multiLine(b).g, 0.02, &d);
  return d;
}

// --- plain geometry of the decoded lines ---

double segDistance(std::pair<double, double> p, std::pair<double, double> a, std::pair<double, double> b) {
  const double dx = b.first - a.first, dy = b.second - a.second, l2 = dx * dx + dy * dy;
  const double t = std::clamp(l2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / l2 : 0.0, 0.0, 1.0);
  return std::hypot(p.first - a.first - t * dx, p.second - a.second - t * dy);
}
double distanceTo(std::pair<double, double> p, const std::vector<Line>& lines) {
  double best = 1e300;
  for (const Line& l : lines)
    for (std::size_t i = 0; i + 1 < l.size(); ++i) best = std::min(best, segDistance(p, l[i], l[i + 1]));
  return best;
}
bool insidePolygon(std::pair<double, double> p, const Line& poly) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto [xi, yi] = poly[i];
    const auto [xj, yj] = poly[j];
    if ((yi > p.second) != (yj > p.second) && p.first < (xj - xi) * (p.second - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Every line simple, and no two lines meeting (GEOS on all of them together).
bool simple(const std::vector<Line>& lines) {
  for (const Line& l : lines)
    if (!GEOSisSimple_r(geos(), lineString(l).g)) return false;
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t j = i + 1; j < lines.size(); ++j)
      if (GEOSIntersects_r(geos(), lineString(lines[i]).g, lineString(lines[j]).g)) return false;
  return true;
}

std::string describe(const std::vector<Line>& lines) {
  std::string s;
  for (const Line& l : lines) {
    s += "[" + std::to_string(l.size()) + " points, area " + std::to_string(signedArea(l)) + "]";
  }
  return s;
}

// --- the fixtures ---

Points closedOf(Points p) {
  p.push_back(p.front());
  return p;
}

// A convex pit turned by 25 degrees about a point 3,000 east and 1,500 north of it, as a map of a
// turned project holds it; clockwise.
Points turnedPit() {
  const Points pit = {{0, 0}, {0, 40}, {20, 60}, {60, 60}, {80, 40}, {80, 0}, {60, -20}, {20, -20}};
  const double a = 25 * M_PI / 180;
  Points out;
  for (auto [x, y] : pit) {
    const double u = x + 3000.0, v = y + 1500.0;
    out.emplace_back(float(u * std::cos(a) - v * std::sin(a)), float(u * std::sin(a) + v * std::cos(a)));
  }
  return closedOf(out);
}

// A clockwise U far from the map's origin: 600 wide and 400 high, with a slot `slot` wide and 300
// deep down from the middle of its top.
Points uWithSlot(double x0, double y0, double slot) {
  const double l = 300 - slot / 2, r = 300 + slot / 2;
  const Points u = {{0, 0}, {0, 400}, {float(l), 400}, {float(l), 100}, {float(r), 100}, {float(r), 400},
                    {600, 400}, {600, 0}};
  Points out;
  for (auto [x, y] : u) out.emplace_back(float(x0 + x), float(y0 + y));
  return closedOf(out);
}

class BenchFixtureTest : public pittest::ExpandTest {};

TEST_F(BenchFixtureTest, EveryBenchIsTheTrueOffsetOfTheBenchBefore) {
  struct Row {
    const char* what;
    Points pts;
    float interval;
    int benches;
    float densify = 0;
    int result = kExpandDone;
    int built = -1;           // benches written (-1: all asked)
    const char* box = "";     // a box holding this, or none at all
    double tol = 0.35;        // vertex distance from D and Hausdorff distance to the true bench
    std::function<void(const std::vector<std::vector<Line>>&)> more = nullptr;  // benches from 0
  };
  const Points thin = closedOf({{758.845f, 1348.862f}, {758.563f, 1349.146f}, {797.382f, 1166.744f}});
  const Points seven = closedOf({{249.507f, 173.79f}, {251.075f, 171.916f}, {252.641f, 170.045f}, {301.243f, 222.629f},
                                 {301.052f, 222.523f}, {329.13f, 238.788f}, {211.189f, 293.243f}});
  const auto areaIs = [](double want, double tol) {
    return [=](const std::vector<std::vector<Line>>& benches) {
      ASSERT_EQ(benches[1].size(), 1u) << describe(benches[1]);
      EXPECT_GE(benches[1][0].size(), 4u);
      EXPECT_NEAR(std::fabs(signedArea(benches[1][0])), want, tol);
    };
  };
  // Shrinking, the bench lies inside the bench before.
  const auto inside = [](const std::vector<std::vector<Line>>& benches) {
    for (std::size_t b = 1; b < benches.size(); ++b)
      for (const Line& l : benches[b])
        for (const auto& p : l) {
          bool in = false;
          for (const Line& below : benches[b - 1]) in = in || insidePolygon(p, below);
          EXPECT_TRUE(in) << "bench " << b << ": (" << p.first << ", " << p.second << ")";
        }
  };
  const Row rows[] = {
      // 1. A growing bench written as one point: a thin triangle with a segment 0.4 long.
      {"thin triangle, grown", thin, -15, 1, 0, kExpandDone, -1, "", 0.35, areaIs(6300, 100)},
      {"seven points with a short turn back, densify 1", seven, -15, 1, 1},
      {"seven points with a short turn back, densify 5", seven, -15, 1, 5},
      {"seven points with a short turn back, densify 10", seven, -15, 1, 10},
      // 2. A 0.33-long segment that turns back under an unlimited mitre shot a spike 2,090 out.
      {"turn back under a mitre, shrunk",
       closedOf({{777.967f, 280.002f}, {831.913f, 279.832f}, {849.068f, 269.052f}, {848.789f, 269.222f},
                 {779.259f, 169.66f}}),
       -15, 1, 0, kExpandDone, -1, "", 0.35,
       [&](const std::vector<std::vector<Line>>& benches) {
         areaIs(830, 30)(benches);
         inside(benches);
       }},
      // 3. Arcs that lay outside the bench above.
      {"arc outside the bench above, shrunk",
       closedOf({{758.845f, 1348.862f}, {758.563f, 1349.146f}, {844.964f, 1343.846f}, {797.382f, 1166.744f}}), -15, 1,
       0, kExpandDone, -1, "", 0.35, inside},
      // 4. A swallowtail left where a mitre overshoots a short segment: (245, 772) lay 12 away.
      {"swallowtail, grown", closedOf({{270, 760}, {230, 760}, {230, 772}, {140, 720}}), -15, 2},
      // 5. Past the pit bottom: the 10 x 10 bench and nothing below it.
      {"square 40 x 40, three benches down", closedOf({{0, 0}, {0, 40}, {40, 40}, {40, 0}}), -15, 3, 0, kExpandStopped,
       1, "EXPAND stopped at bench 2: no room is left for bench 1130., the last bench built is 1145.", 0.35,
       [](const std::vector<std::vector<Line>>& benches) {
         ASSERT_EQ(benches[1].size(), 1u);
         EXPECT_EQ(benches[1][0].size(), 5u);
         EXPECT_NEAR(std::fabs(signedArea(benches[1][0])), 100, 1e-3);
       }},
      {"turned convex pit, five benches down, densify 1", turnedPit(), -15, 5, 1, kExpandStopped, 2,
       "EXPAND stopped at bench 3: no room is left for bench 1115., the last bench built is 1130."},
      {"a square too small for one bench", closedOf({{0, 0}, {0, 20}, {20, 20}, {20, 0}}), -15, 2, 0, kExpandStopped,
       0, "EXPAND stopped at bench 1: no room is left for bench 1145. on contour 1160."},
      // 6. A split: both parts written and carried on, the larger one too.
      {"dumbbell, two benches down",
       closedOf({{640, 716.5f}, {640, 783.5f}, {730, 783.5f}, {730, 755}, {770, 755}, {770, 792.5f}, {860, 792.5f},
                 {860, 707.5f}, {770, 707.5f}, {770, 745}, {730, 745}, {730, 716.5f}}),
       -15, 2, 0, kExpandDone, -1, "", 0.35,
       [](const std::vector<std::vector<Line>>& benches) {
         ASSERT_EQ(benches[1].size(), 2u) << describe(benches[1]);
         std::vector<double> areas;
         for (const Line& l : benches[1]) areas.push_back(std::fabs(signedArea(l)));
         std::sort(areas.begin(), areas.end());
         EXPECT_NEAR(areas[0], 2223, 5);
         EXPECT_NEAR(areas[1], 3303, 5);
         EXPECT_EQ(benches[2].size(), 2u) << "both parts carried on";
       }},
      // A part that has no room left ends while the other goes on, and a box says so.
      {"dumbbell with a small lobe, three benches down",
       closedOf({{0, 0}, {0, 60}, {60, 60}, {60, 40}, {100, 40}, {100, 130}, {300, 130}, {300, -70}, {100, -70},
                 {100, 20}, {60, 20}, {60, 0}}),
       -15, 3, 0, kExpandDone, -1,
       "box TILK: EXPAND Warning | No room is left for bench 1130. on 1 of the 2 parts of bench 1145.: that part ends "
       "there."},
      // 7. Open contours: the offset side only, no crossing, every vertex D from the line.
      {"open contour with a short turn back, down",
       {{343.179f, 1248.576f}, {342.881f, 1247.627f}, {337.027f, 1292.395f}, {162.0f, 1299.222f}}, -15, 2},
      {"the same, densify 5",
       {{343.179f, 1248.576f}, {342.881f, 1247.627f}, {337.027f, 1292.395f}, {162.0f, 1299.222f}}, -15, 2, 5},
      {"open hairpin narrower than two runs, up", {{0, 0}, {200, 0}, {200, 10}, {0, 10}}, 15, 1, 0, kExpandStopped, 0,
       "EXPAND stopped at bench 1: no room is left for bench 1175. on contour 1160."},
      // 9. World coordinates far from the map's origin: a slot 100 wide at a northing of
      // 7,000,000 and one 5 wide at 500,000 keep their shape (single precision holds them to
      // half a unit there).
      {"slot 100 wide at northing 7,000,000, down", uWithSlot(500000, 7000000, 100), -15, 2, 0, kExpandDone, -1, "",
       0.5},
      {"slot 100 wide at northing 7,000,000, up", uWithSlot(500000, 7000000, 100), 15, 2, 0, kExpandDone, -1, "", 0.5},
      {"slot 5 wide at 500,000, down", uWithSlot(500000, 500000, 5), -15, 2, 0, kExpandDone, -1, "", 0.1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    source("1160", row.pts);
    kit::record::takeLog();
    gExpandRequest.ReqExpansions = row.benches;
    gExpandRequest.ReqInterval = row.interval;
    gExpandRequest.ReqSlope = 45;
    ExpandOptions opt;
    opt.Densify = row.densify > 0 ? 1 : 0;
    opt.DensifyInterval = row.densify;
    EXPECT_EQ(ExpandTrace(gExpandRequest, RecordContour(), opt).result, row.result);
    const auto b = boxes();
    if (*row.box == 0) {
      EXPECT_TRUE(b.empty()) << b.front();
    } else {
      ASSERT_EQ(b.size(), 1u);
      EXPECT_NE(b[0].find(row.box), std::string::npos) << b[0];
    }
    // The benches by name, in the order written.
    const auto traces = pittest::storedTraces();
    std::vector<std::vector<Line>> benches(1);
    std::string name = traces[0].name;
    for (std::size_t i = 1; i < traces.size(); ++i) {
      if (traces[i].name != name) benches.emplace_back();
      name = traces[i].name;
      benches.back().push_back(traces[i].pts);
    }
    benches[0] = {traces[0].pts};
    ASSERT_EQ(int(benches.size()) - 1, row.built < 0 ? row.benches : row.built);
    const double d = row.interval > 0 ? kD : -kD;  // to the left going up
    for (std::size_t k = 1; k < benches.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "bench " << k);
      std::vector<Line> want;
      for (const Line& below : benches[k - 1])
        for (Line& l : trueBench(below, d)) want.push_back(std::move(l));
      EXPECT_EQ(benches[k].size(), want.size()) << describe(benches[k]) << " against " << describe(want);
      EXPECT_LE(hausdorff(benches[k], want), row.tol) << describe(benches[k]) << " against " << describe(want);
      EXPECT_TRUE(simple(benches[k]));
      for (const Line& l : benches[k])
        for (const auto& p : l)
          EXPECT_NEAR(distanceTo(p, benches[k - 1]), kD, row.tol) << "(" << p.first << ", " << p.second << ")";
    }
    // A bench with no room is nothing below it: the bench after the last built is empty.
    if (row.result == kExpandStopped) {
      std::vector<Line> next;
      for (const Line& below : benches.back())
        for (Line& l : trueBench(below, d)) next.push_back(std::move(l));
      EXPECT_TRUE(next.empty()) << describe(next);
    }
    if (row.more) row.more(benches);
  }
}

}  // namespace

namespace {

// The benches of the working pair by name, in the order written (bench 0 the source), and the
// ramp lines apart.
struct Written {
  std::vector<std::vector<Line>> benches;
  std::vector<Stored> ramps;
};
Written written() {
  Written w;
  const auto traces = pittest::storedTraces();
  std::string name;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    if (traces[i].type == "RAMP") {
      w.ramps.push_back(traces[i]);
      continue;
    }
    if (i == 0 || traces[i].name != name) w.benches.emplace_back();
    name = traces[i].name;
    w.benches.back().push_back(traces[i].pts);
  }
  return w;
}

class RoadEndTest : public pittest::ExpandTest {
 protected:
  int expand(const Points& pts, int seg, int benches) {
    auto& q = gExpandRequest;
    q.RoadX1[1] = pts[std::size_t(seg - 1)].first;
    q.RoadY1[1] = pts[std::size_t(seg - 1)].second;
    q.RoadX2[1] = pts[std::size_t(seg)].first;
    q.RoadY2[1] = pts[std::size_t(seg)].second;
    q.RoadWidth[1] = std::hypot(q.RoadX2[1] - q.RoadX1[1], q.RoadY2[1] - q.RoadY1[1]);
    q.ReqGrade[1] = 10;
    q.ReqExpansions = benches;
    q.ReqInterval = 15;
    q.ReqSlope = 45;
    ExpandOptions opt;
    opt.RoadCount = 1;
    opt.RampOption = 1;
    kit::record::takeLog();
    return ExpandTrace(gExpandRequest, RecordContour(), opt).result;
  }
};

// A road that no longer reaches its bench ends there with a box, and nothing is built from its
// old segment: from then on every bench is the true offset of the one before, and a bench whose
// ramp was built keeps its two ramp lines, the road's width apart.
TEST_F(RoadEndTest, ARoadLostFromItsBenchEndsThere) {
  // Counter-clockwise, the road on segment 6 (W = 40): going up its walking ramp runs out of
  // contour before it climbs the bench.
  const Points walk = closedOf({{316.876f, 166.99f}, {349.601f, 348.595f}, {196.806f, 329.648f}, {164.165f, 319.158f},
                                {175.259f, 286.832f}, {176.249f, 285.094f}, {196.058f, 250.344f}, {237.353f, 177.901f},
                                {298.938f, 155.995f}});
  // Clockwise with its west side cut in thirds, the road on the middle one (W = 100): a straight
  // ramp, a tongue 150 out. Bench 1175. is there already, 0.005 off the one the expansion makes,
  // so the next bench starts from it, where the road's segment is not.
  const Points thirds = {{0, 0}, {0, 100}, {0, 200}, {0, 300}, {300, 300}, {300, 0}, {0, 0}};
  struct Case {
    const char* what;
    Points pts;
    int seg;
    bool existing;
    const char* box;
    int rampBenches;  // benches whose ramp lines are written
  } cases[] = {
      {"a walking ramp that does not reach its bench", walk, 6, false,
       "box TILK: EXPAND Warning | Road 1 does not reach bench 1175.: it ends at bench 1160, and no ramp lines are "
       "written for it.",
       0},
      {"a road whose segment is not on the next bench's source", thirds, 2, true,
       "box TILK: EXPAND Warning | Road 1 is not found on bench 1175.: it ends there.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.existing) {
      // The bench the expansion makes, moved by 0.005, as a trace of the map.
      source("1160", c.pts);
      ASSERT_EQ(expand(c.pts, c.seg, 1), kExpandDone);
      const Written made = written();
      Points moved;
      for (auto [x, y] : made.benches[1][0]) moved.emplace_back(float(x + 0.005), float(y));
      SetUp();
      datatest::setTrace("1175.", moved);
      ASSERT_EQ(datatest::appendTrace(), 0);
    }
    source("1160", c.pts);
    ASSERT_EQ(expand(c.pts, c.seg, 3), kExpandDone);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].rfind(c.box, 0), 0u) << b[0];
    EXPECT_TRUE(datatest::logHas("beep"));
    // The benches from the source up; the existing bench comes first in the pair, and stands
    // for the first bench built.
    const Written w = written();
    ASSERT_EQ(w.benches.size(), 4u);
    std::vector<std::vector<Line>> chain = w.benches;
    if (c.existing) std::swap(chain[0], chain[1]);
    // The benches the road no longer shapes, against the true offset.
    for (std::size_t k = 1 + std::size_t(c.rampBenches); k < chain.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "bench " << k);
      std::vector<Line> want;
      for (const Line& l : chain[k - 1])
        for (Line& t : trueBench(l, kD)) want.push_back(std::move(t));
      ASSERT_EQ(chain[k].size(), want.size());
      EXPECT_LE(hausdorff(chain[k], want), 0.35) << describe(chain[k]) << " against " << describe(want);
    }
    ASSERT_EQ(int(w.ramps.size()), 2 * c.rampBenches);
    const double width = std::hypot(gExpandRequest.RoadX2[1] - gExpandRequest.RoadX1[1],
                                     gExpandRequest.RoadY2[1] - gExpandRequest.RoadY1[1]);
    for (std::size_t i = 0; i + 1 < w.ramps.size(); i += 2)
      for (std::size_t end : {std::size_t(0), w.ramps[i].pts.size() - 1})
        EXPECT_NEAR(std::hypot(w.ramps[i + 1].pts[end].first - w.ramps[i].pts[end].first,
                               w.ramps[i + 1].pts[end].second - w.ramps[i].pts[end].second),
                    width, 0.01);
  }
}

// A point that is not a number is refused before any geometry, with a box naming it, and
// nothing is written.
TEST_F(RoadEndTest, APointThatIsNoNumberIsRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Points pts;
    const char* box;
  } cases[] = {
      {"closed, a NaN easting", closedOf({{0, 0}, {0, 100}, {nan, 100}, {100, 0}}), "Point 3 of trace 1160"},
      {"closed, an infinite northing", closedOf({{0, 0}, {0, inf}, {100, 100}, {100, 0}}), "Point 2 of trace 1160"},
      {"open, NaN at the end", {{0, 0}, {0, 100}, {100, 100}, {nan, nan}}, "Point 4 of trace 1160"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    source("1160", c.pts);
    const auto before = datatest::fileBytes("TILK.TR2");
    gExpandRequest.ReqExpansions = 2;
    gExpandRequest.ReqInterval = -15;
    gExpandRequest.ReqSlope = 45;
    kit::record::takeLog();
    ExpandOptions opt;
    EXPECT_EQ(ExpandTrace(gExpandRequest, RecordContour(), opt).result, kExpandRefused);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].rfind(std::string("box TILK: EXPAND Error |  ") + c.box + " is not a number.  Expansion Aborted", 0),
              0u)
        << b[0];
    EXPECT_EQ(datatest::fileBytes("TILK.TR2"), before);
  }
}

}  // namespace
