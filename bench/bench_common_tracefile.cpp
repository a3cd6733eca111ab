// Writing and reading a trace file pair of 100,000 traces of 100 points (10 million points),
// beside a plain sequential read of the same bytes as the limit.
#include <benchmark/benchmark.h>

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

void BM_ReadTracePair(benchmark::State& state) {
  fs::current_path(benchFolder());
  if (!fs::exists("BENCH.TR1")) writePair();
  auto& t = gTraceBuffer;
  for (auto _ : state) {
    t.OpenSlot = 1;
    common::OPNFIL("BENCH", 0, "TR");
    benchmark::DoNotOptimize(benchpair::readEveryTrace(1));
    common::CloseSlot(1);
  }
  counters(state);
}

// The limit: the same two files read front to back in large pieces.
void BM_SequentialReadLimit(benchmark::State& state) {
  fs::current_path(benchFolder());
  if (!fs::exists("BENCH.TR1")) writePair();
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    std::size_t total = 0;
    for (const char* name : {"BENCH.TR1", "BENCH.TR2"}) {
      std::FILE* f = std::fopen(name, "rb");
      if (!f) continue;
      for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) total += n;
      std::fclose(f);
    }
    benchmark::DoNotOptimize(total);
  }
  counters(state);
}

BENCHMARK(BM_WriteTracePair)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadTracePair)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SequentialReadLimit)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// The pair takes about 170 MB: it is removed after the run.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rt::closeAllUnits();
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(benchFolder(), ec);
  return 0;
}
