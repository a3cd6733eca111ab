// The block grid of dump volumes, reserves and expansions on the dump design surface, and the
// record files laid out on it.
//
// Dump control file "JQTOPOn.PCF" (n the current dump pair), text: line 1 the title (first 50
// characters); line 2 GridNCol, GridNRow, GridNBench, SubCols, SubRows (5I5); line 3 two reals,
// not used; line 4 the corners X1, Y1, X2, Y2, X3, Y3 in world coordinates (P1 the origin, P3
// the end of the column axis, P2 the end of the row axis); line 5 the design angles A and B in
// degrees. Lines 3 to 5 are lists (values separated by blanks or commas).
//
// Surface grid "JQTOPOn.DAT": records of GridNCol * SubCols 4-byte reals, record
// (row - 1) * SubRows + sub-row, value (c - 1) * SubCols + j for sub-column j of block column c:
// the surface elevation of the sub-cell.
//
// Mined-out work file "MINEDOUT.DEL": records of GridNCol * MinedWords 32-bit words, record
// (bench - 1) * GridNRow + row; bit addressing in minedbits.h. The averaged dump surface is a
// nameless scratch file of GridNRow records of GridNCol reals: per block the mean of its
// sub-cells.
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

// Opens what the flags ask for. DoPCF: the current dump pair (control file read, grid set up,
// the surface grid opened on kTopoUnit, TopoOpen true); with DoAverage as well and more than one
// sub-cell per block, the averaged surface on kTopoUnit instead (TopoOpen left as it was).
// DoMinedOut: a fresh "MINEDOUT.DEL" with clear records for benches BoxColMin..BoxColMax and
// rows BoxRowMin..BoxRowMax, left open on MinedUnit. DoGrade: the current reserve setup, read
// and opened by OpenReserveSetup (reservefiles.h). Failed is set true on failure and never cleared; the boxes said why.
void OPNTOPO(bool& DoPCF, bool& DoMinedOut, bool& DoGrade, bool& Failed, bool& DoAverage);

// Mode 0: closes the grid and the work file, keeping it on disk. Other modes, only while TopoOpen:
// closes the grid and deletes the work file. TopoOpen becomes false either way.
void CloseTopo(int& Mode);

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
