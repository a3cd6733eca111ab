// The background plot stages of the redraw and of the print: one filled polygon, then one
// vector, per pass, from the range that ChoosePlotRange set.
#pragma once

namespace editor {

// The next polygon header of the range that is filled: its box meets the view and it has fewer
// than 4,094 points. Headers passed over cost no pass of their own.
void DrawPlotHeader();
// The next vector of the range that lies in the view: a line, a filled rectangle or a stroke
// character (texts hidden with F3: a line along the character's base when the file holds one
// plot, nothing with several). Vectors outside the view are passed over in the same pass.
void DrawPlotVector();
// The print's stages, against the printed area X1..X2, Y1..Y2: a polygon is filled only when its
// box lies wholly inside the area, and hidden texts always print as lines along their bases.
void PrintPlotHeader(float X1, float X2, float Y1, float Y2);
void PrintPlotVector(float X1, float X2, float Y1, float Y2);

}  // namespace editor
