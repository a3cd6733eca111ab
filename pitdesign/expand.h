// The expansion command: EXPANDUP and EXPANDDOWN pick one bench contour of the edited map and,
// on FINISH or another command keyword, expand it by the answer set's expansion settings. No
// road segments are picked: the contour is expanded as if it had no road.
#pragma once
#include <string>

namespace pitdesign {

// The routine of both keywords; the direction (ExpandDir) is set by the command loop.
void EXPAND();

// The expansion settings in status part 1 while EXPANDUP or EXPANDDOWN runs.
void ExpandStatus();

// The status text of the settings in the answer set (at most 128 characters).
std::string ExpandStatusText();

}  // namespace pitdesign
