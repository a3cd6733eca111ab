/*
 * Converts between world coordinates and single-precision map coordinates for each map type, turns
 * plan maps of a rotated project for display, tests whether points fit in floats, and fills
 * gMapGeometry. The LOCAL and GLOBAL functions subtract or add the project origin that the map
 * type selects. An unknown type stops the program through MapTypeError. The display turn depends
 * on the map type in gMapRecordBuffer, while ViewBox uses the read slot's type. SetMapGeometry
 * reads gMapRecordBuffer through MapExtents, so the record must be loaded first.
 */
#include "common/mapcoord.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/mapcatalog.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "runtime/fmt.h"

namespace common {

void MapTypeError(int mapType) {
  std::string msg = " X/Y LOCAL/GLOBAL FUNCTION ERROR.  ILLEGAL MAPTYPE" + rt::format("(I12)", {mapType});
  DataMessageBox(msg, "SYSTEM Error", 0, 4, 1);
  StopProgram();
}

// Example: type 2 with ProjY0 = 1000 turns world 1250 into map 250. Any type outside 1..6 stops
// the program, so no value is returned for it.
float XLOCAL(double world, int mapType) {
  switch (mapType) {
    case 1: case 4: case 5: return float(world - gProjectParams.ProjX0);
    case 2: case 3: return float(world - gProjectParams.ProjY0);
    case 6: return float(world);
    default: MapTypeError(mapType);
  }
}

// Only plan maps shift Y; every section keeps elevation as its Y unchanged.
float YLOCAL(double world, int mapType) {
  switch (mapType) {
    case 1: return float(world - gProjectParams.ProjY0);
    case 2: case 3: case 4: case 5: case 6: return float(world);
    default: MapTypeError(mapType);
  }
}

double XGLOBAL(float map, int mapType) {
  switch (mapType) {
    case 1: case 4: case 5: return double(map) + gProjectParams.ProjX0;
    case 2: case 3: return double(map) + gProjectParams.ProjY0;
    case 6: return double(map);
    default: MapTypeError(mapType);
  }
}

double YGLOBAL(float map, int mapType) {
  switch (mapType) {
    case 1: return double(map) + gProjectParams.ProjY0;
    case 2: case 3: case 4: case 5: case 6: return double(map);
    default: MapTypeError(mapType);
  }
}

namespace {

bool planRotated() { return gMapRecordBuffer.MapType == 1 && gProjectParams.ProjRotation != 0; }

// Turns (x, y) by delta radians in the azimuth sense (from +Y towards +X), single precision.
void turn(float& x, float& y, float delta) {
  float a;
  // Azimuth is measured from +Y. On the X axis, x >= 0 is taken as 90° and negative x as 270°, so
  // the origin counts as east.
  if (y == 0.0f)
    a = x >= 0.0f ? 1.5707964f : 4.7123895f;
  else
    a = std::atan2(x, y);
  if (a < 0.0f) a += 6.283186f;
  const float r = std::sqrt(x * x + y * y);
  // Example: (1, 0) turned by -π/2 has a = π/2, which becomes 0, giving (0, 1). That is a
  // counterclockwise quarter turn.
  a += delta;
  x = r * std::sin(a);
  y = r * std::cos(a);
}

// Converts degrees to radians.
float rotationRadians() { return float(gProjectParams.ProjRotation) / 57.29578f; }

}  // namespace

void PlanToView(float& x, float& y) {
  if (planRotated()) turn(x, y, -rotationRadians());
}

void ViewToPlan(float& x, float& y) {
  if (planRotated()) turn(x, y, rotationRadians());
}

bool ViewPointFits(double x, double y) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // The comparison is false for NaN and infinities, so both are rejected before the narrowing
  // casts.
  if (!(std::fabs(x) <= kMax && std::fabs(y) <= kMax)) return false;  // NaN fails here too
  float px = float(x), py = float(y);
  // In turn, x * x overflows single precision above about 1.8e19, so a point that fits can become
  // infinite or NaN once turned. The test after the turn catches this.
  ViewToPlan(px, py);
  return std::isfinite(px) && std::isfinite(py);
}

bool WorldFits(double world, int mapType, bool isX) {
  // The map coordinate 0 converted to global gives the origin the map type subtracts, e.g. ProjX0
  // for X on plan maps.
  const double origin = isX ? XGLOBAL(0.0f, mapType) : YGLOBAL(0.0f, mapType);
  return std::fabs(world - origin) <= double(std::numeric_limits<float>::max());
}

