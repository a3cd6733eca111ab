#include "pitdesign/ramp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/tracefile.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/offsettolerances.h"
#include "pitdesign/sloperun.h"
#include "pitdesign/vertexgeometry.h"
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

// Road k on the source contour of the bench being built, as every stage of its ramp sees it.
struct Road {
  int number = 0;               // k
  std::size_t slot = 0;         // its index in the request's road arrays
  std::int8_t* code = nullptr;  // RoadCode of the source vertices, marked by the ramp
  bool closed = false;
  const float* x = nullptr;  // the source contour, points 0 .. n + 1
  const float* y = nullptr;
  int n = 0;
  int unit = 0;        // EXPROADS.TMP
  float width = 0;     // the length of the road segment
  float grade = 0;     // percent
  float interval = 0;  // of the benches, signed
  int vertex = 0;      // the road segment runs from this vertex to vertex + 1
  int nextVertex = 0;  // vertex + 1, wrapped round a closed contour
  int firstRec = 0;    // the road's first record in EXPROADS.TMP
  int doOffset = 0;
  float offsetDistance = 0;

  float run(int i) const { return SlopeRun(x[i], y[i], doOffset, offsetDistance); }
  // The RoadCode of a vertex shaped by a walking ramp of that direction.
  std::int8_t mark(int direction) const { return std::int8_t(direction * number); }
};

// Whether p lies within two steps of the map's reals there of the line through a and b.
bool withinRounding(float ax, float ay, float px, float py, float bx, float by) {
  const double dx = double(bx) - ax, dy = double(by) - ay, length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return false;
  const double off = std::fabs((double(px) - ax) * dy - (double(py) - ay) * dx) / length;
  return off <= 2 * offset::realStep(std::max({std::fabs(ax), std::fabs(ay), std::fabs(px), std::fabs(py),
                                               std::fabs(bx), std::fabs(by)}));
}

// Whether the offset side is the convex side at vertex i (wrapped) of the source contour; an
// index out of range and a straight vertex count as convex.
bool convexEnd(const Road& road, int i) {
  const float* x = road.x;
  const float* y = road.y;
  int status = 0;
  const int at = WrapIndex(road.n, road.closed, i, status);
  if (status != 0) return true;
  // An end of an open contour has no corner: it counts as straight (point 0, a copy of the
  // far end, is no neighbour of the first point).
  if (!road.closed && (at == 1 || at == road.n)) return true;
  VertexOffsetResult r;
  if (VertexOffset(x[at - 1], y[at - 1], x[at], y[at], x[at + 1], y[at + 1], road.run(at), 0.0f, r) == 1) return true;
  // A cut of a straight side on a turned project is straight only up to the rounding of its
  // coordinates: a turn that small counts as straight too, or one end of the road would walk. Far
  // from the map's origin the reals are coarse (0.5 apart at a northing of 7,000,000): a vertex
  // that lies within two of their steps of the line through its neighbours is as straight as
  // they can hold it there.
  return std::fabs(std::fabs(r.turn) - 180.0f) < kNearlyStraightTurn || r.convex ||
         withinRounding(x[at - 1], y[at - 1], x[at], y[at], x[at + 1], y[at + 1]);
}

// The road's walking direction from the corner types of its two ends: 0 when they are alike (a
// straight ramp), +1 when only its first end is convex (the walk follows the contour), -1 when
// only its second one is (the walk goes against it). The same going up and going down.
int walkingDirection(const Road& road) {
  const bool firstConvex = convexEnd(road, road.vertex), secondConvex = convexEnd(road, road.vertex + 1);
  return firstConvex == secondConvex ? 0 : firstConvex ? 1 : -1;
}

