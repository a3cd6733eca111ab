// The cursor read-out of the plot window: world position and block-grid position of a point
// of the plot, and the texts of status parts 1 to 6. Pure arithmetic over a copy of the plot
// geometry and the project values.
#pragma once
#include <array>
#include <string>

namespace viewer {

struct ReadoutGeometry {
  // Geometry flags of the file.
  bool PLANPLOT = true, NOELEV = false, EASTSECT = false, NORTHSECT = false, ANGLEDSECT = false;
  // Points of the plot code 39 in force: (X1, Y1, Z1) and (X2, Y2, Z2).
  std::array<double, 3> CORNLL{}, CORNUR{};
  float dirX = 0, dirY = 0;  // current section direction
  double Z0 = 0;             // Z of the current plot's first geometry point (sections)
  float VERTEXAG = 1.0f, VERTEXAGBASE = 0;
  // Project values.
  double XORIG = 0, YORIG = 0, ZORIG = 0;
  float ROTATION = 0, DX = 0, DY = 0, DZ = 0;
};

struct WorldPoint {
  double XECHO = 0, YECHO = 0, ZECHO = 0;  // world position
  double XLOC = 0, YLOC = 0, ZLOC = 0;     // position in the project's block grid frame
};

WorldPoint CursorWorld(const ReadoutGeometry& g, double GX, double GY);

// Block index int(loc / size + 1); false when it cannot be computed (no block size, a value
// beyond the integer range).
bool BlockIndex(double loc, float size, long long& index);

// Texts of status parts 1 to 6 ("X: ...", "Y: ...", "Z: ...", "Col: ...", "Row: ...",
// "Lev: ..."). Grid numbers outside -99 to maxGrid (1999 after a redraw, 2048 on a mouse move)
// show "----".
std::array<std::string, 6> ReadoutTexts(const ReadoutGeometry& g, double GX, double GY, int maxGrid);
// The widest texts each of status parts 1 to 6 shows, one per line.
std::array<std::string, 6> WidestReadoutTexts();

// A value written into a 15-character field with the format rfmtdbl chooses for formatValue,
// without the trailing blanks (the leading blanks stay).
std::string NumberField(double value, double formatValue);

}  // namespace viewer
