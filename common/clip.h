// Segment clipping against a rectangle, outcodes, text direction angles, local coordinates.
// Rectangles are passed as XMIN, XMAX, YMIN, YMAX.
#pragma once
#include <string_view>

namespace common {

// Outcode of a point: 2 left of XMIN or else 4 right of XMAX, plus 8 below YMIN or else 16 above
// YMAX; 0 inside or on the border.
int OutCode(float x, float y, float xmin, float xmax, float ymin, float ymax);
// True when part of the segment lies in the rectangle; the ends are then the clipped segment.
// On false the ends may already have been moved.
bool ClipSeg(float& xa, float& ya, float& xb, float& yb, float xmin, float xmax, float ymin, float ymax);
// Distance from (x, y) to the segment (x1, y1)-(x2, y2): the perpendicular distance when the
// foot of the perpendicular lies on the segment, else the distance to the nearer end; -1 when
// the ends coincide (both coordinate differences below 1.0E-30).
float PointSegDistance(float x, float y, float x1, float y1, float x2, float y2);
// Where the line through segment A (xa1, ya1)-(xa2, ya2) meets the line through segment B
// (xb1, yb1)-(xb2, yb2), in (x, y). Status: 5 the crossing lies on both segments (their end
// points included), 2 on A only, 3 on B only, 1 on neither; 0 when there is no single crossing
// (parallel or overlapping lines, or a segment of no length), with (x, y) left unchanged. A
// crossing counts as on a segment when it lies within 1.0E-5 of the segment's length beyond an
// end, so that a line through a vertex meets both segments there despite single-precision
// rounding.
int SegIntersect(float xa1, float ya1, float xa2, float ya2, float xb1, float yb1, float xb2, float yb2,
                 float& x, float& y);
// Direction of (dx, dy) in degrees counterclockwise from +X, in -90..270; 0 for a zero vector.
float TextAngleOf(float dx, float dy);
// Moves the point to the origin (x0, y0, z0) and turns x, y counterclockwise by the angle (degrees).
void GlobalToLocal(double x0, double y0, double z0, float angle, double& x, double& y, double& z);
// Swaps a and b when a > b.
void OrderPair(float& a, float& b);
// Inches to metres: the value divided by 39.37 when the units text is "METERS".
float ScaleUnits(float value, std::string_view units);
float ScaleUnits(float value);  // with the units of the project (ProjUnits)

}  // namespace common
