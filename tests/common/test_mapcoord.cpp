/*
 * Checks the conversions between stored world coordinates and map coordinates for map types 1 to
 * 6, and the plan rotation, fit tests, view boxes and map end points built on them. The fixture
 * fixes a project origin of (1000, 2000) and a 30 degree rotation. Each test then sets the shared
 * buffers gMapRecordBuffer, gTraceBuffer or gProjectParams before the call it checks, so every
 * expected number can be traced from those values.
 */
#include <algorithm>
#include <cmath>

#include "tests/common/datatest.h"

using namespace datatest;
using common::gProjectParams;

namespace {

class MapCoord : public DataTest {
 protected:
  // The base SetUp runs first; the origin and rotation set after it are what all expected numbers
  // in these tests are worked from.
  void SetUp() override {
    DataTest::SetUp();
    gProjectParams.ProjX0 = 1000;
    gProjectParams.ProjY0 = 2000;
    gProjectParams.ProjRotation = 30;  // rotation changes no stored coordinate
  }
};

// From the cases: type 1 takes 1000 from X and 2000 from Y (1500.5 becomes 500.5), types 2 and 3
// take 2000 from X (2600 becomes 600), types 4 and 5 take 1000 from X, and type 6 changes nothing.
struct ConvCase {
  int type;
  double worldX, worldY;
  float mapX, mapY;
};
class MapCoordTypes : public MapCoord, public ::testing::WithParamInterface<ConvCase> {};

TEST_P(MapCoordTypes, WorldToMapAndBack) {
  const ConvCase& c = GetParam();
  // Exact comparison holds because every value is built from halves and quarters, which float and
  // double store without rounding.
  EXPECT_EQ(common::XLOCAL(c.worldX, c.type), c.mapX);
  EXPECT_EQ(common::YLOCAL(c.worldY, c.type), c.mapY);
  EXPECT_EQ(common::XGLOBAL(c.mapX, c.type), c.worldX);
  EXPECT_EQ(common::YGLOBAL(c.mapY, c.type), c.worldY);
}
INSTANTIATE_TEST_SUITE_P(AllTypes, MapCoordTypes,
                         ::testing::Values(ConvCase{1, 1500.5, 2600.25, 500.5f, 600.25f},
                                           ConvCase{2, 2600, 350, 600, 350},
                                           ConvCase{3, 2600, 350, 600, 350},
                                           ConvCase{4, 1500.5, 350, 500.5f, 350},
                                           ConvCase{5, 1500.5, 350, 500.5f, 350},
                                           ConvCase{6, 812.5, 350, 812.5f, 350}));

// Writes a two-point trace in map coordinates through slot 1. The stored block must hold world
// coordinates, and reading it back must give the map coordinates again.
TEST_P(MapCoordTypes, TraceRoundTripThroughThePair) {
  const ConvCase& c = GetParam();
  auto& t = common::gTraceBuffer;
  t.SlotMapType[1] = c.type;
  ASSERT_EQ(common::OPNFIL("VK6X0009", 1, "TR"), 0);
  setTrace("1300", {{c.mapX, c.mapY}, {c.mapX + 1, c.mapY - 2}});
  ASSERT_EQ(appendTrace(), 0);
  Bytes blk = fileBytes("VK6X0009.TR2");
  EXPECT_EQ(rt::getR8(blk, 6 * 16), c.worldX);
  EXPECT_EQ(rt::getR8(blk, 6 * 16 + 8), c.worldY);
  // Cleared so the reads below cannot pass on values left there by setTrace.
  t.TraceX.fill(0);
  t.SlotRec[1] = 1;
  float a, b, cc, d;
  ASSERT_EQ(common::ReadTraceHead(a, b, cc, d), 0);
  EXPECT_EQ(a, c.mapX);
  EXPECT_EQ(d, c.mapY);
  rt::Text<16> name;
  ASSERT_EQ(common::ReadTracePoints(name), 0);
  EXPECT_EQ(t.TraceX[1], c.mapX);
  EXPECT_EQ(t.TraceY[1], c.mapY);
  EXPECT_EQ(t.TraceX[2], c.mapX + 1);
}

// Types just outside 1..6 must end the process with exit code 1, in both the forward and the
// backward conversion.
TEST(MapCoordDeathTest, IllegalMapTypeStops) {
  for (int type : {0, 7}) {
    EXPECT_EXIT(common::XLOCAL(1.0, type), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(common::YGLOBAL(1.0f, type), ::testing::ExitedWithCode(1), "");
  }
}

// Rotation 30 turns a plan point counterclockwise: (0, 10) becomes (-10 sin 30, 10 cos 30) = (-5,
// 8.660254), and ViewToPlan turns it back.
TEST_F(MapCoord, RotationOfAPlanMap) {
  common::gMapRecordBuffer.MapType = 1;
  float x = 0, y = 10;
  common::PlanToView(x, y);
  EXPECT_NEAR(x, -5.0f, 1e-4);
  EXPECT_NEAR(y, 8.660254f, 1e-4);
  common::ViewToPlan(x, y);
  EXPECT_NEAR(x, 0.0f, 1e-4);
  EXPECT_NEAR(y, 10.0f, 1e-4);

  // On the X axis the azimuth is fixed, the radius kept.
  x = -4;
  y = 0;
  common::PlanToView(x, y);
  EXPECT_NEAR(std::hypot(x, y), 4.0f, 1e-5);
  common::ViewToPlan(x, y);
  EXPECT_NEAR(x, -4.0f, 1e-4);
  EXPECT_NEAR(y, 0.0f, 1e-4);

  x = 0;
  y = 0;
  common::PlanToView(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// The same (3, 4) passes through both calls: a section map leaves it alone, and so does a plan map
// once the rotation is 0.
TEST_F(MapCoord, NoRotationForSectionsOrUnrotatedProjects) {
  common::gMapRecordBuffer.MapType = 2;
  float x = 3, y = 4;
  common::PlanToView(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  common::gMapRecordBuffer.MapType = 1;
  gProjectParams.ProjRotation = 0;
  common::ViewToPlan(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

// A point fits a map when its map coordinates are finite single reals, on a section and after
// the turn of a rotated plan map alike; a stored world coordinate fits when it does less the
// origin of its map type.
TEST_F(MapCoord, PointsBeyondTheSingleRealsDoNotFit) {
  // On a section the limit is the single-real range itself (3e38 fits, 1e39 does not). On the
  // rotated plan map even (2e19, 2e19), well inside that range, is expected not to fit.
  const double nan = std::nan("");
  struct Case {
    int mapType;
    double x, y;
    bool fits;
  } views[] = {
      {2, 1e39, 1200, false}, {2, -1e39, 1200, false}, {2, nan, 0, false},     {2, 3e38, -3e38, true},
      {2, -100, 1200, true},  {1, -1e30, 1e30, false}, {1, 2e19, 2e19, false}, {1, 500, 350, true},
  };
  for (const Case& c : views) {
    common::gMapRecordBuffer.MapType = c.mapType;
    EXPECT_EQ(common::ViewPointFits(c.x, c.y), c.fits) << c.mapType << " " << c.x << " " << c.y;
  }
  EXPECT_FALSE(common::WorldFits(1e308, 1, true));
  EXPECT_FALSE(common::WorldFits(-1e308, 1, false));
  EXPECT_FALSE(common::WorldFits(nan, 3, true));
  EXPECT_TRUE(common::WorldFits(3e38 + 1000, 1, true));  // less the X origin 1000
  EXPECT_TRUE(common::WorldFits(6723400, 1, false));
}

// The turn for drawing is PlanToView's to single-precision rounding, for rotations of both
// senses and points in every quadrant, on the axes and far from the origin.
TEST_F(MapCoord, TurnForDrawingAgreesWithPlanToView) {
  common::gMapRecordBuffer.MapType = 1;
  const std::pair<float, float> points[] = {{0, 10},     {10, 0},      {-4, 0},     {0, -7},    {3.5f, -2.25f},
                                            {-812.5f, 1460.75f}, {9999.9f, 12.5f}, {-0.001f, 0.002f}, {0, 0}};
  for (double rotation : {30.0, 25.0, -90.0, 90.0, 181.5, -0.25, 359.9}) {
    gProjectParams.ProjRotation = rotation;
    const common::PlanTurn turn = common::PlanToViewTurn();
    EXPECT_TRUE(turn.on);
    for (auto [px, py] : points) {
      float x = px, y = py, tx = px, ty = py;
      common::PlanToView(x, y);
      turn(tx, ty);
      // The tolerance grows with distance: 4e-6 times the radius, at least 1. For (9999.9, 12.5)
      // that allows about 0.04.
      const float scale = std::max(1.0f, std::hypot(px, py));
      EXPECT_NEAR(tx, x, 4e-6f * scale) << rotation << ": " << px << ", " << py;
      EXPECT_NEAR(ty, y, 4e-6f * scale) << rotation << ": " << px << ", " << py;
    }
  }
  // No turn on a section map or in a project without rotation.
  for (auto [type, rotation] : {std::pair{2, 30.0}, {1, 0.0}}) {
    common::gMapRecordBuffer.MapType = type;
    gProjectParams.ProjRotation = rotation;
    float x = 3, y = 4;
    common::PlanToViewTurn()(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
  }
}

// Whether the box is turned follows the read slot's map type, not gMapRecordBuffer.MapType. With
// SlotMapType[2] set to 4 the box is only shifted by gDisplayShift, though MapType is still 1.
TEST_F(MapCoord, ViewBoxTurnsPlanBoxesAndAddsTheShift) {
  common::gMapRecordBuffer.MapType = 1;
  common::gTraceBuffer.ReadSlot = 2;
  common::gTraceBuffer.SlotMapType[2] = 1;
  common::gDisplayShift = {1, 2};
  float xmin = 0, xmax = 10, ymin = 0, ymax = 10;
  common::ViewBox(xmin, xmax, ymin, ymax);
  // Corners (0,10) -> (-5, 8.66), (10,0) -> (8.66, 5), (10,10) -> (3.66, 13.66).
  EXPECT_NEAR(xmin, -5 + 1, 1e-3);
  EXPECT_NEAR(xmax, 8.660254 + 1, 1e-3);
  EXPECT_NEAR(ymin, 0 + 2, 1e-3);
  EXPECT_NEAR(ymax, 13.660254 + 2, 1e-3);

  common::gTraceBuffer.SlotMapType[2] = 4;
  xmin = 0, xmax = 10, ymin = 0, ymax = 10;
  common::ViewBox(xmin, xmax, ymin, ymax);
  EXPECT_EQ(xmin, 1);
  EXPECT_EQ(xmax, 11);
  EXPECT_EQ(ymin, 2);
  EXPECT_EQ(ymax, 12);
}

// Turns clockwise by the rotation, then adds the origin (100, 200, 50). At 90 degrees (0, 10)
// becomes (10, 0), then (110, 200); at -90 it ends at (90, 200). z only gains 50.
TEST(LocalToGlobal, TurnsClockwiseThenMoves) {
  struct Case {
    double rotation, x, y, ex, ey;
  } cases[] = {{0, 3, 4, 103, 204}, {90, 0, 10, 110, 200}, {-90, 0, 10, 90, 200}, {90, -4, 0, 100, 204}};
  for (const Case& c : cases) {
    double x = c.x, y = c.y, z = 5;
    common::LocalToGlobal(100, 200, 50, c.rotation, x, y, z);
    EXPECT_NEAR(x, c.ex, 1e-5) << c.rotation;
    EXPECT_NEAR(y, c.ey, 1e-5) << c.rotation;
    EXPECT_EQ(z, 55) << c.rotation;
  }
}

struct FrameCase {
  int type;
  std::array<double, 3> end1, end2;
};
class MapCoordFrame : public MapCoord, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(MapCoordFrame, MapGeometryByType) {
  const FrameCase& c = GetParam();
  gProjectParams.ProjRotation = 0;
  gProjectParams.ProjNX = 50;
  gProjectParams.ProjNY = 40;
  auto& m = common::gMapRecordBuffer;
  m.MapType = c.type;
  // A section from P2 (1100, 2100) to P3 (1400, 2500) between 300 and 450.
  m.MapCorners = {{{1100, 2100, 450}, {1100, 2100, 300}, {1400, 2500, 300}}};
  // From the cases: types 4 and 5 give X less 1000 (1100 becomes 100, negated for 5). Types 2 and
  // 3 give Y less 2000 as the second coordinate (negated for 2). Type 6 keeps world values. Each
  // section runs from 300 up to 450, and type 1 spans (0, 0) to (1000, 800) at 450.
  common::SetMapGeometry();
  EXPECT_EQ(common::gMapGeometry.CurMapType, c.type);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(common::gMapGeometry.MapEnd1[k], c.end1[k], 1e-3) << k;
    EXPECT_NEAR(common::gMapGeometry.MapEnd2[k], c.end2[k], 1e-3) << k;
  }
}
INSTANTIATE_TEST_SUITE_P(
    AllTypes, MapCoordFrame,
    ::testing::Values(FrameCase{1, {0, 0, 450}, {1000, 800, 450}},
                      FrameCase{2, {1100, -100, 300}, {1100, -500, 450}},
                      FrameCase{3, {1100, 100, 300}, {1100, 500, 450}},
                      FrameCase{4, {100, 2100, 300}, {400, 2100, 450}},
                      FrameCase{5, {-100, 2100, 300}, {-400, 2100, 450}},
                      FrameCase{6, {1100, 2100, 300}, {1400, 2500, 450}}));

}  // namespace
