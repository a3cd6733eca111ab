// The reserve of one bench contour: the sub-blocks of the bench whose centres lie inside the
// polygon and were not counted before in the calculation, the height of in-place material
// between the bench toe and the topography in each, and the tonnage and tonnage-weighted grades
// that follow, summed by reserve category.
#pragma once
#include <cstddef>
#include <vector>

#include "pitdesign/reservefiles.h"

namespace pitdesign {

// Tonnage by category (0 waste, 1..5) and bench (0 the totals, 1..NBench), and tonnage-weighted
// grade sums by grade item (1..8), category (1..5) and bench; divided by TonDivisor.
struct ReserveSums {
  int NBench = 0;
  std::vector<float> Tons;      // (NBench + 1) x (kMaxCategory + 1)
  std::vector<float> GradeSums; // (NBench + 1) x (kMaxCategory + 1) x (kMaxGrade + 1)

  float& ReserveTons(int category, int bench) {
    return Tons[std::size_t(bench) * (kMaxCategory + 1) + std::size_t(category)];
  }
  float& ReserveGradeSum(int grade, int category, int bench) {
    return GradeSums[(std::size_t(bench) * (kMaxCategory + 1) + std::size_t(category)) * (kMaxGrade + 1) +
                     std::size_t(grade)];
  }
};
inline ReserveSums gReserveSums;

// What one block of volume `volume` adds to the sums: its rock type (0 for a code the design does not know), its
// category by the first grade's cut-offs, density, tonnage and ore fraction. The model values
// count only where the design uses their file.
struct BlockTonnage {
  int type = 0;
  int category = 0;
  float density = 0;
  bool densityFromModel = false;
  float volume = 0;
  float tons = 0;
  float fraction = 1;
};

BlockTonnage BlockTonnageOf(const ReserveDesign& d, bool feet, float rockValue, float grade1, float volume,
                            float densityValue, float percentValue, float fractionValue);

// Sizes the sums for benches 0 .. nbench (the project's ProjNZ) and zeroes them.
void ZeroReserveSums(int nbench);

// Error codes of ReserveBench. Each ends the call after its box; the caller stops the
// calculation ("Grades could not be calculated.").
enum ReserveError {
  kReserveOk = 0,
  kReserveTopoNotOpen = 1,
  kReserveReadFailed = 3,  // a model, surface, indicator or work-file record could not be read or written
  kReserveBadRockCode = 12,
  kReserveOverflow = 13,  // a tonnage or grade sum beyond single precision (the box names the block)
};

// Adds the reserve of the polygon of points 1 .. npt of the work point buffer (map coordinates)
// on bench `bench` between toe and top to gReserveSums,
// marking every counted sub-block in "MINEDOUT.DEL". err: a ReserveError.
void ReserveBench(int npt, float top, float toe, int& err, int bench);

}  // namespace pitdesign
