#include "pitdesign/topogrid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/reservefiles.h"
#include "runtime/codec.h"
#include "runtime/fmt.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

constexpr float kDegToRadF = 3.14159265358979f / 180.0f;

void box(std::string_view text, kit::BoxIcon icon = kit::IconQuestion) {
  kit::messageBox(kit::BoxOkCancel, icon, text, kOpenTopoErrorTitle);
}

void failureEnd(bool& Failed) {
  gGridParams.TopoOpen = false;
  Failed = true;
}

void readFailed(bool& Failed) {
  box(kTopoReadFailed);
  rt::closeUnit(kTopoUnit);
  failureEnd(Failed);
}

// A surface that cannot be used: its box (a read failure's own, or the value named), the grid
// closed, the failure end.
void refuseSurface(const std::string& text, bool& Failed) {
  if (text != kTopoReadFailed) kit::beep();
  box(text);
  rt::closeUnit(kTopoUnit);
  failureEnd(Failed);
}

// Opens a unit, closing whatever file it still holds first.
int openFresh(int unit, std::string_view path, rt::FileStatus status, rt::Access access = rt::Access::Sequential,
              int recl = 0) {
  rt::closeUnit(unit);
  return rt::openUnit(unit, path, status, access, recl);
}

}  // namespace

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
  const long long r0 = record - 1;
  if (kind == GridFileKind::Model) {
    const long long nrow = std::max(g.GridNRow, 1);
    return head + "at block column " + std::to_string(index + 1) + ", row " + std::to_string(r0 % nrow + 1) +
           ", bench " + std::to_string(r0 / nrow + 1) + ".";
  }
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
  if (std::fabs(theta) < 0.001f) theta = 0.0f;
  g.GridCos = std::cos(theta);
  g.GridSin = std::sin(theta);
}

namespace {

// Step 2a: the dump pair's control file read and checked; its grid becomes the current one.
bool readDumpControl(const std::string& pcf, bool& Failed) {
  GridParams& g = gGridParams;
  const auto& p = common::gProjectParams;
  if (openFresh(kTopoUnit, pcf, rt::FileStatus::Old) != rt::kOk) {
    readFailed(Failed);
    return false;
  }
  std::string title;
  float unused1 = 0, unused2 = 0, angleA = 0, angleB = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  GridParams n = g;
  const bool read = rt::readLine(kTopoUnit, title) == rt::kOk &&
                    rt::readFormatted(kTopoUnit, "(5I5)", {n.GridNCol, n.GridNRow, n.GridNBench, n.SubCols, n.SubRows}) ==
                        rt::kOk &&
                    rt::readFree(kTopoUnit, {unused1, unused2}) == rt::kOk &&
                    rt::readFree(kTopoUnit, {x1, y1, x2, y2, x3, y3}) == rt::kOk &&
                    rt::readFree(kTopoUnit, {angleA, angleB}) == rt::kOk;
  rt::closeUnit(kTopoUnit);
  if (!read) {
    readFailed(Failed);
    return false;
  }
  n.DesignTitle = std::string_view(title).substr(0, 50);
  n.MinedWords = n.SubCols >= 1 && n.SubRows >= 1 && n.SubCols <= 10 && n.SubRows <= 10
                     ? MinedWordCount(n.SubCols, n.SubRows)
                     : 1;
  setGeometry(n, x1 - p.ProjX0, y1 - p.ProjY0, x2 - p.ProjX0, y2 - p.ProjY0, x3 - p.ProjX0, y3 - p.ProjY0);
  if (const std::string fault = gridFault(n, pcf); !fault.empty()) {
    kit::beep();
    box(fault);
    failureEnd(Failed);
    return false;
  }
  n.DumpCotLow = 1.0f / std::tan(std::clamp(angleA, 10.0f, 60.0f) * kDegToRadF);
  n.DumpCotHigh = 1.0f / std::tan(std::clamp(angleB, 60.0f, 89.0f) * kDegToRadF);
  n.TopoOpen = g.TopoOpen;
  n.MinedUnit = g.MinedUnit;
  g = n;
  return true;
}

// Step 2b: the surface averaged over each block's sub-cells into a scratch grid on kTopoUnit.
bool averageSurface(const std::string& dat, bool& Failed) {
  const GridParams& g = gGridParams;
  const int subCells = g.SubCols * g.SubRows;
  const long long needed = static_cast<long long>(g.GridNRow) * g.SubRows;
  const int recl = 4 * g.GridNCol * g.SubCols;
  const int src = common::FreeUnit(70);
  if (rt::openUnit(src, dat, rt::FileStatus::Old, rt::Access::Direct, recl) != rt::kOk ||
      rt::recordCount(src) < needed ||
      openFresh(kTopoUnit, "", rt::FileStatus::Scratch, rt::Access::Direct, 4 * g.GridNCol) != rt::kOk) {
    rt::closeUnit(src);
    readFailed(Failed);
    return false;
  }
  std::vector<std::uint8_t> in(static_cast<std::size_t>(recl));
  std::vector<std::uint8_t> out(4 * std::size_t(g.GridNCol));
  std::vector<float> sum(std::size_t(g.GridNCol));
  for (int r = 1; r <= g.GridNRow; ++r) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (int k = 1; k <= g.SubRows; ++k) {
      const long long rec = static_cast<long long>(r - 1) * g.SubRows + k;
      if (rt::readRecord(src, rec, in.data()) != rt::kOk) {
        rt::closeUnit(src);
        readFailed(Failed);
        return false;
      }
      // A surface value that is no finite number would spread into the block's mean.
      if (const long long at = FirstNonFinite(in.data(), std::size_t(g.GridNCol) * std::size_t(g.SubCols)); at >= 0) {
        rt::closeUnit(src);
        refuseSurface(NonFiniteText(dat, GridFileKind::Surface, rec, at), Failed);
        return false;
      }
      for (int c = 1; c <= g.GridNCol; ++c)
        for (int j = 1; j <= g.SubCols; ++j)
          sum[std::size_t(c - 1)] += rt::getR4(in.data(), 4 * (std::size_t(c - 1) * std::size_t(g.SubCols) + std::size_t(j - 1)));
    }
    for (int c = 1; c <= g.GridNCol; ++c) rt::putR4(out.data(), 4 * std::size_t(c - 1), sum[std::size_t(c - 1)] / float(subCells));
    if (rt::writeRecord(kTopoUnit, r, out.data()) != rt::kOk) {
      rt::closeUnit(src);
      readFailed(Failed);
      return false;
    }
  }
  rt::closeUnit(src);
  return true;
}

