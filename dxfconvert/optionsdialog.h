// The conversion options dialog (dialog 101) of interactive runs: plot and DXF file, multiple-plot
// handling, pen colour mode, XDATA, plot scale, plan rotation and 2-D override, and the buttons of
// the two pen grids. It edits the current answer set (gConverterAnswerSet) in place.
#pragma once
#include <string>
#include <string_view>

namespace dxfconvert {

constexpr int kOptionsDialog = 101;

// Control numbers of dialog 101.
namespace opt {
constexpr int Title = 1002, PlotFile = 1033, PlotAccess = 1010, DxfFile = 1016, DxfAccess = 1023;
constexpr int OnePerPlot = 2010, AllInOne = 2011, LayerRoot = 1031;
constexpr int PenPerEntity = 2000, PenInTable = 2001, PenByScript = 2002;
constexpr int Xdata = 1032, Scale = 1018, ScaleUnit = 1026, NoRotation = 1029, Force2D = 1036;
constexpr int LayerNames = 1007, PenColours = 1008;
constexpr int OkToAll = 1030, Ok = 1, Cancel = 2, Help = 1025;
}  // namespace opt

// Shows the dialog until "&OK", "OK TO &ALL" or "&CANCEL" closes it. pass is 1 before the first
// plot; later passes show the numbered DXF name of the plot and lock what the run has fixed.
// selectedPlot is the one plot to convert (0: all). Sets gConverterRun.OkToAll (1) and
// gConverterRun.OptionsCancelled (-1). Every field's value is taken when the dialog closes.
void ShowOptionsDialog(std::string_view caption, int pass, int selectedPlot);

// The help text of the dialog's Help button for the field that had the focus (lines joined by
// '\r'); "Unknown Help Request" for a field without help.
std::string OptionsHelpText(int field);

}  // namespace dxfconvert
