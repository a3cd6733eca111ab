// The editor's text and plot symbols: the stroke font of the map drawing (the shared
// "CHARSET.ASC" reader of common/strokefont.h) and the 14 fixed plot symbols of pcntr.
#pragma once
#include <vector>

namespace editor {

// Rotation of the plot symbols in degrees counterclockwise; set by the grade-block display.
inline float gSymbolAngle = 0.0f;

// Reads "CHARSET.ASC" of the General settings folder into common::gCharSet. When it cannot be
// opened: beep, "Bad Character Set File Specified: " and the path (title "CHARSET Error"), and
// the program stops.
void LoadCharset();

// Draws one character of the font with the current pen, plot mode and line type; (X0, Y0) is the
// start of its base line, (X1, Y1) the end (the advance).
void DrawStrokeChar(float X0, float Y0, float X1, float Y1, char character);

// The symbol table: 104 points, a first index and a count per code 0..13; an x at or below -900
// lifts the pen.
struct SymbolPoint {
  float x, y;
};
constexpr int kSymbolPoints = 104;
constexpr float kSymbolPenUp = -999.0f;
extern const SymbolPoint kSymbolTable[kSymbolPoints + 1];  // 1-based
extern const int kSymbolStart[14];
extern const int kSymbolCount[14];

// The pen-down runs of symbol Code (0..13; none for another code) centred on (X, Y), Size map
// units across, turned by gSymbolAngle.
std::vector<std::vector<SymbolPoint>> SymbolRuns(float X, float Y, int Code, float Size);
// Draws symbol Code (0..13) centred on (X, Y), Size map units across, turned by gSymbolAngle,
// with the current pen: one kit polyline per pen-down run. A code outside 0..13 beeps and shows
// "ERROR: Illegal symbol code in S/R pcntr" (title "System Error"); nothing is drawn.
void pcntr(float X, float Y, int Code, float Size);

}  // namespace editor
