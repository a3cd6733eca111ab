#include "pitdesign/offsetloops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "pitdesign/offsetscratch.h"
#include "pitdesign/offsettolerances.h"

namespace pitdesign {

namespace {

// Differences of single-precision coordinates, and their products, are exact in double: the
// orientation tests below have no rounding of their own.
double orient(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

struct Meet {
  int a = 0, b = 0;  // segments a (points a, a + 1) and b, a < b
  double x = 0, y = 0;
  bool fold = false;   // b = a + 1 folds back along a: drop point b
  bool cross = false;  // a proper crossing (not a vertex on a segment)
};

bool within(double a, double b, double v) { return std::min(a, b) <= v && v <= std::max(a, b); }

// Where the segments p-q and r-s meet (other than at the shared end q = r of neighbours), if
// they do.
bool meetSegments(double px, double py, double qx, double qy, double rx, double ry, double sx, double sy,
                  bool neighbours, Meet& m) {
  const double d2 = orient(px, py, qx, qy, sx, sy);
  m.fold = m.cross = false;
  if (neighbours) {
    // They share the point q = r: only a fold back along each other meets elsewhere.
    const bool back = d2 == 0 && (sx - rx) * (qx - px) + (sy - ry) * (qy - py) < 0;
    if (back) m.fold = true, m.x = rx, m.y = ry;
    return back;
  }
  const double d1 = orient(px, py, qx, qy, rx, ry);
  const double d3 = orient(rx, ry, sx, sy, px, py), d4 = orient(rx, ry, sx, sy, qx, qy);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    const double t = d3 / (d3 - d4);
    m.x = px + t * (qx - px);
    m.y = py + t * (qy - py);
    m.cross = true;
    return true;
  }
  // Touching: an end of one on the other.
  const auto on = [](double ax, double ay, double bx, double by, double cx, double cy, double d) {
    return d == 0 && within(ax, bx, cx) && within(ay, by, cy);
  };
  if (on(px, py, qx, qy, rx, ry, d1)) return m.x = rx, m.y = ry, true;
  if (on(px, py, qx, qy, sx, sy, d2)) return m.x = sx, m.y = sy, true;
  if (on(rx, ry, sx, sy, px, py, d3)) return m.x = px, m.y = py, true;
  if (on(rx, ry, sx, sy, qx, qy, d4)) return m.x = qx, m.y = qy, true;
  return false;
}

// Where segments a and b of one line meet (other than at a shared end of neighbours), if they do.
bool meet(const std::vector<float>& x, const std::vector<float>& y, int a, int b, bool neighbours, Meet& m) {
  m.a = a;
  m.b = b;
  const std::size_t i = std::size_t(a), j = std::size_t(b);
  return meetSegments(x[i], y[i], x[i + 1], y[i + 1], x[j], y[j], x[j + 1], y[j + 1], neighbours, m);
}

// Every meeting of two segments, by a sweep over the segments' boxes in order of their west edge:
// visit(m) for each (the last segment of a closed line, meeting the first, as m.a).
template <class Visit>
void sweepMeets(const std::vector<float>& x, const std::vector<float>& y, bool closed, Visit visit) {
  const int n = int(x.size()) - 1, segments = n - 1;
  if (segments < 2) return;
  // The segments' boxes in order of their west edge, side by side in memory, in this thread's
  // storage.
  using Box = offset::SegmentBox;
  std::vector<Box>& boxes = OffsetScratch::mine().meetBoxes;
  boxes.resize(std::size_t(segments));
  for (int s = 1; s <= segments; ++s) {
    const float ax = x[std::size_t(s)], bx = x[std::size_t(s) + 1], ay = y[std::size_t(s)], by = y[std::size_t(s) + 1];
    boxes[std::size_t(s - 1)] = {std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by), s};
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& p, const Box& q) { return p.x0 < q.x0 || (p.x0 == q.x0 && p.s < q.s); });
  const auto adjacent = [&](int p, int q) { return q == p + 1 || (closed && p == 1 && q == segments); };
  for (std::size_t u = 0; u < boxes.size(); ++u) {
    const Box& bs = boxes[u];
    for (std::size_t v = u + 1; v < boxes.size() && boxes[v].x0 <= bs.x1; ++v) {
      const Box& bt = boxes[v];
      if (bt.y1 < bs.y0 || bt.y0 > bs.y1) continue;
      int a = std::min(bs.s, bt.s), b = std::max(bs.s, bt.s);
      const bool nb = adjacent(a, b);
      if (closed && a == 1 && b == segments) std::swap(a, b);  // the last segment runs into the first
      Meet here;
      if (meet(x, y, a, b, nb, here)) visit(here);
    }
  }
}

