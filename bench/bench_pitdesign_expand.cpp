// Expanding a wiggly closed contour of 1,000 and 8,000 points by ten benches on a map of 500
// traces, beside the limit of the same run's own trace I/O: every trace read once per bench
// (the duplicate check) and the ten new traces written. The 8,000-point contour is also
// expanded with 200 narrow notches, each closing on a bench, where the cleaning drops its loop.
// Four random contours of 2,000 points (notches and spikes of random width and depth, two grown
// and two shrunk) are expanded beside their own limit, the same I/O for their four expansions.
// A zigzag on a circle, and a plain circle, are grown by one bench at 4,000 and 20,000 points. At
// the end the ratios are printed: the 8,000-point run against the 1,000-point run (goal: at most
// 10), the 8,000-point runs, plain and notched, and the random contours against their limits
// (goal: at most 3), and the zigzag and the circle of 20,000 points against those of 4,000 (goal:
// at most 6).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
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

constexpr int kRandomContours = 4;
constexpr int kRandomPoints = 2000;

// Random contour k: a clockwise circle of radius 10,000 with the wiggle of setContour, and at
// random points runs of one to four points pulled in (notches) or out (spikes) by 5 to 80.
void setRandomContour(int k) {
  auto& t = gTraceBuffer;
  t.TraceName = "1160";
  std::mt19937_64 rng(std::uint64_t(k) + 1);
  auto uni = [&](double a, double b) { return a + (b - a) * double(rng() >> 11) * 0x1.0p-53; };
  const int n = kRandomPoints;
  const double spacing = 2 * M_PI * 10000 / (n - 1);
  double pull = 0;
  int left = 0;
  for (int i = 0; i < n - 1; ++i) {
    if (left == 0 && uni(0, 1) < 0.03) {
      left = 1 + int(uni(0, 4));
      pull = (uni(0, 1) < 0.5 ? -1 : 1) * uni(5, 80);
    }
    const double a = -2 * M_PI * i / (n - 1);
    const double r = 10000 + 0.25 * spacing * std::sin(2 * M_PI * i / 8.0) + (left > 0 ? pull : 0);
    if (left > 0) --left;
    t.TraceX[i + 1] = float(r * std::cos(a));
    t.TraceY[i + 1] = float(r * std::sin(a));
  }
  t.TraceX[n] = t.TraceX[1];
  t.TraceY[n] = t.TraceY[1];
  t.TraceNpt = n;
}

// A zigzag on a clockwise circle of radius 600: every other point 2 out, the others 2 in. Offset
// by 10, the raw offset's loops cross the more, the closer its points crowd.
void setZigzag(int n) {
  auto& t = gTraceBuffer;
  t.TraceName = "1160";
  for (int i = 0; i < n - 1; ++i) {
    const double a = -2 * M_PI * i / (n - 1), r = 600 + (i % 2 == 0 ? 2 : -2);
    t.TraceX[i + 1] = float(r * std::cos(a));
    t.TraceY[i + 1] = float(r * std::sin(a));
  }
  t.TraceX[n] = t.TraceX[1];
  t.TraceY[n] = t.TraceY[1];
  t.TraceNpt = n;
}

