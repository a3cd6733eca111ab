// The independent answer of the expansion checks: GEOS (C API) offsets of bench lines with round
// joins, and the measures a bench is held to. Test-only; no part of the program links GEOS.
//
// Lines are in double precision, about a local origin chosen by the caller, so that GEOS works
// on small numbers whatever the map coordinates are.
#pragma once
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace geosoffset {

struct P {
  double x = 0, y = 0;
  bool operator==(const P&) const = default;
};
using Line = std::vector<P>;

// Segments per quarter circle of the round joins: the chord of a 15-unit arc then lies within
// 0.0012 of the circle, far below the tolerances of the checks, and so does the cusp where two
// arcs meet at a small angle. The offset side of an open line, buffered on both sides, makes do
// with 16 (chords within 0.02). The bands of width 0.5 about a line that test the Hausdorff
// distance need fewer still: their chords lie within 0.0025 of the arc.
constexpr int kQuadrantSegments = 64;
constexpr int kOpenQuadrantSegments = 16;
constexpr int kBandQuadrantSegments = 8;

// One GEOS context for the test program; a geometry GEOS cannot make comes back empty.
struct Context {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Context() { GEOS_finish_r(h); }
};
inline GEOSContextHandle_t ctx() {
  static Context c;
  return c.h;
}

// An owned geometry; empty when GEOS failed.
class Geom {
 public:
  Geom() = default;
  explicit Geom(GEOSGeometry* g) : g_(g) {}
  Geom(Geom&& o) noexcept : g_(std::exchange(o.g_, nullptr)) {}
  Geom& operator=(Geom&& o) noexcept {
    if (this != &o) {
      reset();
      g_ = std::exchange(o.g_, nullptr);
    }
    return *this;
  }
  ~Geom() { reset(); }
  GEOSGeometry* get() const { return g_; }
  GEOSGeometry* release() { return std::exchange(g_, nullptr); }
  explicit operator bool() const { return g_ != nullptr; }
  bool isEmpty() const { return !g_ || GEOSisEmpty_r(ctx(), g_) == 1; }
  double area() const {
    double a = 0;
    if (g_) GEOSArea_r(ctx(), g_, &a);
    return a;
  }

 private:
  void reset() {
    if (g_) GEOSGeom_destroy_r(ctx(), g_);
    g_ = nullptr;
  }
  GEOSGeometry* g_ = nullptr;
};

// A prepared geometry for many point queries; it keeps the geometry it was made from.
class Prepared {
 public:
  explicit Prepared(Geom g) : g_(std::move(g)), p_(g_ ? GEOSPrepare_r(ctx(), g_.get()) : nullptr) {}
  Prepared(const Prepared&) = delete;
  ~Prepared() {
    if (p_) GEOSPreparedGeom_destroy_r(ctx(), p_);
  }
  // Distance from a point; -1 when there is nothing to measure to.
  double distance(const P& p) const {
    if (!p_ || g_.isEmpty()) return -1;
    Geom pt(GEOSGeom_createPointFromXY_r(ctx(), p.x, p.y));
    double d = -1;
    GEOSPreparedDistance_r(ctx(), p_, pt.get(), &d);
    return d;
  }
  bool contains(const P& p) const {
    if (!p_ || g_.isEmpty()) return false;
    Geom pt(GEOSGeom_createPointFromXY_r(ctx(), p.x, p.y));
    return GEOSPreparedContains_r(ctx(), p_, pt.get()) == 1;
  }
  bool covers(const Geom& other) const {
    return p_ && other && GEOSPreparedCovers_r(ctx(), p_, other.get()) == 1;
  }

 private:
  Geom g_;
  const GEOSPreparedGeometry* p_ = nullptr;
};

inline GEOSCoordSequence* sequence(const Line& l) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx(), unsigned(l.size()), 2);
  for (std::size_t i = 0; i < l.size(); ++i) GEOSCoordSeq_setXY_r(ctx(), s, unsigned(i), l[i].x, l[i].y);
  return s;
}
inline Line points(const GEOSGeometry* g) {
  Line out;
  const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(ctx(), g);
  unsigned n = 0;
  if (!s || !GEOSCoordSeq_getSize_r(ctx(), s, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    P p;
    GEOSCoordSeq_getXY_r(ctx(), s, i, &p.x, &p.y);
    out.push_back(p);
  }
  return out;
}

// A line of two or more points; empty geometry otherwise.
inline Geom lineString(const Line& l) {
  if (l.size() < 2) return Geom(GEOSGeom_createEmptyLineString_r(ctx()));
  return Geom(GEOSGeom_createLineString_r(ctx(), sequence(l)));
}
inline Geom multiLine(const std::vector<Line>& lines) {
  std::vector<GEOSGeometry*> parts;
  for (const Line& l : lines)
    if (l.size() >= 2) parts.push_back(lineString(l).release());
  return Geom(GEOSGeom_createCollection_r(ctx(), GEOS_MULTILINESTRING, parts.data(), unsigned(parts.size())));
}

// Twice the signed area of a closed ring: positive counter-clockwise.
inline double signedArea2(const Line& r) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < r.size(); ++i)
    a += (r[i].x - r[0].x) * (r[i + 1].y - r[0].y) - (r[i + 1].x - r[0].x) * (r[i].y - r[0].y);
  return a;
}

