#include "pitdesign/reservebench.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "kit/msgbox.h"
#include "pitdesign/gridcalc.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/topogrid.h"
#include "runtime/codec.h"
#include "runtime/fmt.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

constexpr const char* kReserveErrorTitle = "TILK: RESERVE Error";

void box(std::string_view text, const char* title = kReserveErrorTitle) {
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text, title);
}

// A record that could not be read: its box, and the calculation stops.
int readError(const char* what) {
  box(std::string(" Read error in DO 200 loop : ") + what + " ", "TILK: Error");
  return kReserveReadFailed;
}

// One record of a model: GridNCol reals.
struct ModelRow {
  int unit = 0;
  std::vector<std::uint8_t> bytes;
  float at(int col) const { return rt::getR4(bytes.data(), 4 * std::size_t(col - 1)); }
  bool read(long long rec) { return rt::readRecord(unit, rec, bytes.data()) == rt::kOk; }
};

// The records of one block row of the bench: the mined-out bits (and the indicator's, when the
// design uses one) and the models' values. `read` gives the name of the record that failed, or
// nullptr.
struct BenchRow {
  BenchRow(const GridParams& g, const ReserveDesign& d)
      : d(d), minedWords(std::size_t(g.GridNCol) * std::size_t(g.MinedWords)),
        minedBytes(4 * minedWords), opdBytes(d.OpdIncluded == 0 ? 4 * minedWords : 0), mined(minedWords),
        opd(d.OpdIncluded == 0 ? minedWords : 0), recl(4 * std::size_t(g.GridNCol)),
        rock{kRockUnit, std::vector<std::uint8_t>(recl)},
        density{kDensityUnit, std::vector<std::uint8_t>(d.UseDensityFile == 1 ? recl : 0)},
        percent{kPercentUnit, std::vector<std::uint8_t>(d.UsePercentFile == 1 ? recl : 0)},
        fraction{kFractionUnit, std::vector<std::uint8_t>(d.UseFractionFile == 1 ? recl : 0)} {
    for (int k = 1; k <= d.NGrade; ++k) grade.push_back({kRockUnit + k, std::vector<std::uint8_t>(recl)});
  }

  const char* read(int minedUnit, long long R) {
    if (rt::readRecord(minedUnit, R, minedBytes.data()) != rt::kOk) return "Minedout(J)";
    for (std::size_t i = 0; i < minedWords; ++i) mined[i] = std::uint32_t(rt::getI4(minedBytes.data(), 4 * i));
    if (d.OpdIncluded == 0) {
      if (rt::readRecord(d.OpdUnit, R, opdBytes.data()) != rt::kOk) return "MinedOpd(J)";
      for (std::size_t i = 0; i < minedWords; ++i) opd[i] = std::uint32_t(rt::getI4(opdBytes.data(), 4 * i));
    }
    if (!rock.read(R)) return "Rockval(J)";
    for (std::size_t k = 0; k < grade.size(); ++k)
      if (!grade[k].read(R)) return k == 0 ? "Grade1val(J)" : "Gradeval(J)";
    if (d.UseDensityFile == 1 && !density.read(R)) return "Densval(J)";
    if (d.UsePercentFile == 1 && !percent.read(R)) return "Voidval(J)";
    if (d.UseFractionFile == 1 && !fraction.read(R)) return "Fracval(J)";
    return nullptr;
  }

  // The row's mined-out bits back into their record.
  bool writeMined(int minedUnit, long long R) {
    for (std::size_t i = 0; i < minedWords; ++i) rt::putI4(minedBytes.data(), 4 * i, std::int32_t(mined[i]));
    return rt::writeRecord(minedUnit, R, minedBytes.data()) == rt::kOk;
  }

  const ReserveDesign& d;
  std::size_t minedWords;
  std::vector<std::uint8_t> minedBytes, opdBytes;
  std::vector<std::uint32_t> mined, opd;
  std::size_t recl;
  ModelRow rock;
  std::vector<ModelRow> grade;
  ModelRow density, percent, fraction;
};

