#include "pitdesign/sloperun.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/topogrid.h"
#include "pitdesign/vertexgeometry.h"
#include "runtime/codec.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

void expandErrorBox(std::string_view message) {
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, message, kExpandErrorTitle);
}

int refuse(int unit) {
  rt::closeUnit(unit);
  gExpandRequest.SlopeUnit = 0;
  gSlopeTemplateGrid = SlopeTemplateGrid{};
  expandErrorBox(kSlopeFileFailed);
  return 1;
}

// The bench of an elevation: 1 below the project, else the highest bench whose base lies at
// or below it.
int benchOf(double z) {
  const auto& p = common::gProjectParams;
  if (p.ProjNZ <= 0 || z < p.ProjZ0) return 1;
  int b = 1;
  for (int k = 1; k <= p.ProjNZ; ++k)
    if (p.ProjZ0 + (k - 1) * p.ProjDZ <= z) b = k;
  return b;
}

// Index of a grid coordinate: trunc(f), limited to 1 .. n (a NaN counts as below).
int cellIndex(float f, int n) {
  if (!(f >= 1.0f)) return 1;
  if (f >= float(n)) return n;
  return int(f);
}

// Records of the row, the row below and the row above.
std::vector<std::uint8_t> gRowBuf[3];

}  // namespace

void CloseSlopeTemplate() {
  if (gSlopeTemplateGrid.Open) rt::closeUnit(gExpandRequest.SlopeUnit);
  gExpandRequest.SlopeUnit = 0;
  gSlopeTemplateGrid = SlopeTemplateGrid{};
}

int OpenSlopeTemplate(int n) {
  CloseSlopeTemplate();
  const auto& p = common::gProjectParams;
  auto& g = gSlopeTemplateGrid;
  const std::string stem = "EXPSLP0" + std::to_string(n);
  const int unit = common::FreeUnit(20);
  gExpandRequest.SlopeUnit = unit;

  // A template file that cannot be opened because no file stands there (a FIFO, a device, a
  // folder) is named with what does, before the general refusal.
  auto unopened = [unit](const std::string& file) {
    if (const std::string what = rt::notAFile(rt::resolveExisting(file)); !what.empty())
      expandErrorBox("ERROR: The slope template file " + file + " cannot be opened (" + what + ").");
    return refuse(unit);
  };
  if (rt::openUnit(unit, stem + ".PCF", rt::FileStatus::Old) != rt::kOk) return unopened(stem + ".PCF");
  rt::Text<50> title;
  int ncol = 0, nrow = 0, nbench = 0;
  float zmin = 0, zmax = 0, zthird = 0;
  // Corners as double: a project far from its origin keeps the digits the subtraction needs.
  double ox = 0, oy = 0, rx = 0, ry = 0, cx = 0, cy = 0;
  const bool read = rt::readFormatted(unit, "(A50)", {title}) == rt::kOk &&
                    rt::readFormatted(unit, "(3I5)", {ncol, nrow, nbench}) == rt::kOk &&
                    rt::readFormatted(unit, "(3F12.2)", {zmin, zmax, zthird}) == rt::kOk &&
                    rt::readFormatted(unit, "(6F12.2)", {ox, oy, rx, ry, cx, cy}) == rt::kOk;
  rt::closeUnit(unit);
  if (!read) return refuse(unit);

  g.NCol = ncol;
  g.NRow = nrow;
  g.NBench = nbench;
  g.ZMin = zmin;
  g.ZMax = zmax;
  g.ZThird = zthird;
  g.OriginX = float(ox - p.ProjX0);
  g.OriginY = float(oy - p.ProjY0);
  g.RowEndX = float(rx - p.ProjX0);
  g.RowEndY = float(ry - p.ProjY0);
  g.ColEndX = float(cx - p.ProjX0);
  g.ColEndY = float(cy - p.ProjY0);
  const float ax = g.ColEndX - g.OriginX, ay = g.ColEndY - g.OriginY;
  g.LenX = std::hypot(ax, ay);
  g.LenY = std::hypot(g.RowEndX - g.OriginX, g.RowEndY - g.OriginY);
  // A grid without cells or with a zero-length axis has no cell to look a point up in.
  if (ncol < 1 || nrow < 1 || nbench < 1 || g.LenX == 0.0f || g.LenY == 0.0f)
    return refuse(unit);
  const float phi = std::atan2(ay, ax);
  g.CosPhi = std::cos(phi);
  g.SinPhi = std::sin(phi);

  // The file holds single-precision values: the project's side is rounded the same way.
  const char* mismatch = nullptr;
  if (zmin != float(p.ProjZ0))
    mismatch = "Minimum Template Elevation Does not match";
  else if (zmax != float(p.ProjZ0 + p.ProjNZ * p.ProjDZ))
    mismatch = "Maximum Template Elevation Does not match";
  else if (nbench != p.ProjNZ)
    mismatch = "Template Bench Height Does not match";
  if (mismatch) {
    expandErrorBox(mismatch);
    return refuse(unit);
  }

  if (rt::openUnit(unit, stem + ".DAT", rt::FileStatus::Old, rt::Access::Direct, 2 * ncol) !=
      rt::kOk)
    return unopened(stem + ".DAT");
  if (rt::recordCount(unit) < static_cast<long long>(nrow) * nbench) return refuse(unit);
  g.Open = true;
  return 0;
}

