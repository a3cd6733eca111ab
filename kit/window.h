// The kit's start and end, the root window with its menu, toolbar, accelerators and status bar,
// child windows, cursor shapes, the beep and pauses.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Starts the kit: keeps the arguments (os.h), selects the compiled-in resources of the program
// ("tilk", "mirrane", "delvor") and reads KIT_PLAYBACK and KIT_LOG (kit/README.md).
void start(int argc, char** argv, std::string_view program);
// Ends the kit: closes every window and the log. Returns the status for main() to return.
int finish(int status = 0);
// Ends the program at once with the status (after finish).
[[noreturn]] void stop(int status = 0);

// Root window styles (combine with |).
enum WindowStyle : int {
  StyleCaption = 1,    // caption and system menu
  StyleMinimise = 2,   // minimise box
  StyleMaximise = 4,   // maximise box
  StyleMaximised = 8,  // start maximised
  StyleStatusBar = 32,
  StyleHidden = 64,    // no window on the screen (batch runs); needs no display
};

struct RootWindowSpec {
  int style = StyleCaption | StyleMinimise | StyleMaximise | StyleStatusBar;
  std::string title = " ";
  int menu = 0;              // menu resource, 0 none
  int x = -1, y = -1;        // screen position; -1 lets the kit choose
  int width = 0, height = 0; // 0 lets the kit choose
};

void openRootWindow(const RootWindowSpec& spec);
bool rootWindowHidden();  // true when hidden or not opened
// True when a shown window can reach the user: a display is set, a platform that shows windows
// is named (QT_QPA_PLATFORM other than offscreen or minimal), or a playback script drives the
// run. The recording kit always can.
bool canShowWindows();
// The file of the window system module that the kit loads (lib/ beside the program's folder),
// or "none (why)" when it is missing or damaged; the recording kit loads none ("").
std::string windowModule();
void setWindowTitle(std::string_view title);  // log: title TEXT

// Status bar: parts with proportional widths (any units), text per part (1-based). `longest`
// gives for each part the widest texts it shows, one per line (a read-out in each of its
// forms at its widest); a part with "" (or beyond the list) shows free text, a prompt or a name.
void setStatusParts(const std::vector<int>& widths, const std::vector<std::string>& longest = {});
void setStatusText(int part, std::string_view text);  // log: status PART | TEXT
std::string statusText(int part);

// Window information.
enum WindowInfo : int {
  InfoAreaWidth = 1,   // drawing area width in pixels
  InfoAreaHeight = 2,  // drawing area height in pixels
  InfoLeft = 5,        // root window left edge on the screen
  InfoTop = 6,         // root window top edge on the screen
  InfoWidth = 7,       // root window outer width
  InfoHeight = 8,      // root window outer height
  InfoScreenWidth = 9,
  InfoScreenHeight = 10,
};
int windowInfo(WindowInfo code);

// Menus of the root window (resource numbers). Items and sub-menus are addressed by identifier.
void loadMenu(int menu);  // (re)loads the menu resource into the root window
void setMenuItemEnabled(int item, bool enabled);  // log: menu state ID enabled|greyed
void setMenuItemChecked(int item, bool checked);  // log: menu state ID checked|unchecked
void setMenuItemText(int item, std::string_view text);  // log: menu text ID | TEXT; '\t' before a key label
void deleteMenuItem(int item);  // an item or a whole sub-menu
bool menuItemEnabled(int item);
bool menuItemChecked(int item);
std::string menuItemText(int item);
bool menuItemExists(int item);
// The state that the toolbar buttons of a command show: that of its menu item while the menu has
// one, else what the two state calls above last set on the identifier (they act on buttons of
// commands without a menu item too, and log it the same way). A new button is enabled and
// unchecked.
bool toolButtonEnabled(int item);
bool toolButtonChecked(int item);
// Opens the floating menu resource at a pixel position of the drawing area; the choice arrives later
// as a Command event (nothing when the menu is dismissed).
void popupMenu(int menu, int x, int y);

// Toolbar resource shown below the menu (0 removes it). Tips come from the string table entry of
// each button's command.
void showToolbar(int toolbar);  // log: toolbar N
// The short text (at most 12 characters) that the buttons of a command show on the toolbar shown:
// made from the text of the command's item in the program's menu, else from its tip; the
// commands of one toolbar get texts of their own. "" when the toolbar shown has no such button.
std::string toolButtonText(int command);
// Accelerator table resource; a key goes to the first of its bindings whose item the menu offers.
void loadAccelerators(int table);
// String table entry ("" when none).
std::string resourceString(int id);

// Child windows.
// A read-only text viewer showing a text file (report) in a fixed-pitch font of pointSize points
// (0: the kit's size); returns its handle, 0 when unreadable, a FIFO or a device (log: viewer
// open HANDLE | TITLE, then " | SIZE pt" when a size is given).
// Its close box and the Esc key do not close it: they arrive as a CloseRequest and a KeyPress
// event whose window is the handle, and the program closes it with closeChildWindow.
int openTextViewer(std::string_view path, std::string_view title, int pointSize = 0);
// Shows an HTML page (file path, optionally with "#anchor") in a viewer window; false when missing.
bool showHelpPage(std::string_view path, std::string_view title);
void closeChildWindow(int handle);  // log: viewer close HANDLE (for a text viewer)

enum CursorShape : int { CursorArrow = 1, CursorBusy = 2, CursorCross = 3 };
void setCursor(CursorShape shape);  // log: cursor arrow|busy|cross

// The warning beep: "ON" switches it on, "OFF" off (it starts on), any other text sounds it
// when it is on (log: beep).
void beep(std::string_view text = "");

// Waits the given hundredths of a second while the windows stay responsive.
void pause(int hundredths);

}  // namespace kit
