// The view state of the editor and the routines of the drawing, view and menu code that the
// command loop calls.
#pragma once

#include "common/viewwindow.h"
#include "editor/bench.h"
#include "editor/menuitems.h"
#include "editor/menustate.h"
#include "editor/pick.h"
#include "editor/redraw.h"
#include "editor/view.h"
#include "kit/events.h"

namespace editor {

// The shown rectangle of the edited map (view coordinates) and the history of earlier views.
inline common::ViewWindow gViewWindow;
inline common::ViewHistory gViewHistory;

// Hardcopy of the area X1..X2, Y1..Y2.
void HCPLOT(float X1, float X2, float Y1, float Y2);

}  // namespace editor
