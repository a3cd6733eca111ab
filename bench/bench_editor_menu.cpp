// TILK's menu refresh in pit design on the Qt kit (offscreen): the reload of the main menu and
// its hundred-odd deletions, greyings and texts, up to the menu bar as the program sees it next,
// beside one load of the same menu (the limit: a refresh takes at most ten loads).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/menustate.h"
#include "kit/window.h"

namespace {

void startKit() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static char arg0[] = "bench";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "tilk");
  kit::RootWindowSpec spec;
  spec.width = 1024;
  spec.height = 768;
  kit::openRootWindow(spec);
  kit::showToolbar(30101);
  common::gProjectParams = common::DefaultProjectParams();
  editor::gCommandState.PitMode = true;
  editor::gAnswerSet.ShowPhase1 = 1;
  editor::gAnswerSet.ShowPhases = 1;
}

template <class F>
double seconds(F f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  kit::windowInfo(kit::InfoAreaHeight);  // the bar as the program sees it next
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PitMenuRefresh(benchmark::State& state) {
  startKit();
  double refreshing = 0, loading = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loading += seconds([] { kit::loadMenu(editor::kMainMenu); });
    state.ResumeTiming();
    refreshing += seconds([] { editor::MenuRefresh(); });
  }
  state.counters["loads"] = refreshing / loading;
  state.counters["within_10_loads"] = refreshing <= 10 * loading ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_PitMenuRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
