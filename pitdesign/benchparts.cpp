#include "pitdesign/benchparts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "pitdesign/benchcheck.h"
#include "pitdesign/offsetclean.h"
#include "pitdesign/offsetloops.h"
#include "pitdesign/offsetraw.h"
#include "pitdesign/offsetroads.h"
#include "pitdesign/offsetscratch.h"
#include "pitdesign/offsettolerances.h"
#include "pitdesign/vertexgeometry.h"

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

// The sense of the closed source's contour: as digitized, where the source is thinned from it.
int turnSense(const BenchSource& s) { return s.sense != 0 ? s.sense : turnSense(s.x.data(), s.y.data(), s.npt); }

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
bool withinAnEnd(const CleanLine& line, const BenchSource& s, Frame f, double insideEnd) {
  if (line.x.size() < 2) return false;
  const int npt = s.npt;
  for (const int e : {1, npt}) {
    const double ex = double(s.x[std::size_t(e)]) - f.cx, ey = double(s.y[std::size_t(e)]) - f.cy;
    const double radius = std::fabs(double(s.runs[std::size_t(e)]));
    bool inside = true;
    for (std::size_t i = 0; inside && i + 1 < line.x.size(); ++i) {
      const double mx = (line.x[i] + line.x[i + 1]) / 2 - ex, my = (line.y[i] + line.y[i + 1]) / 2 - ey;
      inside = std::sqrt(mx * mx + my * my) < radius * (1 - insideEnd);
    }
    if (inside) return true;
  }
  return false;
}

// An open part of a bench that lies within the thinning's band of its first point: a scrap of the
// raw offset left where two stretches of it meet (at the tip of a hairpin narrower than the
// band), not a bench line; its own offset would come back as a scrap one run on, bench after
// bench.
bool withinThinBand(const BenchLine& c) {
  for (int i = 2; i <= c.n(); ++i)
    if (std::hypot(double(c.x[std::size_t(i)]) - c.x[1], double(c.y[std::size_t(i)]) - c.y[1]) > kThinBand) return false;
  return true;
}

// A part of the new bench line back on the map's reals, and its points before rounding.
struct RoundedPart {
  BenchLine line;
  std::vector<double> ex{0}, ey{0};
  bool closed = false;
  bool chordsDecide = false;  // CleanLine's
};

// Every point of the part before rounding within the thinning's band of its first.
bool exactWithinThinBand(const RoundedPart& p) {
  for (std::size_t i = 2; i < p.ex.size(); ++i)
    if (std::hypot(p.ex[i] - p.ex[1], p.ey[i] - p.ey[1]) > kThinBand) return false;
  return true;
}

// Which winding numbers of a source's raw offset make its bench: those of its sense round a
// closed contour, any but zero round the closed buffer of an open one.
RawWinding windingOf(const BenchSource& s) {
  if (!s.closed) return RawWinding::NonZero;
  return turnSense(s) > 0 ? RawWinding::Positive : RawWinding::Negative;
}

// An open contour's raw offset closed round the buffer's round ends and far side.
void closeRoundOpen(const BenchSource& s, const BenchParameters& params, int n, Frame f, RawLine& w) {
  RawLine far;
  const int npt = s.npt;
  rawOffset(s, params, n, f, -1, nullptr, far, npt + 2);
  const float lx = s.x[std::size_t(npt)] - f.cx, ly = s.y[std::size_t(npt)] - f.cy;
  const float fx = s.x[1] - f.cx, fy = s.y[1] - f.cy;
  capRound(w, lx, ly, w.x.back(), w.y.back(),
           DirectionAngle(s.x[std::size_t(npt)] - s.x[std::size_t(npt - 1)], s.y[std::size_t(npt)] - s.y[std::size_t(npt - 1)]),
           2 * npt + 5, params.capSteps);
  for (int i = far.n(); i >= 1; --i) w.addFrom(far, i);
  capRound(w, fx, fy, far.x[1], far.y[1], DirectionAngle(s.x[1] - s.x[2], s.y[1] - s.y[2]), 2 * npt + 6,
           params.capSteps);
}

