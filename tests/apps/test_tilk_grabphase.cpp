// TILK's GRABPHASE under playback on the demo's pit design bench "Bench 1235", with "Bench 1250"
// as phase 1 and "Bench 1220" as phase 2 (switched on from its menu item): clicks on phase
// polylines copy them into the working pair, clicks on locations do not, and nothing happens
// with the phases switched off. The working pair "TILK" and the phase maps' pairs are decoded
// here, and the click places are worked out from the phases' stored points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tilkrun.h"

namespace {

using namespace tilkrun;

constexpr double kX0 = 451200, kY0 = 6723400, kRotation = 25;  // the demo project's origin
const std::string kLocation(16, '\\');

// The view point of a world point: map coordinates turned upright by the project rotation.
std::string click(std::pair<double, double> w, int button = 1) {
  const double mx = w.first - kX0, my = w.second - kY0;
  const double a = std::atan2(mx, my) - kRotation * 3.14159265358979323846 / 180, r = std::hypot(mx, my);
  return "click " + std::to_string(r * std::sin(a)) + " " + std::to_string(r * std::cos(a)) + " " +
         std::to_string(button) + "\n";
}

const Trace& firstNamed(const std::vector<Trace>& traces, const std::string& name) {
  for (const Trace& t : traces)
    if (t.name == name) return t;
  ADD_FAILURE() << "no trace " << name;
  return traces.front();
}

TEST(TilkGrabPhase, ClicksCopyPhasePolylinesButNeverLocations) {
  const fs::path d = demoFolder();
  const std::vector<Trace> phase1 = liveTraces(d, "VK6X0002"), phase2 = liveTraces(d, "VK6X0004");
  const Trace& crest1250 = firstNamed(phase1, "1250            ");
  const Trace& crest1220 = firstNamed(phase2, "1220            ");
  const Trace& drillHole = firstNamed(phase1, kLocation);  // deep inside the pit, far from every line
  const Trace& survey = phase2.back();                      // 4 m outside the crest of 1220
  ASSERT_EQ(survey.name, kLocation);
  ASSERT_GT(crest1250.pts.size(), 20u);
  const std::string onCrest1250 = click(crest1250.pts[18]);
  const TilkRun r = tilk(d,
                         "idle\nmenu 40131\nidle\nmenu 40002\n" + click(survey.pts[0]) + onCrest1250 + onCrest1250 +
                             click(drillHole.pts[0]) + click(crest1250.pts[18], 2) + "idle\n"
                             // The phases switched off as a whole.
                             "menu 40045\nidle\n" + onCrest1250 + "key F1\nmenu 40032\n",
                         {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("menu state 40131 checked"));
  EXPECT_TRUE(r.has("menu state 40045 unchecked"));
  EXPECT_TRUE(r.has("status 1 | GRABPHASE: Left-Click on background phase polyline(s) to import to current map.When "
                    "done, click FINISH to exit"));
  EXPECT_FALSE(r.hasStart("box ")) << "no refusal, no read error";

  const std::vector<Trace> before = liveTraces(demoFolder("-untouched"), "VK6X0003");
  const std::vector<Trace> work = liveTraces(d, "TILK");
  ASSERT_EQ(work.size(), before.size() + 3) << "three clicks imported, the location, right and switched-off clicks not";
  EXPECT_EQ(work[before.size()], crest1220) << "the polyline beside the location, with its name and world points";
  EXPECT_EQ(work[before.size() + 1], crest1250);
  EXPECT_EQ(work[before.size() + 2], crest1250) << "the same polyline clicked twice is imported twice";
  EXPECT_EQ(liveTraces(d, "VK6X0003"), work) << "saved into the edited map";
}

}  // namespace
