// Plot files: the plot codes and the plot writer.
//
// A plot file (root + ".PLT") is a text file of records: a plot code on a line of its own, then
// the code's data lines (common/plotrecord.h reads them). Its companion scale file (root +
// ".SCL") holds the plot window XMIN XMAX YMIN YMAX on one free-format line.
//
// Writing: set the window and offset fields of gPlotWriterState, call PLTOPEN, then any of the
// element writers; for a further plot in the same file write code 7 (PLTWINT) and PLTWSECT;
// finally write code 9 and close the unit (rt::closeUnit). Every line writer writes one line.
#pragma once
#include <string_view>

#include "common/plotcodes.h"
#include "runtime/text.h"

namespace common {

// The writer's state. All fields start at zero.
struct PlotWriterState {
  int Pen = 0;          // pen last written with code 6
  float Height = 0;     // text height last written with code 8
  int Unit = 0;         // unit of the open plot file (set by PLTOPEN)
  float PlotTextAngle = 0;  // degrees counterclockwise from +X
  // Running extents of the text boxes written since PLTOPEN.
  float ExtXMin = 0, ExtXMax = 0, ExtYMin = 0, ExtYMax = 0;
  int HorJust = 0;      // 1 left, 2 centre, other right
  int VertJust = 0;     // 1 (or 0) top, 2 middle, 3 baseline
  // Plot window in the caller's coordinates: lines and rectangles are clipped to it and PLTOPEN
  // writes it to the scale file. Set by the caller before PLTOPEN.
  float WinXMin = 0, WinXMax = 0, WinYMin = 0, WinYMax = 0;
  // Added to every point written for lines, rectangles and texts. Set by the caller.
  float OffsetX = 0, OffsetY = 0;
  rt::Text<80> TextBuffer;
};
inline PlotWriterState gPlotWriterState;

// The selection held beside the current map record, read by MapSelected: mode 1 to 8 tests map
// flag number mode; -1 compares the map title with Name; -2 with the lines of the text file open
// on the unit passed to MapSelected.
struct MapSelection {
  int Mode = 0;
  rt::Text<16> Name;
};
inline MapSelection gMapSelection;

// Number forms: 15 characters, left-adjusted, trailing zeros of the decimals dropped ("0." for
// zero, "100." for 100, "0.5" for 0.5). A value too wide for its fixed-point field is given in
// exponent form (for example "1.5E+12"), which every reader reads.
rt::Text<15> PLTRFMT(float value);
rt::Text<15> PLTDFMT(double value);
rt::Text<12> PLTITXT(int value);  // the integer, left-adjusted

// Opens the plot file root + ".PLT" on the unit (after deleting it and writing the scale file
// root + ".SCL" with the window) and writes the header: code 39 with the geometry (x1, y1, z1,
// x2, y2, z2), pen 1 and height 1. Resets the text extents and the remembered pen and height.
// Returns 0, or the run-time status of a failed open (the writer itself reports nothing).
int PLTOPEN(int unit, std::string_view root, const float geometry[6]);
void PLTWSECT(int unit, const float geometry[6]);  // code 39 and the geometry
void PLTWPEN(int pen);    // code 6 and the pen, always
void PLTWPENC(int pen);   // as PLTWPEN, nothing when the pen is the remembered one
void PLTWHGT(float height);  // code 8 and the height when it differs from the remembered one
void PLTWELEV(float elevation);  // code 41 and the value
void PLTW40(int unit);    // code 40 alone
void PLTANGLE(float angle);  // sets PlotTextAngle (degrees counterclockwise from +X)
// Horizontal 1 left, 2 centre, other right; vertical 1 or 2 top, 3 middle, other baseline.
void PLTJUST(int horizontal, int vertical);
// The polyline x[0..n-1], y[0..n-1] clipped to the window, as codes 3 and 1.
void PLTWLINE(int n, const float* x, const float* y);
// A horizontal or vertical segment of the given width as a filled rectangle (code 15). A segment
// that is neither (after clipping) is reported and stops the program.
void QVRECTA(const float x[2], const float y[2], float width);
// A justified text (at most 80 characters) as code 4; widens the text extents.
void PLTWTEXT(float x, float y, std::string_view text);
void PLTWINT(int unit, int value);
void PLTWREAL(int unit, float value);
void PLTWXY(int unit, float x, float y);
void PLTWSIX(int unit, const float v[6]);
void PLTWSIXD(int unit, const double v[6]);
// Widens the text extents by the top-left, bottom-right and top-right corners of a text box.
void PLTTBOX(float height, float azimuth, int nchar, float x, float y, float widthFactor);
void PLTEXTEND(float x, float y);
// Whether the current map record (gMapRecordBuffer) is selected by gMapSelection.
bool MapSelected(int unit);

// Writes the scale file: one free-format line XMIN XMAX YMIN YMAX. Returns 0 or a run-time status.
int WriteScaleFile(int unit, std::string_view path, float xmin, float xmax, float ymin, float ymax);

}  // namespace common
