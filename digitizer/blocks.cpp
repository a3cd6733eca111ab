/*
 * Builds the editor's views of the tablet menus, the menu cells and the puck buttons from the
 * digitizer's global records; any number out of range gives a default-constructed view.
 */
#include "digitizer/blocks.h"

namespace digitizer {

editor::TabletMenuView TabletMenu(int menu) {
  if (menu < 1 || menu > 3) return {};
  const std::size_t m = std::size_t(menu);
  // Slot 0 of these arrays goes unused, so menu 1..3 indexes them directly; r[1..4] are lower-left
  // X, upper-right X, lower-left Y and upper-right Y.
  const std::array<int, 5>& r = gMenuSetupRec.MenuRect[m];
  return {gMenuSetupRec.MenuOn[m] == 1, r[1], r[2], r[3], r[4], gMenuCellCommand.CellsAcross[m],
          gMenuCellCommand.CellsDown[m]};
}

rt::Text<32> TabletMenuCommand(int menu, int cell) {
  if (menu < 1 || menu > 3 || cell < 1 || cell > 100) return {};
  return gMenuCellCommand.Cell[std::size_t(menu)][std::size_t(cell)];
}

editor::PuckButtonView PuckButton(int button) {
  if (button < 1 || button > 16) return {};
  const std::size_t b = std::size_t(button);
  return {gDigitizerComm.ButtonLabel[b], gButtonRec.ButtonText[b], gButtonRec.ButtonCommand[b]};
}

}  // namespace digitizer
