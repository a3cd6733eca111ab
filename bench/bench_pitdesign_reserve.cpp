// The reserve calculation over 1,000,000 blocks: a setup of 100 x 100 blocks and 100 benches with
// 2 x 2 sub-cells, a rock, two grade and a density model, and one contour per bench covering
// most of the grid, summed bench by bench as RESERVE does (contour file, hole check, one bench
// reserve per contour); beside one pass over the same records of every file it reads (per bench
// and row the rock, grade and density records, the work-file record read and written, the
// surface sub-rows). The opening of the setup, which checks every value of its grid and models,
// beside one read of those files. At the end the ratios of the medians are printed (goals: at
// most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "pitdesign/gridcalc.h"
#include "pitdesign/opd.h"
#include "pitdesign/reserve.h"
#include "pitdesign/reservebench.h"
#include "pitdesign/reservefiles.h"
#include "pitdesign/topogrid.h"
#include "runtime/codec.h"
#include "runtime/units.h"
#include "ratioreporter.h"

namespace {

namespace fs = std::filesystem;
using pitdesign::gGridParams;

constexpr int kBlocks = 100, kBenches = 100, kSub = 2;
constexpr float kSize = 10;  // block side
const float kX[] = {5, 995, 995, 5, 5}, kY[] = {5, 5, 995, 995, 5};
constexpr int kPoints = 5;

fs::path benchFolder() {
  fs::path dir = fs::temp_directory_path() / "vt-bench-pitdesign-reserve";
  fs::create_directories(dir);
  return dir;
}

void writeModel(const char* name, float (*value)(int col, int row, int bench)) {
  std::vector<std::uint8_t> rec(4 * std::size_t(kBlocks));
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (int b = 1; b <= kBenches; ++b)
    for (int r = 1; r <= kBlocks; ++r) {
      for (int c = 1; c <= kBlocks; ++c) rt::putR4(rec.data(), 4 * std::size_t(c - 1), value(c, r, b));
      out.write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size()));
    }
}

// Writes the setup once and opens it as the calculation does.
void openSetup() {
  static bool written = false;
  fs::current_path(benchFolder());
  if (!written) {
    std::ofstream d("JQGRDRP1.DAT", std::ios::binary | std::ios::trunc);
    d << "Bench reserve setup\r\n  100  100  100    2    2\r\n0 1000 10\r\n0 0 0 1000 1000 0\r\n1000\r\n2\r\n"
         "TOPO.DAT\r\nROCK.DAT\r\nCU.DAT\r\n   CU\r\n2\r\nAU.DAT\r\n   AU\r\n3\r\n"
         "2\r\n2\r\n3\r\n Ore             1\r\n Low grade       1\r\n0.3\r\n0.6\r\n1.0\r\n"
         "1, 2.6, 2 1 1\r\n2, 2.4, 0 2 1\r\n1\r\n1\r\nDENSITY.DAT\r\n0\r\n0\r\nSurvey\r\n";
    d.close();
    std::vector<std::uint8_t> rec(4 * std::size_t(kBlocks * kSub));
    std::ofstream t("TOPO.DAT", std::ios::binary | std::ios::trunc);
    for (int r = 0; r < kBlocks * kSub; ++r) {
      for (int c = 0; c < kBlocks * kSub; ++c) rt::putR4(rec.data(), 4 * std::size_t(c), 950.0f + float((r + c) % 100));
      t.write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size()));
    }
    t.close();
    writeModel("ROCK.DAT", [](int c, int, int) { return c <= 50 ? 1.0f : 2.0f; });
    writeModel("CU.DAT", [](int c, int r, int) { return 0.01f * float((c + r) % 120); });
    writeModel("AU.DAT", [](int, int r, int b) { return 0.001f * float(r + b); });
    writeModel("DENSITY.DAT", [](int c, int, int) { return c % 3 == 0 ? 2.7f : 0.0f; });
    written = true;
  }
  auto& p = common::gProjectParams;
  p.ProjX0 = p.ProjY0 = 0;
  p.ProjZ0 = 0;
  p.ProjDZ = 10;
  p.ProjNZ = kBenches;
  p.ProjUnits = "METERS";
  editor::gAnswerSet.CurrentReserveSetup = 1;
  bool pcf = false, mined = false, grade = true, failed = false, average = false;
  pitdesign::OPNTOPO(pcf, mined, grade, failed, average);
  if (failed) std::fprintf(stderr, "the bench's reserve setup did not open\n");
}

void freshWorkFile() {
  auto& g = gGridParams;
  g.BoxColMin = 1;
  g.BoxColMax = kBenches;
  g.BoxRowMin = 1;
  g.BoxRowMax = kBlocks;
  bool pcf = false, mined = true, grade = false, failed = false, average = false;
  pitdesign::OPNTOPO(pcf, mined, grade, failed, average);
}

void loadPolygon() {
  auto& w = common::gWorkPoints;
  for (int i = 0; i < kPoints; ++i) {
    w.WorkX[std::size_t(i + 1)] = kX[i];
    w.WorkY[std::size_t(i + 1)] = kY[i];
  }
}

