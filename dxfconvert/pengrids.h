// The two pen grids of the options dialog: the AutoCAD layer name of each pen (dialog 102) and
// its AutoCAD colour number (dialog 103). Both edit the current answer set in place.
#pragma once
#include <string>
#include <string_view>

namespace dxfconvert {

constexpr int kLayerGridDialog = 102, kLayerGrid = 1349;
constexpr int kColourGridDialog = 103, kColourGrid = 1011;
constexpr int kGridScanButton = 1009, kGridHelpButton = 1003;

// Grid cell of a pen (1 to 100; 100 stands for no pen): the pen's label is in column 2i - 1,
// its value in column 2i, row j, for pen 20 (i - 1) + j.
struct PenCell {
  int labelColumn, valueColumn, row;
};
PenCell PenCellOf(int pen);

// Layer names of the pens whose PenUsed flag is set. The grid starts with every pen listed; its
// scan button lists only the pens the plot file selects. OK takes the names of the listed pens.
void LayerNameGrid();
// AutoCAD colours of pens 1 to 99; OK takes every colour.
void PenColourGrid();

// A layer name typed for a pen: empty when it may be used, otherwise the message that refuses
// it, with the rule.
std::string LayerNameRefusal(int pen, std::string_view name);

// Help texts of the grids (lines joined by '\r').
std::string LayerGridHelpText();
std::string ColourGridHelpText();

}  // namespace dxfconvert
