// Stroke text of the plot viewer: loading the shared vector character set, the character cells
// that store plot text in the display list, and the drawing of a character into its cell.
#pragma once
#include "common/strokefont.h"

namespace viewer {

using common::CharSet;
using common::CharStrokes;
using common::gCharSet;
using common::kCellAdvance;
using common::kCharPoints;
using common::kCharSlots;
using common::kPenLift;
using common::LoadCharSetFrom;
using common::StrokeSink;

// Loads the font from "CHARSET.ASC" of the shared "General" settings folder, else of the
// current folder. When neither opens: beep, message, ProgramStop.
void LOADCHR();

// Stores the cell of one character starting at (X, Y) and moves (X, Y) to its end.
void PLTCHR(float& X, float& Y, unsigned char character, float height, float angle);

// Draws one character into its cell with the kit's move and draw, in the caller's units,
// colour and line style.
void PLTPLCHR(float X1, float Y1, float X2, float Y2, unsigned char character);

}  // namespace viewer