inline Geom polygon(const Line& ring) {
  return Geom(GEOSGeom_createPolygon_r(ctx(), GEOSGeom_createLinearRing_r(ctx(), sequence(ring)), nullptr, 0));
}

// The area a set of closed rings encloses, by the even-odd rule (a ring inside another is a
// hole); a ring that crosses itself is first made valid, so that it still encloses what its
// loops enclose.
inline Geom region(const std::vector<Line>& rings) {
  Geom acc;
  for (const Line& r : rings) {
    if (r.size() < 4 || !(r.front() == r.back())) continue;
    Geom poly = polygon(r);
    if (!poly) continue;
    if (GEOSisValid_r(ctx(), poly.get()) != 1) poly = Geom(GEOSMakeValid_r(ctx(), poly.get()));
    if (!poly) continue;
    if (!acc) {
      acc = std::move(poly);
    } else if (Geom next(GEOSSymDifference_r(ctx(), acc.get(), poly.get())); next) {
      acc = std::move(next);
    }
  }
  return acc ? std::move(acc) : Geom(GEOSGeom_createEmptyPolygon_r(ctx()));
}

// One polygon of an area: its outer ring and its holes.
struct Part {
  Line outer;
  std::vector<Line> holes;
  Geom poly;
};
inline std::vector<Part> parts(const Geom& area) {
  std::vector<Part> out;
  if (area.isEmpty()) return out;
  const int n = GEOSGetNumGeometries_r(ctx(), area.get());
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* g = GEOSGetGeometryN_r(ctx(), area.get(), i);
    if (GEOSGeomTypeId_r(ctx(), g) != GEOS_POLYGON || GEOSisEmpty_r(ctx(), g)) continue;
    Part p;
    p.outer = points(GEOSGetExteriorRing_r(ctx(), g));
    const int holes = GEOSGetNumInteriorRings_r(ctx(), g);
    for (int k = 0; k < holes; ++k) p.holes.push_back(points(GEOSGetInteriorRingN_r(ctx(), g, k)));
    p.poly = Geom(GEOSGeom_clone_r(ctx(), g));
    out.push_back(std::move(p));
  }
  return out;
}

