// GRABPHASE: copies polylines of the background phases (slots 3 to 5) into the edited map. Each
// left click imports the phase polyline nearest to the point within the pick tolerance, among
// the phases shown; right clicks do nothing. Nothing is drawn: the new trace appears with the
// next redraw.
#pragma once

namespace pitdesign {

// One token of the command.
void GRABPHASE();

// The phase polyline nearest to the map point (X, Y) closer than Tol, over phases 1 to 3 that
// are shown (ShowPhases and their own switch), appended with its name and points as a new
// trace of the edited map. Locations and bars are never taken; on equal distances the earlier
// phase and record win. A missing directory entry is reported and nothing is copied. True when
// a polyline was appended. The read slot is the edited map's slot afterwards.
bool PickPhase(float X, float Y, float Tol);

}  // namespace pitdesign