// Straight up the face: a tongue as wide as the road reaching interval / grade x 100 out from
// the road segment, in four records; its far side is the road segment of the next bench.
void buildStraightRamp(const Road& road) {
  ExpandRequest& q = gExpandRequest;
  const float* x = road.x;
  const float* y = road.y;
  const int n = road.n, from = road.vertex, to = from + 1;
  const float reach = road.interval / road.grade * 100.0f;
  XY tipA, tipB;
  EndOffset(x[from], y[from], x[to], y[to], reach, EndMode::First, tipA.x, tipA.y);
  EndOffset(x[from], y[from], x[to], y[to], reach, EndMode::Last, tipB.x, tipB.y);
  // The tongue's base points: where its sides meet the offset of the segments before and after
  // the road. The point before the road wraps round a closed contour (point 0 is a copy of the
  // closing point, not its neighbour); at an end of an open contour the base is the contour's
  // own end offset.
  XY baseA, baseB;
  VertexOffsetResult r;
  if (!road.closed && from == 1) {
    EndOffset(x[1], y[1], x[2], y[2], road.run(1), EndMode::First, baseA.x, baseA.y);
  } else {
    int status = 0;
    const int before = road.closed ? WrapIndex(n, road.closed, from - 1, status) : from - 1;
    VertexOffset(x[before], y[before], x[from], y[from], tipA.x, tipA.y, road.run(from), 0.0f, r);
    MitrePoint(x[from], y[from], r, baseA.x, baseA.y);
  }
  if (!road.closed && to == n) {
    EndOffset(x[n - 1], y[n - 1], x[n], y[n], road.run(n), EndMode::Last, baseB.x, baseB.y);
  } else {
    VertexOffset(tipB.x, tipB.y, x[to], y[to], x[to + 1], y[to + 1], road.run(to), 0.0f, r);
    MitrePoint(x[to], y[to], r, baseB.x, baseB.y);
  }
  const XY contour[4] = {baseA, tipA, tipB, baseB};
  const XY edges[4] = {{x[from], y[from]}, tipA, tipB, {x[to], y[to]}};
  for (int i = 0; i < 4; ++i) {
    RoadRecord rec;
    rec.x = contour[i].x;
    rec.y = contour[i].y;
    rec.ax = edges[i].x;
    rec.ay = edges[i].y;
    WriteRoadRecord(road.unit, road.firstRec + i, rec);
  }
  q.RoadLastRec[road.slot] = road.firstRec + 3;
  road.code[from] = std::int8_t(road.number);
  road.code[road.nextVertex] = std::int8_t(road.number);
  // The closing point of a closed contour is one vertex, whichever copy the road starts at.
  if (road.closed && from == 1) road.code[n] = std::int8_t(road.number);
  q.RoadX1[road.slot] = tipA.x;
  q.RoadY1[road.slot] = tipA.y;
  q.RoadX2[road.slot] = tipB.x;
  q.RoadY2[road.slot] = tipB.y;
}

// A walking ramp's pushed-out contour, its scratch polyline in the work buffer, and the records
// it has written.
struct Walk {
  int direction = 0;  // +1 along the contour, -1 against it
  float* wx = common::gWorkPoints.WorkX.data();
  float* wy = common::gWorkPoints.WorkY.data();
  int points = 1;  // work points 1 .. points
  int lastRec = 0;
  float oldLength = 0;  // of the source contour walked
  float newLength = 0;  // of the work polyline
  bool full = false;    // the work buffer is full: the road is cut short
};

// The walk's start: on the road line, as far beyond its convex end as the run at its first
// vertex; the first work point and the road's first record, whose edges are the road's two ends.
// Both road vertices are marked.
Walk startWalk(const Road& road, int direction) {
  const float* x = road.x;
  const float* y = road.y;
  const int from = road.vertex, to = from + 1;
  const float run = road.run(from);
  const float along = (std::fabs(run) + road.width) / road.width;
  XY start;
  if (direction == -1) {
    start = {x[from] + (x[to] - x[from]) * along, y[from] + (y[to] - y[from]) * along};
  } else {
    start = {x[to] + (x[from] - x[to]) * along, y[to] + (y[from] - y[to]) * along};
  }
  Walk walk;
  walk.direction = direction;
  walk.wx[1] = start.x;
  walk.wy[1] = start.y;
  RoadRecord rec;
  rec.x = start.x;
  rec.y = start.y;
  const int edgeA = direction == -1 ? from : to, edgeB = direction == -1 ? to : from;
  rec.ax = x[edgeA];
  rec.ay = y[edgeA];
  rec.bx = x[edgeB];
  rec.by = y[edgeB];
  rec.vertex = direction == -1 ? from : road.nextVertex;
  rec.offset = run;
  WriteRoadRecord(road.unit, road.firstRec, rec);
  walk.lastRec = road.firstRec;
  road.code[from] = road.mark(direction);
  road.code[road.nextVertex] = road.mark(direction);
  return walk;
}

