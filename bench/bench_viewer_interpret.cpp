// Interpreting a generated plot file of one million records into the display list, beside the
// plot-record reader alone on the same file, which bounds what the interpreter can reach (its
// limit, measured in the same run).
// Counters: records per second, and the process's peak resident memory after the run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "common/plotrecord.h"
#include "ratioreporter.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/strokefont.h"

namespace {

constexpr int kRecords = 1'000'000;

// Plot file of kRecords records: pens, moves and draws, relative draws, texts, rectangles,
// small polygons and plot ends, in the mix a contour plot has. Ends with a stop code so that
// no window is shown.
const std::string& plotFile() {
  static std::string path = [] {
    std::string p = "/tmp/bench_viewer_" + std::to_string(getpid()) + ".PLT";
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(0, 5000);
    int n = 0;
    std::fprintf(f, "39\n0,0,1200,5000,5000,1200\n6\n1\n8\n2.5\n");
    n += 4;
    while (n < kRecords - 1) {
      int k = n % 100;
      if (k == 0) std::fprintf(f, "6\n%d\n", 1 + n % 16);
      else if (k == 1) std::fprintf(f, "3\n%.3f,%.3f\n", d(rng), d(rng));
      else if (k < 80) std::fprintf(f, "1\n%.3f,%.3f\n", d(rng), d(rng));
      else if (k < 90) std::fprintf(f, "11\n%.3f,%.3f\n", d(rng) / 100, d(rng) / 100);
      else if (k < 95) std::fprintf(f, "4\n%.3f,%.3f\n45.\nELEV 1200\n", d(rng), d(rng));
      else if (k < 97) std::fprintf(f, "15\n%.3f,%.3f\n%.3f,%.3f\n", d(rng), d(rng), d(rng), d(rng));
      else if (k < 99) std::fprintf(f, "16\n4\n0,0\n10,0\n10,10\n0,10\n");
      else if ((n / 100) % 10 == 9) std::fprintf(f, "7\n");  // 1,000 plots in all
      else std::fprintf(f, "13\n1,1\n");
      ++n;
    }
    std::fprintf(f, "17\n");
    std::fclose(f);
    return p;
  }();
  return path;
}

void addCounters(benchmark::State& state) {
  state.counters["records/s"] =
      benchmark::Counter(double(kRecords) * double(state.iterations()), benchmark::Counter::kIsRate);
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_ReaderAlone(benchmark::State& state) {
  const std::string& path = plotFile();
  common::PlotRecord rec;
  for (auto _ : state) {
    common::PlotStream in;
    in.open(path);
    long long n = 0;
    while (common::readPlotRecord(in, rec) == common::PlotStatus::Ok) ++n;
    benchmark::DoNotOptimize(n);
  }
  addCounters(state);
}
BENCHMARK(BM_ReaderAlone)->Unit(benchmark::kMillisecond);

void BM_InterpretIntoDisplayList(benchmark::State& state) {
  const std::string& path = plotFile();
  viewer::gCharSet.CHARSTART[1] = 1;  // cells need no font to be stored
  for (auto _ : state) {
    viewer::gDisplayList.ITEMTAG = 0;
    viewer::INITDISPLAY();
    viewer::ResetFileState();
    viewer::ResetPlotRanges();
    common::PlotStream in;
    in.open(path);
    viewer::InterpretPlotFile(in);
    benchmark::DoNotOptimize(viewer::gDisplayList.NVECT);
    viewer::DeleteWorkFiles();
  }
  state.counters["vectors"] = double(viewer::gDisplayList.NVECT);
  addCounters(state);
  viewer::RemoveWorkFolder();
}
BENCHMARK(BM_InterpretIntoDisplayList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int status = benchratio::run(
      argc, argv, {{"interpreting against the reader alone", "BM_InterpretIntoDisplayList", {"BM_ReaderAlone"}}});
  std::remove(plotFile().c_str());
  return status;
}
