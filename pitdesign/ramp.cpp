#include "pitdesign/ramp.h"

#include <cmath>
#include <cstdint>

#include "common/tracefile.h"
#include "pitdesign/benchoffset.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/sloperun.h"
#include "runtime/codec.h"
#include "runtime/units.h"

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

int ReadRoadRecord(int unit, int rec, RoadRecord& r) {
  std::uint8_t b[kRoadRecl];
  const int st = rt::readRecord(unit, rec, b);
  if (st != rt::kOk) return st;
  r.x = rt::getR4(b, 0);
  r.y = rt::getR4(b, 4);
  r.ax = rt::getR4(b, 8);
  r.ay = rt::getR4(b, 12);
  r.az = rt::getR4(b, 16);
  r.oldLen = rt::getR4(b, 20);
  r.bx = rt::getR4(b, 24);
  r.by = rt::getR4(b, 28);
  r.bz = rt::getR4(b, 32);
  r.newLen = rt::getR4(b, 36);
  r.vertex = rt::getI4(b, 40);
  r.offset = rt::getR4(b, 44);
  return rt::kOk;
}

int WriteRoadRecord(int unit, int rec, const RoadRecord& r) {
  std::uint8_t b[kRoadRecl];
  rt::putR4(b, 0, r.x);
  rt::putR4(b, 4, r.y);
  rt::putR4(b, 8, r.ax);
  rt::putR4(b, 12, r.ay);
  rt::putR4(b, 16, r.az);
  rt::putR4(b, 20, r.oldLen);
  rt::putR4(b, 24, r.bx);
  rt::putR4(b, 28, r.by);
  rt::putR4(b, 32, r.bz);
  rt::putR4(b, 36, r.newLen);
  rt::putI4(b, 40, r.vertex);
  rt::putR4(b, 44, r.offset);
  return rt::writeRecord(unit, rec, b);
}

namespace {

struct XY {
  float x = 0, y = 0;
};
// Degrees off straight below which a road end counts as a straight vertex.
constexpr float kNearlyStraightTurn = 0.001f;
float hdist(float ax, float ay, float bx, float by) { return std::hypot(bx - ax, by - ay); }

}  // namespace

