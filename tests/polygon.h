// Whether a point lies inside a polygon, by ray casting over its edges: a check for tests,
// written apart from the program's own inside tests. P is any point type with x and y.
#pragma once
#include <cstddef>
#include <vector>

namespace vt_test {

template <class P>
bool insidePolygon(const std::vector<P>& poly, const P& p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < poly[j].x + (poly[i].x - poly[j].x) * (p.y - poly[j].y) / (poly[i].y - poly[j].y))
      in = !in;
  return in;
}

}  // namespace vt_test
