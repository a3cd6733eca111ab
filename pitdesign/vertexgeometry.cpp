#include "pitdesign/vertexgeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "pitdesign/offsetloops.h"
#include "pitdesign/offsetscratch.h"
#include "pitdesign/offsettolerances.h"

namespace pitdesign {

namespace {

inline float rad(float deg) { return deg * kDegToRad; }

inline bool flagged(const std::int8_t* flag, int i) { return flag && flag[i] != 0; }

}  // namespace

namespace {

// The angle of (dx, dy) off the north-south line, in degrees: the same for (-dx, -dy).
float offNorth(float dx, float dy) { return std::fabs(dy) > 0.001f ? std::atan(std::fabs(dx / dy)) * kRadToDeg : 90.0f; }

// The azimuth of a vector other than zero from that angle and the vector's signs.
float azimuthOf(float t, float dx, float dy) {
  if (dx <= 0.0f) return dy > 0.0f ? 360.0f - t : 180.0f + t;
  return dy < 0.0f ? 180.0f - t : t;
}

}  // namespace

float Azimuth(float dx, float dy) {
  if (dx == 0.0f && dy == 0.0f) return 0.0f;
  return azimuthOf(offNorth(dx, dy), dx, dy);
}

float DirectionAngle(float dx, float dy) { return 90.0f - Azimuth(dx, dy); }

void DirectionAngles(float dx, float dy, float& forward, float& backward) {
  if (dx == 0.0f && dy == 0.0f) {
    forward = backward = 90.0f;
    return;
  }
  const float t = offNorth(dx, dy);
  forward = 90.0f - azimuthOf(t, dx, dy);
  backward = 90.0f - azimuthOf(t, -dx, -dy);
}

PointBox BoxOf(const float* x, const float* y, int n) {
  PointBox b{x[1], x[1], y[1], y[1]};
  for (int i = 2; i <= n; ++i) {
    b.x0 = std::min(b.x0, double(x[i]));
    b.x1 = std::max(b.x1, double(x[i]));
    b.y0 = std::min(b.y0, double(y[i]));
    b.y1 = std::max(b.y1, double(y[i]));
  }
  return b;
}

float NearPointTolerance(const float* x, const float* y, int n) {
  if (n < 1) return 0;
  const PointBox b = BoxOf(x, y, n);
  return float(std::min(kDigitizerResolution, kNearShare * std::max(b.x1 - b.x0, b.y1 - b.y0)));
}

void MergeNearPoints(float* x, float* y, int& n, float tol, std::int8_t* roadFlag) {
  if (n < 2 || !(tol > 0)) return;
  const double t2 = double(tol) * tol;
  const auto near = [&](int a, int b) {
    const double dx = double(x[a]) - x[b], dy = double(y[a]) - y[b];
    return dx * dx + dy * dy < t2;
  };
  const auto put = [&](int to, int from) {
    x[to] = x[from];
    y[to] = y[from];
    if (roadFlag) roadFlag[to] = roadFlag[from];
  };
  int k = 1;  // the points kept
  for (int i = 2; i <= n; ++i) {
    if (!near(k, i) || (flagged(roadFlag, k) && flagged(roadFlag, i))) {
      put(++k, i);
      continue;
    }
    // Near the point before: the last point of the line, or a road vertex, takes its place
    // (never the first point's).
    if (k > 1 && !flagged(roadFlag, k) && (i == n || flagged(roadFlag, i))) put(k, i);
    else if (k == 1 && i == n) put(++k, i);  // a line of two points near each other keeps both
  }
  n = k;
}

namespace {

// A line of points 1 .. n with a road flag each (element 0 unused), as densify works on it.
struct FlaggedLine {
  std::vector<float> x{0}, y{0};
  std::vector<std::int8_t> flag{0};
  std::vector<char> inserted{0};  // a point densify put in
  int n() const { return int(x.size()) - 1; }
  void add(float px, float py, std::int8_t f, bool in) {
    x.push_back(px);
    y.push_back(py);
    flag.push_back(f);
    inserted.push_back(in);
  }
  void erase(int i) {
    x.erase(x.begin() + i);
    y.erase(y.begin() + i);
    flag.erase(flag.begin() + i);
    inserted.erase(inserted.begin() + i);
  }
};

// Point c seen from b turns back against the way from a to b: by more than a right angle.
bool turnsBack(const FlaggedLine& l, int a, int b, int c) {
  const double ux = double(l.x[std::size_t(b)]) - l.x[std::size_t(a)], uy = double(l.y[std::size_t(b)]) - l.y[std::size_t(a)];
  const double vx = double(l.x[std::size_t(c)]) - l.x[std::size_t(b)], vy = double(l.y[std::size_t(c)]) - l.y[std::size_t(b)];
  return ux * vx + uy * vy < 0;
}

bool shortStep(const FlaggedLine& l, int a, int b) {
  return std::hypot(double(l.x[std::size_t(a)]) - l.x[std::size_t(b)], double(l.y[std::size_t(a)]) - l.y[std::size_t(b)]) <
         kBackStep;
}

// The first point after b that lies at least kBackStep from it, the last point when none does:
// where the line goes on from b, past any other steps of the digitizer there.
int goesOnTo(const FlaggedLine& l, int b) {
  int c = b + 1;
  while (c < l.n() && shortStep(l, b, c)) ++c;
  return c;
}

// Back-steps taken out: a segment shorter than kBackStep that turns back against the one before
// it (the first of an open line: against where the line goes on from it, which a second short
// step there does not tell) loses its far end, or its near end where the far end ends the line;
// a road vertex stays, and so does a line too short to lose a point.
void dropBackSteps(FlaggedLine& l, bool closed) {
  const int least = closed ? 4 : 2;  // the points a line keeps
  const auto dropOne = [&](int prefer, int other) {
    for (const int i : {prefer, other})
      if (i > 1 && i < l.n() && l.flag[std::size_t(i)] == 0) {
        l.erase(i);
        return true;
      }
    return false;
  };
  for (int i = 2; i <= l.n() && l.n() > least;) {
    // Segment i - 1 -> i against the one before (or, the first of an open line, after) it.
    const bool first = i == 2;
    bool back = false;
    if (first && closed) back = l.n() > 2 && shortStep(l, 1, 2) && turnsBack(l, l.n() - 1, 1, 2);
    else if (first) back = l.n() > 2 && shortStep(l, 1, 2) && turnsBack(l, 1, 2, goesOnTo(l, 2));
    else back = shortStep(l, i - 1, i) && turnsBack(l, i - 2, i - 1, i);
    if (back && (first || i < l.n() ? dropOne(i, i - 1) : dropOne(i - 1, i))) {
      i = std::max(2, i - 1);  // the segment now ending at i - 1 or i is looked at again
      continue;
    }
    ++i;
  }
}

// Points densify put in that rounding to the map's reals puts on or behind the point before
// them, on or past the end of their segment, or where the line meets itself (a fold onto a tip's
// own line, a crossing of two stretches within the reals' spacing) are taken out: they only
// spread the points, and the line between the digitized ones stays as it was.
void dropMisplacedInserts(FlaggedLine& l, bool closed) {
  // Along each segment: a point put in is kept when it lies ahead of the point kept before it
  // and before the segment's end.
  FlaggedLine kept;
  int end = 1;  // the digitized point the segment runs to
  for (int i = 1; i <= l.n(); ++i) {
    const std::size_t k = std::size_t(i);
    if (l.inserted[k]) {
      if (end <= i)
        for (end = i + 1; l.inserted[std::size_t(end)];) ++end;
      const std::size_t e = std::size_t(end), p = std::size_t(kept.n());
      const double dx = double(l.x[e]) - kept.x[p], dy = double(l.y[e]) - kept.y[p];
      const double on = (double(l.x[k]) - kept.x[p]) * dx + (double(l.y[k]) - kept.y[p]) * dy;
      const double before = (double(l.x[e]) - l.x[k]) * dx + (double(l.y[e]) - l.y[k]) * dy;
      if (on <= 0 || before <= 0) continue;
    }
    kept.add(l.x[k], l.y[k], l.flag[k], l.inserted[k]);
  }
  l = std::move(kept);
  for (int rounds = l.n(); rounds > 0; --rounds) {
    const std::vector<std::pair<int, int>> meets = MeetingSegments(l.x, l.y, closed);
    std::vector<char> drop(l.x.size(), 0);
    bool any = false;
    for (const auto& [a, b] : meets) {
      // An inserted end of either segment, the ones they do not share first.
      for (const int i : {a, b + 1, a + 1, b}) {
        if (i >= 1 && i <= l.n() && l.inserted[std::size_t(i)]) {
          drop[std::size_t(i)] = 1;
          any = true;
          break;
        }
      }
    }
    if (!any) return;
    FlaggedLine kept;
    for (int i = 1; i <= l.n(); ++i) {
      const std::size_t k = std::size_t(i);
      if (!drop[k]) kept.add(l.x[k], l.y[k], l.flag[k], l.inserted[k]);
    }
    l = std::move(kept);
  }
}

}  // namespace

int DensifyPolyline(const float* x, const float* y, int n, float interval,
                    const std::int8_t* roadFlag, float* outX, float* outY, int& outN) {
  if (n < 2) {
    // Nothing to fill in: the first point alone (none for an empty line).
    outN = n < 1 ? 0 : 1;
    if (outN == 1) {
      outX[1] = x[1];
      outY[1] = y[1];
    }
    return kPolylineOk;
  }
  const bool closed = n > 2 && x[1] == x[n] && y[1] == y[n];
  FlaggedLine src;
  for (int i = 1; i <= n; ++i) src.add(x[i], y[i], flagged(roadFlag, i) ? 1 : 0, false);
  dropBackSteps(src, closed);
  const float d2 = interval * interval;
  // The points each segment gets (counted in single precision); the total is known before a
  // point is made, so a result that would not fit leaves the output untouched.
  const auto inserts = [&](int i, bool& copy) {
    const float dx = src.x[std::size_t(i) + 1] - src.x[std::size_t(i)];
    const float dy = src.y[std::size_t(i) + 1] - src.y[std::size_t(i)];
    const float l2 = dx * dx + dy * dy;
    copy = true;
    if (src.flag[std::size_t(i)] && src.flag[std::size_t(i) + 1]) return 0;
    if (!(l2 > d2)) {
      copy = l2 > 0.0f;
      return 0;
    }
    return std::max(1, int(std::sqrt(l2) / interval));
  };
  long long count = 1;
  for (int i = 1; i < src.n(); ++i) {
    bool copy = true;
    count += inserts(i, copy) + (copy ? 1 : 0);
    if (count > kMaxPolylinePoints) return kPolylineTooLong;
  }
  // Each point put in worked in double precision and rounded once.
  FlaggedLine dense;
  dense.add(src.x[1], src.y[1], src.flag[1], false);
  for (int i = 1; i < src.n(); ++i) {
    bool copy = true;
    const int k = inserts(i, copy);
    const double ax = src.x[std::size_t(i)], ay = src.y[std::size_t(i)];
    const double dx = double(src.x[std::size_t(i) + 1]) - ax, dy = double(src.y[std::size_t(i) + 1]) - ay;
    for (int j = 1; j <= k; ++j) {
      const double f = double(j) / double(k + 1);
      dense.add(float(ax + f * dx), float(ay + f * dy), 0, true);
    }
    if (copy) dense.add(src.x[std::size_t(i) + 1], src.y[std::size_t(i) + 1], src.flag[std::size_t(i) + 1], false);
  }
  dropMisplacedInserts(dense, closed);
  for (int i = 1; i <= dense.n(); ++i) {
    outX[i] = dense.x[std::size_t(i)];
    outY[i] = dense.y[std::size_t(i)];
  }
  outN = dense.n();
  return kPolylineOk;
}

namespace {

// The thinning's band, in the precision it is measured in.
constexpr float kBand = float(offset::kThinBand);

// Whether point m lies farther than the band from the chord c -> e (of the chord itself: from
// the line through it beside it, from its nearer end beyond it), in single precision. A point
// beyond an end (the tip of a narrow wedge, the line turning back on itself) may lie near the
// chord's line and far from the chord. A chord of no length (back to the first point of a
// closed line) is that point, or a thin closed line would thin to its first point alone.
bool leavesBand(const float* x, const float* y, int c, int e, int m) {
  const float ex = x[e] - x[c], ey = y[e] - y[c];
  const float len = std::sqrt(ex * ex + ey * ey);
  const float mx = x[m] - x[c], my = y[m] - y[c];
  const float along = mx * ex + my * ey;
  float dist = 0;
  if (len == 0.0f || along <= 0.0f)
    dist = std::hypot(mx, my);
  else if (along >= len * len)
    dist = std::hypot(x[m] - x[e], y[m] - y[e]);
  else
    dist = std::fabs((mx * ey - my * ex) / len);
  return dist > kBand;
}

// The directions from an anchor in which a chord passes every point added within the band: a
// point as far from the anchor as the band lies within it of any chord whose direction is within
// asin(band / r) of its own and that reaches past it. Kept as the arc common to those of all
// points, the band narrowed by more than single precision's rounding of the distance, so that a
// chord inside it passes every point by leavesBand too. Directions are told by the tangent of
// their angle off that of the first point the arc is kept for; a point more than a right angle
// off it leaves no arc to keep (the chords then are measured point by point).
class ChordCone {
 public:
  ChordCone(float ax, float ay) : ax_(ax), ay_(ay) {}
  void add(float px, float py) {
    const double dx = double(px) - ax_, dy = double(py) - ay_, r2 = dx * dx + dy * dy;
    far2_ = std::max(far2_, r2);
    const double r = std::sqrt(r2), band = kBand - (1e-6 + 4e-6 * r);
    if (r <= band) return;  // within the band of any chord that reaches past it
    if (!aimed_) aimed_ = true, rx_ = dx, ry_ = dy;
    const double along = rx_ * dx + ry_ * dy;
    if (!(along > 0)) {
      lo_ = kInf, hi_ = -kInf;
      return;
    }
    const double t = (rx_ * dy - ry_ * dx) / along;
    // The tangents of the point's angle plus and less its half-width, tan a = band / sqrt(r² - band²).
    const double k = band / std::sqrt(r2 - band * band);
    const double up = 1 - t * k, down = 1 + t * k;
    hi_ = std::min(hi_, up > 0 ? (t + k) / up : kInf);
    lo_ = std::max(lo_, down > 0 ? (t - k) / down : -kInf);
  }
  // True when the chord to e passes every point added: it reaches past them all, and its
  // direction is inside the arc. False says nothing.
  bool holds(float ex, float ey) const {
    const double dx = double(ex) - ax_, dy = double(ey) - ay_;
    if (!(far2_ < (dx * dx + dy * dy) * (1 - 1e-5))) return false;
    if (!aimed_) return true;
    const double along = rx_ * dx + ry_ * dy;
    if (!(along > 0)) return false;
    const double t = (rx_ * dy - ry_ * dx) / along;
    return lo_ <= t && t <= hi_;
  }

