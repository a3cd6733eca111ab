// The types of one bench of an expansion: the source contour it is offset from (its points,
// runs and roads), a line of the bench as written, and what came of the offset.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pitdesign/expandrequest.h"

namespace pitdesign {

// A bench line: points 1 .. n (element 0 is not read); closed when its last point repeats its
// first.
struct BenchLine {
  std::vector<float> x{0}, y{0};
  // Found simple (IsSimpleLine) as it stands: the check of the bench need not look again.
  bool simple = false;
  int n() const { return int(x.size()) - 1; }
};

struct BenchSource {
  // Points 0 .. npt + 1 in map coordinates: 0 a copy of the last point, npt + 1 point 2 of a
  // closed contour or the last segment of an open one continued.
  std::vector<float> x, y;
  int npt = 0;
  bool closed = false;
  // The sense of a closed contour as digitized, where its points here are thinned from it: 1
  // counter-clockwise, -1 clockwise; 0 takes the sense of the points here.
  int sense = 0;
  std::vector<float> runs;  // the run at each point 0 .. npt + 1, to the left of travel
  // Roads: the code of each vertex 0 .. npt + 1 (0 none, k / -k road k in order / reversed, 4
  // consumed; empty when no road lies on the contour) and road k's points on the new bench.
  std::vector<std::int8_t> roadCode;
  std::array<std::vector<std::pair<float, float>>, kMaxRoads + 1> roadPoints;
  // The road segments (x1, y1, x2, y2) the thinning keeps, and the roads of the request.
  std::vector<std::array<float, 4>> keepSegments;
  int roadCount = 0;
  // Where each road's ramp may leave the run on the new bench: within `reach` of the road's
  // segment on this contour (x1, y1, x2, y2), that is the road's width, a tenth more than the
  // ramp's horizontal length (the farthest its walk goes along the contour) and the run; reach 0
  // where no ramp of that road is built on this bench.
  struct RampGround {
    std::array<float, 4> segment{};
    float reach = 0;
  };
  std::array<RampGround, kMaxRoads + 1> rampGround{};
};

enum class BenchFault {
  None,
  NoRun,       // the runs give a point that is no number
  RoadAcross,  // a road's section of the raw offset crosses the rest of it, or its segment is cut
  TooLong,     // a part would pass kMaxPolylinePoints
  CheckFailed, // a part fails the check of a bench (benchcheck.h), by either path
};

struct BenchOutcome {
  std::vector<BenchLine> parts;  // none: no room is left for the bench
  int cleaned = 0;               // the parts of the cleaning, before thinning
  BenchFault fault = BenchFault::None;
  int road = 0;     // the road of RoadAcross
  std::string why;  // what is wrong with the bench of CheckFailed
  bool chordsDecide = false;  // a part of the cleaning where arc chords decide (offsetclean.h)
};

}  // namespace pitdesign
