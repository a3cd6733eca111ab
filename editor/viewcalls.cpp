// Stand-ins for the routines of viewcalls.h that are not written yet. Each is weak, so that its
// real definition wins, and is removed here when that definition is written.
#include "editor/viewcalls.h"

namespace editor {

#define VT_STANDIN __attribute__((weak))

VT_STANDIN void Digcommand(int, int, int, int& TokenReady, int& Redraw) { TokenReady = Redraw = 0; }

#undef VT_STANDIN

}  // namespace editor
