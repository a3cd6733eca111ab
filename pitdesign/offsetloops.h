// Loops a polyline makes where it crosses or touches itself: the small loops digitizer jitter
// leaves in a contour (a corner overshot and come back across), and those that rounding a bench
// line to the stored single precision makes far from the map's origin.
//
// Polylines are coordinate arrays with points 1 .. n, as in vertexgeometry.h; a closed one repeats
// its first point at n.
#pragma once
#include <utility>
#include <vector>

namespace pitdesign {

// A closed line split off another: points 1 .. n (element 0 is not read), the last repeating the
// first.
struct SplitLine {
  std::vector<float> x, y;
};

// Takes the loops out, in place. Where two segments cross, the stretch between them is turned
// round (a closed line keeps its sense): the points stay and stop crossing there. Where the line
// touches itself (a vertex on another segment; a segment folding back along the one before, whose
// vertex goes), or after many turns, the points between are replaced by that place, rounded to
// single precision: of a closed line the smaller of the two loops (by area), of an open line the
// loop between. A closed line touching itself at a place where both loops turn as it turns (a
// lobe hanging there) bounds the area of both: the lobe stays, or with `lobes` given is split off
// into a line of its own there (its own loops taken out), so that none is left touching. False
// when too few points are left for a line (2 for an open one, 4 for a closed one).
bool TakeOutLoops(std::vector<float>& x, std::vector<float>& y, bool closed, std::vector<SplitLine>* lobes = nullptr);

// True when the polyline neither crosses nor touches itself (its neighbouring segments share
// their end point only).
bool IsSimpleLine(const std::vector<float>& x, const std::vector<float>& y, bool closed);

// The pairs of segments that cross, touch or fold back along each other (segment a from point a
// to a + 1; the last segment of a closed line meeting its first comes as that pair reversed), in
// order.
std::vector<std::pair<int, int>> MeetingSegments(const std::vector<float>& x, const std::vector<float>& y, bool closed);

// A line rounded to single precision from the points ex, ey (1 .. n, as x and y): where rounding
// made it touch itself (the sides of a neck narrower than the reals' spacing laid onto one line,
// a vertex onto another segment, the arms of a hairpin laid back along each other), points there
// are rounded the other way instead, each coordinate to the real on the other side of its exact
// value, so still within one spacing of it: one point, or a stretch rounded onto another. A
// hairpin's tip rounded to one point keeps one point for each arm. The points in `fixed` stay.
// False when a touch is left that no such rounding undoes.
bool RoundApart(std::vector<float>& x, std::vector<float>& y, bool closed, const std::vector<double>& ex,
                const std::vector<double>& ey, const std::vector<std::pair<float, float>>& fixed = {});

// A line rounded to single precision from the points ex, ey (1 .. n, as x and y) whose stretches
// run nearer each other than the reals' spacing (the arms of a hairpin: the inner offset of a
// U-shaped line whose arms fall under it, at any angle): rounding each point to its nearest real
// can lay one arm beyond the other, the hairpin turned inside out, or across it. A point nearer
// another stretch of the line (not its own segments) than the reals' spacing there is rounded
// instead to the one of the four reals about its exact value (either way in x and in y) that lies
// farthest from that stretch, so still within one spacing of it: each arm keeps to its own side,
// and straight arms stay apart. The points in `fixed` stay.
void RoundOffNearStretches(std::vector<float>& x, std::vector<float>& y, bool closed, const std::vector<double>& ex,
                           const std::vector<double>& ey, const std::vector<std::pair<float, float>>& fixed = {});

// One part of a line of several parts: its points and whether it is closed.
struct PartPoints {
  std::vector<float>* x;
  std::vector<float>* y;
  bool closed;
};

// Parts of one line that touch or cross each other once rounded to single precision (the parts
// of a split a hair apart, far from the map's origin, rounded to one point): a point where two
// meet is moved by one step of the reals (the shortest of the eight first), to where its
// segments meet nothing; the points in `fixed` stay. Each part stays simple. False when a
// meeting is left that no such step undoes.
bool SeparateParts(const std::vector<PartPoints>& parts, const std::vector<std::pair<float, float>>& fixed = {});

}  // namespace pitdesign
