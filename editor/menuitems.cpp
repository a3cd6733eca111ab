#include "editor/menuitems.h"

#include <algorithm>
#include <string>

#include "common/help.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "common/workcopy.h"
#include "editor/answerset.h"
#include "editor/commandloop.h"
#include "editor/commands.h"
#include "editor/displays.h"
#include "editor/dxfmap.h"
#include "editor/grades.h"
#include "editor/mainprogram.h"
#include "editor/menuseams.h"
#include "editor/menustate.h"
#include "editor/phases.h"
#include "editor/seams.h"
#include "editor/tracename.h"
#include "editor/viewcalls.h"
#include "kit/dialog.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editor {

namespace {

bool idle() { return gCommandState.CurCommand == "NONE"; }

// The dialogs that draw swatches change the user units: they start from the view's.
void viewUnits() {
  const common::ViewWindow& v = gViewWindow;
  kit::setUserUnits(v.ViewXMin, v.ViewXMax, v.ViewYMin, v.ViewYMax);
}

// On/off switches of the answer set: flipped with the check mark of their item. `after` is what
// follows the flip.
enum class After { Redraw, ExpandStatus, OpenPhases };
struct Switch {
  int id;
  int AnswerSet::*field;
  After after;
};
constexpr Switch kSwitches[] = {
    {40004, &AnswerSet::ShowGradeBlocks, After::Redraw}, {40008, &AnswerSet::UseTemplate, After::ExpandStatus},
    {40009, &AnswerSet::DoOffset, After::ExpandStatus},  {40014, &AnswerSet::ShowCrest, After::Redraw},
    {40017, &AnswerSet::ShowMid, After::Redraw},         {40049, &AnswerSet::LevelLimitsOn, After::Redraw},
    {40054, &AnswerSet::RoadExpansion, After::ExpandStatus}, {40061, &AnswerSet::ShowDXF, After::Redraw},
    {40065, &AnswerSet::ShowRamp, After::Redraw},        {40067, &AnswerSet::ShowDistance, After::Redraw},
    {40076, &AnswerSet::SnapOnExtend, After::Redraw},    {40093, &AnswerSet::SingleLevelView, After::Redraw},
    {40111, &AnswerSet::ShowPlot, After::Redraw},        {40123, &AnswerSet::Densify, After::ExpandStatus},
    {40131, &AnswerSet::ShowPhase2, After::OpenPhases},  {40137, &AnswerSet::ShowPhase3, After::OpenPhases},
    {40139, &AnswerSet::ShowPhase1, After::OpenPhases},
};

// The neighbour displays flip between 0 and 1 only: a larger count (pit values) is 1 first.
void neighbourToggle(int& levels, int item) {
  levels = std::clamp(levels, 0, 1);
  MenuToggle(levels, item);
}

ItemResult benchMove(bool up) {
  if (!idle()) {
    kit::beep();
    return ItemResult::Nothing;
  }
  bool changed = false;
  if (up) BenchUp(changed);
  else BenchDown(changed);
  return changed ? ItemResult::Redraw : ItemResult::Nothing;
}

ItemResult saveAscii() {
  if (!idle()) {
    kit::beep();
    kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, "Please FINISH current command to SAVE (F1)",
                    "FINISH Needed", 2);
    return ItemResult::Nothing;
  }
  // The redraw leaves the read slot on the map it drew last: the polylines saved are the
  // working copy's. Reading slot 2 moves its entry pointer, so the redraw starts again.
  common::gTraceBuffer.ReadSlot = 2;
  common::SaveAscii(" ");
  return ItemResult::Redraw;
}

// After the background plot dialog changed something: load the plot again, or empty it.
ItemResult backgroundPlot() {
  AnswerSet& a = gAnswerSet;
  int changed = 0;
  BkgPlot(changed);
  if (changed == 0) return ItemResult::Nothing;
  if (a.PlotEnabled == 1) {
    a.ShowPlot = 1;
    kit::setMenuItemEnabled(40111, true);
    kit::setMenuItemChecked(40111, true);
    PlotReset();
    PlotRead(1);
    PlotFit();
    // A plot that could not be read or fitted is off again.
    kit::setMenuItemEnabled(40111, a.PlotEnabled == 1);
    kit::setMenuItemChecked(40111, a.ShowPlot == 1);
  } else {
    a.ShowPlot = 0;
    kit::setMenuItemEnabled(40111, false);
    kit::setMenuItemChecked(40111, false);
    PlotListsEmpty();
  }
  return ItemResult::Redraw;
}

