// Two-dimensional geometry of a bench expansion, in single precision: preparing a contour
// (near points merged, densify, thin), offsetting a vertex sideways, mitre points of concave
// corners, arcs round convex corners, end points of open contours, and the loop a ramp's growing
// edge line collapses (the bench line itself is cleaned as a whole, offsetclean.h).
//
// Polylines are two coordinate arrays with points 1 .. n (element 0 is not read); road flags
// are one signed byte per vertex with the same indices. X points east, Y north.
//
// Directions: the azimuth of (dx, dy) is in degrees clockwise from north, due north being 360
// (and a zero vector 0); the direction angle is 90 - azimuth, counter-clockwise from east.
// Offsets go to the left of the direction of travel: P + d·(-sin θ, cos θ); a negative distance
// moves right.
#pragma once
#include <array>
#include <cstdint>

namespace pitdesign {

constexpr int kMaxPolylinePoints = 20000;
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.01745329f;

float Azimuth(float dx, float dy);
float DirectionAngle(float dx, float dy);  // 90 - Azimuth, degrees
// The direction angles of (dx, dy) and of (-dx, -dy), as DirectionAngle gives them, for the cost
// of one.
void DirectionAngles(float dx, float dy, float& forward, float& backward);

enum PolylineStatus : int {
  kPolylineOk = 0,
  kPolylineTooLong = 1,  // the result would pass kMaxPolylinePoints: nothing was written
};

// Inserts evenly spaced points into every segment longer than interval (k = trunc(L / D), at
// least 1, points at j / (k + 1), each worked in double precision and rounded once); segments
// whose two ends carry a road flag keep their shape; repeated points are dropped. First the
// digitizer's back-steps go (a segment under kBackStep turning back on the one before it loses
// a vertex that is no road vertex); then a point put in that rounding to single precision lays
// on or behind its neighbours, or where the line meets itself, is left out, so that densifying
// never folds a line the digitized points keep apart. roadFlag may be null (no roads). The output
// arrays must differ from the input. A result past kMaxPolylinePoints is refused before anything
// is written.
int DensifyPolyline(const float* x, const float* y, int n, float interval,
                    const std::int8_t* roadFlag, float* outX, float* outY, int& outN);

// The box round points 1 .. n (n >= 1) of x, y.
struct PointBox {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
PointBox BoxOf(const float* x, const float* y, int n);

// The distance within which two points of the contour x, y (points 1 .. n) count as one:
// kNearShare of its extent, at most kDigitizerResolution.
float NearPointTolerance(const float* x, const float* y, int n);

// Points nearer than tol to the point kept before them are dropped, in place: of two such points
// the flagged road vertex stays (both when both are flagged), and the first and last points
// stay, so that a closed contour stays closed. roadFlag may be null; when given, the flags move
// with their points. n becomes the count kept.
void MergeNearPoints(float* x, float* y, int& n, float tol, std::int8_t* roadFlag);

// Keeps the first and last points and the flagged road vertices (only when roadCount > 0), and
// drops every point that lies within 0.25 of the chord replacing it (of the chord itself, not of
// its line beyond the ends; of its start, when it has no length), so that the thinned line stays
// within 0.25 of every point dropped. Output arrays may be the input arrays. Each
// chord is tried against the directions that pass the points so far, its points measured one by
// one only where those cannot tell: one pass over nearly any line.
void ThinPolyline(const float* x, const float* y, int n, const std::int8_t* roadFlag,
                  int roadCount, float* outX, float* outY, int& outN);

// ThinPolyline, in place, for the contour an expansion starts from: a closed contour whose
// thinned ring would lose what the contour is keeps all its points. That is a ring with no area
// left, or turned the other way, or crossing or touching itself where the contour does not (a
// lobe turned over): the sides of a sliver, a lens or a thin arm within the band of one chord.
void ThinContour(float* x, float* y, int& n, const std::int8_t* roadFlag, int roadCount);

// The offset of vertex P between P0 and P2 by the run d plus the extra distance c (added away
// from zero).
struct VertexOffsetResult {
  float q1x = 0, q1y = 0;  // P moved left of the first segment
  float q2x = 0, q2y = 0;  // P moved left of the second segment
  float theta1 = 0;        // direction angle of the first segment
  float phi2 = 0;          // direction angle of the second segment
  float dist = 0;          // signed distance used, d'
  float turn = 0;          // turn measure x, in (-360, 360)
  bool convex = false;     // the offset lies on the outside of the corner
};
// Returns 1 for a straight vertex (both direction angles equal), else 0.
int VertexOffset(float x0, float y0, float x, float y, float x2, float y2, float run, float extra,
                 VertexOffsetResult& r);
// The same with the direction angles known: theta1 = DirectionAngle(x - x0, y - y0), theta2 =
// DirectionAngle(x - x2, y - y2).
int VertexOffset(float x, float y, float theta1, float theta2, float run, float extra, VertexOffsetResult& r);

// Where the two offset lines of a concave corner meet.
void MitrePoint(float px, float py, const VertexOffsetResult& r, float& mx, float& my);

// Circle arc of radius |d'| about P from Q1 (slot 0) to Q2 (slot 128), halved until a chord's
// midpoint lies within 0.5 % of the radius or the step reaches smallestStep. The arc is slots
// 0, step, 2·step, ..., 128.
constexpr int kArcSlots = 129;
struct CornerArcSlots {
  std::array<float, kArcSlots> x{};
  std::array<float, kArcSlots> y{};
};
int CornerArc(float px, float py, const VertexOffsetResult& r, int smallestStep,
              CornerArcSlots& arc);  // returns the step used

// End point of an open polyline: Last moves point a + 1 by d left of the segment a -> a + 1;
// First moves point a by d left of the same segment. Returns the direction angle of the vector
// used (First: the segment taken backwards).
enum class EndMode { First, Last };
float EndOffset(float ax, float ay, float bx, float by, float d, EndMode mode, float& ox,
                float& oy);

// After a point was appended to a growing polyline of n points (a ramp's edge line): finds the
// first of the (normally three) older segments before the adjacent one that the newest segment
// crosses, and moves the loop's points onto the crossing (collapsing; n stays). Returns true when
// a crossing was found. (A bench line is cleaned as a whole, offsetclean.h: no loop is cut as it
// grows.)
enum class ClipMode { Collapsing };
bool ClipSelfCrossing(float* x, float* y, int& n, ClipMode mode);

}  // namespace pitdesign