// Step 2b: the surface grid itself on kTopoUnit, checked whole.
bool openSurface(const std::string& dat, bool& Failed) {
  GridParams& g = gGridParams;
  const long long needed = static_cast<long long>(g.GridNRow) * g.SubRows;
  const int recl = 4 * g.GridNCol * g.SubCols;
  // A grid shorter than the control file says would leave sub-cells without a surface.
  if (openFresh(kTopoUnit, dat, rt::FileStatus::Old, rt::Access::Direct, recl) != rt::kOk ||
      rt::recordCount(kTopoUnit) < needed) {
    readFailed(Failed);
    return false;
  }
  if (const std::string bad = CheckFiniteGrid(kTopoUnit, dat, GridFileKind::Surface, needed); !bad.empty()) {
    refuseSurface(bad, Failed);
    return false;
  }
  g.TopoOpen = true;
  return true;
}

// Step 2: the dump pair. False after the failure end.
bool openDumpPair(bool DoAverage, bool& Failed) {
  const int pair = editor::gAnswerSet.CurrentDumpPair;
  if (pair < 1 || pair > 5) {
    kit::beep();
    box("Specified topo grid does not exist");
    failureEnd(Failed);
    return false;
  }
  const std::string stem = "JQTOPO" + std::to_string(pair);
  const std::string pcf = stem + ".PCF", dat = stem + ".DAT";
  if (!rt::pathExists(pcf) || !rt::pathExists(dat)) {
    kit::beep();
    box("Specified topo grid does not exist");
    failureEnd(Failed);
    return false;
  }

  if (!readDumpControl(pcf, Failed)) return false;
  const GridParams& g = gGridParams;
  if (DoAverage && g.SubCols * g.SubRows != 1) return averageSurface(dat, Failed);
  return openSurface(dat, Failed);
}

// Step 4: a fresh work file for the bench and row window.
bool makeMinedOut(bool& Failed) {
  GridParams& g = gGridParams;
  if (g.GridNCol < 1 || g.GridNCol * g.MinedWords > kMinedBufferWords) {  // no grid set up
    readFailed(Failed);
    return false;
  }
  if (g.MinedUnit > 0) rt::closeUnit(g.MinedUnit);
  g.MinedUnit = common::FreeUnit(50);
  const int recl = 4 * g.GridNCol * g.MinedWords;
  if (rt::openUnit(g.MinedUnit, "MINEDOUT.DEL", rt::FileStatus::Unknown, rt::Access::Direct, recl) == rt::kOk)
    rt::closeUnit(g.MinedUnit, true);
  if (rt::openUnit(g.MinedUnit, "MINEDOUT.DEL", rt::FileStatus::New, rt::Access::Direct, recl) != rt::kOk) {
    g.MinedUnit = 0;
    readFailed(Failed);
    return false;
  }
  const std::vector<std::uint8_t> zero(std::size_t(recl), 0);
  for (int b = g.BoxColMin; b <= g.BoxColMax; ++b)
    for (int r = g.BoxRowMin; r <= g.BoxRowMax; ++r)
      if (b >= 1 && r >= 1 &&
          rt::writeRecord(g.MinedUnit, static_cast<long long>(b - 1) * g.GridNRow + r, zero.data()) != rt::kOk) {
        readFailed(Failed);
        return false;
      }
  return true;
}

}  // namespace

void OPNTOPO(bool& DoPCF, bool& DoMinedOut, bool& DoGrade, bool& Failed, bool& DoAverage) {
  if (DoGrade && DoPCF) {
    kit::beep();
    kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, "S/R OPNTOPO.  ERROR: DoGrade and DoPCF both set to TRUE",
                    "TILK: OPENTOPO Warning");
    DoPCF = false;
  }
  if (DoPCF && !openDumpPair(DoAverage, Failed)) return;
  if (DoGrade && !OpenReserveSetup(Failed)) return;
  if (DoMinedOut) makeMinedOut(Failed);
}

void CloseTopo(int& Mode) {
  GridParams& g = gGridParams;
  if (Mode == 0) {
    rt::closeUnit(kTopoUnit);
    if (g.MinedUnit > 0) rt::closeUnit(g.MinedUnit);
    g.MinedUnit = 0;
  } else if (g.TopoOpen) {
    rt::closeUnit(kTopoUnit);
    if (g.MinedUnit > 0) rt::closeUnit(g.MinedUnit, true);
    g.MinedUnit = 0;
  }
  g.TopoOpen = false;
}

}  // namespace pitdesign
