// Points of the current map and of its partner sections turned into world coordinates for the
// tie lines, for every map type.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "editing/tielines.h"
#include "editor/phases.h"
#include "tie_fixture.h"

namespace {

struct Case {
  const char* what;
  int type;
  int which;
  float x, y;
  double rotation;
  std::array<double, 3> want;
};

using TieGeometry = tietest::TieTest;

TEST_F(TieGeometry, TieTo3DByMapType) {
  // Project origin (1000, 5000, 100). Current map from (1200, 5300, 400) to (1260, 5380, 100);
  // the partner in front from (2000, 6000, 410) to (2000, 6100, 0), the one behind from
  // (900, 4000, 420) to (900, 4000, 10) (no length in plan).
  const Case cases[] = {
      {"plan", 1, 0, 10, 20, 0, {1010, 5020, 400}},
      {"plan, z of the partner in front", 1, 1, 10, 20, 0, {1010, 5020, 410}},
      {"plan of a rotated project", 1, 0, 10, 20, 90, {1020, 4990, 400}},
      {"type 2", 2, 0, 10, 250, 0, {1200, 4990, 250}},
      {"type 2 behind", 2, -1, 10, 250, 0, {900, 4990, 250}},
      {"type 3", 3, 0, 10, 250, 0, {1200, 5010, 250}},
      {"type 3 in front", 3, 1, -5, 30, 0, {2000, 4995, 30}},
      {"type 4", 4, 0, 10, 250, 0, {1010, 5300, 250}},
      {"type 5", 5, 0, 10, 250, 0, {990, 5300, 250}},
      {"type 5 behind", 5, -1, 10, 250, 0, {990, 4000, 250}},
      {"angled", 6, 0, 50, 250, 0, {1230, 5340, 250}},
      {"angled in front", 6, 1, 25, 7, 0, {2000, 6025, 7}},
      {"angled without length", 6, -1, 25, 7, 0, {900, 4000, 7}},
      {"unknown type", 7, 0, 10, 20, 0, {-1, -2, -3}},
  };
  for (const Case& c : cases) {
    common::gProjectParams.ProjX0 = 1000;
    common::gProjectParams.ProjY0 = 5000;
    common::gProjectParams.ProjZ0 = 100;
    common::gProjectParams.ProjRotation = c.rotation;
    common::gMapGeometry.MapEnd1 = {1200, 5300, 400};
    common::gMapGeometry.MapEnd2 = {1260, 5380, 100};
    common::gMapGeometry.CurMapType = c.type;
    editor::gPartnerGeometry.FrontCorners = {2000, 6000, 410, 2000, 6000, 0, 2000, 6100, 0};
    editor::gPartnerGeometry.BackCorners = {900, 4000, 420, 900, 4000, 10, 900, 4000, 10};
    double wx = -1, wy = -2, wz = -3;
    editing::TieTo3D(c.x, c.y, c.which, wx, wy, wz);
    EXPECT_NEAR(wx, c.want[0], 1e-3) << c.what;
    EXPECT_NEAR(wy, c.want[1], 1e-3) << c.what;
    EXPECT_NEAR(wz, c.want[2], 1e-3) << c.what;
  }
}

}  // namespace
