// Menu changes on the Qt kit (offscreen): deleting the 500 plot items of MIRRANE's menu, as the
// viewer does for a file of one plot, beside one load of the same menu (the limit: the deletions
// take at most ten loads); and the built MIRRANE opening the demo plot file to its first complete
// picture, as users start it, beside a plain Qt window with a menu bar, a tool bar and a status
// bar to its first painting (the limit: at most 1.3 times it, in real time).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/window.h"
#include "qtkit.h"
#include "ratioreporter.h"

extern char** environ;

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

// Starts the program in the folder with the environment's additions and waits for its end;
// returns its exit status, -1 when it did not end normally.
int run(const std::string& program, std::vector<std::string> args, std::vector<std::string> env, const fs::path& dir) {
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
}

// The built viewer on the demo plot file: from the start of the process to the first complete
// picture (the playback's idle line), then it closes.
void BM_MirraneOpensTheDemoPlot(benchmark::State& state) {
  const fs::path build = buildFolder();
  const std::string mirrane = (build / "bin" / "mirrane").string(), demo = (build / "bin" / "vt-demo").string();
  if (!fs::exists(mirrane) || !fs::exists(demo)) {
    state.SkipWithError("mirrane or vt-demo is not built");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("vt_bench_mirrane_" + std::to_string(::getuid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (run(demo, {dir.string()}, {}, dir) != 0) {
    state.SkipWithError("vt-demo failed");
    return;
  }
  std::ofstream(dir / "play.txt") << "idle\nclose\n";
  for (auto _ : state) {
    if (run(mirrane, {"FN=DEMOPLOT", "PREVIEW"}, {"QT_QPA_PLATFORM=offscreen", "KIT_PLAYBACK=" + (dir / "play.txt").string()},
            dir) != 0)
      state.SkipWithError("mirrane failed");
  }
}

// The limit of the start: a plain Qt window with a menu bar of 8 x 12 items, a tool bar and a
// status bar, from the start of its process to its first painting.
void BM_PlainQtWindow(benchmark::State& state) {
  const std::string plain = (buildFolder() / "bench-bin" / "vt-plain-window").string();
  if (!fs::exists(plain)) {
    state.SkipWithError("vt-plain-window is not built");
    return;
  }
  for (auto _ : state)
    if (run(plain, {}, {"QT_QPA_PLATFORM=offscreen"}, fs::temp_directory_path()) != 0)
      state.SkipWithError("the plain window failed");
}

}  // namespace

BENCHMARK(BM_MenuLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Delete500MenuItems)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MirraneOpensTheDemoPlot)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlainQtWindow)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) {
  return benchratio::run(
      argc, argv,
      {{"deleting 500 items against one load", "BM_Delete500MenuItems", {"BM_MenuLoad"}, 10},
       {"MIRRANE to its first picture against a plain Qt window", "BM_MirraneOpensTheDemoPlot", {"BM_PlainQtWindow"}, 1.3}});
}
