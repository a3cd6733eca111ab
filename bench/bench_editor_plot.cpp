// The background plot on generated files of about 0.5M and 1M vectors (lines and filled
// polygons; the lists spill into their work files), on the recording kit. The load (reset, read,
// fit) is reported as a ratio to its floor, measured in the same run at both sizes (goal 1.2):
// every record of the same file read with the plot reader, and the transfers of the work files
// the lists need whatever the load costs: the records beyond the memory bounds written in
// blocks, then read and written back once more in runs as the fit moves them. The redraw of a
// view a hundredth of the plot's width is reported as a ratio to the redraw of the full view
// (goal 0.2).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

constexpr int kSizes[] = {1, 2};
constexpr int kLines = 400000;    // per size step; a move every 50
constexpr int kPolygons = 15000;  // per size step (the header list holds 32,767)
constexpr int kPolyPoints = 5;
constexpr float kSide = 10000;

// A generated plot file and what its load stores.
struct Plot {
  std::string file;
  int vectors = 0, headers = 0;
};

void appendReal(std::string& out, float v) {
  char b[32];
  out.append(b, std::to_chars(b, b + sizeof b, double(v), std::chars_format::fixed, 2).ptr);
}

void appendPair(std::string& out, float x, float y) {
  appendReal(out, x);
  out += ' ';
  appendReal(out, y);
  out += '\n';
}

void setUpSession() {
  static bool done = false;
  if (done) return;
  done = true;
  const fs::path dir = fs::temp_directory_path() / "vt-bench-editor-plot";
  fs::create_directories(dir);
  fs::current_path(dir);
  kit::record::reset();
  // The stroke font is not needed: a one-character font keeps PlotReset from looking for it.
  common::gCharSet.CHARSTART[1] = 1;
  auto& a = editor::gAnswerSet;
  a.PlotEnabled = a.ShowPlot = a.PlotShowGrids = 1;
  a.PlotTitleScale = 1;
  common::gProjectParams = common::DefaultProjectParams();
  common::gProjectParams.ProjX0 = 900, common::gProjectParams.ProjY0 = 1800;
  common::gMapGeometry.CurMapType = 1;
  common::gMapGeometry.MapEnd1 = {0, 0, 50};
}

void load(const Plot& p) {
  editor::gAnswerSet.PlotFileName = p.file;
  editor::PlotReset();
  editor::PlotRead(1);
  editor::PlotFit();
}

// The plot of size n (1 or 2), written and loaded once (untimed: the lists and work files grow
// to its size).
const Plot& plot(int n) {
  static Plot plots[3];
  Plot& p = plots[n];
  if (!p.file.empty()) return p;
  setUpSession();
  p.file = "BENCH" + std::to_string(n) + ".PLT";
  std::string out = "39\n1000 2000 50 1500 2500 50\n6\n3\n";
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(0, kSide - 20), step(-5, 5);
  float x = pos(rng), y = pos(rng);
  for (int i = 0; i < kLines * n; ++i) {
    if (i % 50 == 0) {
      x = pos(rng), y = pos(rng);
      out += "3\n";
      appendPair(out, x, y);
    }
    x = std::clamp(x + step(rng), 0.0f, kSide), y = std::clamp(y + step(rng), 0.0f, kSide);
    out += "1\n";
    appendPair(out, x, y);
  }
  for (int i = 0; i < kPolygons * n; ++i) {
    const float cx = pos(rng), cy = pos(rng);
    out += "16\n" + std::to_string(kPolyPoints) + "\n";
    for (int k = 0; k < kPolyPoints; ++k) appendPair(out, cx + 8 * float(k % 2), cy + 3 * float(k));
  }
  out += "9\n";
  std::FILE* f = std::fopen(p.file.c_str(), "wb");
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  load(p);
  kit::record::takeLog();
  p.vectors = editor::gPlotList.PointCount;
  p.headers = editor::gPlotList.HeaderCount;
  return p;
}

// Every record of the file read with the plot reader the load uses: the draws and moves in the
// plot writer's form taken as pairs, the other records whole.
void readRecords(const Plot& p) {
  static const bool pairs[47] = {false, true, true, true};  // codes 1 to 3
  common::PlotStream in;
  in.open(p.file);
  common::PlotRecord rec;
  double sum = 0;
  for (;;) {
    int code = 0;
    double x = 0, y = 0;
    while (in.takePlainPair(pairs, code, x, y)) sum += x + y;
    if (common::readPlotRecord(in, rec) != common::PlotStatus::Ok) break;
    sum += rec.code;
  }
  benchmark::DoNotOptimize(sum);
}

// A work file's transfers: n records of recl bytes written in blocks of 256 KiB, then read and
// written back in runs of 16,384 records.
void workFileTransfers(const char* name, long long n, int recl, std::vector<char>& buf) {
  if (n <= 0) return;
  const int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const long long bytes = n * recl;
  const long long block = 262144 / recl * recl;
  buf.resize(std::size_t(std::max(block, 16384LL * recl)));
  for (long long at = 0; at < bytes; at += block)
    benchmark::DoNotOptimize(::pwrite(fd, buf.data(), std::size_t(std::min(block, bytes - at)), at));
  const long long run = 16384LL * recl;
  for (long long at = 0; at < bytes; at += run) {
    const auto len = std::size_t(std::min(run, bytes - at));
    benchmark::DoNotOptimize(::pread(fd, buf.data(), len, at));
    benchmark::DoNotOptimize(::pwrite(fd, buf.data(), len, at));
  }
  ::close(fd);
}

void floorOf(const Plot& p) {
  static std::vector<char> buf;
  readRecords(p);
  workFileTransfers("FLOORVECT.TMP", p.vectors - editor::kPlotMemVectors, editor::kPlotVectorRecl, buf);
  workFileTransfers("FLOORHEAD.TMP", p.headers - editor::kPlotMemHeaders, editor::kPlotHeaderRecl, buf);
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

void BM_Floor(benchmark::State& state) {
  const Plot& p = plot(int(state.range(0)));
  for (auto _ : state) floorOf(p);
  state.counters["vectors"] = p.vectors;
}

void BM_Load(benchmark::State& state) {
  const Plot& p = plot(int(state.range(0)));
  for (auto _ : state) {
    load(p);
    state.PauseTiming();
    kit::record::takeLog();
    state.ResumeTiming();
  }
  state.counters["vectors"] = editor::gPlotList.PointCount;
}

// The first plot loaded for the redraws.
void loadForRedraw() {
  const Plot& p = plot(1);
  if (editor::gAnswerSet.PlotFileName.trimmed() == p.file && editor::gPlotList.PointCount == p.vectors) return;
  load(p);
  kit::record::takeLog();
}

void BM_RedrawFull(benchmark::State& state) {
  loadForRedraw();
  redraw(state, kSide * 1.2f);
}

void BM_RedrawHundredth(benchmark::State& state) {
  loadForRedraw();
  redraw(state, kSide / 100);
}

}  // namespace

BENCHMARK(BM_Floor)->ArgName("size")->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->ArgName("size")->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawHundredth)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratio::run(
      argc, argv,
      {{"load of 0.5M vectors against reading the records and the work files' transfers", "BM_Load/size:1",
        {"BM_Floor/size:1"}, 1.2},
       {"load of 1M vectors against reading the records and the work files' transfers", "BM_Load/size:2",
        {"BM_Floor/size:2"}, 1.2},
       {"a hundredth of the width against the full view", "BM_RedrawHundredth", {"BM_RedrawFull"}, 0.2}});
}