// Appends a point of the pushed-out contour: the next work point and its record (the source
// segment walked to reach it, its vertex and the offset there), unless the work buffer is full.
// A loop the point closes with the polyline is clipped off, and the new length measured again.
void appendWalkPoint(const Road& road, Walk& walk, float px, float py, float oldSeg, int vertex, float offset) {
  if (walk.points + 1 > kMaxPolylinePoints) {
    walk.full = true;
    return;
  }
  ++walk.points;
  walk.wx[walk.points] = px;
  walk.wy[walk.points] = py;
  const float added = hdist(walk.wx[walk.points - 1], walk.wy[walk.points - 1], px, py);
  walk.newLength += added;
  RoadRecord rec;
  rec.x = px;
  rec.y = py;
  rec.oldLen = oldSeg;
  rec.newLen = added;
  rec.vertex = vertex;
  rec.offset = offset;
  WriteRoadRecord(road.unit, ++walk.lastRec, rec);
  if (ClipSelfCrossing(walk.wx, walk.wy, walk.points, ClipMode::Collapsing)) {
    walk.newLength = 0;
    for (int i = 2; i <= walk.points; ++i)
      walk.newLength += hdist(walk.wx[i - 1], walk.wy[i - 1], walk.wx[i], walk.wy[i]);
  }
}

// Steps of the map's reals within which a neighbouring vertex gives the walk no direction.
constexpr float kWalkDirectionSteps = 8;
constexpr int kWalkDirectionReach = 8;  // vertices on, at most

// The vertex next to vertex v on the side `by` (-1 before, +1 after) from which the walk takes
// the contour's direction there: the neighbour, or one farther on where the segments are shorter
// than a few steps of the map's reals (far from its origin, 0.5 apart at a northing of
// 7,000,000, a segment a step or two long, a chord of a corner arc of the bench before, has no
// direction of its own), at most a few vertices on and not past an end of an open contour.
int directionVertex(const Road& road, int v, int by) {
  const float* x = road.x;
  const float* y = road.y;
  const float reach = kWalkDirectionSteps * float(offset::realStep(std::max(std::fabs(x[v]), std::fabs(y[v]))));
  int j = v + by;
  for (int k = 1; k < kWalkDirectionReach && hdist(x[v], y[v], x[j], y[j]) < reach; ++k) {
    int status = 0;
    const int on = WrapIndex(road.n, road.closed, j + by, status);
    if (status != 0 || on == v) break;  // an end of an open contour, or round a closed one
    j = on;
  }
  return j;
}

// The walk along the contour from the road onwards, each vertex pushed out by the road width
// beyond its offset: a mitre point where the vertex is concave, its corner arc in walking order
// where it is convex. It ends once the source and the new contour both run past the ramp's
// horizontal length and a tenth; kRampOffEnd when it runs off an end of an open contour.
int walkContour(const Road& road, Walk& walk, CornerArcSlots& arc) {
  const float* x = road.x;
  const float* y = road.y;
  const float maxLength = 1.1f * std::fabs(road.interval / (road.grade / 100.0f));
  int next = walk.direction == 1 ? road.vertex + 2 : road.vertex - 1;
  const int visits = walk.direction == 1 ? road.n : road.n + 1;
  for (int visit = 1; visit <= visits && !walk.full; ++visit) {
    int status = 0;
    const int vertex = WrapIndex(road.n, road.closed, next, status);
    if (status != 0) return kRampOffEnd;
    // No bench face where the slope gives no run: the ramp cannot climb on there, and ends
    // before the new bench unless it reached it already.
    if (road.run(vertex) == 0) break;
    const int prev = vertex - walk.direction;
    const float seg = hdist(x[prev], y[prev], x[vertex], y[vertex]);
    walk.oldLength += seg;
    VertexOffsetResult r;
    const int before = directionVertex(road, vertex, -1), after = directionVertex(road, vertex, 1);
    const int straight = VertexOffset(x[before], y[before], x[vertex], y[vertex], x[after], y[after],
                                      road.run(vertex), road.width, r);
    if (straight == 0 && !r.convex) {
      float mx = 0, my = 0;
      MitrePoint(x[vertex], y[vertex], r, mx, my);
      appendWalkPoint(road, walk, mx, my, seg, vertex, r.dist);
    } else {
      const int step = CornerArc(x[vertex], y[vertex], r, 2, arc);
      bool first = true;
      for (int i = walk.direction == 1 ? 0 : 128; i >= 0 && i <= 128 && !walk.full; i += walk.direction * step) {
        appendWalkPoint(road, walk, arc.x[std::size_t(i)], arc.y[std::size_t(i)], first ? seg : 0.0f, vertex, r.dist);
        first = false;
      }
    }
    if (walk.oldLength > maxLength && walk.newLength > maxLength) break;
    next += walk.direction;
  }
  return kRampBuilt;
}

