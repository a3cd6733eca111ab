// The shutdown scan for duplicate tie lines over 20,000 records of which 10 % repeat an earlier
// one, beside a plain sequential read of the same file record by record as the limit (the scan
// should stay within three times the limit).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <vector>

#include "editing/tiedb.h"
#include "runtime/codec.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 20000;
constexpr int kUnit = 103;

fs::path benchFolder() {
  fs::path dir = fs::temp_directory_path() / "vt-bench-tiedb";
  fs::create_directories(dir);
  return dir;
}

// Every tenth record repeats the record five places before it.
std::vector<std::uint8_t> tieFile() {
  std::vector<std::uint8_t> out(std::size_t(kRecords) * editing::kTieRecl);
  editing::TieLineRecord t;
  t.TieSet = 2;
  t.TieName = "BENCH";
  for (int i = 1; i <= kRecords; ++i) {
    const int src = i % 10 == 0 ? i - 5 : i;
    t.FirstMap = 1 + src % 7;
    t.SecondMap = 2 + src % 7;
    t.Point1 = {1000.0 + src, 2000.0 + src % 50, 300.0};
    t.Point2 = {1050.0 + src, 2000.0 + src % 40, 310.0};
    t.write(&out[std::size_t(i - 1) * editing::kTieRecl]);
  }
  return out;
}

void writeTieFile() {
  static const std::vector<std::uint8_t> bytes = tieFile();
  // Written to the disk before the scan, so that the scan's writes do not wait for this one's.
  std::FILE* f = std::fopen(editing::kTieFileName.data(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
}

void BM_DuplicateScan(benchmark::State& state) {
  fs::current_path(benchFolder());
  int marked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rt::closeUnit(kUnit);
    writeTieFile();
    editing::OpenTieDB(kUnit);
    state.ResumeTiming();
    marked = editing::MarkDuplicateTies(kUnit);
  }
  rt::closeUnit(kUnit);
  state.counters["marked"] = marked;
  state.counters["records/s"] = benchmark::Counter(double(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

// The limit: every record of the same file read once, in order, through its unit.
void BM_SequentialReadLimit(benchmark::State& state) {
  fs::current_path(benchFolder());
  writeTieFile();
  editing::OpenTieDB(kUnit);
  std::uint8_t buf[editing::kTieRecl];
  for (auto _ : state) {
    long long sum = 0;
    for (int i = 1; i <= kRecords; ++i) {
      rt::readRecord(kUnit, i, buf);
      sum += buf[24];
    }
    benchmark::DoNotOptimize(sum);
  }
  rt::closeUnit(kUnit);
  state.counters["records/s"] = benchmark::Counter(double(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_DuplicateScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialReadLimit)->Unit(benchmark::kMillisecond);

}  // namespace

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
