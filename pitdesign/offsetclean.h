// The bench line in a raw offset. Offsetting a contour piece by piece (offset points, corner
// arcs, mitre points, corners joined through their vertex) gives a raw line that loops over
// itself wherever the run is wider than the room the contour leaves: round a narrow notch, past
// a short segment, across a neck. The region the raw line winds round, in the contour's own
// sense, is the bench; its boundary is the new bench line: one part, several parts where the
// bench splits, or none once there is no room left. The region is found by a polygon union
// (Clipper) on integer coordinates taken about the raw line's own centre, so that its detail
// does not depend on where on the map the contour lies.
//
// Raw lines are coordinate arrays with points 1 .. n, as in vertexgeometry.h.
#pragma once
#include <vector>

#include "pitdesign/offsettolerances.h"

namespace pitdesign {

// Which winding numbers make the region: above zero (a counter-clockwise contour), below zero
// (a clockwise one), or any but zero (the buffer round an open contour).
enum class RawWinding { Positive, Negative, NonZero };

// One part of a cleaned bench line. Each point is a point of the raw line, taken as it is (raw
// its number there), or a point where two stretches of the raw line cross (raw 0).
struct CleanLine {
  std::vector<double> x, y;  // from 0
  std::vector<int> raw;
  bool closed = false;        // the last point repeats the first
  bool chordsDecide = false;  // arc chords, not their circles, decide where two stretches meet
};

// What the raw line's points are, for the points where two of its stretches cross. For each raw
// point (1 .. n): the corner arc it lies on (0 none, one number for all the points of one arc)
// and that arc's centre; and whether it is the vertex of a concave corner joined through it,
// with that corner's mitre point. A crossing of two arc chords (or of a chord and a straight
// stretch) is put on the arcs' circles, which the chords cut a little inside; the crossing of
// the two offset segments of a corner joined through its vertex is that corner's mitre point,
// taken as it is.
struct RawPieces {
  const int* arc = nullptr;
  const float* arcX = nullptr;
  const float* arcY = nullptr;
  const unsigned char* joined = nullptr;
  const float* mitreX = nullptr;
  const float* mitreY = nullptr;
};

// x, y: the raw line as one closed path, points 1 .. n (the last need not repeat the first).
// lineEnd 0: the raw offset of a closed contour; every boundary ring of the region is a part,
// turned as the contour turns (sense > 0 counter-clockwise, < 0 clockwise) and started at its
// earliest raw point. lineEnd > 0: raw points 1 .. lineEnd are the offset of an open contour,
// and the rest of the path closes it round the contour's other side; a part is each stretch of
// the region's boundary along the raw segments between points 1 .. lineEnd, in raw order.
// Parts thinner than a millionth of the raw line's extent (slivers that rounding leaves where
// two stretches meet exactly) are dropped. chords false: every raw point goes to the union, none
// of its steady runs by their chord (the same parts, more slowly). params: the tolerances of the
// bench offset (offsettolerances.h).
std::vector<CleanLine> CleanOffset(const float* x, const float* y, int n, RawWinding winding, int sense, int lineEnd,
                                   RawPieces pieces = {}, bool chords = true, const BenchParameters& params = {});

}  // namespace pitdesign
