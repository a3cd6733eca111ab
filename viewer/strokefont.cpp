/*
 * Loads the stroke font into gCharSet, stores each plot character as one Char-kind vector spanning
 * its cell, and later draws the character by replaying its strokes inside that cell. PLTCHR writes
 * into the display list while a plot is read; PLTPLCHR serves screen drawing.
 */
#include "viewer/strokefont.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/help.h"
#include "kit/graphics.h"
#include "runtime/fmt.h"
#include "runtime/iostat.h"
#include "runtime/units.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/stop.h"
#include "viewer/ui.h"

namespace viewer {

void LOADCHR() {
  // The search for a free unit starts at 20.
  int unit = rt::firstFreeUnit(20);
  int st = rt::openUnit(unit, common::PProgData("CHARSET.ASC", "GEN"), rt::FileStatus::Old);
  if (st != rt::kOk) st = rt::openUnit(unit, "CHARSET.ASC", rt::FileStatus::Old);
  if (st != rt::kOk) {
    WarningBeep();
    WarnBox("Bad Character Set File Specified: \rCHARSET.ASC", "CHARSET Error");
    StopProgram(1);
  }
  LoadCharSetFrom(rt::unitLines(unit), gCharSet);
  rt::closeUnit(unit);
}

void PLTCHR(float& X, float& Y, unsigned char character, float height, float angle) {
  // The cell ends height × kCellAdvance away along the angle. With angle 90, XOUT stays X and YOUT
  // becomes Y + height × kCellAdvance.
  float rad = angle / 57.29578f;
  float adv = height * kCellAdvance;
  float XOUT = X + std::cos(rad) * adv;
  float YOUT = Y + std::sin(rad) * adv;
  // Horizontal text raises the top of the extents to the top of its cells.
  if (angle == 0) gDisplayList.PYMAX = std::max(gDisplayList.PYMAX, Y + adv);
  NextVector();
  // The stored pen is capped at 127.
  int pen = std::min<int>(gPenState.CURPEN, 127);
  PUTVECT(X, Y, XOUT, YOUT, pen, character, VectorKind::Char);
  X = XOUT;
  Y = YOUT;
}

void PLTPLCHR(float X1, float Y1, float X2, float Y2, unsigned char character) {
  CharStrokes(gCharSet, X1, Y1, X2, Y2, character, [](float xa, float ya, float xb, float yb) {
    kit::moveTo(xa, ya);
    kit::lineTo(xb, yb);
  });
}

}  // namespace viewer
