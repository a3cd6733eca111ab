// What the editor uses of the tablet, the pit design, the editing commands and the tie line
// database, which live in folders above it (digitizer/, pitdesign/, editing/). Each service is a
// routine of a table that the program fills at start (apps/tilk.cpp, by explicit install calls);
// an empty entry gives the neutral answer: no tablet, nothing to set up, no tie lines. The blocks
// that the editor reads are kept here, filled by their owners through these routines.
#pragma once
#include <array>

#include "runtime/text.h"

namespace editor {

// ---- Digitizing tablet ----

// The current set of "SETCOMM.ANS" (92-byte records): answer-set head, tablet switch, the labels
// of puck buttons 1..16.
struct DigitizerComm {
  int SetNumber = 0;
  rt::Text<64> SetTitle;
  int RecordLength = 92;
  int TabletSwitch = 0;  // 1: a tablet is to be opened
  std::array<rt::Text<1>, 17> ButtonLabel{};  // 1..16
};
inline DigitizerComm gDigitizerComm;

// The tablet menus (MAIN, POLYLINE NAME, LOCATION NAME = 1..3) of "MNUSETUP.ANS": switches and
// rectangles in tablet counts (lower-left X, upper-right X, lower-left Y, upper-right Y).
struct MenuSetupRec {
  int SetNumber = 0;
  rt::Text<64> SetTitle;
  int RecordLength = 0;
  std::array<int, 4> MenuOn{};                       // 1..3
  std::array<std::array<int, 5>, 4> MenuRect{};      // [menu 1..3][corner value 1..4]
};
inline MenuSetupRec gMenuSetupRec;

// The cells of the three tablet menus ("MAINMENU.DAT", "POLYMENU.DAT", "LOCMENU.DAT"): cells
// across and down, and the command word of cell 1..100 (blank when the file leaves it out). The
// header reals and the printed labels of the cells are kept as read; nothing uses them.
struct MenuCellCommand {
  std::array<int, 4> CellsAcross{};
  std::array<int, 4> CellsDown{};
  std::array<std::array<float, 3>, 4> HeaderReal{};
  std::array<std::array<rt::Text<12>, 101>, 4> Label{};
  std::array<std::array<rt::Text<32>, 101>, 4> Cell{};  // [menu 1..3][cell 1..100]
};
inline MenuCellCommand gMenuCellCommand;

// The current set of "SETBUTTN.ANS" (1,224 bytes): description and command word of puck
// buttons 1..16.
struct ButtonRec {
  int SetNumber = 0;
  rt::Text<64> SetTitle;
  int RecordLength = 1224;
  std::array<rt::Text<40>, 17> ButtonText{};
  std::array<rt::Text<32>, 17> ButtonCommand{};
};
inline ButtonRec gButtonRec;

struct DigitizerHooks {
  void (*ReadDigAnswers)(int& Switch) = nullptr;
  void (*TabletOpen)(int& Status) = nullptr;
  void (*INITMENU)(bool Startup) = nullptr;
  void (*DIGSETUP)() = nullptr;
  void (*TabletPoint)(int& X, int& Y, int& Button, bool& NoPoint) = nullptr;
  void (*TabletToMap)(float X, float Y, double& MX, double& MY) = nullptr;
  bool (*TableFitted)() = nullptr;
  void (*ForgetTableFit)() = nullptr;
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
