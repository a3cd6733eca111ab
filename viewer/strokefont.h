// Stroke text: the vector character set "CHARSET.ASC", the character cells that store plot
// text in the display list, and the drawing of a character into its cell.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "runtime/lines.h"

namespace viewer {

constexpr int kCharSlots = 500;   // slot s holds character code s + 31
constexpr int kCharPoints = 5000;
constexpr int kPenLift = -64;     // an x of -64 marks a pen lift
constexpr float kCellAdvance = 0.85714287f;  // advance of a cell per unit of text height

struct CharSet {
  std::array<int, kCharSlots + 2> CHARSTART{};                // 1-based; 0 = never reached
  std::array<std::array<int, 2>, kCharPoints + 1> CHARPTS{};  // 1-based (x, y)
  bool loaded() const { return CHARSTART[1] != 0; }
};

inline CharSet gCharSet;

// Loads the font from "CHARSET.ASC" of the shared "General" settings folder, else of the
// current folder. When neither opens: beep, message, ProgramStop.
void LOADCHR();
// Parses font lines into the font; ends quietly at the end or at a damaged header line.
// Characters out of order, below code 32, beyond the slots or the points are left out.
void LoadCharSetFrom(rt::LineSource& src, CharSet& font);

// Stores the cell of one character starting at (X, Y) and moves (X, Y) to its end.
void PLTCHR(float& X, float& Y, unsigned char character, float height, float angle);

// The strokes of one character drawn into the cell from (X1, Y1) to (X2, Y2), each handed to
// the sink as a segment from (xa, ya) to (xb, yb).
using StrokeSink = std::function<void(float xa, float ya, float xb, float yb)>;
void CharStrokes(const CharSet& font, float X1, float Y1, float X2, float Y2,
                 unsigned char character, const StrokeSink& sink);
// Draws one character into its cell with the kit's move and draw, in the caller's units,
// colour and line style.
void PLTPLCHR(float X1, float Y1, float X2, float Y2, unsigned char character);

}  // namespace viewer
