// The chord speed-up of the cleaning: stretches of the raw line that Clipper need not see point
// by point. The raw line is cut into runs that go steadily one way (every step ahead along the
// run's first few, up to chordRun steps, offsettolerances.h). The middle of a run (all but a few
// steps at either end) cannot cross itself; when the hull of its points is apart from every other run's (the points
// of the two fall apart along some axis), nothing crosses it either, and it lies on the bench
// line whole or not at all, as does its chord, which sweeps no other part of the line. Such a
// middle goes to Clipper as its chord and comes back with its points: the union costs in the
// points where the line folds, not in all of them.
#pragma once
#include <vector>

#include "pitdesign/offsetgrid.h"

namespace pitdesign::offset {

struct Chunks {
  std::vector<int> start;     // raw point (from 0) each chunk starts at; the next one's start ends it
  std::vector<char> reduced;  // the chunk went to Clipper as its chord
};

// The chunks of the raw line: none (the line goes to Clipper whole) when it is short.
Chunks chunksOf(const Raw& r);
// The raw line as Clipper gets it: reduced chunks by their chord.
void reducedPath(const Raw& r, const Chunks& c, Path& out);
// A ring of Clipper's with the points of its reduced chunks put back, into `out`.
void expanded(const Raw& r, const Chunks& c, const Path& ring, Ring& out);

}  // namespace pitdesign::offset
