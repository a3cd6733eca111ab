// One bench of a 2,000 x 1,000 grade grid drawn on the recording kit. The limit L, measured in
// the same run, reads the bench's records from the data file and draws one kit polyline per
// block; the goal for drawing the bench row by row is 2 L.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/mapcatalog.h"
#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/grades.h"
#include "editor/viewcalls.h"
#include "kit/graphics.h"
#include "kit/record.h"
#include "runtime/units.h"
#include "ratioreporter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCols = 2000, kRows = 1000, kBenches = 2;

void buildGrid() {
  static bool built = false;
  if (built) return;
  built = true;
  const fs::path dir = fs::temp_directory_path() / "vt-bench-editor-grades";
  fs::create_directories(dir);
  fs::current_path(dir);
  kit::record::reset();
  auto& p = common::gProjectParams;
  p.ProjX0 = p.ProjY0 = 0;
  p.ProjRotation = 0;
  p.ProjZ0 = 1000;
  p.ProjNZ = kBenches;
  p.ProjDZ = 10;
  common::gMapRecordBuffer.MapType = 1;
  {
    std::ofstream pcf("BENCH.PCF");
    char buf[200];
    std::snprintf(buf, sizeof buf, "Benchmark grid\n%5d%5d%5d\n%12.2f%12.2f%12.2f\n", kCols, kRows, kBenches, 1000.0,
                  1000.0 + kBenches * 10, 0.8);
    pcf << buf;
    std::snprintf(buf, sizeof buf, "%12.2f%12.2f%12.2f%12.2f%12.2f%12.2f\n", 0.0, 0.0, 0.0, 1000.0, 2000.0, 0.0);
    pcf << buf;
    for (int k = 0; k < 44; ++k) pcf << (k % 15 + 1) << (k % 11 == 10 ? "\n" : " ");
    pcf << "\n";
  }
  {
    std::ofstream data("BENCH.DAT", std::ios::binary);
    std::string rec(2 * kCols, '\0');
    for (int r = 0; r < kRows * kBenches; ++r) {
      for (int c = 0; c < kCols; ++c) {
        rec[std::size_t(c)] = char((r + c) % 44);
        rec[std::size_t(kCols + c)] = char((r * 7 + c) % 14);
      }
      data.write(rec.data(), std::streamsize(rec.size()));
    }
  }
  auto& a = editor::gAnswerSet;
  a.GradeFile = "BENCH.DAT";
  a.GradePcf = "BENCH.PCF";
  a.GradeBlocksSet = a.ShowGradeBlocks = a.SingleLevelView = 1;
  a.CurLevel = 1;
  editor::gViewWindow = {0, 0, 2000, 1000};
  kit::setUserUnits(0, 2000, 0, 1000);
  editor::BlockGradeOpen();
}

void clearRecords() {
  kit::record::clearDrawing();
  kit::record::takeLog();
}

// Reads the bench's records and draws one five-point polyline per block.
void plainPass() {
  std::vector<std::uint8_t> rec(2 * kCols);
  float xs[5], ys[5];
  for (int r = 1; r <= kRows; ++r) {
    rt::readRecord(editor::kGradeUnit, r, rec.data());
    for (int c = 1; c <= kCols; ++c) {
      const float x = float(c) - 0.5f, y = float(r) - 0.5f;
      xs[0] = xs[3] = xs[4] = x + 0.4f;
      xs[1] = xs[2] = x - 0.4f;
      ys[0] = ys[1] = ys[4] = y + 0.4f;
      ys[2] = ys[3] = y - 0.4f;
      kit::polyline(xs, ys, 5);
    }
  }
}

void BM_Limit(benchmark::State& state) {
  buildGrid();
  plainPass();  // not timed, as the bench's first pass below
  clearRecords();
  for (auto _ : state) {
    plainPass();
    state.PauseTiming();
    clearRecords();
    state.ResumeTiming();
  }
}

void BM_GradeBench(benchmark::State& state) {
  buildGrid();
  // One pass first that is not timed: the recording kit's list of drawing calls grows to the
  // bench's size here once, instead of inside the first timed pass.
  for (int r = 1; r <= kRows; ++r) editor::BlockGradeRow(r);
  clearRecords();
  for (auto _ : state) {
    for (int r = 1; r <= kRows; ++r) editor::BlockGradeRow(r);
    state.PauseTiming();
    clearRecords();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Limit)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GradeBench)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  return benchratio::run(argc, argv, {{"bench drawing against the plain pass", "BM_GradeBench", {"BM_Limit"}, 2}});
}
