// Drawing one plot of 50,000 lines item by item, as the plot window does between events, on the
// recording kit: the whole plot in view, and a view of one hundredth of its width, where most
// items are skipped before any drawing call. Counter: items per second.
#include <benchmark/benchmark.h>

#include <random>

#include "kit/record.h"
#include "viewer/displaylist.h"
#include "viewer/navigation.h"
#include "viewer/screen.h"
#include "viewer/strokefont.h"

namespace {

constexpr int kVectors = 50'000;

void buildList() {
  static bool built = false;
  if (built) return;
  built = true;
  kit::record::reset();
  viewer::gCharSet.CHARSTART[1] = 1;  // no stroke font needed for lines
  viewer::INITDISPLAY();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> d(0, 5000);
  for (int i = 0; i < kVectors; ++i) {
    viewer::NextVector();
    float x = d(rng), y = d(rng);
    viewer::PUTVECT(x, y, x + 20, y + 20, 1 + i % 16, 0);
  }
  auto& dl = viewer::gDisplayList;
  dl.NSECT = 1;
  dl.IVFIRST[1] = 1, dl.IVLAST[1] = kVectors;
  dl.IPGFIRST[1] = 1, dl.IPGLAST[1] = 0;
  dl.ITEMFIRST[1] = 1, dl.ITEMLAST[1] = kVectors;
  for (int i = 1; i <= viewer::kMergedPlots; ++i) dl.SHOWMERGE[std::size_t(i)] = true;
}

void DrawPlot(benchmark::State& state) {
  buildList();
  const float w = 5000.0f / float(state.range(0));
  viewer::gViewWindow = {2500 - w / 2, 2500 - w / 2, 2500 + w / 2, 2500 + w / 2};
  viewer::gScreen.plot = 1;
  for (auto _ : state) {
    viewer::ViewHistory h;
    viewer::PrepareRedraw(h);
    while (viewer::gScreen.itemsLeft()) viewer::DrawOneItem();
    state.PauseTiming();
    kit::record::clearDrawing();
    kit::record::takeLog();
    state.ResumeTiming();
  }
  state.counters["items/s"] = benchmark::Counter(double(kVectors) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(DrawPlot)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