// The meeting earliest along the line (so that the loops come out in a fixed order) that `take`
// takes.
template <class Take>
bool firstMeet(const std::vector<float>& x, const std::vector<float>& y, bool closed, Meet& m, Take take) {
  bool found = false;
  Meet best;
  sweepMeets(x, y, closed, [&](const Meet& here) {
    if (found && (std::min(here.a, here.b) > std::min(best.a, best.b) ||
                  (std::min(here.a, here.b) == std::min(best.a, best.b) && std::max(here.a, here.b) >= std::max(best.a, best.b))))
      return;
    if (take(here)) best = here, found = true;
  });
  m = best;
  return found;
}
bool firstMeet(const std::vector<float>& x, const std::vector<float>& y, bool closed, Meet& m) {
  return firstMeet(x, y, closed, m, [](const Meet&) { return true; });
}

// Twice the signed area of the loop closed by points from .. to and the place (x0, y0).
double loopArea(const std::vector<float>& x, const std::vector<float>& y, int from, int to, double x0, double y0) {
  double a = 0, px = x0, py = y0;
  for (int i = from; i <= to + 1; ++i) {
    const double qx = i <= to ? double(x[std::size_t(i)]) : x0, qy = i <= to ? double(y[std::size_t(i)]) : y0;
    a += (px - x0) * (qy - y0) - (qx - x0) * (py - y0);
    px = qx, py = qy;
  }
  return a;
}

double ringArea(const std::vector<float>& x, const std::vector<float>& y) {
  return loopArea(x, y, 1, int(x.size()) - 2, x[1], y[1]);
}

// Where a closed line touches itself (no crossing, no fold), the loop between (points a + 1 .. b
// and the place) and the rest both turn as the line turns: a lobe hanging at that place, which
// bounds area of its own.
bool isLobe(const std::vector<float>& x, const std::vector<float>& y, const Meet& m) {
  if (m.cross || m.fold || m.a > m.b) return false;
  const double all = ringArea(x, y), in = loopArea(x, y, m.a + 1, m.b, float(m.x), float(m.y));
  const double rest = all - in;
  return in != 0 && rest != 0 && (in > 0) == (all > 0) && (rest > 0) == (all > 0);
}

// Repeated points taken out, a closed line closed again.
void dropRepeats(std::vector<float>& x, std::vector<float>& y, bool closed) {
  std::size_t k = 1;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (k > 1 && x[k - 1] == x[i] && y[k - 1] == y[i]) continue;
    x[k] = x[i], y[k] = y[i], ++k;
  }
  x.resize(k);
  y.resize(k);
  if (closed && x.size() > 1 && !(x.back() == x[1] && y.back() == y[1])) {
    x.push_back(x[1]);
    y.push_back(y[1]);
  }
}

}  // namespace

bool IsSimpleLine(const std::vector<float>& x, const std::vector<float>& y, bool closed) {
  Meet m;
  return !firstMeet(x, y, closed, m);
}

std::vector<std::pair<int, int>> MeetingSegments(const std::vector<float>& x, const std::vector<float>& y, bool closed) {
  std::vector<std::pair<int, int>> out;
  sweepMeets(x, y, closed, [&](const Meet& m) { out.emplace_back(m.a, m.b); });
  std::sort(out.begin(), out.end());
  return out;
}

