// Tablet commands: a tablet point that comes with a puck button is turned into a command word,
// from the cell of an enabled tablet menu under the puck or else from the button's own command,
// and the word into an input token, a display switch, a redraw or a new trace or location name.
#pragma once

#include "runtime/text.h"

namespace editor {

// The tablet menu cell under (x, y) in tablet counts: the first of the menus MAIN, POLYLINE NAME
// and LOCATION NAME (1..3) that is switched on and whose rectangle holds the point, edges
// included. A menu whose rectangle is less than one count wide or high is passed over as a
// switched-off one. Cells are numbered column by column from the left, each column from the
// top. menu 0 when no menu holds the point; cell 0 when the menu hit holds no such cell (it has
// no cells, or the cell lies beyond the 100 kept).
struct MenuCell {
  int menu = 0;
  int cell = 0;
};
MenuCell MenuCellAt(int x, int y);

// The command word looked up last; a menu hit with no cell blanks it.
inline rt::Text<32> gTabletCommandBuffer;

// The command of a tablet point with puck button Ibutton (1..16) at IX, IY (counts). The caller
// has stored the point as the input point. TokenReady -1 when InToken holds a token, Redraw -1
// when the redraw must start again; both 0 otherwise.
void Digcommand(int Ibutton, int IX, int IY, int& TokenReady, int& Redraw);

}  // namespace editor
