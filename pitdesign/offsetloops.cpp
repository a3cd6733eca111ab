#include "pitdesign/offsetloops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>

namespace pitdesign {

namespace {

// Twice the signed area of the triangle a, b, c: positive when c lies left of a -> b. Float
// inputs in double arithmetic: their differences and products are exact or nearly so.
double orient(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Position of p along a -> b (p on the line through them).
double along(double ax, double ay, double bx, double by, double px, double py) {
  const double dx = bx - ax, dy = by - ay;
  return std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
}

bool between(double a, double b, double v) { return std::min(a, b) <= v && v <= std::max(a, b); }

// Where segments a0 -> a1 and b0 -> b1 meet: inside both (proper), or an end of one lying on the
// other. Collinear segments that overlap meet at an end lying on the other.
bool meet(double a0x, double a0y, double a1x, double a1y, double b0x, double b0y, double b1x, double b1y,
          double& ta, double& tb, bool& proper) {
  const double d1 = orient(b0x, b0y, b1x, b1y, a0x, a0y), d2 = orient(b0x, b0y, b1x, b1y, a1x, a1y);
  const double d3 = orient(a0x, a0y, a1x, a1y, b0x, b0y), d4 = orient(a0x, a0y, a1x, a1y, b1x, b1y);
  proper = false;
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    ta = d1 / (d1 - d2);
    tb = d3 / (d3 - d4);
    proper = true;
    return true;
  }
  const auto on = [](double p0x, double p0y, double p1x, double p1y, double qx, double qy) {
    return between(p0x, p1x, qx) && between(p0y, p1y, qy);
  };
  if (d1 == 0 && on(b0x, b0y, b1x, b1y, a0x, a0y)) {
    ta = 0;
    tb = along(b0x, b0y, b1x, b1y, a0x, a0y);
  } else if (d2 == 0 && on(b0x, b0y, b1x, b1y, a1x, a1y)) {
    ta = 1;
    tb = along(b0x, b0y, b1x, b1y, a1x, a1y);
  } else if (d3 == 0 && on(a0x, a0y, a1x, a1y, b0x, b0y)) {
    ta = along(a0x, a0y, a1x, a1y, b0x, b0y);
    tb = 0;
  } else if (d4 == 0 && on(a0x, a0y, a1x, a1y, b1x, b1y)) {
    ta = along(a0x, a0y, a1x, a1y, b1x, b1y);
    tb = 1;
  } else {
    return false;
  }
  return true;
}

// An end of one segment that lies within tol of the other: the two count as touching there
// (the nearest such end). The offsets of short segments carry rounding of a few hundredths
// (their directions come from points a few units apart), so that a line turning back along
// itself can return just beside the way it came instead of onto it.
bool nearTouch(double a0x, double a0y, double a1x, double a1y, double b0x, double b0y, double b1x, double b1y,
               double tol, double& ta, double& tb) {
  if (std::max(a0x, a1x) + tol < std::min(b0x, b1x) || std::max(b0x, b1x) + tol < std::min(a0x, a1x) ||
      std::max(a0y, a1y) + tol < std::min(b0y, b1y) || std::max(b0y, b1y) + tol < std::min(a0y, a1y))
    return false;
  double best = tol;
  bool found = false;
  const auto tryEnd = [&](double px, double py, double q0x, double q0y, double q1x, double q1y, bool onA, double t) {
    const double u = along(q0x, q0y, q1x, q1y, px, py);
    const double d = std::hypot(q0x + u * (q1x - q0x) - px, q0y + u * (q1y - q0y) - py);
    if (d > best) return;
    best = d;
    found = true;
    ta = onA ? t : u;
    tb = onA ? u : t;
  };
  tryEnd(a0x, a0y, b0x, b0y, b1x, b1y, true, 0);
  tryEnd(a1x, a1y, b0x, b0y, b1x, b1y, true, 1);
  tryEnd(b0x, b0y, a0x, a0y, a1x, a1y, false, 0);
  tryEnd(b1x, b1y, a0x, a0y, a1x, a1y, false, 1);
  return found;
}

// The rounding distance within which a turn back counts as a fold along the line.
double foldTolerance(const float* x, const float* y, int n) {
  double scale = 0;
  for (int i = 1; i <= n; ++i) scale = std::max({scale, double(std::fabs(x[i])), double(std::fabs(y[i]))});
  return 5.0e-3 + 1.0e-6 * scale;
}

// The sine of the angle (a quarter of a degree) within which a turn back counts as a fold.
constexpr double kFoldSine = 0.0044;

// The distance within which an end of a segment touches another: the rounding that the offsets
// of short segments carry (their directions come from points a few units apart), growing with
// the size of the coordinates.
double touchTolerance(const float* x, const float* y, int n) {
  double scale = 0;
  for (int i = 1; i <= n; ++i) scale = std::max({scale, double(std::fabs(x[i])), double(std::fabs(y[i]))});
  return 0.02 + 1.5e-5 * scale;
}


// The links of a line being cut: its points, the crossing points put into their segments, and
// for each the next and the previous point.
struct Chain {
  std::vector<float> x, y;
  std::vector<int> next, prev;
  std::vector<double> key;  // position along the line before any cut
  std::vector<char> alive, inserted, used;
  std::vector<int> origin;  // source vertex, 0 for none

