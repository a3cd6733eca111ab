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

#include <cstdint>

namespace pitdesign {

struct CornerArcSlots;

// One record of the road scratch file "EXPROADS.TMP" (48 bytes): a point of a road's section of
// the new contour and the ramp edge points there.
struct RoadRecord {
  float x = 0, y = 0;              // point of the new contour
  float ax = 0, ay = 0, az = 0;    // ramp edge A, its height above the source bench
  float oldLen = 0;                // source segment walked to reach this point
  float bx = 0, by = 0, bz = 0;    // ramp edge B
  float newLen = 0;                // new-contour segment ending here
  int vertex = 0;                  // source vertex the point belongs to
  float offset = 0;                // signed offset used at that vertex
};
constexpr int kRoadRecl = 48;
inline constexpr const char* kRoadsFile = "EXPROADS.TMP";
int ReadRoadRecord(int unit, int rec, RoadRecord& r);
int WriteRoadRecord(int unit, int rec, const RoadRecord& r);

enum BuildRampResult : int {
  kRampBuilt = 0,     // built (also when the work polyline filled up and the road was cut short)
  kRampOffEnd = 1,    // the walk ran off the end of an open contour
};

// Builds road k of the request for the bench being built: its records in EXPROADS.TMP (unit
// ExpandRequest::RoadsUnit), its RoadCode marks and the road segment of the next bench. The
// source contour is the trace record, with point 0 and point TraceNpt + 1 prepared. rampEnd is
// the last record of the ramp proper, -1 for a straight ramp, 0 when a walking ramp's records
// ended before it reached the new bench (the road segment then stays).
int BuildRamp(int k, std::int8_t* roadCode, bool closed, CornerArcSlots& arc, int& rampEnd, int doOffset,
              float offsetDistance);

}  // namespace pitdesign