// The parts of the new bench line: the raw offset w of the source cleaned, each point back on
// the map (a raw point exactly as it was made, so that a road's points are found again). An open
// contour's raw offset is closed round the buffer's far side and round ends, and the parts are
// the stretches of the buffer's boundary along the raw offset.
std::vector<RoundedPart> cleanedParts(const BenchSource& s, const BenchParameters& params, int n, Frame f, RawLine& w,
                                      bool chords) {
  const bool closed = s.closed;
  const int lineEnd = closed ? 0 : w.n();
  const RawWinding winding = windingOf(s);
  const int sense = closed ? turnSense(s) : 0;
  if (!closed) closeRoundOpen(s, params, n, f, w);
  std::vector<RoundedPart> parts;
  for (const CleanLine& line :
       CleanOffset(w.x.data(), w.y.data(), w.n(), winding, sense, lineEnd, w.pieces(), chords, params)) {
    if (!closed && withinAnEnd(line, s, f, params.insideEnd)) continue;
    RoundedPart p;
    p.closed = line.closed;
    p.chordsDecide = line.chordsDecide;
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

namespace {

// A written part's sense against its depth: a closed part of a closed contour's bench turns as
// the contour does, a hole in it (inside one other part, or three) the other way. A crumb that
// rounding to the map's reals turned over (a part a step or two across, far from the origin)
// bounds nothing of the true offset: grown as a bench of its own it would grow where the bench
// shrinks, below the pit bottom.
void dropTurnedParts(const BenchSource& s, std::vector<BenchLine>& parts) {
  if (!s.closed) return;
  const int sense = turnSense(s);
  const auto closed = [](const BenchLine& c) { return c.x[1] == c.x.back() && c.y[1] == c.y.back(); };
  const auto inside = [](const BenchLine& ring, float px, float py) {
    bool in = false;
    for (std::size_t i = 1; i + 1 < ring.x.size(); ++i) {
      const double ax = ring.x[i], ay = ring.y[i], bx = ring.x[i + 1], by = ring.y[i + 1];
      if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) in = !in;
    }
    return in;
  };
  std::vector<char> turned(parts.size(), 0);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (!closed(parts[p])) continue;
    int depth = 0;
    for (std::size_t q = 0; q < parts.size(); ++q)
      if (q != p && closed(parts[q]) && inside(parts[q], parts[p].x[1], parts[p].y[1])) ++depth;
    turned[p] = turnSense(parts[p].x.data(), parts[p].y.data(), parts[p].n()) != (depth % 2 == 0 ? sense : -sense);
  }
  std::size_t k = 0;
  for (std::size_t p = 0; p < parts.size(); ++p)
    if (!turned[p]) {
      if (k != p) parts[k] = std::move(parts[p]);
      ++k;
    }
  parts.resize(k);
}

// A point inside the closed ring (points 1 .. n, the last repeating the first): the middle of the
// widest stretch inside it along the line across its middle height. False for a ring of no
// height.
bool insidePoint(const std::vector<double>& x, const std::vector<double>& y, double& px, double& py) {
  const auto [lo, hi] = std::minmax_element(y.begin() + 1, y.end());
  py = (*lo + *hi) / 2;
  std::vector<double> at;
  for (std::size_t i = 1; i + 1 < x.size(); ++i)
    if ((y[i] > py) != (y[i + 1] > py)) at.push_back(x[i] + (py - y[i]) * (x[i + 1] - x[i]) / (y[i + 1] - y[i]));
  std::sort(at.begin(), at.end());
  double widest = -1;
  for (std::size_t k = 0; k + 1 < at.size(); k += 2)
    if (at[k + 1] - at[k] > widest) widest = at[k + 1] - at[k], px = (at[k] + at[k + 1]) / 2;
  return widest > 0;
}

// A part of the cleaning that bounds no bench: where three of the raw offset's corner arcs nearly
// meet (a point of the inside of a spiral as far as the run from three stretches of it), the
// chords that stand for them leave a gap a few hundredths deep that none of them covers. Grown,
// the gap comes out as a hole; shrunk, as a crumb of a part. Its inside lies nearer the contour
// than the run, where the true bench lies farther everywhere: a hole of a grown bench, a part of
// a shrunk one, is such a gap when a point inside it does. (Not where a road's ramp lies on the
// contour, nor where the runs go to both sides.)
bool isChordGap(const BenchSource& s, const RoundedPart& part) {
  if (!s.closed || !part.closed || !s.roadCode.empty() || part.ex.size() < 5) return false;
  double least = HUGE_VAL;
  int side = 0;
  for (int i = 1; i <= s.npt; ++i) {
    const float run = s.runs[std::size_t(i)];
    const int si = run > 0 ? 1 : run < 0 ? -1 : 0;
    if (si == 0 || (side != 0 && si != side)) return false;
    side = si;
    least = std::min(least, double(std::fabs(run)));
  }
  const int sense = turnSense(s);
  double a = 0;
  for (std::size_t i = 1; i + 1 < part.ex.size(); ++i)
    a += (part.ex[i] - part.ex[1]) * (part.ey[i + 1] - part.ey[1]) - (part.ex[i + 1] - part.ex[1]) * (part.ey[i] - part.ey[1]);
  const bool grow = sense * side < 0;  // the left of a counter-clockwise contour is its inside
  const bool withContour = (a < 0 ? -1 : 1) == sense;
  if (grow == withContour) return false;  // the grown bench's outline, or a hole of a shrunk one
  double px = 0, py = 0;
  if (!insidePoint(part.ex, part.ey, px, py)) return false;
  for (int i = 1; i < s.npt; ++i) {
    const double ax = s.x[std::size_t(i)], ay = s.y[std::size_t(i)];
    const double dx = s.x[std::size_t(i) + 1] - ax, dy = s.y[std::size_t(i) + 1] - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    if (std::hypot(px - ax - t * dx, py - ay - t * dy) < least) return true;
  }
  return false;
}

// Whether the line holds the segment (x1, y1, x2, y2) as two points one after the other, either
// way round.
bool holdsSegment(const BenchLine& l, const std::array<float, 4>& g) {
  for (std::size_t i = 1; i + 1 < l.x.size(); ++i)
    if ((l.x[i] == g[0] && l.y[i] == g[1] && l.x[i + 1] == g[2] && l.y[i + 1] == g[3]) ||
        (l.x[i] == g[2] && l.y[i] == g[3] && l.x[i + 1] == g[0] && l.y[i + 1] == g[1]))
      return true;
  return false;
}

// A ramp's section of the bench lies on one part, with the road segment it ends in (the one the
// next bench goes on from). Where the ramp's walk crosses itself the cleaning may cut the section
// apart: a part that holds points of the ramp but not its road segment is a loop of the walk cut
// off from the road, no bench line (its points lie anywhere up the face), and is dropped; a road
// segment cut in two is a ramp that crosses the bench line. Returns that road, 0 when none is.
int cutRamps(const BenchSource& s, std::vector<BenchLine>& parts) {
  std::vector<char> drop(parts.size(), 0);
  for (int k = 1; k <= kMaxRoads; ++k) {
    std::vector<std::pair<float, float>> points = s.roadPoints[std::size_t(k)];
    if (points.empty()) continue;
    std::sort(points.begin(), points.end());
    const auto onRamp = [&](float x, float y) { return std::binary_search(points.begin(), points.end(), std::pair{x, y}); };
    const std::array<float, 4>* segment = nullptr;
    for (const auto& g : s.keepSegments)
      if (onRamp(g[0], g[1]) && onRamp(g[2], g[3])) segment = &g;
    if (!segment) continue;  // the road ends on this bench
    bool held = false;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      if (holdsSegment(parts[p], *segment)) {
        held = true;
        continue;
      }
      for (std::size_t i = 1; i < parts[p].x.size() && !drop[p]; ++i) drop[p] = onRamp(parts[p].x[i], parts[p].y[i]);
    }
    if (!held) return k;
  }
  std::size_t k = 0;
  for (std::size_t p = 0; p < parts.size(); ++p)
    if (!drop[p]) {
      if (k != p) parts[k] = std::move(parts[p]);
      ++k;
    }
  parts.resize(k);
  return 0;
}

