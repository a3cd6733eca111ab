// Map and world coordinates. Traces are stored in world coordinates (8-byte reals) and held in
// memory in map coordinates (4-byte reals): world minus the project origin, by map type:
//   1 plan: (E - X0, N - Y0)   2, 3 north-south section: (N - Y0, Z)
//   4, 5 east-west section: (E - X0, Z)   6 angled section: (distance along, Z) unchanged
// Plan maps of a rotated project are shown turned by the project rotation.
#pragma once
#include <array>

namespace common {

// The map types (MapType of the catalogue, SlotMapType of a trace slot). The sections of types 2
// and 5 are shown mirrored: their horizontal map axis negated.
constexpr int kPlanMap = 1;
constexpr int kNorthSouthMirrored = 2, kNorthSouth = 3;
constexpr int kEastWest = 4, kEastWestMirrored = 5;
constexpr int kAngledSection = 6;
constexpr bool MirroredMapType(int type) { return type == kNorthSouthMirrored || type == kEastWestMirrored; }

// The 3-D frame of the map being edited; filled once per editing session.
struct MapGeometry {
  std::array<double, 3> MapEnd1{};
  std::array<double, 3> MapEnd2{};
  int CurMapType = 1;
};
inline MapGeometry gMapGeometry;

float XLOCAL(double world, int mapType);
float YLOCAL(double world, int mapType);
double XGLOBAL(float map, int mapType);
double YGLOBAL(float map, int mapType);
// Shows " X/Y LOCAL/GLOBAL FUNCTION ERROR.  ILLEGAL MAPTYPE" with the type and stops.
[[noreturn]] void MapTypeError(int mapType);

// Display rotation of plan maps of a rotated project (the map in the map record buffer).
void PlanToView(float& x, float& y);
void ViewToPlan(float& x, float& y);
// True when a point of the view (a click, a tablet point) makes a map point that single-precision
// map coordinates hold: both finite, also after the turn of a plan map of a rotated project.
bool ViewPointFits(double x, double y);
// True when a world coordinate of a stored point, less the origin of its map type, is a finite
// single-precision map coordinate (isX: the X rule of XLOCAL, else the Y rule).
bool WorldFits(double world, int mapType, bool isX);
// PlanToView for drawing many points: the same turn as one cosine and sine, which agrees with
// PlanToView to rounding. Coordinates that are stored or shown as numbers go through PlanToView.
struct PlanTurn {
  bool on = false;  // a plan map of a rotated project
  double cosine = 1, sine = 0;
  void operator()(float& x, float& y) const {
    if (!on) return;
    const double px = x, py = y;
    x = float(px * cosine - py * sine);
    y = float(px * sine + py * cosine);
  }
};
PlanTurn PlanToViewTurn();
// Display box of a map box of the read slot, moved by the display shift.
void ViewBox(float& xmin, float& xmax, float& ymin, float& ymax);
// Set by the trace drawing from point 5 of each location it draws; zero at start.
struct DisplayShift {
  float X = 0;
  float Y = 0;
};
inline DisplayShift gDisplayShift;

// Turns (x, y) clockwise by rotation degrees about the origin, then adds (X0, Y0, Z0).
void LocalToGlobal(double x0, double y0, double z0, double rotation, double& x, double& y,
                   double& z);

// Fills gMapGeometry from the map record buffer (its limits and corners) and its map type.
void SetMapGeometry();

}  // namespace common
