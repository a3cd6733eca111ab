// The background plot on a generated file of 500,000 vectors and 20,000 filled polygons (the
// lists spill into their work files), on the recording kit. The load (reset, read, fit) is
// reported as a ratio to one plain record-by-record read of the same file, measured in the same
// run (target 1.5); the redraw of a view a hundredth of the plot's width as a ratio to the
// redraw of the full view (target 0.2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include "common/mapcoord.h"
#include "common/plotrecord.h"
#include "common/projectctl.h"
#include "common/strokefont.h"
#include "editor/answerset.h"
#include "editor/displays.h"
#include "editor/plotlist.h"
#include "editor/plotread.h"
#include "editor/redraw.h"
#include "editor/viewcalls.h"
#include "kit/record.h"
#include "ratioreporter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 400000;
constexpr int kPolygons = 20000;
constexpr int kPolyPoints = 5;
constexpr float kSide = 10000;
const char* kFile = "BENCH.PLT";

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  const fs::path dir = fs::temp_directory_path() / "vt-bench-editor-plot";
  fs::create_directories(dir);
  fs::current_path(dir);
  kit::record::reset();
  // The stroke font is not needed: a one-character font keeps PlotReset from looking for it.
  common::gCharSet.CHARSTART[1] = 1;
  std::FILE* f = std::fopen(kFile, "w");
  std::fprintf(f, "39\n1000 2000 50 1500 2500 50\n6\n3\n");
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(0, kSide - 20), step(-5, 5);
  float x = pos(rng), y = pos(rng);
  for (int i = 0; i < kLines; ++i) {
    if (i % 50 == 0) {
      x = pos(rng), y = pos(rng);
      std::fprintf(f, "3\n%.2f %.2f\n", x, y);
    }
    x = std::clamp(x + step(rng), 0.0f, kSide), y = std::clamp(y + step(rng), 0.0f, kSide);
    std::fprintf(f, "1\n%.2f %.2f\n", x, y);
  }
  for (int i = 0; i < kPolygons; ++i) {
    const float cx = pos(rng), cy = pos(rng);
    std::fprintf(f, "16\n%d\n", kPolyPoints);
    for (int k = 0; k < kPolyPoints; ++k) std::fprintf(f, "%.2f %.2f\n", cx + 8 * float(k % 2), cy + 3 * float(k));
  }
  std::fprintf(f, "9\n");
  std::fclose(f);
  auto& a = editor::gAnswerSet;
  a.PlotFileName = kFile;
  a.PlotEnabled = a.ShowPlot = a.PlotShowGrids = 1;
  a.PlotTitleScale = 1;
  common::gProjectParams = common::DefaultProjectParams();
  common::gProjectParams.ProjX0 = 900, common::gProjectParams.ProjY0 = 1800;
  common::gMapGeometry.CurMapType = 1;
  common::gMapGeometry.MapEnd1 = {0, 0, 50};
}

void load() {
  editor::PlotReset();
  editor::PlotRead(1);
  editor::PlotFit();
}

void plainRead() {
  common::PlotStream in;
  in.open(kFile);
  common::PlotRecord rec;
  long long n = 0;
  while (common::readPlotRecord(in, rec) == common::PlotStatus::Ok) n += rec.code;
  benchmark::DoNotOptimize(n);
}

// Redraws of a view of that width at the plot's centre.
void redraw(benchmark::State& state, float width) {
  const float c = kSide / 2 + 1000;  // the plot lies moved by the fit
  editor::gViewWindow = {c - width / 2, c - width / 2, c + width / 2, c + width / 2};
  for (auto _ : state) {
    editor::RedrawStart();
    while (!editor::RedrawStep()) {
    }
    state.PauseTiming();
    kit::record::clearDrawing();
    kit::record::takeLog();
    editor::gViewHistory.count = 0;
    state.ResumeTiming();
  }
}

void BM_PlainRead(benchmark::State& state) {
  setUp();
  for (auto _ : state) plainRead();
}

void BM_Load(benchmark::State& state) {
  setUp();
  // One load first that is not timed: the lists and work files grow to the plot's size once.
  load();
  kit::record::takeLog();
  for (auto _ : state) {
    load();
    state.PauseTiming();
    kit::record::takeLog();
    state.ResumeTiming();
  }
  state.counters["vectors"] = editor::gPlotList.PointCount;
}

// The plot loaded once for the redraws.
void loadOnce() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  setUp();
  load();
  kit::record::takeLog();
}

void BM_RedrawFull(benchmark::State& state) {
  loadOnce();
  redraw(state, kSide * 1.2f);
}

void BM_RedrawHundredth(benchmark::State& state) {
  loadOnce();
  redraw(state, kSide / 100);
}

}  // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawHundredth)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratio::run(argc, argv,
                         {{"load against the plain read", "BM_Load", {"BM_PlainRead"}, 1.5},
                          {"a hundredth of the width against the full view", "BM_RedrawHundredth", {"BM_RedrawFull"}, 0.2}});
}