bool TakeOutLoops(std::vector<float>& x, std::vector<float>& y, bool closed, std::vector<SplitLine>* lobes) {
  const std::size_t least = closed ? 5 : 3;  // with element 0
  // A crossing is first undone by turning the stretch between round (the points stay, each at
  // its run; two stretches rounding swapped stop crossing, and a small loop turned against the
  // line becomes a lobe turned with it). Each turn shortens the line, so they end; past a
  // bound, and wherever the line touches itself, the loop is cut out, taking out at least one
  // point each time. A lobe stays (unless it is split off).
  int turns = 4 * int(x.size()) + 16;
  const auto take = [&](const Meet& m) { return lobes || !closed || !isLobe(x, y, m); };
  for (Meet m; x.size() >= least && firstMeet(x, y, closed, m, take);) {
    const int n = int(x.size()) - 1;
    const float mx = float(m.x), my = float(m.y);
    if (lobes && closed && isLobe(x, y, m)) {
      // The lobe, points a + 1 .. b from the place back to it, becomes a line of its own.
      SplitLine lobe;
      lobe.x.assign({0, mx});
      lobe.y.assign({0, my});
      lobe.x.insert(lobe.x.end(), x.begin() + m.a + 1, x.begin() + m.b + 1);
      lobe.y.insert(lobe.y.end(), y.begin() + m.a + 1, y.begin() + m.b + 1);
      lobe.x.push_back(mx);
      lobe.y.push_back(my);
      dropRepeats(lobe.x, lobe.y, true);
      x.erase(x.begin() + m.a + 1, x.begin() + m.b + 1);
      y.erase(y.begin() + m.a + 1, y.begin() + m.b + 1);
      x.insert(x.begin() + m.a + 1, mx);
      y.insert(y.begin() + m.a + 1, my);
      dropRepeats(x, y, true);
      if (TakeOutLoops(lobe.x, lobe.y, true, lobes)) lobes->push_back(std::move(lobe));
      continue;
    }
    if (m.cross && turns-- > 0) {
      const double before = closed ? ringArea(x, y) : 0;
      std::reverse(x.begin() + m.a + 1, x.begin() + m.b + 1);
      std::reverse(y.begin() + m.a + 1, y.begin() + m.b + 1);
      if (closed && (ringArea(x, y) < 0) != (before < 0)) {
        // The larger loop was turned: turn the whole ring back, the same as turning the smaller.
        std::reverse(x.begin() + 1, x.end());
        std::reverse(y.begin() + 1, y.end());
      }
      continue;
    }
    if (m.fold && m.a > m.b) {
      // The fold is at the closing point: the line starts one point later.
      x.erase(x.begin() + 1);
      y.erase(y.begin() + 1);
      x.back() = x[1];
      y.back() = y[1];
      continue;
    }
    if (m.fold) {
      x.erase(x.begin() + m.b);
      y.erase(y.begin() + m.b);
      continue;
    }
    int a = m.a, b = m.b;  // the loop: points a + 1 .. b
    if (a > b) {
      // The last segment and the first: the loop is the rest, less points 1 and n.
      std::swap(a, b);
    }
    bool inner = true;  // take out points a + 1 .. b; else the rest of a closed line
    if (closed) {
      const double in = std::fabs(loopArea(x, y, a + 1, b, mx, my));
      const double all = std::fabs(loopArea(x, y, 1, n - 1, x[1], y[1]));
      inner = in <= all - in;
    }
    if (inner) {
      x.erase(x.begin() + a + 1, x.begin() + b + 1);
      y.erase(y.begin() + a + 1, y.begin() + b + 1);
      x.insert(x.begin() + a + 1, mx);
      y.insert(y.begin() + a + 1, my);
    } else {
      // The loop a + 1 .. b is the line: it starts at the place.
      std::vector<float> nx{0, mx}, ny{0, my};
      nx.insert(nx.end(), x.begin() + a + 1, x.begin() + b + 1);
      ny.insert(ny.end(), y.begin() + a + 1, y.begin() + b + 1);
      nx.push_back(mx);
      ny.push_back(my);
      x = std::move(nx);
      y = std::move(ny);
    }
    dropRepeats(x, y, closed);  // repeated points the cut left
  }
  return x.size() >= least;
}

}  // namespace pitdesign

