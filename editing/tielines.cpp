/*
 * Converts a point picked on a map into world coordinates for a tie line end, taking the fixed
 * coordinate and the section direction from the first corner of the chosen map.
 */
#include "editing/tielines.h"

#include <array>
#include <cmath>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "editor/phases.h"

namespace editing {

void TieTo3D(float X, float Y, int which, double& WX, double& WY, double& WZ) {
  const common::MapGeometry& g = common::gMapGeometry;
  std::array<double, 3> first = g.MapEnd1, end = g.MapEnd2;
  // The partner's corner array holds three values per corner, so c[0..2] is its first corner and
  // c[6..8] its end corner.
  if (which != 0) {
    const std::array<double, 9>& c =
        which > 0 ? editor::gPartnerGeometry.FrontCorners : editor::gPartnerGeometry.BackCorners;
    first = {c[0], c[1], c[2]};
    end = {c[6], c[7], c[8]};
  }
  const int type = g.CurMapType;
  switch (type) {
    case 1: {
      const common::ProjectParams& p = common::gProjectParams;
      double x = X, y = Y, z = 0;
      common::LocalToGlobal(p.ProjX0, p.ProjY0, p.ProjZ0, p.ProjRotation, x, y, z);
      WX = x;
      WY = y;
      // The picked point has no height on this map type, so the height is the first corner's.
      WZ = first[2];
      break;
    }
    case 2:
    case 3:
      WX = first[0];
      WY = common::XGLOBAL(type == 2 ? -X : X, type);
      WZ = Y;
      break;
    case 4:
    case 5:
      WX = common::XGLOBAL(type == 5 ? -X : X, type);
      WY = first[1];
      WZ = Y;
      break;
    // X is a distance along the section's horizontal direction, e.g. corners (0,0) and (3,4) give
    // the unit vector (0.6,0.8), and X = 10 gives world (6,8); with equal corners every X maps to
    // the first corner.
    case 6: {
      const float dx = float(end[0] - first[0]), dy = float(end[1] - first[1]);
      const float len = std::sqrt(dx * dx + dy * dy);
      const float ux = len == 0 ? 0.0f : dx / len, uy = len == 0 ? 0.0f : dy / len;
      WX = first[0] + double(X * ux);
      WY = first[1] + double(X * uy);
      WZ = Y;
      break;
    }
    default:
      break;
  }
}

}  // namespace editing
