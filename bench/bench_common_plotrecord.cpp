// Reading a large plot file through the shared record reader: a million records, mostly pairs
// with a text record every tenth. Its limit, measured in the same run, is the same file read in
// large pieces with its lines counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/plotrecord.h"
#include "ratioreporter.h"

namespace {

std::string filePath() { return (std::filesystem::temp_directory_path() / "vt_bench_plotrecord.plt").string(); }

std::string makeFile() {
  std::string path = filePath();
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

const std::string& benchFile() {
  static const std::string path = makeFile();
  return path;
}

void BM_ReadMillionRecords(benchmark::State& state) {
  const std::string& path = benchFile();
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

// The limit: the file read in large pieces and its lines counted.
void BM_PlainReadLimit(benchmark::State& state) {
  const std::string& path = benchFile();
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("cannot open the bench file");
      return;
    }
    long long lines = 0;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
      lines += std::count(buf.begin(), buf.begin() + std::ptrdiff_t(n), '\n');
    std::fclose(f);
    benchmark::DoNotOptimize(lines);
  }
}

BENCHMARK(BM_ReadMillionRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadLimit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int status = benchratio::run(
      argc, argv, {{"the record reader against the plain read", "BM_ReadMillionRecords", {"BM_PlainReadLimit"}}});
  std::remove(filePath().c_str());
  return status;
}
