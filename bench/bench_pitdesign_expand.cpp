// Expanding a wiggly closed contour of 1,000 and 8,000 points by ten benches on a map of 500
// traces, beside the limit of the same run's own trace I/O: every trace read once per bench
// (the duplicate check) and the ten new traces written. The 8,000-point contour is also
// expanded with 200 narrow notches, each closing into a loop that is cut off on every bench. At
// the end the ratios are printed: the 8,000-point run against the 1,000-point run (goal: at
// most 10), and the 8,000-point runs, plain and notched, against their limit (goal: at most 3).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "common/tracefile.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/expandtrace.h"
#include "runtime/units.h"
#include "ratioreporter.h"

namespace {

namespace fs = std::filesystem;
using common::gTraceBuffer;

constexpr int kMapTraces = 500;
constexpr int kMapPoints = 100;
constexpr int kBenches = 10;

fs::path benchFolder() {
  fs::path dir = fs::temp_directory_path() / "vt-bench-pitdesign-expand";
  fs::create_directories(dir);
  return dir;
}

// The contour: a clockwise circle of radius 10,000 with a wiggle every 8 points whose amplitude
// is a quarter of the point spacing: every point stays through thinning, and each vertex turns
// by some 9 degrees. Notched, every 40th point is pulled 40 in: a notch some 16 wide that each
// bench of 15 closes.
void setContour(int n, bool notched = false) {
  auto& t = gTraceBuffer;
  t.TraceName = "1160";
  const double spacing = 2 * M_PI * 10000 / (n - 1);
  for (int i = 0; i < n - 1; ++i) {
    const double a = -2 * M_PI * i / (n - 1);
    const double r = 10000 + 0.25 * spacing * std::sin(2 * M_PI * i / 8.0) - (notched && i % 40 == 20 ? 40 : 0);
    t.TraceX[i + 1] = float(r * std::cos(a));
    t.TraceY[i + 1] = float(r * std::sin(a));
  }
  t.TraceX[n] = t.TraceX[1];
  t.TraceY[n] = t.TraceY[1];
  t.TraceNpt = n;
}

// The map: 500 traces of 100 points, named by elevations that the expansion also makes.
void writeMap() {
  auto& t = gTraceBuffer;
  t.OpenSlot = 1;
  common::OPNFIL("BASE", 1, "TR");
  t.TraceNpt = kMapPoints;
  for (int i = 1; i <= kMapTraces; ++i) {
    t.TraceName = std::to_string(1175 + 15 * (i % 10)) + ".";
    for (int k = 1; k <= kMapPoints; ++k) {
      t.TraceX[k] = float(3000 + i * 7 + k);
      t.TraceY[k] = float(k * 3 - i);
    }
    t.SlotRec[1] = t.SlotCount[1] + 1;
    common::WriteTrace();
  }
  common::CloseSlot(1);
}

// A fresh working pair copied from the map, open as slot 1 (read and write slot).
void openWorkingPair() {
  rt::closeAllUnits();
  for (const char* ext : {".TR1", ".TR2"})
    fs::copy_file(std::string("BASE") + ext, std::string("TILK") + ext,
                  fs::copy_options::overwrite_existing);
  gTraceBuffer.OpenSlot = 0;
  common::OPNFIL("TILK", 0, "TR");
}

void prepare() {
  fs::current_path(benchFolder());
  if (!fs::exists("BASE.TR1")) writeMap();
}

void expand(benchmark::State& state, bool notched) {
  prepare();
  const int n = int(state.range(0));
  int written = 0, points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    openWorkingPair();
    setContour(n, notched);
    auto& rq = pitdesign::gExpandRequest;
    rq = pitdesign::ExpandRequest{};
    rq.ReqExpansions = kBenches;
    rq.ReqInterval = 15;
    rq.ReqSlope = 45;
    pitdesign::ExpandOptions opt;
    state.ResumeTiming();
    if (pitdesign::ExpandTrace(opt) != pitdesign::kExpandDone) {
      state.SkipWithError("the expansion did not finish");
      return;
    }
    written = gTraceBuffer.SlotCount[1] - kMapTraces;
    points = gTraceBuffer.TraceNpt;
  }
  state.counters["traces written"] = written;
  state.counters["points of the last"] = points;
}

void BM_Expand(benchmark::State& state) { expand(state, false); }
void BM_ExpandNotched(benchmark::State& state) { expand(state, true); }

// The limit: every trace of the map read once per bench, and ten traces of the contour's size
// written.
void BM_ExpandLimit(benchmark::State& state) {
  prepare();
  const int n = int(state.range(0));
  auto& t = gTraceBuffer;
  for (auto _ : state) {
    state.PauseTiming();
    openWorkingPair();
    state.ResumeTiming();
    double sum = 0;
    for (int b = 1; b <= kBenches; ++b) {
      rt::Text<16> name;
      float x0, x1, y0, y1;
      for (int rec = 1;; ++rec) {
        t.SlotRec[1] = rec;
        if (common::ReadTraceHead(x0, x1, y0, y1) != 0) break;
        common::ReadTracePoints(name);
        sum += t.TraceX[1];
      }
      setContour(n);
      t.SlotRec[1] = t.SlotCount[1] + 1;
      common::WriteTrace();
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_Expand)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExpandNotched)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExpandLimit)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchratio::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchratio::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto ratio = [&](const char* a, const char* b) {
    const double ta = reporter.time(a), tb = reporter.time(b);
    return ta >= 0 && tb > 0 ? ta / tb : -1.0;
  };
  std::printf("8,000 points against 1,000 points: %.2f (goal at most 10)\n",
              ratio("BM_Expand/8000/iterations:3", "BM_Expand/1000/iterations:3"));
  std::printf("8,000 points against its limit:    %.2f (goal at most 3)\n",
              ratio("BM_Expand/8000/iterations:3", "BM_ExpandLimit/8000/iterations:3"));
  std::printf("8,000 notched against the limit:   %.2f (goal at most 3)\n",
              ratio("BM_ExpandNotched/8000/iterations:3", "BM_ExpandLimit/8000/iterations:3"));
  rt::closeAllUnits();
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(benchFolder(), ec);
  return 0;
}
