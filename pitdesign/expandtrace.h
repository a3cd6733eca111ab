// The expansion engine: turns a bench contour into a series of new contours one bench apart,
// upwards or downwards, by the request.
//
// Each bench offsets the current contour sideways by the horizontal run of one bench (fixed
// angle, horizontal offset or slope template), names the new contour after its elevation and
// appends it to the write slot; the new contour is the source of the next bench. Each road of
// the request climbs the bench face as a ramp at its grade and is found again on the new
// contour; the ramp edge lines are appended as RAMP traces at the end, as RampOption says.
#pragma once
#include <vector>

#include "pitdesign/expandrequest.h"
#include "runtime/text.h"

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

// A contour to expand: its name and points 1 .. n() (x[0], y[0] unused).
struct ExpandContour {
  rt::Text<16> name;
  std::vector<float> x{0}, y{0};
  int n() const { return int(x.size()) - 1; }
};

// The contour in the current trace record.
ExpandContour RecordContour();

// What an expansion built: its ExpandResult, the benches built, and the records it appended to
// the write slot (bench contours in the order written, then ramp lines).
struct ExpandBuilt {
  int result = kExpandDone;
  int benches = 0;
  std::vector<int> records;
};

// Expands the source by the request; the request becomes the engine's working copy in
// gExpandRequest, where the slope runs and the ramps read it and the roads' working fields are
// kept. Preconditions: the current trace record is the source's (its type and attributes go to
// the new contours), the read slot is the edited map and the write slot its working pair.
ExpandBuilt ExpandTrace(const ExpandRequest& request, const ExpandContour& source, ExpandOptions& options);

}  // namespace pitdesign
