// The reserve setup: its design file "JQGRDRPn.DAT" (n the current reserve setup, 1 to 5) and
// the block-model files it names, opened for the reserve calculation.
//
// Design file, text, read from the top ("list": values separated by blanks or commas, from a new
// line on, across lines as needed; "text": the whole line):
//   1 the title (first 50 characters); 2 GridNCol, GridNRow, GridNBench, SubCols, SubRows (5I5);
//   3 list: minimum elevation, maximum elevation, bench height; 4 list: the corners X1, Y1, X2,
//   Y2, X3, Y3 in world coordinates; 5 list: TonDivisor; 6 list: NGrade; 7 text: topography grid;
//   8 text: rock model; per grade item three lines: text the model, (1X,A6) the label, list the
//   decimals; lists NRockType, NCategory, NCutoff; per category (1X,A16,I1) the name and the ore
//   mark; per cutoff a list of one real; per rock type a list: code, density, then NCutoff
//   categories; lists OpdIncluded, UseDensityFile (when 1 the next line is the density model),
//   UsePercentFile (void model likewise), UseFractionFile (ore-indicator model likewise); last,
//   text: the starting surface.
//
// Models: records of GridNCol 4-byte reals, record (bench - 1) * GridNRow + row. Topography
// grid: as the dump surface (topogrid.h), elevations above the base elevation. Mined-out
// indicator file: records as "MINEDOUT.DEL"; a clear bit marks a mined sub-block.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace pitdesign {

constexpr int kRockUnit = 51;  // grade model g on kRockUnit + g
constexpr int kDensityUnit = 61, kPercentUnit = 62, kFractionUnit = 63;
constexpr int kMaxGrade = 8, kMaxRockType = 100, kMaxCategory = 5, kMaxCutoff = 20;

// The reserve values of the design file read last. Tables are indexed from 1 as the file counts;
// CutoffCategory[k][r] is the category of cutoff class k for rock type r.
struct ReserveDesign {
  float TonDivisor = 1;
  int NGrade = 0;
  std::array<rt::Text<6>, kMaxGrade + 1> GradeLabel{};  // centred
  std::array<int, kMaxGrade + 1> GradeDecimals{};
  int NRockType = 0, NCategory = 0, NCutoff = 0;
  std::array<rt::Text<16>, kMaxCategory + 1> CategoryName{};  // left-justified
  std::array<int, kMaxCategory + 1> OreCategory{};
  std::array<float, kMaxCutoff + 1> Cutoff{};
  std::array<float, kMaxRockType + 1> RockCode{};
  std::array<float, kMaxRockType + 1> RockDensity{};  // reciprocal in "FEET" projects
  std::array<std::array<int, kMaxRockType + 1>, kMaxCutoff + 1> CutoffCategory{};
  int OpdIncluded = 1;  // 0: the indicator file is used
  int UseDensityFile = 0, UsePercentFile = 0, UseFractionFile = 0;
  rt::Text<128> StartSurface;
  rt::Text<256> TopoFileName, RockFileName;
  std::array<rt::Text<256>, kMaxGrade + 1> GradeFileName{};
  rt::Text<256> DensityFileName, PercentFileName, FractionFileName;
  int OpdUnit = 0;            // the indicator file while open, else 0
  unsigned long long ModelUnits = 0;  // bit u - 50 set while unit u holds a model of this setup
};
inline ReserveDesign gReserveDesign;

// The file a stored name means here: the name as found case-blind; when it is not there and its
// drive letter or folder does not exist here, its file name looked up in the current folder.
std::string ReserveFilePath(std::string_view stored);

// The indicator file's stored name: the rock model's name less its last four characters,
// followed by "OPDMINED".
std::string IndicatorFileName(std::string_view rockFileName);

// Reads the design file of the current reserve setup into gReserveDesign and the grid
// parameters, checks it against the project and opens the topography grid on kTopoUnit
// (TopoOpen true), the models on their units and, when OpdIncluded is 0, the indicator file on
// OpdUnit (FreeUnit(50)). False after a box said why: a missing or short file, a read error, a
// value the tables cannot hold (the box names the line), bench parameters that differ from the
// project; Failed is then true, TopoOpen false and no model is left open. OPNTOPO with DoGrade
// calls it.
bool OpenReserveSetup(bool& Failed);

// Closes the models and the indicator file (not the topography grid or the work file: CloseTopo
// does that). The reserve calculation calls it at its end, whether it succeeded or not.
void CloseReserveModels();

}  // namespace pitdesign
