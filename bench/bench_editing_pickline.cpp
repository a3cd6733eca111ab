// A pick line over a generated map of 100,000 short traces of which 1,000 cross it, on the
// recording kit. Its limit, measured in the same run, is one plain pass that reads every
// directory entry and the points of the records whose box meets the line's box; the goal is 1.5.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "common/tracefile.h"
#include "editing/pickline.h"
#include "editor/answerset.h"
#include "editor/pick.h"
#include "kit/record.h"
#include "ratioreporter.h"
#include "tracepair.h"

namespace {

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

void BM_Limit(benchmark::State& state) {
  buildMap();
  for (auto _ : state) plainPass();
}

void BM_PickLine(benchmark::State& state) {
  buildMap();
  for (auto _ : state) {
    editor::gHighlightList.NHilite = 0;
    editor::gPickList.NPick = editor::gPickList.CurPick = 0;
    int start = 1;
    editing::PICKLINE(0, kLineY, 10000, kLineY, start);
    state.PauseTiming();
    if (editor::gHighlightList.NHilite != kCrossing) state.SkipWithError("the crossed traces were not all added");
    clearRecords();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Limit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickLine)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
  return benchratio::run(argc, argv, {{"pick line against the plain pass", "BM_PickLine", {"BM_Limit"}, 1.5}});
}
