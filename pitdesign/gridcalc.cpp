/*
 * Maps contours and polygons onto the topography grid and measures dump volume on it.
 * CheckContourLimits and PolygonToGrid write box bounds into gGridParams. PolygonPlace,
 * LeftOutside::note and DumpVolume then read those bounds, so PolygonToGrid must run first. Inside
 * tests count the polygon edges crossed left of a point, either one point at a time (InPolygon) or
 * along a whole sub-row (RowCrossings). DumpVolume adds up sub-block heights inside a polygon and
 * marks each counted sub-block as mined, so later calls for the same bench do not count it again.
 */
#include "pitdesign/gridcalc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/elevname.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/topogrid.h"
#include "runtime/codec.h"
#include "runtime/units.h"

namespace pitdesign {

// Truncates a 1-based fractional index and clamps it to 1..n; NaN and values below 1 give 1. For
// example, with n 10, 3.7 gives 3 and 12 gives 10.
int GridIndex(double f, int n) {
  if (!(f >= 1.0)) return 1;
  if (f >= double(n)) return std::max(n, 1);
  return int(f);
}

float ContourElevation(const rt::Text<16>& name) {
  // -99999 is what comes back if BenchElevation does not write z.
  float z = -99999.0f;
  common::BenchElevation(name, z);
  return z;
}

bool OutsideProject(float z) {
  const auto& p = common::gProjectParams;
  // The project range includes its ends; for example, ProjZ0 100, ProjNZ 20 and ProjDZ 10 accept
  // 100 through 300.
  return z < p.ProjZ0 || z > p.ProjZ0 + p.ProjNZ * p.ProjDZ;
}

bool CheckContourLimits(bool skipOutside) {
  GridParams& g = gGridParams;
  const auto& p = common::gProjectParams;
  auto& t = common::gTraceBuffer;
  // With nothing picked, these start values remain, and both box ranges come out with min above
  // max, so loops over them run zero times.
  int low = 99999, high = 0;
  float vLow = 1.0e30f, vHigh = -1.0e30f;
  const int slot = t.ReadSlot;
  for (int rec = 1; rec <= t.SlotCount[slot]; ++rec) {
    if (!editor::IsPicked(rec)) continue;
    t.SlotRec[slot] = rec;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // A failed header read returns false without a box.
    if (common::ReadTraceHead(xmin, xmax, ymin, ymax) != 0) return false;
    const float z = ContourElevation(t.TraceName);
    if (OutsideProject(z) && skipOutside) continue;
    if (OutsideProject(z)) {
      kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "ERROR: Contour is Above/Below Project limits",
                      kOpenTopoErrorTitle);
      return false;
    }
    // The column bounds take the lowest and highest bench index of the picked contours, not a u
    // extent.
    const int b = BenchIndex(z, float(p.ProjDZ), float(p.ProjZ0), p.ProjNZ);
    low = std::min(low, b);
    high = std::max(high, b);
    const float cx[4] = {xmin, xmax, xmax, xmin}, cy[4] = {ymin, ymin, ymax, ymax};
    for (int i = 0; i < 4; ++i) {
      float u = 0, v = 0;
      ToGrid(g, cx[i], cy[i], u, v);
      vLow = std::min(vLow, v);
      vHigh = std::max(vHigh, v);
    }
  }
  g.BoxColMin = low;
  g.BoxColMax = high;
  // Row bounds are widened by one row each way. For example, GridYLen 1000 and GridNRow 50 turn
  // vLow 230 into 11.5 - 1, giving row 10, and vHigh 470 into 23.5 + 1, giving row 24.
  g.BoxRowMin = GridIndex(double(vLow) / g.GridYLen * g.GridNRow - 1.0, g.GridNRow);
  g.BoxRowMax = GridIndex(double(vHigh) / g.GridYLen * g.GridNRow + 1.0, g.GridNRow);
  return true;
}

