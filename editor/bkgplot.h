// The background plot dialog (20021): the plot file, the parts of it that are drawn, the
// title-block scale and the switch of the whole plot.
#pragma once

namespace editor {

// Changed is 1 when any value the dialog shows differs from its value before it. A plot file
// that does not exist cannot stay enabled: the dialog warns and clears PlotEnabled.
void BackgroundPlotDialog(int& Changed);

}  // namespace editor
