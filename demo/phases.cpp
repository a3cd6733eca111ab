// The background phases of pit design in the demo: TILK's pit design answer set names "Bench
// 1220" as phase 2 beside "Bench 1250" as phase 1 (phase 2 is switched on from the menu), and
// "Bench 1220" gets a survey location just outside its crest line, so that a click on the
// location lies nearest to it and next to the polyline.
#include <cmath>
#include <filesystem>
#include <vector>

#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "demo/demo.h"
#include "demo/planmap.h"
#include "editor/answerset.h"
#include "runtime/units.h"

namespace {

using common::gTraceBuffer;

constexpr int kPhase2Map = 4;      // "Bench 1220"
constexpr double kOutside = 4.0;   // the location's distance from the crest line

void setPhase2() {
  demo::editAnswerSet("PITDIG.ANS", [](editor::AnswerSet& a) {
    a.PhaseMap[2] = kPhase2Map;
    a.PhaseColor[2] = 5;
  });
}

// The survey location beside vertex 19 of the crest line (the first trace of the bench),
// moved outwards, away from the loop's centre.
void addSurveyLocation() {
  if (demo::openMapPair(kPhase2Map, 0) != 0) return;
  auto& t = gTraceBuffer;
  float a, b, c, d;
  t.SlotRec[1] = 1;
  rt::Text<16> block;
  if (common::ReadTraceHead(a, b, c, d) == 0 && common::ReadTracePoints(block) == 0 && t.TraceNpt > 20) {
    double cx = 0, cy = 0;
    for (int i = 1; i < t.TraceNpt; ++i) cx += t.TraceX[std::size_t(i)], cy += t.TraceY[std::size_t(i)];
    cx /= t.TraceNpt - 1;
    cy /= t.TraceNpt - 1;
    const double vx = t.TraceX[19], vy = t.TraceY[19];
    const double len = std::hypot(vx - cx, vy - cy);
    const float x = float(vx + kOutside * (vx - cx) / len), y = float(vy + kOutside * (vy - cy) / len);
    t.KeepAttrs = 0;
    t.TraceName = common::kLocationMark;
    t.LocationName = "SURVEY-7";
    t.TraceNpt = 5;
    const float xs[6] = {0, x, x, 8, 0, 0}, ys[6] = {0, y, y, 1, 0, 0};
    for (std::size_t i = 1; i <= 5; ++i) t.TraceX[i] = xs[i], t.TraceY[i] = ys[i];
    t.SlotRec[1] = t.SlotCount[1] + 1;
    common::WriteLocation();
  }
  common::CloseSlot(1);
}

}  // namespace

void demo::writePhases(const std::string& folder) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  setPhase2();
  addSurveyLocation();
  rt::closeAllUnits();
  std::filesystem::current_path(here);
}
