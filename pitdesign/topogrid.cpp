#include "pitdesign/topogrid.h"

#include <algorithm>
#include <cerrno>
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

// file: the grid or design file that could not be opened, named when no file stands there.
void readFailed(bool& Failed, std::string_view file = {}) {
  box(file.empty() ? std::string(kTopoReadFailed) : TopoReadFailedText(file));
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

// Step 2a: the dump pair's control file read and checked; its grid becomes the current one.
bool readDumpControl(const std::string& pcf, bool& Failed) {
  GridParams& g = gGridParams;
  const auto& p = common::gProjectParams;
  if (openFresh(kTopoUnit, pcf, rt::FileStatus::Old) != rt::kOk) {
    readFailed(Failed, pcf);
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
    readFailed(Failed, dat);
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
    readFailed(Failed, dat);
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

// A work file that cannot be made or written: its box names it and the cause (a full disk, a
// folder or a FIFO of its name), the grid closed, the failure end.
void minedOutFailed(const std::string& why, bool& Failed) {
  GridParams& g = gGridParams;
  if (g.MinedUnit > 0) rt::closeUnit(g.MinedUnit, true);
  g.MinedUnit = 0;
  refuseSurface("ERROR: Could not write the work file " + std::string(kMinedOutFile) + " (" + why + ", in the folder " +
                    rt::folderOf(kMinedOutFile) + ")",
                Failed);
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
  if (rt::openUnit(g.MinedUnit, kMinedOutFile, rt::FileStatus::Unknown, rt::Access::Direct, recl) == rt::kOk)
    rt::closeUnit(g.MinedUnit, true);
  errno = 0;
  if (const int st = rt::openUnit(g.MinedUnit, kMinedOutFile, rt::FileStatus::New, rt::Access::Direct, recl);
      st != rt::kOk) {
    g.MinedUnit = 0;
    minedOutFailed(rt::whyNotOpened(st, kMinedOutFile, errno), Failed);
    return false;
  }
  // The clear records reach the disk here, so that a full disk is told as such now.
  const std::vector<std::uint8_t> zero(std::size_t(recl), 0);
  errno = 0;
  bool written = true;
  for (int b = g.BoxColMin; b <= g.BoxColMax && written; ++b)
    for (int r = g.BoxRowMin; r <= g.BoxRowMax && written; ++r)
      written = b < 1 || r < 1 ||
                rt::writeRecord(g.MinedUnit, static_cast<long long>(b - 1) * g.GridNRow + r, zero.data()) == rt::kOk;
  if (!written || rt::flushUnit(g.MinedUnit) != rt::kOk) {
    minedOutFailed(rt::whyNotWritten(kMinedOutFile, errno), Failed);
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
