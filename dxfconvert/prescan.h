// The pre-scan of a plot file: the pens it selects, the code-39 geometry of every plot and
// whether it carries XDATA, learnt before the first plot is converted.
#pragma once
#include <array>

#include "common/plotrecord.h"
#include "dxfconvert/state.h"

namespace dxfconvert {

// Reads the file from its start to its end or to the first code that ends the scan. Sets the
// PenUsed flag of every pen a code-6 record selects (clears none), stores each plot's code-39
// values into the table at the plot's number, and notes code 44 and the number of plots in
// gConverterRun. A damaged file is reported and ends the run.
void ScanPlotFile(common::PlotStream& in, PlotGeometryTable& table);

}  // namespace dxfconvert
