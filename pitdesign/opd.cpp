/*
 * Finds contours lying wholly inside another contour of the same bench and marks the blocks within
 * them in the mined-bits work file. CHECK4HOLES first has readContours load every usable contour
 * into one shared point store, each Polygon keeping its index range, bench level and bounding box.
 * It then rewinds the unit and pairs polygons of equal level whose boxes overlap, testing
 * containment with inside. For each hole, mark rewrites the rows of that bench's records where a
 * block centre falls inside it.
 */
#include "pitdesign/opd.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "pitdesign/gridcalc.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/topogrid.h"
#include "runtime/codec.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

struct Polygon {
  int level = 0;
  // Inverted extremes, so the first point replaces both bounds of each axis.
  double xmin = 9e20, xmax = -9e20, ymin = 9e20, ymax = -9e20;
  std::size_t first = 0, last = 0;  // points first .. last - 1 of the store
  // Holds j + 1, so that 0 keeps meaning "no container"; a container at index 0 is stored as 1.
  int holeOf = 0;                   // 0, or the number of a polygon that contains this one
};

struct Point {
  float x, y;
};

// Reads the contours; false when a contour of more than 20,000 points ends the check.
bool readContours(int unit, std::vector<Polygon>& polys, std::vector<Point>& store) {
  const auto& p = common::gProjectParams;
  for (;;) {
    float elevation = 0;
    int unused1 = 0, unused2 = 0, count = 0;
    // A failed header read is taken as the end of the file, which counts as a complete read.
    if (rt::readFree(unit, {elevation, unused1, unused2, count}) != rt::kOk) return true;
    // Checked against the count in the header, before duplicates are dropped, so a header of
    // 20,001 ends the whole check.
    if (count > kMaxHolePoints) return false;
    std::vector<Point> pts;
    pts.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      double x = 0, y = 0;
      // A contour cut short by the end of the file is dropped, and the read still counts as
      // complete.
      if (rt::readFree(unit, {x, y}) != rt::kOk) return true;
      const Point q{float(x), float(y)};
      // Only consecutive repeats are removed; a closing point that repeats the first stays.
      if (!pts.empty() && pts.back().x == q.x && pts.back().y == q.y) continue;
      pts.push_back(q);
    }
    // Two distinct points enclose no area.
    if (pts.size() <= 2 || OutsideProject(elevation)) continue;
    // Once kMaxHolePolygons contours are held, later ones are skipped but still read.
    if (polys.size() >= std::size_t(kMaxHolePolygons)) continue;
    Polygon poly;
    poly.level = BenchIndex(elevation, float(p.ProjDZ), float(p.ProjZ0), p.ProjNZ);
    poly.first = store.size();
    for (const Point& q : pts) {
      poly.xmin = std::min(poly.xmin, double(q.x));
      poly.xmax = std::max(poly.xmax, double(q.x));
      poly.ymin = std::min(poly.ymin, double(q.y));
      poly.ymax = std::max(poly.ymax, double(q.y));
      store.push_back(q);
    }
    poly.last = store.size();
    polys.push_back(poly);
  }
}

// The points of polygon j, less (dx, dy).
GridPolygon load(const Polygon& j, const std::vector<Point>& store, float dx, float dy) {
  GridPolygon p;
  for (std::size_t k = j.first; k < j.last; ++k) {
    p.u.push_back(store[k].x - dx);
    p.v.push_back(store[k].y - dy);
  }
  return p;
}

// True when every point of i lies inside j. The test runs within j's own box (both shifted to
// its lower corner): map coordinates west or south of the project origin are negative, which
// says nothing about being outside j.
bool inside(const Polygon& i, const Polygon& j, const std::vector<Point>& store) {
  const float dx = float(j.xmin), dy = float(j.ymin);
  const GridPolygon p = load(j, store, dx, dy);
  const float umax = float(j.xmax) - dx, vmax = float(j.ymax) - dy;
  for (std::size_t k = i.first; k < i.last; ++k) {
    if (!InPolygon(store[k].x - dx, store[k].y - dy, p, umax, vmax)) return false;
  }
  return true;
}

// Marks every block of hole i whose centre lies inside it.
void mark(const Polygon& i, const std::vector<Point>& store) {
  GridParams& g = gGridParams;
  const GridPolygon p = PolygonToGrid(load(i, store, 0.0f, 0.0f));
  const int rowLo = g.BoxRowMin, rowHi = g.BoxRowMax, colLo = g.BoxColMin, colHi = g.BoxColMax;
  const std::size_t words = std::size_t(g.GridNCol) * std::size_t(g.MinedWords);
  std::vector<std::uint8_t> bytes(4 * words);
  std::vector<std::uint32_t> bits(words);
  const float umax = g.GridXLen, vmax = g.GridYLen;
  for (int row = rowLo; row <= rowHi; ++row) {
    // Rows of each bench are consecutive records; e.g. level 3 with GridNRow 50 and row 7 gives
    // record 107.
    const long long rec = static_cast<long long>(i.level - 1) * g.GridNRow + row;
    if (rt::readRecord(g.MinedUnit, rec, bytes.data()) != rt::kOk) continue;  // outside the work window
    for (std::size_t k = 0; k < words; ++k) bits[k] = std::uint32_t(rt::getI4(bytes.data(), 4 * k));
    bool marked = false;
    for (int col = colLo; col <= colHi; ++col) {
      // The block centre sits half a cell back; e.g. col 1, GridXLen 100, GridNCol 50 gives u =
      // 1.0.
      const float u = (float(col) - 0.5f) * g.GridXLen / float(g.GridNCol);
      const float v = (float(row) - 0.5f) * g.GridYLen / float(g.GridNRow);
      if (!InPolygon(u, v, p, umax, vmax)) continue;
      for (int c = 1; c <= g.SubCols; ++c)
        for (int r = 1; r <= g.SubRows; ++r) SetMinedBit(col, c, r, 1, bits.data(), g.SubCols, g.SubRows);
      marked = true;
    }
    // Rows where nothing was marked are not written back.
    if (!marked) continue;
    for (std::size_t k = 0; k < words; ++k) rt::putI4(bytes.data(), 4 * k, std::int32_t(bits[k]));
    rt::writeRecord(g.MinedUnit, rec, bytes.data());
  }
}

}  // namespace

void CHECK4HOLES(bool& found, bool progress, int unit) {
  (void)progress;
  found = false;
  std::vector<Polygon> polys;
  std::vector<Point> store;
  try {
    // On allocation failure the message is printed and found stays false.
    polys.reserve(std::size_t(kMaxHolePolygons));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, " Not enough room in memory for unmined checking!\n");
    return;
  }
  const bool complete = readContours(unit, polys, store);
  // Rewound whether or not the read was complete.
  rt::rewindUnit(unit);
  if (!complete) return;

  for (std::size_t i = 0; i < polys.size(); ++i)
    for (std::size_t j = 0; j < polys.size() && polys[i].holeOf == 0; ++j) {
      const Polygon &a = polys[i], &b = polys[j];
      if (j == i || a.level != b.level) continue;
      // Disjoint boxes cannot contain one another, which saves the point-by-point test.
      if (b.xmin > a.xmax || a.xmin > b.xmax || b.ymin > a.ymax || a.ymin > b.ymax) continue;
      if (inside(a, b, store)) {
        polys[i].holeOf = int(j) + 1;
        found = true;
      }
    }
  if (!found) return;
  for (const Polygon& i : polys)
    if (i.holeOf > 0) mark(i, store);
}

}  // namespace pitdesign
