#include "pitdesign/offsetraw.h"

#include <algorithm>
#include <cmath>

#include "pitdesign/offsetloops.h"
#include "pitdesign/offsetscratch.h"
#include "pitdesign/offsettolerances.h"
#include "pitdesign/vertexgeometry.h"

namespace pitdesign::offset {

Frame frameOf(const float* x, const float* y, int n) {
  float x0 = x[1], x1 = x[1], y0 = y[1], y1 = y[1];
  for (int i = 2; i <= n; ++i) {
    x0 = std::min(x0, x[i]);
    x1 = std::max(x1, x[i]);
    y0 = std::min(y0, y[i]);
    y1 = std::max(y1, y[i]);
  }
  const double size = std::max(double(x1) - x0, double(y1) - y0);
  const double far = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
  if (!(size > 0) || far <= 64 * size) return {};
  const double step = std::ldexp(1.0, int(std::ceil(std::log2(size))));
  return {float(std::round((double(x0) + x1) / 2 / step) * step), float(std::round((double(y0) + y1) / 2 / step) * step)};
}

namespace {

// The offset lines of a concave corner part instead of meeting behind its offset points: a turn
// within the rounding of straight, whose convex flag may say either.
bool linesPart(float x0, float y0, float px, float py, float x2, float y2, const VertexOffsetResult& r, float mx,
               float my) {
  if (!std::isfinite(mx) || !std::isfinite(my)) return false;  // a turn right back
  const double m1x = double(mx) - r.q1x, m1y = double(my) - r.q1y, m2x = double(mx) - r.q2x, m2y = double(my) - r.q2y;
  return m1x * (double(px) - x0) + m1y * (double(py) - y0) > 0 || m2x * (double(x2) - px) + m2y * (double(y2) - py) < 0;
}

// The length of (dx, dy). Differences of map coordinates are far from overflowing when squared:
// libm's hypot guards against that at several times the cost.
double length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The corner arc of a convex corner runs on along the contour: its second offset point lies
// ahead of its first.
bool arcRunsOn(float x0, float y0, float px, float py, float x2, float y2, const VertexOffsetResult& r) {
  const double ax = double(px) - x0, ay = double(py) - y0, bx = double(x2) - px, by = double(y2) - py;
  const double la = length(ax, ay), lb = length(bx, by);
  if (la == 0 || lb == 0) return true;
  const double tx = ax / la + bx / lb, ty = ay / la + by / lb;
  return (double(r.q2x) - r.q1x) * tx + (double(r.q2y) - r.q1y) * ty >= 0;
}

// The mitre point of a concave corner stands for it where the corner's kite (its vertex, its two
// offset points and the mitre point) lies within the strips both its segments sweep: a turn of
// at most a right angle, and segments longer than the run across it. Elsewhere (a short
// segment, a sharp turn) the corner is joined through its vertex, and the cleaning finds where
// the offset segments cross.
bool mitreHolds(float x0, float y0, float px, float py, float x2, float y2, float run, float mx, float my,
                double rightAngleSlack) {
  if (!std::isfinite(mx) || !std::isfinite(my)) return false;
  const double ax = double(px) - x0, ay = double(py) - y0, bx = double(x2) - px, by = double(y2) - py;
  const double la = length(ax, ay), lb = length(bx, by);
  if (la == 0 || lb == 0) return false;
  const double cosTurn = (ax * bx + ay * by) / (la * lb), sinTurn = std::fabs(ax * by - ay * bx) / (la * lb);
  return cosTurn >= -rightAngleSlack && std::fabs(run) * sinTurn <= std::min(la, lb);
}

// The source contour about the frame's origin, in this thread's storage (offsetscratch.h).
const Contour& contourAbout(const BenchSource& s, int n, Frame f, int side) {
  Contour& c = OffsetScratch::mine().contour;
  const int npt = s.npt;
  c.x.resize(std::size_t(npt) + 2);
  c.y.resize(std::size_t(npt) + 2);
  for (int i = 0; i <= npt + 1; ++i) {
    c.x[std::size_t(i)] = s.x[std::size_t(i)] - f.cx;
    c.y[std::size_t(i)] = s.y[std::size_t(i)] - f.cy;
  }
  c.runs.resize(std::size_t(npt) + 2);
  for (int i = 0; i <= npt + 1; ++i) c.runs[std::size_t(i)] = float(side) * s.runs[std::size_t(i)];
  c.ahead.resize(std::size_t(n) + 1);
  c.back.resize(std::size_t(n) + 1);
  for (int i = 1; i < n; ++i)
    DirectionAngles(c.X(i + 1) - c.X(i), c.Y(i + 1) - c.Y(i), c.ahead[std::size_t(i)], c.back[std::size_t(i)]);
  return c;
}

// Road |code|'s points in place of vertex v, in order or reversed; the rest of the road (also
// across the closing point) is marked consumed.
void addRoad(const BenchSource& s, Frame f, int v, int code, std::vector<std::int8_t>& consumed, RawLine& w) {
  const int npt = s.npt;
  const std::size_t k = std::size_t(code < 0 ? -code : code);
  const auto& road = s.roadPoints[k];
  for (std::size_t i = 0; i < road.size(); ++i) {
    const auto& [rx, ry] = road[code > 0 ? i : road.size() - 1 - i];
    w.add(rx - f.cx, ry - f.cy, int(k));
  }
  for (int u = v + 1; u <= npt && consumed[std::size_t(u)] == code; ++u) consumed[std::size_t(u)] = 4;
  for (int u = npt; u >= v + 1 && consumed[std::size_t(u)] == code; --u) consumed[std::size_t(u)] = 4;
}

// A corner given by its mitre point: where it went in the raw line, and how to join it through
// its vertex instead.
struct MitreCorner {
  int index = 0;
  VertexOffsetResult r;
  float mx = 0, my = 0, px = 0, py = 0;
};

enum class Corner { None, Mitre, Other };

// The pieces of the corner at vertex v: none for a straight vertex; the mitre point of a turn
// within the rounding of straight whose offset points come one behind the other; the corner arc
// of a convex corner (arc id); the mitre point of a concave corner whose kite it stands for (in
// `mitre`); else the corner joined through its vertex, its mitre point noted.
Corner addCorner(const Contour& c, const BenchParameters& p, int v, int id, CornerArcSlots& arc, MitreCorner& mitre,
                 RawLine& w) {
  VertexOffsetResult r;
  if (VertexOffset(c.X(v), c.Y(v), c.ahead[std::size_t(v - 1)], c.back[std::size_t(v)], c.run(v), 0.0f, r) == 1)
    return Corner::None;
  const float x0 = c.X(v - 1), y0 = c.Y(v - 1), px = c.X(v), py = c.Y(v), x2 = c.X(v + 1), y2 = c.Y(v + 1);
  // A turn within the rounding of straight can be flagged convex while its offset points come
  // one behind the other: there the offset lines meet, at the mitre point.
  float mx = 0, my = 0;
  if (r.convex && !arcRunsOn(x0, y0, px, py, x2, y2, r)) {
    MitrePoint(px, py, r, mx, my);
    if (std::isfinite(mx) && std::isfinite(my)) {
      w.add(mx, my);
      return Corner::Other;
    }
  }
  if (r.convex) {
    const int step = CornerArc(px, py, r, 2, arc);
    for (int i = 0; i <= 128; i += step) w.addOnArc(arc.x[std::size_t(i)], arc.y[std::size_t(i)], id, px, py);
    return Corner::Other;
  }
  MitrePoint(px, py, r, mx, my);
  if (mitreHolds(x0, y0, px, py, x2, y2, r.dist, mx, my, p.rightAngleSlack) && !linesPart(x0, y0, px, py, x2, y2, r, mx, my)) {
    mitre = {w.n() + 1, r, mx, my, px, py};
    w.add(mx, my);
    return Corner::Mitre;
  }
  // Joined through the vertex: where the offset segments on either side cross at the mitre
  // point, the cleaning takes that point as it is.
  w.add(r.q1x, r.q1y);
  if (!linesPart(x0, y0, px, py, x2, y2, r, mx, my)) w.addJoined(px, py, mx, my);
  w.add(r.q2x, r.q2y);
  return Corner::Other;
}

// The raw line with the corner given by its mitre point joined through its vertex instead.
void joinThroughVertex(RawLine& w, const MitreCorner& m) {
  RawLine joined;
  for (int i = 1; i <= w.n(); ++i) {
    if (i != m.index) {
      joined.addFrom(w, i);
      continue;
    }
    joined.add(m.r.q1x, m.r.q1y);
    joined.addJoined(m.px, m.py, m.mx, m.my);
    joined.add(m.r.q2x, m.r.q2y);
  }
  w = std::move(joined);
}

}  // namespace

BenchSource withoutShallowConcaves(const BenchSource& s, const BenchParameters& p) {
  const int npt = s.npt;
  if (npt < (s.closed ? 5 : 3)) return s;
  const bool roads = !s.roadCode.empty();
  const auto deletable = [&](int a, int v, int b) {
    if (roads && s.roadCode[std::size_t(v)] != 0) return false;
    const double ax = s.x[std::size_t(a)], ay = s.y[std::size_t(a)], vx = s.x[std::size_t(v)], vy = s.y[std::size_t(v)];
    const double bx = s.x[std::size_t(b)], by = s.y[std::size_t(b)];
    const double run = std::min({s.runs[std::size_t(a)], s.runs[std::size_t(v)], s.runs[std::size_t(b)]},
                                [](float p, float q) { return std::fabs(p) < std::fabs(q); });
    // Concave on the offset side: the contour turns towards it (left for a run to the left).
    const double turn = (vx - ax) * (by - vy) - (vy - ay) * (bx - vx);
    if (!(run > 0 ? turn > 0 : run < 0 && turn < 0)) return false;
    const double D = std::fabs(run), cx = bx - ax, cy = by - ay, chord = std::sqrt(cx * cx + cy * cy);
    if (chord == 0) return false;
    const double depth = std::fabs((vx - ax) * cy - (vy - ay) * cx) / chord;
    const double past = chord < 2 * D ? std::sqrt(D * D + chord * chord / 4) - D : depth;
    return std::min(depth, past) <= p.shallowShare * D;
  };
  // The vertices kept, 1 .. npt. Of two neighbours at most one goes, so that each is judged by
  // neighbours that stay and the offset moves by the share once, not again and again.
  // An open line's end offsets go square to its first and last segments: their inner ends stay.
  const int from = s.closed ? 2 : 3, to = s.closed ? npt - 1 : npt - 2;
  std::vector<int> kept{1};
  for (int v = 2; v < npt; ++v) {
    if (v >= from && v <= to && kept.back() == v - 1 && deletable(v - 1, v, v + 1)) continue;
    kept.push_back(v);
  }
  kept.push_back(npt);
  if (int(kept.size()) < (s.closed ? 4 : 2)) return s;
  if (int(kept.size()) == npt) return s;
  BenchSource out = s;
  const int m = int(kept.size());
  out.npt = m;
  out.x.assign(std::size_t(m) + 2, 0);
  out.y.assign(std::size_t(m) + 2, 0);
  out.runs.assign(std::size_t(m) + 2, 0);
  if (roads) out.roadCode.assign(std::size_t(m) + 2, 0);
  for (int i = 1; i <= m; ++i) {
    const std::size_t k = std::size_t(kept[std::size_t(i - 1)]);
    out.x[std::size_t(i)] = s.x[k];
    out.y[std::size_t(i)] = s.y[k];
    out.runs[std::size_t(i)] = s.runs[k];
    if (roads) out.roadCode[std::size_t(i)] = s.roadCode[k];
  }
  // The spare points as the engine sets them: 0 the last point, m + 1 point 2 of a closed contour
  // or the last segment of an open one continued.
  const auto spare = [&](std::size_t to, std::size_t from) {
    out.x[to] = out.x[from];
    out.y[to] = out.y[from];
    out.runs[to] = out.runs[from];
    if (roads) out.roadCode[to] = out.roadCode[from];
  };
  spare(0, std::size_t(m));
  if (s.closed) {
    spare(std::size_t(m) + 1, 2);
  } else {
    out.x[std::size_t(m) + 1] = 2 * out.x[std::size_t(m)] - out.x[std::size_t(m) - 1];
    out.y[std::size_t(m) + 1] = 2 * out.y[std::size_t(m)] - out.y[std::size_t(m) - 1];
    out.runs[std::size_t(m) + 1] = s.runs[std::size_t(npt) + 1];
  }
  // A chord that cuts across another stretch of the contour (in a narrow place, past a spiral's
  // next turn) would make it meet itself, and a sliver of a closed contour could come out turned
  // the other way: then, and for a contour that meets itself already, the source stays as it is.
  const auto simple = [](const BenchSource& c) {
    return IsSimpleLine(std::vector<float>(c.x.begin(), c.x.begin() + c.npt + 1),
                        std::vector<float>(c.y.begin(), c.y.begin() + c.npt + 1), c.closed);
  };
  const auto area = [](const BenchSource& c) {
    double a = 0;
    for (int i = 1; i < c.npt; ++i)
      a += (double(c.x[std::size_t(i)]) - c.x[1]) * (double(c.y[std::size_t(i) + 1]) - c.y[1]) -
           (double(c.x[std::size_t(i) + 1]) - c.x[1]) * (double(c.y[std::size_t(i)]) - c.y[1]);
    return a;
  };
  if (s.closed && !(area(out) * area(s) > 0)) return s;
  return simple(out) && simple(s) ? out : s;
}

// The raw offset of the source contour (with its spare points) on one side: side 1 the run's
// own, -1 the other (the far side of the buffer round an open contour, without roads). Every
// piece the contour's vertices give: offset points, corner arcs on the convex side, concave
// corners joined through their vertex (their mitre points noted); a road's points in place of
// its vertices. Arcs are numbered by their vertex, from arcBase on.
void rawOffset(const BenchSource& s, const BenchParameters& p, int n, Frame f, int side, const std::int8_t* code,
               RawLine& w, int arcBase) {
  const int npt = s.npt;
  w.reserve(std::size_t(w.n()) + 3 * std::size_t(npt) + 64);
  const Contour& c = contourAbout(s, n, f, side);
  float ox = 0, oy = 0;
  if (!s.closed) {
    EndOffset(c.X(1), c.Y(1), c.X(2), c.Y(2), c.run(1), EndMode::First, ox, oy);
    w.add(ox, oy);
  }
  std::vector<std::int8_t> consumed;
  if (code) consumed.assign(code, code + npt + 2);
  CornerArcSlots arc;
  // Corners given by their mitre point, the first of them, and the pieces of any other kind.
  MitreCorner firstMitre, mitre;
  int mitres = 0, others = 0;
  for (int v = 2; v <= n - 1; ++v) {
    const int k = code ? consumed[std::size_t(v)] : 0;
    if (k == 4) continue;
    if (k != 0) {
      addRoad(s, f, v, k, consumed, w);
      ++others;
      continue;
    }
    switch (addCorner(c, p, v, arcBase + v, arc, mitre, w)) {
      case Corner::None: break;
      case Corner::Mitre:
        if (mitres++ == 0) firstMitre = mitre;
        break;
      case Corner::Other: ++others; break;
    }
  }
  // Kites all round a closed contour can overlap one another where the bench has no room left
  // (a square shrunk past its centre), and then their mitre points would wind round a bench that
  // is not there: one corner is joined through its vertex.
  if (s.closed && others == 0 && mitres > 0) joinThroughVertex(w, firstMitre);
  if (!s.closed) {
    EndOffset(c.X(npt - 1), c.Y(npt - 1), c.X(npt), c.Y(npt), c.run(npt), EndMode::Last, ox, oy);
    w.add(ox, oy);
  }
}

// The round end of the buffer about an open contour's end point P: half a circle from a (an end
// offset) to the point opposite it, round the side the end's direction angle points to.
void capRound(RawLine& w, float px, float py, float ax, float ay, float directionAngle, int id, int steps) {
  const double rx = double(ax) - px, ry = double(ay) - py, radius = std::hypot(rx, ry);
  const double ux = std::cos(directionAngle * kDegToRad), uy = std::sin(directionAngle * kDegToRad);
  for (int k = 1; k < steps; ++k) {
    const double phi = M_PI * k / steps;
    w.addOnArc(float(px + std::cos(phi) * rx + std::sin(phi) * radius * ux),
               float(py + std::cos(phi) * ry + std::sin(phi) * radius * uy), id, px, py);
  }
}

// The road whose section of the raw offset crosses the rest of it, 0 when none does: a segment
// between two points of road k crossing one between two points of no road (a closed contour's
// raw offset closes from its last point to its first).
int roadAcrossBench(const RawLine& w, bool closed) {
  const auto cross = [](double ox, double oy, double ax, double ay, double bx, double by) {
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
  };
  const int n = w.n(), segments = closed ? n : n - 1;
  const auto end = [&](int i) { return std::size_t(i == n ? 1 : i + 1); };
  for (int a = 1; a <= segments; ++a) {
    const int k = w.road[std::size_t(a)];
    if (k == 0 || w.road[end(a)] != k) continue;
    const double ax = w.x[std::size_t(a)], ay = w.y[std::size_t(a)], bx = w.x[end(a)], by = w.y[end(a)];
    for (int b = 1; b <= segments; ++b) {
      if (w.road[std::size_t(b)] != 0 || w.road[end(b)] != 0) continue;
      const double cx = w.x[std::size_t(b)], cy = w.y[std::size_t(b)], dx = w.x[end(b)], dy = w.y[end(b)];
      if (std::max(cx, dx) < std::min(ax, bx) || std::max(ax, bx) < std::min(cx, dx) ||
          std::max(cy, dy) < std::min(ay, by) || std::max(ay, by) < std::min(cy, dy))
        continue;
      const double d1 = cross(cx, cy, dx, dy, ax, ay), d2 = cross(cx, cy, dx, dy, bx, by);
      const double d3 = cross(ax, ay, bx, by, cx, cy), d4 = cross(ax, ay, bx, by, dx, dy);
      if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return k;
    }
  }
  return 0;
}

}  // namespace pitdesign::offset
