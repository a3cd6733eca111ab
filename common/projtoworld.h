// Project coordinates to world coordinates, shared by DELVOR's plan output and MIRRANE's
// cursor read-out.
#pragma once

namespace common {

// Turns the point (x, y) clockwise by `rotation` degrees about the project origin and moves it
// there; z gets zorig added. With no rotation the origin is only added.
void ProjToWorld(double xorig, double yorig, double zorig, float rotation, double& x, double& y, double& z);

}  // namespace common
