// The demo project generator's output read back through the project-data routines.
#include <map>
#include <string>
#include <vector>

#include "common/projectinfo.h"
#include "tests/common/datatest.h"
#include "tests/runprogram.h"

using namespace datatest;
using common::gTraceBuffer;

namespace {

class DemoProject : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    const char* bin = std::getenv("VT_BIN_DIR");
    if (!bin || !fs::exists(fs::path(bin) / "vt-demo")) GTEST_SKIP() << "vt-demo not built";
    ASSERT_EQ(vt_test::runIn(dir_, (fs::path(bin) / "vt-demo").string(), {dir_.string()}, {}), 0);
  }
};

TEST_F(DemoProject, ReadsBackCleanly) {
  ASSERT_EQ(common::VKRPROJN(), 0);
  EXPECT_EQ(common::gProjectParams.ProjRotation, 25);
  EXPECT_TRUE(common::ProjectIsMetric());

  common::LoadMapList();
  // The eleven of the open pit, the pit and dump design test maps and the DXF survey.
  ASSERT_EQ(common::gMapList.MapCount, 14);
  for (int i = 1; i < 14; ++i)
    EXPECT_LT(common::gMapList.MapTitles[i].view(), common::gMapList.MapTitles[i + 1].view());
  EXPECT_EQ(common::gMapList.MapTitles[14], "TOPOGRAPHY");

  int types[7] = {};
  int deleted = 0, locations = 0, rewritten = 0, crests = 0;
  for (int map = 1; map <= 10; ++map) {
    auto& m = common::gMapRecordBuffer;
    ASSERT_EQ(common::MapNamesFile(3), 0);
    m.MapRecNo = map;
    ASSERT_EQ(common::MapNamesFile(1), 0);
    common::MapNamesFile(6);
    ++types[m.MapType];
    float xmin, ymin, xmax, ymax;
    common::MapExtents(xmin, ymin, xmax, ymax);
    EXPECT_LT(xmin, xmax) << map;
    EXPECT_LT(ymin, ymax + (m.MapType == 1 ? 1 : 0)) << map;

    gTraceBuffer.OpenSlot = 1;
    gTraceBuffer.SlotMapType[1] = m.MapType;
    ASSERT_EQ(common::OPNFIL(common::MapFileStem(map), 0, "TR"), 0);
    ASSERT_GT(gTraceBuffer.SlotCount[1], 0) << map;
    for (int n = 1; n <= gTraceBuffer.SlotCount[1]; ++n) {
      gTraceBuffer.SlotRec[1] = n;
      float a, b, c, d;
      ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
      if (gTraceBuffer.TraceName == common::kDeletedName) {
        ++deleted;
        continue;
      }
      if (gTraceBuffer.EntPrevFirst != gTraceBuffer.EntFirst) ++rewritten;
      if (gTraceBuffer.TraceName == common::kLocationMark) ++locations;
      rt::Text<16> block;
      ASSERT_EQ(common::ReadTracePoints(block), 0) << map << " " << n;
      if (gTraceBuffer.TraceType == "CREST") ++crests;
      if (gTraceBuffer.TraceName == common::kLocationMark) {
        // Label point 2 on the location itself, point 3 (name length, 1.0), points 4 and 5 zero.
        const auto& t = gTraceBuffer;
        EXPECT_EQ(t.TraceX[2], t.TraceX[1]) << block.view();
        EXPECT_EQ(t.TraceY[2], t.TraceY[1]) << block.view();
        EXPECT_EQ(t.TraceX[3], float(block.len())) << block.view();
        EXPECT_EQ(t.TraceY[3], 1.0f) << block.view();
        EXPECT_EQ(t.TraceX[4], 0.0f);
        EXPECT_EQ(t.TraceY[4], 0.0f);
        EXPECT_EQ(t.TraceX[5], 0.0f);
        EXPECT_EQ(t.TraceY[5], 0.0f);
      }
      // Closed pit loops on the benches.
      if (m.MapType == 1 && gTraceBuffer.TraceType == "CREST") {
        const int k = gTraceBuffer.TraceNpt;
        EXPECT_EQ(gTraceBuffer.TraceX[1], gTraceBuffer.TraceX[k]);
        EXPECT_EQ(gTraceBuffer.TraceY[1], gTraceBuffer.TraceY[k]);
      }
    }
    common::CloseSlot(1);
  }
  EXPECT_EQ(types[1], 5);
  EXPECT_EQ(types[2], 3);
  EXPECT_EQ(types[4], 1);
  EXPECT_EQ(types[6], 1);
  EXPECT_EQ(deleted, 4);
  EXPECT_EQ(rewritten, 4);
  EXPECT_EQ(crests, 4);
  EXPECT_GE(locations, 17);
  EXPECT_TRUE(kit::record::log().empty());

  // The project information agrees with the control file; the new bench has a record only.
  common::gProjectInfo = common::ProjectInfo{};
  ASSERT_EQ(common::ReadProjInfo(), 0);
  EXPECT_DOUBLE_EQ(common::gProjectInfo.XORIG, 451200);
  EXPECT_DOUBLE_EQ(common::gProjectInfo.YORIG, 6723400);
  EXPECT_EQ(common::gProjectInfo.ROTATION, 25.0f);
  EXPECT_EQ(common::gProjectInfo.UNITS, "METERS");
  EXPECT_FALSE(fs::exists("VK6X0011.TR1"));
}

