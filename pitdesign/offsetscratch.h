// The storage the bench offset keeps from bench to bench, one per thread: every bench needs it
// again at about the same size, and growing it anew for each costs more than some benches take.
// Each routine takes its own member; a thread's helper (helperthread.h) has its own.
#pragma once
#include <cstddef>
#include <vector>

#include "pitdesign/benchcheck.h"
#include "pitdesign/helperthread.h"
#include "pitdesign/offsetgrid.h"
#include "pitdesign/offsetraw.h"

namespace pitdesign {

namespace offset {

// The source contour about the frame's origin (points 0 .. npt + 1), the run at each point on
// the side offset, and the direction angles of each segment, from point s to s + 1 and back.
struct Contour {
  std::vector<float> x, y, runs, ahead, back;
  float X(int i) const { return x[std::size_t(i)]; }
  float Y(int i) const { return y[std::size_t(i)]; }
  float run(int i) const { return runs[std::size_t(i)]; }
};

// A boundary ring's points: raw points as they are (raw their number), crossing points from the
// integer ones (raw 0); and where each lies along the raw line (at: a raw point's number, a
// crossing's first segment and a half, a mitre point its vertex's number).
struct RingPoints {
  std::vector<double> x, y, at;
  std::vector<int> raw;
};

// The storage of a cleaning (offsetclean.h).
struct CleanWork {
  Raw raw;
  Path reduced;
  Ring scratch;
  std::vector<Ring> rings;  // the boundary rings: the first `used` of them
  std::size_t used = 0;
  RingPoints pts;
  PlaceTable seen;  // the points of a ring split where it touches itself
};

// A segment's box, and the part it belongs to, for the sweeps over a line's segments
// (offsetloops.h).
struct SegmentBox {
  float x0, x1, y0, y1;
  int s;
};
struct PartSegmentBox {
  float x0, x1, y0, y1;
  int part, s;
};

}  // namespace offset

// What the check's queries of a source's segment grid keep (benchcheck.cpp): the query that last
// looked at each run.
struct SeenRuns {
  std::vector<unsigned> seen;
  unsigned stamp = 0;
};

struct OffsetScratch {
  offset::Contour contour;             // the source about its frame (offsetraw.cpp)
  offset::RawLine raw;                 // the fast path's raw offset (benchparts.cpp)
  offset::CleanWork clean;             // the cleaning (offsetclean.cpp)
  std::vector<offset::SegmentBox> meetBoxes;           // the sweeps (offsetloops.cpp)
  std::vector<offset::PartSegmentBox> partBoxes;
  std::vector<int> thinKept, contourKept;  // the points ThinPolyline and ThinContour keep
  SeenRuns seenRuns;                   // the check's grid queries (benchcheck.cpp)
  BenchChecker checker;                // the check made ready beside the fast path
  // Last, so that it is stopped first: its job may use the checker.
  HelperThread helper;

  // The calling thread's.
  static OffsetScratch& mine();
};

}  // namespace pitdesign
