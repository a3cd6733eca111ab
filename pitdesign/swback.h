// SWBACK: a switchback (hairpin turn) put into a road polyline of the edited map. The user picks
// the spot segment (its length is the radius of the turn), then a tangent point on the same
// polyline; an arc of 11 points about one end of the spot segment and the tangent point are
// previewed, and FINISH (or another command keyword) replaces the stretch between spot and
// tangent by these 12 points, as a new trace, the old one deleted so that UNDOIT brings it back.
#pragma once
#include <array>

namespace pitdesign {

// Longest polyline that can take a switchback: 12 points more fill a trace.
constexpr int kSwitchbackMaxPoints = 19988;
constexpr int kSwitchbackPoints = 12;

// The switchback in progress. The 12 points are kept in map coordinates here; the digitized
// points of the command state hold them as drawn (view coordinates), with NDig 12 once the
// tangent is accepted.
struct SwitchbackState {
  int SpotSeg = 0;  // points SpotSeg and SpotSeg + 1 of the picked polyline
  int TanSeg = 0;   // segment holding the tangent point
  std::array<float, kSwitchbackPoints + 1> PointX{}, PointY{};  // 1-based
};
inline SwitchbackState gSwitchback;

// Why a turn cannot be built (SwitchbackArc).
enum SwitchbackFault : int {
  kSwitchbackBuilt = 0,
  kSwitchbackZeroLength = 1,  // the spot segment or the neighbouring one has no length
  kSwitchbackNoBefore = 2,    // the tangent lies after the spot, and no segment comes before it
  kSwitchbackNoAfter = 3,     // the tangent lies before the spot, and no segment comes after it
};

// The arc of a switchback on the points PX, PY (1-based, n points) for spot segment s and a
// tangent (tx, ty) on segment tanSeg: about P(s) from 2·P(s) − P(s + 1) to P(s) continued along
// the segment before it when s < tanSeg, else about P(s + 1) from 2·P(s + 1) − P(s) to P(s + 1)
// continued back along the segment after it. Points 1 to 11 go to SX, SY (1-based), all at the
// spot segment's length from the centre, in single precision. A neighbour that continues the
// spot segment straight on puts the arc's ends opposite each other, where the chord between them
// passes through the centre: the arc is then the half circle on the tangent point's side (on the
// left of the road when the tangent lies on its line), in equal steps. Otherwise nothing is
// written and the result says why.
int SwitchbackArc(const float* PX, const float* PY, int n, int s, int tanSeg, float tx, float ty, float* SX, float* SY);

// The new point list of the polyline PX, PY (1-based, n points) with the 12 switchback points
// SX, SY (1-based) put in, written to OX, OY (1-based; room for n + 12): for s < tanSeg points
// 1 .. s, the switchback 1 .. 12, points tanSeg + 1 .. n; otherwise points 1 .. tanSeg, the
// switchback 12 down to 1, points s + 1 .. n. Returns the new count.
int SwitchbackList(const float* PX, const float* PY, int n, int s, int tanSeg, const float* SX, const float* SY,
                   float* OX, float* OY);

// The command routine, once per input token while SWBACK runs.
void SWBACK();

}  // namespace pitdesign
