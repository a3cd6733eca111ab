// TILK's switchback command on the demo's "Pit design test" road under playback: a tangent off
// the road refused and picked again, the preview in the shot, CANCEL erasing it (the shot
// matches the one before), the reminder for a click and for NEWPICK after the tangent, and F1
// storing the road with the turn in place of the replaced stretch (decoded from the map's pair
// after Exit and Save), the old road deleted; in a second run UNDOIT brings the old road back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demogrid.h"
#include "pngread.h"
#include "tilkrun.h"

namespace {

using namespace tilkrun;

constexpr int kTestMap = 12;  // "Pit design test"

using demogrid::P;
double dist(P a, P b) { return std::hypot(a.u - b.u, a.v - b.v); }

// The demo road: spot segment 2 from (560, 470) to (620, 470), radius 60.
const std::vector<P> kRoad{{540, 435.359}, {560, 470}, {620, 470}, {600, 435.359}, {680, 435.359}, {760, 435.359}};
const std::string kName = "1190            ";
const std::string kSpot = "click 590 470.5\n", kTangent = "click 610.5 452\n";

std::vector<std::vector<P>> roads(const fs::path& d) {
  std::vector<std::vector<P>> out;
  for (const Trace& t : liveTraces(d, "VK6X0012")) {
    if (t.name != kName || t.pts.empty()) continue;
    std::vector<P> g;
    for (const auto& w : t.pts) g.push_back(demogrid::grid(w));
    if (dist(g.front(), kRoad.front()) < 1e-3) out.push_back(g);
  }
  return out;
}

// Pixels that differ above the status bar (its bottom 30 rows hold the prompts).
int differing(const vt_test::Picture& a, const vt_test::Picture& b) {
  if (a.width != b.width || a.height != b.height || a.height < 30) return -1;
  int n = 0;
  for (unsigned y = 0; y + 30 < a.height; ++y)
    for (unsigned x = 0; x < a.width; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

TEST(TilkSwitchback, PreviewCancelRefusalsAndTheStoredTurn) {
  const fs::path d = demoFolder();
  patchAnswers(d / "PITDIG.ANS", {{80, kTestMap}});
  const std::string s = (d / "sw").string();
  const TilkRun r = tilk(d,
                         "idle\nshot " + s + "0.png\nmenu 40091\n" + kSpot +
                             "click 400 300\n" +  // off the road
                             kTangent + "idle\nshot " + s + "1.png\nkey Esc\nidle\nshot " + s + "2.png\n" + kSpot +
                             kTangent + kSpot +  // a click after the tangent
                             "click 700 300 2\n"  // NEWPICK
                             "key F1\nidle\nshot " + s + "3.png\nmenu 40032\n",
                         {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  const std::string off =
      "box TILK: SWBACK Error | Tangent Point must be on original trace chosen\\nfor the Switchback.  Pick new tangent "
      "point, or CANCEL.";
  const std::string reminder =
      "box TILK: SWBACK Error | Please select Finish to Complete the Switchback,\\nor Cancel to Cancel the Switchback.";
  const std::size_t first = r.find(off);
  ASSERT_LT(first, r.log.size());
  EXPECT_EQ(r.log[first - 1], "beep");
  const std::size_t cancelled = r.find("status 1 | SWBACK: Last Switchback Cancelled.  Choose another or FINISH", first);
  ASSERT_LT(cancelled, r.log.size());
  const std::size_t again = r.find(reminder, cancelled);
  ASSERT_LT(again, r.log.size());
  EXPECT_LT(r.find(reminder, again + 1), r.log.size()) << "NEWPICK refused too";
  EXPECT_FALSE(r.hasStart("box TILK: SWBACK Error | ERROR:"));

  const vt_test::Picture before = vt_test::readPng(s + "0.png"), preview = vt_test::readPng(s + "1.png"),
                         cancel = vt_test::readPng(s + "2.png"), stored = vt_test::readPng(s + "3.png");
  ASSERT_TRUE(before.ok() && preview.ok() && cancel.ok() && stored.ok());
  EXPECT_GT(differing(before, preview), 100) << "the preview and the picked road shown";
  EXPECT_EQ(differing(before, cancel), 0) << "CANCEL erased the preview and drew the road again";
  EXPECT_GT(differing(before, stored), 100);

  // The old road is gone; the new one holds P1, P2, the 12 points, then P4 to P6.
  const auto found = roads(d);
  ASSERT_EQ(found.size(), 1u);
  const std::vector<P>& n = found[0];
  ASSERT_EQ(n.size(), 2u + 12u + 3u);
  EXPECT_LT(dist(n[1], kRoad[1]), 1e-3);
  const double radius = 60;
  EXPECT_LT(dist(n[2], {500, 470}), 1e-4 * radius) << "the arc starts opposite P3";
  EXPECT_LT(dist(n[12], {560 + 30, 470 + 30 * std::sqrt(3.0)}), 1e-4 * radius) << "and ends along segment 1";
  for (std::size_t k = 2; k <= 12; ++k) EXPECT_NEAR(dist(n[k], kRoad[1]), radius, 1e-4 * radius) << k;
  // The tangent point lies on segment 3.
  const P t = n[13], a = kRoad[2], b = kRoad[3];
  EXPECT_NEAR(dist(a, t) + dist(t, b), dist(a, b), 1e-3);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_LT(dist(n[14 + k], kRoad[3 + k]), 1e-3) << k;
}

TEST(TilkSwitchback, UndoItBringsTheOldRoadBack) {
  const fs::path d = demoFolder();
  patchAnswers(d / "PITDIG.ANS", {{80, kTestMap}});
  const TilkRun r =
      tilk(d, "idle\nmenu 40091\n" + kSpot + kTangent + "key F1\nmenu 40087\nkey F1\nmenu 40032\n", {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  const auto found = roads(d);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].size(), kRoad.size());
  for (std::size_t k = 0; k < kRoad.size(); ++k) EXPECT_LT(dist(found[0][k], kRoad[k]), 1e-3) << k;
  EXPECT_EQ(found[1].size(), 17u);
}

}  // namespace
