#include "pitdesign/offsetloops.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

// Where segments a and b meet (other than at a shared end of neighbours), if they do.
bool meet(const std::vector<float>& x, const std::vector<float>& y, int a, int b, bool neighbours, Meet& m) {
  const double px = x[std::size_t(a)], py = y[std::size_t(a)], qx = x[std::size_t(a) + 1], qy = y[std::size_t(a) + 1];
  const double rx = x[std::size_t(b)], ry = y[std::size_t(b)], sx = x[std::size_t(b) + 1], sy = y[std::size_t(b) + 1];
  const double d2 = orient(px, py, qx, qy, sx, sy);
  m.a = a;
  m.b = b;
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

// The first meeting found, by a sweep over the segments' boxes in order of their west edge.
bool firstMeet(const std::vector<float>& x, const std::vector<float>& y, bool closed, Meet& m) {
  const int n = int(x.size()) - 1, segments = n - 1;
  if (segments < 2) return false;
  // The segments' boxes in order of their west edge, side by side in memory; the storage stays.
  struct Box {
    float x0, x1, y0, y1;
    int s;
  };
  static thread_local std::vector<Box> boxes;
  boxes.resize(std::size_t(segments));
  for (int s = 1; s <= segments; ++s) {
    const float ax = x[std::size_t(s)], bx = x[std::size_t(s) + 1], ay = y[std::size_t(s)], by = y[std::size_t(s) + 1];
    boxes[std::size_t(s - 1)] = {std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by), s};
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& p, const Box& q) { return p.x0 < q.x0 || (p.x0 == q.x0 && p.s < q.s); });
  const auto adjacent = [&](int p, int q) { return q == p + 1 || (closed && p == 1 && q == segments); };
  bool found = false;
  Meet best;
  for (std::size_t u = 0; u < boxes.size(); ++u) {
    const Box& bs = boxes[u];
    for (std::size_t v = u + 1; v < boxes.size() && boxes[v].x0 <= bs.x1; ++v) {
      const Box& bt = boxes[v];
      if (bt.y1 < bs.y0 || bt.y0 > bs.y1) continue;
      int a = std::min(bs.s, bt.s), b = std::max(bs.s, bt.s);
      const bool nb = adjacent(a, b);
      if (closed && a == 1 && b == segments) std::swap(a, b);  // the last segment runs into the first
      Meet here;
      if (!meet(x, y, a, b, nb, here)) continue;
      // The earliest along the line, so that the loops come out in a fixed order.
      if (!found || std::min(here.a, here.b) < std::min(best.a, best.b) ||
          (std::min(here.a, here.b) == std::min(best.a, best.b) && std::max(here.a, here.b) < std::max(best.a, best.b)))
        best = here, found = true;
    }
  }
  m = best;
  return found;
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

}  // namespace

bool IsSimpleLine(const std::vector<float>& x, const std::vector<float>& y, bool closed) {
  Meet m;
  return !firstMeet(x, y, closed, m);
}

namespace {
double ringArea(const std::vector<float>& x, const std::vector<float>& y) {
  return loopArea(x, y, 1, int(x.size()) - 2, x[1], y[1]);
}
}  // namespace

bool TakeOutLoops(std::vector<float>& x, std::vector<float>& y, bool closed) {
  const std::size_t least = closed ? 5 : 3;  // with element 0
  // A crossing is first undone by turning the stretch between round (the points stay, each at
  // its run; two stretches rounding swapped stop crossing, and a small loop turned against the
  // line becomes a lobe turned with it). Each turn shortens the line, so they end; past a
  // bound, and wherever the line touches itself, the loop is cut out, taking out at least one
  // point each time.
  int turns = 4 * int(x.size()) + 16;
  for (Meet m; x.size() >= least && firstMeet(x, y, closed, m);) {
    const int n = int(x.size()) - 1;
    const float mx = float(m.x), my = float(m.y);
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
    // Repeated points the cut left.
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
  return x.size() >= least;
}

}  // namespace pitdesign
