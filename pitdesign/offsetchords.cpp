#include "pitdesign/offsetchords.h"

#include <algorithm>
#include <cstdint>

#include "pitdesign/offsettolerances.h"

namespace pitdesign::offset {

namespace {

// The reduced chunk that starts at p, -1 when none does. Its start is a raw point no other
// shares.
int chordFrom(const Raw& r, const Chunks& c, const IntPoint& p) {
  const int i = r.first.find(p);
  if (i < 0) return -1;
  const auto it = std::lower_bound(c.start.begin(), c.start.end(), i);
  const int j = int(it - c.start.begin());
  return it != c.start.end() && *it == i && c.reduced[std::size_t(j)] ? j : -1;
}

}  // namespace

namespace {

// Integer points lie within 2^29 of the centre, so a difference of two is below 2^30 and a dot
// product of two differences below 2^61: exact in 64 bits.
std::int64_t dot(const IntPoint& p, const IntPoint& q, std::int64_t ux, std::int64_t uy) {
  return std::int64_t(q.X - p.X) * ux + std::int64_t(q.Y - p.Y) * uy;
}

// A run of the raw line and the way it goes.
struct Run {
  int a = 0, b = 0;  // its first and last points
  std::int64_t ux = 0, uy = 0;
  cInt x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // its box
};

// The raw points round the line, i from 0 to past its end.
struct Around {
  const Raw& r;
  int n;
  const IntPoint& operator()(int i) const { return r.at(i < n ? i : i - n); }
};

// The runs of the raw line: each step ahead along the way its first few steps go, up to the
// parameters' chordRun.
std::vector<Run> runsOf(const Around& pt) {
  const int n = pt.n, most = pt.r.params.chordRun;
  std::vector<Run> runs;
  for (int i = 0; i < n;) {
    // The way: a few steps on, so that a step of next to no length does not set it.
    const int m = std::min(4, n - i);
    std::int64_t ux = pt(i + m).X - pt(i).X, uy = pt(i + m).Y - pt(i).Y;
    if (ux == 0 && uy == 0) ux = pt(i + 1).X - pt(i).X, uy = pt(i + 1).Y - pt(i).Y;
    int e = i + 1;
    if ((ux != 0 || uy != 0) && dot(pt(i), pt(i + 1), ux, uy) > 0)
      while (e < n && e - i < most && dot(pt(e), pt(e + 1), ux, uy) > 0) ++e;
    Run run{i, e, ux, uy, pt(i).X, pt(i).Y, pt(i).X, pt(i).Y};
    for (int t = i + 1; t <= e; ++t) {
      run.x0 = std::min(run.x0, pt(t).X);
      run.y0 = std::min(run.y0, pt(t).Y);
      run.x1 = std::max(run.x1, pt(t).X);
      run.y1 = std::max(run.y1, pt(t).Y);
    }
    runs.push_back(run);
    i = e;
  }
  return runs;
}

// The middles of the runs (all but `ends` steps at either end) and which may go as their chord.
class Middles {
  const Raw& r_;
  const Around& pt_;
  const std::vector<Run>& runs_;

 public:
  Middles(const Raw& r, const Around& pt, const std::vector<Run>& runs)
      : r_(r), pt_(pt), runs_(runs), ends(runs.size(), 2), ok(runs.size(), 0), box_(runs.size()) {
    for (std::size_t j = 0; j < runs.size(); ++j) ok[j] = candidate(j);
  }

  // A middle found near another run is tried again with longer ends, up to a quarter of the run
  // at either end; one found apart from every run keeps its ends.
  void apartFromTheRest() {
    const std::size_t count = runs_.size();
    std::vector<std::size_t> order(count);
    for (std::size_t j = 0; j < count; ++j) order[j] = j;
    std::sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) { return runs_[p].x0 < runs_[q].x0; });
    std::vector<char> near(count, 0), open(ok);
    for (int round = 0; round < 4; ++round) {
      std::fill(near.begin(), near.end(), 0);
      for (std::size_t j = 0; j < count; ++j)
        if (open[j]) box_[j] = frameBox(j);
      for (std::size_t u = 0; u < count; ++u) {
        const Run& ru = runs_[order[u]];
        for (std::size_t v = u + 1; v < count && runs_[order[v]].x0 <= ru.x1 + 2; ++v) {
          const std::size_t p = order[u], q = order[v];
          if (!(open[p] && !near[p]) && !(open[q] && !near[q])) continue;
          const Run& rv = runs_[q];
          if (rv.y0 > ru.y1 + 2 || ru.y0 > rv.y1 + 2) continue;
          if (open[p] && !near[p] && !apart(p, rv)) near[p] = 1;
          if (open[q] && !near[q] && !apart(q, ru)) near[q] = 1;
        }
      }
      bool again = false;
      for (std::size_t j = 0; j < count; ++j) {
        open[j] = 0;
        if (!near[j]) continue;
        ends[j] = 2 * ends[j] + 2;
        ok[j] = open[j] = round < 3 && 4 * ends[j] <= runs_[j].b - runs_[j].a && candidate(j);
        again = again || ok[j];
      }
      if (!again) break;
    }
  }

  std::vector<int> ends;  // the steps left at either end of each run's middle
  std::vector<char> ok;   // the middle goes as its chord

 private:
  // Each middle's box in its run's frame: along the way (from its run's first point) and across it.
  struct Box {
    std::int64_t lo = 0, hi = 0, plo = 0, phi = 0;
  };

