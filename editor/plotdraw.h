// The background plot stages of the redraw: one filled polygon, then one vector, per idle pass,
// from the range that ChoosePlotRange set (plotread.h).
#pragma once

namespace editor {

// The next polygon header of the range that is filled: its box meets the view and it has fewer
// than 4,094 points. Headers passed over cost no pass of their own.
void DrawPlotHeader();
// The next vector of the range that lies in the view: a line, a filled rectangle or a stroke
// character (texts hidden with F3: a line along the character's base when the file holds one
// plot, nothing with several). Vectors outside the view are passed over in the same pass.
void DrawPlotVector();

}  // namespace editor
