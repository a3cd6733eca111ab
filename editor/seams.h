// What the editor uses of the tablet, the pit design, the editing commands and the tie line
// database, which live in folders above it (digitizer/, pitdesign/, editing/). Each service is a
// routine of a table that the program fills at start (apps/tilk.cpp, by explicit install calls);
// an empty entry gives the neutral answer: no tablet, nothing to set up, no tie lines. The blocks
// that the editor reads and the higher folders fill are kept here; the tablet's own blocks stay
// in digitizer/ and reach the editor through the routines below.
#pragma once
#include <array>

#include "runtime/text.h"

namespace editor {

// ---- Digitizing tablet ----

// What the editor reads of the tablet's settings (the digitizer keeps them): a tablet menu
// (MAIN, POLYLINE NAME, LOCATION NAME = 1..3) with its switch, its rectangle in tablet counts
// and its cells across and down, and a puck button (1..16) with its label, description and
// command word.
struct TabletMenuView {
  bool On = false;
  int X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;  // lower-left X, upper-right X, lower-left Y, upper-right Y
  int CellsAcross = 0, CellsDown = 0;
};
struct PuckButtonView {
  rt::Text<1> Label;
  rt::Text<40> Text;
  rt::Text<32> Command;
};

struct DigitizerHooks {
  void (*ReadDigAnswers)(int& Switch) = nullptr;
  void (*TabletOpen)(int& Status) = nullptr;
  void (*INITMENU)(bool Startup) = nullptr;
  void (*DIGSETUP)() = nullptr;
  void (*TabletPoint)(int& X, int& Y, int& Button, bool& NoPoint) = nullptr;
  void (*TabletToMap)(float X, float Y, double& MX, double& MY) = nullptr;
  bool (*TableFitted)() = nullptr;
  void (*ForgetTableFit)() = nullptr;
  TabletMenuView (*TabletMenu)(int menu) = nullptr;
  rt::Text<32> (*TabletMenuCommand)(int menu, int cell) = nullptr;
  PuckButtonView (*PuckButton)(int button) = nullptr;
};
inline DigitizerHooks gDigitizerHooks;

// The digitizer settings: Switch 1 when a tablet is to be opened (unset: 0).
void ReadDigAnswers(int& Switch);
// Opens the tablet: Status 0, or 1 when it could not (unset: 1, nothing opened).
void TabletOpen(int& Status);
// The tablet menus; Startup at every session start (unset: nothing).
void INITMENU(bool Startup);
// Sets the map up on the tablet (unset: nothing).
void DIGSETUP();
// The next buffered tablet point (unset: NoPoint true, Button -1).
void TabletPoint(int& X, int& Y, int& Button, bool& NoPoint);
// Tablet counts to world coordinates by the table set-up (unset: unchanged).
void TabletToMap(float X, float Y, double& MX, double& MY);
// True when the table set-up holds a fit made for the map being edited (unset: true, the counts
// are taken as they are).
bool TableFitted();
// A new map's session starts: the previous map's table set-up no longer applies (unset:
// nothing).
void ForgetTableFit();
// Tablet menu 1..3 as set up (unset, or another number: switched off, no cells).
TabletMenuView TabletMenu(int menu);
// The command word of cell 1..100 of tablet menu 1..3 (unset, or out of range: blank).
rt::Text<32> TabletMenuCommand(int menu, int cell);
// Puck button 1..16 (unset, or another number: all blank).
PuckButtonView PuckButton(int button);

// ---- Pit design ----

// Work data of the running expansion: its direction and the road segments picked so far, in
// display coordinates (k = 1..RoadCount).
struct PitWork {
  int ExpandDir = 1;  // 1 up, 2 down
  int RoadCount = 0;  // 0..3
  std::array<float, 4> RoadStartX{}, RoadEndX{}, RoadStartY{}, RoadEndY{};  // RoadPicks, 1..3
};
inline PitWork gPitWork;

struct PitHooks {
  void (*ReserveSetup)() = nullptr;
  void (*SETEXPAN)() = nullptr;
  void (*ExpandStatus)() = nullptr;
};
inline PitHooks gPitHooks;

void ReserveSetup();  // reserve setup dialog (unset: nothing)
void SETEXPAN();      // expansion parameters dialog (unset: nothing)
void ExpandStatus();  // expansion summary in status part 1 (unset: nothing)

// ---- Tie line database ----

struct TieHooks {
  void (*OpenTieDB)(int unit, int& error) = nullptr;
  void (*DropDuplicateTies)(int unit) = nullptr;
  void (*DrawTies)(int first, int last) = nullptr;
};
inline TieHooks gTieHooks;

// Opens the tie line database on unit: error 1 when it exists but cannot be opened (unset:
// nothing opened, error 0).
void OpenTieDB(int unit, int& error);
// At shutdown: marks the earlier of equal tie lines deleted and closes the unit (unset: nothing).
void DropDuplicateTies(int unit);
// Draws the tie lines of records first..last (0: the last record) shown on the edited map; the
// redraw's overlays call it with (1, 0) in tie mode (unset: nothing).
void DrawTies(int first, int last);

// ---- Editing commands ----

struct EditingHooks {
  void (*LocationLabel)(float X, float Y, int Pen, const rt::Text<16>& Name) = nullptr;
  void (*SetLabelControl)() = nullptr;
  void (*SessionStart)() = nullptr;
};
inline EditingHooks gEditingHooks;

// The location mark and its name at (X, Y), view coordinates, in the pen (unset: nothing).
// The overlays of the redraw and the hardcopy draw the pending location with it.
void LocationLabel(float X, float Y, int Pen, const rt::Text<16>& Name);
// The label-control naming dialog of pit design (unset: nothing).
void SetLabelControl();
// At the start of every editing session, once the working pair is made (unset: nothing).
void EditingSessionStart();

}  // namespace editor
