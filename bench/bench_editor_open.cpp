// The built TILK opening a map and drawing it, as users start it: plain digitizing on the demo
// project with "Bench 1280" (map 11) made a map of 0.5M, 2M and 8M points (5,000, 20,000 and
// 80,000 unlabelled traces of 100 points, random walks over the block grid), from the start of
// the process to its first complete picture (the playback's idle line), then closed without
// saving. The floor, in the same run on the same pairs: vt-plain-window with the map's stem, a Qt
// window with a menu bar and a status bar that copies the pair by the kernel (copy_file_range) as
// its working copy and draws every trace's points as one QPainter polyline into the back buffer
// of its drawing area, then shows it.
//
// Each run's time is the processor time (user and system) of the process it starts; its
// counter peak_MiB the process's peak resident memory. Goals: TILK at most 1.3 times its floor
// at every size, and its peak memory flat from 0.5M to 8M points (at most 1.05 times).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "kit/record.h"
#include "process.h"
#include "ratioreporter.h"
#include "runtime/units.h"
#include "tracepair.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMap = 11;  // "Bench 1280", a plan map without traces in the demo
constexpr int kPoints = 100;
constexpr int kSizes[] = {5000, 20000, 80000};

fs::path root() { return fs::temp_directory_path() / ("vt-bench-editor-open-" + std::to_string(::getuid())); }
fs::path folderOf(int traces) { return root() / std::to_string(traces); }
fs::path build() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// The map's pair: `traces` walks of kPoints points with blank names (no label), each from a
// random start on the block grid stepping 3 to the east with a jitter of 3, in the project's
// world coordinates. The seed is fixed: every run draws the same map.
void writeMap(int traces) {
  const common::ProjectParams& p = common::gProjectParams;
  auto& t = common::gTraceBuffer;
  t.OpenSlot = 2;
  t.SlotMapType[2] = 1;
  common::OPNFIL(common::MapFileStem(kMap), 1, "TR");
  t.ReadSlot = t.WriteSlot = 2;
  t.KeepAttrs = 1;
  common::DeferTraceFlushes(true);
  const double width = p.ProjNX * p.ProjDX, height = p.ProjNY * p.ProjDY;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> su(0, width - 3 * kPoints), sv(0, height), step(-3, 3);
  for (int i = 1; i <= traces; ++i) {
    t.TraceName = "";
    t.TraceType = t.TraceName2 = t.TraceAttr3 = t.TraceAttr4 = "";
    double u = su(rng), v = sv(rng);
    t.TraceNpt = kPoints;
    for (int k = 1; k <= kPoints; ++k) {
      u += 3 + step(rng);
      v = std::clamp(v + step(rng), 0.0, height);
      double x = u, y = v, z = 0;
      common::LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, x, y, z);
      t.TraceX[std::size_t(k)] = float(x - p.ProjX0);
      t.TraceY[std::size_t(k)] = float(y - p.ProjY0);
    }
    t.SlotRec[2] = t.SlotCount[2] + 1;
    common::WriteTrace();
  }
  common::DeferTraceFlushes(false);
  common::CloseSlot(2);
}

// The demo project with the map of that size, opened by plain digitizing; "" or what failed.
std::string setUp(int traces) {
  const fs::path d = folderOf(traces);
  if (fs::exists(d / "play.txt")) return "";
  fs::remove_all(d);
  fs::create_directories(d);
  if (!benchprocess::run((build() / "bin" / "vt-demo").string(), {d.string()}, {}, d).ok) return "vt-demo is not built or failed";
  fs::current_path(d);
  kit::record::reset();
  common::VKRPROJN();
  writeMap(traces);
  // The answer set opens the map, without stepping to the tie set's first section.
  std::fstream ans(d / "PLYDIG.ANS", std::ios::in | std::ios::out | std::ios::binary);
  std::vector<std::uint8_t> rec(editor::kAnswerRecl);
  if (!ans.read(reinterpret_cast<char*>(rec.data()), std::streamsize(rec.size()))) return "PLYDIG.ANS cannot be read";
  editor::AnswerSet a;
  editor::UnpackAnswerSet(rec.data(), a);
  a.CurMap = kMap;
  a.OrderSections = 0;
  editor::PackAnswerSet(a, rec.data());
  if (!ans.seekp(0) || !ans.write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size())))
    return "PLYDIG.ANS cannot be written";
  ans.close();
  // The first complete picture, then the close box, confirmed without saving.
  std::ofstream(d / "play.txt") << "idle\nanswer 1\nclose\n";
  fs::current_path(root());
  return "";
}

void BM_TilkOpens(benchmark::State& state) {
  const int traces = int(state.range(0));
  const std::string tilk = (build() / "bin" / "tilk").string();
  if (!fs::exists(tilk)) return state.SkipWithError("tilk is not built");
  if (const std::string e = setUp(traces); !e.empty()) return state.SkipWithError(e.c_str());
  const fs::path d = folderOf(traces);
  for (auto _ : state)
    benchprocess::report(state, benchprocess::run(tilk, {}, {"QT_QPA_PLATFORM=offscreen", "KIT_PLAYBACK=" + (d / "play.txt").string()}, d));
  state.counters["points"] = double(traces) * kPoints;
}

void BM_FloorOpens(benchmark::State& state) {
  const int traces = int(state.range(0));
  const std::string floor = (build() / "bench-bin" / "vt-plain-window").string();
  if (!fs::exists(floor)) return state.SkipWithError("vt-plain-window is not built");
  if (const std::string e = setUp(traces); !e.empty()) return state.SkipWithError(e.c_str());
  const fs::path d = folderOf(traces);
  const std::string stem(common::MapFileStem(kMap).trimmed());
  for (auto _ : state) benchprocess::report(state, benchprocess::run(floor, {stem}, {"QT_QPA_PLATFORM=offscreen"}, d));
}

}  // namespace

BENCHMARK(BM_TilkOpens)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_FloorOpens)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The projects and their pairs (about 600 MB at 8M points, with the working copies) are removed
// after the run.
int main(int argc, char** argv) {
  std::vector<benchratio::Ratio> ratios;
  for (int n : kSizes) {
    const std::string s = std::to_string(n);
    ratios.push_back({"TILK opening " + std::to_string(n * kPoints / 1000) + "k points against its floor",
                      "BM_TilkOpens/" + s, {"BM_FloorOpens/" + s}, 1.3});
  }
  ratios.push_back({"TILK's peak memory, 8M points against 0.5M", "BM_TilkOpens/" + std::to_string(kSizes[2]),
                    {"BM_TilkOpens/" + std::to_string(kSizes[0])}, 1.05, "peak_MiB"});
  fs::create_directories(root());
  return benchpair::runThenRemove(argc, argv, root(), std::move(ratios));
}