  // Long enough, and started at a point no other raw point shares (the chord is told by it).
  bool candidate(std::size_t j) const {
    const int a = runs_[j].a + ends[j], b = runs_[j].b - ends[j];
    return b - a >= 2 && r_.next[std::size_t(a)] < 0 && r_.first.find(pt_(a)) == a;
  }

  Box frameBox(std::size_t j) const {
    const Run& m = runs_[j];
    const int a = m.a + ends[j], b = m.b - ends[j];
    const IntPoint& base = pt_(m.a);
    Box f;
    f.lo = f.hi = dot(base, pt_(a), m.ux, m.uy);
    f.plo = f.phi = dot(base, pt_(a), -m.uy, m.ux);
    for (int t = a + 1; t <= b; ++t) {
      const std::int64_t u = dot(base, pt_(t), m.ux, m.uy), v = dot(base, pt_(t), -m.uy, m.ux);
      f.lo = std::min(f.lo, u), f.hi = std::max(f.hi, u), f.plo = std::min(f.plo, v), f.phi = std::max(f.phi, v);
    }
    return f;
  }

  // Apart from another run: the other run lies wholly to one side of the middle, across its way
  // or along it.
  bool apart(std::size_t j, const Run& o) const {
    const Run& m = runs_[j];
    const Box& f = box_[j];
    const IntPoint& base = pt_(m.a);
    // First the corners of the other run's box: when the box lies to one side, so do its points.
    const auto corner = [&](bool lowX, bool lowY) { return IntPoint(lowX ? o.x0 : o.x1, lowY ? o.y0 : o.y1); };
    if (dot(base, corner(m.ux > 0, m.uy > 0), m.ux, m.uy) > f.hi ||
        dot(base, corner(m.ux <= 0, m.uy <= 0), m.ux, m.uy) < f.lo ||
        dot(base, corner(m.uy < 0, m.ux > 0), -m.uy, m.ux) > f.phi ||
        dot(base, corner(m.uy >= 0, m.ux <= 0), -m.uy, m.ux) < f.plo)
      return true;
    bool left = true, right = true, before = true, after = true;
    for (int t = o.a; t <= o.b && (left || right || before || after); ++t) {
      const std::int64_t u = dot(base, pt_(t), m.ux, m.uy), v = dot(base, pt_(t), -m.uy, m.ux);
      left = left && v > f.phi;
      right = right && v < f.plo;
      before = before && u < f.lo;
      after = after && u > f.hi;
    }
    return left || right || before || after;
  }

  std::vector<Box> box_;
};

// The chunks: each run's ends on their own, its middle one chunk when it goes as its chord.
Chunks chunksFrom(const std::vector<Run>& runs, const Middles& m) {
  Chunks c;
  for (std::size_t j = 0; j < runs.size(); ++j) {
    c.start.push_back(runs[j].a);
    c.reduced.push_back(0);
    if (!m.ok[j]) continue;
    c.start.push_back(runs[j].a + m.ends[j]);
    c.reduced.push_back(1);
    c.start.push_back(runs[j].b - m.ends[j]);
    c.reduced.push_back(0);
  }
  return c;
}

}  // namespace

Chunks chunksOf(const Raw& r) {
  if (r.size() < 4 * r.params.chordRun) return {};
  const Around pt{r, r.size()};
  const std::vector<Run> runs = runsOf(pt);
  Middles middles(r, pt, runs);
  middles.apartFromTheRest();
  return chunksFrom(runs, middles);
}

void reducedPath(const Raw& r, const Chunks& c, Path& out) {
  out.clear();
  if (c.start.empty()) {
    out = r.path;
    return;
  }
  const int k = int(c.start.size()), n = r.size();
  for (int j = 0; j < k; ++j) {
    const int a = c.start[std::size_t(j)], b = j + 1 < k ? c.start[std::size_t(j + 1)] : n;
    if (c.reduced[std::size_t(j)]) out.push_back(r.at(a));
    else out.insert(out.end(), r.path.begin() + a, r.path.begin() + b);
  }
}

void expanded(const Raw& r, const Chunks& c, const Path& ring, Ring& out) {
  out.pts.clear();
  out.known.clear();
  if (c.start.empty()) {
    out.pts = ring;
    out.known.assign(ring.size(), -1);
    return;
  }
  const int k = int(c.start.size()), n = r.size();
  const auto endOf = [&](int j) { return j + 1 < k ? c.start[std::size_t(j + 1)] : n; };
  const std::size_t m = ring.size();
  for (std::size_t i = 0; i < m; ++i) {
    const IntPoint& p = ring[i];
    const IntPoint& q = ring[(i + 1) % m];
    out.pts.push_back(p);
    out.known.push_back(-1);
    // Along the chord forwards, or backwards.
    if (const int j = chordFrom(r, c, p); j >= 0 && r.at(endOf(j) % n) == q) {
      for (int t = c.start[std::size_t(j)] + 1; t < endOf(j); ++t) {
        out.pts.push_back(r.at(t));
        out.known.push_back(t);
      }
    } else if (const int j2 = chordFrom(r, c, q); j2 >= 0 && r.at(endOf(j2) % n) == p) {
      for (int t = endOf(j2) - 1; t > c.start[std::size_t(j2)]; --t) {
        out.pts.push_back(r.at(t));
        out.known.push_back(t);
      }
    }
  }
}

}  // namespace pitdesign::offset
