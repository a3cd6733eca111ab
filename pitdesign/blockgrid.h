// The block grid every grid calculation works on (dump volumes, reserves, expansions on the
// dump design surface): its parameters, the unit its grid file is open on, the checks of the
// values a control or design file gave it and of the reals of a grid file, and the grid
// coordinates of a map point. The files laid out on it are opened by topogrid.h (the dump
// pair) and reservefiles.h (the reserve setup).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace pitdesign {

constexpr int kTopoUnit = 60;         // topography grid, surface grid or averaged surface
constexpr int kMinedBufferWords = 8192;  // one mined-out record in memory

struct GridParams {
  int GridNCol = 0, GridNRow = 0, GridNBench = 0;
  int SubCols = 1, SubRows = 1;
  int MinedWords = 1;
  float GridX1 = 0, GridY1 = 0, GridX2 = 0, GridY2 = 0, GridX3 = 0, GridY3 = 0;
  float GridXLen = 0, GridYLen = 0;
  float GridCos = 1, GridSin = 0;
  bool TopoOpen = false;
  // Window of a calculation; while the work file is made the first two are the bench range.
  int BoxColMin = 0, BoxColMax = 0, BoxRowMin = 0, BoxRowMax = 0;
  float BoxUMin = 0, BoxUMax = 0, BoxVMin = 0, BoxVMax = 0;
  float DumpCotLow = 0, DumpCotHigh = 0;
  rt::Text<50> DesignTitle;
  int MinedUnit = 0;  // "MINEDOUT.DEL" while open, else 0
};
inline GridParams gGridParams;

// The mined-out record held in memory by the calculations.
inline std::array<std::uint32_t, kMinedBufferWords> gMinedRecord{};

inline constexpr const char* kOpenTopoErrorTitle = "TILK: OPENTOPO Error";
inline constexpr const char* kTopoReadFailed = "ERROR: Could not read topo elevation file";
inline constexpr const char* kMinedOutFile = "MINEDOUT.DEL";  // the work file of counted sub-blocks

// kTopoReadFailed for a grid or design file that could not be opened; when what stands in its
// place is no file (a FIFO, a device, a folder), the text names the file and what stands there.
std::string TopoReadFailedText(std::string_view file);

// The grid values a control file gave, checked before anything is sized or indexed by them; the
// text names the first bad one, empty when all hold.
std::string gridFault(const GridParams& g, const std::string& file);
// Grid geometry from corners given relative to the project origin (rounded to single here).
void setGeometry(GridParams& g, double x1, double y1, double x2, double y2, double x3, double y3);

// The layout of a grid file whose values are checked: a block model (record (bench - 1) *
// GridNRow + row, value column - 1) or a surface grid (record (row - 1) * SubRows + sub-row,
// value (column - 1) * SubCols + sub-column - 1).
enum class GridFileKind { Model, Surface };

// Index of the first of the n 4-byte reals at bytes that is not a finite number; -1 when all are.
long long FirstNonFinite(const std::uint8_t* bytes, std::size_t n);
// The refusal of a grid file holding a value that is not a finite number at value `index`
// (0-based) of record `record`: the file and the block (column, row and bench; for a surface the
// column, row and sub-cell).
std::string NonFiniteText(std::string_view file, GridFileKind kind, long long record, long long index);
// Reads records 1 .. records of the open direct-access unit in runs, once: empty when every value
// is a finite number, else the refusal text for the first that is not (or kTopoReadFailed when a
// record cannot be read). A damaged export (NaN, infinity) is refused here, before any sum uses it.
std::string CheckFiniteGrid(int unit, std::string_view file, GridFileKind kind, long long records);

// Grid coordinates of a map point (relative to the project origin).
inline void ToGrid(const GridParams& g, float x, float y, float& u, float& v) {
  u = g.GridCos * (x - g.GridX1) + g.GridSin * (y - g.GridY1);
  v = g.GridCos * (y - g.GridY1) - g.GridSin * (x - g.GridX1);
}

}  // namespace pitdesign
