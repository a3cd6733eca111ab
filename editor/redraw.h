// The progressive redraw: after every view change the area is cleared and the cursors reset;
// each idle pass then draws one more item of every unfinished layer, in a fixed order (grade
// blocks, background plot polygons and vectors, the three phase or partner slots, the DXF map,
// the edited map, the overlays), so the program answers input at any moment.
#pragma once
#include <array>

namespace editor {

struct RedrawState {
  int PlotPointEnd = 0;     // last vector of the background plot range drawn
  short PlotHeaderEnd = 0;  // last polygon header of that range
  int PlotHeaderNext = 1;   // next polygon header to draw
  int PlotPointNext = 1;    // next vector to draw
  std::array<int, 7> RedrawRec{0, 0, 1, 1, 1, 1, 1};  // next record of slots 2..6
  int GradeRow = 1;         // next row of the grade-block display
  int GradeRowCount = 0;    // rows of the grade-block display, set when it is set up
  bool OverlaysDrawn = false;
  // Slots whose read failure has been reported since the last redraw start: a damaged pair
  // gives one message per redraw, not one per record.
  std::array<bool, 7> ReadErrorShown{};
  bool ViewShown = false;  // the command loop runs: a view of the session's map is on the screen
};
inline RedrawState gRedrawState;

// True while the background plot is shown with polygons in its range.
bool PlotShowsPolygons();

// Clears the status read-out and the area (background pen), records the view in the history
// (unless told not to), resets every layer's cursor and switches mouse moves on.
void RedrawStart(bool recordView = true);
// The view drawn again from the start, for a routine that keeps the program in a loop of its own
// while the command loop waits (the tablet set-up, whose answer-set selector blanks the area): the
// routine calls RedrawStep in its idle passes until it is true. False, and nothing drawn, when no
// view of a session is on the screen (the set-up that starts a session comes before its view).
bool RedrawView();
// One idle pass; true once every layer and the overlays are drawn.
bool RedrawStep();
// True when the layers under the cursor are drawn: grade blocks, background plot, the phase or
// partner slots and the edited map.
bool RedrawLayersDone();

}  // namespace editor
