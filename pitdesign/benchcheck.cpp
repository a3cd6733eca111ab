#include "pitdesign/benchcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "pitdesign/offsetloops.h"
#include "pitdesign/offsettolerances.h"

namespace pitdesign {

namespace {

struct Nearest {
  double distance = std::numeric_limits<double>::infinity();
};

// The segments of the source by the cells of a grid at least `reach` wide, so that the segments
// within reach of a point are those of the cells round it.
class SegmentGrid {
 public:
  SegmentGrid(const BenchSource& s, double reach) : s_(s), reach_(reach) {
    const int n = s.npt;
    double x0 = s.x[1], x1 = x0, y0 = s.y[1], y1 = y0;
    for (int i = 2; i <= n; ++i) {
      x0 = std::min(x0, double(s.x[std::size_t(i)]));
      x1 = std::max(x1, double(s.x[std::size_t(i)]));
      y0 = std::min(y0, double(s.y[std::size_t(i)]));
      y1 = std::max(y1, double(s.y[std::size_t(i)]));
    }
    x0_ = x0 - reach;
    y0_ = y0 - reach;
    // Cells of the reach, fewer where a long contour would need too many.
    const double w = x1 - x0 + 2 * reach, h = y1 - y0 + 2 * reach;
    const double most = std::max(4096.0, 4.0 * n);
    cell_ = std::max(reach, std::sqrt(w * h / most));
    if (!(cell_ > 0)) cell_ = 1;
    nx_ = std::max(1, int(std::ceil(w / cell_)));
    ny_ = std::max(1, int(std::ceil(h / cell_)));
    first_.assign(std::size_t(nx_) * std::size_t(ny_) + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int> at;
      if (pass == 1) {
        for (std::size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
        segs_.assign(std::size_t(first_.back()), 0);
        at.assign(first_.begin(), first_.end() - 1);
      }
      for (int i = 1; i < n; ++i) {
        const double ax = s.x[std::size_t(i)], ay = s.y[std::size_t(i)];
        const double bx = s.x[std::size_t(i) + 1], by = s.y[std::size_t(i) + 1];
        if (ax == bx && ay == by) continue;
        const int cx0 = col(std::min(ax, bx)), cx1 = col(std::max(ax, bx));
        const int cy0 = row(std::min(ay, by)), cy1 = row(std::max(ay, by));
        for (int cy = cy0; cy <= cy1; ++cy)
          for (int cx = cx0; cx <= cx1; ++cx) {
            const std::size_t c = std::size_t(cy) * std::size_t(nx_) + std::size_t(cx);
            if (pass == 0) ++first_[c + 1];
            else segs_[std::size_t(at[c]++)] = i;
          }
      }
    }
  }

  // The nearest segment within reach of p (distance infinite when none is).
  Nearest nearest(double px, double py) const {
    Nearest best;
    const int cx0 = col(px - reach_), cx1 = col(px + reach_), cy0 = row(py - reach_), cy1 = row(py + reach_);
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx) {
        const std::size_t c = std::size_t(cy) * std::size_t(nx_) + std::size_t(cx);
        for (int k = first_[c]; k < first_[c + 1]; ++k) {
          const int i = segs_[std::size_t(k)];
          const double ax = s_.x[std::size_t(i)], ay = s_.y[std::size_t(i)];
          const double dx = double(s_.x[std::size_t(i) + 1]) - ax, dy = double(s_.y[std::size_t(i) + 1]) - ay;
          const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
          const double d = std::hypot(px - (ax + t * dx), py - (ay + t * dy));
          best.distance = std::min(best.distance, d);
        }
      }
    return best;
  }

 private:
  int col(double x) const { return std::clamp(int(std::floor((x - x0_) / cell_)), 0, nx_ - 1); }
  int row(double y) const { return std::clamp(int(std::floor((y - y0_) / cell_)), 0, ny_ - 1); }