  int add(float px, float py, double k, bool crossing, int from = 0) {
    x.push_back(px);
    y.push_back(py);
    origin.push_back(from);
    next.push_back(-1);
    prev.push_back(-1);
    key.push_back(k);
    alive.push_back(1);
    inserted.push_back(crossing ? 1 : 0);
    used.push_back(0);
    return int(x.size()) - 1;
  }
  void link(int a, int b) {
    next[std::size_t(a)] = b;
    if (b >= 0) prev[std::size_t(b)] = a;
  }
  // Twice the area of one step, about the reference point (x0, y0).
  double step(int a, double x0, double y0) const {
    const int b = next[std::size_t(a)];
    return (x[std::size_t(a)] - x0) * (y[std::size_t(b)] - y0) - (x[std::size_t(b)] - x0) * (y[std::size_t(a)] - y0);
  }
  void drop(int from) {
    int w = from;
    do {
      alive[std::size_t(w)] = 0;
      w = next[std::size_t(w)];
    } while (w != from && w >= 0);
  }
  bool shown(int v) const { return alive[std::size_t(v)] && (!inserted[std::size_t(v)] || used[std::size_t(v)]); }
};

// Cuts the line at its crossings. Returns true when a cut was made.
bool cutAtCrossings(float* x, float* y, int& n, bool closed, int sense, const std::vector<SegmentCrossing>& xs,
                    std::vector<int>* origin) {
  const int count = closed ? n - 1 : n;  // a closed line's last point is its first
  Chain c;
  c.x.reserve(std::size_t(count) + 2 * xs.size());
  for (int i = 1; i <= count; ++i) c.add(x[i], y[i], double(i - 1), false, origin ? (*origin)[std::size_t(i)] : 0);
  for (int i = 0; i + 1 < count; ++i) c.link(i, i + 1);
  if (closed) c.link(count - 1, 0);
  auto endOf = [&](int seg) { return closed && seg == n - 1 ? 0 : seg; };  // id of point seg + 1

  // The crossing points inside segments become points of their own, in order along each segment.
  struct Event {
    int seg;
    double t;
    std::size_t crossing;
    int side;
  };
  std::vector<Event> events;
  std::vector<std::pair<int, int>> ends(xs.size(), {-1, -1});
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const SegmentCrossing& s = xs[k];
    const std::pair<int, double> sides[2] = {{s.a, s.ta}, {s.b, s.tb}};
    for (int side = 0; side < 2; ++side) {
      const auto [seg, t] = sides[side];
      int& id = side == 0 ? ends[k].first : ends[k].second;
      if (t <= 0) id = seg - 1;
      else if (t >= 1) id = endOf(seg);
      else events.push_back({seg, t, k, side});
    }
  }
  std::sort(events.begin(), events.end(),
            [](const Event& a, const Event& b) { return a.seg != b.seg ? a.seg < b.seg : a.t < b.t; });
  for (std::size_t e = 0; e < events.size();) {
    const int seg = events[e].seg;
    int last = seg - 1;
    const int end = endOf(seg);
    while (e < events.size() && events[e].seg == seg) {
      const double t = events[e].t;
      const SegmentCrossing& s = xs[events[e].crossing];
      const int id = c.add(s.x, s.y, double(seg - 1) + t, true);
      c.link(last, id);
      c.link(id, end);
      last = id;
      for (; e < events.size() && events[e].seg == seg && events[e].t == t; ++e)
        (events[e].side == 0 ? ends[events[e].crossing].first : ends[events[e].crossing].second) = id;
    }
  }

