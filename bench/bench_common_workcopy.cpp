// Saving a map as Exit and Save does it: the compacting copy of the working pair back over the
// map's pair (copyit), for a map of the demo's size (7 traces, 170 block records) and for a map
// of 2 million points (20,000 traces of 100 points, 34 MB). Each save runs with its syncs and
// with the syncs passed over at the file layer's seam, so that the difference is what making the
// save last costs. The limit: the working pair read and the same bytes written plainly as two
// files, synced, renamed into place and the folder synced, the least that a save that lasts
// must do. Goals: the demo map's save at most 4 times the limit (its few records cost less than
// its syncs), the 2M-point map's at most 2 times (the copy converts and checks every record, and
// sums the old pair for its journal).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/tracefile.h"
#include "common/workcopy.h"
#include "kit/record.h"
#include "ratioreporter.h"
#include "runtime/fileops.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using common::gTraceBuffer;

fs::path benchFolder() { return fs::temp_directory_path() / "vt-bench-workcopy"; }

struct MapSize {
  const char* stem;
  int traces, points;
};
constexpr MapSize kDemo{"VK6X0001", 7, 18};
constexpr MapSize kBig{"VK6X0002", 20000, 100};

rt::Text<16> workStem(const MapSize& m) { return rt::Text<16>(m.traces == kDemo.traces ? "WORK1" : "WORK2"); }

// The working pair of the map's size, and the map's pair made from it once.
void makePairs(const MapSize& m) {
  auto& t = gTraceBuffer;
  const rt::Text<16> work = workStem(m);
  if (fs::exists(std::string(work.trimmed()) + ".TR1") && fs::exists(std::string(m.stem) + ".TR1")) return;
  t.OpenSlot = 2;
  t.SlotMapType[2] = t.SlotMapType[1] = 1;
  common::OPNFIL(work, 1, "TR");
  t.ReadSlot = t.WriteSlot = 2;
  t.KeepAttrs = 1;
  t.TraceNpt = m.points;
  for (int i = 1; i <= m.traces; ++i) {
    t.TraceName = "1250";
    for (int k = 1; k <= m.points; ++k) {
      t.TraceX[k] = float(i % 1000) + k;
      t.TraceY[k] = float(i / 1000) - k;
    }
    t.SlotRec[2] = t.SlotCount[2] + 1;
    common::WriteTrace();
  }
  common::CloseSlot(2);
  t.ReadSlot = 2;
  t.WriteSlot = 1;
  common::copyit(work, m.stem, true, true);
  common::CloseSlot(1);
  common::CloseSlot(2);
}

int passSyncs(rt::FileCall call, int fd, const std::string& path, const std::string& to) {
  return call == rt::FileCall::Sync ? 0 : rt::SystemFileCall(call, fd, path, to);
}

void BM_Save(benchmark::State& state, MapSize m, bool syncs) {
  fs::current_path(benchFolder());
  kit::record::reset();
  makePairs(m);
  auto& t = gTraceBuffer;
  rt::gFileCall = syncs ? rt::SystemFileCall : passSyncs;
  for (auto _ : state) {
    t.ReadSlot = 2;
    t.WriteSlot = 1;
    t.KeepAttrs = 1;
    if (common::copyit(workStem(m), m.stem, true, true) != common::kCopyOk) state.SkipWithError("save failed");
    common::CloseSlot(1);
    common::CloseSlot(2);
  }
  rt::gFileCall = rt::SystemFileCall;
}

// The limit: the working pair read in large pieces, the map pair's bytes written as two new
// files, each synced, renamed over the pair, and the folder synced.
void BM_SaveLimit(benchmark::State& state, MapSize m) {
  fs::current_path(benchFolder());
  kit::record::reset();
  makePairs(m);
  const std::string stem = std::string(m.stem);
  const long long sizes[2] = {(long long)fs::file_size(stem + ".TR1"), (long long)fs::file_size(stem + ".TR2")};
  std::vector<char> buf(1 << 20, 'x');
  const std::string work(workStem(m).trimmed());
  for (auto _ : state) {
    std::size_t read = 0;
    for (const char* ext : {".TR1", ".TR2"}) {
      std::FILE* in = std::fopen((work + ext).c_str(), "rb");
      for (std::size_t n; in && (n = std::fread(buf.data(), 1, buf.size(), in)) > 0;) read += n;
      if (in) std::fclose(in);
    }
    benchmark::DoNotOptimize(read);
    for (int f = 0; f < 2; ++f) {
      const std::string tmp = "LIMIT" + std::to_string(f + 1) + ".TMP";
      std::FILE* out = std::fopen(tmp.c_str(), "wb");
      for (long long left = sizes[f]; left > 0; left -= (long long)buf.size())
        std::fwrite(buf.data(), 1, std::size_t(std::min<long long>(left, (long long)buf.size())), out);
      std::fflush(out);
      ::fsync(fileno(out));
      std::fclose(out);
      std::rename(tmp.c_str(), ("LIMIT.TR" + std::to_string(f + 1)).c_str());
    }
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
  }
}

// A save waits for the disk: each run is timed in real time.
BENCHMARK_CAPTURE(BM_Save, demo, kDemo, true)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, demo_without_syncs, kDemo, false)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveLimit, demo, kDemo)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, two_million_points, kBig, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, two_million_points_without_syncs, kBig, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveLimit, two_million_points, kBig)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  fs::create_directories(benchFolder());
  common::gOpenRetryPause = 0;
  const int status = benchratio::run(
      argc, argv,
      {{"save of the demo map against the limit", "BM_Save/demo", {"BM_SaveLimit/demo"}, 4},
       {"save of the demo map with its syncs against without them", "BM_Save/demo", {"BM_Save/demo_without_syncs"}},
       {"save of the 2M-point map against the limit", "BM_Save/two_million_points", {"BM_SaveLimit/two_million_points"}, 2},
       {"save of the 2M-point map with its syncs against without them", "BM_Save/two_million_points",
        {"BM_Save/two_million_points_without_syncs"}}});
  rt::closeAllUnits();
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(benchFolder(), ec);
  return status;
}
