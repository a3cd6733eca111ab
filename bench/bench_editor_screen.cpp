// TILK's progressive redraw on the Qt kit (offscreen, a 1024 x 768 window), as the command loop
// runs it: one item per pass, the kit asked for an event between passes, the picture shown at the
// end. Two pictures: the demo's background plot grown to 100,000 vectors (random walks added to
// the plan of bench 1205, shown in pit design at that bench), and a plan map of 20,000 traces of
// 100 points (2M points) in its trace pair.
//
// The limit L of each, measured in the same run, is the same figures drawn in one pass into the
// kit's back buffer by the same kit calls, from memory (no event taken, no file read). Each
// redraw's median is stated as a ratio to the median of its L, with the goal 2 (the map also
// turned by the demo project's rotation, reported without a goal).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
#include "editor/plotlist.h"
#include "editor/plotread.h"
#include "editor/redraw.h"
#include "editor/viewcalls.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "runtime/units.h"
#include "tracepair.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kAddedVectors = 100000;
constexpr int kTraces = 20000;
constexpr int kPoints = 100;
constexpr float kMapSide = 10000;
constexpr double kBench = 1205;  // the plan the random walks are added to

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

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
};

void fit(common::ViewWindow& v) {
  editor::FitView(v, kit::windowInfo(kit::InfoAreaWidth), kit::windowInfo(kit::InfoAreaHeight), 1, 0.02f);
}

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

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static char arg0[] = "bench";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "tilk");
  kit::RootWindowSpec spec;
  spec.width = 1024;
  spec.height = 768;
  spec.title = "TILK";
  kit::openRootWindow(spec);

  common::SetPenDefaults(common::gPenTable);
  common::VKRPROJN();
  const common::ProjectParams& p = common::gProjectParams;
  // The stroke font is not needed: a one-character font keeps PlotReset from looking for it.
  common::gCharSet.CHARSTART[1] = 1;
  auto& a = editor::gAnswerSet;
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

  writeMap();
  s.mapCount = common::gTraceBuffer.SlotCount[2];
  a.ShowCrest = 1;
  a.CrestColor = 5;
  a.CrestLineType = 1;
  a.CrestLabel = 0;
  a.CloseSize = 0;
  a.StartEndSize = 0;
  s.mapView = {0, 0, kMapSide, kMapSide};
  fit(s.mapView);
  s.ok = s.vectors >= kAddedVectors && s.mapCount == kTraces;
  if (!s.ok) s.error = "the plot or the map is not complete";
  return s;
}

// What is drawn: the plot alone, the map alone, or the map in the demo project's frame, turned
// by its rotation of 25 degrees. Turning a point (polar, single precision) costs about as much as
// drawing it, and that is not what the ratio looks at: the target holds for the map as it lies
// (rotation 0), the turned map is reported beside it.
enum Picture { Plot, Map, TurnedMap };

void show(Picture p) {
  Setup& s = setUp();
  static const double rotation = common::gProjectParams.ProjRotation;
  editor::gAnswerSet.ShowPlot = p == Plot ? 1 : 0;
  common::gTraceBuffer.SlotCount[2] = p == Plot ? 0 : s.mapCount;
  common::gProjectParams.ProjRotation = p == Map ? 0 : rotation;
  editor::gViewWindow = p == Plot ? s.plotView : s.mapView;
}

// The picture reaches the screen, as when the command loop goes on to wait for an event.
void toScreen() {
  kit::pause(0);
  kit::Event e;
  kit::nextEvent(e);
}

// The progressive redraw, one item per pass with the kit asked for an event between passes.
double redraw() {
  const auto t0 = Clock::now();
  editor::RedrawStart();
  for (;;) {
    kit::Event e;
    if (kit::nextEvent(e)) continue;
    if (editor::RedrawStep()) break;
  }
  toScreen();
  const double took = seconds(t0);
  editor::gViewHistory.count = 0;
  return took;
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

double plotInOnePass() {
  const Figures& f = plotFigures();
  clearView();
  const auto t0 = Clock::now();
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
  return seconds(t0);
}

// The map's traces as the redraw draws them: its points in the view's frame (turned or not).
const std::vector<std::vector<float>>& mapFigures(bool turned) {
  static std::vector<std::vector<float>> figures[2];  // per trace x then y
  auto& traces = figures[turned ? 1 : 0];
  if (!traces.empty()) return traces;
  auto& t = common::gTraceBuffer;
  t.ReadSlot = 2;
  for (int rec = 1; rec <= t.SlotCount[2]; ++rec) {
    t.SlotRec[2] = rec;
    float x0, x1, y0, y1;
    rt::Text<16> name;
    if (common::ReadTraceHead(x0, x1, y0, y1) != 0 || common::ReadTracePoints(name) != 0) break;
    std::vector<float> xy(std::size_t(2 * t.TraceNpt));
    for (int i = 1; i <= t.TraceNpt; ++i) {
      float x = t.TraceX[std::size_t(i)], y = t.TraceY[std::size_t(i)];
      common::PlanToView(x, y);
      xy[std::size_t(i - 1)] = x;
      xy[std::size_t(t.TraceNpt + i - 1)] = y;
    }
    traces.push_back(std::move(xy));
  }
  return traces;
}

double mapInOnePass(bool turned) {
  const auto& traces = mapFigures(turned);
  clearView();
  const int pen = editor::gAnswerSet.CrestColor;
  const auto t0 = Clock::now();
  for (const auto& xy : traces) {
    const int n = int(xy.size() / 2);
    common::SelectPen(pen);
    kit::setLineType(0);
    kit::polyline(xy.data(), xy.data() + n, n);
    kit::setLineType(0);
  }
  toScreen();
  return seconds(t0);
}

double onePass(Picture p) { return p == Plot ? plotInOnePass() : mapInOnePass(p == TurnedMap); }

// Three passes of the picture, once, before any timed one (its figures built, the buffer warm).
double limit(Picture p) {
  static double best[3] = {0, 0, 0};
  double& b = best[p];
  if (b > 0) return b;
  show(p);
  for (int i = 0; i < 3; ++i) {
    const double s = onePass(p);
    b = b == 0 ? s : std::min(b, s);
  }
  return b;
}

bool ready(benchmark::State& state) {
  Setup& s = setUp();
  if (!s.ok) state.SkipWithError(s.error.c_str());
  return s.ok;
}

// range(0): the picture.
void BM_InOnePass(benchmark::State& state) {
  if (!ready(state)) return;
  const auto p = Picture(state.range(0));
  limit(p);
  show(p);
  for (auto _ : state) state.SetIterationTime(onePass(p));
  if (p == Plot) state.counters["vectors"] = setUp().vectors;
  else state.counters["points"] = double(kTraces) * kPoints;
}

void BM_Redraw(benchmark::State& state) {
  if (!ready(state)) return;
  const auto p = Picture(state.range(0));
  limit(p);
  show(p);
  for (auto _ : state) state.SetIterationTime(redraw());
}

}  // namespace

// 0 the plot, 1 the map, 2 the turned map.
BENCHMARK(BM_InOnePass)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Redraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The demo folder and the map's pair (about 35 MB) are removed after the run.
int main(int argc, char** argv) {
  const int status = benchpair::runThenRemove(
      argc, argv, folder(),
      {{"the plot's redraw against its one pass", "BM_Redraw/0", {"BM_InOnePass/0"}, 2},
       {"the map's redraw against its one pass", "BM_Redraw/1", {"BM_InOnePass/1"}, 2},
       {"the turned map's redraw against its one pass", "BM_Redraw/2", {"BM_InOnePass/2"}}});
  return kit::finish(status);
}