  // The area of the whole closed line, in its own sense when none is given.
  const double x0 = c.x[0], y0 = c.y[0];
  double total = 0;
  if (closed) {
    int w = 0;
    do {
      total += c.step(w, x0, y0);
      w = c.next[std::size_t(w)];
    } while (w != 0);
  }
  const double sign = sense > 0 ? 1.0 : sense < 0 ? -1.0 : total < 0 ? -1.0 : 1.0;

  // Crossings and touches first, then the ends that only come close: where both are, the
  // crossing is the cut.
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < xs.size(); ++k)
    if (!xs[k].close) order.push_back(k);
  for (std::size_t k = 0; k < xs.size(); ++k)
    if (xs[k].close) order.push_back(k);
  bool cut = false;
  for (std::size_t k : order) {
    int u = ends[k].first, v = ends[k].second;
    if (u == v || !c.alive[std::size_t(u)] || !c.alive[std::size_t(v)]) continue;
    if (!closed) {
      // The path runs u ... v: the stretch between them becomes a loop of its own and goes.
      if (c.key[std::size_t(u)] > c.key[std::size_t(v)]) std::swap(u, v);
      const int un = c.next[std::size_t(u)], vn = c.next[std::size_t(v)];
      c.link(u, vn);
      c.link(v, un);
      c.drop(un);
    } else {
      const int un = c.next[std::size_t(u)], vn = c.next[std::size_t(v)];
      c.link(u, vn);
      c.link(v, un);
      // Two loops now: through u and through v. The shorter one is walked for its area (so
      // that the cuts cost little more than the points they drop); the other has the rest.
      double areaU = 0, areaV = 0;
      int pu = u, pv = v;
      bool doneU = false;
      for (;;) {
        areaU += c.step(pu, x0, y0);
        pu = c.next[std::size_t(pu)];
        if (pu == u) {
          doneU = true;
          break;
        }
        areaV += c.step(pv, x0, y0);
        pv = c.next[std::size_t(pv)];
        if (pv == v) break;
      }
      if (doneU) areaV = total - areaU;
      else areaU = total - areaV;
      const bool keepU = sign * areaU >= sign * areaV;
      c.drop(keepU ? v : u);
      total = keepU ? areaU : areaV;
    }
    c.used[std::size_t(u)] = c.used[std::size_t(v)] = 1;
    cut = true;
  }
  if (!cut) return false;

  // The line again from its start: the first point when it is kept.
  int start = 0;
  if (closed && !c.shown(0)) {
    start = -1;
    for (int i = 0; i < int(c.x.size()); ++i)
      if (c.shown(i) && (start < 0 || c.key[std::size_t(i)] < c.key[std::size_t(start)])) start = i;
  }
  std::vector<int> line;
  int w = start;
  do {
    if (c.shown(w)) line.push_back(w);
    w = c.next[std::size_t(w)];
  } while (w >= 0 && w != start);
  if (closed) line.push_back(start);
  if (int(line.size()) > n || line.size() < 2) return false;  // never more points than before
  n = int(line.size());
  for (int i = 0; i < n; ++i) {
    x[i + 1] = c.x[std::size_t(line[std::size_t(i)])];
    y[i + 1] = c.y[std::size_t(line[std::size_t(i)])];
    if (origin) (*origin)[std::size_t(i + 1)] = c.origin[std::size_t(line[std::size_t(i)])];
  }
  return true;
}

// Segment i runs against the source between the vertices its ends come from.
bool backward(const OffsetSource& s, const float* x, const float* y, int i) {
  const int u = s.vertex[std::size_t(i)], v = s.vertex[std::size_t(i + 1)];
  if (u <= 0 || v <= 0 || u == v || u > s.count || v > s.count) return false;
  const double sx = double(s.x[v]) - s.x[u], sy = double(s.y[v]) - s.y[u];
  return (double(x[i + 1]) - x[i]) * sx + (double(y[i + 1]) - y[i]) * sy < 0;
}

// The source vertex whose corner arc segment i is a chord of, 0 when it is none.
int arcOf(const OffsetSource& s, int i) {
  const int u = s.vertex[std::size_t(i)];
  return u > 0 && u <= s.count && s.vertex[std::size_t(i + 1)] == u ? u : 0;
}

