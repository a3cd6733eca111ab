// Reading a large plot file through the shared record reader: a million records, mostly pairs
// with a text record every tenth.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/plotrecord.h"

namespace {

std::string makeFile() {
  std::string path = (std::filesystem::temp_directory_path() / "vt_bench_plotrecord.plt").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path;
  for (int i = 0; i < 1000000; ++i) {
    if (i % 10 == 0)
      std::fprintf(f, "4\n%d.25,%d.5\n45.\nLABEL %d, \"QUOTED\"\n", i, i, i);
    else
      std::fprintf(f, "1\n%.4f,%.4f\n", (i * 37 % 100000) + 0.1234, (i * 91 % 100000) + 0.5678);
  }
  std::fputs("9\n", f);
  std::fclose(f);
  return path;
}

void BM_ReadMillionRecords(benchmark::State& state) {
  static const std::string path = makeFile();
  for (auto _ : state) {
    common::PlotStream in;
    if (in.open(path) != common::PlotStatus::Ok) {
      state.SkipWithError("cannot open the bench file");
      return;
    }
    common::PlotRecord rec;
    long long n = 0;
    double sum = 0;
    while (common::readPlotRecord(in, rec) == common::PlotStatus::Ok) {
      ++n;
      sum += rec.reals[0];
    }
    benchmark::DoNotOptimize(sum);
    state.counters["records"] = double(n);
  }
}
BENCHMARK(BM_ReadMillionRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
