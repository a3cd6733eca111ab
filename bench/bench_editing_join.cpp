// JoinRec with no partner on a map of 100,000 traces of 100 points, on the recording kit: it
// reads every record's entry and block. Its limit, measured in the same run, is the trace
// reader's own loop over the same pair (the loop of BM_ReadTracePair); the goal is 1.5.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "common/tracefile.h"
#include "editing/join.h"
#include "editor/viewcalls.h"
#include "kit/record.h"
#include "runtime/units.h"
#include "tracepair.h"

namespace {

namespace fs = std::filesystem;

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
  benchpair::readEveryTrace(2);  // the pair comes into the file cache
}

void readPass() { benchmark::DoNotOptimize(benchpair::readEveryTrace(2)); }

void BM_Limit(benchmark::State& state) {
  openMap();
  for (auto _ : state) readPass();
}

// Trace 1 ends where no other trace starts and starts where none ends.
void BM_JoinRecNoPartner(benchmark::State& state) {
  openMap();
  for (auto _ : state) {
    int lastReported = 1;  // the warning was shown for it: no box
    const bool ok = editing::JoinRec(1, 0.5f, lastReported);
    state.PauseTiming();
    if (!ok || common::gTraceBuffer.SlotCount[2] != benchpair::kTraces)
      state.SkipWithError("JoinRec changed the map");
    kit::record::clearDrawing();
    kit::record::takeLog();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Limit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JoinRecNoPartner)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pair takes about 170 MB: it is removed after the run.
int main(int argc, char** argv) {
  return benchpair::runThenRemove(argc, argv, benchFolder(),
                                  {{"JoinRec against the reader's loop", "BM_JoinRecNoPartner", {"BM_Limit"}, 1.5}});
}
