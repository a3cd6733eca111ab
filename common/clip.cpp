/*
 * Plane geometry on single-precision coordinates: outcodes and edge-by-edge clipping of a segment
 * to a rectangle, point-to-segment distance, the crossing of two lines with an on-segment
 * tolerance, text direction angles, a shift and turn into local coordinates, and inch-to-metre
 * scaling. ClipSeg builds on OutCode. The distance and crossing routines widen to double before
 * subtracting, so near-equal coordinates do not cancel in single precision. The one-argument
 * ScaleUnits reads the shared project parameters, so they must be loaded first.
 */
#include "common/clip.h"

#include <cmath>

#include "common/projectctl.h"
#include "runtime/text.h"

namespace common {

// Bits add up, so a point that is both left and below gives 2 + 8 = 10.
int OutCode(float x, float y, float xmin, float xmax, float ymin, float ymax) {
  int c = 0;
  if (x < xmin) c += 2;
  else if (x > xmax) c += 4;
  if (y < ymin) c += 8;
  else if (y > ymax) c += 16;
  return c;
}

bool ClipSeg(float& xa, float& ya, float& xb, float& yb, float xmin, float xmax, float ymin, float ymax) {
  int ca = OutCode(xa, ya, xmin, xmax, ymin, ymax);
  int cb = OutCode(xb, yb, xmin, xmax, ymin, ymax);
  // Each end needs at most two moves in exact arithmetic; the bound stops a rounding ping-pong
  // at a corner from running forever.
  for (int moves = 0; ca != 0 || cb != 0; ++moves) {
    // A bit shared by both codes puts both ends beyond the same edge, so nothing lies inside. For
    // example, ca = 2 and cb = 10 share bit 2.
    if ((ca & cb) != 0 || moves >= 16) return false;
    // End A is moved until it is inside; only then is B moved.
    const bool moveA = ca != 0;
    const int c = moveA ? ca : cb;
    const float dx = xb - xa, dy = yb - ya;
    float x, y;
    // One edge is handled per pass, in the order left, right, below, above. A corner code 10 first
    // goes to XMIN, and the next pass moves it to YMIN if it is still below. dx is never zero
    // here, because a vertical segment with an end left of XMIN has both ends there and was
    // rejected by the shared bit.
    if (c & 2) {
      x = xmin;
      // Example: A (-5, 0), B (5, 10), XMIN 0 gives y = 0 + 5 * 10 / 10 = 5.
      y = ya + (xmin - xa) * dy / dx;
    } else if (c & 4) {
      x = xmax;
      y = ya + (xmax - xa) * dy / dx;
    } else if (c & 8) {
      x = xa + (ymin - ya) * dx / dy;
      y = ymin;
    } else {
      x = xa + (ymax - ya) * dx / dy;
      y = ymax;
    }
    if (moveA) {
      xa = x, ya = y;
      ca = OutCode(xa, ya, xmin, xmax, ymin, ymax);
    } else {
      xb = x, yb = y;
      cb = OutCode(xb, yb, xmin, xmax, ymin, ymax);
    }
  }
  return true;
}

float PointSegDistance(float x, float y, float x1, float y1, float x2, float y2) {
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  // -1 cannot be a real distance, so callers can tell a point-like segment apart.
  if (std::fabs(dx) < 1.0e-30 && std::fabs(dy) < 1.0e-30) return -1.0f;
  const double px = double(x) - x1, py = double(y) - y1;
  // t is the foot's position on the segment: 0 at (x1, y1), 1 at (x2, y2). For segment
  // (0,0)-(10,0) and point (5,3), t = 0.5 and the distance is |5*0 - 3*10| / 10 = 3. For point
  // (-4,3), t < 0, so the distance is hypot(-4,3) = 5.
  const double t = (px * dx + py * dy) / (dx * dx + dy * dy);
  if (t <= 0) return float(std::hypot(px, py));
  if (t >= 1) return float(std::hypot(double(x) - x2, double(y) - y2));
  return float(std::fabs(px * dy - py * dx) / std::hypot(dx, dy));
}

int SegIntersect(float xa1, float ya1, float xa2, float ya2, float xb1, float yb1, float xb2, float yb2,
                 float& x, float& y) {
  constexpr double kOnSegment = 1.0e-5;
  const double ax = double(xa2) - xa1, ay = double(ya2) - ya1;
  const double bx = double(xb2) - xb1, by = double(yb2) - yb1;
  const double den = ax * by - ay * bx;
  const double scale = std::hypot(ax, ay) * std::hypot(bx, by);
  // The parallel test is relative to the product of the lengths, so it does not depend on the size
  // of the coordinates. A scale of zero means a segment of no length.
  if (scale == 0 || std::fabs(den) <= 1.0e-12 * scale) return 0;
  const double cx = double(xb1) - xa1, cy = double(yb1) - ya1;
  // Example: A (0,0)-(2,0) and B (1,-1)-(1,1) give den = 4, s = 0.5 and t = 0.5, so the crossing
  // is (1,0) with status 5.
  const double s = (cx * by - cy * bx) / den;  // along A
  const double t = (cx * ay - cy * ax) / den;  // along B
  x = float(xa1 + s * ax);
  y = float(ya1 + s * ay);
  const bool onA = s >= -kOnSegment && s <= 1 + kOnSegment;
  const bool onB = t >= -kOnSegment && t <= 1 + kOnSegment;
  return onA && onB ? 5 : onA ? 2 : onB ? 3 : 1;
}

float TextAngleOf(float dx, float dy) {
  if (dx == 0 && dy == 0) return 0.0f;
  // The radian result is turned into degrees and shifted by 90. (1,0) gives -90 + 90 = 0, (0,1)
  // gives 90, and (-1,0) gives 180.
  return std::atan2(-dx, dy) * 57.295784f + 90.0f;
}


void GlobalToLocal(double x0, double y0, double z0, float angle, double& x, double& y, double& z) {
  const double dx = x - x0, dy = y - y0;
  z = z - z0;
  // With no turn, the result is an exact translation with no trigonometry.
  if (angle == 0) {
    x = dx;
    y = dy;
    return;
  }
  constexpr double kPi = 3.14159265358979323846;
  double azimuth;  // clockwise from +Y
  // For dy of zero the azimuth is set directly. The origin itself gets pi/2, but with r = 0 it
  // still maps to (0,0).
  if (dy != 0) azimuth = std::atan2(dx, dy);
  else azimuth = dx >= 0 ? kPi / 2 : 3 * kPi / 2;
  if (azimuth < 0) azimuth += 2 * kPi;
  const double r = std::sqrt(dx * dx + dy * dy);
  const double a = double(angle) / 57.29578;
  // Subtracting the angle from the clockwise azimuth turns the point counterclockwise. (0,1)
  // turned by 90 gives (-1,0).
  x = r * std::sin(azimuth - a);
  y = r * std::cos(azimuth - a);
}

void OrderPair(float& a, float& b) {
  if (a > b) {
    float t = a;
    a = b;
    b = t;
  }
}

float ScaleUnits(float value, std::string_view units) {
  return rt::textEq(units, "METERS") ? value / 39.37f : value;
}

// Uses gProjectParams.ProjUnits, so the project parameters must be read before the call.
float ScaleUnits(float value) { return ScaleUnits(value, gProjectParams.ProjUnits.view()); }

}  // namespace common
