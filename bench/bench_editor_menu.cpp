// TILK's menu refresh in pit design on the Qt kit (offscreen): the reload of the main menu and
// its hundred-odd deletions, greyings and texts, up to the menu bar as the program sees it next,
// beside one load of the same menu (the limit: a refresh takes at most ten loads).
#include <benchmark/benchmark.h>

#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/menustate.h"
#include "kit/window.h"
#include "qtkit.h"
#include "ratioreporter.h"

namespace {

void startKit() {
  if (!benchkit::startQtKit("tilk")) return;
  kit::showToolbar(30101);
  common::gProjectParams = common::DefaultProjectParams();
  editor::gCommandState.PitMode = true;
  editor::gAnswerSet.ShowPhase1 = 1;
  editor::gAnswerSet.ShowPhases = 1;
}

// One load of the main menu, up to the bar as the program sees it next.
void BM_MenuLoad(benchmark::State& state) {
  startKit();
  for (auto _ : state) {
    kit::loadMenu(editor::kMainMenu);
    kit::windowInfo(kit::InfoAreaHeight);
  }
}

void BM_PitMenuRefresh(benchmark::State& state) {
  startKit();
  for (auto _ : state) {
    state.PauseTiming();
    kit::loadMenu(editor::kMainMenu);
    kit::windowInfo(kit::InfoAreaHeight);
    state.ResumeTiming();
    editor::MenuRefresh();
    kit::windowInfo(kit::InfoAreaHeight);  // the bar as the program sees it next
  }
}

}  // namespace

BENCHMARK(BM_MenuLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PitMenuRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
  return benchratio::run(argc, argv, {{"pit menu refresh against one load", "BM_PitMenuRefresh", {"BM_MenuLoad"}, 10}});
}