  const BenchSource& s_;
  double reach_;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 1, ny_ = 1;
  std::vector<int> first_;  // the segments of cell c are segs_[first_[c] .. first_[c + 1])
  std::vector<int> segs_;
};

// The winding number of the closed source about points, by rows: the segments that span each
// row of the source's height, so that a ray from a point east crosses only those of its row.
class Winding {
 public:
  explicit Winding(const BenchSource& s) : s_(s) {
    const int n = s.npt;
    y0_ = s.y[1];
    double y1 = y0_;
    for (int i = 2; i <= n; ++i) {
      y0_ = std::min(y0_, double(s.y[std::size_t(i)]));
      y1 = std::max(y1, double(s.y[std::size_t(i)]));
    }
    rows_ = std::clamp(n / 8, 1, 4096);
    h_ = (y1 - y0_) / rows_;
    if (!(h_ > 0)) h_ = 1;
    segs_.resize(std::size_t(rows_));
    for (int i = 1; i < n; ++i) {
      const double ay = s.y[std::size_t(i)], by = s.y[std::size_t(i) + 1];
      if (ay == by) continue;
      for (int r = row(std::min(ay, by)); r <= row(std::max(ay, by)); ++r) segs_[std::size_t(r)].push_back(i);
    }
  }
  int at(double px, double py) const {
    int w = 0;
    for (const int i : segs_[std::size_t(row(py))]) {
      const double ax = s_.x[std::size_t(i)], ay = s_.y[std::size_t(i)];
      const double bx = s_.x[std::size_t(i) + 1], by = s_.y[std::size_t(i) + 1];
      if ((ay > py) == (by > py)) continue;
      if (px < ax + (py - ay) * (bx - ax) / (by - ay)) w += by > ay ? 1 : -1;
    }
    return w;
  }

