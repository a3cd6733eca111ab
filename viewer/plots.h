// Plots of a file and merged plots: the labels of the "Multiple_Plots" menu items, stepping to
// the next and previous plot, and the merged-plot switches (items tagged 1 to 12).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace viewer {

constexpr int kPlotMenuBase = 41000;  // item 41000 + k shows plot k
constexpr int kPlotMenuItems = 500;

// True when the item tag is outside 1 to 12, else whether that merged plot is switched on.
bool MERGEON(std::int8_t N);
// Shift+F1..F12: switches merged plot n (1 to 12) on or off; Ctrl+F1: all on.
void ToggleMerged(int n);
void AllMergedOn();

// The label of plot k's menu item from the file's geometry and the project values, or nothing
// when the plot has no level (its item keeps its resource text).
std::optional<std::string> PlotMenuText(int k);

// The menu items to delete after labelling: all 500 for a file of one plot, else those past
// NSECT. Returns the first item number to delete (41001 ... 41501 when none).
int FirstUnusedPlotItem(int nsect);

// Next and previous plot: false (refused) at the last or the first plot.
bool NextPlot(int& plot, int nsect);
bool PreviousPlot(int& plot);

}  // namespace viewer
