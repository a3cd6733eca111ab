// VOLUME: the fill volume of picked dump contours between the current dump pair's surface and
// the top of each contour's bench, per bench, written to "VKVOLUME.PRN" and shown in a report
// window until the user closes it.
#pragma once
#include <string>
#include <vector>

namespace pitdesign {

// One token of the command (clicks, pick lines, NEWPICK, CANCEL; FINISH or another command
// keyword runs the calculation on what was picked).
void VOLUME();

// The lines of the report for bench sums 1 .. ProjNZ (entry 0 unused) and their total, in the
// project's units: thousands of cubic metres, or of cubic yards in FEET projects.
std::vector<std::string> VolumeReportLines(const std::vector<float>& benchVolume, float total);

}  // namespace pitdesign
