// The kit's Qt-free state, shared by the Qt implementation and the recording stand-in: dialogs
// and their field values, the menu tree, the event queue, playback, the log and the graphics
// state. What shows on a screen goes through Backend.
#pragma once
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/output.h"
#include "kit/core/res.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/hardcopy.h"
#include "kit/tablet.h"
#include "kit/window.h"

namespace kit::core {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PenState {
  Rgb colour;
  double width = 0;
  int thickness = 1;
  int lineType = LineSolid;
  int fill = FillOutline;
  PlotMode mode = ModeNormal;
  Rgb background{255, 255, 255};  // XOR draws colour ^ background, so a figure shows in its colour
};

struct FieldState {
  int id = 0;
  ControlKind kind = ControlKind::Label;
  std::string text;
  int check = 0;  // check boxes and radio buttons
  std::vector<std::string> items;
  int sel = 0;  // lists, 1-based
  bool enabled = true, visible = true, readOnly = false, upper = false;
  int maxLen = 0;
  bool hasRange = false;
  double lo = 0, hi = 0;
  // Number fields: may stay empty; looked at on OK only while the `when` switches are on and the
  // `unless` ones off.
  bool optional = false;
  std::vector<int> when, unless;
  int group = 0;  // radio: id of the group's first button
  int cols = 0, rows = 0;  // grid
  std::vector<std::string> cells;  // row-major, rows x cols
  std::map<int, ColumnRes> columns;
  int page = 1;  // tabs
  Rgb swatch{255, 255, 255};
  void* view = nullptr;  // the backend's widget of the control, while its dialog is made
  std::string& cell(int col, int row) { return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))]; }
  const std::string& cell(int col, int row) const {
    return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))];
  }
};

struct DialogState {
  int id = 0;
  DialogRes res;
  std::string title;
  std::map<int, FieldState> fields;
  std::vector<int> order;  // controls in resource order
  bool shown = false;
  ShowMode mode = ShowModeless;
  int focus = 0;
  int prevFocus = 0;  // the control that had the focus before the current one
  int dirty = 0;  // field whose typed value has not been reported yet
  bool closed = false;
  int exitButton = 0;
  void* view = nullptr;  // the backend's window
  FieldState* field(int id);
};

// What the Qt kit (or the recording stand-in) does on the screen. Pixel coordinates are those of the
// current drawing surface (the root drawing area, or the hardcopy page). Every call is pure: the
// loader of the Qt module (kit/qtload) forwards each one, and a call added here without its
// forwarding does not compile.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void init(int argc, char** argv, bool hidden) = 0;
  virtual bool canShow() = 0;  // a shown window can reach the user
  virtual void shutdown() = 0;
  // Root window.
  virtual void openRoot(const RootWindowSpec&) = 0;
  virtual void rootTitle(const std::string&) = 0;
  virtual void statusParts(const std::vector<int>& widths, const std::vector<std::string>& longest) = 0;
  virtual void statusText(int, const std::string&) = 0;
  virtual int windowInfo(int code) = 0;
  virtual void menuRebuild() = 0;
  virtual void menuItemChanged(int) = 0;
  virtual void menuItemDeleted(int) = 0;  // the item is gone from the menu tree
  virtual void toolButtonChanged(int) = 0;  // the state of a command that no menu item carries
  virtual void toolbar(const ToolbarRes*) = 0;
  virtual void popupMenu(const MenuRes&, int, int) = 0;
  virtual int textViewer(const std::string& path, const std::string& title, int pointSize) = 0;
  virtual bool helpPage(const std::string& path, const std::string& title) = 0;
  virtual void closeChild(int) = 0;
  virtual void cursor(int) = 0;
  virtual void beep() = 0;
  // Dialogs.
  virtual void dialogShow(DialogState&, int, int) = 0;
  virtual void dialogHide(DialogState&) = 0;
  virtual void dialogDestroy(DialogState&) = 0;
  virtual void fieldUpdated(DialogState&, FieldState&) = 0;  // the model changed: show it
  virtual void dialogFocus(DialogState&, int) = 0;
  virtual void dialogTitle(DialogState&) = 0;
  // Interactive boxes (not used in playback or batch runs).
  virtual int messageBox(int, int, const std::string&, const std::string&, int def) = 0;
  virtual bool selectFile(int, std::string&, const std::string&, const std::string&) = 0;
  // Input: lets the window system deliver user input (posted through postEvent and friends);
  // waits up to timeoutMs for some when wait is set (negative: no limit).
  virtual void processInput(bool wait, int timeoutMs) = 0;
  // Shows the back buffer at once: when the program waits, before a modal box or dialog, for a
  // shot, an image save or a pixel grab.
  virtual void flush() = 0;
  // Between the items of a drawing (the program polls for an event): shows the back buffer when
  // the last showing is about 30 ms old, so that the screen follows the drawing without copying
  // the whole area for every item.
  virtual void flushSoon() = 0;
  virtual bool screenshot(const std::string&) = 0;
  // Graphics.
  // Selects the drawing surface: a swatch field of a dialog, or the root area (nullptr).
  virtual void gSurface(DialogState*, FieldState*) = 0;
  virtual int surfaceWidth() = 0;
  virtual int surfaceHeight() = 0;
  virtual void gFill(const Rgb&, double x0, double y0, double x1, double y1) = 0;
  virtual void gLine(const PenState&, double x1, double y1, double x2, double y2) = 0;
  // Separate segments: x1 y1 x2 y2 of each, one after the other.
  virtual void gLines(const PenState&, const std::vector<double>& xyxy) = 0;
  virtual void gPolyline(const PenState&, const std::vector<double>& xy) = 0;
  virtual void gRect(const PenState&, double x0, double y0, double x1, double y1) = 0;
  virtual void gEllipse(const PenState&, double cx, double cy, double rx, double ry) = 0;
  virtual void gPolygon(const PenState&, const std::vector<double>& xy) = 0;
  virtual void gMarker(const PenState&, double x, double y, int shape) = 0;
  virtual void gPoint(const PenState&, double x, double y) = 0;
  // The drawing area's picture in an image format ("PNG", "JPEG", "BMP") into `out`.
  virtual bool saveImage(const std::string& format, ByteSink& out) = 0;
  virtual std::vector<unsigned> grabPixels() = 0;
  // Hardcopy. A file device writes each page into the file hardcopyPage gives for it.
  virtual bool hcDialog(HardcopyOptions&) = 0;
  virtual bool hcBegin(const HardcopyOptions&) = 0;
  virtual void hcEndPage() = 0;
  virtual bool hcFinish() = 0;
  virtual int hcInfo(const HardcopyOptions&, int code) = 0;
};

