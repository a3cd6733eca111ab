// The raw line of a bench offset on integer coordinates about its own centre (Clipper's
// points), the raw points found at each integer point, and the boundary rings of its region:
// shared by the cleaning (offsetclean.cpp) and its chord speed-up (offsetchords.cpp).
#pragma once
#include <polyclipping/clipper.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pitdesign/offsettolerances.h"

namespace pitdesign::offset {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// A table from the points of a path to the first place (from 0) each is found at, by open
// addressing. It holds the places alone and reads the points from the path: a small table, which
// stays in the cache. Every bench needs one of about the same size: the storage is kept.
class PlaceTable {
 public:
  PlaceTable() = default;
  PlaceTable(const PlaceTable&) = delete;  // it points at its path
  PlaceTable& operator=(const PlaceTable&) = delete;
  // Empty, for up to count places of the path (which stays where it is while the table is used).
  void reset(const Path& path, std::size_t count) {
    std::size_t cap = 16;
    while (cap < 2 * count) cap <<= 1;
    places_.assign(cap, -1);
    mask_ = cap - 1;
    path_ = &path;
  }
  // The first place entered of the point p, -1 when none.
  int find(const IntPoint& p) const {
    for (std::size_t i = slot(p);; i = (i + 1) & mask_) {
      const int v = places_[i];
      if (v < 0 || (*path_)[std::size_t(v)] == p) return v;
    }
  }
  // The first place entered of the point at place v; v, entered, when it is the first.
  int insert(int v) {
    const IntPoint& p = (*path_)[std::size_t(v)];
    for (std::size_t i = slot(p);; i = (i + 1) & mask_) {
      const int u = places_[i];
      if (u < 0) {
        places_[i] = v;
        return v;
      }
      if ((*path_)[std::size_t(u)] == p) return u;
    }
  }

 private:
  std::size_t slot(const IntPoint& p) const {
    const std::uint64_t a = std::uint64_t(p.X), b = std::uint64_t(p.Y);
    return std::size_t((a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (a >> 29)) & mask_;
  }
  std::vector<int> places_;
  std::size_t mask_ = 0;
  const Path* path_ = nullptr;
};

// The raw line on integer coordinates about its own centre, and the raw points at each integer
// point.
struct Raw {
  double cx = 0, cy = 0, scale = 1;
  Path path;           // raw point i + 1 at path[i]
  PlaceTable first;    // the first raw point (from 0) at a point
  std::vector<int> next;  // the next raw point at the same place, -1
  double tol = 0;      // the sliver width, in integer units
  BenchParameters params;  // those it was made and is cleaned with

  int size() const { return int(path.size()); }
  const IntPoint& at(int i) const { return path[std::size_t(i)]; }
  // The raw points (from 0) at p, first to last; none when p is no raw point.
  template <class F>
  void each(const IntPoint& p, F f) const {
    for (int i = first.find(p); i >= 0; i = next[std::size_t(i)]) f(i);
  }
};

// The raw line x, y (points 1 .. n) on integer coordinates about its centre, scaled by a power
// of two so that its extent fills the parameters' intRange; false when it has no extent or a
// point that is no number.
bool makeRaw(const float* x, const float* y, int n, const BenchParameters& p, Raw& r);

// A boundary ring, and the raw point (from 0) each of its points is known to be: a point put back
// along a chord, which no other raw point shares and the ring passes once; -1 where it is to be
// looked up.
struct Ring {
  Path pts;
  std::vector<int> known;
};

}  // namespace pitdesign::offset
