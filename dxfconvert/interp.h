// The converter's interpreter of plot records: plot geometry, plot-to-model mapping and the
// conversion of one plot's records into DXF entities.
#pragma once
#include "common/plotrecord.h"

namespace dxfconvert {

class DxfFile;

// Plot coordinates (offsets added) and an elevation to DXF model coordinates.
void PlotToModel(double x, double y, double elevation, double& mx, double& my, double& mz);

// Sets up the geometry of plot `plot` from the geometry table (before its first record).
void SetupPlotGeometry(int plot);
// Before the first plot: plan plots are not turned when the answer set says so.
void SetupRunGeometry();
// The interpreter state at the start of a plot.
void ResetPlotState();

enum class PlotEnd { EndOfPlot, EndOfFile };
// Interprets the records of one plot into f. Failures are reported and end the run (RunEnd).
PlotEnd InterpretPlot(common::PlotStream& in, DxfFile& f);

// The messages of the plot readers.
inline constexpr const char* kPlotInputError = "ERROR in reading plot input file PLTDATA.DAT";
inline constexpr const char* kPlotReadError = "ERROR reading plot file";
inline constexpr const char* kBadCodeError = "Error in plot file, Routine DELVOR, Bad code ICODE";
inline constexpr const char* kPolyfillWarning = "Warning: Maximum ACAD Polyfill points exceeded!";
inline constexpr int kMaxPolyfill = 2048;

// Ends the run with kPlotReadError, the plot file and where reading stopped: the line after which
// a read failed (with the system's reason) or the file ended, the code line that does not read,
// or the record whose data is cut short or does not read. r is the record read (st its status),
// nullptr when none was.
[[noreturn]] void FailPlotRead(const common::PlotStream& in, const common::PlotRecord* r, common::PlotStatus st);

}  // namespace dxfconvert
