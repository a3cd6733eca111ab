// Redrawing and picking on a generated map of 20,000 traces of 50 points, on the recording kit.
// The limit L, measured in the same run, is one plain pass over every record: its directory
// entry, its points and one kit polyline. The goals: the full view with labels off within 1.5 L
// (labels on only reported), a view of a hundredth of the map's width within 0.25 L, a new pick
// search within 0.25 L.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/pick.h"
#include "editor/redraw.h"
#include "editor/viewcalls.h"
#include "kit/graphics.h"
#include "kit/record.h"
#include "ratioreporter.h"
#include "tracepair.h"
#include "runtime/units.h"

namespace {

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

void BM_Limit(benchmark::State& state) {
  buildMap();
  for (auto _ : state) {
    plainPass();
    state.PauseTiming();
    clearRecords();
    state.ResumeTiming();
  }
}

// The whole redraw of a view centred on the map, 1 / range(0) of its width; range(1) labels.
void BM_Redraw(benchmark::State& state) {
  buildMap();
  editor::gAnswerSet.CrestLabel = int(state.range(1));
  const float w = kMapSide / float(state.range(0));
  editor::gViewWindow = {kMapSide / 2 - w / 2, kMapSide / 2 - w / 2, kMapSide / 2 + w / 2, kMapSide / 2 + w / 2};
  for (auto _ : state) {
    editor::RedrawStart();
    while (!editor::RedrawStep()) {
    }
    state.PauseTiming();
    clearRecords();
    editor::gViewHistory.count = 0;
    state.ResumeTiming();
  }
}

void BM_PickNewSearch(benchmark::State& state) {
  buildMap();
  editor::gViewWindow = {0, 0, kMapSide, kMapSide};
  const float tol = 0.025f * kMapSide;
  for (auto _ : state) {
    int start = 1;
    editor::PickItem(kMapSide / 3, kMapSide / 3, start, true, tol, true, true);
    state.PauseTiming();
    clearRecords();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Limit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw)->Args({1, 0})->Args({1, 1})->Args({100, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickNewSearch)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
  return benchratio::run(argc, argv,
                         {{"full view, labels off, against the plain pass", "BM_Redraw/1/0", {"BM_Limit"}, 1.5},
                          {"full view, labels on, against the plain pass", "BM_Redraw/1/1", {"BM_Limit"}},
                          {"a hundredth of the width against the plain pass", "BM_Redraw/100/0", {"BM_Limit"}, 0.25},
                          {"new pick search against the plain pass", "BM_PickNewSearch", {"BM_Limit"}, 0.25}});
}
