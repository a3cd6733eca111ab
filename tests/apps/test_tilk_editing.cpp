// TILK's editing commands run on the demo project under playback, in pit design on bench 1235:
// a polyline with a 180-degree arc and a set last segment, closed; END after one point, CLOSE
// with two and with three. The map's pair after Exit and Save and the answer file are decoded
// here, and the shot after storing is looked at.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pngread.h"
#include "runprogram.h"
#include "testfiles.h"
#include "tilkrun.h"

namespace fs = std::filesystem;

namespace {

using tilkrun::binDir;
using tilkrun::demoFolder;
using tilkrun::kAnsRecl;

const std::string kDeleted("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16);
constexpr double kX0 = 451200, kY0 = 6723400, kRotation = 25;  // the demo project's origin

std::uint64_t le(const std::string& s, std::size_t off, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | std::uint8_t(s[off + std::size_t(i)]);
  return v;
}

struct Trace {
  std::string name, block;
  std::string attr[4];
  std::vector<std::pair<double, double>> pts;
};
// The live records of a pair, in directory order.
std::vector<Trace> liveTraces(const fs::path& d, const std::string& stem) {
  const std::string dir = vt_test::readFile(d / (stem + ".TR1")), blk = vt_test::readFile(d / (stem + ".TR2"));
  std::vector<Trace> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    Trace t;
    t.name = dir.substr(e, 16);
    if (t.name == kDeleted) continue;
    const std::size_t at = (le(dir, e + 48, 4) - 1) * 16;
    t.block = blk.substr(at, 16);
    for (std::size_t k = 0; k < 4; ++k) t.attr[k] = blk.substr(at + 32 + 16 * k, 16);
    const std::size_t npt = le(blk, at + 16, 4);
    for (std::size_t i = 0; i < npt; ++i)
      t.pts.push_back({std::bit_cast<double>(le(blk, at + 96 + 16 * i, 8)), std::bit_cast<double>(le(blk, at + 104 + 16 * i, 8))});
    out.push_back(t);
  }
  return out;
}

// A point shown on the bench map (the block grid turned upright) in world coordinates: turned
// clockwise by the project rotation about the origin.
std::pair<double, double> world(double x, double y) {
  const double r = kRotation * 3.14159265358979323846 / 180;
  return {kX0 + x * std::cos(r) + y * std::sin(r), kY0 - x * std::sin(r) + y * std::cos(r)};
}

double dist(std::pair<double, double> a, std::pair<double, double> b) { return std::hypot(a.first - b.first, a.second - b.second); }

}  // namespace