// A loop of an open contour's bench narrower on the whole than the reals' spacing where it lies
// (twice its area over its length): cut off where the offset's arms cross, the arms of a hairpin
// that the reals cannot hold apart (its source's points rounded to them far from the map's
// origin). Written, it would be carried on as a closed contour of its own and grow as one.
bool isHairpinScrap(const BenchSource& s, const BenchLine& c) {
  if (s.closed || c.n() < 3 || c.x[1] != c.x.back() || c.y[1] != c.y.back()) return false;
  double area = 0, length = 0;
  float far = 0;
  for (int i = 1; i < c.n(); ++i) {
    const std::size_t k = std::size_t(i);
    area += (double(c.x[k]) - c.x[1]) * (double(c.y[k + 1]) - c.y[1]) - (double(c.x[k + 1]) - c.x[1]) * (double(c.y[k]) - c.y[1]);
    length += std::hypot(double(c.x[k + 1]) - c.x[k], double(c.y[k + 1]) - c.y[k]);
    far = std::max({far, std::fabs(c.x[k]), std::fabs(c.y[k])});
  }
  return std::fabs(area) < length * realStep(far);
}

// The parts of a bench line as written: each back on the map's reals, rounding folds taken out,
// thinned with the road segments kept through it, scraps of an open one within the thinning's
// band dropped, the loops rounding made taken out (a lobe left hanging at a point a part of its
// own), crumbs turned over and loops of a ramp's walk cut off from its road dropped, and parts
// that rounding made meet stepped apart.
BenchOutcome writtenParts(const BenchSource& s, std::vector<RoundedPart> cleaned) {
  BenchOutcome out;
  // The roads' points stay where they are when rounding makes a line meet itself or another.
  std::vector<std::pair<float, float>> fixed;
  for (const auto& seg : s.keepSegments) fixed.insert(fixed.end(), {{seg[0], seg[1]}, {seg[2], seg[3]}});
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
  for (RoundedPart& part : cleaned) {
    out.chordsDecide = out.chordsDecide || part.chordsDecide;
    if (isChordGap(s, part)) continue;
    // The arms of an open bench's hairpin nearer each other than the reals' spacing are rounded
    // off each other, each to its own side.
    if (!part.closed) RoundOffNearStretches(part.line.x, part.line.y, false, part.ex, part.ey, fixed);
    BenchLine c = part.line;
    if (!dropRoundingFolds(c)) continue;
    ++out.cleaned;
    if (c.n() > kMaxPolylinePoints) {
      out.fault = BenchFault::TooLong;
      return out;
    }
    if (!thinned(c)) continue;
    const bool closed = c.x[1] == c.x.back() && c.y[1] == c.y.back();
    // A scrap of an open bench within the band before rounding too: rounding far from the map's
    // origin can stretch it past the band.
    if (!closed && (withinThinBand(c) || exactWithinThinBand(part))) continue;
    std::vector<SplitLine> lobes;
    c.simple = IsSimpleLine(c.x, c.y, closed);
    // The arms of an open bench's hairpin nearer each other than the thinning's band: thinned,
    // a chord of one arm can cut across the other; unthinned they stay apart.
    if (!c.simple && !part.closed) {
      BenchLine whole = part.line;
      if (dropRoundingFolds(whole) && IsSimpleLine(whole.x, whole.y, false)) {
        c = std::move(whole);
        c.simple = true;
      }
    }
    if (!c.simple) {
      // Rounding to the map's reals far from its origin made the line meet itself. Where it laid
      // stretches a hair apart onto each other (the sides of a neck), they are rounded the other
      // way; the loops left are taken out, and a lobe left hanging at a point is a part of its own.
      // A point rounded onto the one before it (raw points a hair apart) is one point here: the
      // rounding sets apart no touch at a point repeated, and a wedge's tip would be cut off.
      BenchLine r = part.line;
      std::vector<double> ex = part.ex, ey = part.ey;
      std::size_t k = 1;
      for (std::size_t i = 1; i < r.x.size(); ++i) {
        if (k > 1 && r.x[i] == r.x[k - 1] && r.y[i] == r.y[k - 1]) continue;
        r.x[k] = r.x[i], r.y[k] = r.y[i], ex[k] = ex[i], ey[k] = ey[i];
        ++k;
      }
      r.x.resize(k), r.y.resize(k), ex.resize(k), ey.resize(k);
      RoundApart(r.x, r.y, part.closed, ex, ey, fixed);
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
  dropTurnedParts(s, out.parts);
  std::erase_if(out.parts, [&](const BenchLine& c) { return isHairpinScrap(s, c); });
  if (!s.roadCode.empty()) {
    if (const int k = cutRamps(s, out.parts); k > 0) {
      out.parts.clear();
      out.fault = BenchFault::RoadAcross;
      out.road = k;
      return out;
    }
  }
  // Parts a hair apart can meet once rounded to the map's reals: a point where they meet is
  // moved by a step of the reals (the roads' points stay where they are).
  if (out.parts.size() > 1) {
    std::vector<PartPoints> lines;
    for (BenchLine& c : out.parts) {
      lines.push_back({&c.x, &c.y, c.x[1] == c.x.back() && c.y[1] == c.y.back()});
      c.simple = false;  // its points may move
    }
    SeparateParts(lines, fixed);
  }
  return out;
}

// The first road whose ramp does not fit the bench, 0 when every one does: where a road's
// section of the raw offset w crosses the rest of it, the section is judged against the bench
// line it meets, the ordinary offset of the source (as if no road lay on it), within the check's
// tolerance of a bench (offsettolerances.h). A notch the bench fills crosses a ramp's raw section
// without meeting its ramp.
int roadNotFitting(const BenchSource& s, const BenchParameters& params, int n, Frame f, const RawLine& w) {
  const bool across = roadAcrossBench(w, s.closed) > 0;
  RawLine ordinary;
  rawOffset(s, params, n, f, 1, nullptr, ordinary);
  if (!s.closed) closeRoundOpen(s, params, n, f, ordinary);
  OrdinaryBench bench{&ordinary, windingOf(s), false};
  // The left of a counter-clockwise contour is its inside: a positive run there shrinks it.
  if (s.closed) bench.rampsInside = turnSense(s) * s.runs[1] > 0;
  float far = 0, most = 0;
  for (int i = 1; i <= s.npt; ++i) {
    far = std::max({far, std::fabs(s.x[std::size_t(i)]), std::fabs(s.y[std::size_t(i)])});
    most = std::max(most, std::fabs(s.runs[std::size_t(i)]));
  }
  const double tolerance = params.checkShare * most + params.checkSteps * realStep(far + 2 * most + 1);
  for (int k = 1; k <= kMaxRoads; ++k) {
    std::vector<std::pair<float, float>> points = s.roadPoints[std::size_t(k)];
    if (points.empty()) continue;
    std::sort(points.begin(), points.end());
    const auto onRamp = [&](float x, float y) { return std::binary_search(points.begin(), points.end(), std::pair{x, y}); };
    for (const auto& g : s.keepSegments) {
      if (!onRamp(g[0], g[1]) || !onRamp(g[2], g[3])) continue;
      const std::array<float, 4> segment{g[0] - f.cx, g[1] - f.cy, g[2] - f.cx, g[3] - f.cy};
      if (!RoadSectionFits(w, k, bench, segment, across, tolerance, params)) return k;
    }
  }
  return 0;
}

// The raw offset of the source about its frame, or the fault that stops the bench there.
BenchFault rawOf(const BenchSource& s, const BenchParameters& params, int n, Frame f, RawLine& w, int& road) {
  w.clear();
  const bool roads = !s.roadCode.empty();
  rawOffset(s, params, n, f, 1, roads ? s.roadCode.data() : nullptr, w);
  if (firstNonFinite(w.x.data(), w.y.data(), w.n()) > 0) return BenchFault::NoRun;
  if (const int k = roads ? roadNotFitting(s, params, n, f, w) : 0; k > 0) {
    road = k;
    return BenchFault::RoadAcross;
  }
  return BenchFault::None;
}

// The same run at every point of the source.
bool oneRun(const BenchSource& s) {
  for (int i = 2; i <= s.npt; ++i)
    if (s.runs[std::size_t(i)] != s.runs[1]) return false;
  return s.runs[1] != 0;
}

// The slope gives no run at any point of the source (a slope template of zeros there).
bool noRun(const BenchSource& s) {
  for (int i = 1; i <= s.npt; ++i)
    if (s.runs[std::size_t(i)] != 0) return false;
  return true;
}

// Where the slope gives no run, the bench is the contour itself, closed or open, as its raw
// offset is (a road's points in its place): one part. An open one bounds no area, so no cleaning
// could find it.
std::vector<RoundedPart> rawAsPart(const RawLine& w, Frame f, bool closed) {
  RoundedPart p;
  const int n = w.n();
  p.closed = closed && n > 0;
  for (int k = 1; k <= n + (p.closed ? 1 : 0); ++k) {
    const std::size_t i = std::size_t(k > n ? 1 : k);  // a closed line ends where it starts
    p.ex.push_back(double(w.x[i]) + f.cx);
    p.ey.push_back(double(w.y[i]) + f.cy);
    p.line.x.push_back(w.x[i] + f.cx);
    p.line.y.push_back(w.y[i] + f.cy);
  }
  return {p};
}

// The offset of a closed contour with one run and no road by Clipper's own buffer, worked in
// double precision on integer points about the frame's origin: round corners within
// plainArcShare of the run, every point of the contour seen; opened or not (below).
std::vector<RoundedPart> bufferParts(const BenchSource& s, const BenchParameters& params, Frame f, bool opened) {
  const int sense = turnSense(s);
  const double run = s.runs[1], D = std::fabs(run);
  const PointBox b = BoxOf(s.x.data(), s.y.data(), s.npt);
  const double reach = std::max({std::fabs(b.x0 - f.cx), std::fabs(b.x1 - f.cx), std::fabs(b.y0 - f.cy),
                                 std::fabs(b.y1 - f.cy)}) + 2 * D + 1;
  const double scale = params.intRange / reach;
  ClipperLib::Path ring;
  for (int i = 1; i < s.npt; ++i)
    ring.emplace_back(ClipperLib::cInt(std::llround((double(s.x[std::size_t(i)]) - f.cx) * scale)),
                      ClipperLib::cInt(std::llround((double(s.y[std::size_t(i)]) - f.cy) * scale)));
  // The left of a counter-clockwise contour is its inside: a positive run there shrinks it.
  const bool grow = sense * run < 0;
  ClipperLib::Paths rings{ring};
  // The region, then opened by a few steps of the reals: a tail of it narrower than that would be
  // laid onto one line once rounded to them, and thinned into a chord across the gap it leaves.
  const double far = std::max({std::fabs(b.x0), std::fabs(b.x1), std::fabs(b.y0), std::fabs(b.y1)});
  const double open = opened ? params.plainOpenSteps * realStep(float(far + D)) : 0;
  for (const double delta : {(grow ? 1 : -1) * D, -open, open}) {
    if (delta == 0) continue;
    ClipperLib::ClipperOffset buffer(2.0, params.plainArcShare * std::fabs(delta) * scale);
    buffer.AddPaths(rings, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    buffer.Execute(rings, delta * scale);
  }
  std::vector<RoundedPart> parts;
  for (ClipperLib::Path& r : rings) {
    // Clipper turns outer rings counter-clockwise and holes clockwise.
    if (sense < 0) std::reverse(r.begin(), r.end());
    RoundedPart p;
    p.closed = true;
    for (std::size_t i = 0; i <= r.size(); ++i) {
      const ClipperLib::IntPoint& q = r[i % r.size()];
      p.ex.push_back(double(q.X) / scale + f.cx);
      p.ey.push_back(double(q.Y) / scale + f.cy);
      p.line.x.push_back(float(p.ex.back()));
      p.line.y.push_back(float(p.ey.back()));
    }
    parts.push_back(std::move(p));
  }
  return parts;
}

}  // namespace

BenchOutcome FastBenchParts(const BenchSource& source, const BenchParameters& params) {
  const BenchSource s = withoutShallowConcaves(source, params);
  const int n = s.closed ? s.npt + 1 : s.npt;
  // The raw offset of each source, in this thread's storage.
  RawLine& w = OffsetScratch::mine().raw;
  const Frame f = frameOf(s.x.data(), s.y.data(), s.npt);
  BenchOutcome out;
  if (out.fault = rawOf(s, params, n, f, w, out.road); out.fault != BenchFault::None) return out;
  return writtenParts(s, noRun(s) ? rawAsPart(w, f, s.closed) : cleanedParts(s, params, n, f, w, true));
}

BenchOutcome PlainBenchParts(const BenchSource& s, const BenchParameters& params) {
  const int n = s.closed ? s.npt + 1 : s.npt;
  RawLine w;
  const Frame f = frameOf(s.x.data(), s.y.data(), s.npt);
  BenchOutcome out;
  if (out.fault = rawOf(s, params, n, f, w, out.road); out.fault != BenchFault::None) return out;
  if (s.closed && s.roadCode.empty() && oneRun(s)) return writtenParts(s, bufferParts(s, params, f, true));
  return writtenParts(s, noRun(s) ? rawAsPart(w, f, s.closed) : cleanedParts(s, params, n, f, w, false));
}

BenchOutcome CheckedBenchParts(const BenchSource& source, BenchPath fast, BenchPath plain,
                               const BenchParameters& params) {
  // What the check needs of the source is made ready on a second thread while the fast path
  // offsets it.
  OffsetScratch& scratch = OffsetScratch::mine();
  BenchChecker& checker = scratch.checker;  // this thread's, prepared on the other
  BenchOutcome out;
  {
    HelperThread& helper = scratch.helper;
    helper.start([&checker, &source, &params] { checker.prepare(source, params); });
    const HelperJob waited{helper};
    out = fast(source, params);
  }
  if (out.fault != BenchFault::None) return out;
  if (checker.check(out.parts).ok()) {
    // Where arc chords decide a shallow meeting of the fast path's line, Clipper's buffer of a
    // closed contour with one run and no road holds the circles ten times closer. It is not
    // opened: the meeting leaves sharp tips, which an opening would cut short.
    if (!out.chordsDecide || !source.closed || !source.roadCode.empty() || !oneRun(source)) return out;
    const Frame f = frameOf(source.x.data(), source.y.data(), source.npt);
    BenchOutcome fine = writtenParts(source, bufferParts(source, params, f, false));
    return fine.fault == BenchFault::None && checker.check(fine.parts).ok() ? fine : out;
  }
  out = plain(source, params);
  if (out.fault != BenchFault::None) return out;
  if (const BenchCheck again = checker.check(out.parts); !again.ok()) {
    out.parts.clear();
    out.fault = BenchFault::CheckFailed;
    out.why = again.why;
  }
  return out;
}

BenchOutcome BenchParts(const BenchSource& source, const BenchParameters& params) {
  return CheckedBenchParts(source, FastBenchParts, PlainBenchParts, params);
}

}  // namespace pitdesign
