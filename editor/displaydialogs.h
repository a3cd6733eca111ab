// The display option dialogs of the edited map and what lies behind it: the levels (or sections)
// shown above and below (20022), the background phases (20024), the crest, mid and ramp lines
// (21001), and the text of the level-limits menu item. LevelsShown, PhaseSettings and
// MidCrestSettings are declared with the other menu dialogs in menuseams.h.
#pragma once
#include <string>
#include <vector>

namespace editor {

constexpr int kLevelsDialog = 20022, kPhaseDialog = 20024, kMidCrestDialog = 21001;

// A line type limited to the four codes of the line-type lists (1 Solid .. 4 Dot-Dash).
int LineTypeCode(int code);
// The map lists of the dialogs show the map titles in title order. The place of a map number in
// that order; a number not in the catalogue is taken as a place itself (limited to the list).
int MapPlace(int map);
std::vector<std::string> MapTitleList();
// LevelMenuText (menuseams.h) sets item 40094 from LevelsAbove and LevelsBelow; this is the same in pit design; outside it the item's text becomes a single blank.
void LevelMenuTextPit();

}  // namespace editor