PlanTurn PlanToViewTurn() {
  PlanTurn t;
  if (!planRotated()) return t;
  // Turning by -rho in the azimuth sense is turning counterclockwise by rho. The pair is taken
  // again only when the rotation changes.
  static float rho = 0;
  static double cosine = 1, sine = 0;
  if (rotationRadians() != rho) {
    rho = rotationRadians();
    cosine = std::cos(double(rho));
    sine = std::sin(double(rho));
  }
  t.on = true;
  t.cosine = cosine;
  t.sine = sine;
  return t;
}

void ViewBox(float& xmin, float& xmax, float& ymin, float& ymax) {
  const int slot = gTraceBuffer.ReadSlot;
  // A slot out of range gives type 0, so the box is only shifted.
  const int type = slot >= 1 && slot <= kTraceSlots ? gTraceBuffer.SlotMapType[slot] : 0;
  if (type == 1 && gProjectParams.ProjRotation != 0) {
    // All four corners are turned because, after rotation, any corner can set a bound of the
    // enclosing box.
    float cx[4] = {xmin, xmin, xmax, xmax};
    float cy[4] = {ymin, ymax, ymax, ymin};
    for (int i = 0; i < 4; ++i) PlanToView(cx[i], cy[i]);
    xmin = xmax = cx[0];
    ymin = ymax = cy[0];
    for (int i = 1; i < 4; ++i) {
      xmin = std::min(xmin, cx[i]);
      xmax = std::max(xmax, cx[i]);
      ymin = std::min(ymin, cy[i]);
      ymax = std::max(ymax, cy[i]);
    }
  }
  xmin += gDisplayShift.X;
  xmax += gDisplayShift.X;
  ymin += gDisplayShift.Y;
  ymax += gDisplayShift.Y;
}

void LocalToGlobal(double x0, double y0, double z0, double rotation, double& x, double& y,
                   double& z) {
  if (rotation == 0) {
    x += x0;
    y += y0;
    z += z0;
    return;
  }
  double a;
  if (y == 0)
    a = x >= 0 ? 1.5707964897155762 : 4.7123894691467285;
  else
    a = std::atan2(x, y);
  if (a < 0) a += 6.283185958862305;
  const double r = std::sqrt(x * x + y * y);
  // Adding degrees in the azimuth sense turns clockwise. Example: (0, 1) with rotation 90 becomes
  // (1, 0) before the offsets are added.
  a += rotation / 57.295780181884766;
  x = r * std::sin(a) + x0;
  y = r * std::cos(a) + y0;
  z += z0;
}

void SetMapGeometry() {
  const MapRecordBuffer& m = gMapRecordBuffer;
  MapGeometry& g = gMapGeometry;
  g.CurMapType = m.MapType;
  float xmin, ymin, xmax, ymax;
  MapExtents(xmin, ymin, xmax, ymax);
  // After negation, xmin can exceed xmax, so MapEnd1 need not hold the smaller horizontal value.
  if (MirroredMapType(m.MapType)) {
    xmin = -xmin;
    xmax = -xmax;
  }
  const auto& p1 = m.MapCorners[0];
  const auto& p3 = m.MapCorners[2];
  switch (m.MapType) {
    case 1:
      // A plan frame spans the project grid from its origin to NX·DX by NY·DY, at P1's elevation.
      g.MapEnd1 = {0, 0, p1[2]};
      g.MapEnd2 = {gProjectParams.ProjNX * gProjectParams.ProjDX,
                   gProjectParams.ProjNY * gProjectParams.ProjDY, p1[2]};
      break;
    case 2: case 3:
      // North-south sections keep P1's easting fixed; the horizontal map extent goes second and
      // the vertical extent third.
      g.MapEnd1 = {p1[0], xmin, ymin};
      g.MapEnd2 = {p1[0], xmax, ymax};
      break;
    case 4: case 5:
      g.MapEnd1 = {xmin, p1[1], ymin};
      g.MapEnd2 = {xmax, p1[1], ymax};
      break;
    case 6:
      // Angled sections run from P1 to P3 in plan, with the vertical extent as the third value.
      g.MapEnd1 = {p1[0], p1[1], ymin};
      g.MapEnd2 = {p3[0], p3[1], ymax};
      break;
    default: MapTypeError(m.MapType);
  }
}

}  // namespace common