 private:
  static constexpr double kInf = HUGE_VAL;
  double ax_, ay_;
  double far2_ = 0;  // the squared distance of the farthest point
  bool aimed_ = false;
  double rx_ = 0, ry_ = 0;       // the direction angles are told from
  double lo_ = -kInf, hi_ = kInf;  // the arc, as tangents of angles off it
};

// The points the band keeps (ThinPolyline): indices from 1 to n. The cone answers nearly every
// chord at once; where it cannot, the points are measured one by one, from the anchor to the
// first that leaves the band, which is kept and anchors the next chord.
void bandKept(const float* x, const float* y, int n, const std::int8_t* flag, std::vector<int>& kept) {
  kept.assign(1, 1);
  for (int c = 1; c <= n - 2;) {
    ChordCone cone(x[c], y[c]);
    int next = 0;
    for (int j = c + 1; j < n && !next; ++j) {
      if (flagged(flag, j)) {
        next = j;
        break;
      }
      cone.add(x[j], y[j]);
      if (cone.holds(x[j + 1], y[j + 1])) continue;
      for (int m = c + 1; m <= j && !next; ++m)
        if (leavesBand(x, y, c, j + 1, m)) next = m;
    }
    if (!next) break;  // the chord reached the last point
    kept.push_back(next);
    c = next;
  }
  kept.push_back(n);
}

// Twice the signed area of the ring through the points idx of x, y (the last repeating the
// first).
template <class Index>
double ringArea2(const float* x, const float* y, const Index& idx, std::size_t count) {
  double a = 0;
  const double x0 = x[idx(0)], y0 = y[idx(0)];
  for (std::size_t k = 1; k + 1 < count; ++k)
    a += (double(x[idx(k)]) - x0) * (double(y[idx(k + 1)]) - y0) - (double(x[idx(k + 1)]) - x0) * (double(y[idx(k)]) - y0);
  return a;
}

// A closed contour thinned loses what the contour is when the ring kept has no area, turns the
// other way, or crosses or touches itself where the contour does not (a lobe turned over):
// thinner than the band, a sliver's sides come within it of one chord.
bool ringLost(const float* x, const float* y, int n, const std::vector<int>& kept) {
  const double whole = ringArea2(x, y, [](std::size_t k) { return int(k) + 1; }, std::size_t(n));
  if (whole == 0) return false;  // nothing to hold
  const double thin = ringArea2(x, y, [&](std::size_t k) { return kept[k]; }, kept.size());
  if (thin == 0 || (thin < 0) != (whole < 0)) return true;
  std::vector<float> kx{0}, ky{0};
  for (const int i : kept) kx.push_back(x[i]), ky.push_back(y[i]);
  if (IsSimpleLine(kx, ky, true)) return false;
  const std::vector<float> ax(x, x + n + 1), ay(y, y + n + 1);
  return IsSimpleLine(ax, ay, true);
}

}  // namespace

void ThinPolyline(const float* x, const float* y, int n, const std::int8_t* roadFlag,
                  int roadCount, float* outX, float* outY, int& outN) {
  std::vector<int>& kept = OffsetScratch::mine().thinKept;
  if (n < 3) {
    kept.clear();
    for (int i = 1; i <= n; ++i) kept.push_back(i);
  } else {
    bandKept(x, y, n, roadCount > 0 ? roadFlag : nullptr, kept);
  }
  // In order, each point to a place at or before its own: the output may be the input.
  for (std::size_t k = 0; k < kept.size(); ++k) {
    outX[k + 1] = x[kept[k]];
    outY[k + 1] = y[kept[k]];
  }
  outN = int(kept.size());
}

void ThinContour(float* x, float* y, int& n, const std::int8_t* roadFlag, int roadCount) {
  std::vector<int>& kept = OffsetScratch::mine().contourKept;
  if (n < 4 || x[1] != x[n] || y[1] != y[n]) {
    ThinPolyline(x, y, n, roadFlag, roadCount, x, y, n);
    return;
  }
  bandKept(x, y, n, roadCount > 0 ? roadFlag : nullptr, kept);
  if (int(kept.size()) == n || ringLost(x, y, n, kept)) return;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    x[k + 1] = x[kept[k]];
    y[k + 1] = y[kept[k]];
  }
  n = int(kept.size());
}