// What is in a folder, name by name with its bytes.
std::map<std::string, std::string> folderFiles(const fs::path& d) {
  std::map<std::string, std::string> files;
  if (!fs::exists(d)) return files;
  for (const auto& e : fs::recursive_directory_iterator(d))
    if (e.is_regular_file()) files[fs::relative(e.path(), d).string()] = fileText(e.path().string());
  return files;
}

// The generator lays out a new or empty folder and refuses one that holds a project file,
// touching nothing; its help prints the usage and makes no folder.
TEST(DemoGenerator, LaysOutOnlyWhereNoProjectIs) {
  const char* bin = std::getenv("VT_BIN_DIR");
  if (!bin || !fs::exists(fs::path(bin) / "vt-demo")) GTEST_SKIP() << "vt-demo not built";
  const fs::path root = enterTestFolder("vt-demo-generator");
  struct Case {
    std::string arg;                                  // the argument given
    std::map<std::string, std::string> before;        // files in the folder beforehand
    int status;                                       // 0: laid out, else refused
    std::string said;                                 // a text of the message
  };
  const std::vector<Case> cases = {
      {"missing/below", {}, 0, ""},
      {"empty", {}, 0, ""},
      {"my project \xc3\xa9", {{"notes.txt", "my notes\n"}}, 0, ""},
      {"catalogue", {{"VK6X0000.NMS", std::string("my maps\0\1", 9)}, {"notes.txt", "x"}}, 1, "VK6X0000.NMS"},
      {"lower case", {{"vk6x0000.pcf", "my control file"}}, 1, "vk6x0000.pcf"},
      {"traces", {{"VK6X0003.TR1", "dir"}, {"VK6X0003.TR2", "blocks"}}, 1, "already holds a project"},
      {"answers", {{"Plydig.ans", "answers"}}, 1, "Plydig.ans"},
      {"--help", {}, 0, "usage: vt-demo FOLDER"},
      {"-h", {}, 0, "usage: vt-demo FOLDER"},
      {"-x", {}, 2, "usage: vt-demo FOLDER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const fs::path d = root / c.arg;
    if (c.arg != "missing/below" && c.arg[0] != '-') fs::create_directories(d);
    for (const auto& [name, bytes] : c.before) writeText((d / name).string(), bytes);
    const auto listing = folderFiles(root);
    const fs::path out = root / "out.txt";
    const int status = vt_test::runIn(root, (fs::path(bin) / "vt-demo").string(), {c.arg}, {}, out);
    const std::string said = fileText(out.string());
    fs::remove(out);
    EXPECT_EQ(status, c.status) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (c.status == 0 && c.arg[0] != '-') {
      EXPECT_TRUE(fs::exists(d / "VK6X0000.NMS"));
      EXPECT_TRUE(fs::exists(d / "DEMOPLOT.PLT"));
      for (const auto& [name, bytes] : c.before) EXPECT_EQ(fileText((d / name).string()), bytes) << name;
    } else {
      // Refused or help: every file as it was, byte for byte, and nothing new (no "--help" folder).
      EXPECT_TRUE(folderFiles(root) == listing) << "a file was made, changed or removed";
      EXPECT_FALSE(fs::exists(root / c.arg) && c.arg[0] == '-');
    }
  }
}

}  // namespace
