// Stand-ins for the routines of viewcalls.h that are not written yet. Each is weak, so that its
// real definition wins, and is removed here when that definition is written.
#include "editor/viewcalls.h"

#include "editor/commands.h"
#include "kit/graphics.h"
#include "kit/window.h"

namespace editor {

#define VT_STANDIN __attribute__((weak))

VT_STANDIN void PANVIEW(std::string_view, float) {}
VT_STANDIN void ZoomView(std::string_view, float) {}

// Without a zoom command there is nothing to digitize: the command ends at once.
VT_STANDIN bool ZOOMDISP() {
  gCommandState.CurCommand = "NONE";
  kit::setStatusText(1, kNoCommand);
  return false;
}

VT_STANDIN void BenchUp(bool& Changed) { Changed = false; }
VT_STANDIN void BenchDown(bool& Changed) { Changed = false; }
VT_STANDIN void CursorReadout(const kit::Event&) {}
VT_STANDIN void HCPLOT(float, float, float, float) {}
VT_STANDIN void Digcommand(int, int, int, int& TokenReady, int& Redraw) { TokenReady = Redraw = 0; }
VT_STANDIN void MenuRefresh() {}
VT_STANDIN ItemResult MenuItem(int) { return ItemResult::Nothing; }
VT_STANDIN void DropPicks() {}

VT_STANDIN void RedrawStart() {
  const common::ViewWindow& v = gViewWindow;
  kit::setDrawingArea(0, 0, 1, 1);
  kit::setUserUnits(v.ViewXMin, v.ViewXMax, v.ViewYMin, v.ViewYMax);
  kit::setPlotMode(kit::ModeNormal);
  kit::clear();
  common::PushView(gViewHistory, v);
  kit::setEventDelivery(kit::MouseMove, true);
}

VT_STANDIN bool RedrawStep() { return true; }
VT_STANDIN bool RedrawLayersDone() { return true; }

#undef VT_STANDIN

}  // namespace editor
