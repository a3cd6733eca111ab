// The inside test of every sub-cell centre of a 1,000 x 1,000 window (100 x 100 blocks of
// 10 x 10 sub-cells) against a wiggly closed polygon of 2,000 points, beside a scanline fill of
// the same polygon over the same centres written here (the inside sets are compared first); and
// the dump volume of that polygon beside that fill plus one pass over the window's surface and
// work-file records. At the end the ratios of the medians are printed (goals: at most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "pitdesign/gridcalc.h"
#include "pitdesign/topogrid.h"
#include "runtime/codec.h"
#include "runtime/units.h"
#include "ratioreporter.h"

namespace {

namespace fs = std::filesystem;
using pitdesign::gGridParams;

// kCentres is the number of sub-cell centres on each side of the window (100 blocks of 10, so
// 1,000). kPoints counts the stored polygon points including the closing repeat.
constexpr int kBlocks = 100, kSub = 10, kCentres = kBlocks * kSub, kPoints = 2000;

// Both shape() and insideByScanline() read this vector, so makePolygon() must have run before
// either of them is called.
std::vector<std::pair<float, float>> gPolygon;  // closed: the last point repeats the first

// The folder is created again on every call. openDump() makes it the working directory, and main()
// removes it at the end.
fs::path benchFolder() {
  fs::path dir = fs::temp_directory_path() / "vt-bench-pitdesign-grid";
  fs::create_directories(dir);
  return dir;
}

// The vector is cleared first, so main() and each benchmark can call this again and still get the
// same 2,000 points.
void makePolygon() {
  gPolygon.clear();
  for (int i = 0; i < kPoints - 1; ++i) {
    const double a = 2 * M_PI * i / (kPoints - 1);
    const double r = 420 + 40 * std::sin(17 * a);
    gPolygon.emplace_back(float(500 + r * std::cos(a)), float(500 + r * std::sin(a)));
  }
  gPolygon.push_back(gPolygon.front());
}

// Copies every point, including the closing one, into the parallel u and v arrays that the grid
// routines take.
pitdesign::GridPolygon shape() {
  pitdesign::GridPolygon p;
  for (const auto& [x, y] : gPolygon) {
    p.u.push_back(x);
    p.v.push_back(y);
  }
  return p;
}

// Maps a 1-based index to its centre: centre(1) = 0.5 and centre(1000) = 999.5.
float centre(int i) { return float(i) - 0.5f; }  // sub-cells of 1 by 1

// The inside flags of the window by the grid routine's crossings.
std::vector<char> insideByCrossings() {
  std::vector<char> in(std::size_t(kCentres) * kCentres);
  std::vector<float> cr;
  const pitdesign::GridPolygon p = shape();
  for (int row = 1; row <= kCentres; ++row) {
    // The crossings for this row's y are written into cr. The count below relies on cr ascending,
    // because below only ever moves forward; each row then costs its crossings plus its 1,000
    // columns.
    pitdesign::RowCrossings(centre(row), p, cr);
    std::size_t below = 0;
    for (int col = 1; col <= kCentres; ++col) {
      const float u = centre(col);
      while (below < cr.size() && cr[below] < u) ++below;
      // The flags are stored row-major: (row - 1) * 1000 + (col - 1).
      in[std::size_t(row - 1) * kCentres + std::size_t(col - 1)] = below % 2;
    }
  }
  return in;
}

// A textbook scanline fill: per row the edge crossings, sorted, spans between pairs.
std::vector<char> insideByScanline() {
  std::vector<char> in(std::size_t(kCentres) * kCentres, 0);
  std::vector<double> xs;
  for (int row = 1; row <= kCentres; ++row) {
    const double y = centre(row);
    xs.clear();
    for (std::size_t i = 0; i + 1 < gPolygon.size(); ++i) {
      const double y0 = gPolygon[i].second, y1 = gPolygon[i + 1].second;
      if ((y0 > y) == (y1 > y)) continue;
      const double x0 = gPolygon[i].first, x1 = gPolygon[i + 1].first;
      xs.push_back(x0 + (x1 - x0) * (y - y0) / (y1 - y0));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair up into spans. A last crossing left without a partner fills nothing.
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Selects the columns whose centre col - 0.5 lies within the span, clamped to 1..1000. The
      // span 80.2..919.7 gives first = ceil(80.7) = 81 and last = floor(920.2) = 920.
      const int first = std::max(1, int(std::ceil(xs[k] + 0.5))), last = std::min(kCentres, int(std::floor(xs[k + 1] + 0.5)));
      for (int col = first; col <= last; ++col) in[std::size_t(row - 1) * kCentres + std::size_t(col - 1)] = 1;
    }
  }
  return in;
}

void openDump() {
  // The file names that follow are relative, so this process-wide change puts them in the bench
  // folder.
  fs::current_path(benchFolder());
  std::ofstream pcf("JQTOPO1.PCF", std::ios::binary | std::ios::trunc);
  pcf << "Bench dump\r\n  100  100   20   10   10\r\n 0 0\r\n0 0 0 1000 1000 0\r\n 37 75\r\n";
  pcf.close();
  std::vector<std::uint8_t> rec(4 * std::size_t(kCentres));
  std::ofstream dat("JQTOPO1.DAT", std::ios::binary | std::ios::trunc);
  for (int r = 0; r < kCentres; ++r) {
    // Each elevation is 1100 + (r + c) % 20. For example, (0, 19) gives 1119 and (0, 20) gives
    // 1100.
    for (int c = 0; c < kCentres; ++c) rt::putR4(rec.data(), 4 * std::size_t(c), 1100.0f + float((r + c) % 20));
    dat.write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size()));
  }
  dat.close();
  auto& p = common::gProjectParams;
  p.ProjX0 = p.ProjY0 = 0;
  p.ProjZ0 = 1100;
  p.ProjDZ = 15;
  p.ProjNZ = 20;
  editor::gAnswerSet.CurrentDumpPair = 1;
  bool pcfFlag = true, mined = false, grade = false, failed = false, average = false;
  pitdesign::OPNTOPO(pcfFlag, mined, grade, failed, average);
  // Of the flags that OPNTOPO takes by reference, only failed is looked at.
  if (failed) std::fprintf(stderr, "the bench's dump pair did not open\n");
}

