// Drawing one plot of 50,000 lines item by item, as the plot window does between events, on the
// recording kit: the whole plot in view, and a view of one hundredth of its width, where most
// items are skipped before any drawing call. The whole view's limit, measured in the same run,
// is the same lines drawn in one pass by the same kit calls from memory; the hundredth's limit is
// the whole view. Counter: items per second.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "common/palette.h"
#include "kit/graphics.h"
#include "kit/record.h"
#include "ratioreporter.h"
#include "viewer/displaylist.h"
#include "viewer/navigation.h"
#include "viewer/screen.h"
#include "viewer/strokefont.h"

namespace {

constexpr int kVectors = 50'000;

// The lines as they are put into the display list.
std::vector<viewer::Vector> gLines;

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
    viewer::Vector v;
    v.X1 = x, v.Y1 = y, v.X2 = x + 20, v.Y2 = y + 20, v.pen = 1 + i % 16;
    gLines.push_back(v);
  }
  auto& dl = viewer::gDisplayList;
  dl.NSECT = 1;
  dl.IVFIRST[1] = 1, dl.IVLAST[1] = kVectors;
  dl.IPGFIRST[1] = 1, dl.IPGLAST[1] = 0;
  dl.ITEMFIRST[1] = 1, dl.ITEMLAST[1] = kVectors;
  for (int i = 1; i <= viewer::kMergedPlots; ++i) dl.SHOWMERGE[std::size_t(i)] = true;
}

void setView(float width) {
  viewer::gViewWindow = {2500 - width / 2, 2500 - width / 2, 2500 + width / 2, 2500 + width / 2};
  viewer::gScreen.plot = 1;
}

void clearRecords(benchmark::State& state) {
  state.PauseTiming();
  kit::record::clearDrawing();
  kit::record::takeLog();
  state.ResumeTiming();
}

void DrawPlot(benchmark::State& state) {
  buildList();
  setView(5000.0f / float(state.range(0)));
  for (auto _ : state) {
    viewer::ViewHistory h;
    viewer::PrepareRedraw(h);
    while (viewer::gScreen.itemsLeft()) viewer::DrawOneItem();
    clearRecords(state);
  }
  state.counters["items/s"] = benchmark::Counter(double(kVectors) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The limit of the whole view: its frame and lines drawn in one pass from memory.
void LinesInOnePass(benchmark::State& state) {
  buildList();
  setView(5000);
  for (auto _ : state) {
    viewer::ViewHistory h;
    viewer::PrepareRedraw(h);
    for (const viewer::Vector& v : gLines) {
      common::SelectPen(v.pen);
      kit::line(v.X1, v.Y1, v.X2, v.Y2);
    }
    clearRecords(state);
  }
}

}  // namespace

BENCHMARK(DrawPlot)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(LinesInOnePass)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratio::run(argc, argv,
                         {{"the whole view against its lines in one pass", "DrawPlot/1", {"LinesInOnePass"}},
                          {"a hundredth of the width against the whole view", "DrawPlot/100", {"DrawPlot/1"}}});
}
