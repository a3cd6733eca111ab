// MIRRANE's interactive plot window. The main routine calls DISPLAYIT at the end-of-file code of
// a plot file; it returns when the user leaves the window (NEWPLOT tells whether to offer the
// plot-file dialog again).
#pragma once

namespace viewer {

void DISPLAYIT();

}  // namespace viewer