namespace pitdesign {

namespace {

// The first place where segments of two different parts meet: segment a of part p and segment
// b of part q, the earliest by part and segment; by a sweep over the segments' boxes.
bool firstPartsMeet(const std::vector<PartPoints>& parts, int& p, int& a, int& q, int& b) {
  using Box = offset::PartSegmentBox;
  std::vector<Box>& boxes = OffsetScratch::mine().partBoxes;
  boxes.clear();
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::vector<float>&x = *parts[k].x, &y = *parts[k].y;
    for (std::size_t s = 1; s + 1 < x.size(); ++s)
      boxes.push_back({std::min(x[s], x[s + 1]), std::max(x[s], x[s + 1]), std::min(y[s], y[s + 1]),
                       std::max(y[s], y[s + 1]), int(k), int(s)});
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& u, const Box& v) {
    return u.x0 < v.x0 || (u.x0 == v.x0 && (u.part < v.part || (u.part == v.part && u.s < v.s)));
  });
  bool found = false;
  for (std::size_t u = 0; u < boxes.size(); ++u) {
    for (std::size_t v = u + 1; v < boxes.size() && boxes[v].x0 <= boxes[u].x1; ++v) {
      const Box *bs = &boxes[u], *bt = &boxes[v];
      if (bs->part == bt->part || bt->y1 < bs->y0 || bt->y0 > bs->y1) continue;
      if (bt->part < bs->part) std::swap(bs, bt);
      if (found && std::tie(p, a, q, b) <= std::tie(bs->part, bs->s, bt->part, bt->s)) continue;
      const std::vector<float>&x1 = *parts[std::size_t(bs->part)].x, &y1 = *parts[std::size_t(bs->part)].y;
      const std::vector<float>&x2 = *parts[std::size_t(bt->part)].x, &y2 = *parts[std::size_t(bt->part)].y;
      const std::size_t i = std::size_t(bs->s), j = std::size_t(bt->s);
      Meet m;
      if (!meetSegments(x1[i], y1[i], x1[i + 1], y1[i + 1], x2[j], y2[j], x2[j + 1], y2[j + 1], false, m)) continue;
      p = bs->part, a = bs->s, q = bt->part, b = bt->s;
      found = true;
    }
  }
  return found;
}

// Whether the segments at point i of part k meet nothing but their neighbours at their ends.
bool pointClear(const std::vector<PartPoints>& parts, std::size_t k, int i) {
  const PartPoints& pk = parts[k];
  const int n = int(pk.x->size()) - 1;
  const bool wraps = pk.closed && (i == 1 || i == n);
  std::vector<int> own;
  if (i > 1) own.push_back(i - 1);
  if (i < n) own.push_back(i);
  if (wraps) own = {1, n - 1};
  for (const int s : own) {
    const std::vector<float>&x = *pk.x, &y = *pk.y;
    for (std::size_t j = 0; j < parts.size(); ++j) {
      const std::vector<float>&u = *parts[j].x, &v = *parts[j].y;
      for (int t = 1; t + 1 < int(u.size()); ++t) {
        if (j == k && t == s) continue;
        int first = s, second = t;  // the neighbours' shared end is the first's end
        bool nb = false;
        if (j == k) {
          if (t == s + 1 || (pk.closed && s == n - 1 && t == 1)) nb = true;
          if (t + 1 == s || (pk.closed && t == n - 1 && s == 1)) nb = true, std::swap(first, second);
        }
        const std::vector<float>&fx = nb && first == t ? u : x, &fy = nb && first == t ? v : y;
        const std::vector<float>&gx = nb && first == t ? x : u, &gy = nb && first == t ? y : v;
        const std::size_t f = std::size_t(first), g = std::size_t(second);
        Meet m;
        if (meetSegments(fx[f], fy[f], fx[f + 1], fy[f + 1], gx[g], gy[g], gx[g + 1], gy[g + 1], nb, m)) return false;
      }
    }
  }
  return true;
}

