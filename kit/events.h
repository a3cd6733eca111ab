// Events of the root window, its menus and the dialogs, taken one at a time by the program.
#pragma once

namespace kit {

// Event kinds, numbered as the programs test them.
enum EventKind : int {
  NoEvent = 0,
  KeyPress = 1,      // value1 key code (below), value2 modifiers (Shift 1, Ctrl 2, Alt 4)
  Command = 2,       // value1 menu item, toolbar button or accelerator command
  PushButton = 3,    // dialog push button: value1 button id, value2 the field that had the focus
  MouseDown = 4,     // value1 button: 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down
  MouseUp = 5,       // value1 button 1 to 3
  MouseMove = 6,     // only while switched on with setEventDelivery
  Redraw = 7,        // the window must be drawn again (the kit repaints from its back buffer itself)
  Resize = 8,        // value1 new drawing-area width in pixels, -1 when minimised; value2 height
  CloseRequest = 9,  // the user asked to close the root window (nothing is closed)
  FieldChanged = 10, // value1 the field left, value2 the field entered (0 when none); dialog set
  TabChanged = 11,   // value1 tab control, value2 the page now shown (1-based)
  FramePress = 12,   // the frame (caption) of a semi-modeless dialog was clicked or moved
};

enum Modifier : int { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

struct Event {
  int kind = NoEvent;
  int window = 0;  // 0 the root window; a child window's handle
  int dialog = 0;  // the dialog of PushButton, FieldChanged, TabChanged and FramePress events
  int value1 = 0;
  int value2 = 0;
  int x = 0, y = 0;       // mouse position in pixels of the drawing area
  double ux = 0, uy = 0;  // the same in user units (graphics.h setUserUnits)
};

// Takes the next event without waiting; false with kind NoEvent when none is waiting. A program
// that draws one item between such calls has its drawing shown as it goes, at most about every
// 30 ms (showing the whole area for every item would cost more than the drawing).
bool nextEvent(Event& e);
// Waits for the next event; what was drawn before shows at once.
void waitEvent(Event& e);
// Waits at most timeoutMs milliseconds for the next event; false with kind NoEvent when none came
// in that time. Under playback an `idle` line counts as reached and a `wait` line is waited out
// (in steps of at most timeoutMs), as for waitEvent.
bool waitEvent(Event& e, int timeoutMs);
// Switches the delivery of MouseMove, MouseUp, FieldChanged or FramePress events (all off at start,
// except MouseUp). Other kinds are always delivered.
void setEventDelivery(EventKind kind, bool on);
bool eventDelivery(EventKind kind);

// A function the kit calls at every taking of events (nextEvent, both waitEvent), at every step
// of a modal dialog, while a message box or file selection waits, and during pause: there a
// program reads a device of its own (a tablet) so that the device's buffer does not overflow
// while the program draws or a modal box waits. It must not take events itself. nullptr (the
// start) calls nothing.
void setInputPoll(void (*poll)());

// Key codes of KeyPress events. Printable characters give their character code; Ctrl with a letter
// gives the control code (Ctrl+A 1 ... Ctrl+Z 26) unless an accelerator takes the key first.
namespace key {
constexpr int Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Del = 127;
constexpr int Up = 258, Down = 259, Right = 260, Left = 261;
constexpr int PageUp = 262, PageDown = 263;         // Shift+Up and Shift+Down give these too
constexpr int ShiftRight = 264, ShiftLeft = 265;
constexpr int CtrlUp = 266, CtrlDown = 267, CtrlRight = 268, CtrlLeft = 269;
constexpr int Home = 270, End = 271, Insert = 272, Delete = 273;
constexpr int KP0 = 280;                             // keypad digits 280 to 289
constexpr int KPMinus = 290, KPPoint = 291, KPPlus = 292, KPDivide = 293, KPMultiply = 294;
constexpr int F1 = 301;                              // F1 to F12: 301 to 312
constexpr int ShiftF1 = 321;                         // Shift+F1 to Shift+F12: 321 to 332
constexpr int CtrlF1 = 341;                          // Ctrl+F1 to Ctrl+F12: 341 to 352
constexpr int AltF1 = 361;                           // Alt+F1 to Alt+F12: 361 to 372
}  // namespace key

}  // namespace kit
