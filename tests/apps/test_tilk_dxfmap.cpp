// TILK on the demo project with its converted DXF map "DXF survey": chosen in the DXF map dialog,
// one layer given another pen in the layer dialog, drawn behind the bench in pit design in the
// layers' pens, hidden by its menu switch, kept in the answer set; never drawn outside pit design.
#include <gtest/gtest.h>

#include <string>

#include "pngread.h"
#include "tilkrun.h"

using namespace tilkrun;

namespace {

// Demo pens: the haul road layer (deep spring green), the pit limit (deep azure, until the dialog
// gives it dark green), the surveyed contours (dark orange).
constexpr std::uint32_t kRoad = 0x007339, kLimit = 0x003973, kLimitNew = 0x00A600, kContours = 0xA65300;
constexpr std::size_t kDxfMapSet = 3832, kShowDxf = 3836, kDxfMap = 3840, kLayerName = 4644, kLayerColor = 11844;

// The map number of "DXF survey" and its place in the title order (the catalogue records hold
// the map of each place).
void findMap(const fs::path& d, int& map, int& place) {
  map = place = 0;
  const std::size_t n = readFile(d / "VK6X0000.NMS").size() / kMapRecl;
  for (std::size_t i = 1; i <= n; ++i)
    if (mapRecord(d, int(i)).substr(0, 10) == "DXF survey") map = int(i);
  for (std::size_t i = 1; i <= n; ++i)
    if (int(le32(mapRecord(d, int(i)), 64)) == map) place = int(i);
}

TEST(TilkDxfMap, ChosenMapShowsInItsLayerPensInPitDesignOnly) {
  const fs::path d = demoFolder();
  int map = 0, place = 0;
  findMap(d, map, place);
  ASSERT_GT(map, 0);
  ASSERT_GT(place, 0);
  const std::string play =
      "idle\n"
      "shot off.png\n"
      "menu 40062\n"
      "field 21002 1031 " + std::to_string(place) + "\n"
      "field 21002 1032 1\n"
      "push 21002 1\n"
      "idle\n"
      "menu 40060\n"
      "push 21000 5052\n"
      "radio 20010 9033\n"
      "push 20010 7004\n"
      "push 21000 1\n"
      "idle\n"
      "shot on.png\n"
      "menu 40061\n"
      "idle\n"
      "shot hidden.png\n"
      "answer 1\n"
      "close\n";
  const TilkRun r = tilk(d, play, {"FL=DOPITS"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("box Velkrin")) << "no DXF map message";
  EXPECT_FALSE(r.hasStart("box DXF File Error"));
  const vt_test::Picture off = readShot(d / "off.png"), on = readShot(d / "on.png"), hidden = readShot(d / "hidden.png");
  for (std::uint32_t c : {kRoad, kLimit, kLimitNew, kContours}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(off.count(c), 0);
    EXPECT_EQ(hidden.count(c), 0);
  }
  EXPECT_GT(on.count(kRoad), 50);
  EXPECT_GT(on.count(kLimitNew), 200);
  EXPECT_EQ(on.count(kLimit), 0);
  EXPECT_GT(on.count(kContours), 50);

  // Kept at shutdown: the map, its layer names (the long one whole) and the new pen.
  const std::string rec = ansRecord(d, "PITDIG.ANS", 1);
  EXPECT_EQ(le32(rec, kDxfMapSet), 1u);
  EXPECT_EQ(le32(rec, kShowDxf), 0u);
  EXPECT_EQ(int(le32(rec, kDxfMap)), map);
  EXPECT_EQ(rec.substr(kLayerName, 32), "HAUL_ROAD_CENTRELINES_EAST      ");
  EXPECT_EQ(rec.substr(kLayerName + 32, 9), "PIT_LIMIT");
  EXPECT_EQ(le32(rec, kLayerColor + 4), 33u);

  // Outside pit design the map is opened but never drawn.
  patchAnswers(d / "PLYDIG.ANS", {{kDxfMapSet, 1}, {kShowDxf, 1}});
  const TilkRun plain = tilk(d, "idle\nshot plain.png\nanswer 1\nclose\n");
  EXPECT_EQ(plain.status, 0);
  EXPECT_FALSE(plain.hasStart("box Velkrin"));
  const vt_test::Picture p = readShot(d / "plain.png");
  for (std::uint32_t c : {kRoad, kLimit, kContours}) EXPECT_EQ(p.count(c), 0) << c;
}

}  // namespace
