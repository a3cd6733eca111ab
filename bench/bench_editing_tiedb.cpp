// The shutdown scan for duplicate tie lines over 20,000 records of which 10 % repeat an earlier
// one, beside a plain sequential read of the same file record by record as the limit (the scan
// should stay within three times the limit). The tie display (on the recording kit) and the
// search for the tie line nearest a pick over 100,000 records of a tie set of 100 sections,
// beside the sequential read of that file (both should stay within 1.5 times it). Each limit is
// measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/mapcatalog.h"
#include "editing/tiedb.h"
#include "editing/tielines.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/mainprogram.h"
#include "editor/sectionorder.h"
#include "editor/viewcalls.h"
#include "kit/record.h"
#include "runtime/codec.h"
#include "runtime/units.h"
#include "ratioreporter.h"
#include "tracepair.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 20000;

constexpr int kUnit = 103;

fs::path benchFolder() {
  fs::path dir = fs::temp_directory_path() / "vt-bench-tiedb";
  fs::create_directories(dir);
  return dir;
}

// Every tenth record repeats the record five places before it.
std::vector<std::uint8_t> tieFile() {
  std::vector<std::uint8_t> out(std::size_t(kRecords) * editing::kTieRecl);
  editing::TieLineRecord t;
  t.TieSet = 2;
  t.TieName = "BENCH";
  for (int i = 1; i <= kRecords; ++i) {
    const int src = i % 10 == 0 ? i - 5 : i;
    t.FirstMap = 1 + src % 7;
    t.SecondMap = 2 + src % 7;
    t.Point1 = {1000.0 + src, 2000.0 + src % 50, 300.0};
    t.Point2 = {1050.0 + src, 2000.0 + src % 40, 310.0};
    t.write(&out[std::size_t(i - 1) * editing::kTieRecl]);
  }
  return out;
}

void writeTieFile() {
  static const std::vector<std::uint8_t> bytes = tieFile();
  // Written to the disk before the scan, so that the scan's writes do not wait for this one's.
  std::FILE* f = std::fopen(editing::kTieFileName.data(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
}

void readEveryRecord(int unit, int records) {
  std::uint8_t buf[editing::kTieRecl];
  long long sum = 0;
  for (int i = 1; i <= records; ++i) {
    rt::readRecord(unit, i, buf);
    sum += buf[24];
  }
  benchmark::DoNotOptimize(sum);
}

void BM_DuplicateScan(benchmark::State& state) {
  fs::current_path(benchFolder());
  int marked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rt::closeUnit(kUnit);
    writeTieFile();
    editing::OpenTieDB(kUnit);
    state.ResumeTiming();
    marked = editing::MarkDuplicateTies(kUnit);
  }
  rt::closeUnit(kUnit);
  state.counters["marked"] = marked;
  state.counters["records/s"] = benchmark::Counter(double(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

// The limit: every record of the same file read once, in order, through its unit.
void BM_SequentialReadLimit(benchmark::State& state) {
  fs::current_path(benchFolder());
  writeTieFile();
  editing::OpenTieDB(kUnit);
  readEveryRecord(kUnit, kRecords);  // the file comes into the cache
  for (auto _ : state) readEveryRecord(kUnit, kRecords);
  rt::closeUnit(kUnit);
  state.counters["records/s"] = benchmark::Counter(double(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

constexpr int kDisplayRecords = 100000;
constexpr int kSections = 100, kCurMap = 50;

// Lines between neighbouring sections 1..100 of tie set 2, every fifth of another tie name.
void writeDisplayFile() {
  std::vector<std::uint8_t> out(std::size_t(kDisplayRecords) * editing::kTieRecl);
  editing::TieLineRecord t;
  t.TieSet = 2;
  for (int i = 1; i <= kDisplayRecords; ++i) {
    t.TieName = i % 5 == 0 ? "WASTE" : "ORE";
    t.FirstMap = 1 + i % kSections;
    t.SecondMap = 1 + (i + 1) % kSections;
    t.Kind = i % 7 == 0 ? 0 : 1;
    t.Point1 = {1000.0 + t.FirstMap * 50, 5000.0 + i % 300, 300.0 + i % 40};
    t.Point2 = {1000.0 + t.SecondMap * 50, 5000.0 + i % 290, 300.0 + i % 30};
    t.write(&out[std::size_t(i - 1) * editing::kTieRecl]);
  }
  std::FILE* f = std::fopen(editing::kTieFileName.data(), "wb");
  if (!f) return;
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

void openDisplay() {
  fs::current_path(benchFolder());
  writeDisplayFile();
  rt::closeUnit(editor::kTieUnit);
  editing::OpenTieDB(editor::kTieUnit);
  editor::gAnswerSet.TieSet = 2;
  editor::gAnswerSet.CurMap = kCurMap;
  editor::gAnswerSet.LevelLimitsOn = editor::gAnswerSet.LevelsAbove = editor::gAnswerSet.LevelsBelow = 1;
  editor::gAnswerSet.CloseSize = 1;
  editor::gCommandState.TieName = "ORE";
  editor::gMapNeighbours.BackMap[kCurMap] = kCurMap - 1;
  editor::gMapNeighbours.FrontMap[kCurMap] = kCurMap + 1;
  common::gMapRecordBuffer.MapRecNo = kCurMap;
  common::gMapRecordBuffer.MapType = 3;
  editor::gViewWindow = {0, 0, 300, 300};
}

void BM_DrawTies(benchmark::State& state) {
  openDisplay();
  for (auto _ : state) {
    editing::DrawTies(1, 0);
    state.PauseTiming();
    kit::record::clearDrawing();
    state.ResumeTiming();
  }
  rt::closeUnit(editor::kTieUnit);
}

void BM_NearTieEnd(benchmark::State& state) {
  openDisplay();
  for (auto _ : state) {
    float tol = 0.001f;  // nothing within reach: every record is looked at, none deleted
    benchmark::DoNotOptimize(editing::NearTieEnd(tol, 3500.0, 5100.0, 310.0));
  }
  rt::closeUnit(editor::kTieUnit);
}

void BM_DisplayReadLimit(benchmark::State& state) {
  openDisplay();
  readEveryRecord(editor::kTieUnit, kDisplayRecords);  // the file comes into the cache
  for (auto _ : state) readEveryRecord(editor::kTieUnit, kDisplayRecords);
  rt::closeUnit(editor::kTieUnit);
}

BENCHMARK(BM_DrawTies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearTieEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayReadLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicateScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialReadLimit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchpair::runThenRemove(
      argc, argv, benchFolder(),
      {{"tie display against the sequential read", "BM_DrawTies", {"BM_DisplayReadLimit"}, 1.5},
       {"nearest tie end against the sequential read", "BM_NearTieEnd", {"BM_DisplayReadLimit"}, 1.5},
       {"duplicate scan against the sequential read", "BM_DuplicateScan", {"BM_SequentialReadLimit"}, 3}});
}