// A clockwise circle of radius 600 in n points: thinning takes all but some hundred of them out,
// from the contour and from the bench.
void setCircle(int n) {
  auto& t = gTraceBuffer;
  t.TraceName = "1160";
  for (int i = 0; i < n - 1; ++i) {
    const double a = -2 * M_PI * i / (n - 1);
    t.TraceX[i + 1] = float(600 * std::cos(a));
    t.TraceY[i + 1] = float(600 * std::sin(a));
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

// Ten benches of 15 at 45 degrees, up or down by the sign of the interval.
void request(float interval) {
  auto& rq = pitdesign::gExpandRequest;
  rq = pitdesign::ExpandRequest{};
  rq.ReqExpansions = kBenches;
  rq.ReqInterval = interval;
  rq.ReqSlope = 45;
}

void expand(benchmark::State& state, bool notched) {
  prepare();
  const int n = int(state.range(0));
  int written = 0, points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    openWorkingPair();
    setContour(n, notched);
    request(15);
    pitdesign::ExpandOptions opt;
    state.ResumeTiming();
    if (pitdesign::ExpandTrace(pitdesign::gExpandRequest, pitdesign::RecordContour(), opt).result !=
        pitdesign::kExpandDone) {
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

// The trace I/O of one expansion: for every bench, every trace of the map read (the duplicate
// check) and the contour `set` puts in the trace record written.
template <class Set>
void expansionIO(Set set) {
  auto& t = gTraceBuffer;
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
    set();
    t.SlotRec[1] = t.SlotCount[1] + 1;
    common::WriteTrace();
  }
  benchmark::DoNotOptimize(sum);
}

// The limit: every trace of the map read once per bench, and ten traces of the contour's size
// written.
void BM_ExpandLimit(benchmark::State& state) {
  prepare();
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    openWorkingPair();
    state.ResumeTiming();
    expansionIO([&] { setContour(n); });
  }
}

// The four random contours, the first two grown and the last two shrunk by ten benches.
void BM_ExpandRandom(benchmark::State& state) {
  prepare();
  int written = 0;
  for (auto _ : state) {
    written = 0;
    for (int k = 0; k < kRandomContours; ++k) {
      state.PauseTiming();
      openWorkingPair();
      setRandomContour(k);
      request(k < 2 ? 15 : -15);
      pitdesign::ExpandOptions opt;
      state.ResumeTiming();
      if (pitdesign::ExpandTrace(pitdesign::gExpandRequest, pitdesign::RecordContour(), opt).result !=
          pitdesign::kExpandDone) {
        state.SkipWithError("the expansion did not finish");
        return;
      }
      written += gTraceBuffer.SlotCount[1] - kMapTraces;
    }
  }
  state.counters["traces written"] = written;
}

// Their limit: for each of the four, every trace of the map read once per bench and ten traces
// of the contour's size written.
void BM_ExpandRandomLimit(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    for (int k = 0; k < kRandomContours; ++k) {
      state.PauseTiming();
      openWorkingPair();
      state.ResumeTiming();
      expansionIO([&] { setRandomContour(k); });
    }
  }
}

// One bench of 10 (up: the contour grows) from the contour `set` puts in the trace record.
template <class Set>
void growOneBench(benchmark::State& state, Set set) {
  prepare();
  int points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    openWorkingPair();
    set();
    request(10);
    pitdesign::gExpandRequest.ReqExpansions = 1;
    pitdesign::ExpandOptions opt;
    state.ResumeTiming();
    if (pitdesign::ExpandTrace(pitdesign::gExpandRequest, pitdesign::RecordContour(), opt).result !=
        pitdesign::kExpandDone) {
      state.SkipWithError("the expansion did not finish");
      return;
    }
    points = gTraceBuffer.TraceNpt;
  }
  state.counters["points of the bench"] = points;
}

void BM_ExpandZigzag(benchmark::State& state) { growOneBench(state, [&] { setZigzag(int(state.range(0))); }); }
void BM_ExpandCircle(benchmark::State& state) { growOneBench(state, [&] { setCircle(int(state.range(0))); }); }

BENCHMARK(BM_Expand)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExpandNotched)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExpandLimit)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExpandRandom)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExpandRandomLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExpandZigzag)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExpandCircle)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(20);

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
  // A ratio over its goal is marked, as the other benchmarks mark theirs.
  const auto report = [&](const char* label, const char* a, const char* b, double goal) {
    const double r = ratio(a, b);
    std::printf("%-34s %.2f (goal at most %g)%s\n", label, r, goal, r > goal ? " MISSED" : "");
  };
  report("8,000 points against 1,000 points:", "BM_Expand/8000/iterations:3", "BM_Expand/1000/iterations:3", 10);
  report("8,000 points against its limit:", "BM_Expand/8000/iterations:3", "BM_ExpandLimit/8000/iterations:3", 3);
  report("8,000 notched against the limit:",
          "BM_ExpandNotched/8000/iterations:3", "BM_ExpandLimit/8000/iterations:3", 3);
  report("random contours against their own:",
          "BM_ExpandRandom/iterations:3", "BM_ExpandRandomLimit/iterations:3", 3);
  report("zigzag, 20,000 against 4,000:", "BM_ExpandZigzag/20000/iterations:1", "BM_ExpandZigzag/4000/iterations:1", 6);
  report("circle, 20,000 against 4,000:", "BM_ExpandCircle/20000/iterations:20", "BM_ExpandCircle/4000/iterations:20", 6);
  rt::closeAllUnits();
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(benchFolder(), ec);
  return 0;
}
