// The demo project's block grid: world points of its maps turned into grid coordinates (the map
// as the screen shows it, turned upright), and distances there.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "tilkrun.h"

namespace demogrid {

constexpr double kX0 = 451200, kY0 = 6723400, kRotation = 25;  // the demo project's origin
constexpr double kPi = 3.14159265358979323846;

// A point of the block grid (the plan as the screen shows it, turned upright).
struct P {
  double u, v;
};

// World point to block grid: the demo's origin taken off and its rotation undone.
inline P grid(std::pair<double, double> w) {
  const double r = kRotation * kPi / 180;
  const double dx = w.first - kX0, dy = w.second - kY0;
  return {dx * std::cos(r) - dy * std::sin(r), dx * std::sin(r) + dy * std::cos(r)};
}

inline std::vector<P> gridPoints(const tilkrun::Trace& t) {
  std::vector<P> out;
  for (const auto& w : t.pts) out.push_back(grid(w));
  return out;
}

inline double segDist(P p, P a, P b) {
  const double ux = b.u - a.u, uy = b.v - a.v, l2 = ux * ux + uy * uy;
  const double t = std::clamp(l2 > 0 ? ((p.u - a.u) * ux + (p.v - a.v) * uy) / l2 : 0.0, 0.0, 1.0);
  return std::hypot(p.u - a.u - t * ux, p.v - a.v - t * uy);
}

// Distance from p to the nearest segment of the line.
inline double polyDist(P p, const std::vector<P>& line) {
  double d = 1e30;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) d = std::min(d, segDist(p, line[i], line[i + 1]));
  return d;
}

}  // namespace demogrid
