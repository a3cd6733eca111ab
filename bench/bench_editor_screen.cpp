// TILK's progressive redraw on the Qt kit (offscreen, a 1024 x 768 window), as the command loop
// runs it: one item per pass, the kit asked for an event between passes, the picture shown at the
// end. Two pictures: the demo's background plot grown to 100,000 vectors (random walks added to
// the plan of bench 1205, shown in pit design at that bench), and a plan map of 20,000 traces of
// 100 points (2M points) in its trace pair, its CREST lines labelled as the demo's pit design
// labels them (its character size and label gap), as it lies and turned by the demo project's
// rotation of 25 degrees.
//
// The plot's limit, measured in the same run, is the same figures drawn in one pass into the
// kit's back buffer by the same kit calls, from memory (no event taken, no file read). The map's
// limit is its floor: every trace's points read from the pair through the map's slot and drawn
// as one polyline each into the back buffer, with its label's strokes, as the redraw lays them
// out, in one kit call each, in one pass (no view test, clip, turn or event taken). Each ratio
// is of medians, with the goal 2.
//
// How the cost grows: the turned map's redraw at 0.5M points (its first 5,000 traces) and at 2M,
// the 2M run against 4 runs of 0.5M (linear: 1), and the peak memory of both (flat: the same).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/palette.h"
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/strokefont.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/commandloop.h"
#include "editor/commands.h"
#include "editor/draw.h"
#include "editor/font.h"
#include "editor/plotlist.h"
#include "editor/plotread.h"
#include "editor/redraw.h"
#include "editor/viewcalls.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "qtkit.h"
#include "runtime/units.h"
#include "tracepair.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kAddedVectors = 100000;
constexpr int kTraces = 20000;
constexpr int kFewTraces = 5000;  // the smaller map of the growth runs
constexpr int kPoints = 100;
constexpr float kMapSide = 10000;
constexpr double kBench = 1205;  // the plan the random walks are added to

fs::path folder() { return fs::temp_directory_path() / ("vt-bench-editor-screen-" + std::to_string(::getuid())); }

int run(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Random walks of 50 steps in the plan's frame, added after the plan's geometry record, so that
// they belong to the plan and to none of its groups.
void growPlot(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "39") at = i + 2;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> sx(-550, 550), sy(-400, 400), step(-6, 6);
  const int pens[] = {9, 12, 13, 14};
  std::ostringstream walks;
  char buf[64];
  for (int k = 0; k < kAddedVectors;) {
    float x = sx(rng), y = sy(rng);
    std::snprintf(buf, sizeof buf, "6\n%d\n3\n%.3f %.3f\n", pens[k / 50 % 4], x, y);
    walks << buf;
    for (int s = 0; s < 50; ++s, ++k) {
      x = std::clamp(x + step(rng), -580.0f, 580.0f);
      y = std::clamp(y + step(rng), -430.0f, 430.0f);
      std::snprintf(buf, sizeof buf, "1\n%.3f %.3f\n", x, y);
      walks << buf;
    }
  }
  std::ofstream out(file);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == at) out << walks.str();
    out << lines[i] << "\n";
  }
}

// The map: trace i a walk of 100 points from a random start, all CREST lines of bench 1250.
void writeMap() {
  auto& t = common::gTraceBuffer;
  t.OpenSlot = 2;
  t.SlotMapType[2] = 1;
  common::OPNFIL("BIGMAP", 1, "TR");
  t.ReadSlot = t.WriteSlot = 2;
  t.KeepAttrs = 1;
  benchpair::appendRandomWalks(kTraces, kPoints, kMapSide, 400, 3, 3);
}

struct Setup {
  bool ok = false;
  std::string error;
  int vectors = 0;
  common::ViewWindow plotView{}, mapView{};
  int mapCount = 0;
  // The stroke font of the labels; the plot is drawn without one, as its limit draws it.
  common::CharSet font, noFont;
};

// The label settings of the demo's pit design: CREST lines labelled, its character size and gap.
bool demoLabels(editor::AnswerSet& a) {
  std::ifstream in("PITDIG.ANS", std::ios::binary);
  std::vector<std::uint8_t> rec(editor::kAnswerRecl);
  if (!in.read(reinterpret_cast<char*>(rec.data()), std::streamsize(rec.size()))) return false;
  editor::AnswerSet demo;
  editor::UnpackAnswerSet(rec.data(), demo);
  a.CrestLabel = demo.CrestLabel;
  a.CharSizeTrace = demo.CharSizeTrace;
  a.LabelPercent = demo.LabelPercent;
  return a.CrestLabel == 1;
}

void fit(common::ViewWindow& v) {
  editor::FitView(v, kit::windowInfo(kit::InfoAreaWidth), kit::windowInfo(kit::InfoAreaHeight), 1, 0.02f);
}

struct Figures;
const Figures& plotFigures();