// Moves point i of part k by a step of the reals (either way in x, y or both, the shortest
// first) to where its segments meet nothing; false when no such step is found.
bool stepClear(const std::vector<PartPoints>& parts, std::size_t k, int i, const std::vector<std::pair<float, float>>& fixed) {
  std::vector<float>&x = *parts[k].x, &y = *parts[k].y;
  const int n = int(x.size()) - 1;
  const bool wraps = parts[k].closed && (i == 1 || i == n);
  const float ox = x[std::size_t(i)], oy = y[std::size_t(i)];
  for (const auto& [fx, fy] : fixed)
    if (fx == ox && fy == oy) return false;
  struct Step {
    float x, y;
    double d;
  };
  std::vector<Step> steps;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const float sx = dx == 0 ? ox : std::nextafter(ox, dx * HUGE_VALF);
      const float sy = dy == 0 ? oy : std::nextafter(oy, dy * HUGE_VALF);
      steps.push_back({sx, sy, std::hypot(double(sx) - ox, double(sy) - oy)});
    }
  std::stable_sort(steps.begin(), steps.end(), [](const Step& u, const Step& v) { return u.d < v.d; });
  const auto put = [&](float px, float py) {
    x[std::size_t(i)] = px, y[std::size_t(i)] = py;
    if (wraps) x[1] = x[std::size_t(n)] = px, y[1] = y[std::size_t(n)] = py;
  };
  const auto sameAs = [&](int j, const Step& st) { return x[std::size_t(j)] == st.x && y[std::size_t(j)] == st.y; };
  for (const Step& st : steps) {
    if ((i > 1 && sameAs(i - 1, st)) || (i < n && sameAs(i + 1, st)) || (wraps && (sameAs(2, st) || sameAs(n - 1, st))))
      continue;
    put(st.x, st.y);
    if (pointClear(parts, k, i)) return true;
  }
  put(ox, oy);
  return false;
}

// Point i lies on a segment of the line other than its own two.
bool liesOnLine(const std::vector<float>& x, const std::vector<float>& y, bool closed, int i) {
  const int n = int(x.size()) - 1;
  const double px = x[std::size_t(i)], py = y[std::size_t(i)];
  for (int s = 1; s < n; ++s) {
    if (s == i || s + 1 == i || (closed && (i == 1 || i == n) && (s == 1 || s == n - 1))) continue;
    const double ax = x[std::size_t(s)], ay = y[std::size_t(s)], bx = x[std::size_t(s) + 1], by = y[std::size_t(s) + 1];
    if (orient(ax, ay, bx, by, px, py) == 0 && within(ax, bx, px) && within(ay, by, py)) return true;
  }
  return false;
}

// The point before or after i along the line (round a closed one), 0 past an open line's end.
int along(int n, bool closed, int i, int by) {
  const int j = i + by, ring = n - 1;
  if (closed) return (j - 1 + ring) % ring + 1;
  return j >= 1 && j <= n ? j : 0;
}

// The points that may be rounded the other way where segments a and b touch: each of their four
// ends alone, then either segment with the points on from it that lie on the rest of the line (a
// stretch rounded onto another, such as the two sides of a neck).
std::vector<std::vector<int>> roundingCandidates(const std::vector<float>& x, const std::vector<float>& y, bool closed,
                                                 const Meet& m) {
  const int n = int(x.size()) - 1;
  std::vector<std::vector<int>> out{{m.a}, {m.a + 1}, {m.b}, {m.b + 1}};
  for (const int s : {m.a, m.b}) {
    std::vector<int> stretch{s, along(n, closed, s, 1)};
    for (int j = along(n, closed, s, -1); j > 0 && int(stretch.size()) < n - 2 && liesOnLine(x, y, closed, j);
         j = along(n, closed, j, -1))
      stretch.insert(stretch.begin(), j);
    for (int j = along(n, closed, stretch.back(), 1); j > 0 && int(stretch.size()) < n - 2 && liesOnLine(x, y, closed, j);
         j = along(n, closed, j, 1))
      stretch.push_back(j);
    if (stretch.back() > 0) out.push_back(stretch);
  }
  return out;
}