Backend& backend();  // provided by kit or kit_record

struct PlayLine {
  int lineNo = 0;
  std::string verb;
  std::vector<std::string> args;
  std::string rest;  // the text after the verb's fixed arguments (field values)
};

// Parses a playback script; bad lines are reported on standard error and skipped.
std::vector<PlayLine> parsePlayback(const std::string& text, const std::string& origin);

struct State {
  State() { delivery[MouseUp] = true; }
  bool started = false;
  std::vector<int> viewers;  // open text viewers, oldest first
  bool recording = false;  // kit_record: keep log lines in memory, never exit the process
  std::string program;
  std::vector<std::string> args;
  RootWindowSpec root;
  bool rootOpen = false, rootHidden = true;
  std::vector<int> statusWidths;
  std::vector<std::string> statusLongest;
  std::map<int, std::string> status;
  std::string title;
  int menuId = 0;
  std::vector<MenuItemRes> menu;
  std::vector<std::pair<KeyStroke, int>> accels;
  int toolbarId = 0;
  // The state of commands that no menu item carries (toolbar buttons only, or items deleted
  // since): a button follows its menu item while there is one, else this.
  struct ButtonState {
    bool greyed = false, checked = false, checkable = false;
  };
  std::map<int, ButtonState> buttons;
  std::deque<Event> queue;
  bool delivery[16] = {};
  std::map<int, std::unique_ptr<DialogState>> dialogs;
  int currentDialog = 0;
  int activeDialog = 0;  // the dialog that takes keys (the last shown), 0 the root window
  int exitButton = 0;
  // Playback.
  bool playback = false;
  std::deque<PlayLine> lines;
  std::deque<int> answers;
  std::deque<std::optional<std::string>> files;
  // Tablet: a `tablet` line holds the script until the program takes its packet.
  enum Block { None, Idle, Wait, Tablet } block = None;
  std::deque<TabletInput> tablet;
  // The program's input poll (setInputPoll) and whether it is running.
  void (*inputPoll)() = nullptr;
  bool polling = false;
  long long idleMark = -1;
  std::chrono::steady_clock::time_point waitUntil;
  // Log.
  std::string logPath;
  std::vector<std::string> logLines;
  // Graphics.
  double area[4] = {0, 0, 1, 1};  // left bottom right top fractions
  double units[4] = {0, 1, 0, 1};  // xmin xmax ymin ymax
  PenState pen;
  std::vector<PenState> penStack;
  double curX = 0, curY = 0;
  long long drawCount = 0;
  bool beepOn = true;
  HardcopyOptions hc;
  bool hcActive = false;
  std::string hcError;  // why the last hardcopy that failed could not open or write its file
  std::string hcErrorFile;  // the file that was about
  std::vector<std::unique_ptr<OutputFile>> hcFiles;  // the pages' files of the hardcopy begun
  std::string imageError;  // why the last image save failed
  double screenArea[4] = {0, 0, 1, 1}, screenUnits[4] = {0, 1, 0, 1};  // kept while on a page
  int surfaceDialog = 0, surfaceField = 0;  // drawing into a swatch field
  double rootArea[4] = {0, 0, 1, 1}, rootUnits[4] = {0, 1, 0, 1};  // kept while on a field
};

