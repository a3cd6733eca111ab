// The scans of the extension's snap (SnapExtend) and of the mesh's second line (RecMatch) over
// a generated map of 100,000 traces, 1,000 of them at the elevation 1250, on the recording kit.
// Their limit, measured in the same run, is one plain pass that reads every directory entry and
// the points of the 1,000 traces at the elevation, comparing names as bytes; the goal is 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/tracefile.h"
#include "editing/extend.h"
#include "editing/mesh.h"
#include "editor/answerset.h"
#include "kit/record.h"
#include "ratioreporter.h"
#include "tracepair.h"

namespace {

constexpr int kTraces = 100000;
constexpr int kAtElevation = 1000;

void buildMap() {
  static bool built = false;
  if (built) return;
  built = true;
  benchpair::openScratchMap("vt-bench-editing-snapmesh");
  auto& t = common::gTraceBuffer;
  t.TraceType = "MID";
  t.TraceNpt = 3;
  // Every 100th trace lies at 1250: an L whose box holds (500, 500) but which passes 400 from
  // it; the others are short lines at other elevations.
  for (int i = 0; i < kTraces; ++i) {
    const bool at = i % (kTraces / kAtElevation) == 0;
    t.TraceName = at ? "1250" : "1400";
    const float s = float(i % 1000);
    const float xs[3] = {at ? 100 + s * 0.1f : s, at ? 900.0f : s + 1, at ? 900.0f : s + 2};
    const float ys[3] = {at ? 100.0f : 2000.0f, at ? 100.0f : 2000.0f, at ? 900.0f : 2001.0f};
    for (int k = 1; k <= 3; ++k) {
      t.TraceX[std::size_t(k)] = xs[k - 1];
      t.TraceY[std::size_t(k)] = ys[k - 1];
    }
    t.SlotRec[2] = t.SlotCount[2] + 1;
    common::WriteTrace();
  }
}

// The plain pass: every entry, and the points of the traces named 1250, their nearest vertex
// to a point.
void plainPass() {
  auto& t = common::gTraceBuffer;
  t.ReadSlot = 2;
  float best = 9999;
  const rt::Text<16> elev("1250");
  for (int rec = 1; rec <= t.SlotCount[2]; ++rec) {
    t.SlotRec[2] = rec;
    float x0, x1, y0, y1;
    common::ReadTraceHead(x0, x1, y0, y1);
    if (!(t.TraceName == elev)) continue;
    rt::Text<16> name;
    common::ReadTracePoints(name);
    for (int k = 1; k <= t.TraceNpt; ++k)
      best = std::min(best, std::hypot(t.TraceX[std::size_t(k)] - 500, t.TraceY[std::size_t(k)] - 500));
  }
  benchmark::DoNotOptimize(best);
}

void BM_Limit(benchmark::State& state) {
  buildMap();
  for (auto _ : state) plainPass();
}

void BM_SnapExtend(benchmark::State& state) {
  buildMap();
  editor::gAnswerSet.ColorErase = 4;
  for (auto _ : state) {
    common::gTraceBuffer.ReadSlot = common::gTraceBuffer.WriteSlot = 2;
    // Nothing lies within 100 of the end: the whole map is scanned and nothing is written.
    editing::SnapExtend(kTraces, 1, "1250", 500, 500, "CREST", "");
  }
}

void BM_RecMatch(benchmark::State& state) {
  buildMap();
  for (auto _ : state)
    if (editing::RecMatch(500, 500, 0, "1250", 5) != -1) state.SkipWithError("a line was matched");
}

}  // namespace

BENCHMARK(BM_Limit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapExtend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecMatch)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
  return benchratio::run(argc, argv,
                         {{"SnapExtend against the plain pass", "BM_SnapExtend", {"BM_Limit"}, 1.5},
                          {"RecMatch against the plain pass", "BM_RecMatch", {"BM_Limit"}, 1.5}});
}