GridPolygon WorkPolygon(int n) {
  const auto& w = common::gWorkPoints;
  // Work points are 1-based; n is clamped to the points available, and a negative n gives an empty
  // polygon.
  const std::size_t m = std::size_t(std::clamp(n, 0, int(w.WorkX.size()) - 1));
  return {{w.WorkX.begin() + 1, w.WorkX.begin() + 1 + std::ptrdiff_t(m)},
          {w.WorkY.begin() + 1, w.WorkY.begin() + 1 + std::ptrdiff_t(m)}};
}

GridPolygon PolygonToGrid(GridPolygon polygon) {
  GridParams& g = gGridParams;
  g.BoxUMin = 1.0e20f;
  g.BoxUMax = -1.0e20f;
  g.BoxVMin = 1.0e20f;
  g.BoxVMax = -1.0e20f;
  for (std::size_t i = 0; i < polygon.u.size(); ++i) {
    float u = 0, v = 0;
    ToGrid(g, polygon.u[i], polygon.v[i], u, v);
    polygon.u[i] = u;
    polygon.v[i] = v;
    g.BoxUMin = std::min(g.BoxUMin, u);
    g.BoxUMax = std::max(g.BoxUMax, u);
    g.BoxVMin = std::min(g.BoxVMin, v);
    g.BoxVMax = std::max(g.BoxVMax, v);
  }
  // Block bounds are the polygon's u/v extent in block units, padded by one block and then clamped
  // to the grid.
  g.BoxColMin = GridIndex(double(g.BoxUMin) / g.GridXLen * g.GridNCol - 1.0, g.GridNCol);
  g.BoxColMax = GridIndex(double(g.BoxUMax) / g.GridXLen * g.GridNCol + 1.0, g.GridNCol);
  g.BoxRowMin = GridIndex(double(g.BoxVMin) / g.GridYLen * g.GridNRow - 1.0, g.GridNRow);
  g.BoxRowMax = GridIndex(double(g.BoxVMax) / g.GridYLen * g.GridNRow + 1.0, g.GridNRow);
  return polygon;
}

namespace {

// The crossing of the edge from point m to point k with the line at V, when the edge counts for
// it.
inline bool edgeCrossing(const GridPolygon& p, std::size_t m, std::size_t k, float V, float& cross) {
  const float v0 = p.v[m], v1 = p.v[k];
  // Horizontal edges never count. Otherwise an edge counts for V above its lower end and up to its
  // upper end (an edge from v 2 to v 5 counts for V in (2, 5]). This way a vertex that the outline
  // passes through is counted exactly once.
  if (v0 == v1 || (V <= v0) != (v1 < V)) return false;
  // Linear interpolation: an edge from (0, 2) to (10, 6) crosses V 3 at u 2.5.
  cross = p.u[m] + (p.u[k] - p.u[m]) * (V - v0) / (v1 - v0);
  return true;
}

}  // namespace

bool InPolygon(float U, float V, const GridPolygon& polygon, float UMax, float VMax) {
  const std::size_t n = polygon.u.size();
  // An empty polygon stands for the whole grid.
  if (n == 0) return true;
  if (U < 0.0f || U > UMax || V < 0.0f || V > VMax) return false;
  bool inside = false;
  float cross = 0;
  for (std::size_t m = 0; m < n; ++m)
    if (edgeCrossing(polygon, m, m + 1 == n ? 0 : m + 1, V, cross) && cross < U) inside = !inside;
  return inside;
}

void RowCrossings(float V, const GridPolygon& polygon, std::vector<float>& crossings) {
  crossings.clear();
  const std::size_t n = polygon.u.size();
  float cross = 0;
  for (std::size_t m = 0; m < n; ++m)
    if (edgeCrossing(polygon, m, m + 1 == n ? 0 : m + 1, V, cross)) crossings.push_back(cross);
  // The crossings are sorted so DumpVolume can sweep them in increasing u with a single cursor.
  std::sort(crossings.begin(), crossings.end());
}

