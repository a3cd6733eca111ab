// Ramp road construction helpers: vertex indices wrapped round a closed contour or clamped to an
// open one, and the point where a sloped segment meets a road rising at a grade.
#pragma once

namespace pitdesign {

// The index to use for vertex i of a contour of n points. Closed (its last point repeats the
// first): 1 becomes n and an index outside 2..n is moved by n - 1 until it lies there; status 0.
// Open: 1..n is kept with status 0, an index below 1 gives 1 and one above n gives n, both with
// status -1.
int WrapIndex(int n, bool closed, int i, int& status);

struct Point3 {
  float x = 0, y = 0, z = 0;
};

// Where the segment from a to b (heights included; the search may run past b, up to twice its
// length) meets a road that rises at grade percent from the reference point: searched in steps
// of 0.1 of the segment, refined by tenths down to 0.0001; the first point within 0.01 of the
// road's height, else the last point evaluated. A segment falling from a to b takes the grade
// negated.
Point3 GradeCrossing(Point3 a, Point3 b, Point3 ref, float grade);

}  // namespace pitdesign
