// A bench source for the offset tests: points 1 .. n, the spare points set as the engine sets
// them, one run at every point.
#pragma once
#include <utility>
#include <vector>

#include "pitdesign/benchtypes.h"

namespace pittest {

inline pitdesign::BenchSource sourceOf(const std::vector<std::pair<float, float>>& pts, bool closed, float run) {
  pitdesign::BenchSource s;
  const int n = int(pts.size());
  s.npt = n;
  s.closed = closed;
  s.x.resize(std::size_t(n) + 2);
  s.y.resize(std::size_t(n) + 2);
  for (int i = 0; i < n; ++i) s.x[std::size_t(i) + 1] = pts[std::size_t(i)].first, s.y[std::size_t(i) + 1] = pts[std::size_t(i)].second;
  s.x[0] = s.x[std::size_t(n)], s.y[0] = s.y[std::size_t(n)];
  s.x[std::size_t(n) + 1] = closed ? s.x[2] : 2 * s.x[std::size_t(n)] - s.x[std::size_t(n) - 1];
  s.y[std::size_t(n) + 1] = closed ? s.y[2] : 2 * s.y[std::size_t(n)] - s.y[std::size_t(n) - 1];
  s.runs.assign(std::size_t(n) + 2, run);
  return s;
}

}  // namespace pittest
