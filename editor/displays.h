// The displays a session opens besides the edited map, and the stroke font and background plot
// loads of the session start. Each one that is not built yet does nothing here; the work that
// builds it replaces its entry with the real routine (and removes it from displays.cpp).
#pragma once

namespace editor {

void PlotReset();       // empties the background plot display lists (plotlist.h)
void PlotListsEmpty();  // sets the ends of the plot's vector and polygon lists to 0
void PlotRead(int unit);  // reads the background plot file PlotFileName (plotread.h)
void PlotFit();         // moves the background plot into the map's coordinates
void OpenDxfMap();      // the converted DXF map in slot 6

}  // namespace editor
