#include "pitdesign/benchcheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "pitdesign/helperthread.h"
#include "pitdesign/offsetloops.h"
#include "pitdesign/offsetscratch.h"
#include "pitdesign/offsettolerances.h"

namespace pitdesign {

namespace {

// Benches of this many vertices or more are looked at in two halves at once.
constexpr std::size_t kHalvedFrom = 1024;

struct Nearest {
  double distance = std::numeric_limits<double>::infinity();
  int segment = 0;  // from point segment to segment + 1
  double t = 0;     // where along it, 0 .. 1
  int run = -1;     // the run of segments it is in (SegmentGrid)
};

// The segments of the source in runs of a few, each run with its box, by the cells of a grid
// about half `reach` wide: the nearest segment within reach of a point is in the cells
// round it; cells and runs farther than the best so far are left out.
class SegmentGrid {
 public:
  // The grid of the source s, its storage kept from bench to bench: every bench needs it again,
  // at about the same size.
  void reset(const BenchSource& s, double reach) {
    reach_ = reach;
    segs_.clear();
    runs_.clear();
    const int n = s.npt;
    segs_.reserve(std::size_t(n));
    runs_.reserve(std::size_t(n));
    for (int i = 1; i < n; ++i) {
      const double ax = s.x[std::size_t(i)], ay = s.y[std::size_t(i)];
      const double bx = s.x[std::size_t(i) + 1], by = s.y[std::size_t(i) + 1];
      if (ax == bx && ay == by) continue;
      const double sx0 = ax < bx ? ax : bx, sx1 = ax < bx ? bx : ax, sy0 = ay < by ? ay : by, sy1 = ay < by ? by : ay;
      // A run is a few segments whose box stays within the reach, so that the box tells.
      Run* r = runs_.empty() ? nullptr : &runs_.back();
      if (!r || r->end - r->begin == kRunLength || std::max(r->x1, sx1) - std::min(r->x0, sx0) > reach ||
          std::max(r->y1, sy1) - std::min(r->y0, sy0) > reach) {
        runs_.push_back({sx0, sy0, sx1, sy1, int(segs_.size()), int(segs_.size())});
        r = &runs_.back();
      }
      r->x0 = std::min(r->x0, sx0);
      r->x1 = std::max(r->x1, sx1);
      r->y0 = std::min(r->y0, sy0);
      r->y1 = std::max(r->y1, sy1);
      ++r->end;
      const double dx = bx - ax, dy = by - ay;
      segs_.push_back({ax, ay, dx, dy, 1 / (dx * dx + dy * dy), i});
    }
    double x0 = s.x[1], x1 = x0, y0 = s.y[1], y1 = y0;
    for (const Run& r : runs_) {
      x0 = std::min(x0, r.x0);
      x1 = std::max(x1, r.x1);
      y0 = std::min(y0, r.y0);
      y1 = std::max(y1, r.y1);
    }
    x0_ = x0 - reach;
    y0_ = y0 - reach;
    // Cells of half the reach, fewer where a long contour would need too many.
    const double w = x1 - x0 + 2 * reach, h = y1 - y0 + 2 * reach;
    const double most = std::max(4096.0, 4.0 * n);
    cell_ = std::max(reach / 2, std::sqrt(w * h / most));
    if (!(cell_ > 0)) cell_ = 1;
    inv_ = 1 / cell_;
    nx_ = std::max(1, int(std::ceil(w / cell_)));
    ny_ = std::max(1, int(std::ceil(h / cell_)));
    first_.assign(std::size_t(nx_) * std::size_t(ny_) + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int> at;
      if (pass == 1) {
        for (std::size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
        inCell_.assign(std::size_t(first_.back()), Entry{});
        at.assign(first_.begin(), first_.end() - 1);
      }
      for (std::size_t k = 0; k < runs_.size(); ++k) {
        const Run& r = runs_[k];
        for (int cy = row(r.y0); cy <= row(r.y1); ++cy)
          for (int cx = col(r.x0); cx <= col(r.x1); ++cx) {
            const std::size_t c = std::size_t(cy) * std::size_t(nx_) + std::size_t(cx);
            if (pass == 0) ++first_[c + 1];
            else inCell_[std::size_t(at[c]++)] = {down(r.x0 - x0_), down(r.y0 - y0_), up(r.x1 - x0_), up(r.y1 - y0_), int(k)};
          }
      }
    }
  }

  // What one caller's queries keep: the query that last looked at each run.
  using Scratch = SeenRuns;
  // The scratch of a caller, for this grid.
  void fit(Scratch& sc) const {
    if (sc.seen.size() < runs_.size()) sc.seen.resize(runs_.size(), sc.stamp);
  }

  // The nearest segment within reach of p (distance infinite when none is). `near` is the answer
  // for a point close by (a bench line's vertex before), whose runs are looked at first: the best
  // they give leaves most cells and runs out.
  Nearest nearest(double px, double py, const Nearest& near, Scratch& sc) const {
    Nearest best;
    double best2 = std::numeric_limits<double>::infinity();
    if (++sc.stamp == 0) {  // the count came round: no run is marked by a query of this number
      std::fill(sc.seen.begin(), sc.seen.end(), 0);
      sc.stamp = 1;
    }
    const unsigned stamp = sc.stamp;
    const auto look = [&](int k) {
      const Run& run = runs_[std::size_t(k)];
      sc.seen[std::size_t(k)] = stamp;
      for (int j = run.begin; j < run.end; ++j) {
        const Seg& g = segs_[std::size_t(j)];
        const double t = std::clamp(((px - g.ax) * g.dx + (py - g.ay) * g.dy) * g.inv, 0.0, 1.0);
        const double qx = px - (g.ax + t * g.dx), qy = py - (g.ay + t * g.dy);
        if (const double d2 = qx * qx + qy * qy; d2 < best2) {
          best2 = d2;
          best.segment = g.i;
          best.t = t;
          best.run = k;
        }
      }
    };
    const auto boxDistance2 = [&](double x0, double y0, double x1, double y1) {
      const double ex = px < x0 ? x0 - px : px > x1 ? px - x1 : 0.0;
      const double ey = py < y0 ? y0 - py : py > y1 ? py - y1 : 0.0;
      return ex * ex + ey * ey;
    };
    if (near.run >= 0)
      for (int k = std::max(0, near.run - 1); k <= std::min(int(runs_.size()) - 1, near.run + 1); ++k) look(k);
    // The cells within reach, or within the best the runs looked at first gave.
    const double r = std::min(reach_, std::sqrt(best2));
    const double rx = px - x0_, ry = py - y0_;
    for (int cy = row(py - r); cy <= row(py + r); ++cy)
      for (int cx = col(px - r); cx <= col(px + r); ++cx) {
        if (boxDistance2(x0_ + cx * cell_, y0_ + cy * cell_, x0_ + (cx + 1) * cell_, y0_ + (cy + 1) * cell_) >= best2)
          continue;
        const std::size_t c = std::size_t(cy) * std::size_t(nx_) + std::size_t(cx);
        for (int k = first_[c]; k < first_[c + 1]; ++k) {
          const Entry& e = inCell_[std::size_t(k)];
          const double ex = rx < e.x0 ? e.x0 - rx : rx > e.x1 ? rx - e.x1 : 0.0;
          const double ey = ry < e.y0 ? e.y0 - ry : ry > e.y1 ? ry - e.y1 : 0.0;
          if (ex * ex + ey * ey < best2 && sc.seen[std::size_t(e.run)] != stamp) look(e.run);
        }
      }
    best.distance = std::sqrt(best2);
    return best;
  }

 private:
  static constexpr int kRunLength = 8;
  // A segment as the queries take it: its start, its step, one over its squared length, and its
  // number on the source.
  struct Seg {
    double ax = 0, ay = 0, dx = 0, dy = 0, inv = 0;
    int i = 0;
  };
  // Segments begin .. end of segs_ and their box.
  struct Run {
    double x0, y0, x1, y1;
    int begin, end;
  };
  static float down(double v) {
    const float f = float(v);
    return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
  }
  static float up(double v) {
    const float f = float(v);
    return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
  }
  int col(double x) const { return std::clamp(int(std::floor((x - x0_) * inv_)), 0, nx_ - 1); }
  int row(double y) const { return std::clamp(int(std::floor((y - y0_) * inv_)), 0, ny_ - 1); }

  double reach_ = 1;
  double x0_ = 0, y0_ = 0, cell_ = 1, inv_ = 1;
  int nx_ = 1, ny_ = 1;
  std::vector<Seg> segs_;
  std::vector<Run> runs_;
  std::vector<int> first_;   // the runs of cell c are inCell_[first_[c] .. first_[c + 1])
  // A run in a cell, with its box about the grid's corner (rounded outwards by a step of the
  // reals, so that it never lies nearer than the run's own box).
  struct Entry {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int run = 0;
  };
  std::vector<Entry> inCell_;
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

// The side of the closed source the point lies on as its nearest point there tells it: 1 the
// left of travel, -1 the right, 0 where that does not tell (a vertex beside a segment of no
// length). At a vertex, the side of the corner's bisector.
int nearSide(const BenchSource& s, const Nearest& q, double px, double py) {
  const auto at = [&](int i) { return std::pair{double(s.x[std::size_t(i)]), double(s.y[std::size_t(i)])}; };
  const auto cross = [&](int a, int b, double ox, double oy) {
    const auto [ax, ay] = at(a);
    const auto [bx, by] = at(b);
    const double l = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    return l > 0 ? ((bx - ax) * (py - oy) - (by - ay) * (px - ox)) / l : std::nan("");
  };
  double c = 0;
  if (q.t > 0 && q.t < 1) {
    const auto [ax, ay] = at(q.segment);
    const auto [bx, by] = at(q.segment + 1);
    c = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  } else {
    int v = q.t <= 0 ? q.segment : q.segment + 1;
    if (v == s.npt) v = 1;  // the closing point is the first
    const int prev = v == 1 ? s.npt - 1 : v - 1;
    const auto [vx, vy] = at(v);
    c = cross(prev, v, vx, vy) + cross(v, v + 1, vx, vy);
  }
  return c > 0 ? 1 : c < 0 ? -1 : 0;
}

// Twice the signed area of a closed line, points 1 .. n.
double area2(const float* x, const float* y, int n) {
  double a = 0;
  for (int i = 1; i < n; ++i)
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

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// What the check needs of the source: its sense, the range of its runs and the band round them,
// and the grid of its segments.
struct Prepared {
  const BenchSource* s = nullptr;
  int sense = 1;  // of a closed source: 1 counter-clockwise
  double least = 0, most = 0;
  int sign = 0;  // the side all runs go to, 0 where they differ
  double slack = 0, lo = 0, hi = 0;
  bool distances = false;  // the distances and sides are checked
  bool ramps = false;      // a road's ramp is built on the bench
  SegmentGrid grid;
};

BenchCheck failure(std::size_t p, std::string why) { return {int(p) + 1, std::move(why)}; }

// Every point a number, every part simple.
BenchCheck shapeFault(const std::vector<BenchLine>& parts) {
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const BenchLine& l = parts[p];
    for (int i = 1; i <= l.n(); ++i)
      if (!std::isfinite(l.x[std::size_t(i)]) || !std::isfinite(l.y[std::size_t(i)]))
        return failure(p, "a point is not a number");
    if (!l.simple && !IsSimpleLine(l.x, l.y, isClosed(l))) return failure(p, "a part crosses or touches itself");
  }
  return {};
}

// The sense of a closed contour's bench: a closed part turns as the contour does, a hole (inside
// one other part, or three) the other way.
BenchCheck senseFault(const std::vector<BenchLine>& parts, int sense) {
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (!isClosed(parts[p])) continue;
    int depth = 0;
    for (std::size_t q = 0; q < parts.size(); ++q)
      if (q != p && isClosed(parts[q]) && inside(parts[q], parts[p].x[1], parts[p].y[1])) ++depth;
    const double a = area2(parts[p].x.data(), parts[p].y.data(), parts[p].n());
    if (a == 0 || (a < 0 ? -1 : 1) != (depth % 2 == 0 ? sense : -sense))
      return failure(p, depth % 2 == 0 ? "a part turns against its contour" : "a hole turns as its contour does");
  }
  return {};
}

// The first vertex, in the order of all parts' vertices one after the other, that lies off the
// run or on the wrong side; `at` the end when none does.
struct FarPoint {
  std::size_t at = std::numeric_limits<std::size_t>::max();
  std::size_t part = 0;
  std::string why;
};

// The vertices of the parts one after the other (starts[p] the first of part p).
struct Vertices {
  const std::vector<BenchLine>& parts;
  std::vector<std::size_t> starts{0};
};

// Whether the point lies where a road's ramp may leave the run: within its ground
// (BenchSource::rampGround).
bool onRampGround(const BenchSource& s, double px, double py) {
  for (const BenchSource::RampGround& g : s.rampGround) {
    if (!(g.reach > 0)) continue;
    const double ax = g.segment[0], ay = g.segment[1], dx = g.segment[2] - ax, dy = g.segment[3] - ay;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    const double qx = px - ax - t * dx, qy = py - ay - t * dy;
    if (qx * qx + qy * qy <= double(g.reach) * g.reach) return true;
  }
  return false;
}

// Looks at vertices from .. to - 1 of v, and at the middle of each segment longer than four runs
// that starts there.
FarPoint firstFarPoint(const Prepared& r, const Vertices& v, std::size_t from, std::size_t to) {
  const BenchSource& s = *r.s;
  const double least = r.least, most = r.most, slack = r.slack, lo = r.lo, hi = r.hi;
  const int sign = r.sign;
  const SegmentGrid& grid = r.grid;
  // The offset side of a closed contour: the left of travel is the inside of a counter-clockwise
  // one. The nearest point tells the side of nearly every vertex; where it says the other side, or
  // cannot say, the winding number is asked, which a contour that touches itself (a tongue whose
  // two sides rounding laid onto one line) still tells.
  const bool closedSide = s.closed && sign != 0;
  const bool insideWanted = (sign > 0) == (r.sense > 0);
  // Between its vertices a part may lie off them by the thinning's band, and the corner arcs'
  // chords cut inside their circles: a segment longer than four runs is also looked at in its
  // middle (a segment that cuts across where no bench lies is long against the run, and passes
  // near the bench before there).
  const double along = std::max(4 * most, 1e-3), band = offset::kThinBand;
  const auto distanceWords = [&](double d, double b) {
    const std::string at = std::isfinite(d) ? number(d) : "more than " + number(hi + b);
    return "a point lies " + at + " from the bench before, not " +
           (least == most ? number(most) : number(least) + " to " + number(most));
  };
  FarPoint f;
  SegmentGrid::Scratch& sc = OffsetScratch::mine().seenRuns;
  grid.fit(sc);
  std::optional<Winding> winding;
  Nearest last;
  const auto& starts = v.starts;
  std::size_t p = std::size_t(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
  const bool ramps = r.ramps;
  for (std::size_t at = from; at < to; ++at) {
    while (at >= starts[p + 1]) ++p;
    const BenchLine& l = v.parts[p];
    const int i = int(at - starts[p]) + 1;
    const double px = l.x[std::size_t(i)], py = l.y[std::size_t(i)];
    if (ramps && onRampGround(s, px, py)) continue;
    const Nearest q = grid.nearest(px, py, last, sc);
    last = q;
    const auto failed = [&](std::string why) {
      f = {at, p, std::move(why)};
      return f;
    };
    if (q.distance < lo || q.distance > hi) return failed(distanceWords(q.distance, 0));
    if (closedSide && q.distance > slack && nearSide(s, q, px, py) != sign) {
      if (!winding) winding.emplace(s);
      if ((winding->at(px, py) != 0) != insideWanted) return failed("a point lies on the wrong side of the bench before");
    }
    if (i == l.n()) continue;
    const double dx = double(l.x[std::size_t(i) + 1]) - px, dy = double(l.y[std::size_t(i) + 1]) - py;
    if (dx * dx + dy * dy > along * along && !(ramps && onRampGround(s, px + dx / 2, py + dy / 2))) {
      const double d = grid.nearest(px + dx / 2, py + dy / 2, last, sc).distance;
      if (d < lo - band || d > hi + band) return failed(distanceWords(d, band));
    }
  }
  return f;
}

// The distances and sides. A ramp's points lie off the run by design: not near its road, where
// its walk may take it (BenchSource::rampGround). Anywhere else the bench is an offset of the
// source as any bench is, also on the part that carries the road.
BenchCheck distanceFault(const Prepared& r, const std::vector<BenchLine>& parts) {
  Vertices v{parts, {0}};
  for (const BenchLine& l : parts) v.starts.push_back(v.starts.back() + std::size_t(l.n()));
  // A long bench is looked at in two halves at once; the first failure in order is reported.
  const std::size_t total = v.starts.back();
  FarPoint first;
  if (total < kHalvedFrom) {
    first = firstFarPoint(r, v, 0, total);
  } else {
    FarPoint second;
    HelperThread& helper = OffsetScratch::mine().helper;
    helper.start([&] { second = firstFarPoint(r, v, total / 2, total); });
    {
      const HelperJob waited{helper};
      first = firstFarPoint(r, v, 0, total / 2);
    }
    if (second.at < first.at) first = std::move(second);
  }
  if (first.at != std::numeric_limits<std::size_t>::max()) return failure(first.part, first.why);
  return {};
}

}  // namespace

struct BenchChecker::Ready : Prepared {};

BenchChecker::BenchChecker() : ready_(std::make_unique<Ready>()) {}
BenchChecker::~BenchChecker() = default;

void BenchChecker::prepare(const BenchSource& s, const BenchParameters& p) {
  Ready& r = *ready_;
  r.s = &s;
  // The contour's sense as digitized, where the source is thinned from it.
  r.sense = s.sense != 0 ? s.sense : s.closed && s.npt >= 2 && area2(s.x.data(), s.y.data(), s.npt) < 0 ? -1 : 1;
  r.distances = s.npt >= 2;
  if (!r.distances) return;
  r.ramps = std::any_of(s.rampGround.begin(), s.rampGround.end(), [](const auto& g) { return g.reach > 0; });
  r.least = std::numeric_limits<double>::infinity();
  r.most = 0;
  r.sign = 0;
  float far = 0;
  for (int i = 1; i <= s.npt; ++i) {
    const float run = s.runs[std::size_t(i)];
    r.least = std::min(r.least, double(std::fabs(run)));
    r.most = std::max(r.most, double(std::fabs(run)));
    const int si = run > 0 ? 1 : run < 0 ? -1 : 0;
    r.sign = i == 1 ? si : si == r.sign ? r.sign : 0;
    far = std::max({far, std::fabs(s.x[std::size_t(i)]), std::fabs(s.y[std::size_t(i)])});
  }
  // The steps of the reals where the bench lies: at most a run and a little more out.
  r.slack = p.checkSteps * offset::realStep(far + float(2 * r.most + 1));
  r.lo = r.least * (1 - p.checkShare) - r.slack;
  r.hi = r.most * (1 + p.checkShare) + r.slack;
  r.grid.reset(s, r.hi + offset::kThinBand);
}

BenchCheck BenchChecker::check(const std::vector<BenchLine>& parts) const {
  const Ready& r = *ready_;
  if (BenchCheck shape = shapeFault(parts); !shape.ok() || r.s->npt < 2) return shape;
  if (r.s->closed)
    if (BenchCheck sense = senseFault(parts, r.sense); !sense.ok()) return sense;
  if (!r.distances) return {};
  return distanceFault(r, parts);
}

BenchCheck CheckBench(const BenchSource& source, const std::vector<BenchLine>& parts, const BenchParameters& params) {
  BenchChecker checker;
  checker.prepare(source, params);
  return checker.check(parts);
}

}  // namespace pitdesign