namespace detail {

inline Geom rawBuffer(const GEOSGeometry* g, double d, int quadrantSegments) {
  GEOSBufferParams* p = GEOSBufferParams_create_r(ctx());
  GEOSBufferParams_setJoinStyle_r(ctx(), p, GEOSBUF_JOIN_ROUND);
  GEOSBufferParams_setEndCapStyle_r(ctx(), p, GEOSBUF_CAP_ROUND);
  GEOSBufferParams_setQuadrantSegments_r(ctx(), p, quadrantSegments);
  Geom out(GEOSBufferWithParams_r(ctx(), g, p, d));
  GEOSBufferParams_destroy_r(ctx(), p);
  return out;
}

// The rings and lines of g (a polygon's outer ring and holes), one after another.
inline void linesOf(const GEOSGeometry* g, std::vector<Line>& out) {
  switch (GEOSGeomTypeId_r(ctx(), g)) {
    case GEOS_POLYGON:
      if (GEOSisEmpty_r(ctx(), g)) return;
      out.push_back(points(GEOSGetExteriorRing_r(ctx(), g)));
      for (int k = 0; k < GEOSGetNumInteriorRings_r(ctx(), g); ++k) out.push_back(points(GEOSGetInteriorRingN_r(ctx(), g, k)));
      return;
    case GEOS_LINESTRING:
    case GEOS_LINEARRING:
      out.push_back(points(g));
      return;
    case GEOS_MULTIPOLYGON:
    case GEOS_MULTILINESTRING:
    case GEOS_GEOMETRYCOLLECTION:
      for (int i = 0; i < GEOSGetNumGeometries_r(ctx(), g); ++i) linesOf(GEOSGetGeometryN_r(ctx(), g, i), out);
      return;
    default:
      return;
  }
}

// GEOS 3.11 takes the offset curve of a ring of fewer than 9 points for an inverted one when the
// curve stays within the distance of the ring's points, and drops it: a near-triangle eroded by
// less than its inscribed circle comes out empty. A point in the middle of each of its segments
// changes no shape (the buffer's own simplifying takes it out again) and keeps the curve.
constexpr std::size_t kFullRing = 16;
inline Line fullRing(Line r) {
  if (r.size() < 4 || !(r.front() == r.back())) return r;
  while (r.size() < kFullRing) {
    Line more{r[0]};
    for (std::size_t i = 1; i < r.size(); ++i) {
      more.push_back({(r[i - 1].x + r[i].x) / 2, (r[i - 1].y + r[i].y) / 2});
      more.push_back(r[i]);
    }
    r = std::move(more);
  }
  return r;
}
inline Geom withFullRings(const GEOSGeometry* g) {
  const auto ring = [](const GEOSGeometry* r) {
    return GEOSGeom_createLinearRing_r(ctx(), sequence(fullRing(points(r))));
  };
  switch (GEOSGeomTypeId_r(ctx(), g)) {
    case GEOS_POLYGON: {
      if (GEOSisEmpty_r(ctx(), g)) break;
      std::vector<GEOSGeometry*> holes;
      for (int k = 0; k < GEOSGetNumInteriorRings_r(ctx(), g); ++k) holes.push_back(ring(GEOSGetInteriorRingN_r(ctx(), g, k)));
      return Geom(GEOSGeom_createPolygon_r(ctx(), ring(GEOSGetExteriorRing_r(ctx(), g)), holes.data(), unsigned(holes.size())));
    }
    case GEOS_LINESTRING:
      return Geom(GEOSGeom_createLineString_r(ctx(), sequence(fullRing(points(g)))));
    case GEOS_MULTIPOLYGON:
    case GEOS_MULTILINESTRING:
    case GEOS_GEOMETRYCOLLECTION: {
      std::vector<GEOSGeometry*> parts;
      for (int i = 0; i < GEOSGetNumGeometries_r(ctx(), g); ++i)
        parts.push_back(withFullRings(GEOSGetGeometryN_r(ctx(), g, i)).release());
      return Geom(GEOSGeom_createCollection_r(ctx(), GEOSGeomTypeId_r(ctx(), g), parts.data(), unsigned(parts.size())));
    }
    default:
      break;
  }
  return Geom(GEOSGeom_clone_r(ctx(), g));
}

// Whether the vertices of the buffer `out` of g by d lie at |d| from g's rings and lines (to
// within the buffer's own simplifying of its input, a hundredth of d), and inside an area eroded
// or outside one grown. GEOS 3.11 may keep an inverted ring of a ring eroded past its inscribed
// circle (its points lie nearer than d to the ring) or place a part outside the area eroded: a
// whole ring of the buffer, told by up to kHeldPoints of its vertices.
constexpr std::size_t kHeldPoints = 64;
inline bool offsetHolds(const GEOSGeometry* g, const Geom& out, double d) {
  std::vector<Line> edges, rings;
  linesOf(g, edges);
  if (d < 0) {
    linesOf(out.get(), rings);
  } else {
    // Grown, only a hole can be an inverted ring.
    for (const Part& p : parts(out)) rings.insert(rings.end(), p.holes.begin(), p.holes.end());
  }
  if (edges.empty() || rings.empty()) return true;
  const Prepared boundary(multiLine(edges));
  const bool area = GEOSGeom_getDimensions_r(ctx(), g) == 2;
  const Prepared region(Geom(GEOSGeom_clone_r(ctx(), g)));
  const double slack = 0.011 * std::fabs(d) + 1e-6;
  for (const Line& r : rings)
    for (std::size_t i = 0, step = std::max<std::size_t>(1, r.size() / kHeldPoints); i < r.size(); i += step) {
      if (std::fabs(boundary.distance(r[i]) - std::fabs(d)) > slack) return false;
      if (area && region.contains(r[i]) != (d < 0)) return false;
    }
  return true;
}

// The buffer of g by d as the union of its segments' own buffers (each one convex, which no
// ring heuristic touches), added to an area grown or taken from an area eroded.
inline Geom segmentBuffer(const GEOSGeometry* g, double d, int quadrantSegments) {
  std::vector<Line> lines;
  linesOf(g, lines);
  std::vector<GEOSGeometry*> pieces;
  for (const Line& l : lines)
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
      pieces.push_back(rawBuffer(lineString({l[i], l[i + 1]}).get(), std::fabs(d), quadrantSegments).release());
  Geom all(GEOSGeom_createCollection_r(ctx(), GEOS_GEOMETRYCOLLECTION, pieces.data(), unsigned(pieces.size())));
  Geom band(GEOSUnaryUnion_r(ctx(), all.get()));
  if (GEOSGeom_getDimensions_r(ctx(), g) != 2) return band;
  return Geom(d < 0 ? GEOSDifference_r(ctx(), g, band.get()) : GEOSUnion_r(ctx(), g, band.get()));
}

}  // namespace detail

