// JoinRec with no partner on a map of 100,000 traces of 100 points, on the recording kit: it
// reads every record's entry and block. The limit L, measured in the same run, is the trace
// reader's own loop over the same pair (the loop of BM_ReadTracePair). JoinRec reports its time
// as a ratio to L, with its target 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "common/tracefile.h"
#include "editing/join.h"
#include "editor/viewcalls.h"
#include "kit/record.h"
#include "runtime/units.h"
#include "tracepair.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path benchFolder() { return fs::temp_directory_path() / "vt-bench-editing-join"; }

// The pair, open in slot 2 as the edited map.
void openMap() {
  static bool open = false;
  if (open) return;
  open = true;
  fs::create_directories(benchFolder());
  fs::current_path(benchFolder());
  kit::record::reset();
  benchpair::writePair("BENCH", 2);
  common::gTraceBuffer.OpenSlot = 2;
  common::OPNFIL("BENCH", 0, "TR");
  editor::gViewWindow = {0, -200, 1100, 10};
}

void readPass() { benchmark::DoNotOptimize(benchpair::readEveryTrace(2)); }

double limitSeconds() {
  static double best = 0;
  if (best > 0) return best;
  openMap();
  readPass();  // the pair comes into the file cache
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    readPass();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    best = best == 0 ? s : std::min(best, s);
  }
  return best;
}

void report(benchmark::State& state, double seconds, double target) {
  state.counters["ratio"] = seconds / double(state.iterations()) / limitSeconds();
  state.counters["target"] = target;
}

void BM_Limit(benchmark::State& state) {
  limitSeconds();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    readPass();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  report(state, total, 1.0);
}

// Trace 1 ends where no other trace starts and starts where none ends.
void BM_JoinRecNoPartner(benchmark::State& state) {
  limitSeconds();
  double total = 0;
  for (auto _ : state) {
    int lastReported = 1;  // the warning was shown for it: no box
    const auto t0 = Clock::now();
    const bool ok = editing::JoinRec(1, 0.5f, lastReported);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    if (!ok || common::gTraceBuffer.SlotCount[2] != benchpair::kTraces)
      state.SkipWithError("JoinRec changed the map");
    state.PauseTiming();
    kit::record::clearDrawing();
    kit::record::takeLog();
    state.ResumeTiming();
  }
  report(state, total, 1.5);
}

}  // namespace

BENCHMARK(BM_Limit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JoinRecNoPartner)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pair takes about 170 MB: it is removed after the run.
int main(int argc, char** argv) { return benchpair::runThenRemove(argc, argv, benchFolder()); }
