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

// The arc of a switchback on the points PX, PY (1-based, n points) for spot segment s and a
// tangent on segment tanSeg: about P(s) from 2·P(s) − P(s + 1) to P(s) continued along the
// segment before it when s < tanSeg, else about P(s + 1) from 2·P(s + 1) − P(s) to P(s + 1)
// continued back along the segment after it. Points 1 to 11 go to SX, SY (1-based), all at the
// spot segment's length from the centre, in single precision. False, with nothing written, when
// the turn has no geometry: no neighbouring segment on that side, a neighbour or spot segment of
// no length, or a neighbour that continues the spot segment straight on (the arc's ends then lie
// opposite each other and its middle is undefined).
bool SwitchbackArc(const float* PX, const float* PY, int n, int s, int tanSeg, float* SX, float* SY);

// The new point list of the polyline PX, PY (1-based, n points) with the 12 switchback points
// SX, SY (1-based) put in, written to OX, OY (1-based; room for n + 12): for s < tanSeg points
// 1 .. s, the switchback 1 .. 12, points tanSeg + 1 .. n; otherwise points 1 .. tanSeg, the
// switchback 12 down to 1, points s + 1 .. n. Returns the new count.
int SwitchbackList(const float* PX, const float* PY, int n, int s, int tanSeg, const float* SX, const float* SY,
                   float* OX, float* OY);

// The command routine, once per input token while SWBACK runs.
void SWBACK();

}  // namespace pitdesign
