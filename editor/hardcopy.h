// The hardcopy of the view (F9 and "Print Current Screen"): the page fit, and the layers drawn
// into the kit's hardcopy device in passes of one element per layer, as the screen's redraw does,
// with the background plot that the screen shows. HCPLOT itself is declared in viewcalls.h.
#pragma once

namespace editor {

// The area fitted to a page whose width is p percent of its height: a page narrower than the
// area prints a strip of the full height centred on it, a wider one the full width.
void FitHardcopyArea(float& X1, float& X2, float& Y1, float& Y2, int p);

}  // namespace editor
