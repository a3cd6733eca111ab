// The reserve report "VKGRADE.PRN": the setup's name and notes, a column header, then per bench
// from the top bench down one line per reserve category with its tonnage and average grades, a
// waste line and a total line with the waste-to-ore ratio, and last the same lines for all
// benches together ("      ALL"). Every table line is 55 + 8 * NGrade characters wide.
#pragma once
#include <string>
#include <vector>

#include "runtime/text.h"

namespace pitdesign {

// The average sum / tonnage (0 without tonnage) in 7 columns with the decimals given and a "0"
// before the point of averages below 1; decimals outside 0..6 fill the field with asterisks.
void GradeField(rt::Text<7>& text, float sum, float tonnage, int decimals);

// One table line. bench: -1 the column header, 0 all benches, else the bench; category:
// 1..NCategory its line, 0 the waste line, -1 the total line, whose ratio field takes the ore
// tonnage ore. Empty (nothing to write) when NGrade is outside 1..8.
std::string ReserveLine(int bench, int category, float ore);

// The report's lines from the current sums; the lines of all benches are summed from benches
// 1..ProjNZ into bench 0 of the sums.
std::vector<std::string> ReserveReportLines();

// Writes "VKGRADE.PRN" in the current folder anew; false when it cannot be written, with why
// (what stands in its place, or the system's reason, and the folder).
bool ReserveReport(std::string& why);

}  // namespace pitdesign
