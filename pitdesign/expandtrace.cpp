#include "pitdesign/expandtrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/numtext.h"
#include "common/tracefile.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/benchoffset.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/offsetclean.h"
#include "pitdesign/offsetloops.h"
#include "pitdesign/offsettolerances.h"
#include "pitdesign/ramp.h"
#include "pitdesign/sloperun.h"
#include "pitdesign/topogrid.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

common::TraceBuffer& tb() { return common::gTraceBuffer; }

// Per-vertex road markers: RoadFlag keeps road ends from thinning and road segments from
// densifying; RoadCode says how the vertex is emitted (0 offset, k / -k road k's records in
// order / reversed, 4 consumed by a road already emitted).
std::array<std::int8_t, kMaxPolylinePoints + 2> gRoadFlag{};
std::array<std::int8_t, kMaxPolylinePoints + 2> gRoadCode{};

constexpr const char* kWarningTitle = "TILK: EXPAND Warning";

bool segmentIs(const float* x, const float* y, int i, int k) {
  const auto& q = gExpandRequest;
  const std::size_t r = std::size_t(k);
  return x[i] == q.RoadX1[r] && y[i] == q.RoadY1[r] && x[i + 1] == q.RoadX2[r] && y[i + 1] == q.RoadY2[r];
}

// The benches built when the expansion stops, and whether their ramp lines are kept.
std::string builtLine(int built, int asked, bool rampLinesKept) {
  return std::to_string(built) + " of " + std::to_string(asked) + " benches built" +
         (rampLinesKept ? ", with their ramp lines." : ".");
}

void stopBox(const std::string& why, int built, int asked, bool rampLinesKept = false) {
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, why + "\r" + builtLine(built, asked, rampLinesKept),
                  "TILK Warning");
}

void warningBox(const std::string& text) {
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text, kWarningTitle);
}

void errorBox(std::string_view message) {
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, message, kExpandErrorTitle);
}