int VertexOffset(float x0, float y0, float x, float y, float x2, float y2, float run, float extra,
                 VertexOffsetResult& r) {
  return VertexOffset(x, y, DirectionAngle(x - x0, y - y0), DirectionAngle(x - x2, y - y2), run, extra, r);
}

int VertexOffset(float x, float y, float theta1, float theta2, float run, float extra, VertexOffsetResult& r) {
  r.dist = run > 0.0f ? run + extra : run - extra;
  const float d = r.dist;
  r.theta1 = theta1;
  r.q1x = x + d * -std::sin(rad(r.theta1));
  r.q1y = y + d * std::cos(rad(r.theta1));
  r.q2x = x + d * std::sin(rad(theta2));
  r.q2y = y + d * -std::cos(rad(theta2));
  r.phi2 = theta2 + 180.0f;
  if (r.phi2 > 360.0f) r.phi2 -= 360.0f;
  if (r.theta1 == r.phi2) {
    r.convex = true;
    r.turn = 180.0f;
    return 1;
  }
  float t = 180.0f - r.theta1 + r.phi2;
  while (t >= 360.0f) t -= 360.0f;
  while (t <= -360.0f) t += 360.0f;
  r.turn = t;
  r.convex = (std::fabs(t) <= 180.0f && d > 0.0f) || (std::fabs(t) > 180.0f && d <= 0.0f);
  return 0;
}

