// Menu changes on the Qt kit (offscreen): deleting the 500 plot items of MIRRANE's menu, as the
// viewer does for a file of one plot, beside one load of the same menu (the limit: the deletions
// take at most ten loads); and the built MIRRANE opening the demo's plot files (DEMOPLOT, 5 KB,
// and the background plots DEMOBKG, 15 KB) to the first complete picture, as users start it,
// beside the least a Qt window with a menu bar and a status bar costs, shown maximised as
// MIRRANE's and ended at its first painting (the limit: at most 1.2 times it, in the processor
// time of the two processes).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/window.h"
#include "process.h"
#include "qtkit.h"
#include "ratioreporter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMenu = 30001;
constexpr int kFirstPlotItem = 41001, kPlotItems = 500;

// One load of the menu, up to the bar on the screen.
void loadMenu() {
  kit::loadMenu(kMenu);
  kit::windowInfo(kit::InfoAreaHeight);
}

void BM_MenuLoad(benchmark::State& state) {
  benchkit::startQtKit("mirrane");
  for (auto _ : state) loadMenu();
}

void BM_Delete500MenuItems(benchmark::State& state) {
  benchkit::startQtKit("mirrane");
  for (auto _ : state) {
    state.PauseTiming();
    loadMenu();
    state.ResumeTiming();
    for (int id = kFirstPlotItem; id < kFirstPlotItem + kPlotItems; ++id) kit::deleteMenuItem(id);
    kit::windowInfo(kit::InfoAreaHeight);  // the bar as the program sees it next
  }
}

fs::path buildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// The built viewer on a plot file of the demo: from the start of the process to the first
// complete picture (the playback's idle line), then it closes.
void BM_MirraneOpens(benchmark::State& state, const char* plot) {
  const fs::path build = buildFolder();
  const std::string mirrane = (build / "bin" / "mirrane").string(), demo = (build / "bin" / "vt-demo").string();
  if (!fs::exists(mirrane) || !fs::exists(demo)) {
    state.SkipWithError("mirrane or vt-demo is not built");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("vt_bench_mirrane_" + std::to_string(::getuid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (!benchprocess::run(demo, {dir.string()}, {}, dir).ok) {
    state.SkipWithError("vt-demo failed");
    return;
  }
  std::ofstream(dir / "play.txt") << "idle\nclose\n";
  for (auto _ : state)
    benchprocess::report(state, benchprocess::run(mirrane, {std::string("FN=") + plot, "PREVIEW"},
                                                  {"QT_QPA_PLATFORM=offscreen", "KIT_PLAYBACK=" + (dir / "play.txt").string()}, dir));
}

// The limit of the start: a plain Qt window with a menu bar of MIRRANE's ten entries and a
// status bar, from the start of its process to its first painting.
void BM_PlainQtWindow(benchmark::State& state) {
  const std::string plain = (buildFolder() / "bench-bin" / "vt-plain-window").string();
  if (!fs::exists(plain)) {
    state.SkipWithError("vt-plain-window is not built");
    return;
  }
  for (auto _ : state)
    benchprocess::report(state, benchprocess::run(plain, {}, {"QT_QPA_PLATFORM=offscreen"}, fs::temp_directory_path()));
}

}  // namespace

BENCHMARK(BM_MenuLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Delete500MenuItems)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_MirraneOpens, demo_plot, "DEMOPLOT")->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK_CAPTURE(BM_MirraneOpens, background_plots, "DEMOBKG")->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_PlainQtWindow)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

int main(int argc, char** argv) {
  return benchratio::run(
      argc, argv,
      {{"deleting 500 items against one load", "BM_Delete500MenuItems", {"BM_MenuLoad"}, 10},
       {"MIRRANE to its first picture of the demo plot against a plain Qt window", "BM_MirraneOpens/demo_plot",
        {"BM_PlainQtWindow"}, 1.2},
       {"MIRRANE to its first picture of the background plots against a plain Qt window",
        "BM_MirraneOpens/background_plots", {"BM_PlainQtWindow"}, 1.2}});
}
