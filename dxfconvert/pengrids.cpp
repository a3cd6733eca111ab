/*
 * Runs the two pen grids opened from the options dialog: layer names and pen colours. PenCellOf
 * lays each pen out as a label and value cell. Each grid hides the options dialog and shows itself
 * modally in a loop, acting on its exit button until OK or Cancel. It then unloads and reselects
 * the options dialog. The layer grid edits PenLayerName in gConverterAnswerSet for the pens marked
 * in gConverterRun.PenUsed, a list that starts all set and can be narrowed by scanning the plot
 * file; the colour grid edits PenColour.
 */
#include "dxfconvert/pengrids.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "common/boxes.h"
#include "common/plotrecord.h"
#include "dxfconvert/answers.h"
#include "dxfconvert/optionsdialog.h"
#include "dxfconvert/prescan.h"
#include "dxfconvert/state.h"
#include "dxfconvert/tables.h"
#include "dxfconvert/ui.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runtime/freefmt.h"
#include "runtime/paths.h"
#include "runtime/text.h"

namespace dxfconvert {

namespace {

// The exit-button numbers the grids return for OK and Cancel.
constexpr int kOk = 1, kCancel = 2;
// 100 cells at 20 rows per column pair fill five pairs; pen 100 lands on columns 9 and 10, row 20.
constexpr int kGridPens = 100;  // cell pairs of a grid; the last stands for no pen
constexpr const char* kNoPen = "     *";
// Longer names are refused by LayerNameRefusal.
constexpr std::size_t kLayerNameMax = 28;

void showHelp(const std::string& text) {
  kit::messageBox(kit::BoxOk, kit::IconInformation, text, "Braxenhold Help");
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// An integer cell from 1 to 255; false for anything else (the cell then changes nothing).
bool colourOf(const std::string& cell, int& colour) {
  // Both ends are trimmed: " 12 " gives 12, while "0", "300" and "abc" are refused.
  std::string_view t = rt::trimRight(cell);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  int v = 0;
  if (!rt::parseInt(t, v) || v < 1 || v > 255) return false;
  colour = v;
  return true;
}

void fillLayerGrid() {
  const ConverterAnswerSet& a = gConverterAnswerSet;
  for (int k = 1; k <= kGridPens; ++k) {
    PenCell c = PenCellOf(k);
    // A listed pen shows a label such as " 7=>" and its layer name; unlisted cells, and pens past
    // kPens, show kNoPen with a blank value.
    if (k <= kPens && gConverterRun.PenUsed[std::size_t(k)]) {
      char label[16];
      std::snprintf(label, sizeof label, "%2d=>", k);
      kit::putCell(kLayerGrid, c.labelColumn, c.row, label);
      kit::putCell(kLayerGrid, c.valueColumn, c.row, a.PenLayerName[std::size_t(k)].view());
    } else {
      kit::putCell(kLayerGrid, c.labelColumn, c.row, kNoPen);
      kit::clearCell(kLayerGrid, c.valueColumn, c.row);
    }
  }
}

// Takes the names of the listed pens when every one of them may be used; otherwise shows the
// refusal of the first bad one and takes nothing.
bool takeLayerNames() {
  // Names are gathered first so that a refusal leaves the answer set untouched.
  std::array<std::string, kPens + 1> names;
  for (int k = 1; k <= kPens; ++k) {
    if (!gConverterRun.PenUsed[std::size_t(k)]) continue;
    PenCell c = PenCellOf(k);
    // Names are stored trimmed and upper-cased, so "road " becomes "ROAD".
    names[std::size_t(k)] = upper(rt::trimRight(kit::getCell(kLayerGrid, c.valueColumn, c.row)));
    std::string refusal = LayerNameRefusal(k, names[std::size_t(k)]);
    if (!refusal.empty()) {
      kit::messageBox(kit::BoxOk, kit::IconExclamation, refusal, "DELVOR");
      return false;
    }
  }
  for (int k = 1; k <= kPens; ++k)
    if (gConverterRun.PenUsed[std::size_t(k)]) gConverterAnswerSet.PenLayerName[std::size_t(k)] = names[std::size_t(k)];
  return true;
}

// Lists the pens the plot file selects. The conversion reads the plot file of the dialog's plot
// field, so that file is scanned; a file that does not exist changes nothing.
void scanForPens() {
  ConverterRun& run = gConverterRun;
  // A PlotFilePath shorter than four characters after trimming is replaced by the answer set's
  // plot file name.
  if (rt::trimRight(run.PlotFilePath.view()).size() < 4) run.PlotFilePath = gConverterAnswerSet.PlotFileName;
  std::string name = gConverterAnswerSet.PlotFileName.str();
  // The answer set's name is preferred, with PlotFilePath used only when that name is empty.
  if (name.empty()) name = run.PlotFilePath.str();
  if (!rt::pathExists(name)) return;
  common::PlotStream in;
  if (in.open(name) != common::PlotStatus::Ok) return;
  // PenUsed is cleared only once the file has opened, so a missing or unopenable file leaves the
  // list as it was.
  run.PenUsed.fill(false);
  ui::BusyCursor(true);
  // The conversion scans the file again for its plot geometry: the table of this scan is
  // thrown away.
  auto table = std::make_unique<PlotGeometryTable>();
  ScanPlotFile(in, *table);
  in.close();
  ui::BusyCursor(false);
}

void leaveGrid(int dialog) {
  kit::unloadDialog(dialog);
  kit::selectDialog(kOptionsDialog);
}

}  // namespace

// Twenty rows per column pair: pen 1 is columns 1 and 2, row 1; pen 21 is columns 3 and 4, row 1;
// pen 45 is columns 5 and 6, row 5.
PenCell PenCellOf(int pen) {
  int i = (pen - 1) / 20 + 1;
  int j = (pen - 1) % 20 + 1;
  return {2 * i - 1, 2 * i, j};
}

// An empty result means the name is accepted. Trailing blanks are trimmed first, so "ROAD   "
// counts as four characters, while a 29-character name is refused.
std::string LayerNameRefusal(int pen, std::string_view name) {
  name = rt::trimRight(name);
  // A blank name is allowed: the pen's entities then go to layer 0.
  if (name.size() <= kLayerNameMax && ScriptLayerNameOk(name)) return "";
  char num[16];
  std::snprintf(num, sizeof num, "%d", pen);
  return "The layer name \"" + std::string(name) + "\" of pen " + num + " cannot be used." + '\r' +
         "AutoCAD layer names hold up to 28 characters: the letters A-Z, the digits 0-9, $, - and _" + '\r' +
         "(a blank name stands for layer 0).";
}

std::string LayerGridHelpText() {
  return JoinLines({"Enter the AutoCAD layer name to use for each Braxenhold pen",
                    "number.  Press the \"Scan for Relavent Layers\" button to",
                    "scan your plot file and blank out all unused layers.  After",
                    "scanning, only the layer names which correspond to a pen",
                    "number (color) used in your plot file will be displayed.",
                    "",
                    "",
                    "You may press \"Cancel\" to exit without saving any changes,",
                    "or press \"OK\" to save any changes you have made.",
                    "",
                    "",
                    "Note: AutoCAD layer names are always entered in upper case,",
                    "and the only valid non-alpha characters are numbers (0-9),",
                    "the dollar sign ($), hyphen (-), and underscore (_).  Maximum",
                    "length of an AutoCAD layer name is 31 characters, but you",
                    "are limited to a length of 28 characters here."});
}

std::string ColourGridHelpText() {
  return JoinLines({"For each Braxenhold pen number, enter the corresponding AutoCAD",
                    "pen number.  The default responses have been chosen to",
                    "closely match the current Braxenhold palette colors."});
}

void LayerNameGrid() {
  kit::hideDialog(kOptionsDialog);
  ConverterRun& run = gConverterRun;
  // Every pen is listed until a scan narrows the list, so the grid first shows all kPens names.
  for (int k = 1; k <= kPens; ++k) run.PenUsed[std::size_t(k)] = true;
  bool keepCells = false;  // a refused name is shown again as typed
  for (;;) {
    kit::loadDialog(kLayerGridDialog);
    // Filling would overwrite the typed cells with the stored names.
    if (!keepCells) fillLayerGrid();
    keepCells = false;
    common::ShowDialogModal();
    const int button = kit::dialogInfo(kit::InfoExitButton);
    if (button == kOk) {
      if (takeLayerNames()) break;
      keepCells = true;
    } else if (button == kCancel) {
      break;
    } else if (button == kGridHelpButton) {
      showHelp(LayerGridHelpText());
    } else if (button == kGridScanButton) {
      // The loop then reloads and refills the grid, showing only the pens the scan found.
      scanForPens();
    }
  }
  leaveGrid(kLayerGridDialog);
}

void PenColourGrid() {
  kit::hideDialog(kOptionsDialog);
  ConverterAnswerSet& a = gConverterAnswerSet;
  for (;;) {
    kit::loadDialog(kColourGridDialog);
    // Value columns 2 to 10 are limited to 1..255.
    for (int col = 2; col <= 10; col += 2) kit::setColumnIntRange(kColourGrid, col, 1, 255);
    for (int k = 1; k <= kPens; ++k) {
      PenCell c = PenCellOf(k);
      kit::putCell(kColourGrid, c.labelColumn, c.row, a.PenLayerName[std::size_t(k)].view());
      kit::putCellInt(kColourGrid, c.valueColumn, c.row, a.PenColour[std::size_t(k)]);
    }
    PenCell none = PenCellOf(kGridPens);
    kit::putCell(kColourGrid, none.labelColumn, none.row, kNoPen);
    kit::clearCell(kColourGrid, none.valueColumn, none.row);
    // The no-pen cell shows a value of 1, which is never read back.
    kit::putCellInt(kColourGrid, none.valueColumn, none.row, 1);
    common::ShowDialogModal();
    const int button = kit::dialogInfo(kit::InfoExitButton);
    if (button == kOk) {
      for (int k = 1; k <= kPens; ++k) {
        PenCell c = PenCellOf(k);
        int colour = 0;
        // A cell that is not a colour from 1 to 255 leaves that pen's colour as it was; Cancel
        // discards every cell.
        if (colourOf(kit::getCell(kColourGrid, c.valueColumn, c.row), colour)) a.PenColour[std::size_t(k)] = colour;
      }
      break;
    }
    if (button == kCancel) break;
    // After help, the loop reloads the grid and refills it from the answer set.
    if (button == kGridHelpButton) showHelp(ColourGridHelpText());
  }
  leaveGrid(kColourGridDialog);
}

}  // namespace dxfconvert
