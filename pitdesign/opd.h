// Holes among the picked bench contours of a reserve calculation: a contour lying wholly inside
// another contour of the same bench is an island of unmined ground. Its blocks are marked as
// counted in "MINEDOUT.DEL", so that neither contour adds them to the reserve sums.
#pragma once

namespace pitdesign {

constexpr int kMaxHolePolygons = 20480;
constexpr int kMaxHolePoints = 20000;  // a longer contour ends the check without marks

// Reads the contour file open on `unit` from its start, in free format: per contour a header
// (elevation, two integers not used, point count) and one (X, Y) pair per point, map
// coordinates. A contour takes part when more than two distinct points remain and its elevation
// lies within the project's benches; its bench is BenchIndex of the elevation, the bench the
// reserve calculation evaluates it on. A contour whose points all lie inside another contour of
// the same bench (tested within that contour's own box) is a hole: every block of the hole's
// bench whose centre lies inside it is marked in the work file. found is true when a hole was
// found. progress is accepted and shows nothing. The contour file is rewound afterwards.
void CHECK4HOLES(bool& found, bool progress, int unit);

}  // namespace pitdesign
