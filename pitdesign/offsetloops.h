// Loops of a bench line just offset: where the line crosses itself, and the cut that leaves a
// simple line. An offset by more than the room a corner or a narrow arm gives folds the line
// back over itself (a spike along the offset line) or makes it cross itself (a loop); both are
// cut off here, keeping the line's own points and the crossing points.
//
// Polylines are two coordinate arrays with points 1 .. n, as in benchoffset.h. A closed line
// repeats its first point as its last.
#pragma once
#include <vector>

namespace pitdesign {

// Two segments of one polyline that meet: segment a (points a, a + 1) at parameter ta and
// segment b > a at tb, both in 0 .. 1, meeting at (x, y). Neighbouring segments (and, on a
// closed line, the first and the last) are never reported; segments of no length are passed
// over and do not separate their neighbours.
struct SegmentCrossing {
  int a = 0, b = 0;
  double ta = 0, tb = 0;
  float x = 0, y = 0;
  bool proper = false;  // the two cross inside both segments (no end touches the other)
  bool close = false;   // an end lies only close by the other segment, within rounding
};

// Every pair of segments that meet, found through a grid of buckets (each segment entered in
// the cells it passes through; only segments sharing a cell are compared), sorted by a, ta.
// Segments with two or more between them also meet where an end of one lies within rounding
// (a few hundredths) of the other.
std::vector<SegmentCrossing> FindSelfCrossings(const float* x, const float* y, int n, bool closed);

// Removes every fold-back: a vertex where the line turns back along itself, lying within a
// rounding distance of the line through its two neighbours. The ends of an open line stay.
// kept, when given, receives for each point left (1 .. n, at index i - 1) the number it had
// before. Returns true when a point was removed.
bool RemoveSpikes(float* x, float* y, int& n, bool closed, std::vector<int>* kept = nullptr);

// Where the points of an offset line come from: the source line (points 1 .. count) and, for
// each point of the offset line (index 1 .. n, 0 unused), the source vertex it was offset from
// (0 for a point of no vertex, such as a road's). Consecutive points of one vertex are its
// corner arc, about that vertex. A segment whose two ends come from different vertices is the
// offset of the source between them; when it runs against that source it belongs to a
// swallowtail (a mitre point overshooting a short segment) and is never a part of the bench.
struct OffsetSource {
  const float* x = nullptr;
  const float* y = nullptr;
  int count = 0;
  std::vector<int> vertex;
};

// Cuts off every loop and fold-back of the line, in place (n never grows). An open line keeps
// both its ends: the loop between the two visits of each crossing goes. A closed line keeps, at
// each crossing, the one of the two loops with the larger area in its own sense of turning
// (sense > 0 counter-clockwise, < 0 clockwise, 0 the line's own): the outside of the bench
// where the line grows, its inside where it shrinks. With the source, crossings on a
// swallowtail's backward segments are passed over (the swallowtail goes whole with the loop
// of the crossing of the segments on either side of it), and a crossing of corner arcs is put
// on the arcs' circles rather than on their chords. The points kept are the line's own and the
// crossing points; a closed line starts at its old first point when that is kept. Returns true
// when the line changed.
bool CutOffsetLoops(float* x, float* y, int& n, bool closed, int sense, OffsetSource* source = nullptr);

}  // namespace pitdesign
