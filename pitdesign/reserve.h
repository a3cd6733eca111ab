// RESERVE: tonnage and grades by reserve category of the block model of the current reserve
// setup inside picked bench contours, islands inside an outer contour of the same bench and
// mined-out ground left out, written to "VKGRADE.PRN" and shown in a report window until the
// user closes it.
#pragma once
#include <string>
#include <vector>

namespace pitdesign {

// One token of the command (clicks, pick lines, NEWPICK, CANCEL; FINISH or another command
// keyword runs the calculation on what was picked). Tablet points are refused.
void RESERVE();

// The header and point lines of one contour in the contour file that carries the picked
// contours to the hole check: elevation F10.2, " 0 0 ", the count I5, then X and Y in 2F15.5.
std::vector<std::string> ReserveContourLines(float elevation, int npt, const float* x, const float* y);

}  // namespace pitdesign
