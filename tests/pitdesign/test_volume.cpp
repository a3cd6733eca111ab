// VOLUME on a small map over a dump pair: the volumes per bench in the report, decoded by its
// columns and checked against shoelace areas times slice heights; the report window opened and
// closed; the refusals; and the report lines in feet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "editing/edit_fixture.h"
#include "editor/designsets.h"
#include "pitdesign/topogrid.h"
#include "pitdesign/volume.h"
#include "tests/pitdesign/pitfixture.h"
#include "tests/pitdesign/commandfixture.h"

namespace {

class VolumeCommand : public pittest::ReportCommandTest {
 protected:
  void SetUp() override {
    ReportCommandTest::SetUp();
    editor::gDesignSets.DumpPairName[1] = "Test dump";
    common::gProjectParams.ProjNZ = 20;
    editor::gAnswerSet.CurrentDumpPair = 1;
  }
  // A dump pair of 10 x 10 blocks of 10 m with 2 x 2 sub-cells: 1100 west of u = 50, 1108 east.
  static void dumpPair() {
    pittest::DumpPair d;
    d.ncol = 10;
    d.nrow = 10;
    d.corners[3] = 100;
    d.corners[4] = 100;
    d.surface = [](int c, int, int, int) { return c <= 5 ? 1100.0f : 1108.0f; };
    d.write();
  }
  static std::vector<std::string> reportLines() { return pittest::fileLines("VKVOLUME.PRN"); }
};

drawtest::Points square(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

double shoelace(const drawtest::Points& p) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) a += p[i].first * p[i + 1].second - p[i + 1].first * p[i].second;
  return std::fabs(a) / 2;
}

TEST_F(VolumeCommand, VolumesPerBenchInTheReport) {
  dumpPair();
  const auto outer = square(20, 20, 60, 60), inner = square(30, 30, 50, 50), upper = square(10, 10, 30, 30);
  const int a = addTrace("1100", outer);
  const int b = addTrace("1100", inner);
  addTrace("1130", square(70, 70, 90, 90));  // not picked
  const int c = addTrace("1115", upper);
  token("VOLUME");
  EXPECT_EQ(editor::gCommandState.CurCommand, "VOLUME");
  pick({a, b, c});
  kit::record::playback("closechild\n");
  kit::record::takeLog();
  token("FINISH");
  // Bench 1: the west part of the outer square the full 15, the east part (u 50..60) 1115 - 1108;
  // the inner square lies inside it and is not counted again. Bench 2: the full height.
  const double west = shoelace(square(20, 20, 50, 60)), east = shoelace(square(50, 20, 60, 60));
  const double bench1 = west * 15 + east * 7, bench2 = shoelace(upper) * 15;
  EXPECT_DOUBLE_EQ(west + east, shoelace(outer));
  const auto lines = reportLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], " Dump Setup: Test dump" + std::string(64 - 9, ' '));
  EXPECT_EQ(lines[2], " Bench Toe   Volume (K-Cu-Mtrs)");
  EXPECT_TRUE(lines[1].empty() && lines[3].empty() && lines[6].empty());
  struct Row {
    double toe, volume;
  } rows[] = {{1100, bench1 / 1000}, {1115, bench2 / 1000}};
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(lines[4 + i].size(), 25u);
    EXPECT_NEAR(std::stod(lines[4 + i].substr(0, 10)), rows[i].toe, 1e-9);
    EXPECT_NEAR(std::stod(lines[4 + i].substr(10, 15)), rows[i].volume, 0.051);
  }
  EXPECT_EQ(lines[7].substr(0, 10), "     TOTAL");
  EXPECT_NEAR(std::stod(lines[7].substr(10, 15)), (bench1 + bench2) / 1000, 0.051);

  const auto log = kit::record::log();
  auto at = [&](const std::string& l) { return std::find(log.begin(), log.end(), l) - log.begin(); };
  EXPECT_LT(at("cursor busy"), at("viewer open 1 | Dump Volume Summary (Velkrin)"));
  EXPECT_LT(at("viewer open 1 | Dump Volume Summary (Velkrin)"), at("viewer close 1"));
  EXPECT_LT(at("viewer close 1"), at("cursor arrow"));
  EXPECT_LT(at("cursor arrow"), std::ptrdiff_t(log.size()));
  EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
  EXPECT_EQ(editor::gHighlightList.NHilite, 0);
  EXPECT_FALSE(pitdesign::gGridParams.TopoOpen);
  EXPECT_FALSE(rt::unitOpen(pitdesign::kTopoUnit));
  EXPECT_TRUE(std::filesystem::exists("MINEDOUT.DEL"));  // kept until TILK ends
}

