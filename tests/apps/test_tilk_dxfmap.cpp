// TILK on the demo project with its converted DXF map "DXF survey": chosen in the DXF map dialog,
// one layer given another pen in the layer dialog, drawn behind the bench in pit design in the
// layers' pens, hidden by its menu switch, kept in the answer set; never drawn outside pit design.
// A map of 40 layers is styled through the dialog's pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/tracefile.h"
#include "pngread.h"
#include "runtime/units.h"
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

// Writes the pair of the map anew with the project's trace writer: 40 DXF traces, trace k on the
// layer "SURVEY_LAYER_k" (two digits), each the demo's pit limit scaled about its centre by
// k / 40.
void writeFortyLayers(const fs::path& d, int map) {
  const std::string stem(common::MapFileStem(map).trimmed());
  std::vector<std::pair<double, double>> limit;
  for (const Trace& t : liveTraces(d, stem))
    if (t.name.rfind("LIMIT ", 0) == 0) limit = t.pts;
  ASSERT_GT(limit.size(), 10u);
  double cx = 0, cy = 0;
  for (const auto& [x, y] : limit) cx += x / double(limit.size()), cy += y / double(limit.size());
  const fs::path here = fs::current_path();
  fs::current_path(d);
  fs::remove(stem + ".TR1");
  fs::remove(stem + ".TR2");
  auto& t = common::gTraceBuffer;
  t.OpenSlot = 1;
  ASSERT_EQ(common::OPNFIL(common::MapFileStem(map), 1, "TR"), 0);
  t.SlotMapType[1] = 1;
  t.ReadSlot = t.WriteSlot = 1;
  for (int k = 1; k <= 40; ++k) {
    char layer[40];
    std::snprintf(layer, sizeof layer, "SURVEY_LAYER_%02d%17s", k, "");
    t.KeepAttrs = 1;
    t.TraceName = "LIMIT";
    t.TraceType = "DXF";
    t.TraceName2 = std::string(layer, 16);
    t.TraceAttr3 = std::string(layer + 16, 16);
    t.TraceAttr4 = " ";
    const double f = k / 40.0;
    t.TraceNpt = int(limit.size());
    for (std::size_t i = 0; i < limit.size(); ++i) {
      t.TraceX[i + 1] = float(cx + f * (limit[i].first - cx));
      t.TraceY[i + 1] = float(cy + f * (limit[i].second - cy));
    }
    t.SlotRec[1] = t.SlotCount[1] + 1;
    ASSERT_EQ(common::WriteTrace(), 0);
  }
  t.KeepAttrs = 0;
  common::CloseSlot(1);
  rt::closeAllUnits();
  fs::current_path(here);
}

// Layers 16 and 40 of a 40-layer map, on the dialog's second and third page, are shown and given
// their pens there ("Next" keeps each page's values), and layer 16 its label after "Previous"
// went back a page: both show in the drawing and are kept in the answer set.
TEST(TilkDxfMap, EveryLayerOfAManyLayeredMapGetsItsPen) {
  constexpr std::uint32_t kLayer16 = 0x00A600, kLayer40 = 0xA600A6;  // pens 33 and 39
  const fs::path d = demoFolder();
  int map = 0, place = 0;
  findMap(d, map, place);
  ASSERT_GT(map, 0);
  writeFortyLayers(d, map);
  patchAnswers(d / "PITDIG.ANS", {{kDxfMapSet, 1}, {kShowDxf, 1}, {kDxfMap, map}});
  const std::string play =
      "idle\nshot before.png\nmenu 40060\n"
      "push 21000 1037\nfield 21000 5070 1\npush 21000 5051\nradio 20010 9033\npush 20010 7004\n"
      "push 21000 1037\nfield 21000 5079 1\npush 21000 5060\nradio 20010 9039\npush 20010 7004\n"
      "push 21000 1036\nfield 21000 6060 1\npush 21000 1\nidle\nshot after.png\nanswer 1\nclose\n";
  const TilkRun r = tilk(d, play, {"FL=DOPITS"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("box Velkrin"));
  EXPECT_FALSE(r.hasStart("box DXF File Error"));
  const vt_test::Picture before = readShot(d / "before.png"), after = readShot(d / "after.png");
  EXPECT_EQ(before.count(kLayer16), 0);
  EXPECT_EQ(before.count(kLayer40), 0);
  // Each pen on its own layer's trace: layer 16's is 16 / 40 as wide as layer 40's.
  int left[2] = {1 << 30, 1 << 30}, right[2] = {-1, -1}, pixels[2] = {0, 0};
  for (unsigned y = 0; y < after.height; ++y)
    for (unsigned x = 0; x < after.width; ++x)
      for (int k = 0; k < 2; ++k)
        if (after.at(x, y) == (k == 0 ? kLayer16 : kLayer40)) {
          left[k] = std::min(left[k], int(x));
          right[k] = std::max(right[k], int(x));
          ++pixels[k];
        }
  EXPECT_GT(pixels[0], 200);
  EXPECT_GT(pixels[1], 200);
  EXPECT_NEAR(double(right[0] - left[0]) / double(right[1] - left[1]), 0.4, 0.05);
  const std::string rec = ansRecord(d, "PITDIG.ANS", 1);
  constexpr std::size_t kLayerVisible = 11044, kLayerLabel = 13444;
  auto field = [&rec](std::size_t at, int layer) { return le32(rec, at + 4 * std::size_t(layer - 1)); };
  EXPECT_EQ(rec.substr(kLayerName + 32 * 39, 32), "SURVEY_LAYER_40                 ");
  EXPECT_EQ(field(kLayerVisible, 16), 1u);
  EXPECT_EQ(field(kLayerVisible, 40), 1u);
  EXPECT_EQ(field(kLayerColor, 16), 33u);
  EXPECT_EQ(field(kLayerColor, 40), 39u);
  EXPECT_EQ(field(kLayerLabel, 16), 1u);
  EXPECT_EQ(field(kLayerLabel, 40), 0u);
}

}  // namespace
