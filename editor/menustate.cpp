/*
 * Rebuilds the main menu from the answer set and the command mode, and runs the general settings,
 * bullseye and AutoCAD layer dialogs. MenuRefresh reloads the menu resource, so every check,
 * enable and text must be set again on each call. It then deletes or greys what the current mode
 * does not use, fills the layer and name lists through layerItems, and ends with the three
 * menu-text routines. The dialogs run through RunSettingsDialog, with onLeave hooks that store a
 * field's value as the user leaves the field.
 */
#include "editor/menustate.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/help.h"
#include "common/numtext.h"
#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/mainprogram.h"
#include "editor/menuseams.h"
#include "editor/sectionorder.h"
#include "editor/settingsdialog.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/fmt.h"

namespace editor {

namespace {

// Sub-menus, by the identifiers the menu resource gives them.
constexpr int kLocationMenu = 40057, kLocations26 = 40059, kLocations51 = 40064, kLocations76 = 40066;
constexpr int kPolylineMenu = 40069, kTraces26 = 40088, kTraces51 = 40099, kTraces76 = 40092;
constexpr int kTielineMenu = 40010, kEditMenu = 40019, kBackgroundMenu = 40084, kExpandMenu = 40001;
constexpr int kPhasesMenu = 40063, kBlocksMenu = 40051, kReservesMenu = 40048, kDumpsMenu = 40086;

void enable(int id, bool on) { kit::setMenuItemEnabled(id, on); }
void check(int id, bool on) { kit::setMenuItemChecked(id, on); }
// The item keeps its place in the menu with a blank text, but cannot be chosen.
void blankAndGrey(int id) {
  kit::setMenuItemText(id, " ");
  kit::setMenuItemEnabled(id, false);
}

// The layer items and the name lists of the current layer (plain digitizing and tie mode).
void layerItems() {
  AnswerSet& a = gAnswerSet;
  const common::ProjectParams& p = common::gProjectParams;
  // At least one layer item stays live even when the project gives no layers; CurLevel is then
  // pulled into range, e.g. LayerCount 3 and CurLevel 5 give CurLevel 3.
  const int layers = std::clamp(p.LayerCount, 1, common::kLayers);
  a.CurLevel = std::clamp(a.CurLevel, 1, layers);
  // Items 40101 up to 40100+kLayers are the layers: those past the count are blanked, greyed and
  // unchecked, and only the current layer is checked.
  for (int j = 1; j <= common::kLayers; ++j) {
    const int id = 40100 + j;
    if (j > layers) {
      blankAndGrey(id);
      check(id, false);
    } else {
      // The name tables are indexed from 1, like the layers.
      kit::setMenuItemText(id, p.LayerNames[std::size_t(j)].trimmed());
      check(id, j == a.CurLevel);
    }
  }
  const std::size_t L = std::size_t(a.CurLevel);
  // Counts outside 0..kLayerNames are clamped, so the loops below never index past the name
  // tables.
  const int locs = std::clamp(p.LayerLocCount[L], 0, common::kLayerNames);
  const int traces = std::clamp(p.LayerTraceCount[L], 0, common::kLayerNames);
  for (int n = 1; n <= common::kLayerNames; ++n) {
    // Location items start at 40200 and trace items at 40300, so name n maps to item 40199+n or
    // 40299+n.
    const int loc = 40199 + n, trace = 40299 + n;
    if (n <= locs) {
      kit::setMenuItemText(loc, p.LayerLocNames[L][std::size_t(n)].trimmed());
      enable(loc, true);
    } else if (n >= 26) {
      kit::deleteMenuItem(loc);
    } else {
      blankAndGrey(loc);
    }
    if (n <= traces) {
      kit::setMenuItemText(trace, p.LayerTraceNames[L][std::size_t(n)].trimmed());
      enable(trace, true);
    } else {
      blankAndGrey(trace);
    }
  }
  // The sub-menus that start past the end of a list.
  const int starts[3] = {26, 51, 76};
  const int locMenus[3] = {kLocations26, kLocations51, kLocations76};
  const int traceMenus[3] = {kTraces26, kTraces51, kTraces76};
  // A sub-menu is greyed when its list ends before the sub-menu's first name; e.g. 30 locations
  // leave the 26 sub-menu live and grey the 51 and 76 ones.
  for (int k = 0; k < 3; ++k) {
    if (locs < starts[k]) blankAndGrey(locMenus[k]);
    if (traces < starts[k]) blankAndGrey(traceMenus[k]);
  }
}

void deleteItems(std::initializer_list<int> ids) {
  for (int id : ids) kit::deleteMenuItem(id);
}

}  // namespace

void MenuRefresh() {
  AnswerSet& a = gAnswerSet;
  const CommandState& cs = gCommandState;
  // The reload restores the states in the resource; everything below must therefore run after it.
  kit::loadMenu(kMainMenu);

  enable(40111, a.PlotEnabled == 1);
  check(40111, a.ShowPlot == 1);
  enable(40061, a.DxfMapSet == 1);
  check(40061, a.ShowDXF == 1);
  // The reload brings back the first state of the plot text item as well.
  check(40115, !gSession.PlotText);

  // The phases master item is usable only while at least one phase display is on; with none on,
  // ShowPhases is forced off so its check cannot stay set.
  const bool anyPhase = a.ShowPhase1 == 1 || a.ShowPhase2 == 1 || a.ShowPhase3 == 1;
  enable(40045, anyPhase);
  if (!anyPhase) a.ShowPhases = 0;
  check(40045, a.ShowPhases == 1);
  check(40139, a.ShowPhase1 == 1);
  check(40131, a.ShowPhase2 == 1);
  check(40137, a.ShowPhase3 == 1);
  // The single-phase items follow the master switch, as MenuItem's 40045 handler does.
  for (int id : {40139, 40131, 40137}) enable(id, a.ShowPhases == 1);

  enable(40004, a.GradeBlocksSet == 1);
  check(40004, a.ShowGradeBlocks == 1);
  enable(40078, a.BullsOn1 == 1 || a.BullsOn2 == 1);
  check(40078, a.Bullseye == 1);
  check(40093, a.SingleLevelView == 1);
  check(40049, a.LevelLimitsOn == 1);
  check(40067, a.ShowDistance == 1);

  // Negative neighbour counts become 0; tie mode caps them at 1.
  for (int* v : {&a.LevelsAbove, &a.LevelsBelow}) {
    if (*v < 0) *v = 0;
    if (cs.TieMode && *v > 1) *v = 1;
  }
  // A count above 1 (pit mode) leaves the button as the reload set it, because the button only
  // shows on or off.
  auto levelButton = [](int id, int value) {
    if (value == 0 || value == 1) check(id, value == 1);
  };
  levelButton(40135, a.LevelsAbove);
  levelButton(40134, a.LevelsBelow);

  if (!cs.PitMode) {
    for (int id : {kExpandMenu, kPhasesMenu, kBlocksMenu, kReservesMenu, kDumpsMenu, 40123}) enable(id, false);
    deleteItems({40037, 40044, 40040});
    a.LevelsAbove = std::min(a.LevelsAbove, 1);
    a.LevelsBelow = std::min(a.LevelsBelow, 1);
    const int cur = a.CurMap;
    // A CurMap outside 1..kMaxMaps greys both map moves; otherwise each one is live only when a
    // neighbour index is positive.
    const bool known = cur >= 1 && cur <= common::kMaxMaps;
    enable(40133, known && gMapNeighbours.BackMap[std::size_t(cur)] > 0);
    enable(40130, known && gMapNeighbours.FrontMap[std::size_t(cur)] > 0);
    kit::setMenuItemText(40093, "Limit View to Single Geology Layer   Ctrl-L");
    // Outside pit design the keypad plus and minus keys move to the neighbouring map: the bench
    // items do not show them.
    kit::setMenuItemText(40110, "Move Current Bench UP one Level");
    kit::setMenuItemText(40112, "Move Current Bench DOWN one Level");
    layerItems();
    deleteItems({40071, 40116});
  } else {
    // Pit mode has no tie lines, locations or geology layers: their menus and items 40101–40105
    // and 40200–40399 go.
    deleteItems({40096, kTielineMenu, kLocationMenu});
    kit::setMenuItemText(40093, "Limit View to Single Bench +/-   Ctrl-L");
    for (int id = 40101; id <= 40105; ++id) kit::deleteMenuItem(id);
    for (int id = 40300; id <= 40399; ++id) kit::deleteMenuItem(id);
    for (int id = 40200; id <= 40299; ++id) kit::deleteMenuItem(id);
  }
  // This runs after the mode branch, so in tie mode it deletes menus that layerItems may already
  // have filled.
  if (cs.TieMode) {
    deleteItems({kLocationMenu, kPolylineMenu, kEditMenu, kBackgroundMenu, kExpandMenu, kPhasesMenu, kBlocksMenu,
                 kReservesMenu, kDumpsMenu, 40123, 40078, 40079, 40083, 40100, 40108, 40093, 40034});
  }

  check(40054, a.RoadExpansion == 1);
  check(40008, a.UseTemplate == 1);
  check(40123, a.Densify == 1);
  check(40009, a.DoOffset == 1);
  check(40017, a.ShowMid == 1);
  check(40014, a.ShowCrest == 1);
  check(40065, a.ShowRamp == 1);
  check(40076, a.SnapOnExtend == 1);

  // The texts that quote current values come last, after the reload has reset them.
  LevelMenuText();
  BullsMenuText();
  IntervalMenuText();
}

namespace {

// A real in its own format, left-adjusted.
std::string realText(float r) {
  // The value picks its own format through rfmt; the leading and trailing blanks are then stripped
  // so the value fits inside the menu text.
  std::string t = rt::format(common::rfmt(r).trimmed(), {r});
  t.erase(0, t.find_first_not_of(' '));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

}  // namespace

void BullsMenuText() {
  const AnswerSet& a = gAnswerSet;
  // A circle that is switched off shows radius 0 in the item text.
  const float r1 = a.BullsOn1 != 0 ? a.BullsRadius1 : 0.0f;
  const float r2 = a.BullsOn2 != 0 ? a.BullsRadius2 : 0.0f;
  kit::setMenuItemText(40079, "Set Bullseye Cursor (" + realText(r1) + "," + realText(r2) + ")");
}

// ---- General settings ---------------------------------------------------------------------------

namespace {

struct RealSetting {
  int field;
  float AnswerSet::*value;
};
struct IntSetting {
  int field;
  int AnswerSet::*value;
};

// One table both fills the dialog and takes the values back, so a new setting needs only a row
// here.
constexpr RealSetting kRealSettings[] = {
    {8100, &AnswerSet::CharSizeLocation},
    {8101, &AnswerSet::CharSizeTrace},
    {8111, &AnswerSet::CloseSize},
    {1010, &AnswerSet::StartEndSize},
};
constexpr IntSetting kIntSettings[] = {
    {8102, &AnswerSet::LabelPercent}, {8103, &AnswerSet::ColorTrace},      {8104, &AnswerSet::ColorLocation},
    {8105, &AnswerSet::ColorHilite},  {8106, &AnswerSet::ColorHiliteRoad}, {8108, &AnswerSet::ColorInput},
    {8109, &AnswerSet::ColorRubberBand}, {8110, &AnswerSet::ColorRectangle}, {8112, &AnswerSet::ZoomFact},
    {8113, &AnswerSet::PanFact},      {1011, &AnswerSet::ColorStartEnd},
};

// A text that does not read stays for the kit's refusal of OK, which names the field.
void takeInt(int field, int& stored) {
  // The stored value changes only when the field reads as a whole number.
  int v = 0;
  if (kit::getInt(field, v)) stored = v;
}

}  // namespace

void GeneralSettings() {
  AnswerSet& a = gAnswerSet;
  if (!kit::loadDialog(kGeneralSettingsDialog)) return;
  // Every field is filled from the answer set before the dialog runs.
  for (const RealSetting& s : kRealSettings) PutRealField(s.field, a.*s.value);
  for (const IntSetting& s : kIntSettings) kit::putInt(s.field, a.*s.value);
  SettingsDialog d;
  d.dialog = kGeneralSettingsDialog;
  d.dx = 10;
  d.help = 8004;
  d.onHelp = [] { common::HELPEDIT("GeneralSettings", "VK"); };
  // Values are stored as each field is left, not at OK, so a cancel keeps what was already taken.
  d.onLeave = [&](int field) {
    for (const RealSetting& s : kRealSettings)
      if (s.field == field) TakeReal(field, a.*s.value);
    for (const IntSetting& s : kIntSettings)
      if (s.field == field) takeInt(field, a.*s.value);
  };
  // Whichever way it ends, what was stored stays.
  RunSettingsDialog(d);
  kit::unloadDialog(kGeneralSettingsDialog);
}

// ---- Bullseye radii -------------------------------------------------------------------------------

void SETBULLS(int& Changed) {
  constexpr int kRadius1 = 8003, kRadius2 = 8004, kOn1 = 8005, kOn2 = 8006, kHelp = 8007;
  AnswerSet& a = gAnswerSet;
  Changed = 0;
  // The old values are used to restore on cancel and to detect a change.
  const float r1 = a.BullsRadius1, r2 = a.BullsRadius2;
  const int on1 = a.BullsOn1, on2 = a.BullsOn2;
  if (!kit::loadDialog(kBullseyeDialog)) return;
  PutRealField(kRadius1, r1);
  PutRealField(kRadius2, r2);
  kit::putCheck(kOn1, on1 != 0);
  kit::putCheck(kOn2, on2 != 0);
  SettingsDialog d;
  d.dialog = kBullseyeDialog;
  d.help = kHelp;
  d.onHelp = [] { common::HELPEDIT("SETBULLS", "VK"); };
  d.onLeave = [&](int field) {
    // Only the two radius fields are taken on leaving; the check boxes are read once the dialog
    // has ended.
    float* r = field == kRadius1 ? &a.BullsRadius1 : field == kRadius2 ? &a.BullsRadius2 : nullptr;
    if (!r) return;
    // A radius that reads is written back to the field, so the field shows the value as stored.
    if (TakeReal(field, *r)) PutRealField(field, *r);
  };
  const bool accepted = RunSettingsDialog(d);
  // The checks are read before the unload, while the dialog's fields still exist.
  a.BullsOn1 = kit::getCheck(kOn1) ? 1 : 0;
  a.BullsOn2 = kit::getCheck(kOn2) ? 1 : 0;
  kit::unloadDialog(kBullseyeDialog);
  // A cancel restores all four values, including radii that onLeave already stored.
  if (!accepted) {
    a.BullsRadius1 = r1;
    a.BullsRadius2 = r2;
    a.BullsOn1 = on1;
    a.BullsOn2 = on2;
    return;
  }
  // An accepted dialog with nothing changed leaves Changed at 0 and the menu untouched.
  if (a.BullsRadius1 == r1 && a.BullsRadius2 == r2 && a.BullsOn1 == on1 && a.BullsOn2 == on2) return;
  BullsMenuText();
  // The bullseye item (and its Ctrl+Y) is there only while a circle is on.
  enable(40078, a.BullsOn1 == 1 || a.BullsOn2 == 1);
  // Changed 1 lets item 40079 redraw while the bullseye is on.
  Changed = 1;
}

// ---- AutoCAD layer name ---------------------------------------------------------------------------

void SetAcadLayer() {
  constexpr int kName = 1043, kHelp = 1044;
  AnswerSet& a = gAnswerSet;
  // A blank layer name becomes "0", both before the dialog shows it and after OK.
  if (a.AcadLayer.blank()) a.AcadLayer = "0";
  if (!kit::loadDialog(kAcadLayerDialog)) return;
  kit::putText(kName, a.AcadLayer.trimmed());
  SettingsDialog d;
  d.dialog = kAcadLayerDialog;
  d.focus = kName;
  d.help = kHelp;
  d.onHelp = [] {
    kit::messageBox(kit::BoxOk, kit::IconInformation, "Enter the new name of your Autocad Layer in the field provided.",
                    "Braxenhold Help", 1);
  };
  if (RunSettingsDialog(d)) {
    std::string name = kit::getText(kName);
    // Only ASCII lower-case letters are raised to upper case; other characters pass unchanged.
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    a.AcadLayer = name;
    if (a.AcadLayer.blank()) a.AcadLayer = "0";
    kit::setStatusText(1, std::string(gCommandState.CurCommand.trimmed()) + ": Acad Layer Name = " +
                              std::string(a.AcadLayer.trimmed()));
  }
  // The dialog is unloaded whether or not it was accepted.
  kit::unloadDialog(kAcadLayerDialog);
}

}  // namespace editor
