/*
 * Checks and describes a block grid. gridFault returns the first grid parameter rule broken, as an
 * error line, and setGeometry derives the axis lengths and the column axis's rotation from corners
 * P1, P2 and P3. CheckFiniteGrid reads a grid file in runs of records, finds the first single that
 * is infinite or NaN with FirstNonFinite, and has NonFiniteText turn its place into grid
 * coordinates. Every check returns an empty string when nothing is wrong. NonFiniteText reads the
 * shared gGridParams, so its row and sub-cell counts must be those of the file being checked.
 */
#include "pitdesign/blockgrid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/codec.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace pitdesign {

// With no reason given for the file, the bare kTopoReadFailed text is returned; otherwise the file
// and the reason follow it.
std::string TopoReadFailedText(std::string_view file) {
  const std::string what = rt::notAFile(rt::resolveExisting(file));
  return what.empty() ? std::string(kTopoReadFailed) : std::string(kTopoReadFailed) + " " + std::string(file) + " (" + what + ")";
}

// Only the first rule broken is reported, in the order of the checks below.
std::string gridFault(const GridParams& g, const std::string& file) {
  auto bad = [&](const char* what, int value, const char* rule) {
    return "ERROR: " + file + ": " + what + " = " + std::to_string(value) + " (" + rule + ")";
  };
  if (g.GridNCol < 1) return bad("GridNCol", g.GridNCol, "at least 1");
  if (g.GridNRow < 1) return bad("GridNRow", g.GridNRow, "at least 1");
  if (g.GridNBench < 1) return bad("GridNBench", g.GridNBench, "at least 1");
  if (g.SubCols < 1 || g.SubCols > 10) return bad("SubCols", g.SubCols, "1 to 10");
  if (g.SubRows < 1 || g.SubRows > 10) return bad("SubRows", g.SubRows, "1 to 10");
  if (g.GridNCol * g.MinedWords > kMinedBufferWords)
    return bad("GridNCol", g.GridNCol, "at most 8192 mined-out words per record");
  // The negated test also rejects a NaN length.
  if (!(g.GridXLen > 0.0f)) return "ERROR: " + file + ": the column axis corner P3 lies on the origin P1";
  if (!(g.GridYLen > 0.0f)) return "ERROR: " + file + ": the row axis corner P2 lies on the origin P1";
  return {};
}

long long FirstNonFinite(const std::uint8_t* bytes, std::size_t n) {
  // A single is not finite when its exponent bits are all set (infinity or NaN). Blocks of values
  // are tested without a branch per value; only a block that holds one is searched.
  constexpr std::uint32_t kExponent = 0x7F800000u;
  constexpr std::size_t kBlock = 256;
  for (std::size_t b = 0; b < n; b += kBlock) {
    const std::size_t e = std::min(n, b + kBlock);
    std::uint32_t any = 0;
    for (std::size_t i = b; i < e; ++i) any |= std::uint32_t((std::uint32_t(rt::getI4(bytes, 4 * i)) & kExponent) == kExponent);
    if (any == 0) continue;
    for (std::size_t i = b; i < e; ++i)
      if ((std::uint32_t(rt::getI4(bytes, 4 * i)) & kExponent) == kExponent) return static_cast<long long>(i);
  }
  return -1;
}

std::string NonFiniteText(std::string_view file, GridFileKind kind, long long record, long long index) {
  const GridParams& g = gGridParams;
  const std::string head = "ERROR: " + std::string(file) + " holds a value that is not a finite number\r";
  // Records count from 1. A model file holds nrow records per bench, so with nrow 50, record 51
  // gives r0 50, that is row 1 of bench 2.
  const long long r0 = record - 1;
  if (kind == GridFileKind::Model) {
    const long long nrow = std::max(g.GridNRow, 1);
    return head + "at block column " + std::to_string(index + 1) + ", row " + std::to_string(r0 % nrow + 1) +
           ", bench " + std::to_string(r0 / nrow + 1) + ".";
  }
  // The max with 1 keeps a zero count from dividing. A sub-grid value's index is split by
  // sub-columns: with sc 4, index 9 is block column 3, sub-column 2.
  const long long sr = std::max(g.SubRows, 1), sc = std::max(g.SubCols, 1);
  return head + "at block column " + std::to_string(index / sc + 1) + ", row " + std::to_string(r0 / sr + 1) +
         " (sub-column " + std::to_string(index % sc + 1) + ", sub-row " + std::to_string(r0 % sr + 1) + ").";
}

std::string CheckFiniteGrid(int unit, std::string_view file, GridFileKind kind, long long records) {
  const int recl = rt::unitRecl(unit);
  if (recl < 4) return kTopoReadFailed;
  // Runs of about a megabyte: one pass over the file, whatever its record length.
  const long long run = std::min(records, std::max<long long>(1, (1 << 20) / recl));
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(run * recl));
  const std::size_t perRecord = std::size_t(recl) / 4;
  for (long long k = 1; k <= records; k += run) {
    const long long count = std::min(run, records - k + 1);
    long long got = 0;
    // A failed or short read counts as a failed read, not as a finite file.
    if (rt::readRecords(unit, k, count, buf.data(), got) != rt::kOk || got != count) return kTopoReadFailed;
    const long long at = FirstNonFinite(buf.data(), std::size_t(count) * perRecord);
    if (at >= 0)
      return NonFiniteText(file, kind, k + at / static_cast<long long>(perRecord), at % static_cast<long long>(perRecord));
  }
  return {};
}

void setGeometry(GridParams& g, double x1, double y1, double x2, double y2, double x3, double y3) {
  g.GridX1 = float(x1);
  g.GridY1 = float(y1);
  g.GridX2 = float(x2);
  g.GridY2 = float(y2);
  g.GridX3 = float(x3);
  g.GridY3 = float(y3);
  const float dx3 = g.GridX3 - g.GridX1, dy3 = g.GridY3 - g.GridY1;
  g.GridXLen = std::sqrt(dx3 * dx3 + dy3 * dy3);
  g.GridYLen = std::hypot(g.GridX2 - g.GridX1, g.GridY2 - g.GridY1);
  // atan2 keeps a column axis that points west on its own side (arcsin would fold it back).
  float theta = std::atan2(dy3, dx3);
  // An angle under a thousandth of a radian is taken as exactly zero, so a nearly level axis gets
  // cos 1 and sin 0.
  if (std::fabs(theta) < 0.001f) theta = 0.0f;
  g.GridCos = std::cos(theta);
  g.GridSin = std::sin(theta);
}

}  // namespace pitdesign
