#include "common/projtoworld.h"

#include <cmath>

namespace common {

void ProjToWorld(double xorig, double yorig, double zorig, float rotation, double& x, double& y, double& z) {
  if (rotation == 0.0f) {
    x += xorig;
    y += yorig;
    z += zorig;
    return;
  }
  // The angle constants are the single-precision values the stored results were made with.
  constexpr double kHalfPi = 1.5707964897155762;
  constexpr double kThreeHalfPi = 4.7123894691467285;
  constexpr double kTwoPi = 6.283185958862305;
  constexpr double kDegPerRad = 57.295780181884766;
  double r = std::sqrt(x * x + y * y);
  double b;
  if (y == 0.0) {
    b = x >= 0.0 ? kHalfPi : kThreeHalfPi;
  } else {
    b = std::atan2(x, y);  // azimuth of the point, clockwise from +Y
    if (b < 0.0) b += kTwoPi;
  }
  double theta = double(rotation) / kDegPerRad + b;
  if (theta > kTwoPi) theta -= kTwoPi;
  if (theta < 0.0) theta += kTwoPi;
  x = r * std::sin(theta) + xorig;
  y = r * std::cos(theta) + yorig;
  z += zorig;
}

}  // namespace common
