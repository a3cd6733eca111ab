// MIRRANE's output commands: title-block scale, printing, image save and the DXF conversion start.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// The title-block scale dialog: returns the scale and sets skip when the user closed the dialog
// without OK. The plot number is shown in the dialog's title.
void READSC(float& scale, int plot, bool& skip);

// Prints the window X1..X2, Y1..Y2 of the current plot, to fit the page or to scale.
void HCPLOT(float X1, float X2, float Y1, float Y2, int plot, bool toScale);
// The print alignment settings; with readOnly false the user edits them in dialog 104 first.
void READALIGN(int& VALIGN, int& HALIGN, float& VADJ, float& HADJ, float& VOFF, float& HOFF, bool readOnly);

// "Save Image as Bitmap" (menu 40023).
void SaveImageAsBitmap();
// "DEL.BMP", saved before each F9 print.
void SaveScreenBeforePrint();
// "Convert Current Plot to DXF" (menu 40027, F10): starts DELVOR on the plot shown.
void ConvertCurrentPlot(int plot);

// The arguments DELVOR is started with: "FN=" + the plot file without its last four characters,
// "NU=" + the plot in four digits, "VK=VKPCFINF.DAT" when vk is set, "IX=" and "IY=" + the window
// position in six digits. A position that six digits cannot hold (a negative one) is passed as -1,
// which DELVOR reads as the kit's default position.
std::vector<std::string> ConverterArguments(std::string_view FILEDAT, int plot, bool vk, int left, int top);

// The print alignment values, with their defaults.
struct PrintAlignment {
  int VALIGN = 1;  // 1 bottom, 2 centre, 3 top
  int HALIGN = 1;  // 1 left, 2 centre, 3 right
  float VADJ = 1.0f, HADJ = 1.0f;  // printer scale adjustment factors
  float VOFF = 0.0f, HOFF = 0.0f;  // border offsets in plot units
};

// The line of "MIRRALIGN.ANS" for the values, and the values of a line: fields read before a
// damaged one are kept, the rest keep the defaults; the justifications are limited to 1..3 and
// an adjustment factor of zero or less (a blank field) is taken as 1.0.
std::string AlignmentLine(const PrintAlignment& a);
PrintAlignment ParseAlignmentLine(std::string_view line);

// Printing to scale: the window keeps its left, centre or right edge (bottom, centre, top) as
// the alignment says and takes the paper's size W by H (inches) times the plot scale S.
void ScaleWindow(float& X1, float& X2, float& Y1, float& Y2, float S, float W, float H,
                 const PrintAlignment& a);

// The part of the page a window fills when printed to fit, centred, keeping the window's shape;
// p is the page's width over its height. Fractions of the page, origin at the lower left.
struct PageArea {
  float left = 0, right = 1, bottom = 0, top = 1;
};
PageArea FitPageArea(float X1, float X2, float Y1, float Y2, float p);

// A window of no width or no height widened about its centre so that it can be printed: the
// missing side takes the other side's length (1 plot unit when both are missing).
void WidenFlatWindow(float& X1, float& X2, float& Y1, float& Y2);

}  // namespace viewer
