#include "pitdesign/offsetclean.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace pitdesign {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Integer coordinates stay within 2^29 of the centre: inside Clipper's fast range (2^30), with
// room to spare for the points where segments cross.
constexpr double kIntRange = 536870912.0;
// Parts thinner than this share of the raw line's extent are rounding, not bench.
constexpr double kSliverShare = 1.0 / 1048576.0;
// How far (integer units) a boundary point may lie off the raw segment it runs along: Clipper
// rounds its crossing points to the nearest integer.
constexpr double kOnSegment = 2.0;

struct PointHash {
  std::size_t operator()(const IntPoint& p) const {
    const std::uint64_t a = std::uint64_t(p.X), b = std::uint64_t(p.Y);
    return std::size_t(a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C159E3779B9ull + (a << 6) + (a >> 2)));
  }
};

// The raw line on integer coordinates about its own centre, and the raw points at each integer
// point.
struct Raw {
  double cx = 0, cy = 0, scale = 1;
  Path path;                                           // raw point i + 1 at path[i]
  std::unordered_map<IntPoint, int, PointHash> first;  // the first raw point (from 0) there
  std::vector<int> next;                               // the next raw point at the same place, -1
  double tol = 0;                                      // the sliver width, in integer units

  int size() const { return int(path.size()); }
  const IntPoint& at(int i) const { return path[std::size_t(i)]; }
  // The raw points (from 0) at p, first to last; none when p is no raw point.
  template <class F>
  void each(const IntPoint& p, F f) const {
    const auto it = first.find(p);
    for (int i = it == first.end() ? -1 : it->second; i >= 0; i = next[std::size_t(i)]) f(i);
  }
};

bool makeRaw(const float* x, const float* y, int n, Raw& r) {
  double x0 = x[1], x1 = x[1], y0 = y[1], y1 = y[1];
  for (int i = 2; i <= n; ++i) {
    x0 = std::min(x0, double(x[i]));
    x1 = std::max(x1, double(x[i]));
    y0 = std::min(y0, double(y[i]));
    y1 = std::max(y1, double(y[i]));
  }
  const double half = std::max(x1 - x0, y1 - y0) / 2;
  if (!(half > 0) || !std::isfinite(half)) return false;
  r.cx = (x0 + x1) / 2;
  r.cy = (y0 + y1) / 2;
  r.scale = std::ldexp(1.0, int(std::floor(std::log2(kIntRange / half))));
  r.tol = 2 * half * kSliverShare * r.scale;
  r.path.resize(std::size_t(n));
  r.next.assign(std::size_t(n), -1);
  std::vector<int> last(std::size_t(n), -1);
  r.first.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const IntPoint p(cInt(std::llround((double(x[i + 1]) - r.cx) * r.scale)),
                     cInt(std::llround((double(y[i + 1]) - r.cy) * r.scale)));
    r.path[std::size_t(i)] = p;
    const auto [it, fresh] = r.first.emplace(p, i);
    if (!fresh) {
      // Chain the later raw point behind the last one at that place.
      int k = it->second;
      while (r.next[std::size_t(k)] >= 0) k = r.next[std::size_t(k)];
      r.next[std::size_t(k)] = i;
    }
  }
  return true;
}

// A ring that passes a point twice is two rings touching there: split, so that no part touches
// itself.
void splitTouching(const Path& ring, Paths& out) {
  std::unordered_map<IntPoint, std::size_t, PointHash> at;
  Path stack;
  stack.reserve(ring.size());
  for (const IntPoint& p : ring) {
    const auto it = at.find(p);
    if (it == at.end()) {
      at.emplace(p, stack.size());
      stack.push_back(p);
      continue;
    }
    const std::size_t from = it->second;
    out.emplace_back(stack.begin() + std::ptrdiff_t(from), stack.end());
    for (std::size_t k = from + 1; k < stack.size(); ++k) at.erase(stack[k]);
    stack.resize(from + 1);
  }
  out.push_back(std::move(stack));
}

double ringLength(const Path& ring, bool closed) {
  double l = 0;
  for (std::size_t i = 0; i + (closed ? 0 : 1) < ring.size(); ++i) {
    const IntPoint& a = ring[i];
    const IntPoint& b = ring[(i + 1) % ring.size()];
    l += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
  }
  return l;
}

