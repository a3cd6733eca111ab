// Bench reserves on a 3 x 3-block model of 10 m blocks with 2 x 2 sub-cells: the sub-blocks
// counted, the slice heights, the category, density, void and ore-fraction rules, the grade
// sums, the mined-out bits and the stops.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/reservebench.h"
#include "pitdesign/reservefiles.h"
#include "pitdesign/topogrid.h"
#include "runtime/codec.h"
#include "runtime/units.h"
#include "tests/pitdesign/pitfixture.h"
#include "tests/pitdesign/reservefixture.h"
#include "tests/testfiles.h"

using namespace pitdesign;

namespace {

using Points = std::vector<std::pair<float, float>>;

// The values of block (2, 2); every other block is waste rock 1 with grades 0.
struct Block {
  float rock = 1, g1 = 0.7f, g2 = 2.0f, density = 0, voids = 100, fraction = 1, surface = 30;
};

struct Case {
  const char* what;
  std::function<void(pittest::ReserveFiles&, Block&)> edit;
  std::vector<Points> polygons;  // evaluated in turn on bench 1 (toe 1100, top 1115)
  std::map<int, float> tons;     // category -> tonnage; unlisted categories hold 0
  float grade1 = 0, grade2 = 0;  // grade sums of the block's category
  int marked = 4;                // sub-blocks of block (2, 2) marked in the work file
  int err = 0;
  const char* box = nullptr;  // a part of the box shown
};

const Points kBlock = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};  // the whole of block (2, 2)
const Points kWestHalf = {{10, 10}, {15, 10}, {15, 20}, {10, 20}};  // two of its four centres

class ReserveBenchTest : public pittest::ReserveTest {
 protected:

  // Writes the setup with block (2, 2) as given, opens it with a work file for bench 1 (rows 1
  // to 3) and evaluates the polygons; returns the last error code.
  static int run(const pittest::ReserveFiles& f, const Block& b, const std::vector<Points>& polygons,
                 int bench = 1) {
    auto at = [](int c, int r) { return c == 2 && r == 2; };
    f.writeDesign();
    f.writeTopo(f.topo, [&](int c, int r, int, int) { return at(c, r) ? b.surface : 0.0f; });
    f.writeModel(f.rock, [&](int c, int r, int) { return at(c, r) ? b.rock : 1.0f; });
    f.writeModel("G1.DAT", [&](int c, int r, int) { return at(c, r) ? b.g1 : 0.0f; });
    f.writeModel("G2.DAT", [&](int c, int r, int) { return at(c, r) ? b.g2 : 0.0f; });
    f.writeModel("DENS.DAT", [&](int, int, int) { return b.density; });
    f.writeModel("VOID.DAT", [&](int, int, int) { return b.voids; });
    f.writeModel("FRAC.DAT", [&](int, int, int) { return b.fraction; });
    bool pcf = false, mined = false, grade = true, failed = false, average = false;
    OPNTOPO(pcf, mined, grade, failed, average);
    EXPECT_FALSE(failed);
    if (failed) return -1;
    gGridParams.BoxColMin = 1;
    gGridParams.BoxColMax = 1;
    gGridParams.BoxRowMin = 1;
    gGridParams.BoxRowMax = 3;
    grade = false;
    mined = true;
    OPNTOPO(pcf, mined, grade, failed, average);
    EXPECT_FALSE(failed);
    ZeroReserveSums(common::gProjectParams.ProjNZ);
    int err = 0;
    for (const Points& poly : polygons) {
      auto& w = common::gWorkPoints;
      for (std::size_t i = 0; i < poly.size(); ++i) {
        w.WorkX[i + 1] = poly[i].first;
        w.WorkY[i + 1] = poly[i].second;
      }
      ReserveBench(int(poly.size()), 1115.0f, 1100.0f, err, bench);
      if (err != 0) break;
    }
    return err;
  }
  // Sub-blocks of block (2, 2) marked in the work record of bench 1, row 2.
  static int markedOfBlock() {
    const GridParams& g = gGridParams;
    std::vector<std::uint8_t> rec(std::size_t(4 * g.GridNCol * g.MinedWords));
    if (rt::readRecord(g.MinedUnit, 2, rec.data()) != rt::kOk) return -1;
    std::vector<std::uint32_t> bits(rec.size() / 4);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = std::uint32_t(rt::getI4(rec.data(), 4 * i));
    int n = 0;
    for (int c = 1; c <= 2; ++c)
      for (int r = 1; r <= 2; ++r) {
        int bit = 0;
        GetMinedBit(2, c, r, bit, bits.data(), 2, 2);
        n += bit;
      }
    return n;
  }
};