// Each timed iteration calls this with timing paused, so every run starts on a newly opened work
// file covering column 1 and rows 1..100.
void freshWorkFile() {
  auto& g = gGridParams;
  g.BoxColMin = g.BoxColMax = 1;
  g.BoxRowMin = 1;
  g.BoxRowMax = kBlocks;
  bool pcf = false, mined = true, grade = false, failed = false, average = false;
  pitdesign::OPNTOPO(pcf, mined, grade, failed, average);
}

void BM_InsideTest(benchmark::State& state) {
  makePolygon();
  for (auto _ : state) benchmark::DoNotOptimize(insideByCrossings());
}
void BM_ScanlineFill(benchmark::State& state) {
  makePolygon();
  for (auto _ : state) benchmark::DoNotOptimize(insideByScanline());
}
void BM_DumpVolume(benchmark::State& state) {
  makePolygon();
  openDump();
  for (auto _ : state) {
    state.PauseTiming();
    freshWorkFile();
    // DumpVolume takes its polygon by move, so each iteration builds a fresh one outside the
    // timing.
    pitdesign::GridPolygon p = shape();
    state.ResumeTiming();
    benchmark::DoNotOptimize(pitdesign::DumpVolume(std::move(p), 1115, 1100, 1));
  }
}
// One pass over the window's surface records and its work-file records (read and written).
void BM_RecordPass(benchmark::State& state) {
  openDump();
  const auto& g = gGridParams;
  // MinedWords is read after openDump(). The work-file buffer holds that many four-byte words for
  // each of the 100 blocks.
  std::vector<std::uint8_t> surf(4 * std::size_t(kCentres)), mined(4 * std::size_t(kBlocks * g.MinedWords));
  for (auto _ : state) {
    state.PauseTiming();
    freshWorkFile();
    state.ResumeTiming();
    for (int r = 1; r <= kBlocks; ++r) {
      rt::readRecord(g.MinedUnit, r, mined.data());
      // Block row r reads surface records (r - 1) * 10 + 1 through r * 10; for example, r = 2
      // reads records 11..20.
      for (int k = 1; k <= kSub; ++k) rt::readRecord(pitdesign::kTopoUnit, (r - 1) * kSub + k, surf.data());
      rt::writeRecord(g.MinedUnit, r, mined.data());
    }
  }
}

// The iteration counts are fixed, so each median comes from the same number of runs.
BENCHMARK(BM_InsideTest)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScanlineFill)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DumpVolume)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordPass)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchratio::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  makePolygon();
  // The two fills are compared before anything is timed. A nonzero differ makes main return 1 even
  // though the benchmarks still run.
  const auto a = insideByCrossings(), b = insideByScanline();
  std::size_t differ = 0, inside = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    differ += a[i] != b[i];
    inside += a[i];
  }
  std::printf("inside centres: %zu, differing from the scanline fill: %zu (must be 0)\n", inside, differ);
  // Each entry names the measured benchmark, the benchmarks it is set against, and the goal of 3.
  // The second entry sets dump volume against two benchmarks.
  benchratio::RatioReporter reporter(
      {{"inside test against the scanline fill", "BM_InsideTest", {"BM_ScanlineFill"}, 3},
       {"dump volume against the fill plus one pass", "BM_DumpVolume", {"BM_ScanlineFill", "BM_RecordPass"}, 3}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The dump and work files are closed before their folder is deleted.
  rt::closeAllUnits();
  std::error_code ec;
  // The process leaves the folder before removing it. The error_code overloads keep a failure from
  // throwing here.
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(benchFolder(), ec);
  return differ == 0 ? 0 : 1;
}
