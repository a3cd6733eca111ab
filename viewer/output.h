// MIRRANE's output commands: title-block scale, printing, image save and the DXF conversion start.
#pragma once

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

}  // namespace viewer
