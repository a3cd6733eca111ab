// What the editing commands share: their message boxes, the edited map's slots, the pick
// tolerance and the change from view to map coordinates.
#pragma once
#include <string_view>

#include "common/ui.h"
#include "kit/msgbox.h"

namespace editing {

// The error box of the editing commands: the warning beep (unless Beep is false), then OK and
// Cancel with the first button as default; the answer is not read.
void ErrorBox(std::string_view Text, std::string_view Title, kit::BoxIcon Icon = kit::IconExclamation,
              bool Beep = true);
// The warning beep (the shared one), by the name the commands call it.
inline void WarningBeep() { common::ui::Beep(); }

// Makes slot 2, the map being edited, the read and write slot. Every token that reads or writes
// the edited map calls it first: the redraw moves the read slot between tokens.
void UseEditedMap();

// The pick tolerance of the commands: 0.025 of the view height.
float PickTolerance();

// A display point as a point of the edited map: X negated on maps of types 2 and 5, then turned
// back by the display rotation of plan maps.
void ViewToMap(float& X, float& Y);
// A point of the edited map as a display point: the reverse of ViewToMap.
void MapToView(float& X, float& Y);

// Every picked record of the edited map (the candidate and the accepted ones) drawn again in
// the normal pens.
void RedrawPicked();

// Ends the running command: status part 1 "(No Current Command)", CurCommand "NONE".
void EndCommand();

}  // namespace editing