TEST(TilkEditing, PolylineWithArcAndLastSegmentEndsAndClosesAsDigitized) {
  const fs::path d = demoFolder();
  const std::size_t before = liveTraces(d, "VK6X0003").size();
  const std::string play =
      "idle\n"
      "shot " + (d / "before.png").string() + "\n"
      "key Ctrl+P\n"
      "click 500 350\n"
      "click 500 400\n"
      "menu 40097\n"
      "field 20033 8003 10\n"
      "radio 20033 8005\n"
      "push 20033 1\n"
      "click 560 420\n"
      "menu 40037\n"
      "field 20030 8001 5\n"
      "push 20030 1\n"
      "idle\n"  // the map drawn again once the dialogs are gone, with the input on top
      "shot " + (d / "stored.png").string() + "\n"
      "key KP*\n"
      // END after one point, CLOSE with two and with three points.
      "click 620 300\n"
      "key End\n"
      "click 620 320\n"
      "click 640 320\n"
      "key KP*\n"
      "click 620 340\n"
      "click 640 340\n"
      "click 640 360\n"
      "key KP*\n"
      "key F1\n"
      "menu 40032\n";
  vt_test::writeFile(d / "t.play", play);
  ASSERT_EQ(vt_test::runIn(d, binDir() + "/tilk", {"FL=DOPITS"}, {"KIT_PLAYBACK=t.play", "KIT_LOG=t.log", "QT_QPA_PLATFORM=offscreen"}), 0)
      << vt_test::readFile(d / "t.log");

  const auto traces = liveTraces(d, "VK6X0003");
  ASSERT_EQ(traces.size(), before + 3);
  for (std::size_t k = before; k < traces.size(); ++k) {
    EXPECT_EQ(traces[k].name, "1235            ");
    EXPECT_EQ(traces[k].block, "1235            ");
    for (const auto& a : traces[k].attr) EXPECT_EQ(a, kDeleted);
  }
  // The first: two clicks, the arc of 36 points, a click moved to 5 from the arc's end, closed.
  const auto& p = traces[before].pts;
  ASSERT_EQ(p.size(), 40u);
  auto near = [](std::pair<double, double> a, std::pair<double, double> b) { return dist(a, b) < 0.002; };
  EXPECT_TRUE(near(p[0], world(500, 350)));
  EXPECT_TRUE(near(p[1], world(500, 400)));
  // Counter-clockwise after a segment due north: the circle's centre lies 10 to the west.
  const auto centre = world(490, 400);
  for (std::size_t i = 2; i < 38; ++i) EXPECT_NEAR(dist(p[i], centre), 10, 0.002) << i;
  EXPECT_TRUE(near(p[37], world(480, 400)));
  EXPECT_NEAR(dist(p[37], p[38]), 5, 0.002);
  // On the ray from the arc's end to the click.
  const auto click = world(560, 420);
  EXPECT_NEAR(dist(p[37], p[38]) + dist(p[38], click), dist(p[37], click), 0.002);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(p[39].first), std::bit_cast<std::uint64_t>(p[0].first));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(p[39].second), std::bit_cast<std::uint64_t>(p[0].second));
  // END after one point stored nothing; CLOSE gave two and four points.
  EXPECT_EQ(traces[before + 1].pts.size(), 2u);
  EXPECT_TRUE(near(traces[before + 1].pts[1], world(640, 320)));
  ASSERT_EQ(traces[before + 2].pts.size(), 4u);
  EXPECT_EQ(traces[before + 2].pts[3], traces[before + 2].pts[0]);

  // The length typed is kept in the current answer set.
  const std::string ans = vt_test::readFile(d / "PITDIG.ANS");
  const std::size_t set = le(ans, 0, 4);
  ASSERT_GE(ans.size(), set * kAnsRecl);
  EXPECT_EQ(std::bit_cast<float>(std::uint32_t(le(ans, (set - 1) * kAnsRecl + 1972, 4))), 5.0f);

  // The line being input is drawn in the input pen (red) along the clicks, also after the map
  // was drawn again behind the dialogs.
  const vt_test::Picture a = vt_test::readPng(d / "before.png"), b = vt_test::readPng(d / "stored.png");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_GT(b.count(0xFF2828) - a.count(0xFF2828), 15);
}

// Esc during a polyline takes everything it drew off the screen: the segments and the rubber
// band, also when the last click came without a mouse move after it, or away from the last
// move (in an empty part of the demo's section). Above the status bar the screen is as it was
// before the command.
TEST(TilkEditing, EscDuringAPolylineLeavesNoRemnant) {
  const fs::path d = demoFolder();
  const std::string s = (d / "esc").string();
  const char* cases[] = {
      "click -350 1290\nkey Esc\n",
      "click -350 1290\nmove -300 1295\nkey Esc\n",
      "click -350 1290\nmove -300 1295\nclick -300 1295\nkey Esc\n",
      "click -350 1290\nmove -300 1295\nclick -300 1295\nmove -250 1288\nclick -249 1289\nkey Esc\n",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    tilkrun::TilkRun r = tilkrun::tilk(d, "idle\nshot " + s + "-before.png\nkey Ctrl+P\nidle\n" + c +
                                              "idle\nshot " + s + "-after.png\nanswer 1\nclose\n");
    ASSERT_EQ(r.status, 0);
    const vt_test::Picture before = tilkrun::readShot(d / "esc-before.png"), after = tilkrun::readShot(d / "esc-after.png");
    ASSERT_TRUE(before.ok() && after.ok());
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    int changed = 0;
    for (unsigned y = 0; y + 40 < after.height; ++y)
      for (unsigned x = 0; x < after.width; ++x) changed += before.at(x, y) != after.at(x, y);
    EXPECT_EQ(changed, 0);
  }
}