// The design file of the current reserve setup, which gives the rock densities.
std::string designFile() {
  return "JQGRDRP" + std::to_string(editor::gAnswerSet.CurrentReserveSetup) + ".DAT";
}

// A block whose tonnage or grade sum overflows: its box names the file of the value and the
// block, and the calculation stops.
int overflow(const std::string& file, const char* what, int col, int row, int bench) {
  box("ERROR: " + file + ": the " + what + " of block column " + std::to_string(col) + ", row " +
      std::to_string(row) + ", bench " + std::to_string(bench) + "\ris too large to be summed.");
  return kReserveOverflow;
}

// -999.99 stands for a whole value (100 % void, ore fraction 1).
bool isWhole(float v) { return std::fabs(v + 999.99f) < 0.005f; }

// The sums sized for the bench, keeping what they hold.
void growSums(int bench) {
  if (bench <= gReserveSums.NBench) return;
  ReserveSums old = gReserveSums;
  ZeroReserveSums(bench);
  std::copy(old.Tons.begin(), old.Tons.end(), gReserveSums.Tons.begin());
  std::copy(old.GradeSums.begin(), old.GradeSums.end(), gReserveSums.GradeSums.begin());
}

// One bench of the reserve over the polygon (grid coordinates), row by row of the
// block window: the row's records read, each sub-row's centre line crossed with the polygon, each
// block's unmined sub-cells inside it marked and sliced between toe and top, the block's tonnage
// and grades summed, the row's mined-out bits written back.
class BenchPass {
 public:
  BenchPass(const GridPolygon& polygon, float top, float toe, int bench)
      : polygon_(polygon), top_(top), toe_(toe), bench_(bench), rec_(g_, d_),
        bx_(g_.GridXLen / float(g_.GridNCol)), by_(g_.GridYLen / float(g_.GridNRow)),
        area_(g_.GridYLen * g_.GridXLen / float(g_.GridNRow) / float(g_.GridNCol)),
        offX_(std::size_t(g_.SubCols + 1)), offY_(std::size_t(g_.SubRows + 1)),
        topoValues_(std::size_t(g_.GridNCol) * std::size_t(g_.SubCols)),
        topo_(4 * topoValues_ * std::size_t(g_.SubRows)), crossings_(std::size_t(g_.SubRows + 1)),
        centreV_(std::size_t(g_.SubRows + 1)) {
    const float sbx = bx_ / float(g_.SubCols), sby = by_ / float(g_.SubRows);
    for (int c = 1; c <= g_.SubCols; ++c) offX_[std::size_t(c)] = float(c - 1) * sbx + sbx / 2.0f - bx_ / 2.0f;
    for (int r = 1; r <= g_.SubRows; ++r) offY_[std::size_t(r)] = float(r - 1) * sby + sby / 2.0f - by_ / 2.0f;
  }

  // A ReserveError.
  int row(int row) {
    const long long R = static_cast<long long>(bench_ - 1) * g_.GridNRow + row;
    if (const char* failed = rec_.read(g_.MinedUnit, R)) return readError(failed);
    crossRow(row);
    bool topoRead = false;  // the row's surface sub-rows, read at its first evaluated block
    for (int col = g_.BoxColMin; col <= g_.BoxColMax; ++col) {
      const float rockValue = rec_.rock.at(col);
      if (rockValue == 0.0f) continue;
      if (!topoRead) {
        if (!readTopo(row)) {
          box(" Read error in DO JROW loop : Topo(J) ", "TILK: Error");
          return kReserveReadFailed;
        }
        topoRead = true;
      }
      const float h = height(col);
      if (!(h > 0.0f)) continue;
      if (const int err = sum(col, row, rockValue, h); err != kReserveOk) return err;
    }
    if (!rec_.writeMined(g_.MinedUnit, R)) {
      box(" Write error : Minedout(J) ", "TILK: Error");
      return kReserveReadFailed;
    }
    return kReserveOk;
  }

 private:
  // Each sub-row's centre line is crossed with the polygon once: a centre lies inside (as
  // InPolygon says) when an odd number of the crossings lie below it.
  void crossRow(int row) {
    for (int r = 1; r <= g_.SubRows; ++r) {
      const float v = (float(row) - 0.5f) * by_ + offY_[std::size_t(r)];
      centreV_[std::size_t(r)] = v;
      RowCrossings(v, polygon_, crossings_[std::size_t(r)]);
    }
  }

