// The expansion command: EXPANDUP and EXPANDDOWN pick one bench contour of the edited map and,
// on FINISH or another command keyword, expand it by the answer set's expansion settings. With
// road expansion on, the click that picks the contour picks road 1 too and two more clicks on it
// roads 2 and 3.
#pragma once
#include <string>

namespace pitdesign {

// The routine of both keywords; the direction (ExpandDir) is set by the command loop.
void EXPAND();

// The record of the current pick candidate, 0 when none.
int PickedContour();
// The current pick candidate drawn again in the normal pens.
void RedrawPickedContour();

// Stores road k from segment s of the picked trace (points s and s + 1; a pick on the last
// vertex takes the last segment, and s is changed to it), draws it and refreshes the status.
void ShowRoads(int& k, int& s);

// The expansion settings in status part 1 while EXPANDUP or EXPANDDOWN runs.
void ExpandStatus();

// The status text of the settings in the answer set (at most 128 characters).
std::string ExpandStatusText();

}  // namespace pitdesign
