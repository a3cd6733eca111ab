// TILK's EXTEND, REPLACE, MESH and LEVELTRC run under playback in pit design on a fixture
// project written here: the demo project with an unturned block grid (origin kept, ProjZ0 1000,
// ProjDZ 15, 20 benches, 800 by 600) and the edited bench's own traces, so that a click in user
// units is a point of the map. The phase behind the bench is drawn between the tokens. The
// map's pair after Exit and Save and the answer file are decoded here; the shots of the working
// line and of the shown mesh are looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "pngread.h"
#include "runtime/units.h"
#include "tilkrun.h"

namespace fs = std::filesystem;

namespace {

constexpr double kX0 = 451200, kY0 = 6723400;
const std::string kGone("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16);
using Pts = std::vector<std::pair<double, double>>;

std::string pad(std::string s) {
  s.resize(16, ' ');
  return s;
}

struct Fixture {
  const char* name;
  Pts pts;  // map coordinates
  const char* attr[4];
};

// The fixture's traces of the edited bench (map 3), in record order.
const Fixture kTraces[] = {
    {"1250", {{400, 300}, {500, 300}, {600, 300}}, {"CREST", "", "", ""}},
    {"1250.05", {{640, 380}, {700, 380}}, {"MID", "", "", ""}},
    {"1250", {{400, 200}, {600, 200}}, {"DXF", "PIT-DESIGN-LAYER", "-BENCH-1250", "FOURTH"}},
    {"1235", {{400, 450}, {450, 450}, {500, 450}, {550, 450}, {600, 450}}, {"", "", "", ""}},
    {"1220", {{400, 550}, {500, 550}, {600, 550}}, {"", "", "", ""}},
    {"1220.05", {{520, 500}, {520, 600}}, {"", "", "", ""}},
    {"1045", {{400, 650}, {600, 650}}, {"", "", "", ""}},
};

void writeFixture(const fs::path& d) {
  const fs::path here = fs::current_path();
  fs::current_path(d);
  common::ProjectParams p = common::DefaultProjectParams();
  p.ProjTitle = "Extension fixture";
  p.ProjX0 = kX0;
  p.ProjY0 = kY0;
  p.ProjZ0 = 1000;
  p.ProjDZ = 15;
  p.ProjNZ = 20;
  p.ProjDX = p.ProjDY = 10;
  p.ProjNX = 80;
  p.ProjNY = 60;
  p.ProjUnits = "METERS";
  common::gProjectParams = p;
  ASSERT_EQ(common::WriteProjectFile(common::kProjectFile, p), 0);
  auto& t = common::gTraceBuffer;
  t.OpenSlot = 1;
  ASSERT_EQ(common::OPNFIL("VK6X0003", 1, "TR"), 0);
  t.SlotMapType[1] = 1;
  t.ReadSlot = t.WriteSlot = 1;
  for (const Fixture& f : kTraces) {
    t.TraceName = f.name;
    rt::Text<16>* attrs[4] = {&t.TraceType, &t.TraceName2, &t.TraceAttr3, &t.TraceAttr4};
    for (int k = 0; k < 4; ++k) *attrs[k] = *f.attr[k] ? rt::Text<16>(f.attr[k]) : common::kDeletedName;
    t.TraceNpt = int(f.pts.size());
    for (std::size_t i = 0; i < f.pts.size(); ++i) {
      t.TraceX[i + 1] = float(f.pts[i].first);
      t.TraceY[i + 1] = float(f.pts[i].second);
    }
    t.KeepAttrs = 1;
    t.SlotRec[1] = t.SlotCount[1] + 1;
    ASSERT_EQ(common::WriteTrace(), 0);
  }
  rt::closeAllUnits();
  fs::current_path(here);
}

struct Live {
  std::string name;
  std::string attr[4];
  Pts pts;  // map coordinates
};
std::vector<Live> liveTraces(const fs::path& d) {
  const std::string dir = tilkrun::readFile(d / "VK6X0003.TR1"), blk = tilkrun::readFile(d / "VK6X0003.TR2");
  std::vector<Live> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    Live l;
    l.name = dir.substr(e, 16);
    if (l.name == kGone) continue;
    const std::size_t at = (tilkrun::le32(dir, e + 48) - 1) * 16;
    for (std::size_t k = 0; k < 4; ++k) l.attr[k] = blk.substr(at + 32 + 16 * k, 16);
    const std::size_t npt = tilkrun::le32(blk, at + 16);
    for (std::size_t i = 0; i < npt; ++i)
      l.pts.push_back({tilkrun::r8(blk, at + 96 + 16 * i) - kX0, tilkrun::r8(blk, at + 104 + 16 * i) - kY0});
    out.push_back(l);
  }
  return out;
}

void expectNear(const Pts& got, const Pts& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 0.1) << i;  // clicks land on pixels
    EXPECT_NEAR(got[i].second, want[i].second, 0.1) << i;  // clicks land on pixels
  }
}

}  // namespace