// A crossing of corner arcs (or of an arc and a straight offset) put where the arcs' circles
// cross, next to where their chords do: the chords cut a little inside the circle.
void onArcs(const OffsetSource& s, const float* x, const float* y, SegmentCrossing& c) {
  const int ca = arcOf(s, c.a), cb = arcOf(s, c.b);
  if (!c.proper || (ca == 0 && cb == 0)) return;
  struct Circle {
    double x, y, r;
  };
  const auto circle = [&](int seg, int v) {
    const double cx = s.x[v], cy = s.y[v];
    return Circle{cx, cy, 0.5 * (std::hypot(x[seg] - cx, y[seg] - cy) + std::hypot(x[seg + 1] - cx, y[seg + 1] - cy))};
  };
  const double px = c.x, py = c.y;
  double bestX = px, bestY = py, best = 1e300;
  const auto take = [&](double qx, double qy) {
    const double d = std::hypot(qx - px, qy - py);
    if (d < best) best = d, bestX = qx, bestY = qy;
  };
  if (ca != 0 && cb != 0) {
    const Circle p = circle(c.a, ca), q = circle(c.b, cb);
    const double dx = q.x - p.x, dy = q.y - p.y, D = std::hypot(dx, dy);
    if (D == 0 || D > p.r + q.r || D < std::fabs(p.r - q.r)) return;
    const double a = (p.r * p.r - q.r * q.r + D * D) / (2 * D), h = std::sqrt(std::max(0.0, p.r * p.r - a * a));
    const double mx = p.x + a * dx / D, my = p.y + a * dy / D;
    take(mx - h * dy / D, my + h * dx / D);
    take(mx + h * dy / D, my - h * dx / D);
  } else {
    const int arcSeg = ca != 0 ? c.a : c.b, lineSeg = ca != 0 ? c.b : c.a;
    const Circle p = circle(arcSeg, ca != 0 ? ca : cb);
    const double ax = x[lineSeg], ay = y[lineSeg], dx = double(x[lineSeg + 1]) - ax, dy = double(y[lineSeg + 1]) - ay;
    const double fx = ax - p.x, fy = ay - p.y;
    const double A = dx * dx + dy * dy, B = fx * dx + fy * dy, C = fx * fx + fy * fy - p.r * p.r;
    const double disc = B * B - A * C;
    if (A == 0 || disc < 0) return;
    for (double t : {(-B - std::sqrt(disc)) / A, (-B + std::sqrt(disc)) / A}) take(ax + t * dx, ay + t * dy);
  }
  // Only a small step: the circles cross next to the chords or the crossing is not theirs.
  const double r = circle(ca != 0 ? c.a : c.b, ca != 0 ? ca : cb).r;
  if (best <= 0.1 * r) {
    c.x = float(bestX);
    c.y = float(bestY);
  }
}

}  // namespace

