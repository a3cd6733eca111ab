// The dump pair and the work file laid out on the block grid (blockgrid.h) of dump volumes,
// reserves and expansions on the dump design surface, opened and closed.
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
#include "pitdesign/blockgrid.h"

namespace pitdesign {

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

}  // namespace pitdesign
