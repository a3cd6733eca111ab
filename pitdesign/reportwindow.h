// The report window of the dump volume and reserve calculations.
#pragma once
#include <string_view>

namespace pitdesign {

// Shows the report file in a text viewer child window (font size 0: the kit's) and waits,
// passing over every other event, until the user closes it (its close box or Esc); then closes it.
void ShowReportWindow(std::string_view file, std::string_view title, int pointSize = 0);

}  // namespace pitdesign
