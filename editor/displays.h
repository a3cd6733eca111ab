// The background plot loads of the session start and of the background plot dialog.
#pragma once

namespace editor {

void PlotReset();       // empties the background plot display lists (plotlist.h)
void PlotListsEmpty();  // sets the ends of the plot's vector and polygon lists to 0
void PlotRead(int unit);  // reads the background plot file PlotFileName (plotread.h)
void PlotFit();         // moves the background plot into the map's coordinates

}  // namespace editor
