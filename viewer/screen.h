// Screen drawing of the plot window: the redraw preparation of the current plot, the drawing of
// one display-list item per pass of the event loop, and the cursor read-out in the status bar.
// The vector and polygon drawing rules are shared with printing (DrawPlotAll).
#pragma once
#include <array>

#include "viewer/displaylist.h"
#include "viewer/navigation.h"
#include "viewer/readout.h"

namespace viewer {

// Drawing state of the current plot, set by each redraw preparation and advanced by each item.
struct ScreenState {
  int plot = 1;  // current plot, 1 to NSECT
  int nextVector = 1, lastVector = 0;
  int nextPolygon = 1, lastPolygon = 0;
  int nextItem = 1, lastItem = 0;
  int itemTag = 0;  // tag of the item being drawn
  ReadoutGeometry geometry;  // plot geometry for the read-out, restored per plot
  double mouseX = 0, mouseY = 0;  // last mouse position, plot units
  bool itemsLeft() const { return nextItem <= lastItem; }
};

inline ScreenState gScreen;

// Copies the geometry the interpreter left (code 39 flags and points, section direction,
// vertical exaggeration) and the project values into gScreen.geometry. Called on entry.
void LoadReadoutGeometry();

// Redraw preparation: status parts 1-7 blank and part 8 the plot name; drawing area, user units
// = gViewWindow, normal mode, background; drawing cursors to the current plot; the plot's
// geometry for the read-out; pushes the view onto `history`; writes the read-out for the last
// mouse position; switches mouse-move events on.
void PrepareRedraw(ViewHistory& history);

// Draws the next item of the current plot (when one remains) and advances the item number.
void DrawOneItem();

// Writes status parts 1 to 6 for the mouse at (GX, GY). afterRedraw selects the grid range
// (-99 to 1999 after a redraw, -99 to 2048 on a mouse move).
void CursorReadout(double GX, double GY, bool afterRedraw);

// The vector and polygon rules shared by the screen and the printout. `view` is the shown
// window; nothing wholly outside it is drawn. With `shown` false only the skipping is done.
void DrawVector(const Vector& v, const ViewWindow& view, bool textOff, bool shown);
void DrawPolygon(const Polygon& p, const ViewWindow& view, bool shown);
// Whether the vector (a tab as its character already taken as a blank) or the polygon is drawn
// in the view: not wholly outside it, text cells with their margin, no polygon too big to draw.
bool VectorInView(const Vector& v, const ViewWindow& view, bool textOff);
bool PolygonInView(const Polygon& p, const ViewWindow& view);

// Printing: every vector of plot k in order, then every polygon, into the current drawing area
// and user units `view`; the merged-plot switches are not consulted.
void DrawPlotAll(int k, const ViewWindow& view);
// Whether DrawPlotAll of plot k draws anything inside `view`: a figure that lies along its edges
// (a frame), or only touches them, shows nothing there.
bool PlotShowsIn(int k, const ViewWindow& view);

}  // namespace viewer
