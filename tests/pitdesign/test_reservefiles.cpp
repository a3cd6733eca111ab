// The reserve setup: the design file read line by line into the reserve values and the grid,
// checked against the project and the tables, and its models opened on their units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/projectctl.h"
#include "editor/answerset.h"
#include "pitdesign/reservefiles.h"
#include "pitdesign/topogrid.h"
#include "runtime/units.h"
#include "tests/pitdesign/pitfixture.h"
#include "tests/pitdesign/reservefixture.h"
#include "tests/testfiles.h"

using namespace pitdesign;

namespace {

class ReserveFilesTest : public pittest::ReserveTest {
 protected:
  static bool anyModelOpen() {
    for (int u = 50; u <= 63; ++u)
      if (rt::unitOpen(u)) return true;
    return false;
  }
};

TEST_F(ReserveFilesTest, FullDesignFileRead) {
  auto& p = common::gProjectParams;
  p.ProjUnits = "FEET";
  p.ProjX0 = 451200;
  p.ProjY0 = 6723400;
  pittest::ReserveFiles f;
  f.zline = "1100.0, 9999.0, 15.0";  // the maximum elevation is not compared
  // Corners in double: in single precision a northing of 6,723,400.3 moves by 0.2.
  f.corners = "451200.0 6723400.3\r\n451200.0 6723430.3 451230.0 6723400.3";
  f.tonDivisor = "1000";
  f.topo = "C:\\BRAX\\DEMO\\topo.dat";  // a folder that does not exist here: the current folder's file
  f.rock = "ROCK";                        // four characters: the indicator is "OPDMINED"
  f.grades = {{"G1.DAT", "Cu", 2}, {"G2.DAT", "Au", 3}, {"G3.DAT", "Ag   ", 0}};
  f.categories = {{"  Ore", 1}, {"Marginal", 0}};
  f.cutoffs = {"0.3", "0.8", "1.5"};
  f.rocks = {{1, 2.5f, {0, 1, 2}}, {2, 0.0f, {1, 1, 2}}, {3, -4.0f, {0, 0, 0}}};
  f.opd = 0;
  f.density = "DENS.DAT";
  f.fraction = "FRAC.DAT";
  f.surface = "End of year 2024";
  f.writeAll();
  std::filesystem::rename("C:\\BRAX\\DEMO\\topo.dat", "TOPO.DAT");
  f.writeIndicator("OPDMINED", [](int, int, int, int, int) { return false; });

  ASSERT_TRUE(openReserveSetup()) << ::testing::PrintToString(boxes());
  const ReserveDesign& d = gReserveDesign;
  const GridParams& g = gGridParams;
  EXPECT_EQ(g.DesignTitle, "Test reserve setup");
  EXPECT_EQ(g.GridNCol, 3);
  EXPECT_EQ(g.SubRows, 2);
  EXPECT_FLOAT_EQ(g.GridY1, 0.3f);
  EXPECT_FLOAT_EQ(g.GridXLen, 30.0f);
  EXPECT_FLOAT_EQ(g.GridYLen, 30.0f);
  EXPECT_TRUE(g.TopoOpen);
  EXPECT_FLOAT_EQ(d.TonDivisor, 1000.0f);
  ASSERT_EQ(d.NGrade, 3);
  EXPECT_EQ(d.GradeLabel[1].view(), "  Cu  ");
  EXPECT_EQ(d.GradeLabel[3].view(), "  Ag  ");
  EXPECT_EQ(d.GradeDecimals[2], 3);
  EXPECT_EQ(d.GradeFileName[2], "G2.DAT");
  EXPECT_EQ(d.CategoryName[1].view(), "Ore             ");
  EXPECT_EQ(d.OreCategory[1], 1);
  EXPECT_EQ(d.OreCategory[2], 0);
  EXPECT_FLOAT_EQ(d.Cutoff[3], 1.5f);
  // Feet: a positive density becomes its reciprocal, zero and negative ones stay as read.
  EXPECT_FLOAT_EQ(d.RockDensity[1], 0.4f);
  EXPECT_FLOAT_EQ(d.RockDensity[2], 0.0f);
  EXPECT_FLOAT_EQ(d.RockDensity[3], -4.0f);
  EXPECT_EQ(d.CutoffCategory[3][1], 2);
  EXPECT_EQ(d.CutoffCategory[1][2], 1);
  EXPECT_EQ(d.UseDensityFile, 1);
  EXPECT_EQ(d.UsePercentFile, 0);
  EXPECT_EQ(d.FractionFileName, "FRAC.DAT");
  EXPECT_EQ(d.StartSurface, "End of year 2024");
  EXPECT_EQ(IndicatorFileName(d.RockFileName.view()), "OPDMINED");
  EXPECT_EQ(IndicatorFileName("C:\\MODELS\\DEMOROCK.DAT"), "C:\\MODELS\\DEMOROCKOPDMINED");
  for (int u : {51, 52, 53, 54, 61, 63}) EXPECT_TRUE(rt::unitOpen(u)) << u;
  EXPECT_FALSE(rt::unitOpen(55));
  EXPECT_FALSE(rt::unitOpen(62));
  EXPECT_EQ(rt::unitRecl(51), 12);
  EXPECT_EQ(rt::unitRecl(kTopoUnit), 24);
  ASSERT_GT(d.OpdUnit, 0);
  EXPECT_EQ(rt::unitRecl(d.OpdUnit), 12);

  // Each calculation closes what it opened: forty in a row take the same units.
  const int opdUnit = d.OpdUnit;
  for (int i = 0; i < 40; ++i) {
    closeReserveSetup();
    ASSERT_FALSE(anyModelOpen()) << i;
    ASSERT_TRUE(openReserveSetup()) << i;
    ASSERT_EQ(gReserveDesign.OpdUnit, opdUnit) << i;
  }
  EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

TEST_F(ReserveFilesTest, StoredNamesFoundHere) {
  std::filesystem::create_directories("models");
  datatest::writeText("models/Rock.Dat", "x");
  datatest::writeText("Topo.dat", "x");
  struct Case {
    const char* stored;
    const char* path;
  } cases[] = {
      {"models\\ROCK.DAT   ", "models/Rock.Dat"},  // an existing folder, matched case-blind
      {"D:\\PROJECT\\TOPO.DAT", "Topo.dat"},    // a drive that is not here
      {"/no/such/folder/topo.DAT", "Topo.dat"},  // a folder that is not here
      {"models\\TOPO.DAT", "models/TOPO.DAT"},  // the folder exists: the name stays there
  };
  for (const auto& c : cases) EXPECT_EQ(ReserveFilePath(c.stored), c.path) << c.stored;
}

TEST_F(ReserveFilesTest, RefusedDesignFiles) {
  using Edit = std::function<void(pittest::ReserveFiles&)>;
  struct Case {
    const char* what;
    Edit edit;
    const char* box;  // a part of the one box shown
  } cases[] = {
      {"no grades", [](auto& f) { f.grades.clear(); }, "line 6: NGrade = 0 (1 to 8)"},
      {"nine grades", [](auto& f) { f.ngrade = "9"; }, "line 6: NGrade = 9 (1 to 8)"},
      {"negative grades", [](auto& f) { f.ngrade = "-1"; }, "NGrade = -1"},
      {"101 rock types", [](auto& f) { f.nrock = "101"; }, "line 15: NRockType = 101 (0 to 100)"},
      {"negative rock types", [](auto& f) { f.nrock = "-2"; }, "NRockType = -2"},
      {"six categories", [](auto& f) { f.ncategory = "6"; }, "line 16: NCategory = 6 (0 to 5)"},
      {"21 cutoffs", [](auto& f) { f.ncutoff = "21"; }, "line 17: NCutoff = 21 (0 to 20)"},
      {"category beyond NCategory", [](auto& f) { f.rocks[1].categories = {1, 3}; },
       "line 23: CutoffCategory = 3 (0 to 2)"},
      {"negative category", [](auto& f) { f.rocks[0].categories = {-1, 1}; }, "CutoffCategory = -1"},
      {"eleven sub-columns", [](auto& f) { f.subcols = 11; }, "SubCols = 11"},
      {"base differs", [](auto& f) { f.zline = "1100.5 1160 15"; }, "Bench parameters do not match"},
      {"bench height differs", [](auto& f) { f.zline = "1100 1160 12"; }, "Bench parameters do not match"},
      {"bench count differs", [](auto& f) { f.nbench = 5; }, "Bench parameters do not match"},
      {"short file", [](auto& f) { f.cutLines = 2; }, "Could not read topo elevation file"},
      {"bad value", [](auto& f) { f.tonDivisor = "ten"; }, "Could not read topo elevation file"},
      // Reals the sums divide or compare by: finite, and the divisor not 0.
      {"divisor 0", [](auto& f) { f.tonDivisor = "0"; }, "line 5: TonDivisor = 0 (a divisor other than 0)"},
      {"divisor beyond single precision", [](auto& f) { f.tonDivisor = "1E39"; },
       "line 5: TonDivisor is not a finite number"},
      {"cutoff beyond single precision", [](auto& f) { f.cutoffs = {"1E39", "1.0"}; },
       "line 20: Cutoff is not a finite number"},
      {"topography missing", [](auto& f) { f.topo = "NONE.DAT"; }, "Could not read topo elevation file"},
      {"grade model missing", [](auto& f) { f.grades[1].file = "NONE.DAT"; }, "Could not open grade\\n file NONE.DAT"},
      {"density model missing", [](auto& f) { f.density = "NONE.DAT"; }, "Could not open density\\n file NONE.DAT"},
      {"void model missing", [](auto& f) { f.percent = "NONE.DAT"; }, "Could not open void"},
      {"indicator missing", [](auto& f) { f.opd = 0; }, "Could not read topo elevation file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vt_test::CaseFolder folder(c.what);
    kit::record::takeLog();
    pittest::ReserveFiles f;
    f.writeAll();
    c.edit(f);
    f.writeDesign();
    EXPECT_FALSE(openReserveSetup());
    EXPECT_FALSE(gGridParams.TopoOpen);
    EXPECT_FALSE(anyModelOpen());
    bool shown = false;
    for (const std::string& b : boxes()) shown |= b.find(c.box) != std::string::npos;
    EXPECT_TRUE(shown) << ::testing::PrintToString(boxes());
  }
}

TEST_F(ReserveFilesTest, ShortFilesRefusedAtOpening) {
  struct Case {
    const char* what;
    std::function<void(const pittest::ReserveFiles&)> shorten;
  } cases[] = {
      {"topography", [](const auto& f) { f.writeTopo(f.topo, [](int, int, int, int) { return 1.0f; }, 5); }},
      {"rock model", [](const auto& f) { f.writeModel(f.rock, [](int, int, int) { return 1.0f; }, 3); }},
      {"grade model", [](const auto& f) { f.writeModel("G2.DAT", [](int, int, int) { return 1.0f; }, 3); }},
      {"fraction model", [](const auto& f) { f.writeModel("FRAC.DAT", [](int, int, int) { return 1.0f; }, 3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vt_test::CaseFolder folder(c.what);
    pittest::ReserveFiles f;
    f.fraction = "FRAC.DAT";
    f.writeAll();
    ASSERT_TRUE(openReserveSetup());
    closeReserveSetup();
    c.shorten(f);
    EXPECT_FALSE(openReserveSetup());
    EXPECT_FALSE(anyModelOpen());
  }
}

// A FIFO or a link to a memory device in place of the setup's design file or one of its models
// is refused at opening, neither waited on nor read without end: the box names the file and
// what stands there.
TEST_F(ReserveFilesTest, NoFileInPlaceOfOneIsNamedAtOpening) {
  struct Case {
    const char* file;
    const char* by;  // "": a FIFO, else the device linked to
  } cases[] = {
      {"JQGRDRP1.DAT", ""}, {"JQGRDRP1.DAT", "/dev/zero"}, {"TOPO.DAT", "/dev/full"}, {"ROCK.DAT", ""},
      {"G2.DAT", "/dev/null"}, {"FRAC.DAT", "/dev/zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.by);
    vt_test::CaseFolder folder(std::string(c.file) + c.by);
    pittest::ReserveFiles f;
    f.fraction = "FRAC.DAT";
    f.writeAll();
    ASSERT_TRUE(vt_test::placeNoFile(c.file, c.by));
    kit::record::takeLog();
    alarm(10);  // a read that waits or never ends fails the test here
    EXPECT_FALSE(openReserveSetup());
    alarm(0);
    EXPECT_FALSE(anyModelOpen());
    const std::vector<std::string> b = boxes();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back(), "box TILK: OPENTOPO Error | ERROR: Could not read topo elevation file " + std::string(c.file) +
                            " (" + vt_test::noFileText(c.by) + ") | 1");
    EXPECT_TRUE(vt_test::noFileLeft(c.file, c.by));
  }
}

TEST_F(ReserveFilesTest, BaseMatchedInSinglePrecision) {
  common::gProjectParams.ProjZ0 = 1100.1;  // single precision 1100.0999756
  pittest::ReserveFiles f;
  f.zline = "1100.1 1160.1 15";
  f.writeAll();
  EXPECT_TRUE(openReserveSetup()) << ::testing::PrintToString(boxes());
}

}  // namespace