Setup& setUp() {
  static Setup s;
  static bool done = false;
  if (done) return s;
  done = true;
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
  const fs::path d = folder();
  fs::remove_all(d);
  fs::create_directories(d);
  if (run((bin / "vt-demo").string(), {d.string()}) != 0) {
    s.error = "vt-demo is not built or failed";
    return s;
  }
  fs::current_path(d);
  growPlot(d / "DEMOBKG.PLT");

  benchkit::startQtKit("tilk", "TILK");

  common::SetPenDefaults(common::gPenTable);
  common::VKRPROJN();
  const common::ProjectParams& p = common::gProjectParams;
  // The labels take the demo's settings; the plot has no font (a one-character font keeps
  // PlotReset from looking for one), so that its texts are drawn as its limit draws them.
  auto& a = editor::gAnswerSet;
  if (!demoLabels(a)) {
    s.error = "the demo's PITDIG.ANS cannot be read or labels no CREST lines";
    return s;
  }
  editor::LoadCharset();
  s.font = common::gCharSet;
  s.noFont.CHARSTART[1] = 1;
  common::gCharSet = s.noFont;
  editor::gCommandState.PitMode = true;
  a.CurLevel = int((kBench - p.ProjZ0) / p.ProjDZ) + 1;
  a.SingleLevelView = 0;
  a.PlotFileName = "DEMOBKG.PLT";
  a.PlotEnabled = a.ShowPlot = 1;
  a.PlotTitleScale = 1;
  a.AspectFactor = 1;
  common::gMapGeometry.CurMapType = 1;
  editor::PlotReset();
  editor::PlotRead(1);
  editor::PlotFit();
  editor::ChoosePlotRange();
  const auto& r = editor::gRedrawState;
  s.vectors = r.PlotPointEnd - r.PlotPointNext + 1;
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (int k = r.PlotPointNext; k <= r.PlotPointEnd; ++k) {
    editor::PlotVector v;
    if (!editor::PlotGetVector(k, v)) break;
    x0 = std::min({x0, v.X1, v.X2}), x1 = std::max({x1, v.X1, v.X2});
    y0 = std::min({y0, v.Y1, v.Y2}), y1 = std::max({y1, v.Y1, v.Y2});
  }
  s.plotView = {x0, y0, x1, y1};
  fit(s.plotView);
  plotFigures();  // taken now, while the redraw's ranges are the plot's: a redraw of the map resets them

  writeMap();
  s.mapCount = common::gTraceBuffer.SlotCount[2];
  a.ShowCrest = 1;
  a.CrestColor = 5;
  a.CrestLineType = 1;
  a.CloseSize = 0;
  a.StartEndSize = 0;
  s.mapView = {0, 0, kMapSide, kMapSide};
  fit(s.mapView);
  s.ok = s.vectors >= kAddedVectors && s.mapCount == kTraces;
  if (!s.ok) s.error = "the plot or the map is not complete";
  return s;
}

// What is drawn: the plot alone, the map alone, or the map in the demo project's frame, turned
// by its rotation; the map with `traces` of its traces.
enum Picture { Plot, Map, TurnedMap };

void show(Picture p, int traces = kTraces) {
  Setup& s = setUp();
  static const double rotation = common::gProjectParams.ProjRotation;
  editor::gAnswerSet.ShowPlot = p == Plot ? 1 : 0;
  common::gTraceBuffer.SlotCount[2] = p == Plot ? 0 : std::min(traces, s.mapCount);
  common::gProjectParams.ProjRotation = p == Map ? 0 : rotation;
  editor::gViewWindow = p == Plot ? s.plotView : s.mapView;
  common::gCharSet = p == Plot ? s.noFont : s.font;
}

// The picture reaches the screen, as when the command loop goes on to wait for an event.
void toScreen() {
  kit::pause(0);
  kit::Event e;
  kit::nextEvent(e);
}

// The progressive redraw, one item per pass with the kit asked for an event between passes.
void redraw() {
  editor::RedrawStart();
  for (;;) {
    kit::Event e;
    if (kit::nextEvent(e)) continue;
    if (editor::RedrawStep()) break;
  }
  toScreen();
  editor::gViewHistory.count = 0;
}

// The plot's figures as the redraw draws them in the full view: its polygons and lines (the
// one-character font gives its texts no strokes).
struct Figures {
  struct Polygon {
    int pen;
    std::vector<float> x, y;
  };
  std::vector<Polygon> polygons;
  std::vector<editor::PlotVector> lines;
};

const Figures& plotFigures() {
  static Figures f;
  static bool done = false;
  if (done) return f;
  done = true;
  const auto& r = editor::gRedrawState;
  for (int k = r.PlotHeaderNext; k <= r.PlotHeaderEnd; ++k) {
    editor::PlotPolyHeader h;
    if (!editor::PlotGetHeader(k, h) || h.count < 1 || h.count >= 4094) continue;
    Figures::Polygon p;
    editor::PlotVector v;
    for (int i = 0; i < h.count && editor::PlotGetVector(h.first + i, v); ++i) {
      p.x.push_back(v.X2);
      p.y.push_back(v.Y2);
    }
    p.x.push_back(p.x.front());
    p.y.push_back(p.y.front());
    p.pen = v.pen;
    f.polygons.push_back(p);
  }
  for (int k = r.PlotPointNext; k <= r.PlotPointEnd; ++k) {
    editor::PlotVector v;
    if (editor::PlotGetVector(k, v) && v.kind != editor::PlotKind::Char) f.lines.push_back(v);
  }
  return f;
}

