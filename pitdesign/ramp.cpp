#include "pitdesign/ramp.h"

#include <cmath>

namespace pitdesign {

int WrapIndex(int n, bool closed, int i, int& status) {
  status = 0;
  if (closed) {
    if (n < 2) return n;  // nothing to wrap round
    if (i == 1) return n;
    while (i < 2) i += n - 1;
    while (i > n) i -= n - 1;
    return i;
  }
  if (i < 1) {
    status = -1;
    return 1;
  }
  if (i > n) {
    status = -1;
    return n;
  }
  return i;
}

Point3 GradeCrossing(Point3 a, Point3 b, Point3 ref, float grade) {
  const float g = b.z <= a.z ? -grade : grade;
  float v = 0, w = 0.1f;
  Point3 p;
  float road = 0;
  while (w >= 0.00005f) {
    float e = v;
    for (int i = 0; i <= 20; ++i) {
      e = v + float(i) * w;
      p.x = a.x + e * (b.x - a.x);
      p.y = a.y + e * (b.y - a.y);
      p.z = a.z + e * (b.z - a.z);
      road = ref.z + g * std::sqrt((p.x - ref.x) * (p.x - ref.x) + (p.y - ref.y) * (p.y - ref.y)) / 100.0f;
      if (g > 0 ? p.z > road : road > p.z) break;
    }
    if (std::fabs(road - p.z) < 0.01f) return {p.x, p.y, road};
    v = e - w;
    w /= 10.0f;
  }
  return p;
}

}  // namespace pitdesign
