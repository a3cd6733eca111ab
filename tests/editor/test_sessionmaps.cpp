// The maps around a session: the neighbouring sections of a tie set, and the first traces of a
// map without any (border and topography line), on small catalogues.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/phases.h"
#include "editor/sectionorder.h"
#include "kit/record.h"
#include "kit/window.h"
#include "tests/common/datatest.h"

using common::gMapRecordBuffer;
using common::gTraceBuffer;

namespace {

// A vertical section map from (x0, y0) to (x1, y1), 100 units high, flagged in a column.
struct Section {
  double x0, y0, x1, y1;
  const char* flags;
};

void writeCatalogue(const std::vector<Section>& maps) {
  std::filesystem::remove(std::string(common::kMapNamesFile));
  common::MapNamesFile(5);
  int n = 0;
  for (const Section& s : maps) {
    auto& b = gMapRecordBuffer;
    b = common::MapRecordBuffer{};
    b.MapRecNo = ++n;
    b.MapTitle = "S" + std::to_string(n);
    b.MapType = 6;
    b.T1 = 100;
    b.MapFlags = s.flags;
    b.MapCorners = {{{s.x0, s.y0, 100}, {s.x0, s.y0, 0}, {s.x1, s.y1, 0}}};
    common::MapNamesFile(2);
  }
  common::MapNamesFile(6);
  common::gMapList.MapCount = n;
}

class SessionMaps : public datatest::DataTest {
 protected:
  void SetUp() override {
    // TILK's own resources (dialog 20035).
    static char name[] = "tilk";
    static char* argv[] = {name, nullptr};
    kit::start(1, argv, "tilk");
    DataTest::SetUp();
    editor::gAnswerSet = editor::AnswerSet{};
    editor::gMapNeighbours = editor::MapNeighbours{};
  }
};

TEST_F(SessionMaps, SectionOrderFindsTheNearestSectionOnEachSide) {
  // Sections running north (u = +y, v = up): their normal points east, so "in front" is east.
  struct Case {
    const char* what;
    std::vector<Section> maps;
    int tieSet, firstIn, firstOut;
    std::vector<int> back, front;  // per map 1..n
  } cases[] = {
      {"three parallel, 100 apart", {{0, 0, 0, 50, "0+"}, {100, 0, 100, 50, "0+"}, {200, 0, 200, 50, "0+"}}, 2, 2, 2,
       {-1, 1, 2}, {2, 3, -1}},
      {"equal distance: the lower number; a section in the same plane is on neither side",
       {{0, 0, 0, 50, "+"}, {100, 0, 100, 50, "+"}, {100, 60, 100, 90, "+"}}, 1, 1, 1, {-1, 1, 1}, {2, -1, -1}},
      {"a map outside the set has no neighbours and is not asked for",
       {{0, 0, 0, 50, "00"}, {100, 0, 100, 50, "0+"}, {130, 0, 130, 50, "0+"}}, 2, 1, 2, {-1, -1, 2}, {-1, 3, -1}},
      {"no plane of its own, but a neighbour of others",
       {{0, 0, 0, 50, "+"}, {40, 0, 40, 0, "+"}, {100, 0, 100, 50, "+"}}, 1, 3, 3, {-1, -1, 2}, {2, -1, -1}},
      {"a tie set column outside 1..8 has no members", {{0, 0, 0, 50, "++++++++"}, {100, 0, 100, 50, "++++++++"}}, 9, 1, 1,
       {-1, -1}, {-1, -1}},
      // Turned sections on lines x + y = c running south-east: their normal points south-west,
      // so the section of the next lower c is in front.
      {"turned sections", {{0, 300, 300, 0, "+"}, {0, 100, 100, 0, "+"}, {0, 200, 200, 0, "+"}}, 1, 1, 1, {-1, 3, 1}, {3, -1, 2}},
  };
  for (const auto& c : cases) {
    writeCatalogue(c.maps);
    editor::gAnswerSet.TieSet = c.tieSet;
    int first = c.firstIn;
    editor::SectionOrder(first);
    EXPECT_EQ(first, c.firstOut) << c.what;
    for (std::size_t m = 1; m <= c.maps.size(); ++m) {
      EXPECT_EQ(editor::gMapNeighbours.BackMap[m], c.back[m - 1]) << c.what << " map " << m;
      EXPECT_EQ(editor::gMapNeighbours.FrontMap[m], c.front[m - 1]) << c.what << " map " << m;
    }
  }
}

// The border written by Initmap into a new pair, in map values.
std::vector<std::pair<float, float>> runInitmap(const char* play, int& traces) {
  gTraceBuffer.OpenSlot = 2;
  gTraceBuffer.ReadSlot = 1;
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.SlotMapType[2] = 1;
  EXPECT_EQ(common::OPNFIL("NEWMAP", 1, "TR"), 0);
  gTraceBuffer.KeepAttrs = 1;
  kit::record::playback(play);
  editor::Initmap();
  EXPECT_EQ(gTraceBuffer.ReadSlot, 1);
  traces = gTraceBuffer.SlotCount[2];
  std::vector<std::pair<float, float>> pts;
  if (traces == 0) return pts;
  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.SlotRec[2] = 1;
  float a, b, c, d;
  EXPECT_EQ(common::ReadTraceHead(a, b, c, d), 0);
  EXPECT_EQ(gTraceBuffer.TraceName, "EDGE");
  rt::Text<16> block;
  EXPECT_EQ(common::ReadTracePoints(block), 0);
  for (int i = 1; i <= gTraceBuffer.TraceNpt; ++i) pts.push_back({gTraceBuffer.TraceX[i], gTraceBuffer.TraceY[i]});
  common::CloseSlot(2);
  return pts;
}

TEST_F(SessionMaps, InitmapBorderOfAPlanMap) {
  auto& p = common::gProjectParams;
  p.UseTopoMap = 0;  // only the border
  p.ProjNX = 10, p.ProjDX = 10, p.ProjNY = 5, p.ProjDY = 10;
  auto& b = gMapRecordBuffer;
  b.MapType = 1;
  b.MapCorners = {{{0, 50, 0}, {0, 0, 0}, {100, 0, 0}}};
  int n = 0;
  const auto plain = runInitmap("field 20035 1002 EDGE\npush 20035 1\n", n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(plain, (std::vector<std::pair<float, float>>{{0, 25}, {0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 25}}));

  // A rotated project: the grid's corners turned to the world, less the origin.
  p.ProjX0 = 1000, p.ProjY0 = 2000, p.ProjRotation = 30;
  const auto turned = runInitmap("field 20035 1002 EDGE\npush 20035 9\n", n);  // the close box accepts
  EXPECT_EQ(n, 1);
  const double gx[6] = {0, 0, 100, 100, 0, 0}, gy[6] = {25, 50, 50, 0, 0, 25};
  ASSERT_EQ(turned.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    double x = gx[i], y = gy[i], z = 0;
    common::LocalToGlobal(1000, 2000, 0, 30, x, y, z);
    EXPECT_NEAR(turned[std::size_t(i)].first, x - 1000, 1e-3) << i;
    EXPECT_NEAR(turned[std::size_t(i)].second, y - 2000, 1e-3) << i;
  }
  runInitmap("push 20035 2\n", n);  // cancelled: nothing written
  EXPECT_EQ(n, 0);
}

}  // namespace
