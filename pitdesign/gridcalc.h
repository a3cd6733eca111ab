// The grid routines of the dump volume (and of the reserve calculation): the bench and row
// window of the picked contours, a polygon turned into grid coordinates with its block window,
// the inside test of a sub-cell centre, the height of a bench slice against a surface, and the
// volume of one dump contour.
//
// The polygon is points 1 .. N of the work point buffer (common::gWorkPoints).
#pragma once
#include <string>
#include <vector>

#include "runtime/text.h"

namespace pitdesign {

// The elevation a contour's name gives; a name that is no number reads as -99999.
float ContourElevation(const rt::Text<16>& name);
// True when the elevation lies below the project's base or above its top bench.
bool OutsideProject(float z);

// Bench window (BoxColMin/BoxColMax, the lowest and highest bench) and row window
// (BoxRowMin/BoxRowMax) of the picked records of the read slot. Failed is set true when an entry
// is missing or a contour lies outside the project's elevation range (a box says so), false for
// each contour that passes. With skipOutside such a contour is passed over instead: it takes no
// part in the calculation.
void CheckContourLimits(bool& Failed, bool skipOutside = false);

// Turns points 1 .. N into grid coordinates in place and sets BoxUMin .. BoxVMax and the block
// window BoxColMin .. BoxRowMax; Failed := false.
void PolygonToGrid(int& N, bool& Failed);

// True when (U, V) lies inside the polygon of points 1 .. N (grid coordinates); N = 0 counts as
// inside, a point outside 0..UMax, 0..VMax as outside. Point N + 1 is overwritten with point 1.
bool InPolygon(float& U, float& V, int& N, float& UMax, float& VMax);

// The crossings of the line at V with the edges of the polygon of points 1 .. N, by the rule of
// InPolygon, sorted: a point (U, V) within 0..UMax, 0..VMax is inside (as InPolygon says) when an
// odd number of them lie below U. Point N + 1 is overwritten with point 1.
void RowCrossings(float V, int N, std::vector<float>& crossings);

// Mode 0: material below surface A between C and B (0 when C >= A, else min(A, B) - C).
// Other modes: material above surface A up to B, not below C (0 when A >= B, else B - max(C, A)).
float SliceHeight(float& A, float& B, float& C, int& Mode);

// The volume between the dump surface and ZTop (not below ZBot) inside the polygon of points
// 1 .. N, for bench Bench: sub-cells already marked in the work file count 0, the others are
// marked. Failed when the surface is not open or a record cannot be read or written.
void DumpVolume(int N, float ZTop, float ZBot, int Bench, float& Volume, bool& Failed);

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
