// The vector character set "CHARSET.ASC" shared by the editor and the plot viewer: the font in
// memory, its reader and the strokes of one character drawn into its cell.
//
// File: lines of two integers in columns 1-4 and 5-8. Per character a header (code, N), one
// unused line, then N - 1 stroke points on a grid from -15 to 15 (x to the right, y downwards,
// 15 the base line); an x of -64 lifts the pen.
#pragma once
#include <algorithm>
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
template <class Sink>
void ForEachStroke(const CharSet& font, float X1, float Y1, float X2, float Y2, unsigned char character,
                   Sink&& sink) {
  int s = int(character) - 31;
  if (s < 1 || s > kCharSlots - 1) return;
  int first = font.CHARSTART[s], end = font.CHARSTART[s + 1];
  if (first < 1 || end <= first) return;
  end = std::min(end, kCharPoints + 1);
  float XDX = X2 - X1, XDY = Y2 - Y1;
  // The up vector: only its y part is divided by the advance ratio, which gives horizontal
  // text its full height and slants text at other angles (the plots are drawn this way).
  float YDX = -XDY, YDY = XDX / kCellAdvance;
  auto place = [&](const std::array<int, 2>& p, float& x, float& y) {
    float u = (p[0] + 15) / 30.0f, v = (15 - p[1]) / 30.0f;
    x = X1 + XDX * u + YDX * v;
    y = Y1 + XDY * u + YDY * v;
  };
  for (int k = first; k <= end - 2; ++k) {
    const auto& P = font.CHARPTS[k];
    const auto& Q = font.CHARPTS[k + 1];
    if (P[0] == kPenLift || Q[0] == kPenLift) continue;
    float xa, ya, xb, yb;
    place(P, xa, ya);
    place(Q, xb, yb);
    sink(xa, ya, xb, yb);
  }
}

// ForEachStroke with a sink of a fixed type.
using StrokeSink = std::function<void(float xa, float ya, float xb, float yb)>;
void CharStrokes(const CharSet& font, float X1, float Y1, float X2, float Y2,
                 unsigned char character, const StrokeSink& sink);

}  // namespace common