  bool readTopo(int row) {
    for (int r = 1; r <= g_.SubRows; ++r)
      if (rt::readRecord(kTopoUnit, static_cast<long long>(row - 1) * g_.SubRows + r,
                         topo_.data() + 4 * topoValues_ * std::size_t(r - 1)) != rt::kOk)
        return false;
    return true;
  }

  // The mean height of the block's slice over its sub-cells: those inside the polygon and not
  // mined yet count, and are marked mined.
  float height(int col) {
    const int subCols = g_.SubCols, subRows = g_.SubRows;
    const float uMax = g_.GridXLen, vMax = g_.GridYLen;
    const float z0 = float(common::gProjectParams.ProjZ0);
    constexpr int kBelowSurface = 0;
    float S = 0.0f;
    for (int r = 1; r <= subRows; ++r) {
      const float v = centreV_[std::size_t(r)];
      const std::vector<float>& cr = crossings_[std::size_t(r)];
      const bool rowIn = polygon_.size() == 0 || (v >= 0.0f && v <= vMax);
      const std::uint8_t* surf = topo_.data() + 4 * topoValues_ * std::size_t(r - 1);
      for (int c = 1; c <= subCols; ++c) {
        const float u = (float(col) - 0.5f) * bx_ + offX_[std::size_t(c)];
        const bool inside = polygon_.size() == 0 || (rowIn && u >= 0.0f && u <= uMax &&
                                          (std::lower_bound(cr.begin(), cr.end(), u) - cr.begin()) % 2 == 1);
        if (!inside) continue;
        int m1 = 0, m2 = 1;
        GetMinedBit(col, c, r, m1, rec_.mined.data(), subCols, subRows);
        if (d_.OpdIncluded == 0) GetMinedBit(col, c, r, m2, rec_.opd.data(), subCols, subRows);
        if (m1 != 0 || m2 != 1) continue;
        SetMinedBit(col, c, r, 1, rec_.mined.data(), subCols, subRows);
        const float e = rt::getR4(surf, 4 * (std::size_t(col - 1) * std::size_t(subCols) + std::size_t(c - 1))) + z0;
        S += SliceHeight(e, top_, toe_, kBelowSurface);
      }
    }
    return S / float(subCols) / float(subRows);
  }

  // The block's tonnage and grades into the sums. A sum that overflows single precision (a
  // stray huge density or grade) could only be printed as a non-number: the block is named and
  // the calculation stops.
  int sum(int col, int row, float rockValue, float h) {
    const ReserveDesign& d = d_;
    const int bench = bench_;
    ReserveSums& sums = gReserveSums;
    const float divisor = d.TonDivisor;
    const std::vector<ModelRow>& grade = rec_.grade;
    const float grade1 = grade.empty() ? 0.0f : grade[0].at(col);
    const BlockTonnage bt = BlockTonnageOf(d, common::gProjectParams.ProjUnits == "FEET", rockValue, grade1,
                                           h * area_, d.UseDensityFile == 1 ? rec_.density.at(col) : 0.0f,
                                           d.UsePercentFile == 1 ? rec_.percent.at(col) : 0.0f,
                                           d.UseFractionFile == 1 ? rec_.fraction.at(col) : 0.0f);
    if (bt.type == 0) {
      const std::string field = rt::format("(F12.0)", {rockValue});
      box(" Bad Rock Code in Rock File: " + std::string(rt::trimRight(field)));
      return kReserveBadRockCode;
    }
    const int category = bt.category;
    const float D = bt.density, V = bt.volume, T = bt.tons, f = bt.fraction;
    if (d.UseFractionFile == 1) {
      if (category == 0) {
        sums.ReserveTons(0, bench) += T / divisor;
      } else {
        sums.ReserveTons(0, bench) += (1.0f - f) * T / divisor;
        sums.ReserveTons(category, bench) += f * T / divisor;
      }
    } else {
      sums.ReserveTons(category, bench) += T / divisor;
    }
    if (!std::isfinite(sums.ReserveTons(0, bench)) || !std::isfinite(sums.ReserveTons(category, bench)))
      return overflow(bt.densityFromModel ? d.DensityFileName.str() : designFile(), "tonnage", col, row, bench);
    if (category == 0) return kReserveOk;
    float& g1 = sums.ReserveGradeSum(1, category, bench);
    g1 += D * grade1 * V * f / divisor;
    if (!std::isfinite(g1)) return overflow(d.GradeFileName[1].str(), "grade sum", col, row, bench);
    for (int k = 2; k <= d.NGrade; ++k) {
      const float gv = grade[std::size_t(k - 1)].at(col);
      if (!(gv > 0.0f)) continue;
      float& gk = sums.ReserveGradeSum(k, category, bench);
      gk += T * f * gv / divisor;
      if (!std::isfinite(gk)) return overflow(d.GradeFileName[std::size_t(k)].str(), "grade sum", col, row, bench);
    }
    return kReserveOk;
  }

