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
void readError(int& err, const char* what) {
  box(std::string(" Read error in DO 200 loop : ") + what + " ", "TILK: Error");
  err = kReserveReadFailed;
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
void overflow(int& err, const std::string& file, const char* what, int col, int row, int bench) {
  box("ERROR: " + file + ": the " + what + " of block column " + std::to_string(col) + ", row " +
      std::to_string(row) + ", bench " + std::to_string(bench) + "\ris too large to be summed.");
  err = kReserveOverflow;
}

// -999.99 stands for a whole value (100 % void, ore fraction 1).
bool isWhole(float v) { return std::fabs(v + 999.99f) < 0.005f; }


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
  GridParams& g = gGridParams;
  const ReserveDesign& d = gReserveDesign;
  const auto& p = common::gProjectParams;
  err = kReserveOk;
  const float area = g.GridYLen * g.GridXLen / float(g.GridNRow) / float(g.GridNCol);
  if (!g.TopoOpen) {
    box(" Topo file not open!");
    err = kReserveTopoNotOpen;
    return;
  }
  bool polyFailed = false;
  PolygonToGrid(npt, polyFailed);
  if (polyFailed) {
    box(" Converttopo Error ");
    err = kReservePolygonFailed;
    return;
  }
  if (bench > gReserveSums.NBench) {  // sums not sized for this bench: grow them, keeping what they hold
    ReserveSums old = gReserveSums;
    ZeroReserveSums(bench);
    std::copy(old.Tons.begin(), old.Tons.end(), gReserveSums.Tons.begin());
    std::copy(old.GradeSums.begin(), old.GradeSums.end(), gReserveSums.GradeSums.begin());
  }
  ReserveSums& sums = gReserveSums;

  const int ncol = g.GridNCol, subCols = g.SubCols, subRows = g.SubRows;
  const float bx = g.GridXLen / float(ncol), by = g.GridYLen / float(g.GridNRow);
  const float sbx = bx / float(subCols), sby = by / float(subRows);
  std::vector<float> offX(std::size_t(subCols + 1)), offY(std::size_t(subRows + 1));
  for (int c = 1; c <= subCols; ++c) offX[std::size_t(c)] = float(c - 1) * sbx + sbx / 2.0f - bx / 2.0f;
  for (int r = 1; r <= subRows; ++r) offY[std::size_t(r)] = float(r - 1) * sby + sby / 2.0f - by / 2.0f;

  BenchRow rec(g, d);
  std::vector<std::uint32_t>& mined = rec.mined;
  const std::vector<std::uint32_t>& opd = rec.opd;
  const ModelRow &rock = rec.rock, &density = rec.density, &percent = rec.percent, &fraction = rec.fraction;
  const std::vector<ModelRow>& grade = rec.grade;
  const std::size_t topoValues = std::size_t(ncol) * std::size_t(subCols);
  std::vector<std::uint8_t> topo(4 * topoValues * std::size_t(subRows));
  // Each sub-row's centre line is crossed with the polygon once: a centre lies inside (as
  // InPolygon says) when an odd number of the crossings lie below it.
  std::vector<std::vector<float>> crossings(std::size_t(subRows + 1));
  std::vector<float> centreV(std::size_t(subRows + 1));
  const float uMax = g.GridXLen, vMax = g.GridYLen;
  const bool feet = p.ProjUnits == "FEET";
  const float z0 = float(p.ProjZ0);
  const float divisor = d.TonDivisor;
  int mode = 0;

  for (int row = g.BoxRowMin; row <= g.BoxRowMax; ++row) {
    const long long R = static_cast<long long>(bench - 1) * g.GridNRow + row;
    if (const char* failed = rec.read(g.MinedUnit, R)) return readError(err, failed);

    bool topoRead = false;  // the row's surface sub-rows, read at its first evaluated block
    for (int r = 1; r <= subRows; ++r) {
      const float v = (float(row) - 0.5f) * by + offY[std::size_t(r)];
      centreV[std::size_t(r)] = v;
      RowCrossings(v, npt, crossings[std::size_t(r)]);
    }
    for (int col = g.BoxColMin; col <= g.BoxColMax; ++col) {
      const float rockValue = rock.at(col);
      if (rockValue == 0.0f) continue;
      if (!topoRead) {
        for (int r = 1; r <= subRows; ++r)
          if (rt::readRecord(kTopoUnit, static_cast<long long>(row - 1) * subRows + r,
                             topo.data() + 4 * topoValues * std::size_t(r - 1)) != rt::kOk) {
            box(" Read error in DO JROW loop : Topo(J) ", "TILK: Error");
            err = kReserveReadFailed;
            return;
          }
        topoRead = true;
      }
      float S = 0.0f;
      for (int r = 1; r <= subRows; ++r) {
        const float v = centreV[std::size_t(r)];
        const std::vector<float>& cr = crossings[std::size_t(r)];
        const bool rowIn = npt == 0 || (v >= 0.0f && v <= vMax);
        const std::uint8_t* surf = topo.data() + 4 * topoValues * std::size_t(r - 1);
        for (int c = 1; c <= subCols; ++c) {
          const float u = (float(col) - 0.5f) * bx + offX[std::size_t(c)];
          const bool inside =
              npt == 0 || (rowIn && u >= 0.0f && u <= uMax &&
                           (std::lower_bound(cr.begin(), cr.end(), u) - cr.begin()) % 2 == 1);
          if (!inside) continue;
          int m1 = 0, m2 = 1;
          GetMinedBit(col, c, r, m1, mined.data(), subCols, subRows);
          if (d.OpdIncluded == 0) GetMinedBit(col, c, r, m2, opd.data(), subCols, subRows);
          if (m1 != 0 || m2 != 1) continue;
          SetMinedBit(col, c, r, 1, mined.data(), subCols, subRows);
          float e = rt::getR4(surf, 4 * (std::size_t(col - 1) * std::size_t(subCols) + std::size_t(c - 1))) + z0;
          float t = top, b = toe;
          S += SliceHeight(e, t, b, mode);
        }
      }
      const float h = S / float(subCols) / float(subRows);
      if (!(h > 0.0f)) continue;

      const float grade1 = grade.empty() ? 0.0f : grade[0].at(col);
      const BlockTonnage bt = BlockTonnageOf(d, feet, rockValue, grade1, h * area,
                                             d.UseDensityFile == 1 ? density.at(col) : 0.0f,
                                             d.UsePercentFile == 1 ? percent.at(col) : 0.0f,
                                             d.UseFractionFile == 1 ? fraction.at(col) : 0.0f);
      if (bt.type == 0) {
        const std::string field = rt::format("(F12.0)", {rockValue});
        box(" Bad Rock Code in Rock File: " + std::string(rt::trimRight(field)));
        err = kReserveBadRockCode;
        return;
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
      // A sum that overflows single precision (a stray huge density or grade) could only be
      // printed as a non-number: the block is named and the calculation stops.
      if (!std::isfinite(sums.ReserveTons(0, bench)) || !std::isfinite(sums.ReserveTons(category, bench)))
        return overflow(err, bt.densityFromModel ? d.DensityFileName.str() : designFile(), "tonnage", col, row, bench);
      if (category != 0) {
        float& g1 = sums.ReserveGradeSum(1, category, bench);
        g1 += D * grade1 * V * f / divisor;
        if (!std::isfinite(g1)) return overflow(err, d.GradeFileName[1].str(), "grade sum", col, row, bench);
        for (int k = 2; k <= d.NGrade; ++k) {
          const float gv = grade[std::size_t(k - 1)].at(col);
          if (!(gv > 0.0f)) continue;
          float& gk = sums.ReserveGradeSum(k, category, bench);
          gk += T * f * gv / divisor;
          if (!std::isfinite(gk)) return overflow(err, d.GradeFileName[std::size_t(k)].str(), "grade sum", col, row, bench);
        }
      }
    }
    if (!rec.writeMined(g.MinedUnit, R)) {
      box(" Write error : Minedout(J) ", "TILK: Error");
      err = kReserveReadFailed;
      return;
    }
  }
}

}  // namespace pitdesign
