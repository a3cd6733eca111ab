/*
 * Loads a stroke character set from a file, draws stroke characters, and holds a table of 14
 * marker symbols drawn on a unit square about their centre. A symbol is a run of points in
 * kSymbolTable, found through kSymbolStart and kSymbolCount. forEachRun scales each point by Size,
 * turns it by gSymbolAngle when that is nonzero, and splits the run at pen lifts. SymbolRuns
 * collects the pieces as point lists; pcntr draws them with kit::polyline.
 */
#include "editor/font.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/help.h"
#include "common/strokefont.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editor/mainprogram.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "runtime/iostat.h"
#include "runtime/units.h"

namespace editor {

namespace {

constexpr int kFontUnit = 20;
// P marks a pen lift in the symbol table below; its y is not used.
constexpr float P = kSymbolPenUp;

}  // namespace

void LoadCharset() {
  // The whole path: a long settings folder must not cut the file name off.
  std::string path = common::PProgData("CHARSET.ASC", "GEN");
  while (!path.empty() && path.back() == ' ') path.pop_back();
  // A character set that cannot be opened ends the program through StopTilk(1) after the message,
  // so the read below never runs without the file.
  if (rt::openUnit(kFontUnit, path, rt::FileStatus::Old) != rt::kOk) {
    common::ui::Beep();
    kit::messageBox(kit::BoxOk, kit::IconStop, "Bad Character Set File Specified: \r" + path,
                    "CHARSET Error");
    StopTilk(1);
  }
  // All of the file's lines are read into the shared gCharSet before the unit is closed.
  common::LoadCharSetFrom(rt::unitLines(kFontUnit), common::gCharSet);
  rt::closeUnit(kFontUnit);
}

void DrawStrokeChar(float X0, float Y0, float X1, float Y1, char character) {
  // The character is passed as unsigned so that characters above 127 do not become negative codes.
  // Each stroke is a separate move and line, so strokes need not join.
  common::CharStrokes(common::gCharSet, X0, Y0, X1, Y1, static_cast<unsigned char>(character),
                      [](float xa, float ya, float xb, float yb) {
                        kit::moveTo(xa, ya);
                        kit::lineTo(xb, yb);
                      });
}

// Circle points every 15 degrees on radius 0.5, held with three decimals.
const SymbolPoint kSymbolTable[kSymbolPoints + 1] = {
    {0, 0},
    // 0 square (1..5)
    {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
    // 1 asterisk (6..13)
    {0, -0.5f}, {0, 0.5f}, {P, 0}, {0.433f, 0.25f}, {-0.433f, -0.25f}, {P, 0}, {-0.433f, 0.25f},
    {0.433f, -0.25f},
    // 2 diamond (14..18)
    {0, -0.5f}, {0.4f, 0}, {0, 0.5f}, {-0.4f, 0}, {0, -0.5f},
    // 3 triangle up (19..22)
    {0.577f, -0.5f}, {0, 0.5f}, {-0.577f, -0.5f}, {0.577f, -0.5f},
    // 4 plus (23..27)
    {0, 0.5f}, {0, -0.5f}, {P, 0}, {0.5f, 0}, {-0.5f, 0},
    // 5 diagonal cross (28..32)
    {0.5f, 0.5f}, {-0.5f, -0.5f}, {P, 0}, {-0.5f, 0.5f}, {0.5f, -0.5f},
    // 6 hexagon (33..39)
    {0, -0.5f}, {0.433f, -0.25f}, {0.433f, 0.25f}, {0, 0.5f}, {-0.433f, 0.25f}, {-0.433f, -0.25f},
    {0, -0.5f},
    // 7 six-pointed star (40..48)
    {-0.433f, 0.25f}, {0.433f, 0.25f}, {0, -0.5f}, {-0.433f, 0.25f}, {P, 0}, {-0.433f, -0.25f},
    {0.433f, -0.25f}, {0, 0.5f}, {-0.433f, -0.25f},
    // 8 arrow up (49..53)
    {0, -0.5f}, {0, 0.5f}, {-0.2f, 0.2f}, {0.2f, 0.2f}, {0, 0.5f},
    // 9 circle (54..78), counterclockwise from (0.5, 0)
    {0.5f, 0}, {0.483f, 0.129f}, {0.433f, 0.25f}, {0.354f, 0.354f}, {0.25f, 0.433f},
    {0.129f, 0.483f}, {0, 0.5f}, {-0.129f, 0.483f}, {-0.25f, 0.433f}, {-0.354f, 0.354f},
    {-0.433f, 0.25f}, {-0.483f, 0.129f}, {-0.5f, 0}, {-0.483f, -0.129f}, {-0.433f, -0.25f},
    {-0.354f, -0.354f}, {-0.25f, -0.433f}, {-0.129f, -0.483f}, {0, -0.5f}, {0.129f, -0.483f},
    {0.25f, -0.433f}, {0.354f, -0.354f}, {0.433f, -0.25f}, {0.483f, -0.129f}, {0.5f, 0},
    // 10 hourglass (79..83)
    {-0.25f, 0.5f}, {0.25f, 0.5f}, {-0.25f, -0.5f}, {0.25f, -0.5f}, {-0.25f, 0.5f},
    // 11 square with both diagonals (84..92)
    {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f},
    {P, 0}, {-0.5f, -0.5f}, {0.5f, 0.5f},
    // 12 square with one diagonal (93..98)
    {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f},
    // 13 square with the other diagonal (99..104)
    {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f},
};
// For code 9, the circle starts at entry 54 and has 25 points, ending at 78, where (0.5, 0) closes
// it.
const int kSymbolStart[14] = {1, 6, 14, 19, 23, 28, 33, 40, 49, 54, 79, 84, 93, 99};
const int kSymbolCount[14] = {5, 8, 5, 4, 5, 5, 7, 9, 5, 25, 5, 9, 6, 6};

namespace {

// Hands each pen-down run of symbol Code to run(xs, ys, n), in fixed arrays: the grade display
// draws a symbol per block, and a heap list per symbol would cost more than drawing it.
template <class Run>
void forEachRun(float X, float Y, int Code, float Size, Run run) {
  // Codes outside 0..13 give no runs here without a message; only pcntr reports them.
  if (Code < 0 || Code > 13) return;
  const bool turned = gSymbolAngle != 0.0f;
  float s = 0, c = 1;
  if (turned) {
    // Degrees become radians, and the turn is counterclockwise. For example, at 90 degrees s≈1 and
    // c≈0, so point (0.5, 0) with Size 2 gives px=1, py=0 and lands at (X, Y+1).
    const float a = gSymbolAngle * 3.14159f / 180.0f;
    s = std::sin(a);
    c = std::cos(a);
  }
  // The table's last index is 104, so kSymbolPoints is at least 104. That is more than any one
  // symbol's 25 points.
  float xs[kSymbolPoints], ys[kSymbolPoints];
  int n = 0;
  const int first = kSymbolStart[Code];
  for (int k = first; k < first + kSymbolCount[Code]; ++k) {
    const SymbolPoint& p = kSymbolTable[k];
    // A pen lift ends the current run. A lift with nothing before it yields no empty run.
    if (p.x <= -900.0f) {
      if (n > 0) run(xs, ys, n);
      n = 0;
      continue;
    }
    const float px = Size * p.x, py = Size * p.y;
    if (turned) {
      xs[n] = X + c * px - s * py;
      ys[n] = Y + s * px + c * py;
    } else {
      xs[n] = X + px;
      ys[n] = Y + py;
    }
    ++n;
  }
  // The final run has no pen lift after it, so it is handed on here.
  if (n > 0) run(xs, ys, n);
}

}  // namespace

std::vector<std::vector<SymbolPoint>> SymbolRuns(float X, float Y, int Code, float Size) {
  std::vector<std::vector<SymbolPoint>> runs;
  forEachRun(X, Y, Code, Size, [&runs](const float* xs, const float* ys, int n) {
    // Each pen-down run becomes its own list, so a caller can draw them as separate polylines; an
    // invalid code gives an empty result.
    auto& r = runs.emplace_back();
    for (int i = 0; i < n; ++i) r.push_back({xs[i], ys[i]});
  });
  return runs;
}

void pcntr(float X, float Y, int Code, float Size) {
  // Unlike SymbolRuns, a bad code is reported to the user before returning.
  if (Code < 0 || Code > 13) {
    common::ui::Beep();
    kit::messageBox(kit::BoxOk, kit::IconStop, "ERROR: Illegal symbol code in S/R pcntr",
                    "System Error");
    return;
  }
  forEachRun(X, Y, Code, Size, [](const float* xs, const float* ys, int n) { kit::polyline(xs, ys, n); });
}

}  // namespace editor
