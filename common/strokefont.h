// The vector character set "CHARSET.ASC" shared by the editor and the plot viewer: the font in
// memory, its reader and the strokes of one character drawn into its cell.
//
// File: lines of two integers in columns 1-4 and 5-8. Per character a header (code, N), one
// unused line, then N - 1 stroke points on a grid from -15 to 15 (x to the right, y downwards,
// 15 the base line); an x of -64 lifts the pen.
#pragma once
#include <array>
#include <functional>

#include "runtime/lines.h"

namespace common {

constexpr int kCharSlots = 500;   // slot s holds character code s + 31
constexpr int kCharPoints = 5000;
constexpr int kPenLift = -64;     // an x of -64 marks a pen lift
constexpr float kCellAdvance = 0.85714287f;  // advance of a cell per unit of text height

struct CharSet {
  std::array<int, kCharSlots + 2> CHARSTART{};                // 1-based; 0 = never reached
  std::array<std::array<int, 2>, kCharPoints + 1> CHARPTS{};  // 1-based (x, y)
  bool loaded() const { return CHARSTART[1] != 0; }
};

// The font of the running program (each program reads it once with its own loader).
inline CharSet gCharSet;

// Parses font lines into the font; ends quietly at the end or at a damaged header line.
// Characters out of order, below code 32, beyond the slots or the points are left out, so a
// character is never drawn under another code.
void LoadCharSetFrom(rt::LineSource& src, CharSet& font);

// The strokes of one character drawn into the cell from (X1, Y1) (start of the base line) to
// (X2, Y2) (its end), each handed to the sink as a segment from (xa, ya) to (xb, yb).
using StrokeSink = std::function<void(float xa, float ya, float xb, float yb)>;
void CharStrokes(const CharSet& font, float X1, float Y1, float X2, float Y2,
                 unsigned char character, const StrokeSink& sink);

}  // namespace common
