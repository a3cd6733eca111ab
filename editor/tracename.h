// Stepping the current trace name of pit design, an elevation written as text, by the name
// interval.
#pragma once

namespace editor {

// The elevation the current trace name stands for: the name read as a number, or the base
// elevation when it is not one.
float TraceNameValue();
// CurTraceName up or down by NameInterval; status part 1 shows the command and the new name.
void TraceNameUp();
void TraceNameDown();
// EnterElevation (20027), SetNameInterval (20028) and IntervalMenuText (items 40072, 40073) are
// declared in menuseams.h.
constexpr int kElevationDialog = 20027, kIntervalDialog = 20028;

// Name n of the current geology layer's location names (location true) or trace names, n
// limited to 1..the layer's count. A location name becomes ChosenLocName, and CurLocName too
// unless LOCATION runs; a trace name becomes CurTraceName. The status text of POLYLINE,
// RENAMEPOLY and RENAMELOC shows the new name. False (and the warning beep) when the current
// level is no layer, as in pit design.
bool ChooseLayerName(bool location, int n);

}  // namespace editor
