// The plot interpreter: reads the plot codes of one open plot file into the display list,
// through the pen interface, and at the end-of-file code hands the list to the plot window.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "runtime/text.h"

namespace common {
class PlotStream;
}

namespace viewer {

// The pen interface: pen position, last pen state and current pen, kept for the whole run.
struct PenState {
  float CURX = 0, CURY = 0;
  int LASTPEN = 0;  // 2 draw, 3 move; 0 before the first pen movement of the run
  std::int16_t CURPEN = 0;
};

inline PenState gPenState;

// State of the interpreter. The pen state, IPEN and CSIZ carry over from file to file; the
// plot geometry of code 39, the plot names and the vertical exaggeration are set anew for
// every file (ResetFileState).
struct PlotReaderState {
  int ICODE = 0;
  float X = 0, Y = 0;       // current point
  int IPEN = 0;             // 2 or 3 after the first draw or move code; 0 before
  float CSIZ = 1.0f;        // text height
  float ANG = 0;            // text angle, degrees counter-clockwise from +X
  rt::Text<100> ISTR;
  int NCHAR = 0;
  float XT = 0, YT = 0, SIZE = 0;
  int N = 1;                // plot number being read
  float SCOLD = 1.0f;       // title-block scale
  std::array<double, 3> CORNLL{}, CORNUR{};
  bool PLANPLOT = false, NOELEV = false, EASTSECT = false, NORTHSECT = false, ANGLEDSECT = false;
  float VERTEXAG = 1.0f, VERTEXAGBASE = 0;
  float unitDirX = 0, unitDirY = 0;  // horizontal direction of the last section record
  bool tableFull = false;            // plot 2048 was closed by code 7
};

inline PlotReaderState gPlotReaderState;

// How one pass over a file ended.
enum class ReadEnd {
  EndOfFile,  // code 9: the window was shown
  StopCode,   // codes 17-20, 24-27, 29, 30: the file ends quietly
};

// Clears what one file must not hand on to the next: plot names, levels and section geometry
// of the per-plot table, the code-39 flags and the vertical exaggeration. Called by the main
// routine before each file, after INITDISPLAY.
void ResetFileState();

// Interprets the plot codes of the file until code 9 or a stop code. A damaged file (read
// error, illegal code) shows its message and ends the program (ProgramStop).
ReadEnd InterpretPlotFile(common::PlotStream& in);

// The pen interface.
void PENPLOT(float x, float y, int ipen);
void SETPEN(int& pen);
void SETPOS(float x, float y);

// Element builders.
void PUTTEXT(float x, float y, float height, const rt::Text<100>& text, float angle, int nchar);
void RECTA(float x1, float y1, float x2, float y2);

// The read-error stop: message, then ProgramStop.
[[noreturn]] void PLOTREADERR();

}  // namespace viewer