TEST(TilkExtend, ExtendReplaceMeshAndLevelFromATrace) {
  const fs::path d = tilkrun::demoFolder();
  writeFixture(d);
  tilkrun::patchAnswers(d / "PITDIG.ANS", {{3052, 1}});  // SnapOnExtend
  const std::string shotWork = (d / "extending.png").string(), shotMesh = (d / "mesh.png").string(),
                    shotBefore = (d / "before.png").string();
  const std::string play =
      "idle\n"
      "shot " + shotBefore + "\n"
      // A crest line extended from its last point, snapped onto the MID line 60 away.
      "menu 40016\n"
      "click 580 301\n"
      "click 640 320\n"
      "idle\n"
      "shot " + shotWork + "\n"
      "key End\n"
      // The DXF line cut at 590 and closed after two new points.
      "click 590 201\n"
      "wait 50\n"
      "click 650 250\n"
      "wait 50\n"
      "click 500 260\n"
      "key KP*\n"
      "key F1\n"
      // Segments 1 to 3 of the five-point line replaced.
      "menu 40198\n"
      "click 425 451\n"
      "click 450 480\n"
      "click 500 480\n"
      "click 525 451\n"
      "key End\n"
      "key F1\n"
      // 1220 meshed with 1220.05.
      "menu 40044\n"
      "click 450 551\n"
      "click 520 551\n"
      "idle\n"
      "shot " + shotMesh + "\n"
      "key F1\n"
      // The bench of 1045.
      "menu 40040\n"
      "click 500 651\n"
      "key F1\n"
      "menu 40032\n";
  const tilkrun::TilkRun r = tilkrun::tilk(d, play, {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("box ")) << "a box was shown";
  EXPECT_TRUE(r.has("menu state 40093 checked"));
  EXPECT_TRUE(r.has("status 5 | L:   4"));

  const auto live = liveTraces(d);
  ASSERT_EQ(live.size(), 6u);
  // Kept live in record order: the MID line, 1045, then the results as they were stored.
  EXPECT_EQ(live[0].name, pad("1250.05"));
  EXPECT_EQ(live[1].name, pad("1045"));
  EXPECT_EQ(live[2].name, pad("1250"));
  expectNear(live[2].pts, {{400, 300}, {500, 300}, {580, 300}, {640, 380}});
  EXPECT_EQ(live[2].attr[0], pad("CREST"));
  EXPECT_EQ(live[3].name, pad("1250"));
  expectNear(live[3].pts, {{400, 200}, {590, 200}, {650, 250}, {500, 260}, {400, 200}});
  const char* dxf[4] = {"DXF", "PIT-DESIGN-LAYER", "-BENCH-1250", "FOURTH"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(live[3].attr[k], pad(dxf[k])) << k;
  EXPECT_EQ(live[4].name, pad("1235"));
  expectNear(live[4].pts, {{400, 450}, {425, 450}, {450, 480}, {500, 480}, {525, 450}, {550, 450}, {600, 450}});
  // The mesh under the first line's name, with empty attribute fields.
  EXPECT_EQ(live[5].name, pad("1220"));
  expectNear(live[5].pts, {{400, 550}, {500, 550}, {520, 550}, {520, 600}});
  for (int k = 0; k < 4; ++k) EXPECT_EQ(live[5].attr[k], kGone) << k;
  const std::string file = tilkrun::readFile(d / "PITDIG.ANS");
  const std::string ans = tilkrun::ansRecord(d, "PITDIG.ANS", int(tilkrun::le32(file, 0)));
  EXPECT_EQ(tilkrun::le32(ans, 84), 4u);
  EXPECT_EQ(ans.substr(88, 16), pad("1045"));

  // The working line and the shown mesh in the input pen (red).
  const vt_test::Picture a = vt_test::readPng(shotBefore), w = vt_test::readPng(shotWork), m = vt_test::readPng(shotMesh);
  ASSERT_TRUE(a.ok() && w.ok() && m.ok());
  EXPECT_GT(w.count(0xFF2828) - a.count(0xFF2828), 20);
  EXPECT_GT(m.count(0xFF2828) - a.count(0xFF2828), 20);
}