// Where rounding laid a stretch of the line back along itself (the two sides of a hairpin nearer
// each other than the reals' spacing: the inner offset of a U-shaped line, the tip of a slot):
// segments a and b run back along each other on one line, and the points between them, the tip,
// are one point.
bool isHairpin(const std::vector<float>& x, const std::vector<float>& y, const Meet& m) {
  if (m.cross || m.a >= m.b) return false;
  const std::size_t a = std::size_t(m.a), b = std::size_t(m.b);
  for (std::size_t i = a + 2; i <= b; ++i)
    if (x[i] != x[a + 1] || y[i] != y[a + 1]) return false;
  const double ux = double(x[a + 1]) - x[a], uy = double(y[a + 1]) - y[a];
  const double vx = double(x[b + 1]) - x[b], vy = double(y[b + 1]) - y[b];
  return orient(x[a], y[a], x[a + 1], y[a + 1], x[b + 1], y[b + 1]) == 0 && ux * vx + uy * vy < 0;
}

// The two sides of a hairpin that may be rounded apart: from each end of its tip back along the
// line, the points that lie on the other side.
std::vector<std::vector<int>> hairpinSides(const std::vector<float>& x, const std::vector<float>& y, bool closed,
                                           const Meet& m) {
  const int n = int(x.size()) - 1;
  std::vector<std::vector<int>> out;
  for (const auto& [tip, by] : {std::pair{m.a + 1, -1}, {m.b, 1}}) {
    std::vector<int> side{tip};
    for (int j = along(n, closed, tip, by); j > 0 && int(side.size()) < n - 2 && liesOnLine(x, y, closed, j);
         j = along(n, closed, j, by))
      side.push_back(j);
    out.push_back(side);
  }
  return out;
}

// The real next to v on the side of e (v itself when e is v).
float otherWay(float v, double e) { return e > v ? std::nextafter(v, HUGE_VALF) : e < v ? std::nextafter(v, -HUGE_VALF) : v; }

}  // namespace

bool SeparateParts(const std::vector<PartPoints>& parts, const std::vector<std::pair<float, float>>& fixed) {
  if (parts.size() < 2) return true;
  for (int left = 16 + 4 * int(parts.size());; --left) {
    int p = 0, a = 0, q = 0, b = 0;
    if (!firstPartsMeet(parts, p, a, q, b)) return true;
    if (left == 0) return false;
    // The points of the two segments, those of the part with fewer points first.
    std::array<std::pair<int, int>, 4> ends{{{p, a}, {p, a + 1}, {q, b}, {q, b + 1}}};
    if (parts[std::size_t(q)].x->size() < parts[std::size_t(p)].x->size())
      ends = {{{q, b}, {q, b + 1}, {p, a}, {p, a + 1}}};
    bool moved = false;
    for (const auto& [k, i] : ends)
      if ((moved = stepClear(parts, std::size_t(k), i, fixed))) break;
    if (!moved) return false;
  }
}