int BuildRamp(int k, std::int8_t* code, bool closed, CornerArcSlots& arc, int& rampEnd, int doOffset,
              float offsetDistance) {
  ExpandRequest& q = gExpandRequest;
  common::TraceBuffer& t = common::gTraceBuffer;
  float* x = t.TraceX.data();
  float* y = t.TraceY.data();
  const int n = t.TraceNpt;
  const int unit = q.RoadsUnit;
  const std::size_t kk = std::size_t(k);
  const float W = q.RoadWidth[kk], g = q.ReqGrade[kk], h = q.ReqInterval;
  const int s = q.RoadVertex[kk];
  auto run = [&](int i) { return SlopeRun(x[i], y[i], doOffset, offsetDistance); };
  int st = 0;
  const int s1 = WrapIndex(n, closed, s + 1, st);

  const int F = k == 1 ? 1 : q.RoadLastRec[kk - 1] + 1;
  q.RoadFirstRec[kk] = F;
  q.RoadLastRec[kk] = F;
  rampEnd = 0;

  // 1. Corner types of the two ends.
  auto convexAt = [&](int i) {
    int status = 0;
    const int w = WrapIndex(n, closed, i, status);
    if (status != 0) return true;
    // An end of an open contour has no corner: it counts as straight (point 0, a copy of the
    // far end, is no neighbour of the first point).
    if (!closed && (w == 1 || w == n)) return true;
    VertexOffsetResult r;
    if (VertexOffset(x[w - 1], y[w - 1], x[w], y[w], x[w + 1], y[w + 1], run(w), 0.0f, r) == 1) return true;
    // A cut of a straight side on a turned project is straight only up to the rounding of its
    // coordinates: a turn that small counts as straight too, or one end of the road would walk.
    return std::fabs(std::fabs(r.turn) - 180.0f) < kNearlyStraightTurn || r.convex;
  };
  const bool e1 = convexAt(s), e2 = convexAt(s + 1);
  const int Q = e1 == e2 ? 0 : e1 ? 1 : -1;

  if (Q == 0) {
    // 2. Straight up the face: a tongue W wide reaching h / g out from the road segment.
    const float runR = h / g * 100.0f;
    rampEnd = -1;
    XY A, B;
    EndOffset(x[s], y[s], x[s + 1], y[s + 1], runR, EndMode::First, A.x, A.y);
    EndOffset(x[s], y[s], x[s + 1], y[s + 1], runR, EndMode::Last, B.x, B.y);
    // The tongue's base points: where its sides meet the offset of the segments before and
    // after the road. The point before the road wraps round a closed contour (point 0 is a
    // copy of the closing point, not its neighbour); at an end of an open contour the base is
    // the contour's own end offset.
    XY w1, w4;
    VertexOffsetResult r;
    if (!closed && s == 1) {
      EndOffset(x[1], y[1], x[2], y[2], run(1), EndMode::First, w1.x, w1.y);
    } else {
      int ws = 0;
      const int before = closed ? WrapIndex(n, closed, s - 1, ws) : s - 1;
      VertexOffset(x[before], y[before], x[s], y[s], A.x, A.y, run(s), 0.0f, r);
      MitrePoint(x[s], y[s], r, w1.x, w1.y);
    }
    if (!closed && s + 1 == n) {
      EndOffset(x[n - 1], y[n - 1], x[n], y[n], run(n), EndMode::Last, w4.x, w4.y);
    } else {
      VertexOffset(B.x, B.y, x[s + 1], y[s + 1], x[s + 2], y[s + 2], run(s + 1), 0.0f, r);
      MitrePoint(x[s + 1], y[s + 1], r, w4.x, w4.y);
    }
    const XY news[4] = {w1, A, B, w4};
    const XY edges[4] = {{x[s], y[s]}, A, B, {x[s + 1], y[s + 1]}};
    for (int i = 0; i < 4; ++i) {
      RoadRecord rec;
      rec.x = news[i].x;
      rec.y = news[i].y;
      rec.ax = edges[i].x;
      rec.ay = edges[i].y;
      WriteRoadRecord(unit, F + i, rec);
    }
    q.RoadLastRec[kk] = F + 3;
    code[s] = std::int8_t(k);
    code[s1] = std::int8_t(k);
    // The closing point of a closed contour is one vertex, whichever copy the road starts at.
    if (closed && s == 1) code[n] = std::int8_t(k);
    q.RoadX1[kk] = A.x;
    q.RoadY1[kk] = A.y;
    q.RoadX2[kk] = B.x;
    q.RoadY2[kk] = B.y;
    return kRampBuilt;
  }

  // 3. Walking ramp: set-up.
  float* wx = common::gWorkPoints.WorkX.data();
  float* wy = common::gWorkPoints.WorkY.data();
  const float d = run(s);
  const float f = (std::fabs(d) + W) / W;
  XY N0;
  if (Q == -1) {
    N0 = {x[s] + (x[s + 1] - x[s]) * f, y[s] + (y[s + 1] - y[s]) * f};
  } else {
    N0 = {x[s + 1] + (x[s] - x[s + 1]) * f, y[s + 1] + (y[s] - y[s + 1]) * f};
  }
  int nw = 1;
  wx[1] = N0.x;
  wy[1] = N0.y;
  {
    RoadRecord rec;
    rec.x = N0.x;
    rec.y = N0.y;
    const int ea = Q == -1 ? s : s + 1, eb = Q == -1 ? s + 1 : s;
    rec.ax = x[ea];
    rec.ay = y[ea];
    rec.bx = x[eb];
    rec.by = y[eb];
    rec.vertex = Q == -1 ? s : s1;
    rec.offset = d;
    WriteRoadRecord(unit, F, rec);
  }
  int last = F;
  code[s] = std::int8_t(Q * k);
  code[s1] = std::int8_t(Q * k);
  const float lmax = 1.1f * std::fabs(h / (g / 100.0f));
  int j = Q == 1 ? s + 2 : s - 1;
  const int visits = Q == 1 ? n : n + 1;
  float oldLen = 0, newLen = 0;
  bool full = false;

  // 4. The walk along the contour, pushed out by the road width.
  for (int v = 1; v <= visits && !full; ++v) {
    int status = 0;
    const int jj = WrapIndex(n, closed, j, status);
    if (status != 0) return kRampOffEnd;
    const int prev = jj - Q;
    const float seg = hdist(x[prev], y[prev], x[jj], y[jj]);
    oldLen += seg;
    VertexOffsetResult r;
    const int straight = VertexOffset(x[jj - 1], y[jj - 1], x[jj], y[jj], x[jj + 1], y[jj + 1], run(jj), W, r);
    auto append = [&](float px, float py, float oldSeg) {
      if (nw + 1 > kMaxPolylinePoints) {
        full = true;
        return;
      }
      ++nw;
      wx[nw] = px;
      wy[nw] = py;
      const float added = hdist(wx[nw - 1], wy[nw - 1], px, py);
      newLen += added;
      RoadRecord rec;
      rec.x = px;
      rec.y = py;
      rec.oldLen = oldSeg;
      rec.newLen = added;
      rec.vertex = jj;
      rec.offset = r.dist;
      WriteRoadRecord(unit, ++last, rec);
      if (ClipSelfCrossing(wx, wy, nw, ClipMode::Collapsing)) {
        newLen = 0;
        for (int i = 2; i <= nw; ++i) newLen += hdist(wx[i - 1], wy[i - 1], wx[i], wy[i]);
      }
    };
    if (straight == 0 && !r.convex) {
      float mx = 0, my = 0;
      MitrePoint(x[jj], y[jj], r, mx, my);
      append(mx, my, seg);
    } else {
      const int step = CornerArc(x[jj], y[jj], r, 2, arc);
      bool first = true;
      for (int i = Q == 1 ? 0 : 128; i >= 0 && i <= 128 && !full; i += Q * step) {
        append(arc.x[std::size_t(i)], arc.y[std::size_t(i)], first ? seg : 0.0f);
        first = false;
      }
    }
    if (oldLen > lmax && newLen > lmax) break;
    j += Q;
  }
  q.RoadLastRec[kk] = last;

  // 5. The ramp's profile over the records: edge A climbs from 0 towards h at the grade.
  RoadRecord first;
  ReadRoadRecord(unit, F, first);
  float pax = first.ax, pay = first.ay, paz = 0, pbx = first.bx, pby = first.by, pbz = 0;
  for (int i = F + 1; i <= last; ++i) {
    RoadRecord rec;
    if (ReadRoadRecord(unit, i, rec) != rt::kOk) break;
    const int jv = rec.vertex;
    const float px = x[jv], py = y[jv], dd = rec.offset;
    const float ad = std::fabs(dd);
    const bool stretched = rec.newLen > rec.oldLen;
    Point3 A, B;
    if (stretched) {
      const float zface = dd > 0 ? h * dd / (dd - W) : h * dd / (W + dd);
      A = GradeCrossing({px, py, 0}, {rec.x, rec.y, zface}, {pax, pay, paz}, g);
      B = {A.x + (rec.x - px) * W / ad, A.y + (rec.y - py) * W / ad, A.z};
    } else {
      const float zbase = dd > 0 ? h - h * dd / (dd - W) : h - h * dd / (W + dd);
      B = GradeCrossing({px, py, zbase}, {rec.x, rec.y, h}, {pbx, pby, pbz}, g);
      A = {B.x + (px - rec.x) * W / ad, B.y + (py - rec.y) * W / ad, B.z};
    }
    rec.ax = A.x;
    rec.ay = A.y;
    rec.az = A.z;
    rec.bx = B.x;
    rec.by = B.y;
    rec.bz = B.z;
    WriteRoadRecord(unit, i, rec);
    if (std::fabs(A.z) >= std::fabs(h)) {
      // 6. The ramp reaches the new bench here.
      rampEnd = i;
      const float tt = (h - paz) / (A.z - paz);
      XY aEnd, bEnd;
      const float lenA = hdist(pax, pay, A.x, A.y), lenB = hdist(pbx, pby, B.x, B.y);
      if (stretched) {
        aEnd = {pax + tt * (A.x - pax), pay + tt * (A.y - pay)};
        bEnd = lenB == 0 ? XY{B.x, B.y}
                         : XY{B.x - (B.x - pbx) * (1 - tt) * lenA / lenB, B.y - (B.y - pby) * (1 - tt) * lenA / lenB};
      } else {
        bEnd = {pbx + tt * (B.x - pbx), pby + tt * (B.y - pby)};
        aEnd = lenA == 0 ? XY{A.x, A.y}
                         : XY{A.x - (A.x - pax) * (1 - tt) * lenB / lenA, A.y - (A.y - pay) * (1 - tt) * lenB / lenA};
      }
      const float wide = hdist(aEnd.x, aEnd.y, bEnd.x, bEnd.y);
      if (wide > 0) aEnd = {bEnd.x - (bEnd.x - aEnd.x) * W / wide, bEnd.y - (bEnd.y - aEnd.y) * W / wide};
      for (int m = last; m >= i; --m) {
        RoadRecord moved;
        ReadRoadRecord(unit, m, moved);
        WriteRoadRecord(unit, m + 2, moved);
      }
      const XY r1 = Q == 1 ? bEnd : aEnd, r2 = Q == 1 ? aEnd : bEnd;
      q.RoadX1[kk] = r1.x;
      q.RoadY1[kk] = r1.y;
      q.RoadX2[kk] = r2.x;
      q.RoadY2[kk] = r2.y;
      RoadRecord e;
      e.ax = aEnd.x;
      e.ay = aEnd.y;
      e.bx = bEnd.x;
      e.by = bEnd.y;
      e.vertex = jv;
      e.x = bEnd.x;
      e.y = bEnd.y;
      WriteRoadRecord(unit, i, e);
      e.x = aEnd.x;
      e.y = aEnd.y;
      WriteRoadRecord(unit, i + 1, e);
      // The rest of that vertex's arc back at the ordinary offset; later vertices dropped.
      int kept = i + 1;
      for (int m = i + 2; m <= last + 2; ++m) {
        RoadRecord rest;
        if (ReadRoadRecord(unit, m, rest) != rt::kOk || rest.vertex != jv) break;
        const float o = rest.offset;
        const float fct = o > 0 ? (o - W) / o : (W + o) / o;
        rest.x = px + (rest.x - px) * fct;
        rest.y = py + (rest.y - py) * fct;
        WriteRoadRecord(unit, m, rest);
        kept = m;
      }
      code[jv] = std::int8_t(Q * k);
      q.RoadLastRec[kk] = kept;
      break;
    }
    code[jv] = std::int8_t(Q * k);
    pax = A.x;
    pay = A.y;
    paz = A.z;
    pbx = B.x;
    pby = B.y;
    pbz = B.z;
  }

  // 7. A closed contour's closing point counts as one vertex.
  if (closed && (code[1] == Q * k || code[n] == Q * k)) code[1] = code[n] = std::int8_t(Q * k);
  return kRampBuilt;
}

}  // namespace pitdesign