// The ramp's two edges at one record, heights above the source bench included.
struct Edges {
  Point3 a, b;
};

// The ramp reaches the new bench at record rec, whose edges are here (before: those of the
// record before it). The road's two ends on the new bench, exactly its width apart, take the
// place of that record, the records from it on moved two places up; they are the road segment
// of the next bench. The rest of that vertex's arc goes back to the ordinary offset, and the
// records of the vertices walked beyond are dropped.
void endRampAt(const Road& road, int direction, int rec, int lastRec, int vertex, bool stretched, const Edges& before,
               const Edges& here) {
  ExpandRequest& q = gExpandRequest;
  const float width = road.width;
  const Point3 &prevA = before.a, &prevB = before.b, &edgeA = here.a, &edgeB = here.b;
  // How far up this record's climb the new bench lies.
  const float climbed = (road.interval - prevA.z) / (edgeA.z - prevA.z);
  XY endA, endB;
  const float lenA = hdist(prevA.x, prevA.y, edgeA.x, edgeA.y), lenB = hdist(prevB.x, prevB.y, edgeB.x, edgeB.y);
  if (stretched) {
    endA = {prevA.x + climbed * (edgeA.x - prevA.x), prevA.y + climbed * (edgeA.y - prevA.y)};
    endB = lenB == 0 ? XY{edgeB.x, edgeB.y}
                     : XY{edgeB.x - (edgeB.x - prevB.x) * (1 - climbed) * lenA / lenB,
                          edgeB.y - (edgeB.y - prevB.y) * (1 - climbed) * lenA / lenB};
  } else {
    endB = {prevB.x + climbed * (edgeB.x - prevB.x), prevB.y + climbed * (edgeB.y - prevB.y)};
    endA = lenA == 0 ? XY{edgeA.x, edgeA.y}
                     : XY{edgeA.x - (edgeA.x - prevA.x) * (1 - climbed) * lenB / lenA,
                          edgeA.y - (edgeA.y - prevA.y) * (1 - climbed) * lenB / lenA};
  }
  const float wide = hdist(endA.x, endA.y, endB.x, endB.y);
  if (wide > 0) endA = {endB.x - (endB.x - endA.x) * width / wide, endB.y - (endB.y - endA.y) * width / wide};
  for (int i = lastRec; i >= rec; --i) {
    RoadRecord moved;
    ReadRoadRecord(road.unit, i, moved);
    WriteRoadRecord(road.unit, i + 2, moved);
  }
  const XY first = direction == 1 ? endB : endA, second = direction == 1 ? endA : endB;
  q.RoadX1[road.slot] = first.x;
  q.RoadY1[road.slot] = first.y;
  q.RoadX2[road.slot] = second.x;
  q.RoadY2[road.slot] = second.y;
  RoadRecord end;
  end.ax = endA.x;
  end.ay = endA.y;
  end.bx = endB.x;
  end.by = endB.y;
  end.vertex = vertex;
  end.x = endB.x;
  end.y = endB.y;
  WriteRoadRecord(road.unit, rec, end);
  end.x = endA.x;
  end.y = endA.y;
  WriteRoadRecord(road.unit, rec + 1, end);
  // The rest of that vertex's arc back at the ordinary offset; later vertices dropped.
  const float px = road.x[vertex], py = road.y[vertex];
  int kept = rec + 1;
  for (int i = rec + 2; i <= lastRec + 2; ++i) {
    RoadRecord rest;
    if (ReadRoadRecord(road.unit, i, rest) != rt::kOk || rest.vertex != vertex) break;
    const float offset = rest.offset;
    const float back = offset > 0 ? (offset - width) / offset : (width + offset) / offset;
    rest.x = px + (rest.x - px) * back;
    rest.y = py + (rest.y - py) * back;
    WriteRoadRecord(road.unit, i, rest);
    kept = i;
  }
  road.code[vertex] = road.mark(direction);
  q.RoadLastRec[road.slot] = kept;
}

