// The raw offset of a bench's source contour: every piece its vertices give, one after the
// other (offset points, corner arcs on the convex side, mitre points, corners joined through
// their vertex, a road's points), before the cleaning finds the true offset in it.
#pragma once
#include <cstdint>
#include <vector>

#include "pitdesign/benchtypes.h"
#include "pitdesign/offsetclean.h"

namespace pitdesign::offset {

// The origin the bench geometry of a contour is worked about. Single precision keeps about
// seven digits: a contour far from the map's origin against its own size (world coordinates of
// a large project) is worked about a round point near its centre, so that its offsets keep
// their detail. A step that is a power of two at least the contour's size keeps the shift
// exact both ways.
struct Frame {
  float cx = 0, cy = 0;
};
// The frame of the contour x, y (points 1 .. n).
Frame frameOf(const float* x, const float* y, int n);

// A raw offset being built: its points (about the frame's origin), the road each comes from (0
// for none), the corner arc it lies on (0 for none) with that arc's centre, and for the vertex
// of a corner joined through it that corner's mitre point. Points 1 .. n.
struct RawLine {
  std::vector<float> x{0}, y{0};
  std::vector<std::int8_t> road{0};
  std::vector<int> arc{0};
  std::vector<float> arcX{0}, arcY{0};
  std::vector<unsigned char> joined{0};
  std::vector<float> mitreX{0}, mitreY{0};
  int n() const { return int(x.size()) - 1; }
  // No points; the storage stays for the next bench.
  void clear() {
    for (auto* v : {&x, &y, &arcX, &arcY, &mitreX, &mitreY}) v->resize(1);
    road.resize(1);
    arc.resize(1);
    joined.resize(1);
  }
  void reserve(std::size_t count) {
    for (auto* v : {&x, &y, &arcX, &arcY, &mitreX, &mitreY}) v->reserve(count);
    road.reserve(count);
    arc.reserve(count);
    joined.reserve(count);
  }
  void add(float px, float py, int fromRoad = 0) {
    x.push_back(px);
    y.push_back(py);
    road.push_back(std::int8_t(fromRoad));
    arc.push_back(0);
    arcX.push_back(0);
    arcY.push_back(0);
    joined.push_back(0);
    mitreX.push_back(0);
    mitreY.push_back(0);
  }
  void addOnArc(float px, float py, int id, float cx, float cy) {
    add(px, py);
    arc.back() = id;
    arcX.back() = cx;
    arcY.back() = cy;
  }
  void addJoined(float px, float py, float mx, float my) {
    add(px, py);
    joined.back() = 1;
    mitreX.back() = mx;
    mitreY.back() = my;
  }
  // Appends point i of another raw line with what it is.
  void addFrom(const RawLine& o, int i) {
    const std::size_t k = std::size_t(i);
    add(o.x[k], o.y[k], o.road[k]);
    arc.back() = o.arc[k];
    arcX.back() = o.arcX[k];
    arcY.back() = o.arcY[k];
    joined.back() = o.joined[k];
    mitreX.back() = o.mitreX[k];
    mitreY.back() = o.mitreY[k];
  }
  RawPieces pieces() const {
    return {arc.data(), arcX.data(), arcY.data(), joined.data(), mitreX.data(), mitreY.data()};
  }
};


// The source less its shallow concave vertices: a vertex where the contour turns towards the
// offset side goes when the offset moves by at most shallowShare of the run for it, that is
// by the vertex's depth below the chord of its neighbours, or, where the neighbours lie within
// twice the run of each other, by how far the chord's offset passes their round corners
// (sqrt(D^2 + c^2 / 4) - D for a chord c); of two neighbours at most one goes. Crowded points (a
// zigzag) thus give a raw offset that crosses itself far less. Road vertices stay, and so do an
// open line's first and last two points (its end offsets go square to its end segments); a
// contour that meets itself, or would once its chords cut across, stays whole.
BenchSource withoutShallowConcaves(const BenchSource& s, const BenchParameters& p = {});

// The raw offset of the source (its points 0 .. npt + 1), n its loop end (npt + 1 closed, npt
// open), about the frame's origin, on one side: side 1 the run's own, -1 the other (the far
// side of the buffer round an open contour; code null there). Arcs are numbered by their
// vertex, from arcBase on.
void rawOffset(const BenchSource& s, const BenchParameters& p, int n, Frame f, int side, const std::int8_t* code,
               RawLine& w, int arcBase = 0);

// The round end of the buffer about an open contour's end point P: half a circle from a (an end
// offset) to the point opposite it, round the side the end's direction angle points to, in
// `steps` chords.
void capRound(RawLine& w, float px, float py, float ax, float ay, float directionAngle, int id, int steps);

// The road whose section of the raw offset crosses the rest of it, 0 when none does.
int roadAcrossBench(const RawLine& w, bool closed);

}  // namespace pitdesign::offset
