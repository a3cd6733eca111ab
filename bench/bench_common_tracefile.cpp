// Writing and reading a trace file pair of 100,000 traces of 100 points (10 million points),
// beside a plain sequential write and read of the same bytes as their limits. The goal of the
// reader's loop over every record (as a redraw reads the map) is 3 times the plain read.
//
// How the cost grows: the reader's loop and the working copy (the compacting copy a session
// starts with) on pairs of 0.25 million and 4 million points, beside the plain read of each pair:
// the 4M run against 16 runs of 0.25M (linear time: 1) and the peak resident memory of both
// (flat memory: the same).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/tracefile.h"
#include "common/workcopy.h"
#include "ratioreporter.h"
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

void counters(benchmark::State& state, int traces = kTraces) {
  const double n = double(state.iterations());
  state.counters["traces/s"] = benchmark::Counter(n * traces, benchmark::Counter::kIsRate);
  state.counters["points/s"] = benchmark::Counter(n * traces * kPoints, benchmark::Counter::kIsRate);
}

void writePair() { benchpair::writePair("BENCH", 1); }

void prepare() {
  fs::current_path(benchFolder());
  if (!fs::exists("BENCH.TR1")) writePair();
}

void BM_WriteTracePair(benchmark::State& state) {
  fs::current_path(benchFolder());
  for (auto _ : state) writePair();
  counters(state);
}

// The limit of the write: as many bytes as the pair holds written in large pieces, into two files.
void BM_SequentialWriteLimit(benchmark::State& state) {
  prepare();
  const std::vector<char> buf(1 << 20, 'x');
  const auto sizes = {fs::file_size("BENCH.TR1"), fs::file_size("BENCH.TR2")};
  for (auto _ : state) {
    const char* names[] = {"LIMIT.TR1", "LIMIT.TR2"};
    int k = 0;
    for (const std::uintmax_t size : sizes) {
      std::FILE* f = std::fopen(names[k++], "wb");
      if (!f) continue;
      for (std::uintmax_t left = size; left > 0;) {
        const std::size_t n = std::size_t(std::min<std::uintmax_t>(left, buf.size()));
        left -= std::fwrite(buf.data(), 1, n, f);
      }
      std::fclose(f);
    }
  }
  for (const char* name : {"LIMIT.TR1", "LIMIT.TR2"}) fs::remove(name);
  counters(state);
}

// The limit of the read: the same two files read front to back in large pieces.
void plainRead(const std::string& stem = "BENCH") {
  static std::vector<char> buf(1 << 20);
  std::size_t total = 0;
  for (const std::string& name : {stem + ".TR1", stem + ".TR2"}) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) continue;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) total += n;
    std::fclose(f);
  }
  benchmark::DoNotOptimize(total);
}

// Opens the pair of the stem in slot 1 and reads every record of it.
void readPair(const char* stem) {
  gTraceBuffer.OpenSlot = 1;
  common::OPNFIL(stem, 0, "TR");
  benchmark::DoNotOptimize(benchpair::readEveryTrace(1));
  common::CloseSlot(1);
}

void BM_ReadTracePair(benchmark::State& state) {
  prepare();
  for (auto _ : state) readPair("BENCH");
  counters(state);
}

void BM_SequentialReadLimit(benchmark::State& state) {
  prepare();
  plainRead();  // the pair comes into the file cache
  for (auto _ : state) plainRead();
  counters(state);
}

// The pair of the growth runs of range(0) points, written once.
std::string growthStem(benchmark::State& state) {
  prepare();
  const int traces = int(state.range(0) / kPoints);
  const std::string stem = "GROW" + std::to_string(traces);
  if (!fs::exists(stem + ".TR1")) benchpair::writePair(stem.c_str(), 1, traces);
  return stem;
}

// range(0): the points of the pair read.
void BM_ReadGrowth(benchmark::State& state) {
  const std::string stem = growthStem(state);
  readPair(stem.c_str());  // the pair comes into the file cache
  benchpair::resetPeakMemory();
  for (auto _ : state) readPair(stem.c_str());
  counters(state, int(state.range(0) / kPoints));
  state.counters["peak_MiB"] = benchpair::peakMemoryMiB();
}

// range(0): the points of the pair read front to back in large pieces.
void BM_PlainReadGrowth(benchmark::State& state) {
  const std::string stem = growthStem(state);
  plainRead(stem);  // the pair comes into the file cache
  for (auto _ : state) plainRead(stem);
}

// range(0): the points of the map copied into the working pair, as a session starts.
void BM_WorkingCopyGrowth(benchmark::State& state) {
  const std::string stem = growthStem(state);
  auto& t = gTraceBuffer;
  t.SlotMapType[1] = t.SlotMapType[2] = 1;
  readPair(stem.c_str());  // the pair comes into the file cache
  benchpair::resetPeakMemory();
  for (auto _ : state) {
    t.ReadSlot = 1;
    t.WriteSlot = 2;
    t.KeepAttrs = 1;
    if (common::copyit(rt::Text<16>(stem), "TILK", true) != common::kCopyOk) state.SkipWithError("the working copy failed");
    state.PauseTiming();
    common::CloseSlot(1);
    common::CloseSlot(2);
    t.KeepAttrs = 0;
    state.ResumeTiming();
  }
  counters(state, int(state.range(0) / kPoints));
  state.counters["peak_MiB"] = benchpair::peakMemoryMiB();
}

BENCHMARK(BM_WriteTracePair)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SequentialWriteLimit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadTracePair)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SequentialReadLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadGrowth)->Arg(250'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadGrowth)->Arg(250'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkingCopyGrowth)->Arg(250'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);

// The growth of a run from 0.25M to 4M points: its time against 16 runs of 0.25M (linear: 1, goal
// `goal`, 0 none) and, with `memory`, its peak memory against that at 0.25M (flat: 1).
std::vector<benchratio::Ratio> growth(const std::string& what, const std::string& run, double goal, bool memory) {
  const std::string small = run + "/250000", large = run + "/4000000";
  std::vector<benchratio::Ratio> out = {
      {what + ", 4M points against 16 times 0.25M", large, std::vector<std::string>(16, small), goal}};
  if (memory) out.push_back({what + ", peak memory at 4M points against 0.25M", large, {small}, 1.1, "peak_MiB"});
  return out;
}

}  // namespace

// The pairs take about 300 MB: they are removed after the run.
int main(int argc, char** argv) {
  std::vector<benchratio::Ratio> ratios = {
      {"writing against the plain write", "BM_WriteTracePair", {"BM_SequentialWriteLimit"}},
      {"the reader's loop against the plain read", "BM_ReadTracePair", {"BM_SequentialReadLimit"}, 3}};
  // A 4M-point pair outgrows the processor's caches where a 0.25M one does not: the plain read of
  // the same bytes, stated beside, takes several times as long per byte at 4M. The goal 2 leaves
  // room for that and still catches a cost that grows with the map (a quadratic one: 16).
  for (const auto& g : {growth("reading", "BM_ReadGrowth", 2, true), growth("the plain read", "BM_PlainReadGrowth", 0, false),
                        growth("working copy", "BM_WorkingCopyGrowth", 2, true)})
    ratios.insert(ratios.end(), g.begin(), g.end());
  return benchpair::runThenRemove(argc, argv, benchFolder(), ratios);
}
