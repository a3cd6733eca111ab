// Menu changes on the Qt kit (offscreen): deleting the 500 plot items of MIRRANE's menu, as the
// viewer does for a file of one plot, beside one load of the same menu (the limit: the deletions
// take at most ten loads); and the built MIRRANE opening the demo plot file to its first complete
// picture, as users start it.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/window.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kMenu = 30001;
constexpr int kFirstPlotItem = 41001, kPlotItems = 500;

void startKit() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static char arg0[] = "bench";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "mirrane");
  kit::RootWindowSpec spec;
  spec.width = 1024;
  spec.height = 768;
  kit::openRootWindow(spec);
}

// One load of the menu, up to the bar on the screen.
double loadSeconds() {
  auto t0 = std::chrono::steady_clock::now();
  kit::loadMenu(kMenu);
  kit::windowInfo(kit::InfoAreaHeight);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MenuLoad(benchmark::State& state) {
  startKit();
  for (auto _ : state) loadSeconds();
}

void BM_Delete500MenuItems(benchmark::State& state) {
  startKit();
  double deleting = 0, loading = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loading += loadSeconds();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    for (int id = kFirstPlotItem; id < kFirstPlotItem + kPlotItems; ++id) kit::deleteMenuItem(id);
    kit::windowInfo(kit::InfoAreaHeight);  // the bar as the program sees it next
    deleting += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["loads"] = deleting / loading;
  state.counters["within_10_loads"] = deleting <= 10 * loading ? 1 : 0;
}

// The built viewer on the demo plot file: from the start of the process to the first complete
// picture (the playback's idle line), then it closes.
void BM_MirraneOpensTheDemoPlot(benchmark::State& state) {
  const fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  const std::string mirrane = (build / "bin" / "mirrane").string(), demo = (build / "bin" / "vt-demo").string();
  if (!fs::exists(mirrane) || !fs::exists(demo)) {
    state.SkipWithError("mirrane or vt-demo is not built");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("vt_bench_mirrane_" + std::to_string(::getuid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto run = [&](const std::string& program, std::vector<std::string> args, std::vector<std::string> env) {
    args.insert(args.begin(), program);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  if (run(demo, {dir.string()}, {}) != 0) {
    state.SkipWithError("vt-demo failed");
    return;
  }
  std::ofstream(dir / "play.txt") << "idle\nclose\n";
  for (auto _ : state) {
    if (run(mirrane, {"FN=DEMOPLOT", "PREVIEW"}, {"QT_QPA_PLATFORM=offscreen", "KIT_PLAYBACK=" + (dir / "play.txt").string()}) != 0)
      state.SkipWithError("mirrane failed");
  }
}

}  // namespace

BENCHMARK(BM_MenuLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Delete500MenuItems)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MirraneOpensTheDemoPlot)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_MAIN();
