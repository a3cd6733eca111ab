#include "pitdesign/offsetroads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <polyclipping/clipper.hpp>

namespace pitdesign::offset {

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Whether two integer points are the same up to the rounding of a crossing Clipper makes.
bool samePoint(const IntPoint& a, const IntPoint& b) { return std::llabs(a.X - b.X) <= 2 && std::llabs(a.Y - b.Y) <= 2; }

// The stretches of the open path that lie on the other side of the bench line from the ramp's:
// beyond the line moved by the tolerance towards that side.
Paths otherSide(const Path& open, const Paths& beyond, bool rampsInside) {
  ClipperLib::Clipper clipper;
  clipper.AddPath(open, ClipperLib::ptSubject, false);
  clipper.AddPaths(beyond, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(rampsInside ? ClipperLib::ctDifference : ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                  ClipperLib::pftNonZero);
  Paths pieces;
  ClipperLib::OpenPathsFromPolyTree(tree, pieces);
  return pieces;
}

}  // namespace

bool RoadSectionFits(const RawLine& w, int k, const OrdinaryBench& bench, const std::array<float, 4>& roadSegment,
                     bool wholeSection, double tolerance, const BenchParameters& params) {
  const RawLine& o = *bench.raw;
  const int n = w.n();
  // Road k's stretch of the raw line, from its first point (round the closing point where it
  // runs over it).
  int first = 0;
  for (int i = 1; i <= n && first == 0; ++i) {
    const int before = i == 1 ? n : i - 1;
    if (w.road[std::size_t(i)] == k && w.road[std::size_t(before)] != k) first = i;
  }
  if (first == 0 || o.n() < 3) return true;
  // Integer points about the frame's origin, both lines within the range.
  double reach = 1;
  for (const RawLine* l : {&w, &o})
    for (int i = 1; i <= l->n(); ++i)
      reach = std::max({reach, std::fabs(double(l->x[std::size_t(i)])), std::fabs(double(l->y[std::size_t(i)]))});
  const double scale = params.intRange / (reach + tolerance + 1);
  const auto at = [&](double x, double y) {
    return IntPoint(ClipperLib::cInt(std::llround(x * scale)), ClipperLib::cInt(std::llround(y * scale)));
  };
  Path ring;
  for (int i = 1; i <= o.n(); ++i) ring.push_back(at(o.x[std::size_t(i)], o.y[std::size_t(i)]));
  const ClipperLib::PolyFillType fill = bench.winding == RawWinding::Positive   ? ClipperLib::pftPositive
                                        : bench.winding == RawWinding::Negative ? ClipperLib::pftNegative
                                                                                : ClipperLib::pftNonZero;
  Paths region;
  {
    ClipperLib::Clipper clipper;
    clipper.AddPath(ring, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, region, fill, fill);
  }
  // The line moved by the tolerance to the other side: out of the bench where the ramps go into
  // it, into it where they go out.
  Paths beyond;
  {
    ClipperLib::ClipperOffset moved(2.0, 0.25 * tolerance * scale);
    moved.AddPaths(region, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    moved.Execute(beyond, (bench.rampsInside ? 1 : -1) * tolerance * scale);
  }
  Path section;
  for (int j = 0; j < n; ++j) {
    const std::size_t i = std::size_t((first - 1 + j) % n + 1);
    if (w.road[i] != k) break;
    section.push_back(at(w.x[i], w.y[i]));
  }
  // On the other side only where the section starts or ends.
  for (const Path& piece : wholeSection && section.size() >= 2 ? otherSide(section, beyond, bench.rampsInside) : Paths{}) {
    if (piece.size() < 2) continue;
    bool atEnd = false;
    for (const IntPoint& e : {section.front(), section.back()})
      atEnd = atEnd || samePoint(piece.front(), e) || samePoint(piece.back(), e);
    if (!atEnd) return false;
  }
  // The road the next bench goes on from lies wholly on the ramp's side.
  const Path road{at(roadSegment[0], roadSegment[1]), at(roadSegment[2], roadSegment[3])};
  for (const Path& piece : otherSide(road, beyond, bench.rampsInside))
    if (piece.size() >= 2 && !samePoint(piece.front(), piece.back())) return false;
  return true;
}

}  // namespace pitdesign::offset