State& state();
void resetState();
// The file of page `page` (1, 2, ... in order) of the hardcopy begun on a file device: page 1
// to the options' file, page n to FILE_n; made at the first call for the page. nullptr when it
// cannot be made: the hardcopy then fails, hardcopyError() saying why.
ByteSink* hardcopyPage(int page);  // everything back to the start (kit_record)

void logLine(const std::string& line);
void postEvent(const Event& e);
// A key from the user or playback: an accelerator turns it into a Command event.
void postKey(int code, int modifiers);
// Dialog input from the user or playback.
// Field-changed events (modeless dialogs, when delivery is on) report the field left and the
// field entered whenever the user moves the focus, a typed value when its field is left.
void userSetsField(DialogState& d, int field);  // after the model took the user's value
void userFocus(DialogState& d, int from, int to);
void userEnters(DialogState& d, int to);  // the focus moves from where it is to `to`
// A click (or Space, or a playback line) on a check box or radio button: the focus moves to it,
// and when it had the focus already (or nothing had), a change of its value is reported as a
// field-changed event with the control as both the field left and the field entered.
void userClicks(DialogState& d, int field, bool changed);
void userPushes(DialogState& d, int button);
// The close box or Esc of a dialog: Cancel (push button 2) as the programs expect it, unless the
// dialog has a control 2 of its own; then it is push button 9 (CloseBoxButton), and the program
// tells the close box from its own control 2.
void userCloses(DialogState& d);
// A push of a button that accepts the dialog (1, the default button, or one marked `accept`)
// while a number field holds a text that does not read, or a number outside its range: a box
// names the field, the focus goes back to it with the user's text, and the push is refused
// (true). Cancel, the close box and the other buttons are never refused.
bool refusesPush(DialogState& d, int button);
// A real number as the user types it: the Fortran forms of the files, and a comma for the
// decimal point when the text holds no point ("2,5"). The programs keep reals in single
// precision: a value beyond its largest (about 3.4E38) does not read.
bool readReal(std::string_view text, double& v);
// The number rule of dialog fields and grid cells: why the text of an `integer` or `real` field
// or cell is not taken ("" when it is). An integer is a whole number of 32 bits; a real reads as
// readReal reads it, within the single-precision limit; either lies within the range when it has
// one. Whether an empty text is taken is the caller's to say.
std::string numberFault(bool integer, std::string_view text, bool hasRange, double lo, double hi);
// The user typed into a grid cell: an `upper` column's letters become upper case, and a number
// column that refuses the text keeps the cell's old text (a real typed with a comma is kept with
// the point). Returns the text the cell holds now.
std::string typeIntoCell(FieldState& grid, int col, int row, std::string typed);
void userTab(DialogState& d, int field, int page);
// Playback ended: logs it and ends the program with status 3 (kit_record throws).
[[noreturn]] void playbackEnded();
void applyPlayback();            // applies the next playback line
bool playbackNext(const char* verb);  // the next playback line has this verb
// A held tablet packet: taken by the program (the script goes on), or dropped with the log line
// `tablet unread X Y` when the program has gone idle without taking it.
bool tabletHeld();
void dropTablet();
void inputStep();                // one step of input for a modal loop
void runInputPoll();             // calls the program's input poll, never from within itself
// Pixel position of the root drawing area for a point in its user units, and back.
void rootUserToPixel(double ux, double uy, double& px, double& py);
void rootPixelToUser(double px, double py, double& ux, double& uy);
// The short texts of a toolbar's buttons by command (see toolButtonText).
std::map<int, std::string> toolbarTexts(const ToolbarRes& toolbar);
// Converts a stroke of the menu's item text key label.
std::string logText(const std::string& s);  // '\r' (and "\r\n") shown as \n

}  // namespace kit::core
