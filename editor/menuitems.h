// The menu items, toolbar buttons and accelerators that give no token and do not end the
// session: display switches, settings dialogs, bench moves and the other actions (digitizer
// button list, About box, picture save).
#pragma once

namespace editor {

// What an item did besides its own effects: nothing more, a redraw, or a fit and redraw.
enum class ItemResult { Nothing, Redraw, Refit };
ItemResult MenuItem(int id);

// Item 40108: the descriptions of the sixteen puck buttons in a box.
void ButtonList();
// Item 40118.
void AboutBox();
// Item 40124: the drawing area as an image file the user chooses ("PLOT.BMP" first).
void SavePicture();

}  // namespace editor