int SlopeBench() {
  const auto& rq = gExpandRequest;
  const float zc = rq.BenchElevation + 0.01f;
  const int b1 = benchOf(zc);
  const int b2 = benchOf(zc - rq.ReqInterval);
  return b1 != b2 && rq.ReqInterval > 0.0f ? b2 : b1;
}

namespace {

// The weighted stencil of a grid point: the cell (col, row), its neighbours left and right in
// the row and the cells of the rows below and above, each weighted by its distance from (s, t).
// value(buf, c) gives a cell's value from its row record. Records rec - 1 and rec + 1 hold the
// rows below and above. 1.0 when a record cannot be read.
template <class Value>
float stencilRun(int unit, long long rec, std::size_t recl, float s, float t, int col, int row, int ncol, int nrow,
                 float cw, float rh, float scale, Value value) {
  for (auto& b : gRowBuf) b.resize(recl);
  if (rt::readRecord(unit, rec, gRowBuf[0].data()) != rt::kOk) return 1.0f;
  if (row >= 2 && rt::readRecord(unit, rec - 1, gRowBuf[1].data()) != rt::kOk) return 1.0f;
  if (row < nrow && rt::readRecord(unit, rec + 1, gRowBuf[2].data()) != rt::kOk) return 1.0f;
  float sumTw = 0, sumW = 0;
  auto add = [&](const std::vector<std::uint8_t>& r, int c, int rr) {
    const float w = std::hypot(s - (float(c) - 0.5f) * cw, t - (float(rr) - 0.5f) * rh);
    sumTw += value(r, c) * w;
    sumW += w;
  };
  add(gRowBuf[0], col, row);
  if (col >= 2) add(gRowBuf[0], col - 1, row);
  if (col < ncol) add(gRowBuf[0], col + 1, row);
  if (row >= 2) add(gRowBuf[1], col, row - 1);
  if (row < nrow) add(gRowBuf[2], col, row + 1);
  // The weights grow with the distance; only a point on the centre of a one-cell grid has none
  // at all, and then the cell's own value holds.
  if (sumW == 0.0f) {
    sumTw = value(gRowBuf[0], col);
    sumW = 1.0f;
  }
  return scale * gExpandRequest.ReqInterval * sumTw / sumW;
}

float templateRun(float x, float y) {
  const auto& g = gSlopeTemplateGrid;
  if (!g.Open) return 1.0f;  // as an unreadable record: nothing to read

  const float u = x - g.OriginX, v = y - g.OriginY;
  const float s = g.CosPhi * u + g.SinPhi * v;
  const float t = g.CosPhi * v - g.SinPhi * u;
  const int col = cellIndex(s / g.LenX * float(g.NCol), g.NCol);
  const int row = cellIndex(t / g.LenY * float(g.NRow), g.NRow);

  int bench = SlopeBench();
  const int nz = common::gProjectParams.ProjNZ;
  if (bench > nz) bench = nz;
  if (bench < 1) bench = 1;
  const long long rec = row + static_cast<long long>(g.NRow) * (bench - 1);
  return stencilRun(gExpandRequest.SlopeUnit, rec, 2 * std::size_t(g.NCol), s, t, col, row, g.NCol, g.NRow,
                    g.LenX / float(g.NCol), g.LenY / float(g.NRow), 0.001f,
                    [](const std::vector<std::uint8_t>& r, int c) { return float(rt::getI2(r.data(), 2 * std::size_t(c - 1))); });
}

// The dump design surface: per stencil cell the steep ratio where the surface stands above the
// top of the bench, else the low one.
float dumpRun(float x, float y) {
  const GridParams& g = gGridParams;
  if (g.GridNCol < 1 || g.GridNRow < 1 || !rt::unitOpen(kTopoUnit)) return 1.0f;
  const auto& p = common::gProjectParams;
  const float u = x - g.GridX1, v = y - g.GridY1;
  const float s = g.GridCos * u + g.GridSin * v;
  const float t = g.GridCos * v - g.GridSin * u;
  const int col = cellIndex(s / g.GridXLen * float(g.GridNCol), g.GridNCol);
  const int row = cellIndex(t / g.GridYLen * float(g.GridNRow), g.GridNRow);
  const float top = float(p.ProjZ0 + SlopeBench() * p.ProjDZ);
  return stencilRun(kTopoUnit, row, 4 * std::size_t(g.GridNCol), s, t, col, row, g.GridNCol, g.GridNRow,
                    g.GridXLen / float(g.GridNCol), g.GridYLen / float(g.GridNRow), 1.0f,
                    [&](const std::vector<std::uint8_t>& r, int c) {
                      return rt::getR4(r.data(), 4 * std::size_t(c - 1)) > top ? g.DumpCotHigh : g.DumpCotLow;
                    });
}

}  // namespace

float SlopeRun(float x, float y, int doOffset, float offsetDistance) {
  const float sel = gExpandRequest.ReqSlope;
  if (sel > 0.0f) {
    if (doOffset == 1) return offsetDistance;
    return gExpandRequest.ReqInterval / std::tan(sel * kDegToRad);
  }
  if (sel >= -5.0f && sel < 0.0f) return templateRun(x, y);
  if (sel == -6.0f) return dumpRun(x, y);
  return 0.0f;
}

}  // namespace pitdesign
