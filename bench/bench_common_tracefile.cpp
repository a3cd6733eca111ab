// Writing and reading a trace file pair of 100,000 traces of 100 points (10 million points),
// beside a plain sequential read of the same bytes as the limit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/tracefile.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using common::gTraceBuffer;

constexpr int kTraces = 100000;
constexpr int kPoints = 100;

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

void writePair() {
  auto& t = gTraceBuffer;
  t.OpenSlot = 1;
  t.SlotMapType[1] = 1;
  common::OPNFIL("BENCH", 1, "TR");
  t.TraceNpt = kPoints;
  for (int i = 1; i <= kTraces; ++i) {
    t.TraceName = "1250";
    for (int k = 1; k <= kPoints; ++k) {
      t.TraceX[k] = float(i % 1000) + k;
      t.TraceY[k] = float(i / 1000) - k;
    }
    t.SlotRec[1] = t.SlotCount[1] + 1;
    common::WriteTrace();
  }
  common::CloseSlot(1);
}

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
    double sum = 0;
    rt::Text<16> name;
    float a, b, c, d;
    for (int i = 1; i <= t.SlotCount[1]; ++i) {
      t.SlotRec[1] = i;
      if (common::ReadTraceHead(a, b, c, d) != 0) break;
      common::ReadTracePoints(name);
      sum += t.TraceX[t.TraceNpt];
    }
    benchmark::DoNotOptimize(sum);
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
