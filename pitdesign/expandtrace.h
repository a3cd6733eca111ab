// The expansion engine: turns the bench contour in the current trace record into a series of
// new contours one bench apart, upwards or downwards, by the request in gExpandRequest.
//
// Each bench offsets the current contour sideways by the horizontal run of one bench (fixed
// angle, horizontal offset or slope template), names the new contour after its elevation and
// appends it to the write slot; the new contour is the source of the next bench. Each road of
// the request climbs the bench face as a ramp at its grade and is found again on the new
// contour; the ramp edge lines are appended as RAMP traces at the end, as RampOption says.
#pragma once

namespace pitdesign {

// The answer-set values the engine works with; DensifyInterval comes back raised to at least
// 1.0 when densifying, for the caller to keep.
struct ExpandOptions {
  int Densify = 0;
  float DensifyInterval = 0;
  int DoOffset = 0;  // 1: a horizontal offset that keeps the contour's name
  float OffsetDistance = 0;
  int RampOption = 0;  // 0 no ramp lines, 1 ramp lines and pit contours, 2 ramp lines only
  int RoadCount = 0;   // roads 1 .. RoadCount of the request
  void (*DrawNew)(int record) = nullptr;   // draws a trace just written, when set
  void (*DrawRamp)(int record) = nullptr;  // draws a ramp line just written, when set
};

enum ExpandResult : int {
  kExpandDone = 0,     // every bench asked for was built (or found already there)
  kExpandRefused = 1,  // refused before anything was written; a box said why
  kExpandStopped = 2,  // stopped early (point limit, a road that cannot be built); a box named the
                       // benches built
};

// Preconditions: the current trace record holds the contour (read from its record just
// before), the read slot is the edited map and the write slot its working pair.
int ExpandTrace(ExpandOptions& options);

}  // namespace pitdesign
