// The few GUI services the viewer's reading side needs (message boxes, beep, busy cursor),
// gathered here so that the display list, the font and the interpreter stay free of window code.
#pragma once
#include <string_view>

namespace viewer {

// A message box with OK and Cancel and the exclamation icon; returns the pressed button
// (1 OK, 2 Cancel). Lines are separated by a carriage return.
int WarnBox(std::string_view text, std::string_view title);
void WarningBeep();
void BusyCursor(bool busy);

}  // namespace viewer
