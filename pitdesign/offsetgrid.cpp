#include "pitdesign/offsetgrid.h"

#include <algorithm>
#include <cmath>

#include "pitdesign/offsettolerances.h"
#include "pitdesign/vertexgeometry.h"

namespace pitdesign::offset {

namespace {

// std::llround (halves away from zero) without the library call: |v| lies far below 2^52 here,
// where v less its integer part is exact.
cInt nearest(double v) {
  const cInt t = cInt(v);
  const double f = v - double(t);
  return t + cInt(f >= 0.5) - cInt(f <= -0.5);
}

}  // namespace

bool makeRaw(const float* x, const float* y, int n, const BenchParameters& p, Raw& r) {
  const auto [x0, x1, y0, y1] = BoxOf(x, y, n);
  const double half = std::max(x1 - x0, y1 - y0) / 2;
  if (!(half > 0) || !std::isfinite(half)) return false;
  r.cx = (x0 + x1) / 2;
  r.cy = (y0 + y1) / 2;
  r.params = p;
  r.scale = std::ldexp(1.0, int(std::floor(std::log2(p.intRange / half))));
  r.tol = 2 * half * p.sliverShare * r.scale;
  r.path.resize(std::size_t(n));
  r.next.assign(std::size_t(n), -1);
  r.first.reset(r.path, std::size_t(n));
  for (int i = 0; i < n; ++i) {
    r.path[std::size_t(i)] =
        IntPoint(nearest((double(x[i + 1]) - r.cx) * r.scale), nearest((double(y[i + 1]) - r.cy) * r.scale));
    if (int k = r.first.insert(i); k != i) {
      // Chain the later raw point behind the last one at that place.
      while (r.next[std::size_t(k)] >= 0) k = r.next[std::size_t(k)];
      r.next[std::size_t(k)] = i;
    }
  }
  return true;
}

}  // namespace pitdesign::offset
