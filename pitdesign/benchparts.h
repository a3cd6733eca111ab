// One bench of an expansion, as a pure function of its source contour: the raw offset of the
// contour (offset points, corner arcs, mitre points, corners joined through their vertex, a
// road's points in place of its vertices, round ends and the far side of an open contour), its
// cleaning into the parts of the true offset (offsetclean.h), each part back on the map's
// reals, thinned and freed of the loops rounding made. No globals, no boxes, no files: the runs
// and the roads' points come in with the source, and what went wrong goes out as a fault.
#pragma once
#include "pitdesign/benchtypes.h"
#include "pitdesign/offsettolerances.h"

namespace pitdesign {

// The bench as written: by the fast path, checked; where a part fails its check, by the plain
// path, checked again; failing again, no parts and CheckFailed. params: the tolerances and
// scales of the offset and its check (offsettolerances.h), passed on to every step.
BenchOutcome BenchParts(const BenchSource& source, const BenchParameters& params = {});

// The two paths. The fast one takes the contour's shallow concave vertices out first and gives
// Clipper the steady runs of the raw offset by their chords (offsetchords.h). The plain one sees
// every point: a closed contour with one run and no road is offset by Clipper's own buffer in
// double precision, any other by the raw offset cleaned point by point.
using BenchPath = BenchOutcome (*)(const BenchSource&, const BenchParameters&);
BenchOutcome FastBenchParts(const BenchSource& source, const BenchParameters& params = {});
BenchOutcome PlainBenchParts(const BenchSource& source, const BenchParameters& params = {});
BenchOutcome CheckedBenchParts(const BenchSource& source, BenchPath fast, BenchPath plain,
                               const BenchParameters& params = {});

}  // namespace pitdesign
