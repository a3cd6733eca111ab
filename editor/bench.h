// Benches and the layer-done tests of the redraw, the cursor read-out of the status bar and the
// trace name written from an elevation.
#pragma once
#include "kit/events.h"
#include "runtime/text.h"

namespace editor {

// Event kind of a read-out without a cursor position (only "z:" and "L: " change).
constexpr int kNoPosition = -999;

// One bench up or down (pit design with the single-level view only; else a beep). At the top or
// bottom bench the bench stays with a beep; the trace name follows the bench in every case.
void BenchUp(bool& Changed);
void BenchDown(bool& Changed);
// Keeps the current trace name's height within its bench while moving it to CurLevel. A name
// that is not a number counts as the base elevation.
void BenchTraceName();

// The layer-done tests of the redraw: true when a layer needs no more drawing (all of it drawn,
// or not shown at all). PhaseDone: Code 0 the edited map, 1..3 the display slots 3..5; another
// code shows "Illegal Phase Code in Function PhaseDone" and the program stops.
bool PhaseDone(int Code);
bool GradeRowsDone(int Row);
bool PlotPointsDone();
bool PlotHeadersDone();
bool SlotPending();

// Status parts 2 to 7 for the event's position in view units: world easting ("x:") and
// northing ("y:"), elevation ("z:"), block level ("L: "), column ("C:") and row ("R:"). Kind
// kNoPosition writes only "z:" and "L: ". Also keeps the world position for the audit echo.
void CursorReadout(const kit::Event& Event);
// A block index int(loc / size + 1) as three digits, or "---" when it is outside -99..999 or
// cannot be computed (no block size, beyond the integer range).
std::string BlockIndexText(double loc, double size);

// The value written with the format rfmt chooses for it, moved to column 1 of a 16-character name.
void RealName(rt::Text<16>& Name, float Value);

}  // namespace editor