bool RoundApart(std::vector<float>& x, std::vector<float>& y, bool closed, const std::vector<double>& ex,
                const std::vector<double>& ey, const std::vector<std::pair<float, float>>& fixed) {
  const std::vector<PartPoints> line{{&x, &y, closed}};
  int n = int(x.size()) - 1;
  // The exact point of each point of the line (points may be taken out below).
  std::vector<std::size_t> exact(x.size());
  for (std::size_t i = 0; i < exact.size(); ++i) exact[i] = i;
  const auto isFixed = [&](int i) {
    for (const auto& [fx, fy] : fixed)
      if (fx == x[std::size_t(i)] && fy == y[std::size_t(i)]) return true;
    return false;
  };
  // The same point twice in a row: a rounding fold, which is taken out, not rounded apart.
  const auto repeats = [&](int i) {
    for (const int j : {along(n, closed, i, -1), along(n, closed, i, 1)})
      if (j > 0 && j != i && x[std::size_t(j)] == x[std::size_t(i)] && y[std::size_t(j)] == y[std::size_t(i)]) return true;
    return false;
  };
  const auto put = [&](int i, float px, float py) {
    x[std::size_t(i)] = px, y[std::size_t(i)] = py;
    if (closed && (i == 1 || i == n)) x[1] = x[std::size_t(n)] = px, y[1] = y[std::size_t(n)] = py;
  };
  // Each placing rounds some of the coordinates the other way: y, x, or both.
  const auto tryApart = [&](const std::vector<int>& points) {
    for (const int i : points)
      if (isFixed(i)) return false;
    for (const auto& [turnX, turnY] : {std::pair{false, true}, {true, false}, {true, true}}) {
      std::vector<std::pair<float, float>> was;
      bool moved = false;
      for (const int i : points) {
        const std::size_t k = std::size_t(i), e = exact[k];
        const float px = turnX ? otherWay(x[k], ex[e]) : x[k], py = turnY ? otherWay(y[k], ey[e]) : y[k];
        moved = moved || px != x[k] || py != y[k];
        was.emplace_back(x[k], y[k]);
        put(i, px, py);
      }
      bool clear = moved;
      for (const int i : points) clear = clear && !repeats(i) && pointClear(line, 0, i);
      if (clear) return true;
      for (std::size_t j = points.size(); j-- > 0;) put(points[j], was[j].first, was[j].second);
    }
    return false;
  };
  // A hairpin's tip keeps its first and last points only: one for each side.
  const auto trimTip = [&](const Meet& m) {
    if (m.b - m.a <= 2) return false;
    const auto from = std::ptrdiff_t(m.a) + 2, to = std::ptrdiff_t(m.b);
    x.erase(x.begin() + from, x.begin() + to);
    y.erase(y.begin() + from, y.begin() + to);
    exact.erase(exact.begin() + from, exact.begin() + to);
    n = int(x.size()) - 1;
    return true;
  };
  for (int left = 16 + n / 4; left > 0; --left) {
    // The touches rounding made; crossings are turned round, folds taken out (TakeOutLoops),
    // except where a hairpin's two sides were laid onto one line: where no touch can be rounded
    // apart, one side of the hairpin is rounded off the other.
    std::vector<Meet> touches, hairpins;
    sweepMeets(x, y, closed, [&](const Meet& m) {
      if (!m.cross && !m.fold && !repeats(m.a) && !repeats(m.a + 1) && !repeats(m.b) && !repeats(m.b + 1)) touches.push_back(m);
      else if (isHairpin(x, y, m)) hairpins.push_back(m);
    });
    if (touches.empty() && hairpins.empty()) return true;
    bool any = false;
    for (std::size_t t = 0; t < touches.size() && !any; ++t)
      for (const std::vector<int>& points : roundingCandidates(x, y, closed, touches[t]))
        if ((any = tryApart(points))) break;
    for (std::size_t t = 0; t < hairpins.size() && !any; ++t) {
      if ((any = trimTip(hairpins[t]))) break;
      for (const std::vector<int>& points : hairpinSides(x, y, closed, hairpins[t]))
        if ((any = tryApart(points))) break;
    }
    if (!any) return false;
  }
  return false;
}