 private:
  int row(double y) const { return std::clamp(int(std::floor((y - y0_) / h_)), 0, rows_ - 1); }
  const BenchSource& s_;
  double y0_ = 0, h_ = 1;
  int rows_ = 1;
  std::vector<std::vector<int>> segs_;
};

// Twice the signed area of a closed line, points 1 .. n.
double area2(const std::vector<float>& x, const std::vector<float>& y) {
  double a = 0;
  const std::size_t n = x.size() - 1;
  for (std::size_t i = 1; i < n; ++i)
    a += (double(x[i]) - x[1]) * (double(y[i + 1]) - y[1]) - (double(x[i + 1]) - x[1]) * (double(y[i]) - y[1]);
  return a;
}

bool inside(const BenchLine& ring, double px, double py) {
  bool in = false;
  for (std::size_t i = 1; i + 1 < ring.x.size(); ++i) {
    const double ax = ring.x[i], ay = ring.y[i], bx = ring.x[i + 1], by = ring.y[i + 1];
    if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) in = !in;
  }
  return in;
}

bool isClosed(const BenchLine& l) { return l.n() >= 2 && l.x[1] == l.x.back() && l.y[1] == l.y.back(); }

// One step of the map's reals at the part's farthest coordinate.
double realStep(const BenchLine& l) {
  float m = 0;
  for (int i = 1; i <= l.n(); ++i) m = std::max({m, std::fabs(l.x[std::size_t(i)]), std::fabs(l.y[std::size_t(i)])});
  return double(std::nextafter(m, std::numeric_limits<float>::infinity()) - m);
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

BenchCheck CheckBench(const BenchSource& s, const std::vector<BenchLine>& parts) {
  BenchCheck out;
  const auto fail = [&](std::size_t p, std::string why) {
    out.part = int(p) + 1;
    out.why = std::move(why);
    return out;
  };
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const BenchLine& l = parts[p];
    for (int i = 1; i <= l.n(); ++i)
      if (!std::isfinite(l.x[std::size_t(i)]) || !std::isfinite(l.y[std::size_t(i)]))
        return fail(p, "a point is not a number");
    if (!IsSimpleLine(l.x, l.y, isClosed(l))) return fail(p, "a part crosses or touches itself");
  }
  if (s.npt < 2) return out;
  const int sense = s.closed && area2(std::vector<float>(s.x.begin(), s.x.begin() + s.npt + 1),
                                      std::vector<float>(s.y.begin(), s.y.begin() + s.npt + 1)) < 0 ? -1 : 1;

  // The sense: a closed part turns as the contour does, a hole (inside one other part, or three)
  // the other way.
  if (s.closed) {
    for (std::size_t p = 0; p < parts.size(); ++p) {
      if (!isClosed(parts[p])) continue;
      int depth = 0;
      for (std::size_t q = 0; q < parts.size(); ++q)
        if (q != p && isClosed(parts[q]) && inside(parts[q], parts[p].x[1], parts[p].y[1])) ++depth;
      const double a = area2(parts[p].x, parts[p].y);
      if (a == 0 || (a < 0 ? -1 : 1) != (depth % 2 == 0 ? sense : -sense))
        return fail(p, depth % 2 == 0 ? "a part turns against its contour" : "a hole turns as its contour does");
    }
  }

  // The distance and the side: not where a ramp's points lie on the bench.
  if (!s.roadCode.empty()) return out;
  double least = std::numeric_limits<double>::infinity(), most = 0;
  int sign = 0;
  for (int i = 1; i <= s.npt; ++i) {
    const float r = s.runs[std::size_t(i)];
    least = std::min(least, double(std::fabs(r)));
    most = std::max(most, double(std::fabs(r)));
    const int si = r > 0 ? 1 : r < 0 ? -1 : 0;
    sign = i == 1 ? si : si == sign ? sign : 0;
  }
  double step = 0;
  for (const BenchLine& l : parts) step = std::max(step, realStep(l));
  const double slack = offset::kCheckSteps * step;
  const double lo = least * (1 - offset::kCheckShare) - slack, hi = most * (1 + offset::kCheckShare) + slack;
  const SegmentGrid grid(s, hi + offset::kThinBand);
  // The offset side of a closed contour: the left of travel is the inside of a counter-clockwise
  // one. By the winding number, which a contour that touches itself (a tongue whose two sides
  // rounding laid onto one line) still tells.
  const bool closedSide = s.closed && sign != 0;
  const std::optional<Winding> winding = closedSide ? std::optional<Winding>(std::in_place, s) : std::nullopt;
  const bool insideWanted = (sign > 0) == (sense > 0);
  const auto wrongDistance = [&](std::size_t p, double d, double band) {
    const std::string at = std::isfinite(d) ? number(d) : "more than " + number(hi + band);
    return fail(p, "a point lies " + at + " from the bench before, not " +
                       (least == most ? number(most) : number(least) + " to " + number(most)));
  };
  // Between its vertices a part may lie off them by the thinning's band, and the corner arcs'
  // chords cut inside their circles: points along each segment, a quarter of the run apart.
  const double along = std::max(most / 4, 1e-3), band = offset::kThinBand;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const BenchLine& l = parts[p];
    for (int i = 1; i <= l.n(); ++i) {
      const double px = l.x[std::size_t(i)], py = l.y[std::size_t(i)];
      const Nearest q = grid.nearest(px, py);
      if (q.distance < lo || q.distance > hi) return wrongDistance(p, q.distance, 0);
      if (winding && q.distance > slack && (winding->at(px, py) != 0) != insideWanted)
        return fail(p, "a point lies on the wrong side of the bench before");
      if (i == l.n()) break;
      const double dx = double(l.x[std::size_t(i) + 1]) - px, dy = double(l.y[std::size_t(i) + 1]) - py;
      const int steps = std::min(1000, int(std::hypot(dx, dy) / along));
      for (int k = 1; k <= steps; ++k) {
        const double t = double(k) / (steps + 1);
        const double d = grid.nearest(px + t * dx, py + t * dy).distance;
        if (d < lo - band || d > hi + band) return wrongDistance(p, d, band);
      }
    }
  }
  return out;
}

}  // namespace pitdesign