// The buffer by d (inwards when negative), with round joins and round ends. GEOS's own buffer,
// its small rings given more points; where its vertices do not lie at d, the union of the
// segments' buffers.
inline Geom buffer(const Geom& g, double d, int quadrantSegments = kQuadrantSegments) {
  if (!g) return Geom();
  if (g.isEmpty() || d == 0) return detail::rawBuffer(g.get(), d, quadrantSegments);
  Geom out = detail::rawBuffer(detail::withFullRings(g.get()).get(), d, quadrantSegments);
  if (!out || !detail::offsetHolds(g.get(), out, d)) out = detail::segmentBuffer(g.get(), d, quadrantSegments);
  return out;
}

inline bool isSimple(const Geom& lines) { return lines && GEOSisSimple_r(ctx(), lines.get()) == 1; }

// The points within tol of some line work: whether a line lies in it is whether its directed
// Hausdorff distance to that line work is at most tol.
class Band {
 public:
  Band(const Geom& lines, double tol)
      : empty_(lines.isEmpty()), band_(empty_ ? Geom() : buffer(lines, tol, kBandQuadrantSegments)) {}
  bool holds(const Geom& g) const { return g.isEmpty() || (!empty_ && band_.covers(g)); }

 private:
  bool empty_;
  Prepared band_;
};

// The point of `from` farthest from `to`, its segments cut into pieces of at most 0.1 (or of a
// 2,000th of its length when that is longer), and its distance; for the messages.
inline double farthestPoint(const Geom& from, const Prepared& to, P* where = nullptr) {
  double length = 0;
  GEOSLength_r(ctx(), from.get(), &length);
  Geom dense(GEOSDensify_r(ctx(), from.get(), std::max(0.1, length / 2000)));
  double worst = 0;
  const int n = dense ? GEOSGetNumGeometries_r(ctx(), dense.get()) : 0;
  for (int i = 0; i < n; ++i)
    for (const P& p : points(GEOSGetGeometryN_r(ctx(), dense.get(), i)))
      if (const double d = to.distance(p); d > worst) {
        worst = d;
        if (where) *where = p;
      }
  return worst;
}