std::vector<SegmentCrossing> FindSelfCrossings(const float* x, const float* y, int n, bool closed) {
  std::vector<SegmentCrossing> out;
  // The segments with a length, in order: their rank says which are neighbours.
  std::vector<int> seg;
  double length = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 1; i < n; ++i) {
    if (x[i] == x[i + 1] && y[i] == y[i + 1]) continue;
    if (seg.empty()) minX = maxX = x[i], minY = maxY = y[i];
    seg.push_back(i);
    length += std::hypot(double(x[i + 1]) - x[i], double(y[i + 1]) - y[i]);
    for (int j : {i, i + 1}) {
      minX = std::min(minX, double(x[j]));
      maxX = std::max(maxX, double(x[j]));
      minY = std::min(minY, double(y[j]));
      maxY = std::max(maxY, double(y[j]));
    }
  }
  const int m = int(seg.size());
  if (m < 3) return out;

  // A grid of square cells over the line, each about as wide as a few segments are long and no
  // more cells than sixteen per segment: a segment falls into a few of them, and only segments
  // sharing a cell are compared.
  const double w = maxX - minX, hgt = maxY - minY;
  const double h = std::max({length / m, std::sqrt(w * hgt / (16.0 * m)), 1.0e-6 * std::max(w, hgt) + 1.0e-9});
  const long long cols = (long long)(w / h) + 1, rows = (long long)(hgt / h) + 1;
  const double near = touchTolerance(x, y, n);
  const auto longerThan = [&](int i, double l) {
    return std::hypot(double(x[i + 1]) - x[i], double(y[i + 1]) - y[i]) > l;
  };
  const double margin = std::max(h * 1.0e-6, near);
  const auto cellOf = [&](double v, double lo, long long count) {
    return std::clamp((long long)std::floor((v - lo) / h), 0LL, count - 1);
  };
  // The buffers are kept from call to call: every bench of an expansion needs them again, and
  // fresh ones of this size would be new pages from the system each time.
  static thread_local std::vector<std::pair<int, int>> entries;  // (cell, segment rank)
  static thread_local std::vector<int> start, fill, bucket;
  entries.clear();
  for (int r = 0; r < m; ++r) {
    const int i = seg[std::size_t(r)];
    const double ax = x[i], ay = y[i], bx = x[i + 1], by = y[i + 1];
    const long long row0 = cellOf(std::min(ay, by) - margin, minY, rows),
                    row1 = cellOf(std::max(ay, by) + margin, minY, rows);
    for (long long row = row0; row <= row1; ++row) {
      // The part of the segment within this row of cells (a little wider, for points on a
      // cell's edge).
      double xlo = std::min(ax, bx), xhi = std::max(ax, bx);
      if (ay != by && row0 != row1) {
        const double ylo = minY + double(row) * h - margin, yhi = minY + double(row + 1) * h + margin;
        const double t0 = std::clamp((ylo - ay) / (by - ay), 0.0, 1.0);
        const double t1 = std::clamp((yhi - ay) / (by - ay), 0.0, 1.0);
        const double x0 = ax + t0 * (bx - ax), x1 = ax + t1 * (bx - ax);
        xlo = std::min(x0, x1);
        xhi = std::max(x0, x1);
      }
      const long long c0 = cellOf(xlo - margin, minX, cols), c1 = cellOf(xhi + margin, minX, cols);
      for (long long col = c0; col <= c1; ++col) entries.push_back({int(row * cols + col), r});
    }
  }
  // The entries by cell (counting sort: each cell's segments stay in order).
  start.assign(std::size_t(rows * cols) + 1, 0);
  for (const auto& e : entries) ++start[std::size_t(e.first) + 1];
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  bucket.resize(entries.size());
  fill.assign(start.begin(), start.end() - 1);
  for (const auto& e : entries) bucket[std::size_t(fill[std::size_t(e.first)]++)] = e.second;

  for (std::size_t cell = 0; cell + 1 < start.size(); ++cell) {
    const int first = start[cell], last = start[cell + 1];
    for (int p = first; p < last; ++p)
      for (int q = p + 1; q < last; ++q) {
        const int ra = bucket[std::size_t(p)], rb = bucket[std::size_t(q)];
        if (rb - ra < 2 || (closed && ra == 0 && rb == m - 1)) continue;
        const int a = seg[std::size_t(ra)], b = seg[std::size_t(rb)];
        double ta = 0, tb = 0;
        bool proper = false;
        // Close by is touching only for segments with a long one or two or more between them:
        // a segment of next to no length must not join its neighbours.
        const bool exact = meet(x[a], y[a], x[a + 1], y[a + 1], x[b], y[b], x[b + 1], y[b + 1], ta, tb, proper);
        const bool apart = rb - ra >= 3 || (rb - ra == 2 && longerThan(seg[std::size_t(ra + 1)], 10 * near));
        if (!exact &&
            !(apart && nearTouch(x[a], y[a], x[a + 1], y[a + 1], x[b], y[b], x[b + 1], y[b + 1], near, ta, tb)))
          continue;
        SegmentCrossing s;
        s.close = !exact;
        s.a = a;
        s.b = b;
        s.ta = ta;
        s.tb = tb;
        s.proper = proper;
        if (proper) {
          s.x = float(double(x[a]) + ta * (double(x[a + 1]) - x[a]));
          s.y = float(double(y[a]) + ta * (double(y[a + 1]) - y[a]));
        } else if (ta == 0 || ta == 1) {
          s.x = x[ta == 0 ? a : a + 1];
          s.y = y[ta == 0 ? a : a + 1];
        } else {
          s.x = x[tb == 0 ? b : b + 1];
          s.y = y[tb == 0 ? b : b + 1];
        }
        out.push_back(s);
      }
  }
  // A pair sharing several cells was found in each.
  std::sort(out.begin(), out.end(),
            [](const SegmentCrossing& p, const SegmentCrossing& q) { return p.a != q.a ? p.a < q.a : p.b < q.b; });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const SegmentCrossing& p, const SegmentCrossing& q) { return p.a == q.a && p.b == q.b; }),
            out.end());
  std::sort(out.begin(), out.end(),
            [](const SegmentCrossing& p, const SegmentCrossing& q) { return p.a != q.a ? p.a < q.a : p.ta < q.ta; });
  return out;
}

