#include "pitdesign/offsetbench.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pitdesign/benchoffset.h"
#include "pitdesign/offsetclean.h"
#include "pitdesign/offsetloops.h"
#include "pitdesign/offsetraw.h"
#include "pitdesign/offsettolerances.h"

namespace pitdesign {

namespace {

using namespace offset;

// The sense in which a closed contour turns: 1 counter-clockwise, -1 clockwise.
int turnSense(const float* x, const float* y, int n) {
  double area = 0;
  for (int i = 1; i < n; ++i)
    area += (double(x[i]) - x[1]) * (double(y[i + 1]) - y[1]) - (double(x[i + 1]) - x[1]) * (double(y[i]) - y[1]);
  return area < 0 ? -1 : 1;
}

// Points that rounding to single precision on the map made to coincide (crossing points and
// raw points a fraction of a unit apart, far from the map's origin): a point repeated, or a
// step out and straight back, are taken out. False when too few points are left for a line.
bool dropRoundingFolds(BenchLine& c) {
  const bool closed = c.n() > 1 && c.x[1] == c.x.back() && c.y[1] == c.y.back();
  // In place: the points kept are never more than the points read.
  std::vector<float>& x = c.x;
  std::vector<float>& y = c.y;
  std::size_t k = 1;  // element 0 and the points kept
  const auto same = [&](std::size_t i, float px, float py) { return x[i] == px && y[i] == py; };
  for (std::size_t i = 1; i < c.x.size(); ++i) {
    const float px = x[i], py = y[i];
    if (k > 1 && same(k - 1, px, py)) continue;
    if (k > 2 && same(k - 2, px, py)) {
      --k;
      continue;
    }
    x[k] = px;
    y[k] = py;
    ++k;
  }
  x.resize(k);
  y.resize(k);
  x[0] = y[0] = 0;
  // A fold across the closing point.
  while (closed && x.size() > 4 && x[2] == x[x.size() - 2] && y[2] == y[y.size() - 2]) {
    x.erase(x.begin() + 1);
    y.erase(y.begin() + 1);
    x.back() = x[1];
    y.back() = y[1];
  }
  return closed ? c.n() >= 4 : c.n() >= 2;
}

// An open contour's round ends are half circles of chords, inside the true circles by up to
// 0.12 % of the radius: where the offset of another stretch of the line runs close along an
// end's circle, it can come out between two chords for a unit or two inside the true buffer. A
// part whose every segment's midpoint lies that far inside the circle of an end is such a stretch.
bool withinAnEnd(const CleanLine& line, const BenchSource& s, Frame f) {
  if (line.x.size() < 2) return false;
  const int npt = s.npt;
  for (const int e : {1, npt}) {
    const double ex = double(s.x[std::size_t(e)]) - f.cx, ey = double(s.y[std::size_t(e)]) - f.cy;
    const double radius = std::fabs(double(s.runs[std::size_t(e)]));
    bool inside = true;
    for (std::size_t i = 0; inside && i + 1 < line.x.size(); ++i) {
      const double mx = (line.x[i] + line.x[i + 1]) / 2 - ex, my = (line.y[i] + line.y[i + 1]) / 2 - ey;
      inside = std::sqrt(mx * mx + my * my) < radius * (1 - kInsideEnd);
    }
    if (inside) return true;
  }
  return false;
}

// A part of the new bench line back on the map's reals, and its points before rounding.
struct RoundedPart {
  BenchLine line;
  std::vector<double> ex{0}, ey{0};
  bool closed = false;
};

// The parts of the new bench line: the raw offset w of the source cleaned, each point back on
// the map (a raw point exactly as it was made, so that a road's points are found again). An open
// contour's raw offset is closed round the buffer's far side and round ends, and the parts are
// the stretches of the buffer's boundary along the raw offset.
std::vector<RoundedPart> cleanedParts(const BenchSource& s, int n, Frame f, RawLine& w) {
  const bool closed = s.closed;
  const int lineEnd = closed ? 0 : w.n();
  RawWinding winding = RawWinding::NonZero;
  int sense = 0;
  if (closed) {
    sense = turnSense(s.x.data(), s.y.data(), s.npt);
    winding = sense > 0 ? RawWinding::Positive : RawWinding::Negative;
  } else {
    RawLine far;
    const int npt = s.npt;
    rawOffset(s, n, f, -1, nullptr, far, npt + 2);
    const float lx = s.x[std::size_t(npt)] - f.cx, ly = s.y[std::size_t(npt)] - f.cy;
    const float fx = s.x[1] - f.cx, fy = s.y[1] - f.cy;
    capRound(w, lx, ly, w.x.back(), w.y.back(),
             DirectionAngle(s.x[std::size_t(npt)] - s.x[std::size_t(npt - 1)], s.y[std::size_t(npt)] - s.y[std::size_t(npt - 1)]),
             2 * npt + 5);
    for (int i = far.n(); i >= 1; --i) w.addFrom(far, i);
    capRound(w, fx, fy, far.x[1], far.y[1], DirectionAngle(s.x[1] - s.x[2], s.y[1] - s.y[2]), 2 * npt + 6);
  }
  std::vector<RoundedPart> parts;
  for (const CleanLine& line : CleanOffset(w.x.data(), w.y.data(), w.n(), winding, sense, lineEnd, w.pieces())) {
    if (!closed && withinAnEnd(line, s, f)) continue;
    RoundedPart p;
    p.closed = line.closed;
    BenchLine& c = p.line;
    c.x.reserve(line.x.size() + 1);
    c.y.reserve(line.x.size() + 1);
    for (std::size_t i = 0; i < line.x.size(); ++i) {
      const int raw = line.raw[i];
      p.ex.push_back((raw > 0 ? double(w.x[std::size_t(raw)]) : line.x[i]) + f.cx);
      p.ey.push_back((raw > 0 ? double(w.y[std::size_t(raw)]) : line.y[i]) + f.cy);
      c.x.push_back(raw > 0 ? w.x[std::size_t(raw)] + f.cx : float(p.ex.back()));
      c.y.push_back(raw > 0 ? w.y[std::size_t(raw)] + f.cy : float(p.ey.back()));
    }
    parts.push_back(std::move(p));
  }
  return parts;
}

// The first point of the line that is not a finite number, 0 when every one is.
int firstNonFinite(const float* x, const float* y, int n) {
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return i;
  return 0;
}

}  // namespace

BenchOutcome BenchParts(const BenchSource& source) {
  BenchOutcome out;
  const BenchSource s = withoutShallowConcaves(source);
  const int n = s.closed ? s.npt + 1 : s.npt;
  const bool roads = !s.roadCode.empty();
  // The raw offset of each source, its storage kept from bench to bench.
  static thread_local RawLine w;
  w.clear();
  const Frame f = frameOf(s.x.data(), s.y.data(), s.npt);
  rawOffset(s, n, f, 1, roads ? s.roadCode.data() : nullptr, w);
  if (firstNonFinite(w.x.data(), w.y.data(), w.n()) > 0) {
    out.fault = BenchFault::NoRun;
    return out;
  }
  if (const int k = roads ? roadAcrossBench(w, s.closed) : 0; k > 0) {
    out.fault = BenchFault::RoadAcross;
    out.road = k;
    return out;
  }
  // The roads' points stay where they are when rounding makes a line meet itself or another.
  std::vector<std::pair<float, float>> fixed;
  for (const auto& seg : s.keepSegments) fixed.insert(fixed.end(), {{seg[0], seg[1]}, {seg[2], seg[3]}});
  // A part as written: rounding folds taken out, thinned with the road segments kept through it.
  // False when too few points are left.
  std::vector<std::int8_t> flags;
  const auto thinned = [&](BenchLine& c) {
    flags.assign(std::size_t(c.n()) + 2, 0);
    for (int i = 1; i < c.n(); ++i)
      for (const auto& seg : s.keepSegments)
        if (c.x[std::size_t(i)] == seg[0] && c.y[std::size_t(i)] == seg[1] && c.x[std::size_t(i) + 1] == seg[2] &&
            c.y[std::size_t(i) + 1] == seg[3])
          flags[std::size_t(i)] = 1;
    int kept = 0;
    ThinPolyline(c.x.data(), c.y.data(), c.n(), s.roadCount > 0 ? flags.data() : nullptr, s.roadCount, c.x.data(),
                 c.y.data(), kept);
    c.x.resize(std::size_t(kept) + 1);
    c.y.resize(std::size_t(kept) + 1);
    return dropRoundingFolds(c);
  };
  for (RoundedPart& part : cleanedParts(s, n, f, w)) {
    BenchLine c = part.line;
    if (!dropRoundingFolds(c)) continue;
    ++out.cleaned;
    if (c.n() > kMaxPolylinePoints) {
      out.fault = BenchFault::TooLong;
      return out;
    }
    if (!thinned(c)) continue;
    const bool closed = c.x[1] == c.x.back() && c.y[1] == c.y.back();
    std::vector<SplitLine> lobes;
    if (!IsSimpleLine(c.x, c.y, closed)) {
      // Rounding to the map's reals far from its origin made the line meet itself. Where it laid
      // stretches a hair apart onto each other (the sides of a neck), they are rounded the other
      // way; the loops left are taken out, and a lobe left hanging at a point is a part of its own.
      BenchLine r = part.line;
      RoundApart(r.x, r.y, part.closed, part.ex, part.ey, fixed);
      if (dropRoundingFolds(r) && thinned(r)) c = std::move(r);
      if (!TakeOutLoops(c.x, c.y, closed, &lobes)) continue;
    }
    out.parts.push_back(std::move(c));
    for (SplitLine& l : lobes) {
      BenchLine lobe;
      lobe.x = std::move(l.x);
      lobe.y = std::move(l.y);
      out.parts.push_back(std::move(lobe));
    }
  }
  // Parts a hair apart can meet once rounded to the map's reals: a point where they meet is
  // moved by a step of the reals (the roads' points stay where they are).
  if (out.parts.size() > 1) {
    std::vector<PartPoints> lines;
    for (BenchLine& c : out.parts) lines.push_back({&c.x, &c.y, c.x[1] == c.x.back() && c.y[1] == c.y.back()});
    SeparateParts(lines, fixed);
  }
  return out;
}

}  // namespace pitdesign