void RoundOffNearStretches(std::vector<float>& x, std::vector<float>& y, bool closed, const std::vector<double>& ex,
                           const std::vector<double>& ey, const std::vector<std::pair<float, float>>& fixed) {
  const int n = int(x.size()) - 1;
  if (n < 3 || ex.size() != x.size() || ey.size() != y.size()) return;
  const auto stepAt = [&](int i) {
    return std::hypot(offset::realStep(std::fabs(x[std::size_t(i)])), offset::realStep(std::fabs(y[std::size_t(i)])));
  };
  double x0 = ex[1], x1 = ex[1], y0 = ey[1], y1 = ey[1], most = 0;
  for (int i = 1; i <= n; ++i) {
    x0 = std::min(x0, ex[std::size_t(i)]), x1 = std::max(x1, ex[std::size_t(i)]);
    y0 = std::min(y0, ey[std::size_t(i)]), y1 = std::max(y1, ey[std::size_t(i)]);
    most = std::max(most, stepAt(i));
  }
  if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0) || !(most > 0)) return;
  // Cells a few spacings wide (at most 256 along the longer side): each segment is listed in
  // the cells it passes and their neighbours, so that the cell of a point lists every segment
  // within a spacing of it.
  const double cell = std::max({4 * most, (x1 - x0) / 256, (y1 - y0) / 256});
  const auto cellOf = [&](double px, double py) {
    return (std::int64_t(std::floor((px - x0) / cell)) + 1) * 1000003 + std::int64_t(std::floor((py - y0) / cell)) + 1;
  };
  std::vector<std::pair<std::int64_t, int>> listed;
  for (int j = 1; j < n; ++j) {
    const double ax = ex[std::size_t(j)], ay = ey[std::size_t(j)], bx = ex[std::size_t(j) + 1], by = ey[std::size_t(j) + 1];
    const int steps = int(std::hypot(bx - ax, by - ay) / (cell / 2)) + 1;
    for (int k = 0; k <= steps; ++k) {
      const double t = double(k) / steps, px = ax + t * (bx - ax), py = ay + t * (by - ay);
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) listed.emplace_back(cellOf(px + dx * cell, py + dy * cell), j);
    }
  }
  std::sort(listed.begin(), listed.end());
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  const auto isFixed = [&](int i) {
    for (const auto& [fx, fy] : fixed)
      if (fx == x[std::size_t(i)] && fy == y[std::size_t(i)]) return true;
    return false;
  };
  // A closed line's last point is its first.
  for (int i = 1; i <= (closed ? n - 1 : n); ++i) {
    const double px = ex[std::size_t(i)], py = ey[std::size_t(i)], reach = stepAt(i);
    if (isFixed(i)) continue;
    double best = reach, qx = 0, qy = 0;
    const std::int64_t key = cellOf(px, py);
    for (auto it = std::lower_bound(listed.begin(), listed.end(), std::pair{key, 0}); it != listed.end() && it->first == key;
         ++it) {
      const int j = it->second;
      // Not the point's own segments.
      if (j == i - 1 || j == i || (closed && i == 1 && j == n - 1)) continue;
      const double ax = ex[std::size_t(j)], ay = ey[std::size_t(j)], bx = ex[std::size_t(j) + 1], by = ey[std::size_t(j) + 1];
      const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
      const double cx = ax + t * dx, cy = ay + t * dy, d = std::hypot(px - cx, py - cy);
      if (d > 0 && d < best) best = d, qx = cx, qy = cy;
    }
    if (best >= reach) continue;
    const double ux = (px - qx) / best, uy = (py - qy) / best;
    const float fx = x[std::size_t(i)], fy = y[std::size_t(i)];
    const std::array<float, 2> xs{fx, otherWay(fx, px)}, ys{fy, otherWay(fy, py)};
    float bx = fx, by = fy;
    double far = -1e300;
    for (const float cx : xs)
      for (const float cy : ys)
        if (const double a = (double(cx) - px) * ux + (double(cy) - py) * uy; a > far) far = a, bx = cx, by = cy;
    x[std::size_t(i)] = bx, y[std::size_t(i)] = by;
  }
  if (closed) x[std::size_t(n)] = x[1], y[std::size_t(n)] = y[1];
}

}  // namespace pitdesign