void clearView() {
  editor::RedrawStart();
  editor::gViewHistory.count = 0;
}

void plotInOnePass() {
  const Figures& f = plotFigures();
  clearView();
  for (const auto& p : f.polygons) {
    kit::setFillStyle(kit::FillSolid);
    common::SelectPen(p.pen);
    kit::polygon(p.x.data(), p.y.data(), int(p.x.size()));
    kit::setFillStyle(kit::FillOutline);
  }
  for (const auto& v : f.lines) {
    if (v.kind == editor::PlotKind::Rect) {
      kit::setFillStyle(kit::FillSolid);
      common::SelectPen(-v.pen);
      kit::rectangle(v.X1, v.Y2, v.X2, v.Y1);
      kit::setFillStyle(kit::FillOutline);
    } else {
      common::SelectPen(v.pen);
      kit::moveTo(v.X1, v.Y1);
      kit::lineTo(v.X2, v.Y2);
    }
  }
  toScreen();
}

// The map's floor: its points read and drawn, one polyline per trace, and the strokes of the
// trace's labels at the redraw's size and gap, one kit call per trace, in one pass.
void mapInOnePass() {
  auto& t = common::gTraceBuffer;
  const editor::AnswerSet& a = editor::gAnswerSet;
  const common::ViewWindow& v = editor::gViewWindow;
  const float h = std::fabs(v.ViewYMax - v.ViewYMin);
  const float size = a.CharSizeTrace * h / 100.0f, gap = float(a.LabelPercent) * h / 100.0f;
  clearView();
  common::SelectPen(a.CrestColor);
  t.ReadSlot = 2;
  rt::Text<16> block;
  float x0, x1, y0, y1;
  for (int i = 1; i <= t.SlotCount[2]; ++i) {
    t.SlotRec[2] = i;
    if (common::ReadTraceHead(x0, x1, y0, y1) != 0 || common::ReadTracePoints(block) != 0) break;
    kit::polyline(&t.TraceX[1], &t.TraceY[1], t.TraceNpt);
    editor::LabelAlong(t.TraceName, gap, t.TraceNpt, size, &t.TraceX[1], &t.TraceY[1]);
  }
  toScreen();
}

bool ready(benchmark::State& state) {
  Setup& s = setUp();
  if (!s.ok) state.SkipWithError(s.error.c_str());
  return s.ok;
}

void BM_PlotInOnePass(benchmark::State& state) {
  if (!ready(state)) return;
  show(Plot);
  plotInOnePass();  // its figures built, the buffer warm
  for (auto _ : state) plotInOnePass();
  state.counters["vectors"] = setUp().vectors;
}

void BM_MapInOnePass(benchmark::State& state) {
  if (!ready(state)) return;
  show(Map);
  mapInOnePass();  // the pair in the file cache, the buffer warm
  for (auto _ : state) mapInOnePass();
  state.counters["points"] = double(common::gTraceBuffer.SlotCount[2]) * kPoints;
}

// range(0): the picture; range(1): the traces of the map.
void BM_Redraw(benchmark::State& state) {
  if (!ready(state)) return;
  const auto p = Picture(state.range(0));
  show(p, int(state.range(1)));
  // The peak is that of the redraws; the first, untimed, brings the pair into the file cache and
  // the memory it takes back from the system.
  benchpair::resetPeakMemory();
  redraw();
  for (auto _ : state) redraw();
  if (p != Plot) state.counters["points"] = double(common::gTraceBuffer.SlotCount[2]) * kPoints;
  state.counters["peak_MiB"] = benchpair::peakMemoryMiB();
}

}  // namespace

BENCHMARK(BM_PlotInOnePass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MapInOnePass)->Unit(benchmark::kMillisecond)->Iterations(2);
// The plot; the map as it lies and turned; the turned map of 0.5M points.
BENCHMARK(BM_Redraw)
    ->Args({Plot, 0})
    ->Args({Map, kTraces})
    ->Args({TurnedMap, kTraces})
    ->Args({TurnedMap, kFewTraces})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The demo folder and the map's pairs (about 70 MB) are removed after the run.
int main(int argc, char** argv) {
  const std::string turned = "BM_Redraw/2/" + std::to_string(kTraces), few = "BM_Redraw/2/" + std::to_string(kFewTraces);
  const int status = benchpair::runThenRemove(
      argc, argv, folder(),
      {{"the plot's redraw against its one pass", "BM_Redraw/0/0", {"BM_PlotInOnePass"}, 2},
       {"the labelled map's redraw against its floor", "BM_Redraw/1/" + std::to_string(kTraces), {"BM_MapInOnePass"}, 2},
       {"the labelled map turned, against its floor", turned, {"BM_MapInOnePass"}, 2},
       {"the turned map's redraw, 2M points against 4 times 0.5M", turned, std::vector<std::string>(4, few), 2},
       {"the turned map's redraw, peak memory at 2M points against 0.5M", turned, {few}, 1.1, "peak_MiB"}});
  return kit::finish(status);
}
