// The conversion options dialog of interactive runs.
#pragma once
#include <string_view>

namespace dxfconvert {

// Shows the options dialog for the current answer set (gConverterAnswerSet), with the caption,
// the pass number (1 for the first plot) and the selected plot (0 when all plots are converted).
// Sets gConverterRun.OkToAll and gConverterRun.OptionsCancelled.
void DxfOptionsDialog(std::string_view caption, int pass, int selectedPlot);

}  // namespace dxfconvert