GridPlace PolygonPlace() {
  const GridParams& g = gGridParams;
  // A contour drawn on the grid's edge may come out a rounding beyond it: that is no part outside.
  const float tol = 1e-5f * std::max(g.GridXLen, g.GridYLen);
  if (g.BoxUMin >= -tol && g.BoxUMax <= g.GridXLen + tol && g.BoxVMin >= -tol && g.BoxVMax <= g.GridYLen + tol)
    return GridPlace::Inside;
  // Wholly outside means the box lies at or beyond one grid edge; otherwise a box that passes the
  // tolerance test above is Partly outside.
  if (g.BoxUMax <= 0.0f || g.BoxUMin >= g.GridXLen || g.BoxVMax <= 0.0f || g.BoxVMin >= g.GridYLen)
    return GridPlace::Wholly;
  return GridPlace::Partly;
}

void LeftOutside::note(const rt::Text<16>& name, int npt) {
  // Every noted contour counts toward evaluated, but only those outside the grid are listed.
  ++evaluated;
  const GridPlace place = npt > 0 ? PolygonPlace() : GridPlace::Inside;  // no points: the whole grid
  if (place == GridPlace::Inside) return;
  contours.push_back(std::string(name.trimmed()) + (place == GridPlace::Wholly ? "  wholly outside" : "  partly outside"));
}

void LeftOutside::show(const char* title, const char* grid) const {
  std::string text;
  // Nothing is shown when every evaluated contour lay inside the grid.
  if (evaluated == 0) {
    text = "None of the picked traces is a contour within the project's benches:\rthe report holds nothing.";
  } else if (!contours.empty()) {
    text = std::string("These contours lie partly or wholly outside the ") + grid +
           ";\rthe report holds only their parts inside it:";
    constexpr std::size_t kShown = 15;
    // At most 15 names are listed; for example, 18 give 15 names and then "and 3 more".
    for (std::size_t i = 0; i < contours.size() && i < kShown; ++i) text += "\r  " + contours[i];
    if (contours.size() > kShown) text += "\r  and " + std::to_string(contours.size() - kShown) + " more";
  } else {
    return;
  }
  kit::messageBox(kit::BoxOk, kit::IconExclamation, text, title);
}

float SliceHeight(float A, float B, float C, int Mode) {
  // In mode 0 the slice runs from C up to the lower of A and B. In the other mode it runs from the
  // higher of C and A up to B; for example, A 105, B 120 and C 100 give 15.
  if (Mode == 0) return C >= A ? 0.0f : std::min(A, B) - C;
  return A >= B ? 0.0f : B - std::max(C, A);
}

