// The tablet's settings as the digitizer reads them: the communication set, the tablet menus'
// set-up and cells, and the puck buttons. The editor sees them only through the views of
// editor/seams.h (TabletMenu, TabletMenuCommand, PuckButton), which InstallDigitizer fills.
#pragma once
#include <array>

#include "editor/seams.h"
#include "runtime/text.h"

namespace digitizer {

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

// The views the editor reads (out-of-range numbers give the neutral view).
editor::TabletMenuView TabletMenu(int menu);
rt::Text<32> TabletMenuCommand(int menu, int cell);
editor::PuckButtonView PuckButton(int button);

}  // namespace digitizer
