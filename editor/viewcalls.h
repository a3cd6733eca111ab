// The view state of the editor and the routines of the drawing, view, tablet and menu code that
// the command loop calls. The routines not written yet have stand-ins in viewcalls.cpp (each is
// removed there when its own routine is written): the redraw start clears the area and records
// the view, the redraw step has nothing to draw, the others do nothing.
#pragma once
#include <string_view>

#include "common/viewwindow.h"
#include "kit/events.h"

namespace editor {

// The shown rectangle of the edited map (view coordinates) and the history of earlier views.
inline common::ViewWindow gViewWindow;
inline common::ViewHistory gViewHistory;

// Pans by the fraction F of the view: Type "Right", "Left", "Up" or "Down" (or upper case).
void PANVIEW(std::string_view Type, float F);
// Zooms by the step F: Type "In" or "Out" (or upper case).
void ZoomView(std::string_view Type, float F);
// The zoom command of ZOOMDISP and ZOOMDISPRC; true when the view changed.
bool ZOOMDISP();
// Steps the current bench (pit design); Changed true when it moved.
void BenchUp(bool& Changed);
void BenchDown(bool& Changed);
// Cursor read-out in status parts 2 to 7 for the event's position (kind -999: no position);
// it also keeps gCursorWorld (audit.h).
void CursorReadout(const kit::Event& Event);
// Hardcopy of the area X1..X2, Y1..Y2.
void HCPLOT(float X1, float X2, float Y1, float Y2);
// The tablet command of a puck button: TokenReady -1 when InToken holds a token, Redraw -1
// when the redraw must restart.
void Digcommand(int Ibutton, int IX, int IY, int& TokenReady, int& Redraw);
// Rebuilds the main menu from the mode and the answer set.
void MenuRefresh();
// What a menu item that gives no token did: nothing more, a redraw, or a fit and redraw.
enum class ItemResult { Nothing, Redraw, Refit };
// The menu items of the display switches, the view, the settings dialogs and the other actions
// (the identifiers that give no token and do not end the session).
ItemResult MenuItem(int id);
// Empties the pick and highlight lists (no record is drawn as picked any more).
void DropPicks();

// The progressive redraw: start after every view change; one step per idle pass. The step
// returns true when everything is drawn (the loop may then poll the tablet or wait).
void RedrawStart();
bool RedrawStep();
// True when the layers under the cursor are drawn (grade blocks, background plot, phase or
// partner slots, the edited map): the bullseye may be drawn.
bool RedrawLayersDone();

}  // namespace editor