ItemResult dialogItem(int id) {
  AnswerSet& a = gAnswerSet;
  const bool pit = gCommandState.PitMode;
  int changed = 0;
  switch (id) {
    case 40005:
      SETGRADE(changed);
      if (changed != 1) return ItemResult::Nothing;
      MenuRefresh();
      BlockGradeOpen();
      return ItemResult::Redraw;
    case 40007:
      SETEXPAN();
      ExpandStatus();
      return ItemResult::Nothing;
    case 40013:
      viewUnits();
      MidCrestSettings();
      return ItemResult::Redraw;
    case 40033:
      GeneralSettings();
      return ItemResult::Redraw;
    case 40034: return saveAscii();
    case 40039: ReserveSetup(); return ItemResult::Nothing;
    case 40046:
      viewUnits();
      PhaseSettings(changed);
      if (changed != 1) return ItemResult::Nothing;
      OPENPHAS();
      MenuRefresh();
      return ItemResult::Redraw;
    case 40050:
      if (pit) SetNameInterval();
      return ItemResult::Nothing;
    case 40053: SelectDumpPair(); return ItemResult::Nothing;
    case 40060:
      viewUnits();
      DxfLayerSettings(changed, 1);
      if (changed != 1) return ItemResult::Nothing;
      kit::setMenuItemEnabled(40061, a.DxfMapSet == 1);
      return ItemResult::Redraw;
    case 40062:
      DxfMapSelect(changed);
      if (changed != 1) return ItemResult::Nothing;
      kit::setMenuItemEnabled(40061, a.DxfMapSet == 1);
      OpenDxfMap();
      // A map that cannot be shown switched the display off: the item is greyed with it.
      kit::setMenuItemEnabled(40061, a.DxfMapSet == 1);
      return ItemResult::Redraw;
    case 40071:
      if (pit) EnterElevation();
      return ItemResult::Nothing;
    case 40072:
      if (pit) TraceNameUp();
      return ItemResult::Nothing;
    case 40073:
      if (pit) TraceNameDown();
      return ItemResult::Nothing;
    case 40079:
      SETBULLS(changed);
      return changed == 1 && a.Bullseye == 1 ? ItemResult::Redraw : ItemResult::Nothing;
    case 40082: SetAcadLayer(); return ItemResult::Nothing;
    case 40083:
      DIGSETUP();
      kit::setWindowTitle("Digitize " + gSession.SessionTitle.str());
      // Only a set-up that ended with a fit puts the tablet in use; a cancelled one leaves the
      // switch as it was.
      if (TableFitted()) a.DigitizerInUse = 1;
      // The set-up's selector blanked the drawing area, and the set-up drew the map again with
      // the redraw's cursors: the loop starts its own redraw.
      return ItemResult::Redraw;
    case 40085: return backgroundPlot();
    case 40089: ShowCutoffs(); return ItemResult::Nothing;
    case 40094:
      LevelsShown(changed);
      return changed == 1 ? ItemResult::Redraw : ItemResult::Nothing;
    case 40100:
      if (a.DigitizerInUse == 1) {
        INITMENU(false);
      } else {
        common::ui::Beep();
        kit::messageBox(kit::BoxOkCancel, kit::IconExclamation,
                        "INITMENU: Cannot Initialize Menus.  Please setup Digitizer First", "TILK Warning", 1);
      }
      return ItemResult::Nothing;
    case 40108: ButtonList(); return ItemResult::Nothing;
    case 40109: common::HELPEDIT(gCommandState.CurCommand.view(), "VK"); return ItemResult::Nothing;
    case 40116:
      if (pit) SetLabelControl();
      return ItemResult::Nothing;
    case 40117: common::HELPEDIT("DRUMEL", "VK"); return ItemResult::Nothing;
    case 40118: AboutBox(); return ItemResult::Nothing;
    case 40124: SavePicture(); return ItemResult::Nothing;
    default: return ItemResult::Nothing;
  }
}

}  // namespace

ItemResult MenuItem(int id) {
  AnswerSet& a = gAnswerSet;
  for (const Switch& s : kSwitches) {
    if (s.id != id) continue;
    MenuToggle(a.*s.field, id);
    switch (s.after) {
      case After::ExpandStatus: ExpandStatus(); return ItemResult::Nothing;
      case After::OpenPhases: OPENPHAS(); return ItemResult::Redraw;
      case After::Redraw: return ItemResult::Redraw;
    }
  }
  switch (id) {
    case 40045:
      MenuToggle(a.ShowPhases, id);
      for (int b : {40139, 40131, 40137}) kit::setMenuItemEnabled(b, a.ShowPhases == 1);
      return ItemResult::Redraw;
    case 40134: neighbourToggle(a.LevelsBelow, 40134); return ItemResult::Redraw;
    case 40135: neighbourToggle(a.LevelsAbove, 40135); return ItemResult::Redraw;
    case 40136:
      neighbourToggle(a.LevelsAbove, 40135);
      neighbourToggle(a.LevelsBelow, 40134);
      return ItemResult::Redraw;
    case 40110:
    case 40129: return benchMove(true);
    case 40112:
    case 40128: return benchMove(false);
    default: break;
  }
  if (id >= 40101 && id <= 40105) {
    a.CurLevel = id - 40100;
    MenuRefresh();
    return a.SingleLevelView == 1 ? ItemResult::Redraw : ItemResult::Nothing;
  }
  return dialogItem(id);
}

void ButtonList() {
  std::string text = " ";
  for (int k = 1; k <= 16; ++k) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const PuckButtonView b = PuckButton(k);
    text += "\r" + std::string(b.Label.view()) + " = " + std::string(b.Text.view());
  }
  if (text.size() > 1024) text.resize(1024);
  kit::messageBox(kit::BoxOkCancel, kit::IconInformation, text, "Current Digitizer Button Commands: ", 1);
}

void AboutBox() {
  kit::messageBox(kit::BoxOk, kit::BoxIcon(0),
                  "Velkrin Geologic Digitizing\rand Pit Planning Program\r\rTILK of the Vanteros open-pit planning suite",
                  "About Velkrin", 1);
}

void SavePicture() {
  std::string path = "PLOT.BMP";
  if (!kit::selectFile(kit::FileSave | kit::FileConfirmOverwrite, path,
                       "Windows Bitmap File (*.BMP)|*.BMP|All Files|*.*|", "Select BMP Output File"))
    return;
  // A file the kit could not write (a folder without write access, a kind of picture it does
  // not know by the extension) is not passed off as saved.
  if (!kit::saveImage(path)) {
    const std::string why = kit::imageSaveError();
    kit::messageBox(kit::BoxOkCancel, kit::IconExclamation,
                    "The picture could not be saved in\r" + path + (why.empty() ? std::string() : "\rReason: " + why),
                    "FILE Error", 1);
  }
}

}  // namespace editor