// A ring of some width: not a sliver that rounding left.
bool hasWidth(const Path& ring, double tol) {
  if (ring.size() < 3) return false;
  const double perimeter = ringLength(ring, true);
  return perimeter > 0 && 2 * std::fabs(ClipperLib::Area(ring)) / perimeter >= tol;
}

// p lies on the raw segment from a to b, within the rounding of a crossing point.
bool liesOn(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
  const __int128 dx = b.X - a.X, dy = b.Y - a.Y, px = p.X - a.X, py = p.Y - a.Y;
  const __int128 len2 = dx * dx + dy * dy;
  if (len2 == 0) return px == 0 && py == 0;
  const __int128 cross = px * dy - py * dx;
  if (double(cross) * double(cross) > kOnSegment * kOnSegment * double(len2)) return false;
  const double dot = double(px * dx + py * dy), len = std::sqrt(double(len2));
  return dot >= -kOnSegment * len && dot <= double(len2) + kOnSegment * len;
}

// The raw segment (from point e to the next, round the path) that the boundary stretch from p to
// q runs along, with the sense in which it runs (true: as the raw line); -1 when none holds it.
std::pair<int, bool> segmentUnder(const Raw& r, const IntPoint& p, const IntPoint& q) {
  const IntPoint mid((p.X + q.X) / 2, (p.Y + q.Y) / 2);
  const int n = r.size();
  const auto holds = [&](int e) { return liesOn(r.at(e), r.at((e + 1) % n), mid); };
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

// A boundary ring's points: raw points as they are (raw their number), crossing points from the
// integer ones (raw 0); and where each lies along the raw line (at: a raw point's number, a
// crossing's first segment and a half, a mitre point its vertex's number).
struct RingPoints {
  std::vector<double> x, y, at;
  std::vector<int> raw;
};

RingPoints ringPoints(const Raw& r, const float* x, const float* y, const Path& ring, int lineEnd) {
  RingPoints pts;
  for (const IntPoint& p : ring) {
    int raw = 0;
    r.each(p, [&](int i) {
      if (raw == 0 && (lineEnd == 0 || i < lineEnd)) raw = i + 1;
    });
    pts.raw.push_back(raw);
    pts.at.push_back(raw ? double(raw) : 1e300);
    pts.x.push_back(raw ? double(x[raw]) : double(p.X) / r.scale + r.cx);
    pts.y.push_back(raw ? double(y[raw]) : double(p.Y) / r.scale + r.cy);
  }
  return pts;
}

// Crossing points put back on the pieces of the raw line they belong to: the mitre point of a
// corner joined through its vertex where its two offset segments cross, and the arcs' circles
// (or a circle and the other stretch's line) next to where arc chords cross.
void onPieces(const Raw& r, const float* x, const float* y, const RawPieces& pieces, const Path& ring,
              RingPoints& pts) {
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
  // Raw segment e starts the corner after a joined vertex (raw point e, between the offset
  // points e - 1 and e + 1) whose segment in ends three before it: the vertex, or 0.
  const auto joinedAt = [&](int in, int out) {
    if (!pieces.joined || (out - in + n) % n != 3) return 0;
    const int v = out == 0 ? n : out;
    return pieces.joined[v] ? v : 0;
  };
  for (std::size_t i = 0; i < m; ++i) {
    if (pts.raw[i] != 0) continue;
    const int a = segmentUnder(r, ring[(i + m - 1) % m], ring[i]).first;
    const int b = segmentUnder(r, ring[i], ring[(i + 1) % m]).first;
    if (a < 0 || b < 0) continue;
    pts.at[i] = std::min(a, b) + 1.5;
    if (a == b) continue;
    const double px = pts.x[i], py = pts.y[i];
    if (const int v = std::max(joinedAt(a, b), joinedAt(b, a)); v > 0) {
      if (std::hypot(pieces.mitreX[v] - px, pieces.mitreY[v] - py) <= 16 * r.tol / r.scale) {
        pts.x[i] = pieces.mitreX[v];
        pts.y[i] = pieces.mitreY[v];
        pts.at[i] = v;
      }
      continue;
    }
    const Circle p = circleOf(a), q = circleOf(b);
    if (p.r == 0 && q.r == 0) continue;
    double bestX = px, bestY = py, best = 1e300;
    const auto take = [&](double qx, double qy) {
      const double d = std::hypot(qx - px, qy - py);
      if (d < best) best = d, bestX = qx, bestY = qy;
    };
    if (p.r > 0 && q.r > 0) {
      const double dx = q.x - p.x, dy = q.y - p.y, D = std::hypot(dx, dy);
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
      if (A == 0 || disc < 0) continue;
      for (double t : {(-B - std::sqrt(disc)) / A, (-B + std::sqrt(disc)) / A}) take(ax + t * dx, ay + t * dy);
    }
    // Only a small step: the circles cross next to the chords, or the crossing is not theirs.
    if (best <= 0.1 * std::max(p.r, q.r)) {
      pts.x[i] = bestX;
      pts.y[i] = bestY;
    }
  }
}

// The part made of the ring's points from `from` on (count of them, round the ring, backwards
// when told).
CleanLine partOf(const RingPoints& pts, std::size_t from, std::size_t count, bool backwards, bool closed) {
  CleanLine part;
  part.closed = closed;
  const std::size_t m = pts.raw.size();
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = backwards ? (from + m - k % m) % m : (from + k) % m;
    part.raw.push_back(pts.raw[i]);
    part.x.push_back(pts.x[i]);
    part.y.push_back(pts.y[i]);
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
                                   RawPieces pieces) {
  std::vector<CleanLine> parts;
  if (n > 1 && x[n] == x[1] && y[n] == y[1]) --n;
  Raw r;
  if (n < 3 || !makeRaw(x, y, n, r)) return parts;

  ClipperLib::Clipper clipper;
  clipper.PreserveCollinear(true);  // the raw line's own points stay, also on a straight run
  if (!clipper.AddPath(r.path, ClipperLib::ptSubject, true)) return parts;
  const ClipperLib::PolyFillType fill = winding == RawWinding::Positive   ? ClipperLib::pftPositive
                                        : winding == RawWinding::Negative ? ClipperLib::pftNegative
                                                                          : ClipperLib::pftNonZero;
  Paths region;
  clipper.Execute(ClipperLib::ctUnion, region, fill, fill);
  Paths rings;
  for (const Path& ring : region) splitTouching(ring, rings);
  std::erase_if(rings, [&](const Path& ring) { return !hasWidth(ring, r.tol); });

  std::vector<std::pair<double, CleanLine>> ordered;
  if (lineEnd <= 0) {
    // Clipper turns outer rings counter-clockwise and holes clockwise: a clockwise contour takes
    // them the other way round.
    for (const Path& ring : rings) {
      RingPoints pts = ringPoints(r, x, y, ring, 0);
      onPieces(r, x, y, pieces, ring, pts);
      ordered.emplace_back(pts.at[earliest(pts)], closedPart(pts, sense < 0));
    }
  } else {
    for (const Path& ring : rings) {
      const std::size_t m = ring.size();
      std::vector<std::pair<int, bool>> under(m);
      bool all = true;
      for (std::size_t j = 0; j < m; ++j) {
        under[j] = segmentUnder(r, ring[j], ring[(j + 1) % m]);
        all = all && under[j].first >= 0 && under[j].first < lineEnd - 1;
      }
      const auto line = [&](std::size_t j) { return under[j].first >= 0 && under[j].first < lineEnd - 1; };
      RingPoints pts = ringPoints(r, x, y, ring, lineEnd);
      onPieces(r, x, y, pieces, ring, pts);
      if (all) {
        // The offset closes on itself (round a bay of the contour): a closed part.
        ordered.emplace_back(pts.at[earliest(pts)], closedPart(pts, !under[0].second));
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
        ordered.emplace_back(std::min(under[j].first, under[(j + count - 1) % m].first) + 1, std::move(part));
      }
    }
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [at, part] : ordered) parts.push_back(std::move(part));
  return parts;
}

}  // namespace pitdesign