  const GridParams& g_ = gGridParams;
  const ReserveDesign& d_ = gReserveDesign;
  const GridPolygon& polygon_;  // grid coordinates
  const float top_, toe_;
  const int bench_;
  BenchRow rec_;
  const float bx_, by_;  // a block's size
  const float area_;     // a block's area
  std::vector<float> offX_, offY_;  // sub-cell centres from the block's centre
  const std::size_t topoValues_;    // surface values of one sub-row
  std::vector<std::uint8_t> topo_;  // the row's surface sub-rows
  std::vector<std::vector<float>> crossings_;
  std::vector<float> centreV_;
};

}  // namespace

BlockTonnage BlockTonnageOf(const ReserveDesign& d, bool feet, float rockValue, float grade1, float volume,
                            float densityValue, float percentValue, float fractionValue) {
  BlockTonnage t;
  for (int i = 1; i <= d.NRockType && t.type == 0; ++i)
    if (d.RockCode[std::size_t(i)] == std::fabs(rockValue)) t.type = i;
  if (t.type == 0) return t;
  for (int k = d.NCutoff; k >= 1; --k)
    if (grade1 >= d.Cutoff[std::size_t(k)]) {
      t.category = d.CutoffCategory[std::size_t(k)][std::size_t(t.type)];
      break;
    }
  t.density = d.RockDensity[std::size_t(t.type)];
  if (d.UseDensityFile == 1) {
    if (densityValue > 0.0f) t.density = feet ? 1.0f / densityValue : densityValue;
    t.densityFromModel = densityValue > 0.0f;
  }
  t.volume = volume;
  if (d.UsePercentFile == 1)
    t.volume = t.volume * (isWhole(percentValue) ? 100.0f : std::clamp(percentValue, 0.0f, 100.0f)) / 100.0f;
  t.tons = t.density * t.volume;
  if (d.UseFractionFile == 1) t.fraction = isWhole(fractionValue) ? 1.0f : std::clamp(fractionValue, 0.0f, 1.0f);
  return t;
}

void ZeroReserveSums(int nbench) {
  ReserveSums& s = gReserveSums;
  s.NBench = std::max(nbench, 0);
  s.Tons.assign(std::size_t(s.NBench + 1) * (kMaxCategory + 1), 0.0f);
  s.GradeSums.assign(std::size_t(s.NBench + 1) * (kMaxCategory + 1) * (kMaxGrade + 1), 0.0f);
}

void ReserveBench(int npt, float top, float toe, int& err, int bench) {
  const GridParams& g = gGridParams;
  err = kReserveOk;
  if (!g.TopoOpen) {
    box(" Topo file not open!");
    err = kReserveTopoNotOpen;
    return;
  }
  const GridPolygon polygon = PolygonToGrid(WorkPolygon(npt));
  growSums(bench);
  BenchPass pass(polygon, top, toe, bench);
  for (int row = g.BoxRowMin; row <= g.BoxRowMax && err == kReserveOk; ++row) err = pass.row(row);
}

}  // namespace pitdesign