TEST_F(ReserveBenchTest, SubBlocksAndRulesOfOneBlock) {
  // Rock 1: density 2, cutoff 0.5 gives category 1, cutoff 1.0 category 2; rock 7: density 3.
  // A full block is 10 x 10 x 15 = 1500 m3. The bad code 12 shows as F12.0: nine blanks, "12.".
  const Case cases[] = {
      {"whole block", nullptr, {kBlock}, {{1, 3000}}, 2100, 6000},
      {"counted once", nullptr, {kBlock, kBlock}, {{1, 3000}}, 2100, 6000},
      {"rock 0 adds and marks nothing", [](auto&, Block& b) { b.rock = 0; }, {kBlock}, {}, 0, 0, 0},
      {"surface at the toe: marked only", [](auto&, Block& b) { b.surface = 0; }, {kBlock}, {}, 0, 0, 4},
      {"half a bench", [](auto&, Block& b) { b.surface = 7.5f; }, {kBlock}, {{1, 1500}}, 1050, 3000},
      {"2 of 4 centres", nullptr, {kWestHalf}, {{1, 1500}}, 1050, 3000, 2},
      {"fraction 0.3",
       [](auto& f, Block& b) {
         f.fraction = "FRAC.DAT";
         b.fraction = 0.3f;
         b.g1 = 1.2f;
       },
       {kBlock},
       {{0, 2100}, {2, 900}},
       2.0f * 1.2f * 1500 * 0.3f,
       3000 * 0.3f * 2},
      {"fraction -999.99 counts whole",
       [](auto& f, Block& b) {
         f.fraction = "FRAC.DAT";
         b.fraction = -999.99f;
       },
       {kBlock},
       {{1, 3000}},
       2100,
       6000},
      {"void -999.99 keeps the volume",
       [](auto& f, Block& b) {
         f.percent = "VOID.DAT";
         b.voids = -999.99f;
       },
       {kBlock},
       {{1, 3000}},
       2100,
       6000},
      {"void 150 counts as 100",
       [](auto& f, Block& b) {
         f.percent = "VOID.DAT";
         b.voids = 150;
       },
       {kBlock},
       {{1, 3000}},
       2100,
       6000},
      {"void 40",
       [](auto& f, Block& b) {
         f.percent = "VOID.DAT";
         b.voids = 40;
       },
       {kBlock},
       {{1, 1200}},
       840,
       2400},
      {"void -5 counts as 0",
       [](auto& f, Block& b) {
         f.percent = "VOID.DAT";
         b.voids = -5;
       },
       {kBlock},
       {},
       0,
       0},
      {"density 12.5 in metres",
       [](auto& f, Block& b) {
         f.density = "DENS.DAT";
         b.density = 12.5f;
       },
       {kBlock},
       {{1, 18750}},
       12.5f * 0.7f * 1500,
       18750 * 2},
      {"density 12.5 in feet gives 0.08",
       [](auto& f, Block& b) {
         common::gProjectParams.ProjUnits = "FEET";
         f.density = "DENS.DAT";
         b.density = 12.5f;
       },
       {kBlock},
       {{1, 120}},
       0.08f * 0.7f * 1500,
       240},
      {"density 0 keeps the rock's",
       [](auto& f, Block& b) {
         f.density = "DENS.DAT";
         b.density = 0;
       },
       {kBlock},
       {{1, 3000}},
       2100,
       6000},
      {"grade 2 of 0 adds no grade", [](auto&, Block& b) { b.g2 = 0; }, {kBlock}, {{1, 3000}}, 2100, 0},
      {"grade 2 below 0 adds no grade", [](auto&, Block& b) { b.g2 = -1; }, {kBlock}, {{1, 3000}}, 2100, 0},
      {"no cutoff reached: waste", [](auto&, Block& b) { b.g1 = 0.2f; }, {kBlock}, {{0, 3000}}, 0, 0},
      {"highest cutoff reached", [](auto&, Block& b) { b.g1 = 1.0f; }, {kBlock}, {{2, 3000}}, 3000, 6000},
      {"rock -7 matches code 7", [](auto&, Block& b) { b.rock = -7; }, {kBlock}, {{1, 4500}}, 3150, 9000},
      {"tonnage divisor", [](auto& f, Block&) { f.tonDivisor = "1000"; }, {kBlock}, {{1, 3}}, 2.1f, 6},
      {"indicator: two sub-blocks mined",
       [](auto& f, Block&) {
         f.opd = 0;
         f.writeIndicator("ROCKOPDMINED", [](int c, int r, int bench, int j, int) {
           return c == 2 && r == 2 && bench == 1 && j == 2;
         });
       },
       {kBlock},
       {{1, 1500}},
       1050,
       3000,
       2},
      {"code 12 and its box",
       [](auto&, Block& b) { b.rock = 12; },
       {kBlock},
       {},
       0,
       0,
       0,
       kReserveBadRockCode,
       "Bad Rock Code in Rock File:          12. |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vt_test::CaseFolder folder(c.what);
    kit::record::takeLog();
    common::gProjectParams.ProjUnits = "METERS";
    pittest::ReserveFiles f;
    f.rock = "ROCK.DAT";
    Block b;
    if (c.edit) c.edit(f, b);
    ASSERT_EQ(run(f, b, c.polygons), c.err);
    for (int cat = 0; cat <= 2; ++cat) {
      const auto it = c.tons.find(cat);
      EXPECT_NEAR(gReserveSums.ReserveTons(cat, 1), it == c.tons.end() ? 0.0f : it->second, 1e-3) << cat;
    }
    const int cat = c.tons.count(2) ? 2 : 1;
    EXPECT_NEAR(gReserveSums.ReserveGradeSum(1, cat, 1), c.grade1, 1e-2);
    EXPECT_NEAR(gReserveSums.ReserveGradeSum(2, cat, 1), c.grade2, 1e-2);
    if (c.err == 0) {
      EXPECT_EQ(markedOfBlock(), c.marked);
    }
    bool shown = c.box == nullptr;
    for (const std::string& line : boxes()) shown |= c.box && line.find(c.box) != std::string::npos;
    EXPECT_TRUE(shown) << ::testing::PrintToString(boxes());
    if (c.box == nullptr) {
      EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    }
    int mode = 0;
    CloseTopo(mode);
    CloseReserveModels();
  }
}

// A record that cannot be read stops the call with its box instead of going on with the last
// row's values.
TEST_F(ReserveBenchTest, UnreadableRecordsStop) {
  pittest::ReserveFiles f;
  Block b;
  // Bench 2 has no work-file records: the window holds bench 1 only.
  EXPECT_EQ(run(f, b, {kBlock}, 2), kReserveReadFailed);
  EXPECT_NE(::testing::PrintToString(boxes()).find("Read error in DO 200 loop : Minedout(J)"), std::string::npos);
  EXPECT_FLOAT_EQ(gReserveSums.ReserveTons(1, 2), 0.0f);

  // The topography closed under the calculation.
  int mode = 0;
  CloseTopo(mode);
  CloseReserveModels();
  kit::record::takeLog();
  EXPECT_EQ(run(f, b, {}), 0);
  rt::closeUnit(kTopoUnit);
  auto& w = common::gWorkPoints;
  for (std::size_t i = 0; i < kBlock.size(); ++i) {
    w.WorkX[i + 1] = kBlock[i].first;
    w.WorkY[i + 1] = kBlock[i].second;
  }
  int err = 0;
  ReserveBench(4, 1115, 1100, err, 1);
  EXPECT_EQ(err, kReserveReadFailed);
  EXPECT_NE(::testing::PrintToString(boxes()).find("Read error in DO JROW loop : Topo(J)"), std::string::npos);

  // The topography never opened.
  gGridParams.TopoOpen = false;
  ReserveBench(4, 1115, 1100, err, 1);
  EXPECT_EQ(err, kReserveTopoNotOpen);
}

TEST_F(ReserveBenchTest, SumsSizedFromTheProject) {
  ZeroReserveSums(3000);
  EXPECT_EQ(gReserveSums.NBench, 3000);
  gReserveSums.ReserveTons(5, 3000) = 1;
  gReserveSums.ReserveGradeSum(8, 5, 3000) = 2;
  ZeroReserveSums(3000);
  EXPECT_EQ(gReserveSums.ReserveTons(5, 3000), 0.0f);
  EXPECT_EQ(gReserveSums.ReserveGradeSum(8, 5, 3000), 0.0f);
}

// One block's share on its own: the rock type by its code's magnitude, the category of the
// highest cut-off the first grade reaches, the density of the rock or of the model (reciprocal
// in feet), the void and ore-fraction values clamped, -999.99 standing for a whole value, and
// each model value ignored while the design does not use its file.
TEST(BlockTonnageOf, RulesOfOneBlock) {
  ReserveDesign d;
  d.NRockType = 2;
  d.RockCode[1] = 1.0f, d.RockCode[2] = 2.0f;
  d.RockDensity[1] = 2.5f, d.RockDensity[2] = 3.0f;
  d.NCutoff = 2;
  d.Cutoff[1] = 0.5f, d.Cutoff[2] = 1.0f;
  d.CutoffCategory[1][1] = 1, d.CutoffCategory[1][2] = 2, d.CutoffCategory[2][1] = 3, d.CutoffCategory[2][2] = 4;
  struct Case {
    const char* name;
    int useDensity, usePercent, useFraction;
    bool feet;
    float rock, grade, densityV, percentV, fractionV;
    int type, category;
    float density;
    bool fromModel;
    float volume, tons, fraction;
  } cases[] = {
      {"waste below the cut-offs", 0, 0, 0, false, 1, 0.2f, 9, 9, 9, 1, 0, 2.5f, false, 10, 25, 1},
      {"negative code, first cut-off", 0, 0, 0, false, -2, 0.7f, 0, 0, 0, 2, 2, 3.0f, false, 10, 30, 1},
      {"a cut-off reached exactly", 0, 0, 0, false, 1, 1.0f, 0, 0, 0, 1, 3, 2.5f, false, 10, 25, 1},
      {"unknown rock code", 0, 0, 0, false, 3, 1.0f, 0, 0, 0, 0, 0, 0, false, 0, 0, 1},
      {"model density", 1, 0, 0, false, 1, 0, 2.0f, 0, 0, 1, 0, 2.0f, true, 10, 20, 1},
      {"model density in feet", 1, 0, 0, true, 1, 0, 0.5f, 0, 0, 1, 0, 2.0f, true, 10, 20, 1},
      {"no model density there", 1, 0, 0, false, 1, 0, 0, 0, 0, 1, 0, 2.5f, false, 10, 25, 1},
      {"void percent", 0, 1, 0, false, 1, 0, 0, 40, 0, 1, 0, 2.5f, false, 4, 10, 1},
      {"void percent whole", 0, 1, 0, false, 1, 0, 0, -999.99f, 0, 1, 0, 2.5f, false, 10, 25, 1},
      {"void percent above 100", 0, 1, 0, false, 1, 0, 0, 150, 0, 1, 0, 2.5f, false, 10, 25, 1},
      {"ore fraction", 0, 0, 1, false, 1, 0.7f, 0, 0, 0.3f, 1, 1, 2.5f, false, 10, 25, 0.3f},
      {"ore fraction whole", 0, 0, 1, false, 1, 0.7f, 0, 0, -999.99f, 1, 1, 2.5f, false, 10, 25, 1},
      {"ore fraction above 1", 0, 0, 1, false, 1, 0.7f, 0, 0, 1.5f, 1, 1, 2.5f, false, 10, 25, 1},
      {"ore fraction below 0", 0, 0, 1, false, 1, 0.7f, 0, 0, -0.2f, 1, 1, 2.5f, false, 10, 25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.UseDensityFile = c.useDensity, d.UsePercentFile = c.usePercent, d.UseFractionFile = c.useFraction;
    const BlockTonnage t = BlockTonnageOf(d, c.feet, c.rock, c.grade, 10.0f, c.densityV, c.percentV, c.fractionV);
    EXPECT_EQ(t.type, c.type);
    if (c.type == 0) continue;
    EXPECT_EQ(t.category, c.category);
    EXPECT_FLOAT_EQ(t.density, c.density);
    EXPECT_EQ(t.densityFromModel, c.fromModel);
    EXPECT_FLOAT_EQ(t.volume, c.volume);
    EXPECT_FLOAT_EQ(t.tons, c.tons);
    EXPECT_FLOAT_EQ(t.fraction, c.fraction);
  }
}

}  // namespace
