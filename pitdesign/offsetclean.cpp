#include "pitdesign/offsetclean.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>

#include "pitdesign/offsetchords.h"
#include "pitdesign/offsetgrid.h"
#include "pitdesign/offsetscratch.h"
#include "pitdesign/offsettolerances.h"

namespace pitdesign {

namespace {

using namespace offset;

struct PointHash {
  std::size_t operator()(const IntPoint& p) const {
    return std::hash<cInt>()(p.X) * 31 + std::hash<cInt>()(p.Y);
  }
};

// The next ring of a pool whose first `used` rings are taken, emptied; the storage stays in the
// pool from call to call.
Ring& nextRing(std::vector<Ring>& pool, std::size_t& used) {
  if (used == pool.size()) pool.emplace_back();
  Ring& ring = pool[used++];
  ring.pts.clear();
  ring.known.clear();
  return ring;
}

// A ring that passes a point twice is two rings touching there: split, so that no part touches
// itself. The ring goes to the pool (its storage swapped with the pool's next ring).
void splitTouching(Ring& ring, std::vector<Ring>& pool, std::size_t& used) {
  PlaceTable& seen = OffsetScratch::mine().clean.seen;
  seen.reset(ring.pts, ring.pts.size());
  bool twice = false;
  for (std::size_t i = 0; i < ring.pts.size() && !twice; ++i) twice = ring.known[i] < 0 && seen.insert(int(i)) != int(i);
  if (!twice) {
    std::swap(ring, nextRing(pool, used));
    return;
  }
  std::unordered_map<IntPoint, std::size_t, PointHash> at;
  Path stack;
  stack.reserve(ring.pts.size());
  const auto out = [&](Path::const_iterator from, Path::const_iterator to) {
    Ring& part = nextRing(pool, used);
    part.pts.assign(from, to);
    part.known.assign(part.pts.size(), -1);
  };
  for (const IntPoint& p : ring.pts) {
    const auto it = at.find(p);
    if (it == at.end()) {
      at.emplace(p, stack.size());
      stack.push_back(p);
      continue;
    }
    const std::size_t from = it->second;
    out(stack.begin() + std::ptrdiff_t(from), stack.end());
    for (std::size_t k = from + 1; k < stack.size(); ++k) at.erase(stack[k]);
    stack.resize(from + 1);
  }
  out(stack.begin(), stack.end());
}

double ringLength(const Path& ring, bool closed) {
  double l = 0;
  for (std::size_t i = 0; i + (closed ? 0 : 1) < ring.size(); ++i) {
    const IntPoint& a = ring[i];
    const IntPoint& b = ring[i + 1 < ring.size() ? i + 1 : 0];
    const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
    l += std::sqrt(dx * dx + dy * dy);
  }
  return l;
}

// A ring of some width: not a sliver that rounding left.
bool hasWidth(const Path& ring, double tol) {
  if (ring.size() < 3) return false;
  const double perimeter = ringLength(ring, true);
  return perimeter > 0 && 2 * std::fabs(ClipperLib::Area(ring)) / perimeter >= tol;
}

// p lies on the raw segment from a to b, within the rounding of a crossing point (slack, in
// integer units).
bool liesOn(const IntPoint& a, const IntPoint& b, const IntPoint& p, double slack) {
  const __int128 dx = b.X - a.X, dy = b.Y - a.Y, px = p.X - a.X, py = p.Y - a.Y;
  const __int128 len2 = dx * dx + dy * dy;
  if (len2 == 0) return px == 0 && py == 0;
  const __int128 cross = px * dy - py * dx;
  if (double(cross) * double(cross) > slack * slack * double(len2)) return false;
  const double dot = double(px * dx + py * dy), len = std::sqrt(double(len2));
  return dot >= -slack * len && dot <= double(len2) + slack * len;
}

// The raw segment (from point e to the next, round the path) that the boundary stretch from p to
// q runs along, with the sense in which it runs (true: as the raw line); -1 when none holds it.
std::pair<int, bool> segmentUnder(const Raw& r, const IntPoint& p, const IntPoint& q) {
  const IntPoint mid((p.X + q.X) / 2, (p.Y + q.Y) / 2);
  const int n = r.size();
  const auto holds = [&](int e) { return liesOn(r.at(e), r.at((e + 1) % n), mid, r.params.onSegment); };
  int found = -1;
  // The segments next to a raw point at either end first, then all of them.
  for (const IntPoint* end : {&p, &q}) {
    r.each(*end, [&](int i) {
      if (found < 0 && holds(i)) found = i;
      if (found < 0 && holds((i + n - 1) % n)) found = (i + n - 1) % n;
    });
    if (found >= 0) break;
  }
  for (int e = 0; found < 0 && e < n; ++e) {
    const IntPoint& a = r.at(e);
    const IntPoint& b = r.at((e + 1) % n);
    if (std::min(a.X, b.X) - 2 > mid.X || std::max(a.X, b.X) + 2 < mid.X || std::min(a.Y, b.Y) - 2 > mid.Y ||
        std::max(a.Y, b.Y) + 2 < mid.Y)
      continue;
    if (holds(e)) found = e;
  }
  if (found < 0) return {-1, false};
  const IntPoint& a = r.at(found);
  const IntPoint& b = r.at((found + 1) % n);
  const double dot = double(q.X - p.X) * double(b.X - a.X) + double(q.Y - p.Y) * double(b.Y - a.Y);
  return {found, dot > 0};
}

void ringPoints(const Raw& r, const float* x, const float* y, const Ring& ring, int lineEnd, RingPoints& pts) {
  const std::size_t m = ring.pts.size();
  for (auto* v : {&pts.x, &pts.y, &pts.at}) v->resize(m);
  pts.raw.resize(m);
  for (std::size_t k = 0; k < m; ++k) {
    const IntPoint& p = ring.pts[k];
    int raw = 0;
    if (const int i = ring.known[k]; i >= 0) {
      if (lineEnd == 0 || i < lineEnd) raw = i + 1;
    } else {
      r.each(p, [&](int i) {
        if (raw == 0 && (lineEnd == 0 || i < lineEnd)) raw = i + 1;
      });
    }
    pts.raw[k] = raw;
    pts.at[k] = raw ? double(raw) : 1e300;
    pts.x[k] = raw ? double(x[raw]) : double(p.X) / r.scale + r.cx;
    pts.y[k] = raw ? double(y[raw]) : double(p.Y) / r.scale + r.cy;
  }
}

// The mitre points of the corners joined through their vertex, by cells as wide as the distance
// within which a crossing is taken for one (cell and vertex, in cell order). Cells are counted
// from the raw line's centre in 64 bits: a point far from it (a query of a crossing far out on
// the map) falls in no cell that holds a mitre point, never into an integer it overflows.
struct Mitres {
  double near = 1, cx = 0, cy = 0;
  std::vector<std::pair<std::uint64_t, int>> cells;
  // Mitre points lie within `reach` of the centre (mitresOf keeps no others): their cells are
  // far inside 2^30 either way, and a cell number is biased to a positive half of the key.
  static constexpr double kCellRange = 1073741824.0;  // 2^30
  static constexpr std::uint64_t kNoKey = ~std::uint64_t(0);
  std::uint64_t key(double px, double py) const {
    const double i = std::floor((px - cx) / near), j = std::floor((py - cy) / near);
    if (!(std::fabs(i) < kCellRange && std::fabs(j) < kCellRange)) return kNoKey;  // no mitre point's cell
    return (std::uint64_t(std::int64_t(i) + std::int64_t(kCellRange)) << 32) |
           std::uint64_t(std::int64_t(j) + std::int64_t(kCellRange));
  }
};
Mitres mitresOf(const Raw& r, const RawPieces& pieces) {
  Mitres m;
  m.near = r.params.mitreNear * r.tol / r.scale;
  m.cx = r.cx;
  m.cy = r.cy;
  if (!pieces.joined) return m;
  const double reach = r.params.mitreReach * r.params.intRange / r.scale;
  for (int v = 1; v <= r.size(); ++v)
    if (pieces.joined[v] && std::fabs(pieces.mitreX[v] - r.cx) < reach && std::fabs(pieces.mitreY[v] - r.cy) < reach)
      m.cells.emplace_back(m.key(pieces.mitreX[v], pieces.mitreY[v]), v);
  std::sort(m.cells.begin(), m.cells.end());
  return m;
}

// Whether the segments (a, b) and (c, d) cross or touch.
bool segmentsMeet(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const auto side = [](double ox, double oy, double px, double py, double qx, double qy) {
    const double v = (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  const int d1 = side(cx, cy, dx, dy, ax, ay), d2 = side(cx, cy, dx, dy, bx, by);
  const int d3 = side(ax, ay, bx, by, cx, cy), d4 = side(ax, ay, bx, by, dx, dy);
  if (d1 * d2 > 0 || d3 * d4 > 0) return false;
  if (d1 == 0 && d2 == 0)  // on one line: they meet where their boxes do
    return std::max(std::min(ax, bx), std::min(cx, dx)) <= std::min(std::max(ax, bx), std::max(cx, dx)) &&
           std::max(std::min(ay, by), std::min(cy, dy)) <= std::min(std::max(ay, by), std::max(cy, dy));
  return true;
}

// Ring point i moved to (px, py) would make the ring cross itself next to it: one of its two
// segments meets the segment beyond the other one.
bool foldsAt(const RingPoints& pts, std::size_t i, double px, double py) {
  const std::size_t m = pts.x.size();
  if (m < 5) return false;
  const std::size_t a = (i + m - 2) % m, b = (i + m - 1) % m, c = (i + 1) % m, d = (i + 2) % m;
  return segmentsMeet(pts.x[b], pts.y[b], px, py, pts.x[c], pts.y[c], pts.x[d], pts.y[d]) ||
         segmentsMeet(px, py, pts.x[c], pts.y[c], pts.x[a], pts.y[a], pts.x[b], pts.y[b]);
}

// Crossing points put back on the pieces of the raw line they belong to: the mitre point of a
// corner joined through its vertex where its two offset segments cross, and the arcs' circles
// (or a circle and the other stretch's line) next to where arc chords cross. True when the chords
// decide the ring somewhere: two of them cross where their circles (or the circle and the line)
// miss, or meet farther off than the parameters' shallowMeet of the radius (a shallow meeting,
// across a neck about two runs wide), so that the chords' cut inside their circles moves the ring
// there by many times itself.
bool onPieces(const Raw& r, const float* x, const float* y, const RawPieces& pieces, const Mitres& mitres,
              const Path& ring, RingPoints& pts) {
  const std::size_t m = ring.size();
  const int n = r.size();
  struct Circle {
    double x = 0, y = 0, r = 0;
  };
  // The circle of raw segment e when it is a chord of an arc (radius 0 when it is none).
  const auto circleOf = [&](int e) {
    const int p = e + 1, q = (e + 1) % n + 1;
    if (!pieces.arc || pieces.arc[p] == 0 || pieces.arc[p] != pieces.arc[q]) return Circle{};
    const double cx = pieces.arcX[p], cy = pieces.arcY[p];
    return Circle{cx, cy, 0.5 * (std::hypot(x[p] - cx, y[p] - cy) + std::hypot(x[q] - cx, y[q] - cy))};
  };
  const double near = mitres.near;
  // The joined vertex whose offset segments (the one into the offset point before it and the one
  // out of the offset point after it) cross at p, near its mitre point; 0 when none.
  const auto mitreAt = [&](const IntPoint& ip, double px, double py) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const std::uint64_t key = mitres.key(px + dx * near, py + dy * near);
        for (auto it = std::lower_bound(mitres.cells.begin(), mitres.cells.end(), std::pair<std::uint64_t, int>(key, 0));
             it != mitres.cells.end() && it->first == key; ++it) {
          const int v = it->second;
          const int in = (v - 3 + 2 * n) % n, out = v % n;  // raw segments, from 0
          if (std::hypot(pieces.mitreX[v] - px, pieces.mitreY[v] - py) <= near &&
              liesOn(r.at(in), r.at((in + 1) % n), ip, r.params.onSegment) &&
              liesOn(r.at(out), r.at((out + 1) % n), ip, r.params.onSegment))
            return v;
        }
      }
    return 0;
  };
  bool chordsDecide = false;
  for (std::size_t i = 0; i < m; ++i) {
    if (pts.raw[i] != 0) continue;
    const double px = pts.x[i], py = pts.y[i];
    if (const int v = mitreAt(ring[i], px, py); v > 0) {
      pts.x[i] = pieces.mitreX[v];
      pts.y[i] = pieces.mitreY[v];
      pts.at[i] = v;
      continue;
    }
    const int a = segmentUnder(r, ring[(i + m - 1) % m], ring[i]).first;
    const int b = segmentUnder(r, ring[i], ring[(i + 1) % m]).first;
    if (a < 0 || b < 0) continue;
    pts.at[i] = std::min(a, b) + 1.5;
    if (a == b) continue;
    const Circle p = circleOf(a), q = circleOf(b);
    if (p.r == 0 && q.r == 0) continue;
    double bestX = px, bestY = py, best = 1e300;
    const auto take = [&](double qx, double qy) {
      const double d = std::hypot(qx - px, qy - py);
      if (d < best) best = d, bestX = qx, bestY = qy;
    };
    if (p.r > 0 && q.r > 0) {
      const double dx = q.x - p.x, dy = q.y - p.y, D = std::hypot(dx, dy);
      if (D > p.r + q.r) chordsDecide = true;
      if (D == 0 || D > p.r + q.r || D < std::fabs(p.r - q.r)) continue;
      const double along = (p.r * p.r - q.r * q.r + D * D) / (2 * D), h = std::sqrt(std::max(0.0, p.r * p.r - along * along));
      const double mx = p.x + along * dx / D, my = p.y + along * dy / D;
      take(mx - h * dy / D, my + h * dx / D);
      take(mx + h * dy / D, my - h * dx / D);
    } else {
      const Circle c = p.r > 0 ? p : q;
      const int e = p.r > 0 ? b : a;
      const int s0 = e + 1, s1 = (e + 1) % n + 1;
      const double ax = x[s0], ay = y[s0], dx = double(x[s1]) - ax, dy = double(y[s1]) - ay;
      const double fx = ax - c.x, fy = ay - c.y;
      const double A = dx * dx + dy * dy, B = fx * dx + fy * dy, C = fx * fx + fy * fy - c.r * c.r;
      const double disc = B * B - A * C;
      if (A > 0 && disc < 0) chordsDecide = true;
      if (A == 0 || disc < 0) continue;
      for (double t : {(-B - std::sqrt(disc)) / A, (-B + std::sqrt(disc)) / A}) take(ax + t * dx, ay + t * dy);
    }
    // Only a small step: the circles cross next to the chords, or the crossing is not theirs. And
    // not past the ring's next points: where the circles cross at a shallow angle, another
    // stretch can cut the few chords' widths between (the point would turn back across it).
    if (best > r.params.shallowMeet * std::max(p.r, q.r)) chordsDecide = true;
    if (best <= r.params.circleStep * std::max(p.r, q.r) && !foldsAt(pts, i, bestX, bestY)) {
      pts.x[i] = bestX;
      pts.y[i] = bestY;
    }
  }
  return chordsDecide;
}

// The part made of the ring's points from `from` on (count of them, round the ring, backwards
// when told).
CleanLine partOf(const RingPoints& pts, std::size_t from, std::size_t count, bool backwards, bool closed) {
  CleanLine part;
  part.closed = closed;
  part.x.reserve(count + 1);
  part.y.reserve(count + 1);
  part.raw.reserve(count + 1);
  const std::size_t m = pts.raw.size();
  std::size_t i = m > 0 ? from % m : 0;
  for (std::size_t k = 0; k < count; ++k) {
    part.raw.push_back(pts.raw[i]);
    part.x.push_back(pts.x[i]);
    part.y.push_back(pts.y[i]);
    if (backwards) i = i == 0 ? m - 1 : i - 1;
    else i = i + 1 == m ? 0 : i + 1;
  }
  return part;
}

// The ring's point that comes first along the raw line.
std::size_t earliest(const RingPoints& pts) {
  return std::size_t(std::min_element(pts.at.begin(), pts.at.end()) - pts.at.begin());
}

// A closed part from the ring, started at its earliest point, its first point repeated at the end.
CleanLine closedPart(const RingPoints& pts, bool backwards) {
  CleanLine part = partOf(pts, earliest(pts), pts.raw.size(), backwards, true);
  part.x.push_back(part.x.front());
  part.y.push_back(part.y.front());
  part.raw.push_back(part.raw.front());
  return part;
}

}  // namespace

std::vector<CleanLine> CleanOffset(const float* x, const float* y, int n, RawWinding winding, int sense, int lineEnd,
                                   RawPieces pieces, bool chords, const BenchParameters& params) {
  std::vector<CleanLine> parts;
  if (n > 1 && x[n] == x[1] && y[n] == y[1]) --n;
  CleanWork& work = OffsetScratch::mine().clean;
  Raw& r = work.raw;
  if (n < 3 || !makeRaw(x, y, n, params, r)) return parts;

  const Chunks chunks = chords ? chunksOf(r) : Chunks{};
  ClipperLib::Clipper clipper;
  clipper.PreserveCollinear(true);  // the raw line's own points stay, also on a straight run
  reducedPath(r, chunks, work.reduced);
  if (!clipper.AddPath(work.reduced, ClipperLib::ptSubject, true)) return parts;
  const ClipperLib::PolyFillType fill = winding == RawWinding::Positive   ? ClipperLib::pftPositive
                                        : winding == RawWinding::Negative ? ClipperLib::pftNegative
                                                                          : ClipperLib::pftNonZero;
  Paths region;
  clipper.Execute(ClipperLib::ctUnion, region, fill, fill);
  work.used = 0;
  for (const Path& ring : region) {
    expanded(r, chunks, ring, work.scratch);
    splitTouching(work.scratch, work.rings, work.used);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < work.used; ++i) {
    if (!hasWidth(work.rings[i].pts, r.tol)) continue;
    if (i != kept) std::swap(work.rings[kept], work.rings[i]);
    ++kept;
  }
  const auto rings = std::span(work.rings).first(kept);
  RingPoints& pts = work.pts;

  const Mitres mitres = mitresOf(r, pieces);
  std::vector<std::pair<double, CleanLine>> ordered;
  if (lineEnd <= 0) {
    // Clipper turns outer rings counter-clockwise and holes clockwise: a clockwise contour takes
    // them the other way round.
    for (const Ring& ring : rings) {
      ringPoints(r, x, y, ring, 0, pts);
      const bool chordsDecide = onPieces(r, x, y, pieces, mitres, ring.pts, pts);
      ordered.emplace_back(pts.at[earliest(pts)], closedPart(pts, sense < 0));
      ordered.back().second.chordsDecide = chordsDecide;
    }
  } else {
    for (const Ring& whole : rings) {
      const Path& ring = whole.pts;
      const std::size_t m = ring.size();
      std::vector<std::pair<int, bool>> under(m);
      bool all = true;
      for (std::size_t j = 0; j < m; ++j) {
        under[j] = segmentUnder(r, ring[j], ring[(j + 1) % m]);
        all = all && under[j].first >= 0 && under[j].first < lineEnd - 1;
      }
      const auto line = [&](std::size_t j) { return under[j].first >= 0 && under[j].first < lineEnd - 1; };
      ringPoints(r, x, y, whole, lineEnd, pts);
      const bool chordsDecide = onPieces(r, x, y, pieces, mitres, ring, pts);
      if (all) {
        // The offset closes on itself (round a bay of the contour): a closed part.
        ordered.emplace_back(pts.at[earliest(pts)], closedPart(pts, !under[0].second));
        ordered.back().second.chordsDecide = chordsDecide;
        continue;
      }
      // Each stretch along the line, from the ring's first point after a stretch that is not.
      std::size_t start = 0;
      while (line(start)) ++start;
      for (std::size_t k = 1; k <= m; ++k) {
        const std::size_t j = (start + k) % m;
        if (!line(j)) continue;
        std::size_t count = 1;
        while (line((j + count) % m)) ++count;
        const bool forward = under[j].second;
        Path stretch;
        for (std::size_t i = 0; i <= count; ++i) stretch.push_back(ring[(j + i) % m]);
        k += count - 1;
        if (ringLength(stretch, false) <= r.tol) continue;
        CleanLine part = partOf(pts, forward ? j : (j + count) % m, count + 1, !forward, false);
        part.chordsDecide = chordsDecide;
        ordered.emplace_back(std::min(under[j].first, under[(j + count - 1) % m].first) + 1, std::move(part));
      }
    }
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [at, part] : ordered) parts.push_back(std::move(part));
  return parts;
}

}  // namespace pitdesign
