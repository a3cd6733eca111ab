#include "editor/pitstubs.h"

#include <string_view>

#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/seams.h"
#include "kit/window.h"

namespace editor::pitstub {

namespace {

void protocol(std::string_view name, std::string_view prompt) {
  const CommandState& cs = gCommandState;
  if (!prompt.empty()) kit::setStatusText(1, prompt);
  if (cs.InToken == cs.CurCommand) return;  // starts: nothing is held
  if (cs.InToken == "CANCEL") return;        // nothing pending to drop; the command stays
  if (IsCommand(cs.InToken.view())) {
    EndOrSwitchCommand();
    return;
  }
  RefuseToken(name, "Please select CANCEL or FINISH");
}

}  // namespace

void GRABPHASE() {
  protocol("GRABPHASE",
           "GRABPHASE: Left-Click on background phase polyline(s) to import to current map.When done, click "
           "FINISH to exit");
}

// Its prompt is the summary of the expansion settings; no road is picked while it runs.
void EXPAND() {
  ExpandStatus();
  protocol("EXPAND", "");
  if (!(gCommandState.CurCommand == "EXPANDUP") && !(gCommandState.CurCommand == "EXPANDDOWN")) gPitWork.RoadCount = 0;
}

void VOLUME() {
  protocol("VOLUME", "VOLUME: Click one or more Dump Contours to Evaluate. Right Click=Multiple Picks Along Line");
}

void SWBACK() { protocol("SWBACK", "SWBACK: Pick spot on Road to Switchback.  Then pick on Tangent."); }

}  // namespace editor::pitstub
