// Writing and reading a trace file pair of 100,000 traces of 100 points (10 million points),
// beside a plain sequential read of the same bytes as the limit. The reader's loop over every
// record (as a redraw reads the map) reports its best time as a ratio to the best of three plain
// reads in the same run, with the target 3 (the machine's noise only ever adds time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/tracefile.h"
#include "runtime/units.h"
#include "tracepair.h"

namespace {

namespace fs = std::filesystem;
using common::gTraceBuffer;

using benchpair::kPoints;
using benchpair::kTraces;

fs::path benchFolder() {
  fs::path dir = fs::temp_directory_path() / "vt-bench-tracefile";
  fs::create_directories(dir);
  return dir;
}

void counters(benchmark::State& state) {
  const double n = double(state.iterations());
  state.counters["traces/s"] = benchmark::Counter(n * kTraces, benchmark::Counter::kIsRate);
  state.counters["points/s"] = benchmark::Counter(n * kTraces * kPoints, benchmark::Counter::kIsRate);
}

void writePair() { benchpair::writePair("BENCH", 1); }

void BM_WriteTracePair(benchmark::State& state) {
  fs::current_path(benchFolder());
  for (auto _ : state) writePair();
  counters(state);
}

// The limit: the same two files read front to back in large pieces.
void plainRead() {
  static std::vector<char> buf(1 << 20);
  std::size_t total = 0;
  for (const char* name : {"BENCH.TR1", "BENCH.TR2"}) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) continue;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) total += n;
    std::fclose(f);
  }
  benchmark::DoNotOptimize(total);
}

double plainReadSeconds() {
  static double best = 0;
  if (best > 0) return best;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    plainRead();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = best == 0 ? s : std::min(best, s);
  }
  return best;
}

void BM_ReadTracePair(benchmark::State& state) {
  fs::current_path(benchFolder());
  if (!fs::exists("BENCH.TR1")) writePair();
  const double limit = plainReadSeconds();
  auto& t = gTraceBuffer;
  double best = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    t.OpenSlot = 1;
    common::OPNFIL("BENCH", 0, "TR");
    benchmark::DoNotOptimize(benchpair::readEveryTrace(1));
    common::CloseSlot(1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = best == 0 ? s : std::min(best, s);
  }
  counters(state);
  state.counters["ratio"] = best / limit;
  state.counters["target"] = 3;
}

void BM_SequentialReadLimit(benchmark::State& state) {
  fs::current_path(benchFolder());
  if (!fs::exists("BENCH.TR1")) writePair();
  for (auto _ : state) plainRead();
  counters(state);
}

BENCHMARK(BM_WriteTracePair)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadTracePair)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SequentialReadLimit)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// The pair takes about 170 MB: it is removed after the run.
int main(int argc, char** argv) { return benchpair::runThenRemove(argc, argv, benchFolder()); }
