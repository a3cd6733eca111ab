// Digitizing a new polyline: the POLYLINE command, and the two inputs that POLYLINE, EXTEND and
// REPLACE share while points are pending, the 180-degree arc and the last segment's length.
#pragma once
#include <string_view>

namespace editing {

// The arc input's values for the program's run (zero at start).
struct ArcInput {
  float ArcRadius = 0;
  int ArcDirection = 0;  // 1 clockwise, 2 counter-clockwise, 0 before the first use
};
inline ArcInput gArcInput;

// The command routine of "POLYLINE".
void POLYLINE();
// "ARC180" while points are pending: refused (beep, box under Title) with no point ("ERROR: There
// is no current " + Noun + "."), with one point, or without room for the arc; else InsertArc.
void ArcToken(std::string_view Noun, std::string_view Title);
// Asks for radius and direction (dialog 20033) and appends a 180-degree arc of 36 points to
// the digitized points; needs 2 points and room for 36 more (callers check).
void InsertArc();
// Asks for a length (dialog 20030) and moves the last digitized point along its segment; needs
// 2 points (callers check).
void SLENGTH();
// One new segment of the input in the input pen, the pen and plot mode kept.
void DrawInputSegment(float X0, float Y0, float X1, float Y1, int Pen);
// Points 1 .. N of a 1-based list of display points as one polyline in the pen, the pen and
// plot mode kept (nothing for fewer than two points).
void DrawInputLine(const float* X, const float* Y, int N, int Pen);

}  // namespace editing