inline double segmentDistance(const P& p, const P& a, const P& b, double* along = nullptr) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  if (along) *along = t;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Polylines with a grid of their segments, for nearest-point queries. (A GEOS tree would do,
// but each of its queries allocates, which the sanitizer builds make slow.)
class Polylines {
 public:
  // Repeated points are dropped (a segment of no length has no direction to tell a side by), and
  // points that are no number.
  explicit Polylines(std::vector<Line> lines) : lines_(std::move(lines)) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, length = 0;
    for (Line& l : lines_) {
      std::erase_if(l, [](const P& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
      l.erase(std::unique(l.begin(), l.end()), l.end());
      for (std::size_t i = 0; i < l.size(); ++i) {
        x0 = std::min(x0, l[i].x), y0 = std::min(y0, l[i].y), x1 = std::max(x1, l[i].x), y1 = std::max(y1, l[i].y);
        if (i > 0) length += std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
      }
      for (std::size_t i = 0; i + 1 < l.size(); ++i) segs_.push_back({&l, i});
    }
    if (segs_.empty()) return;
    // Cells of about four segments' mean length, at most 256 a side.
    cell_ = std::max({length / double(segs_.size()) * 4, (x1 - x0) / 256, (y1 - y0) / 256, 1e-6});
    ox_ = x0, oy_ = y0;
    nx_ = int((x1 - x0) / cell_) + 1, ny_ = int((y1 - y0) / cell_) + 1;
    grid_.resize(std::size_t(nx_) * std::size_t(ny_));
    for (std::size_t k = 0; k < segs_.size(); ++k) {
      const P a = point(segs_[k], 0), b = point(segs_[k], 1);
      // Every cell the segment passes, from samples a tenth of a cell apart and their neighbours.
      const int steps = int(std::hypot(b.x - a.x, b.y - a.y) / (cell_ / 10)) + 1;
      int lastX = -2, lastY = -2;
      for (int j = 0; j <= steps; ++j) {
        const double t = double(j) / steps;
        const int cx = cellX(a.x + t * (b.x - a.x)), cy = cellY(a.y + t * (b.y - a.y));
        if (cx == lastX && cy == lastY) continue;
        lastX = cx, lastY = cy;
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) add(cx + dx, cy + dy, k);
      }
    }
  }
  Polylines(const Polylines&) = delete;
  const std::vector<Line>& lines() const { return lines_; }

  // The point nearest to p: the line, its segment, and where along it (`along` clamped to the
  // segment, `beyond` not). The first segment of the lines wins a tie.
  struct Nearest {
    const Line* line = nullptr;
    std::size_t seg = 0;
    double along = 0, beyond = 0, distance = -1;
  };
  Nearest nearest(const P& p) const {
    Nearest n;
    if (segs_.empty()) return n;
    const int cx = std::clamp(cellX(p.x), 0, nx_ - 1), cy = std::clamp(cellY(p.y), 0, ny_ - 1);
    // Outside the grid the rings start where it begins.
    const double outside = std::max({ox_ - p.x, p.x - (ox_ + nx_ * cell_), oy_ - p.y, p.y - (oy_ + ny_ * cell_), 0.0});
    double best = 1e300;
    std::size_t bestK = 0;
    auto visit = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= nx_ || y >= ny_) return;
      for (std::size_t k : grid_[std::size_t(x) * std::size_t(ny_) + std::size_t(y)]) {
        const double d = segmentDistance(p, point(segs_[k], 0), point(segs_[k], 1));
        if (d < best || (d == best && k < bestK)) best = d, bestK = k;
      }
    };
    // Square rings of cells about p's cell, until the segments beyond are farther than the best.
    for (int r = 0; r <= std::max(nx_, ny_); ++r) {
      for (int x = cx - r; x <= cx + r; ++x) {
        visit(x, cy - r);
        if (r > 0) visit(x, cy + r);
      }
      for (int y = cy - r + 1; y <= cy + r - 1; ++y) {
        visit(cx - r, y);
        visit(cx + r, y);
      }
      if (best <= std::max(outside, r * cell_)) break;
    }
    const Seg& s = segs_[bestK];
    const P a = point(s, 0), b = point(s, 1);
    n.line = s.line;
    n.seg = s.i;
    n.distance = segmentDistance(p, a, b, &n.along);
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    n.beyond = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    return n;
  }
  double distance(const P& p) const { return nearest(p).distance; }

  // The side a point lies on, seen from the stretch nearest to it: +1 left of the direction of
  // travel, -1 right. Where the nearest point is an inner vertex, the point lies outside that
  // corner: left of a right turn, right of a left turn.
  int sideOf(const P& p, const Nearest& n) const {
    if (!n.line) return 0;
    const Line& l = *n.line;
    const std::size_t v = n.along <= 0 ? n.seg : n.along >= 1 ? n.seg + 1 : l.size();
    if (v > 0 && v + 1 < l.size()) {
      const double turn = cross(l[v - 1], l[v], l[v + 1]);
      if (turn != 0) return turn < 0 ? 1 : -1;
    }
    return cross(l[n.seg], l[n.seg + 1], p) > 0 ? 1 : -1;
  }
  int sideOf(const P& p) const { return sideOf(p, nearest(p)); }

  // How far a polyline runs along these: the sum over its segments, in pieces of at most a unit,
  // of the piece times the direction of travel where these come nearest to its middle (the mean
  // of the two directions at a vertex). Negative when it runs against them. (Pieces, so that a
  // long segment beside two stretches of these, as a hairpin's side is, counts each part of it by
  // the stretch it is nearer.)
  // With a slack, a piece is not counted where a segment running the other way comes within the
  // slack of as near as the nearest (a piece as far from the two sides of a hairpin).
  // Whether segments within r of p run both ways along the direction (dx, dy).
  bool bothWays(const P& p, double r, double dx, double dy) const {
    bool along = false, against = false;
    const int x0 = std::clamp(cellX(p.x - r), 0, nx_ - 1), x1 = std::clamp(cellX(p.x + r), 0, nx_ - 1);
    const int y0 = std::clamp(cellY(p.y - r), 0, ny_ - 1), y1 = std::clamp(cellY(p.y + r), 0, ny_ - 1);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        for (std::size_t k : grid_[std::size_t(x) * std::size_t(ny_) + std::size_t(y)]) {
          const P a = point(segs_[k], 0), b = point(segs_[k], 1);
          if (segmentDistance(p, a, b) > r) continue;
          const double dot = (b.x - a.x) * dx + (b.y - a.y) * dy;
          along = along || dot > 0;
          against = against || dot < 0;
        }
    return along && against;
  }

  double runsAlong(const Line& l, double slack = 0) const {
    double sum = 0;
    for (std::size_t i = 0; i + 1 < l.size(); ++i) {
      const double dx = l[i + 1].x - l[i].x, dy = l[i + 1].y - l[i].y;
      const int pieces = std::max(1, int(std::ceil(std::hypot(dx, dy))));
      for (int k = 0; k < pieces; ++k) {
        const double f = (k + 0.5) / pieces;
        const P at{l[i].x + f * dx, l[i].y + f * dy};
        const Nearest n = nearest(at);
        if (!n.line) continue;
        if (slack > 0 && bothWays(at, n.distance + slack, dx, dy)) continue;
        const Line& s = *n.line;
        P t = unit(s[n.seg], s[n.seg + 1]);
        const std::size_t v = n.along <= 0 ? n.seg : n.along >= 1 ? n.seg + 1 : 0;
        if (v > 0 && v + 1 < s.size()) {
          const P a = unit(s[v - 1], s[v]), b = unit(s[v], s[v + 1]);
          t = {a.x + b.x, a.y + b.y};
        }
        sum += (dx * t.x + dy * t.y) / pieces;
      }
    }
    return sum;
  }

 private:
  struct Seg {
    const Line* line;
    std::size_t i;
  };
  static P point(const Seg& s, std::size_t end) { return (*s.line)[s.i + end]; }
  // The cell column or row of a coordinate, -1 or the count beyond the grid (and for a point
  // that is no number).
  static int cellOf(double v, double origin, double cell, int count) {
    const double c = std::floor((v - origin) / cell);
    return c >= 0 && c < count ? int(c) : c >= count ? count : -1;
  }
  int cellX(double x) const { return cellOf(x, ox_, cell_, nx_); }
  int cellY(double y) const { return cellOf(y, oy_, cell_, ny_); }
  void add(int x, int y, std::size_t k) {
    if (x < 0 || y < 0 || x >= nx_ || y >= ny_) return;
    auto& c = grid_[std::size_t(x) * std::size_t(ny_) + std::size_t(y)];
    if (c.empty() || c.back() != k) c.push_back(k);
  }
  static double cross(const P& a, const P& b, const P& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
  static P unit(const P& a, const P& b) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    return len > 0 ? P{(b.x - a.x) / len, (b.y - a.y) / len} : P{0, 0};
  }
  std::vector<Line> lines_;
  std::vector<Seg> segs_;
  double cell_ = 1, ox_ = 0, oy_ = 0;
  int nx_ = 0, ny_ = 0;
  std::vector<std::vector<std::size_t>> grid_;
};

