// Locations: digitizing them (LOCATION), renaming them (RENAMELOC), their mark and label, and
// the label-control name of pit design.
#pragma once
#include "runtime/text.h"

namespace editing {

// The command routines of "LOCATION" and "RENAMELOC".
void LOCATION();
void RENAMELOC();
// Appends the pending location (LocPointX, LocPointY of the location input) to the edited map
// under the current location name.
void AddLocation();
// The X mark and the name of a location at (X, Y), view coordinates, in the pen.
void LocationLabel(float X, float Y, int Pen, const rt::Text<16>& Name);
// Dialog 20036: the current polyline name becomes a label-control code.
void SetLabelControl();
// The label-control name of a style (1 in line, 2 base of road segment) and contour interval
// (0 for none): the digit, then the interval in columns 5 to 8.
rt::Text<16> LabelControlName(int Style, int Interval);

}  // namespace editing