// The ramp's profile over the walk's records, the road's first to lastRec: edge A climbs from
// the source bench at the grade, on the bench face where the contour is stretched (edge B
// the road width outside it), edge B on the face where it is squeezed. Returns the record where
// the ramp reaches the new bench (the ramp end), 0 when the records end before.
int profileRamp(const Road& road, int direction, int lastRec) {
  const float width = road.width, interval = road.interval;
  RoadRecord first;
  ReadRoadRecord(road.unit, road.firstRec, first);
  Edges before{{first.ax, first.ay, 0}, {first.bx, first.by, 0}};
  for (int i = road.firstRec + 1; i <= lastRec; ++i) {
    RoadRecord rec;
    if (ReadRoadRecord(road.unit, i, rec) != rt::kOk) break;
    const int vertex = rec.vertex;
    const float px = road.x[vertex], py = road.y[vertex], offset = rec.offset;
    const float absOffset = std::fabs(offset);
    const bool stretched = rec.newLen > rec.oldLen;
    Edges here;
    if (stretched) {
      // The height the bench face would reach at the record's point if it went on.
      const float faceHeight =
          offset > 0 ? interval * offset / (offset - width) : interval * offset / (width + offset);
      here.a = GradeCrossing({px, py, 0}, {rec.x, rec.y, faceHeight}, before.a, road.grade);
      here.b = {here.a.x + (rec.x - px) * width / absOffset, here.a.y + (rec.y - py) * width / absOffset, here.a.z};
    } else {
      const float baseHeight = offset > 0 ? interval - interval * offset / (offset - width)
                                          : interval - interval * offset / (width + offset);
      here.b = GradeCrossing({px, py, baseHeight}, {rec.x, rec.y, interval}, before.b, road.grade);
      here.a = {here.b.x + (px - rec.x) * width / absOffset, here.b.y + (py - rec.y) * width / absOffset, here.b.z};
    }
    rec.ax = here.a.x;
    rec.ay = here.a.y;
    rec.az = here.a.z;
    rec.bx = here.b.x;
    rec.by = here.b.y;
    rec.bz = here.b.z;
    WriteRoadRecord(road.unit, i, rec);
    if (std::fabs(here.a.z) >= std::fabs(interval)) {
      endRampAt(road, direction, i, lastRec, vertex, stretched, before, here);
      return i;
    }
    road.code[vertex] = road.mark(direction);
    before = here;
  }
  return 0;
}

// A closed contour's closing point is one vertex: when the ramp marked its first or its last
// copy, both carry the mark.
void joinClosingPoint(const Road& road, int direction) {
  if (road.closed && (road.code[1] == direction * road.number || road.code[road.n] == direction * road.number))
    road.code[1] = road.code[road.n] = road.mark(direction);
}

}  // namespace

int BuildRamp(int k, std::int8_t* code, bool closed, CornerArcSlots& arc, int& rampEnd, int doOffset,
              float offsetDistance) {
  ExpandRequest& q = gExpandRequest;
  const common::TraceBuffer& t = common::gTraceBuffer;
  Road road;
  road.number = k;
  road.slot = std::size_t(k);
  road.code = code;
  road.closed = closed;
  road.x = t.TraceX.data();
  road.y = t.TraceY.data();
  road.n = t.TraceNpt;
  road.unit = q.RoadsUnit;
  road.width = q.RoadWidth[road.slot];
  road.grade = q.ReqGrade[road.slot];
  road.interval = q.ReqInterval;
  road.vertex = q.RoadVertex[road.slot];
  int status = 0;
  road.nextVertex = WrapIndex(road.n, closed, road.vertex + 1, status);
  road.firstRec = k == 1 ? 1 : q.RoadLastRec[road.slot - 1] + 1;
  road.doOffset = doOffset;
  road.offsetDistance = offsetDistance;
  q.RoadFirstRec[road.slot] = road.firstRec;
  q.RoadLastRec[road.slot] = road.firstRec;
  rampEnd = 0;

  const int direction = walkingDirection(road);
  if (direction == 0) {
    rampEnd = -1;
    buildStraightRamp(road);
    return kRampBuilt;
  }
  Walk walk = startWalk(road, direction);
  if (walkContour(road, walk, arc) == kRampOffEnd) return kRampOffEnd;
  q.RoadLastRec[road.slot] = walk.lastRec;
  rampEnd = profileRamp(road, direction, walk.lastRec);
  joinClosingPoint(road, direction);
  return kRampBuilt;
}

}  // namespace pitdesign