void MitrePoint(float px, float py, const VertexOffsetResult& r, float& mx, float& my) {
  const float cx = (r.q1x + r.q2x) / 2.0f;
  const float cy = (r.q1y + r.q2y) / 2.0f;
  const float l = std::hypot(cx - px, cy - py);
  const float g = std::hypot(cx - r.q2x, cy - r.q2y);
  const float half = r.dist > 0.0f ? rad(std::fabs(360.0f - r.turn)) / 2.0f
                                   : rad(std::fabs(r.turn)) / 2.0f;
  const float tn = std::tan(half);
  if (l > 0.00001f) {
    const float f = (g / tn + l) / l;
    mx = px + (cx - px) * f;
    my = py + (cy - py) * f;
  } else {
    mx = px;
    my = py;
  }
}

int CornerArc(float px, float py, const VertexOffsetResult& r, int smallestStep,
              CornerArcSlots& arc) {
  arc.x[0] = r.q1x;
  arc.y[0] = r.q1y;
  arc.x[128] = r.q2x;
  arc.y[128] = r.q2y;
  const float radius = std::fabs(r.dist);
  // Without a radius every slot would be P and no chord could ever pass the test: the arc is
  // its two ends.
  if (radius == 0.0f) return 128;
  if (smallestStep < 2) smallestStep = 2;
  int s = 128;
  for (;;) {
    const int m = s / 2;
    for (int i = m; i <= 128 - m; i += s) {
      const float cx = (arc.x[i - m] + arc.x[i + m]) / 2.0f - px;
      const float cy = (arc.y[i - m] + arc.y[i + m]) / 2.0f - py;
      const float v = std::hypot(cx, cy);
      if (i == m && v / radius > 0.995f) return s;
      if (v > 0.00001f) {
        arc.x[i] = px + cx * radius / v;
        arc.y[i] = py + cy * radius / v;
      } else {
        arc.x[i] = px;
        arc.y[i] = py;
      }
    }
    if (s <= smallestStep) return s;
    s = m;
  }
}

