// A pick line over a generated map of 100,000 short traces of which 1,000 cross it, on the
// recording kit. The limit L, measured in the same run, is one plain pass that reads every
// directory entry and the points of the records whose box meets the line's box. The pick line
// reports its time as a ratio to L, with its target 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "common/tracefile.h"
#include "editing/pickline.h"
#include "editor/answerset.h"
#include "editor/pick.h"
#include "kit/record.h"
#include "tracepair.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTraces = 100000;
constexpr int kCrossing = 1000;
constexpr float kLineY = 5000;

void buildMap() {
  static bool built = false;
  if (built) return;
  built = true;
  benchpair::openScratchMap("vt-bench-editing-pickline");
  auto& t = common::gTraceBuffer;
  t.TraceName = "1250";
  t.TraceType = "CREST";
  t.TraceNpt = 3;
  // Every 100th trace crosses the line y = kLineY; the others lie in rows below it.
  for (int i = 0; i < kTraces; ++i) {
    const float x = float(i % 1000) * 10;
    const float y = i % (kTraces / kCrossing) == 0 ? kLineY - 4 : float(i / 1000) * 40;
    for (int k = 1; k <= 3; ++k) {
      t.TraceX[std::size_t(k)] = x + float(k);
      t.TraceY[std::size_t(k)] = y + 4 * float(k - 1);
    }
    t.SlotRec[2] = t.SlotCount[2] + 1;
    common::WriteTrace();
  }
  editor::gAnswerSet.SingleLevelView = 0;
  editor::gAnswerSet.ShowCrest = 1;
}

void clearRecords() {
  kit::record::clearDrawing();
  kit::record::takeLog();
}

// The plain pass: every directory entry, and the points of the records whose box meets the
// line's box.
void plainPass() {
  auto& t = common::gTraceBuffer;
  t.ReadSlot = 2;
  int hits = 0;
  for (int rec = 1; rec <= t.SlotCount[2]; ++rec) {
    t.SlotRec[2] = rec;
    float x0, x1, y0, y1;
    common::ReadTraceHead(x0, x1, y0, y1);
    if (y1 < kLineY || y0 > kLineY || x1 < 0 || x0 > 10000) continue;
    rt::Text<16> name;
    common::ReadTracePoints(name);
    hits += t.TraceNpt;
  }
  benchmark::DoNotOptimize(hits);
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
  }
  return best;
}

void report(benchmark::State& state, double seconds, double target) {
  state.counters["ratio"] = seconds / double(state.iterations()) / limitSeconds();
  if (target > 0) state.counters["target"] = target;
}

void BM_Limit(benchmark::State& state) {
  limitSeconds();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    plainPass();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  report(state, total, 1.0);
}

void BM_PickLine(benchmark::State& state) {
  limitSeconds();
  double total = 0;
  for (auto _ : state) {
    editor::gHighlightList.NHilite = 0;
    editor::gPickList.NPick = editor::gPickList.CurPick = 0;
    int start = 1;
    const auto t0 = Clock::now();
    editing::PICKLINE(0, kLineY, 10000, kLineY, start);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    if (editor::gHighlightList.NHilite != kCrossing) state.SkipWithError("the crossed traces were not all added");
    state.PauseTiming();
    clearRecords();
    state.ResumeTiming();
  }
  report(state, total, 1.5);
}

}  // namespace

BENCHMARK(BM_Limit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickLine)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
