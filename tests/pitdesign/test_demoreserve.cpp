// The demo's reserve setups opened as TILK opens them, and one square of the pit evaluated on the
// project grid and on the grids turned 0 and -60 degrees and pointing west, against a count of
// the sub-cells inside it made here from the decoded design file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "pitdesign/reservebench.h"
#include "pitdesign/reservefiles.h"
#include "pitdesign/topogrid.h"
#include "tests/pitdesign/pitfixture.h"
#include "tests/polygon.h"
#include "tests/runprogram.h"

using namespace pitdesign;

namespace {

namespace fs = std::filesystem;

struct XY {
  double x, y;
};

class DemoReserveTest : public pittest::PitTest {
 protected:
  void SetUp() override {
    PitTest::SetUp();
    const char* bin = std::getenv("VT_BIN_DIR");
    if (!bin || !fs::exists(fs::path(bin) / "vt-demo")) GTEST_SKIP() << "vt-demo not built";
    ASSERT_EQ(vt_test::runIn(dir_, (fs::path(bin) / "vt-demo").string(), {dir_.string()}, {}), 0);
    ASSERT_EQ(common::VKRPROJN(), 0);
  }
  void TearDown() override {
    CloseReserveModels();
    PitTest::TearDown();
  }
  static bool open(int setup) {
    editor::gAnswerSet.CurrentReserveSetup = setup;
    bool pcf = false, mined = false, grade = true, failed = false, average = false;
    OPNTOPO(pcf, mined, grade, failed, average);
    return !failed;
  }
};

TEST_F(DemoReserveTest, SetupsOpenAndAgreeOnASquare) {
  const auto& p = common::gProjectParams;
  // A 90 m square of the project grid, u 570..660, v 420..510, in world coordinates.
  std::vector<XY> square;
  for (auto [u, v] : {std::pair{570.0, 420.0}, {660.0, 420.0}, {660.0, 510.0}, {570.0, 510.0}}) {
    double x = u, y = v, z = 0;
    common::LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, x, y, z);
    square.push_back({x, y});
  }
  struct Case {
    int setup;
    float sin, cos;
  } cases[] = {{1, -0.42262f, 0.90631f}, {2, 0, 1}, {3, -0.86603f, 0.5f}, {4, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    ASSERT_TRUE(open(c.setup)) << ::testing::PrintToString(boxes());
    const GridParams& g = gGridParams;
    EXPECT_EQ(g.GridNCol, 40);
    EXPECT_EQ(g.GridNRow, 30);
    EXPECT_NEAR(g.GridSin, c.sin, 1e-4);
    EXPECT_NEAR(g.GridCos, c.cos, 1e-4);
    ASSERT_GT(gReserveDesign.OpdUnit, 0);  // the indicator, found here from the stored rock name

    // The expected tonnage from the design file's corners: every sub-cell centre inside the
    // square counts a full bench (the surface is above it there) at its rock's density.
    std::ifstream in("JQGRDRP" + std::to_string(c.setup) + ".DAT");
    std::string line;
    for (int i = 0; i < 4; ++i) std::getline(in, line);
    double x1, y1, x2, y2, x3, y3;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf", &x1, &y1, &x2, &y2, &x3, &y3), 6);
    double tons = 0;
    for (int j = 1; j <= 80; ++j)
      for (int k = 1; k <= 60; ++k) {
        const double a = (j - 0.5) / 80, b = (k - 0.5) / 60;
        const XY centre{x1 + a * (x3 - x1) + b * (x2 - x1), y1 + a * (y3 - y1) + b * (y2 - y1)};
        if (!vt_test::insidePolygon(square, centre)) continue;
        const int col = (j + 1) / 2, row = (k + 1) / 2;
        if (col <= 4 && row <= 3) continue;  // rock 0
        tons += 15.0 * 15.0 * 15.0 * (col <= 20 ? 2.6 : 2.8) / 1000;
      }
    EXPECT_GT(tons, 300);

    gGridParams.BoxColMin = gGridParams.BoxColMax = 10;
    gGridParams.BoxRowMin = 1;
    gGridParams.BoxRowMax = 30;
    bool pcf = false, mined = true, grade = false, failed = false, average = false;
    OPNTOPO(pcf, mined, grade, failed, average);
    ASSERT_FALSE(failed);
    ZeroReserveSums(p.ProjNZ);
    auto& w = common::gWorkPoints;
    for (std::size_t i = 0; i < square.size(); ++i) {
      w.WorkX[i + 1] = float(square[i].x - p.ProjX0);
      w.WorkY[i + 1] = float(square[i].y - p.ProjY0);
    }
    int err = 0;
    ReserveBench(4, 1250, 1235, err, 10);
    ASSERT_EQ(err, 0);
    double got = 0;
    for (int cat = 0; cat <= 2; ++cat) got += gReserveSums.ReserveTons(cat, 10);
    EXPECT_NEAR(got, tons, 1e-3 * tons);
    // On the project grid the square lies on sub-cell edges: block columns 20 (rock 1) to 22
    // (rock 2), 90 m along the rows, all ore (copper 2.0 to 2.2).
    if (c.setup == 1) {
      EXPECT_NEAR(gReserveSums.ReserveTons(1, 10), (30 * 2.6 + 60 * 2.8) * 90 * 15 / 1000, 0.01);
    }
    int mode = 0;
    CloseTopo(mode);
    CloseReserveModels();
  }
  EXPECT_FALSE(open(5));
  EXPECT_NE(::testing::PrintToString(boxes()).find("Bench parameters do not match"), std::string::npos);
}

}  // namespace