// Returns nullopt if the grid is not open or any record read or write fails. Mined records already
// written for earlier rows stay written.
std::optional<float> DumpVolume(GridPolygon polygon, float ZTop, float ZBot, int Bench) {
  GridParams& g = gGridParams;
  if (!g.TopoOpen) return std::nullopt;
  const GridPolygon grid = PolygonToGrid(std::move(polygon));
  const int N = grid.size();
  const int W = g.MinedWords;
  // Each mined record holds W 4-byte words per grid column.
  const std::size_t minedBytes = 4 * std::size_t(g.GridNCol) * std::size_t(W);
  const std::size_t subValues = std::size_t(g.GridNCol) * std::size_t(g.SubCols);
  std::vector<std::uint8_t> mined(minedBytes);
  // The surface sub-rows of one block row, read once for all its columns.
  std::vector<std::uint8_t> surf(4 * subValues * std::size_t(g.SubRows));
  const float colW = g.GridXLen / float(g.GridNCol), rowH = g.GridYLen / float(g.GridNRow);
  const float subW = g.GridXLen / float(g.GridNCol * g.SubCols);
  const float subH = g.GridYLen / float(g.GridNRow * g.SubRows);
  // Each sub-row's centre line is crossed with the polygon once; the centres along it, taken in
  // increasing u, are inside where an odd number of crossings lies below them (InPolygon's
  // answer, without testing every edge for every centre).
  const float uMax = g.GridXLen, vMax = g.GridYLen;
  std::vector<std::vector<float>> crossings(std::size_t(g.SubRows));
  std::vector<std::size_t> below(std::size_t(g.SubRows));
  std::vector<char> rowInside(std::size_t(g.SubRows));
  constexpr int kAboveSurface = 1;
  float vol = 0.0f;
  std::uint32_t* bits = gMinedRecord.data();
  for (int r = g.BoxRowMin; r <= g.BoxRowMax; ++r) {
    // One mined record per bench and block row; for example, Bench 3, GridNRow 50 and r 7 give
    // record 107.
    const long long minedRec = static_cast<long long>(Bench - 1) * g.GridNRow + r;
    if (rt::readRecord(g.MinedUnit, minedRec, mined.data()) != rt::kOk) return std::nullopt;
    for (std::size_t i = 0; i < minedBytes / 4; ++i) bits[i] = std::uint32_t(rt::getI4(mined.data(), 4 * i));
    for (int k = 1; k <= g.SubRows; ++k) {
      // Surface record (r-1)*SubRows + k holds one float for each sub-column across the whole row,
      // and it is stored in the k-th chunk of surf.
      if (rt::readRecord(kTopoUnit, static_cast<long long>(r - 1) * g.SubRows + k,
                         surf.data() + 4 * subValues * std::size_t(k - 1)) != rt::kOk)
        return std::nullopt;
      // This is the centre of sub-row k. For example, a row height of 20 with 4 sub-rows gives a
      // sub-height of 5, so r 2 and k 1 give v 22.5.
      const float v = float(r - 1) * rowH + (float(k) - 0.5f) * subH;
      RowCrossings(v, grid, crossings[std::size_t(k - 1)]);
      // The cursor is reset once per block row, because the columns then run left to right and u
      // only grows along each sub-row.
      below[std::size_t(k - 1)] = 0;
      // The v-range part of InPolygon's test is done once per sub-row here.
      rowInside[std::size_t(k - 1)] = N == 0 || (v >= 0.0f && v <= vMax);
    }
    for (int c = g.BoxColMin; c <= g.BoxColMax; ++c) {
      for (int k = 1; k <= g.SubRows; ++k) {
        const std::uint8_t* rec = surf.data() + 4 * subValues * std::size_t(k - 1);
        const std::vector<float>& cr = crossings[std::size_t(k - 1)];
        std::size_t& n = below[std::size_t(k - 1)];
        for (int j = 1; j <= g.SubCols; ++j) {
          const float u = float(c - 1) * colW + (float(j) - 0.5f) * subW;
          while (n < cr.size() && cr[n] < u) ++n;
          const bool inside = N == 0 || (rowInside[std::size_t(k - 1)] && u >= 0.0f && u <= uMax && n % 2 == 1);
          float h = 0.0f;
          if (inside) {
            int bit = 0;
            GetMinedBit(c, j, k, bit, bits, g.SubCols, g.SubRows);
            // A sub-block already mined adds nothing. Marking it here keeps later polygons on this
            // bench from counting it again.
            if (bit == 0) {
              SetMinedBit(c, j, k, 1, bits, g.SubCols, g.SubRows);
              const float a = rt::getR4(rec, 4 * (std::size_t(c - 1) * std::size_t(g.SubCols) + std::size_t(j - 1)));
              // In mode 1, h is ZTop minus the higher of ZBot and the surface, and it is 0 when
              // the surface is at or above ZTop.
              h = SliceHeight(a, ZTop, ZBot, kAboveSurface);
            }
          }
          // h times the sub-block area, subW * subH; h is 0 for sub-blocks outside the polygon or
          // already mined.
          vol += g.GridYLen * g.GridXLen * h / float(g.GridNRow) / float(g.GridNCol) / float(g.SubCols) /
                 float(g.SubRows);
        }
      }
    }
    // The updated marks are encoded back and written so they persist for the next call.
    for (std::size_t i = 0; i < minedBytes / 4; ++i) rt::putI4(mined.data(), 4 * i, std::int32_t(bits[i]));
    if (rt::writeRecord(g.MinedUnit, minedRec, mined.data()) != rt::kOk) return std::nullopt;
  }
  return vol;
}

}  // namespace pitdesign