// A contour half beyond the surface grid: the volume of its part inside, and one box after the
// calculation naming it.
TEST_F(VolumeCommand, AContourHalfOutsideTheGridIsPointedOut) {
  dumpPair();
  const int r = addTrace("1100", square(80, 20, 120, 60));
  token("VOLUME");
  pick({r});
  kit::record::playback("closechild\n");
  kit::record::takeLog();
  token("FINISH");
  EXPECT_EQ(boxes(), std::vector<std::string>{"TILK: VOLUME Warning | These contours lie partly or wholly outside the "
                                              "surface grid;\\nthe report holds only their parts inside it:\\n"
                                              "  1100  partly outside"});
  // Inside: u 80..100 east of u = 50, surface 1108, bench top 1115.
  const auto lines = reportLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_NEAR(std::stod(lines[4].substr(10, 15)), shoelace(square(80, 20, 100, 60)) * 7 / 1000, 0.051);
  EXPECT_NEAR(std::stod(lines[6].substr(10, 15)), shoelace(square(80, 20, 100, 60)) * 7 / 1000, 0.051);
}

// No report where the volume cannot be had; the command still ends and the picks are cleared.
TEST_F(VolumeCommand, FailuresWriteNoReport) {
  struct Case {
    const char* what;
    bool pair;
    const char* name;
    const char* box;  // "@": the test's folder
    const char* report = nullptr;  // in place of the report: "fifo", or the device linked to
  } cases[] = {
      {"no dump pair", false, "1100", "TILK: OPENTOPO Error | Specified topo grid does not exist"},
      {"a contour above the project", true, "1500", "TILK: OPENTOPO Error | ERROR: Contour is Above/Below Project limits"},
      {"a name that is no elevation", true, "TOPOLINE", "TILK: OPENTOPO Error | ERROR: Contour is Above/Below Project limits"},
      // The report cannot be written: a FIFO is not waited on, a device not written into.
      {"a FIFO in place of the report", true, "1100",
       "TILK: VOLUME Error | ERROR: Could not write VKVOLUME.PRN (a FIFO, not a file, in the folder @)", "fifo"},
      {"/dev/full in place of the report", true, "1100",
       "TILK: VOLUME Error | ERROR: Could not write VKVOLUME.PRN (the device /dev/full, not a file, in the folder @)",
       "/dev/full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.pair) dumpPair();
    if (c.report) ASSERT_TRUE(vt_test::placeNoFile("VKVOLUME.PRN", c.report));
    const int r = addTrace(c.name, square(20, 20, 60, 60));
    token("VOLUME");
    pick({r});
    kit::record::takeLog();
    alarm(10);  // a write that waits fails the test here
    token("FINISH");
    alarm(0);
    EXPECT_TRUE(c.report ? vt_test::noFileLeft("VKVOLUME.PRN", c.report) : !std::filesystem::exists("VKVOLUME.PRN"));
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    std::string box = c.box;
    if (const std::size_t at = box.find('@'); at != std::string::npos) box.replace(at, 1, dir_.string());
    EXPECT_EQ(b[0], box);
    EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
    EXPECT_EQ(editor::gHighlightList.NHilite, 0);
    EXPECT_TRUE(datatest::logHas("cursor arrow"));
  }
  // A token that is no command keyword is refused and the command kept.
  token("VOLUME");
  kit::record::takeLog();
  token("HELLO");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], "TILK: VOLUME Error | Illegal Command in VOLUME.  Please select CANCEL or FINISH");
  EXPECT_EQ(editor::gCommandState.CurCommand, "VOLUME");
}

TEST_F(VolumeCommand, ReportLinesInFeetAndMetres) {
  struct Case {
    const char* units;
    float volume;
    const char* heading;
    const char* line;
  } cases[] = {
      {"FEET", 27000, " Bench Toe   Volume (K-Cu-Yds)", "    1115.0            1.0"},
      {"FEET", 2.7e9f, " Bench Toe   Volume (K-Cu-Yds)", "    1115.0       100000.0"},
      {"METERS", 27000, " Bench Toe   Volume (K-Cu-Mtrs)", "    1115.0           27.0"},
      {"METERS", 1e20f, " Bench Toe   Volume (K-Cu-Mtrs)", "    1115.0***************"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.units) + " " + std::to_string(c.volume));
    common::gProjectParams.ProjUnits = c.units;
    std::vector<float> bench(21, 0.0f);
    bench[2] = c.volume;
    const auto lines = pitdesign::VolumeReportLines(bench, c.volume);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], c.heading);
    EXPECT_EQ(lines[4], c.line);
    EXPECT_EQ(lines[6], "     TOTAL" + std::string(c.line).substr(10));
  }
  // Benches without volume are left out; the total line is always there.
  const auto empty = pitdesign::VolumeReportLines(std::vector<float>(21, 0.0f), 0);
  ASSERT_EQ(empty.size(), 6u);
  EXPECT_EQ(empty[5], "     TOTAL            0.0");
}

}  // namespace