float EndOffset(float ax, float ay, float bx, float by, float d, EndMode mode, float& ox,
                float& oy) {
  if (mode == EndMode::Last) {
    const float th = DirectionAngle(bx - ax, by - ay);
    ox = bx + d * -std::sin(rad(th));
    oy = by + d * std::cos(rad(th));
    return th;
  }
  const float th = DirectionAngle(ax - bx, ay - by);
  ox = ax + d * std::sin(rad(th));
  oy = ay + d * -std::cos(rad(th));
  return th;
}

bool ClipSelfCrossing(float* x, float* y, int& n, ClipMode) {
  if (n <= 3) return false;
  const float ax = x[n - 1], ay = y[n - 1];
  const float ux = x[n] - ax, uy = y[n] - ay;
  const int lo = n - 5 > 2 ? n - 5 : 2;
  const int hi = n - 3 > lo ? n - 3 : lo;
  for (int i = lo; i <= hi; ++i) {
    const float bx = x[i], by = y[i];
    const float wx = x[i + 1] - bx, wy = y[i + 1] - by;
    const float den = uy * wx - ux * wy;
    if (den == 0.0f) continue;
    const float s = (wx * (by - ay) - wy * (bx - ax)) / den;
    const float t = ((by - ay) * ux - (bx - ax) * uy) / den;
    if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f) continue;
    const float cx = ax + s * ux;  // s lies in 0..1 here: clamping changes nothing
    const float cy = ay + s * uy;
    if (t == 0.0f) {
      x[i + 1] = x[i];
      y[i + 1] = y[i];
    } else if (t < 1.0f) {
      x[i + 1] = cx;
      y[i + 1] = cy;
    }
    for (int k = i + 2; k <= n - 1; ++k) {
      x[k] = cx;
      y[k] = cy;
    }
    return true;
  }
  return false;
}

}  // namespace pitdesign