bool RemoveSpikes(float* x, float* y, int& n, bool closed, std::vector<int>* keptOut) {
  if (n < 3 || (closed && n < 4)) return false;
  const double eps = foldTolerance(x, y, n);
  // The line turns back at b onto the way it came: the way on from b runs against the way to
  // it, and the three points lie within eps of one line (the triangle's height over its longest
  // side) or the two ways are within a quarter of a degree of opposite.
  const auto spike = [&](int a, int b, int c) {
    const double abx = double(x[b]) - x[a], aby = double(y[b]) - y[a];
    const double bcx = double(x[c]) - x[b], bcy = double(y[c]) - y[b];
    if (abx * bcx + aby * bcy >= 0) return false;
    const double acx = double(x[c]) - x[a], acy = double(y[c]) - y[a];
    const double lab = std::hypot(abx, aby), lbc = std::hypot(bcx, bcy);
    const double area = std::fabs(acx * aby - acy * abx);  // also |ab x bc|
    return area <= eps * std::max({lab, lbc, std::hypot(acx, acy)}) || area <= kFoldSine * lab * lbc;
  };
  const int last = closed ? n - 1 : n;
  std::vector<int> kept;
  kept.reserve(std::size_t(last));
  // The point before the kept one at k that lies elsewhere (a repeated point has no direction);
  // -1 when none.
  const auto before = [&](std::size_t k) {
    const int b = kept[k];
    for (std::size_t j = k; j-- > 0;)
      if (x[kept[j]] != x[b] || y[kept[j]] != y[b]) return kept[j];
    return -1;
  };
  for (int i = 1; i <= last; ++i) {
    while (kept.size() >= 2) {
      const int a = before(kept.size() - 1);
      if (a < 0 || !spike(a, kept.back(), i)) break;
      kept.pop_back();
    }
    kept.push_back(i);
  }
  if (closed) {
    // Across the closing point too.
    std::deque<int> ring(kept.begin(), kept.end());
    for (bool again = true; again && ring.size() >= 3;) {
      again = false;
      if (spike(ring.back(), ring.front(), ring[1])) {
        ring.pop_front();
        again = true;
      } else if (spike(ring[ring.size() - 2], ring.back(), ring.front())) {
        ring.pop_back();
        again = true;
      }
    }
    if (ring.size() < 3) return false;  // nothing but folds: left as it is
    kept.assign(ring.begin(), ring.end());
    kept.push_back(kept.front());
  }
  if (int(kept.size()) == n) return false;
  // The kept points in order; for a closed line whose start went, from a later point.
  std::vector<float> kx(kept.size()), ky(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    kx[i] = x[kept[i]];
    ky[i] = y[kept[i]];
  }
  n = int(kept.size());
  for (int i = 1; i <= n; ++i) {
    x[i] = kx[std::size_t(i - 1)];
    y[i] = ky[std::size_t(i - 1)];
  }
  if (keptOut) *keptOut = std::move(kept);
  return true;
}

bool CutOffsetLoops(float* x, float* y, int& n, bool closed, int sense, OffsetSource* source) {
  bool changed = false;
  if (source && int(source->vertex.size()) < n + 1) source->vertex.resize(std::size_t(n) + 1, 0);
  // A cut can leave a fold at its crossing point and the removal of a fold can leave a
  // crossing: a few rounds until neither is left.
  for (int round = 0; round < 8; ++round) {
    std::vector<int> kept;
    const bool folded = RemoveSpikes(x, y, n, closed, source ? &kept : nullptr);
    if (folded && source) {
      std::vector<int> moved(source->vertex.size(), 0);
      for (std::size_t i = 0; i < kept.size(); ++i) moved[i + 1] = source->vertex[std::size_t(kept[i])];
      source->vertex = std::move(moved);
    }
    std::vector<SegmentCrossing> xs = FindSelfCrossings(x, y, n, closed);
    if (source) {
      std::erase_if(xs, [&](const SegmentCrossing& c) {
        return backward(*source, x, y, c.a) || backward(*source, x, y, c.b);
      });
      for (SegmentCrossing& c : xs) onArcs(*source, x, y, c);
    }
    const bool cut = !xs.empty() && cutAtCrossings(x, y, n, closed, sense, xs, source ? &source->vertex : nullptr);
    changed = changed || folded || cut;
    if (!cut) break;
  }
  return changed;
}

}  // namespace pitdesign