// The true offset of open polylines by d (left when positive): the points at exactly |d| from
// them whose nearest stretch has them on that side (`side`), and the same with the half of the
// round ends beyond the first and last points on that side (`withEnds`). They are taken from the
// boundary of GEOS's buffer, a polyline per connected stretch (a closed one where the offset
// closes on itself).
struct OffsetSide {
  std::vector<Line> side, withEnds;
};
inline OffsetSide offsetSide(const Polylines& source, double d) {
  OffsetSide out;
  const int want = d > 0 ? 1 : -1;
  // Stretches of a ring whose segments are kept.
  auto stretches = [](const Line& r, const std::vector<bool>& keep, std::vector<Line>& to) {
    const std::size_t n = keep.size();
    if (std::all_of(keep.begin(), keep.end(), [](bool k) { return k; })) {
      to.push_back(r);
      return;
    }
    std::size_t start = 0;  // a dropped segment: no stretch is split at the ring's start
    while (keep[start]) ++start;
    Line cur;
    for (std::size_t k = 1; k <= n; ++k) {
      const std::size_t i = (start + k) % n;
      if (keep[i]) {
        if (cur.empty()) cur.push_back(r[i]);
        cur.push_back(r[i + 1]);
      } else if (!cur.empty()) {
        to.push_back(std::move(cur));
        cur.clear();
      }
    }
    if (!cur.empty()) to.push_back(std::move(cur));
  };
  for (const Part& part : parts(buffer(multiLine(source.lines()), std::fabs(d), kOpenQuadrantSegments))) {
    std::vector<Line> rings = part.holes;
    rings.push_back(part.outer);
    for (const Line& r : rings) {
      const std::size_t n = r.size() - 1;
      std::vector<bool> side(n), withEnds(n);
      for (std::size_t i = 0; i < n; ++i) {
        const P m{(r[i].x + r[i + 1].x) / 2, (r[i].y + r[i + 1].y) / 2};
        const Polylines::Nearest near = source.nearest(m);
        const bool beyondEnd = near.line && ((near.seg == 0 && near.beyond < 0) ||
                                             (near.seg + 2 == near.line->size() && near.beyond > 1));
        withEnds[i] = source.sideOf(m, near) == want;
        side[i] = withEnds[i] && !beyondEnd;
      }
      stretches(r, side, out.side);
      stretches(r, withEnds, out.withEnds);
    }
  }
  return out;
}

}  // namespace geosoffset