// The elevation in a trace name, when the name is a number.
bool nameValue(const rt::Text<16>& name, float& value) {
  float v = 0;
  if (!common::TextToReal(name.view(), v) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The value written by the format rfmt chooses for it, left-justified in 16 characters.
rt::Text<16> elevationName(float value) {
  std::string s = rt::format(common::rfmt(value).trimmed(), {value});
  std::size_t i = s.find_first_not_of(' ');
  return rt::Text<16>(i == std::string::npos ? std::string_view() : std::string_view(s).substr(i));
}

// The selector is one the engine knows: a fixed angle strictly between 0 and 90 (any positive
// value with the horizontal offset), slope template 1 to 5, or the dump design surface.
const char* selectorFault(float sel, int doOffset) {
  if (sel > 0.0f) return doOffset == 1 || sel < 90.0f ? nullptr
                              : " Slope angle must lie between 0 and 90 degrees.  Expansion Aborted";
  if (sel == 0.0f) return " Slope angle must lie between 0 and 90 degrees.  Expansion Aborted";
  if (sel >= -6.0f && sel == std::trunc(sel)) return nullptr;
  return " Unknown slope selector.  Expansion Aborted";
}

void stoppedWarning(int bench, int built, int asked) {
  stopBox("EXPAND stopped at bench " + std::to_string(bench) + ": the contour would pass 20,000 points.", built,
          asked);
}

// A contour of a bench: the one built from, or a part of the one built. Points 1 .. n.
struct Contour {
  rt::Text<16> name;
  std::vector<float> x{0}, y{0};
  int n() const { return int(x.size()) - 1; }
};

Contour fromRecord() {
  const auto& t = tb();
  Contour c;
  c.name = t.TraceName;
  c.x.assign(t.TraceX.begin(), t.TraceX.begin() + t.TraceNpt + 1);
  c.y.assign(t.TraceY.begin(), t.TraceY.begin() + t.TraceNpt + 1);
  return c;
}

void toRecord(const Contour& c) {
  auto& t = tb();
  t.TraceName = c.name;
  t.TraceNpt = c.n();
  std::copy(c.x.begin(), c.x.end(), t.TraceX.begin());
  std::copy(c.y.begin(), c.y.end(), t.TraceY.begin());
}

// The origin the bench geometry of a contour is worked about. Single precision keeps about
// seven digits: a contour far from the map's origin against its own size (world coordinates of
// a large project) is worked about a round point near its centre, so that its offsets keep
// their detail. A step that is a power of two at least the contour's size keeps the shift
// exact both ways.
struct Frame {
  float cx = 0, cy = 0;
};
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

// A raw offset being built: its points (about the frame's origin), the road each comes from (0
// for none), the corner arc it lies on (0 for none) with that arc's centre, and for the vertex
// of a corner joined through it that corner's mitre point. Points 1 .. n.
struct RawLine {
  std::vector<float> x{0}, y{0};
  std::vector<std::int8_t> road{0};
  std::vector<int> arc{0};
  std::vector<float> arcX{0}, arcY{0};
  std::vector<unsigned char> joined{0};
  std::vector<float> mitreX{0}, mitreY{0};
  int n() const { return int(x.size()) - 1; }
  // No points; the storage stays for the next bench.
  void clear() {
    for (auto* v : {&x, &y, &arcX, &arcY, &mitreX, &mitreY}) v->resize(1);
    road.resize(1);
    arc.resize(1);
    joined.resize(1);
  }
  void reserve(std::size_t count) {
    for (auto* v : {&x, &y, &arcX, &arcY, &mitreX, &mitreY}) v->reserve(count);
    road.reserve(count);
    arc.reserve(count);
    joined.reserve(count);
  }
  void add(float px, float py, int fromRoad = 0) {
    x.push_back(px);
    y.push_back(py);
    road.push_back(std::int8_t(fromRoad));
    arc.push_back(0);
    arcX.push_back(0);
    arcY.push_back(0);
    joined.push_back(0);
    mitreX.push_back(0);
    mitreY.push_back(0);
  }
  void addOnArc(float px, float py, int id, float cx, float cy) {
    add(px, py);
    arc.back() = id;
    arcX.back() = cx;
    arcY.back() = cy;
  }
  void addJoined(float px, float py, float mx, float my) {
    add(px, py);
    joined.back() = 1;
    mitreX.back() = mx;
    mitreY.back() = my;
  }
  // Appends point i of another raw line with what it is.
  void addFrom(const RawLine& o, int i) {
    const std::size_t k = std::size_t(i);
    add(o.x[k], o.y[k], o.road[k]);
    arc.back() = o.arc[k];
    arcX.back() = o.arcX[k];
    arcY.back() = o.arcY[k];
    joined.back() = o.joined[k];
    mitreX.back() = o.mitreX[k];
    mitreY.back() = o.mitreY[k];
  }
  RawPieces pieces() const {
    return {arc.data(), arcX.data(), arcY.data(), joined.data(), mitreX.data(), mitreY.data()};
  }
};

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
bool mitreHolds(float x0, float y0, float px, float py, float x2, float y2, float run, float mx, float my) {
  if (!std::isfinite(mx) || !std::isfinite(my)) return false;
  const double ax = double(px) - x0, ay = double(py) - y0, bx = double(x2) - px, by = double(y2) - py;
  const double la = length(ax, ay), lb = length(bx, by);
  if (la == 0 || lb == 0) return false;
  const double cosTurn = (ax * bx + ay * by) / (la * lb), sinTurn = std::fabs(ax * by - ay * bx) / (la * lb);
  return cosTurn >= -offset::kRightAngleSlack && std::fabs(run) * sinTurn <= std::min(la, lb);
}

// The raw offset of the source contour (trace record, with its spare points prepared) on one
// side: side 1 the run's own, -1 the other (the far side of the buffer round an open contour,
// without roads). Every piece the contour's vertices give: offset points, corner arcs on the
// convex side, concave corners joined through their vertex (their mitre points noted); a road's
// records in place of its vertices. Arcs are numbered by their vertex, from
// arcBase on.
void rawOffset(const ExpandOptions& opt, bool closed, int n, Frame f, int side, const std::int8_t* code, RawLine& w,
               int arcBase = 0) {
  const auto& t = tb();
  const int npt = t.TraceNpt;
  w.reserve(std::size_t(w.n()) + 3 * std::size_t(npt) + 64);
  // The contour about the frame's origin, the run at each point and the direction angles of
  // each segment, from point s to s + 1 and back; the storage stays for the next bench.
  static thread_local std::vector<float> x, y, runs, ahead, back;
  x.resize(std::size_t(npt) + 2);
  y.resize(std::size_t(npt) + 2);
  for (int i = 0; i <= npt + 1; ++i) {
    x[std::size_t(i)] = t.TraceX[std::size_t(i)] - f.cx;
    y[std::size_t(i)] = t.TraceY[std::size_t(i)] - f.cy;
  }
  // The run at each point; a fixed angle or the horizontal offset gives one run for all.
  runs.resize(std::size_t(npt) + 2);
  const bool fixed = gExpandRequest.ReqSlope > 0.0f;
  for (int i = 0; i <= npt + 1; ++i)
    runs[std::size_t(i)] = i > 0 && fixed ? runs[0]
                                          : float(side) * SlopeRun(t.TraceX[std::size_t(i)], t.TraceY[std::size_t(i)],
                                                                   opt.DoOffset, opt.OffsetDistance);
  const auto run = [&](int i) { return runs[std::size_t(i)]; };
  const auto X = [&](int i) { return x[std::size_t(i)]; };
  const auto Y = [&](int i) { return y[std::size_t(i)]; };
  ahead.resize(std::size_t(n) + 1);
  back.resize(std::size_t(n) + 1);
  for (int s = 1; s < n; ++s)
    DirectionAngles(X(s + 1) - X(s), Y(s + 1) - Y(s), ahead[std::size_t(s)], back[std::size_t(s)]);
  if (!closed) {
    float ox = 0, oy = 0;
    EndOffset(X(1), Y(1), X(2), Y(2), run(1), EndMode::First, ox, oy);
    w.add(ox, oy);
  }
  std::vector<std::int8_t> consumed;
  if (code) consumed.assign(code, code + npt + 2);
  CornerArcSlots arc;
  // Corners given by their mitre point, the first of them, and the pieces of any other kind.
  struct {
    int index = 0;
    VertexOffsetResult r;
    float mx = 0, my = 0, px = 0, py = 0;
  } firstMitre;
  int mitres = 0, others = 0;
  for (int v = 2; v <= n - 1; ++v) {
    const int c = code ? consumed[std::size_t(v)] : 0;
    if (c == 4) continue;
    if (c != 0) {
      // Road |c|: its records, in order or reversed, then the rest of the road (also across
      // the closing point) consumed.
      const std::size_t k = std::size_t(c < 0 ? -c : c);
      const int first = gExpandRequest.RoadFirstRec[k], last = gExpandRequest.RoadLastRec[k];
      for (int i = 0; i <= last - first; ++i) {
        RoadRecord rec;
        if (ReadRoadRecord(gExpandRequest.RoadsUnit, c > 0 ? first + i : last - i, rec) != rt::kOk) continue;
        w.add(rec.x - f.cx, rec.y - f.cy, int(k));
      }
      for (int u = v + 1; u <= npt && consumed[std::size_t(u)] == c; ++u) consumed[std::size_t(u)] = 4;
      for (int u = npt; u >= v + 1 && consumed[std::size_t(u)] == c; --u) consumed[std::size_t(u)] = 4;
      ++others;
      continue;
    }
    VertexOffsetResult r;
    if (VertexOffset(X(v), Y(v), ahead[std::size_t(v - 1)], back[std::size_t(v)], run(v), 0.0f, r) == 1) continue;
    // A turn within the rounding of straight can be flagged convex while its offset points come
    // one behind the other: there the offset lines meet, at the mitre point.
    float mx = 0, my = 0;
    if (r.convex && !arcRunsOn(X(v - 1), Y(v - 1), X(v), Y(v), X(v + 1), Y(v + 1), r)) {
      MitrePoint(X(v), Y(v), r, mx, my);
      if (std::isfinite(mx) && std::isfinite(my)) {
        w.add(mx, my);
        ++others;
        continue;
      }
    }
    if (r.convex) {
      const int step = CornerArc(X(v), Y(v), r, 2, arc);
      for (int i = 0; i <= 128; i += step) w.addOnArc(arc.x[std::size_t(i)], arc.y[std::size_t(i)], arcBase + v, X(v), Y(v));
      ++others;
      continue;
    }
    MitrePoint(X(v), Y(v), r, mx, my);
    if (mitreHolds(X(v - 1), Y(v - 1), X(v), Y(v), X(v + 1), Y(v + 1), r.dist, mx, my) &&
        !linesPart(X(v - 1), Y(v - 1), X(v), Y(v), X(v + 1), Y(v + 1), r, mx, my)) {
      if (mitres++ == 0) firstMitre = {w.n() + 1, r, mx, my, X(v), Y(v)};
      w.add(mx, my);
      continue;
    }
    ++others;
    // Joined through the vertex: where the offset segments on either side cross at the mitre
    // point, the cleaning takes that point as it is.
    w.add(r.q1x, r.q1y);
    if (!linesPart(X(v - 1), Y(v - 1), X(v), Y(v), X(v + 1), Y(v + 1), r, mx, my)) w.addJoined(X(v), Y(v), mx, my);
    w.add(r.q2x, r.q2y);
  }
  // Kites all round a closed contour can overlap one another where the bench has no room left
  // (a square shrunk past its centre), and then their mitre points would wind round a bench that
  // is not there: one corner is joined through its vertex.
  if (closed && others == 0 && mitres > 0) {
    const std::size_t at = std::size_t(firstMitre.index);
    RawLine joined;
    for (int i = 1; i <= w.n(); ++i) {
      if (std::size_t(i) != at) {
        joined.addFrom(w, i);
        continue;
      }
      joined.add(firstMitre.r.q1x, firstMitre.r.q1y);
      joined.addJoined(firstMitre.px, firstMitre.py, firstMitre.mx, firstMitre.my);
      joined.add(firstMitre.r.q2x, firstMitre.r.q2y);
    }
    w = std::move(joined);
  }
  if (!closed) {
    float ox = 0, oy = 0;
    EndOffset(X(npt - 1), Y(npt - 1), X(npt), Y(npt), run(npt), EndMode::Last, ox, oy);
    w.add(ox, oy);
  }
}

// The round end of the buffer about an open contour's end point P: half a circle from a (an end
// offset) to the point opposite it, round the side the end's direction angle points to.
void capRound(RawLine& w, float px, float py, float ax, float ay, float directionAngle, int id) {
  constexpr int kSteps = offset::kCapSteps;
  const double rx = double(ax) - px, ry = double(ay) - py, radius = std::hypot(rx, ry);
  const double ux = std::cos(directionAngle * kDegToRad), uy = std::sin(directionAngle * kDegToRad);
  for (int k = 1; k < kSteps; ++k) {
    const double phi = M_PI * k / kSteps;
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

// The sense in which a closed contour turns: 1 counter-clockwise, -1 clockwise.
int turnSense(const float* x, const float* y, int n) {
  double area = 0;
  for (int i = 1; i < n; ++i)
    area += (double(x[i]) - x[1]) * (double(y[i + 1]) - y[1]) - (double(x[i + 1]) - x[1]) * (double(y[i]) - y[1]);
  return area < 0 ? -1 : 1;
}

// Points that rounding to single precision on the map made to coincide (crossing points and
// raw points a fraction of a unit apart, far from the map's origin): a point repeated, or a
// step out and straight back, are taken out. False when too few points are left for a line.
bool dropRoundingFolds(Contour& c) {
  const bool closed = c.n() > 1 && c.x[1] == c.x.back() && c.y[1] == c.y.back();
  // In place: the points kept are never more than the points read.
  std::vector<float>& x = c.x;
  std::vector<float>& y = c.y;
  std::size_t k = 1;  // element 0 and the points kept
  const auto same = [&](std::size_t i, float px, float py) { return x[i] == px && y[i] == py; };
  for (std::size_t i = 1; i < c.x.size(); ++i) {
    const float px = x[i], py = y[i];
    if (k > 1 && same(k - 1, px, py)) continue;
    if (k > 2 && same(k - 2, px, py)) {
      --k;
      continue;
    }
    x[k] = px;
    y[k] = py;
    ++k;
  }
  x.resize(k);
  y.resize(k);
  x[0] = y[0] = 0;
  // A fold across the closing point.
  while (closed && x.size() > 4 && x[2] == x[x.size() - 2] && y[2] == y[y.size() - 2]) {
    x.erase(x.begin() + 1);
    y.erase(y.begin() + 1);
    x.back() = x[1];
    y.back() = y[1];
  }
  return closed ? c.n() >= 4 : c.n() >= 2;
}

// The parts of the new bench line: the raw offset of the source in the trace record cleaned, each
// point back on the map (a raw point exactly as it was made, so that a road's points are found
// again). An open contour's raw offset is closed round the buffer's far side and round ends, and
// the parts are the stretches of the buffer's boundary along the raw offset.
std::vector<Contour> cleanedParts(const ExpandOptions& opt, bool closed, int n, Frame f, RawLine& w) {
  const auto& t = tb();
  const int lineEnd = closed ? 0 : w.n();
  RawWinding winding = RawWinding::NonZero;
  int sense = 0;
  if (closed) {
    sense = turnSense(t.TraceX.data(), t.TraceY.data(), t.TraceNpt);
    winding = sense > 0 ? RawWinding::Positive : RawWinding::Negative;
  } else {
    RawLine far;
    const int npt = t.TraceNpt;
    rawOffset(opt, closed, n, f, -1, nullptr, far, npt + 2);
    const float lx = t.TraceX[std::size_t(npt)] - f.cx, ly = t.TraceY[std::size_t(npt)] - f.cy;
    const float fx = t.TraceX[1] - f.cx, fy = t.TraceY[1] - f.cy;
    capRound(w, lx, ly, w.x.back(), w.y.back(),
             DirectionAngle(t.TraceX[std::size_t(npt)] - t.TraceX[std::size_t(npt - 1)],
                            t.TraceY[std::size_t(npt)] - t.TraceY[std::size_t(npt - 1)]),
             2 * npt + 5);
    for (int i = far.n(); i >= 1; --i) w.addFrom(far, i);
    capRound(w, fx, fy, far.x[1], far.y[1], DirectionAngle(t.TraceX[1] - t.TraceX[2], t.TraceY[1] - t.TraceY[2]),
             2 * npt + 6);
  }
  std::vector<Contour> parts;
  for (const CleanLine& line : CleanOffset(w.x.data(), w.y.data(), w.n(), winding, sense, lineEnd, w.pieces())) {
    Contour c;
    c.x.reserve(line.x.size() + 1);
    c.y.reserve(line.x.size() + 1);
    for (std::size_t i = 0; i < line.x.size(); ++i) {
      const int raw = line.raw[i];
      c.x.push_back(raw > 0 ? w.x[std::size_t(raw)] + f.cx : float(line.x[i] + f.cx));
      c.y.push_back(raw > 0 ? w.y[std::size_t(raw)] + f.cy : float(line.y[i] + f.cy));
    }
    if (dropRoundingFolds(c)) parts.push_back(std::move(c));
  }
  return parts;
}

// Looks for a trace of the read slot with the new name and points (within 0.01). On a find the
// trace record holds that trace and the result is true; otherwise the record holds the new
// contour again.
bool findDuplicate(const Contour& c) {
  auto& t = tb();
  const int npt = c.n();
  for (int rec = 1;; ++rec) {
    t.SlotRec[t.ReadSlot] = rec;
    float a, b, cc, d;
    if (common::ReadTraceHead(a, b, cc, d) != 0) break;
    if (!(t.TraceName == c.name)) continue;  // only a trace of that name can be a duplicate
    rt::Text<16> blockName;
    if (common::ReadTracePoints(blockName) != 0 || t.TraceNpt != npt) continue;
    bool same = true;
    for (int i = 1; i <= npt && same; ++i)
      same = std::fabs(t.TraceX[std::size_t(i)] - c.x[std::size_t(i)]) <= 0.01f &&
             std::fabs(t.TraceY[std::size_t(i)] - c.y[std::size_t(i)]) <= 0.01f;
    if (same) return true;
  }
  toRecord(c);
  return false;
}

// Rule D: the two edge lines of road k's ramp, lower end first, named lower elevation first.
void writeRampLines(int unit, int k, int rampEnd, const rt::Text<16>& src, const rt::Text<16>& dst) {
  const auto& q = gExpandRequest;
  const int F = q.RoadFirstRec[std::size_t(k)], L = q.RoadLastRec[std::size_t(k)];
  const bool up = q.ReqInterval >= 0;
  const rt::Text<16>& first = up ? src : dst;
  const rt::Text<16>& second = up ? dst : src;
  auto line = [&](std::initializer_list<int> recs, bool edgeA) {
    rt::writeFormatted(unit, "(2A16,I5)", {first, second, int(recs.size())});
    for (int rec : recs) {
      RoadRecord r;
      ReadRoadRecord(q.RoadsUnit, rec, r);
      rt::writeLine(unit, rt::writeFree({edgeA ? r.ax : r.bx, edgeA ? r.ay : r.by}));
    }
  };
  if (rampEnd >= 1) {
    for (bool edgeA : {true, false}) {
      rt::writeFormatted(unit, "(2A16,I5)", {first, second, rampEnd - F + 1});
      for (int i = 0; i <= rampEnd - F; ++i) {
        RoadRecord r;
        ReadRoadRecord(q.RoadsUnit, up ? F + i : rampEnd - i, r);
        rt::writeLine(unit, rt::writeFree({edgeA ? r.ax : r.bx, edgeA ? r.ay : r.by}));
      }
    }
  } else if (up) {
    line({F, F + 1}, true);
    line({L, L - 1}, true);
  } else {
    line({F + 1, F}, true);
    line({L - 1, L}, true);
  }
}

// E: the first `count` ramp lines collected, appended as RAMP traces with their attributes kept.
void importRampLines(int unit, const ExpandOptions& opt, int count) {
  auto& t = tb();
  rt::rewindUnit(unit);
  for (int line = 0; line < count; ++line) {
    rt::Text<16> n1, n2;
    int npt = 0;
    if (rt::readFormatted(unit, "(2A16,I5)", {n1, n2, npt}) != rt::kOk) break;
    if (npt < 1 || npt > kMaxPolylinePoints) break;
    bool ok = true;
    for (int i = 1; i <= npt && ok; ++i)
      ok = rt::readFree(unit, {t.TraceX[std::size_t(i)], t.TraceY[std::size_t(i)]}) == rt::kOk;
    if (!ok) break;
    t.TraceName = n1;
    t.TraceName2 = n2;
    t.TraceType = "RAMP";
    t.TraceAttr3 = common::kDeletedName;
    t.TraceAttr4 = common::kDeletedName;
    t.TraceNpt = npt;
    t.KeepAttrs = 1;
    t.SlotRec[t.WriteSlot] = t.SlotCount[t.WriteSlot] + 1;
    const int rec = t.SlotRec[t.WriteSlot];
    const int st = common::WriteTrace();
    t.KeepAttrs = 0;
    if (st != 0) break;
    if (opt.DrawRamp) opt.DrawRamp(rec);
  }
}

// The first point of the contour that is not a finite number, 0 when every one is.
int firstNonFinite(const float* x, const float* y, int n) {
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return i;
  return 0;
}

}  // namespace

int ExpandTrace(ExpandOptions& opt) {
  auto& rq = gExpandRequest;
  auto& t = tb();
  float* tx = t.TraceX.data();
  float* ty = t.TraceY.data();
  const int roads = std::max(0, std::min(opt.RoadCount, kMaxRoads));

  // Refusals, before anything is opened or written.
  if (const char* fault = selectorFault(rq.ReqSlope, opt.DoOffset)) {
    errorBox(fault);
    return kExpandRefused;
  }
  if (rq.ReqInterval == 0.0f) {
    errorBox(" The expansion interval must not be 0.  Expansion Aborted");
    return kExpandRefused;
  }
  if (t.TraceNpt < 2) {
    errorBox(" The trace has too few points to expand.  Expansion Aborted");
    return kExpandRefused;
  }
  if (const int bad = firstNonFinite(tx, ty, t.TraceNpt); bad > 0) {
    errorBox(" Point " + std::to_string(bad) + " of trace " + t.TraceName.str() +
             " is not a number.  Expansion Aborted");
    return kExpandRefused;
  }
  float elevation = 0;
  if (opt.DoOffset == 0 && !nameValue(t.TraceName, elevation)) {
    errorBox(" Trace " + t.TraceName.str() + " is not named by an elevation.  Expansion Aborted");
    return kExpandRefused;
  }
  // A road without width or grade has no ramp: its factors divide by zero.
  for (int k = 1; k <= roads; ++k) {
    if (rq.RoadWidth[std::size_t(k)] == 0.0f || rq.ReqGrade[std::size_t(k)] == 0.0f) {
      errorBox(" Road " + std::to_string(k) +
               (rq.RoadWidth[std::size_t(k)] == 0.0f ? " has no width (its two ends coincide)." : " has a grade of 0.") +
               "  Expansion Aborted");
      return kExpandRefused;
    }
  }

  // A. Slope source.
  bool templateOpen = false;
  if (rq.ReqSlope >= -5.0f && rq.ReqSlope <= -1.0f) {
    if (OpenSlopeTemplate(int(-rq.ReqSlope)) != 0) return kExpandRefused;
    templateOpen = true;
  }
  bool surfaceOpen = false;
  if (rq.ReqSlope == -6.0f) {
    // The waste dump design surface, averaged per block.
    bool pcf = true, mined = false, grade = false, failed = false, average = true;
    OPNTOPO(pcf, mined, grade, failed, average);
    if (failed) {
      errorBox(kSlopeFileFailed);
      return kExpandRefused;
    }
    surfaceOpen = true;
  }
  // Ramp lines: those of the benches built are kept where a stop keeps the benches (the pit
  // bottom, a ramp that does not fit); the engine's own early ends drop them.
  int rampUnit = 0;
  int rampLines = 0, rampLinesBuilt = 0;
  const auto finish = [&](int result, bool keepBuilt = false) {
    if (rampUnit > 0) {
      if (result == kExpandDone) importRampLines(rampUnit, opt, rampLines);
      else if (keepBuilt) importRampLines(rampUnit, opt, rampLinesBuilt);
      rt::closeUnit(rampUnit);  // a scratch file: deleted
      rq.RampUnit = 0;
    }
    if (templateOpen) CloseSlopeTemplate();
    if (surfaceOpen) {
      int mode = 0;
      CloseTopo(mode);
    }
    return result;
  };

  // B. The source contour, once per request.
  const int asked = rq.ReqExpansions;
  const auto flagRoads = [&] {
    gRoadFlag.fill(0);
    for (int i = 1; i < t.TraceNpt; ++i)
      for (int k = 1; k <= roads; ++k)
        if (segmentIs(tx, ty, i, k)) gRoadFlag[std::size_t(i)] = gRoadFlag[std::size_t(i) + 1] = 1;
  };
  gRoadCode.fill(0);
  flagRoads();
  const std::int8_t* flags = roads > 0 ? gRoadFlag.data() : nullptr;
  // Digitizer jitter: points a hair's breadth apart are one point (densifying would otherwise
  // keep the hair as a segment of its own, and its offset goes off sideways).
  MergeNearPoints(tx, ty, t.TraceNpt, NearPointTolerance(tx, ty, t.TraceNpt), roads > 0 ? gRoadFlag.data() : nullptr);
  // A corner overshot and come back across leaves a small loop turned against the contour, round
  // which no offset is true: it is taken out (the road flags found again on what is left).
  if (Contour c = fromRecord(); !IsSimpleLine(c.x, c.y, c.x[1] == c.x.back() && c.y[1] == c.y.back())) {
    if (TakeOutLoops(c.x, c.y, c.x[1] == c.x.back() && c.y[1] == c.y.back())) toRecord(c);
    flagRoads();
  }
  if (opt.Densify == 1) {
    if (opt.DensifyInterval < 1.0f) opt.DensifyInterval = 1.0f;
    auto& w = common::gWorkPoints;
    int n = 0;
    if (DensifyPolyline(tx, ty, t.TraceNpt, opt.DensifyInterval, flags, w.WorkX.data(), w.WorkY.data(), n) !=
        kPolylineOk) {
      stoppedWarning(1, 0, asked);
      return finish(kExpandStopped);
    }
    for (int i = 1; i <= n; ++i) {
      tx[i] = w.WorkX[std::size_t(i)];
      ty[i] = w.WorkY[std::size_t(i)];
    }
    t.TraceNpt = n;
  } else {
    ThinPolyline(tx, ty, t.TraceNpt, flags, roads, tx, ty, t.TraceNpt);
  }
  if (roads > 0 && opt.RampOption >= 1) {
    rampUnit = common::FreeUnit(20);
    if (rt::openUnit(rampUnit, "", rt::FileStatus::Scratch) != rt::kOk) rampUnit = 0;
    rq.RampUnit = rampUnit;
  }

  // C. One bench after the other. A bench that splits is written in all its parts, and each
  // part is carried on; a road stays with the part it lies on, and ends where it is lost.
  std::vector<Contour> sources{fromRecord()};
  std::array<bool, kMaxRoads + 1> live{};
  for (int k = 1; k <= roads; ++k) live[std::size_t(k)] = true;
  CornerArcSlots arc;
  RawLine w;  // the raw offset of each part, its storage kept from bench to bench
  for (int b = 1; b <= asked; ++b) {
    const rt::Text<16> sourceName = sources.front().name;
    rt::Text<16> newName = sourceName;
    if (opt.DoOffset == 0) {
      // The source is a number: checked above for the first bench, and every later source is
      // named by this step or is an existing trace of that name.
      float z = 0;
      nameValue(sourceName, z);
      newName = elevationName(z + rq.ReqInterval);
    }
    rq.BenchElevation = 0;
    rt::formatReadText(newName.view(), "(F16.0)", {rq.BenchElevation});

    // The roads found again on this bench (on the first part that holds each; the last match
    // there wins). A road lost from the bench ends: nothing is built from its old segment.
    std::array<int, kMaxRoads + 1> onPart{};
    for (int k = 1; k <= roads; ++k) {
      if (!live[std::size_t(k)]) continue;
      for (std::size_t p = 0; p < sources.size() && onPart[std::size_t(k)] == 0; ++p)
        for (int i = 1; i < sources[p].n(); ++i)
          if (segmentIs(sources[p].x.data(), sources[p].y.data(), i, k)) {
            rq.RoadVertex[std::size_t(k)] = i;
            onPart[std::size_t(k)] = int(p) + 1;
          }
      if (onPart[std::size_t(k)] == 0) {
        live[std::size_t(k)] = false;
        warningBox("Road " + std::to_string(k) + " is not found on bench " + sourceName.str() + ": it ends there.");
      }
    }

    std::vector<Contour> built;
    int ended = 0;  // parts of the source that leave no room for this bench
    for (std::size_t p = 0; p < sources.size(); ++p) {
      toRecord(sources[p]);
      const int npt = t.TraceNpt;
      tx[0] = tx[npt];
      ty[0] = ty[npt];
      const bool closed = tx[1] == tx[npt] && ty[1] == ty[npt];
      int n = npt;
      if (closed) {
        if (npt + 1 > kMaxPolylinePoints) {
          stoppedWarning(b, b - 1, asked);
          return finish(kExpandStopped);
        }
        tx[npt + 1] = tx[2];
        ty[npt + 1] = ty[2];
        n = npt + 1;
      } else {
        tx[npt + 1] = 2 * tx[npt] - tx[npt - 1];
        ty[npt + 1] = 2 * ty[npt] - ty[npt - 1];
      }

      // Roads on this part: their ramps into EXPROADS.TMP, for this part of the bench only.
      std::fill(gRoadCode.begin(), gRoadCode.begin() + npt + 2, std::int8_t(0));
      int roadsUnit = 0;
      auto dropRoads = [&] {
        if (roadsUnit > 0) rt::closeUnit(roadsUnit, true);
        roadsUnit = 0;
        rq.RoadsUnit = 0;
      };
      bool anyRoad = false;
      for (int k = 1; k <= roads; ++k) anyRoad = anyRoad || onPart[std::size_t(k)] == int(p) + 1;
      if (anyRoad) {
        roadsUnit = common::FreeUnit(20);
        if (rt::openUnit(roadsUnit, kRoadsFile, rt::FileStatus::Unknown, rt::Access::Direct, kRoadRecl) != rt::kOk) {
          errorBox(" Could not open EXPROADS.TMP.  Expansion Aborted");
          return finish(kExpandStopped);
        }
        rq.RoadsUnit = roadsUnit;
      }
      for (int k = 1; k <= roads; ++k) {
        if (onPart[std::size_t(k)] != int(p) + 1) continue;
        const auto codes = gRoadCode;
        int rampEnd = 0;
        if (BuildRamp(k, gRoadCode.data(), closed, arc, rampEnd, opt.DoOffset, opt.OffsetDistance) != kRampBuilt) {
          dropRoads();
          stopBox("EXPAND stopped at bench " + std::to_string(b) + ": road " + std::to_string(k) +
                      " cannot be built, its ramp runs off the end of the contour.",
                  b - 1, asked);
          return finish(kExpandStopped);
        }
        if (rampEnd == 0) {
          // The walk ended before the ramp reached the new bench: the road ends on this
          // source, which is offset as if it had none.
          gRoadCode = codes;
          live[std::size_t(k)] = false;
          warningBox("Road " + std::to_string(k) + " does not reach bench " + newName.str() + ": it ends at bench " +
                     sourceName.str() + ", and no ramp lines are written for it.");
        } else if (rampUnit > 0) {
          writeRampLines(rampUnit, k, rampEnd, sourceName, newName);
          rampLines += 2;
        }
      }

      w.clear();
      const Frame f = frameOf(tx, ty, npt);
      rawOffset(opt, closed, n, f, 1, anyRoad ? gRoadCode.data() : nullptr, w);
      dropRoads();
      if (firstNonFinite(w.x.data(), w.y.data(), w.n()) > 0) {
        stopBox("EXPAND stopped at bench " + std::to_string(b) + ": the slope gives no run for a point of bench " +
                    sourceName.str() + ".",
                b - 1, asked);
        return finish(kExpandStopped);
      }
      // A ramp that would cross the bench line stops the expansion; the benches built stay,
      // with their ramp lines.
      if (const int k = anyRoad ? roadAcrossBench(w, closed) : 0; k > 0) {
        stopBox("EXPAND stopped at bench " + std::to_string(b) + ": road " + std::to_string(k) +
                    " does not fit, its ramp would cross the bench line.",
                b - 1, asked, rampLinesBuilt > 0);
        return finish(kExpandStopped, true);
      }
      std::vector<Contour> parts = cleanedParts(opt, closed, n, f, w);
      if (parts.empty()) ++ended;
      for (Contour& c : parts) {
        if (c.n() > kMaxPolylinePoints) {
          stoppedWarning(b, b - 1, asked);
          return finish(kExpandStopped);
        }
        // The new road segments kept through the thinning.
        gRoadFlag.fill(0);
        for (int i = 1; i < c.n(); ++i)
          for (int k = 1; k <= roads; ++k)
            if (live[std::size_t(k)] && segmentIs(c.x.data(), c.y.data(), i, k)) gRoadFlag[std::size_t(i)] = 1;
        int kept = 0;
        ThinPolyline(c.x.data(), c.y.data(), c.n(), flags, roads, c.x.data(), c.y.data(), kept);
        c.x.resize(std::size_t(kept) + 1);
        c.y.resize(std::size_t(kept) + 1);
        // Rounding to the map's reals far from its origin can make a written line cross or
        // touch itself: those loops are taken out.
        if (!dropRoundingFolds(c) || !TakeOutLoops(c.x, c.y, c.x[1] == c.x.back() && c.y[1] == c.y.back())) continue;
        c.name = newName;
        built.push_back(std::move(c));
      }
    }

    // The pit bottom: no room for this bench anywhere, and nothing is written for it or below.
    if (built.empty()) {
      const std::string last = b == 1 ? " on contour " + sourceName.str() + "."
                                      : ", the last bench built is " + sourceName.str() + ".";
      stopBox("EXPAND stopped at bench " + std::to_string(b) + ": no room is left for bench " + newName.str() + last,
              b - 1, asked, rampLinesBuilt > 0);
      return finish(kExpandStopped, true);
    }
    if (ended > 0) {
      warningBox("No room is left for bench " + newName.str() + " on " + std::to_string(ended) + " of the " +
                 std::to_string(sources.size()) + " parts of bench " + sourceName.str() + ": " +
                 (ended == 1 ? "that part ends" : "those parts end") + " there.");
    }

    // A contour that is there already is not written again; the next bench starts from it.
    sources.clear();
    for (const Contour& c : built) {
      if (!findDuplicate(c) && opt.RampOption != 2) {
        t.SlotRec[t.WriteSlot] = t.SlotCount[t.WriteSlot] + 1;
        const int rec = t.SlotRec[t.WriteSlot];
        if (common::WriteTrace() != 0) return finish(kExpandStopped);  // the writer said why
        if (opt.DrawNew) opt.DrawNew(rec);
      }
      sources.push_back(fromRecord());
    }
    rampLinesBuilt = rampLines;
  }
  return finish(kExpandDone);
}

}  // namespace pitdesign
