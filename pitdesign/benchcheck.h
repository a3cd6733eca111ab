// The check every bench passes before it is written: each part is simple, a closed part turns as
// the true offset does (as its contour, a hole the other way), and every vertex lies within
// checkShare of the run (plus checkSteps steps of the map's reals, offsettolerances.h) of the
// distance it was offset by from the bench before, on the side it was offset to; so does the
// middle of a segment longer than four runs, within the thinning's band more. A wrong line in a
// pit design is worse than a missing one: a bench that fails is computed again by the plain path,
// and failing again is not written (benchparts.h).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "pitdesign/benchtypes.h"
#include "pitdesign/offsettolerances.h"

namespace pitdesign {

struct BenchCheck {
  int part = 0;     // the first part that fails, from 1; 0 when every part passes
  std::string why;  // what is wrong with it, for the box
  bool ok() const { return part == 0; }
};

// The parts as they would be written, against the source they were offset from. Where a road
// lies on the source its ramp's points lie off the run by design: near the road, within the
// ground its ramp may take (BenchSource::rampGround), the parts are checked for being simple and
// their sense only; everywhere else, also on the part that carries the road, as any bench is.
// Where the runs differ from point to point (a slope
// template, the dump surface) a vertex may lie at any distance between the least and the
// greatest of them. An open contour's side is not checked: where the offsets of two of its
// stretches meet, the nearest stretch may lie on either side.
BenchCheck CheckBench(const BenchSource& source, const std::vector<BenchLine>& parts,
                      const BenchParameters& params = {});

// The same in two steps: what the check needs of the source, made ready (while the bench is
// being offset, on another thread), then the check of the parts offset from it. The source must
// stay where it is in between; the storage is kept from source to source.
class BenchChecker {
 public:
  BenchChecker();
  ~BenchChecker();
  BenchChecker(const BenchChecker&) = delete;
  BenchChecker& operator=(const BenchChecker&) = delete;
  void prepare(const BenchSource& source, const BenchParameters& params);
  BenchCheck check(const std::vector<BenchLine>& parts) const;

 private:
  struct Ready;
  std::unique_ptr<Ready> ready_;
};

}  // namespace pitdesign
