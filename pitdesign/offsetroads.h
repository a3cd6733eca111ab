// Whether a road's ramp fits the bench: its section of the raw offset judged against the bench
// line it would meet, the ordinary offset of the same source (as if no road lay on it).
#pragma once
#include <array>

#include "pitdesign/offsetraw.h"

namespace pitdesign::offset {

// The bench as if no road lay on the source: the region the ordinary raw offset (points 1 .. n,
// one closed path: an open contour's closed round its far side and ends) winds round, by
// `winding`, and which side of its line a ramp goes to: beyond it where the bench grows (and
// round an open contour), into it where the bench shrinks.
struct OrdinaryBench {
  const RawLine* raw = nullptr;
  RawWinding winding = RawWinding::NonZero;
  bool rampsInside = false;
};

// Whether road k's ramp lies on the ramp's side of the ordinary bench line, within `tolerance`
// of the line either side counting: the road segment it ends in (x1, y1, x2, y2 about the
// frame's origin, the road of the next bench) wholly; and with wholeSection (where the section
// crosses the rest of the raw offset) road k's section of the raw offset w, the points that come
// from road k, on the other side only in stretches from its first or its last point (its base in
// a notch that the bench fills, or within the rounding of the line). A ramp that crosses the
// bench line anywhere else would cut through the face of another stretch of the bench.
bool RoadSectionFits(const RawLine& w, int k, const OrdinaryBench& bench, const std::array<float, 4>& roadSegment,
                     bool wholeSection, double tolerance, const BenchParameters& params);

}  // namespace pitdesign::offset