double gTotal = 0;  // the tonnage of the last run, printed at the end

void BM_Reserve(benchmark::State& state) {
  openSetup();
  for (auto _ : state) {
    state.PauseTiming();
    freshWorkFile();
    state.ResumeTiming();
    pitdesign::ZeroReserveSums(kBenches);
    // The contour file and the hole check, as RESERVE runs them.
    const int unit = common::FreeUnit(60);
    rt::openUnit(unit, "", rt::FileStatus::Scratch);
    for (int b = 1; b <= kBenches; ++b)
      for (const std::string& l : pitdesign::ReserveContourLines(float(b - 1) * 10, kPoints, kX, kY))
        rt::writeLine(unit, l);
    rt::rewindUnit(unit);
    bool found = false;
    pitdesign::CHECK4HOLES(found, false, unit);
    rt::closeUnit(unit);
    for (int b = 1; b <= kBenches; ++b) {
      loadPolygon();
      int err = 0;
      const float toe = float(b - 1) * 10;
      pitdesign::ReserveBench(kPoints, toe + 10, toe, err, b);
      if (err != 0) state.SkipWithError("a bench reserve failed");
    }
    double total = 0;
    for (int b = 1; b <= kBenches; ++b)
      for (int c = 0; c <= 2; ++c) total += pitdesign::gReserveSums.ReserveTons(c, b);
    benchmark::DoNotOptimize(total);
    gTotal = total;
  }
  int keep = 0;
  pitdesign::CloseTopo(keep);
  pitdesign::CloseReserveModels();
}

// One pass over the records the calculation reads: per bench and row the four model records,
// the work-file record read and written, and the row's surface sub-rows.
void BM_RecordPass(benchmark::State& state) {
  openSetup();
  const auto& g = gGridParams;
  std::vector<std::uint8_t> model(4 * std::size_t(kBlocks)), surf(4 * std::size_t(kBlocks * kSub)),
      mined(4 * std::size_t(kBlocks * g.MinedWords));
  const int units[] = {pitdesign::kRockUnit, pitdesign::kRockUnit + 1, pitdesign::kRockUnit + 2,
                       pitdesign::kDensityUnit};
  for (auto _ : state) {
    state.PauseTiming();
    freshWorkFile();
    state.ResumeTiming();
    for (int b = 1; b <= kBenches; ++b)
      for (int r = 1; r <= kBlocks; ++r) {
        const long long rec = (b - 1) * kBlocks + r;
        rt::readRecord(g.MinedUnit, rec, mined.data());
        for (int u : units) rt::readRecord(u, rec, model.data());
        for (int k = 1; k <= kSub; ++k) rt::readRecord(pitdesign::kTopoUnit, (r - 1) * kSub + k, surf.data());
        rt::writeRecord(g.MinedUnit, rec, mined.data());
      }
    benchmark::DoNotOptimize(model.data());
  }
  int keep = 0;
  pitdesign::CloseTopo(keep);
  pitdesign::CloseReserveModels();
}

// Opening the setup: the design file read and every grid and model opened, each checked once
// for values that are no finite number.
void BM_OpenSetup(benchmark::State& state) {
  openSetup();
  for (auto _ : state) {
    int keep = 0;
    pitdesign::CloseTopo(keep);
    pitdesign::CloseReserveModels();
    openSetup();
  }
  int keep = 0;
  pitdesign::CloseTopo(keep);
  pitdesign::CloseReserveModels();
}

// One read of every record of the files the opening checks, in runs of a megabyte.
void BM_FilePass(benchmark::State& state) {
  openSetup();
  const int units[] = {pitdesign::kTopoUnit, pitdesign::kRockUnit, pitdesign::kRockUnit + 1, pitdesign::kRockUnit + 2,
                       pitdesign::kDensityUnit};
  std::vector<std::uint8_t> buf(1 << 20);
  for (auto _ : state) {
    for (int u : units) {
      const long long recl = rt::unitRecl(u), records = rt::recordCount(u), run = (1 << 20) / recl;
      for (long long k = 1; k <= records; k += run) {
        long long got = 0;
        rt::readRecords(u, k, std::min(run, records - k + 1), buf.data(), got);
      }
    }
    benchmark::DoNotOptimize(buf.data());
  }
  int keep = 0;
  pitdesign::CloseTopo(keep);
  pitdesign::CloseReserveModels();
}

BENCHMARK(BM_Reserve)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenSetup)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FilePass)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchratio::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchratio::RatioReporter reporter(
      {{"reserve against one pass over its records", "BM_Reserve", {"BM_RecordPass"}, 3},
       {"opening the setup against one read of its files", "BM_OpenSetup", {"BM_FilePass"}, 3}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("reserve tonnage summed: %.1f\n", gTotal);
  rt::closeAllUnits();
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(benchFolder(), ec);
  return reporter.time("BM_Reserve") > 0 ? 0 : 1;
}
