// The grid routines of the dump volume (and of the reserve calculation): the bench and row
// window of the picked contours, a polygon turned into grid coordinates with its block window,
// the inside test of a sub-cell centre, the height of a bench slice against a surface, and the
// volume of one dump contour.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "runtime/text.h"

namespace pitdesign {

// The elevation a contour's name gives; a name that is no number reads as -99999.
float ContourElevation(const rt::Text<16>& name);
// True when the elevation lies below the project's base or above its top bench.
bool OutsideProject(float z);

// Bench window (BoxColMin/BoxColMax, the lowest and highest bench) and row window
// (BoxRowMin/BoxRowMax) of the picked records of the read slot. False when an entry is missing
// or a contour lies outside the project's elevation range (a box says so). With skipOutside such
// a contour is passed over instead: it takes no part in the calculation.
bool CheckContourLimits(bool skipOutside = false);

// A polygon of points 0 .. size() - 1, the last joined back to the first; none stands for the
// whole grid. Map coordinates relative to the project origin, or grid ones once PolygonToGrid has
// turned it.
struct GridPolygon {
  std::vector<float> u, v;
  int size() const { return int(u.size()); }
};

// Points 1 .. n of the work point buffer (common::gWorkPoints), where the trace just read lies.
GridPolygon WorkPolygon(int n);

// The polygon in grid coordinates; sets BoxUMin .. BoxVMax and the block window
// BoxColMin .. BoxRowMax.
GridPolygon PolygonToGrid(GridPolygon polygon);

// True when (U, V) lies inside the polygon (grid coordinates); no points counts as inside, a
// point outside 0..UMax, 0..VMax as outside.
bool InPolygon(float U, float V, const GridPolygon& polygon, float UMax, float VMax);

// The crossings of the line at V with the edges of the polygon, by the rule of InPolygon, sorted
// into crossings (its storage kept from call to call): a point (U, V) within 0..UMax, 0..VMax is
// inside (as InPolygon says) when an odd number of them lie below U.
void RowCrossings(float V, const GridPolygon& polygon, std::vector<float>& crossings);

// Mode 0: material below surface A between C and B (0 when C >= A, else min(A, B) - C).
// Other modes: material above surface A up to B, not below C (0 when A >= B, else B - max(C, A)).
float SliceHeight(float A, float B, float C, int Mode);

// The volume between the dump surface and ZTop (not below ZBot) inside the polygon (map
// coordinates), for bench Bench: sub-cells already marked in the work file count 0, the others
// are marked. None when the surface is not open or a record cannot be read or written.
std::optional<float> DumpVolume(GridPolygon polygon, float ZTop, float ZBot, int Bench);

// Where the polygon last turned into grid coordinates (BoxUMin .. BoxVMax, set by
// PolygonToGrid) lies against the grid: inside, partly outside (its part beyond the grid counts
// nothing) or wholly outside.
enum class GridPlace { Inside, Partly, Wholly };
GridPlace PolygonPlace();

// What a calculation left out, shown in one box after it: each contour partly or wholly outside
// the grid by its name, and a pick that held no contour of the project's benches.
struct LeftOutside {
  std::vector<std::string> contours;  // "name  partly outside" or "name  wholly outside"
  int evaluated = 0;                  // contours summed
  // Notes the polygon of npt points just summed under the contour's name.
  void note(const rt::Text<16>& name, int npt);
  // The box (title, e.g. "TILK: RESERVE Warning"; grid, e.g. "model grid"); nothing when
  // nothing was left out.
  void show(const char* title, const char* grid) const;
};

// The block index of a grid coordinate: trunc(f) limited to 1 .. n, clamped before the
// conversion (a NaN counts as below).
int GridIndex(double f, int n);

}  // namespace pitdesign
