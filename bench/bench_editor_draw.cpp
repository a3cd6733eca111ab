// Redrawing and picking on a generated map of 20,000 traces of 50 points, on the recording kit.
// The limit L, measured in the same run, is one plain pass over every record: its directory
// entry, its points and one kit polyline. Each benchmark reports its time as a ratio to L, with
// its target: the full view with labels off within 1.5 L (labels on only reported), a view of a
// hundredth of the map's width within 0.25 L, a new pick search within 0.25 L.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/pick.h"
#include "editor/redraw.h"
#include "editor/viewcalls.h"
#include "kit/graphics.h"
#include "kit/record.h"
#include "tracepair.h"
#include "runtime/units.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTraces = 20000;
constexpr int kPoints = 50;
constexpr float kMapSide = 14000;

void buildMap() {
  static bool built = false;
  if (built) return;
  built = true;
  benchpair::openScratchMap("vt-bench-editor-draw");
  benchpair::appendRandomWalks(kTraces, kPoints, kMapSide, 200, 2, 4);
  // Pit design with the whole pit shown: every trace is on the level; CREST lines in their pen.
  editor::gCommandState.PitMode = true;
  auto& a = editor::gAnswerSet;
  a.SingleLevelView = 0;
  a.CloseSize = 0;
  a.StartEndSize = 0;
  a.CharSizeTrace = 1;
  a.LabelPercent = 20;
}

void clearRecords() {
  kit::record::clearDrawing();
  kit::record::takeLog();
}

// One plain pass over the map.
void plainPass() {
  auto& t = common::gTraceBuffer;
  t.ReadSlot = 2;
  for (int rec = 1; rec <= t.SlotCount[2]; ++rec) {
    t.SlotRec[2] = rec;
    float x0, x1, y0, y1;
    common::ReadTraceHead(x0, x1, y0, y1);
    rt::Text<16> name;
    common::ReadTracePoints(name);
    kit::polyline(&t.TraceX[1], &t.TraceY[1], t.TraceNpt);
  }
}

double limitSeconds() {
  static double best = 0;
  if (best > 0) return best;
  buildMap();
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    plainPass();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    best = best == 0 ? s : std::min(best, s);
    clearRecords();
  }
  return best;
}

void report(benchmark::State& state, double seconds, double target) {
  const double perIteration = seconds / double(state.iterations());
  state.counters["ratio"] = perIteration / limitSeconds();
  if (target > 0) state.counters["target"] = target;
}

void BM_Limit(benchmark::State& state) {
  buildMap();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    plainPass();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    clearRecords();
    state.ResumeTiming();
  }
  report(state, total, 1.0);
}

// The whole redraw of a view centred on the map, 1 / range(0) of its width; range(1) labels.
void BM_Redraw(benchmark::State& state) {
  buildMap();
  const double limit = limitSeconds();
  (void)limit;
  editor::gAnswerSet.CrestLabel = int(state.range(1));
  const float w = kMapSide / float(state.range(0));
  editor::gViewWindow = {kMapSide / 2 - w / 2, kMapSide / 2 - w / 2, kMapSide / 2 + w / 2, kMapSide / 2 + w / 2};
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    editor::RedrawStart();
    while (!editor::RedrawStep()) {
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    clearRecords();
    editor::gViewHistory.count = 0;
    state.ResumeTiming();
  }
  const double target = state.range(1) != 0 ? 0 : state.range(0) == 1 ? 1.5 : 0.25;
  report(state, total, target);
}

void BM_PickNewSearch(benchmark::State& state) {
  buildMap();
  limitSeconds();
  editor::gViewWindow = {0, 0, kMapSide, kMapSide};
  const float tol = 0.025f * kMapSide;
  double total = 0;
  for (auto _ : state) {
    int start = 1;
    const auto t0 = Clock::now();
    editor::PickItem(kMapSide / 3, kMapSide / 3, start, true, tol, true, true);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    clearRecords();
    state.ResumeTiming();
  }
  report(state, total, 0.25);
}

}  // namespace

BENCHMARK(BM_Limit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw)->Args({1, 0})->Args({1, 1})->Args({100, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickNewSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
