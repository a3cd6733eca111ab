/*
 * Runs three display option dialogs over the shared answer set A(). Each one copies stored values
 * into the dialog's fields, runs the common settings loop with callbacks for help, leaving a
 * field, buttons and repaint, and then reads the fields back before unloading the dialog. The
 * levels and phase dialogs save the values on entry, restore them on Cancel, and set Changed only
 * when the result differs from the saved copy. Map lists turn map numbers into places in title
 * order through gMapList, and back again.
 */
#include "editor/displaydialogs.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/help.h"
#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/ui.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/menuseams.h"
#include "editor/settingsdialog.h"
#include "editor/smalldialog.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editor {

namespace {

// Clamps the stored code in place before showing it, so the answer set keeps 1..4 afterwards; a
// stored 0 becomes 1.
void putLineType(int list, int& code) {
  code = LineTypeCode(code);
  kit::selectListItem(list, code);
}
int getLineType(int list) { return LineTypeCode(kit::getListItem(list)); }

// A text that does not read stays for the kit's refusal of OK, which names the field.
void takeInt(int field, int& stored) {
  int v = 0;
  if (kit::getInt(field, v)) stored = v;
}

// The menu text has one digit on each side: 12 shows as "9" and -1 as "0".
std::string digit(int v) { return std::to_string(std::clamp(v, 0, 9)); }

const char* const kLevelsHelp =
    "Use this dialog box to control the display of benches for\r"
    "the current map that are above or below the current bench.\r"
    "Setting the number of benches above the current bench\r"
    "controls which benches are displayed above the current bench.\r"
    "Set this value to zero to disable the plotting of any benches\r"
    "above the current bench.  Setting the number of benches\r"
    "below the current bench controls which benches are displayed\r"
    "below the current bench.  Set this value to zero to disable\r"
    "the plotting of any benches below the current bench.\r"
    "\r"
    "The line type for the current bench is always solid, but you\r"
    "can control the line type used in plotting benches above and\r"
    "below the current bench by setting the appriopriate menu.\r"
    "\r"
    "Labeling can be turned off for benches above or below by\r"
    "checking or not checking the appropriate check box.  Lines\r"
    "for the current bench are always labeled.";

// A place of the phase dialog's map lists back to a map number.
int placeMap(int place) {
  const common::MapList& l = common::gMapList;
  // Any place outside 1..MapCount gives phase 1's map instead.
  if (place < 1 || place > l.MapCount) return A().PhaseMap[1];
  return l.MapOrder[std::size_t(place)];
}

}  // namespace

int LineTypeCode(int code) { return std::clamp(code, 1, 4); }

int MapPlace(int map) {
  const common::MapList& l = common::gMapList;
  // The first matching place wins. A map missing from the catalogue is clamped instead: map 7 with
  // 5 maps gives place 5, and with no maps it gives place 1.
  for (int i = 1; i <= l.MapCount; ++i)
    if (l.MapOrder[std::size_t(i)] == map) return i;
  return std::clamp(map, 1, std::max(l.MapCount, 1));
}

std::vector<std::string> MapTitleList() {
  const common::MapList& l = common::gMapList;
  std::vector<std::string> titles;
  for (int i = 1; i <= l.MapCount; ++i) titles.emplace_back(l.MapTitles[std::size_t(i)].trimmed());
  return titles;
}

void LevelMenuText() {
  // For example, 2 above and 3 below gives "Set Level Limits (Currently +2  -3)".
  kit::setMenuItemText(40094, "Set Level Limits (Currently +" + digit(A().LevelsAbove) + "  -" +
                                  digit(A().LevelsBelow) + ")");
}

void LevelMenuTextPit() {
  if (gCommandState.PitMode) LevelMenuText();
  else kit::setMenuItemText(40094, " ");
}

// ---- Levels above and below (20022) --------------------------------------------------------------

void LevelsShown(int& Changed) {
  constexpr int kAbove = 8003, kBelow = 8004, kHelp = 8005, kTypeAbove = 8008, kTypeBelow = 8009;
  constexpr int kLabelAbove = 8010, kLabelBelow = 8011, kColour = 1008, kSwatch = 1007, kColourLabel = 1009;
  AnswerSet& a = A();
  Changed = 0;
  // Holds seven values in a fixed order; the array built after the dialog must list them in the
  // same order for the comparison to hold.
  const std::array<int, 7> saved = {a.LevelsAbove,  a.LevelsBelow, a.LineTypeAbove, a.LineTypeBelow,
                                    a.LabelAbove,   a.LabelBelow,  a.NeighbourColor};
  if (!kit::loadDialog(kLevelsDialog)) return;
  const bool pit = gCommandState.PitMode;
  // Outside pit design only 0 or 1 neighbours may be shown, so stored counts are cut before
  // display: LevelsAbove 3 becomes 1, and Cancel brings the 3 back from saved.
  if (!pit) {
    kit::setIntRange(kAbove, 0, 1);
    kit::setIntRange(kBelow, 0, 1);
    a.LevelsAbove = std::min(a.LevelsAbove, 1);
    a.LevelsBelow = std::min(a.LevelsBelow, 1);
    // Map type 1 is worded as maps above and below; every other type is worded as sections in
    // front and behind.
    if (common::gMapGeometry.CurMapType == 1) {
      kit::putText(8001, "Number of Maps to Show ABOVE of Current Map:");
      kit::putText(8002, "Number of Maps to Show BELOW Current Map:");
      kit::setDialogTitle("Select Level Above/Below Display Options");
    } else {
      kit::putText(8001, "Number of Maps to Show in FRONT of Current Map:");
      kit::putText(8002, "Number of Maps to Show BEHIND Current Map:");
      kit::setDialogTitle("Select Sections in Front/Behind Display Options");
    }
    common::PutPenName(kColour, a.NeighbourColor);
    common::DrawPenSwatch(kSwatch, a.NeighbourColor);
  } else {
    // Pit design has no neighbour colour, so its controls are hidden and the repaint callback
    // skips the swatch.
    for (int f : {kSwatch, kColour, kColourLabel}) kit::setFieldVisible(f, false);
  }
  kit::putInt(kAbove, a.LevelsAbove);
  kit::putInt(kBelow, a.LevelsBelow);
  putLineType(kTypeAbove, a.LineTypeAbove);
  putLineType(kTypeBelow, a.LineTypeBelow);
  kit::putCheck(kLabelAbove, a.LabelAbove != 0);
  kit::putCheck(kLabelBelow, a.LabelBelow != 0);

  SettingsDialog d;
  d.dialog = kLevelsDialog;
  d.help = kHelp;
  d.onHelp = [] { HelpBox(kLevelsHelp); };
  // The counts reach the answer set as each field is left, which is why Cancel must restore them
  // below.
  d.onLeave = [&a](int field) {
    if (field == kAbove) takeInt(field, a.LevelsAbove);
    if (field == kBelow) takeInt(field, a.LevelsBelow);
  };
  d.onButton = [&a](int button) {
    if (button == kColour)
      common::PickPenColor(a.NeighbourColor, kLevelsDialog, kColour, kSwatch, "Choose colors for maps in front/behind");
  };
  d.onRedraw = [&a, pit] {
    if (!pit) common::DrawPenSwatch(kSwatch, a.NeighbourColor);
  };
  // Only on accept are the check boxes and line lists read; the counts were already taken on
  // leaving their fields.
  if (RunSettingsDialog(d)) {
    a.LabelAbove = kit::getCheck(kLabelAbove) ? 1 : 0;
    a.LabelBelow = kit::getCheck(kLabelBelow) ? 1 : 0;
    a.LineTypeAbove = getLineType(kTypeAbove);
    a.LineTypeBelow = getLineType(kTypeBelow);
  } else {
    // A colour picked in the dialog stays.
    a.LevelsAbove = saved[0];
    a.LevelsBelow = saved[1];
  }
  kit::unloadDialog(kLevelsDialog);
  const std::array<int, 7> now = {a.LevelsAbove, a.LevelsBelow, a.LineTypeAbove, a.LineTypeBelow,
                                  a.LabelAbove,  a.LabelBelow,  a.NeighbourColor};
  // A colour kept after Cancel, or a value clamped on the way in, also counts as a change.
  if (now == saved) return;
  Changed = 1;
  LevelMenuText();
}

// ---- Background phases (20024) -------------------------------------------------------------------

namespace {

// One phase's eight settings grouped, so a whole phase can be saved, restored and compared with
// the defaulted equality.
struct PhaseValues {
  int colour, map, show, lineAbove, lineCurrent, lineBelow, label;
  float offset;
  bool operator==(const PhaseValues&) const = default;
};

// Phase arrays are indexed 1..3 and slot 0 is unused.
PhaseValues phaseValues(int k) {
  const AnswerSet& a = A();
  const auto i = std::size_t(k);
  return {a.PhaseColor[i],      a.PhaseMap[i],         a.ShowPhase(k), a.PhaseLineAbove[i],
          a.PhaseLineCurrent[i], a.PhaseLineBelow[i], a.PhaseLabel[i], a.PhaseOffset[i]};
}

void setPhaseValues(int k, const PhaseValues& v) {
  AnswerSet& a = A();
  const auto i = std::size_t(k);
  a.PhaseColor[i] = v.colour;
  a.PhaseMap[i] = v.map;
  a.ShowPhase(k) = v.show;
  a.PhaseLineAbove[i] = v.lineAbove;
  a.PhaseLineCurrent[i] = v.lineCurrent;
  a.PhaseLineBelow[i] = v.lineBelow;
  a.PhaseLabel[i] = v.label;
  a.PhaseOffset[i] = v.offset;
}

// The controls of phase k follow its check box; a phase that is off shows pen 0 in its swatch.
void phaseRow(int k, bool on) {
  // The check box 8000+k is absent from this list, so it stays enabled and can switch the row back
  // on.
  for (int f : {8006 + k, 8003 + k, 8009 + k, 8019 + k, 8022 + k, 8025 + k, 8032 + k}) kit::setFieldEnabled(f, on);
  common::DrawPenSwatch(8016 + k, on ? A().PhaseColor[std::size_t(k)] : 0);
}

}  // namespace

void PhaseSettings(int& Changed) {
  constexpr int kHelp = 8013;
  AnswerSet& a = A();
  Changed = 0;
  // Index 0 stays unused so that saved[k] lines up with phase k.
  std::array<PhaseValues, 4> saved{};
  for (int k = 1; k <= 3; ++k) saved[std::size_t(k)] = phaseValues(k);
  if (!kit::loadDialog(kPhaseDialog)) return;
  const common::MapList& l = common::gMapList;
  const std::vector<std::string> titles = MapTitleList();
  std::array<bool, 4> shown{};
  for (int k = 1; k <= 3; ++k) {
    const auto i = std::size_t(k);
    // An out-of-range map number is clamped before it is shown: map 0 becomes 1, and with no maps
    // every phase gets map 1.
    a.PhaseMap[i] = std::clamp(a.PhaseMap[i], 1, std::max(l.MapCount, 1));
    kit::putList(8006 + k, titles);
    kit::selectListItem(8006 + k, MapPlace(a.PhaseMap[i]));
    common::PutPenName(8003 + k, a.PhaseColor[i]);
    PutRealField(8009 + k, a.PhaseOffset[i]);
    // Only the value 1 counts as shown.
    shown[i] = a.ShowPhase(k) == 1;
    kit::putCheck(8000 + k, shown[i]);
    kit::putCheck(8032 + k, a.PhaseLabel[i] != 0);
    putLineType(8019 + k, a.PhaseLineAbove[i]);
    putLineType(8022 + k, a.PhaseLineCurrent[i]);
    putLineType(8025 + k, a.PhaseLineBelow[i]);
    phaseRow(k, shown[i]);
  }

  SettingsDialog d;
  d.dialog = kPhaseDialog;
  d.help = kHelp;
  d.onHelp = [] { common::HELPEDIT("SETPHASE", "VK"); };
  d.onLeave = [&a](int field) {
    // Offset fields 8010..8012 belong to phases 1..3: field 8011 minus 8009 gives phase 2.
    if (field >= 8010 && field <= 8012) TakeReal(field, a.PhaseOffset[std::size_t(field - 8009)]);
  };
  d.onButton = [&a](int button) {
    // Buttons 8004..8006 are the pen buttons of phases 1..3; for example button 8005 gives k = 2
    // and swatch 8018.
    if (button < 8004 || button > 8006) return;
    const int k = button - 8003;
    int& pen = a.PhaseColor[std::size_t(k)];
    common::PickPenColor(pen, kPhaseDialog, button, 8016 + k, "Phase " + std::to_string(k));
    // Only a warning: the clashing pen is kept.
    if (pen == a.ColorTrace) {
      common::ui::Beep();
      kit::messageBox(kit::BoxOk, kit::IconInformation,
                      "Warning: You have set your background phase color\rto the same color as map polylines.",
                      "TILK Warning", kit::AnswerOk);
      // Makes the phase dialog current again after the message box.
      kit::selectDialog(kPhaseDialog);
    }
  };
  // Paints from the tracked check state rather than the stored ShowPhase, so a row switched off
  // during the dialog shows pen 0.
  d.onRedraw = [&shown] {
    for (int k = 1; k <= 3; ++k) common::DrawPenSwatch(8016 + k, shown[std::size_t(k)] ? A().PhaseColor[std::size_t(k)] : 0);
  };
  // Polls the check boxes after every event and redoes only the rows whose state changed.
  d.afterEvent = [&shown] {
    for (int k = 1; k <= 3; ++k) {
      const bool on = kit::getCheck(8000 + k);
      if (on == shown[std::size_t(k)]) continue;
      shown[std::size_t(k)] = on;
      phaseRow(k, on);
    }
  };
  const bool accepted = RunSettingsDialog(d);
  // Fields are read back whether or not the dialog was accepted, since they are lost once the
  // dialog is unloaded; after Cancel these values are overwritten from saved.
  for (int k = 1; k <= 3; ++k) {
    const auto i = std::size_t(k);
    a.PhaseMap[i] = placeMap(kit::getListItem(8006 + k));
    a.ShowPhase(k) = kit::getCheck(8000 + k) ? 1 : 0;
    a.PhaseLabel[i] = kit::getCheck(8032 + k) ? 1 : 0;
    a.PhaseLineAbove[i] = getLineType(8019 + k);
    a.PhaseLineCurrent[i] = getLineType(8022 + k);
    a.PhaseLineBelow[i] = getLineType(8025 + k);
  }
  kit::unloadDialog(kPhaseDialog);
  // Cancel restores all eight values of each phase, including picked colours and offsets taken on
  // leave, and leaves Changed at 0.
  for (int k = 1; k <= 3; ++k) {
    if (!accepted) setPhaseValues(k, saved[std::size_t(k)]);
    else if (!(phaseValues(k) == saved[std::size_t(k)])) Changed = 1;
  }
}

// ---- Crest, mid and ramp lines (21001) -----------------------------------------------------------

void MidCrestSettings() {
  AnswerSet& a = A();
  // Ties one line kind's button, swatch, list and check box to its answer-set members through
  // member pointers, so every loop below handles all three kinds alike.
  struct Line {
    int button, swatch, list, check;
    int AnswerSet::*colour;
    int AnswerSet::*type;
    int AnswerSet::*label;
    const char* item;
  };
  // The picker is given the first 32 characters of each text.
  static const Line kLines[3] = {
      {1019, 1025, 1021, 1023, &AnswerSet::CrestColor, &AnswerSet::CrestLineType, &AnswerSet::CrestLabel,
       "Select Pen Color for Display of Bench Crest Lines"},
      {1020, 1026, 1022, 1024, &AnswerSet::MidColor, &AnswerSet::MidLineType, &AnswerSet::MidLabel,
       "Select Pen Color for Display of Bench Mid Lines"},
      {1039, 1038, 1040, 1041, &AnswerSet::RampColor, &AnswerSet::RampLineType, &AnswerSet::RampLabel,
       "Select Pen Color for Display of Ramp Lines"},
  };
  for (const Line& l : kLines) {
    // Normalised before the dialog loads, so the result stays even when loading fails: any
    // positive label becomes 1 and the type is clamped to 1..4.
    a.*l.label = a.*l.label > 0 ? 1 : 0;
    a.*l.type = LineTypeCode(a.*l.type);
  }
  if (!kit::loadDialog(kMidCrestDialog)) return;
  auto paint = [&a] {
    for (const Line& l : kLines) common::DrawPenSwatch(l.swatch, a.*l.colour);
  };
  for (const Line& l : kLines) {
    common::PutPenName(l.button, a.*l.colour);
    kit::selectListItem(l.list, a.*l.type);
    kit::putCheck(l.check, a.*l.label != 0);
  }
  paint();
  SettingsDialog d;
  d.dialog = kMidCrestDialog;
  d.help = 1033;
  // Closing the dialog counts as accepting, in line with taking the fields back whatever the
  // outcome.
  d.closeAccepts = true;
  d.onHelp = [] { common::HELPEDIT("SETMIDCREST", "VK"); };
  d.onButton = [&a](int button) {
    // The pressed button is matched against each row's button id; other buttons do nothing.
    for (const Line& l : kLines)
      if (l.button == button)
        common::PickPenColor(a.*l.colour, kMidCrestDialog, l.button, l.swatch, std::string(l.item).substr(0, 32));
  };
  d.onRedraw = paint;
  // OK and Cancel end the dialog alike: what it shows is taken.
  RunSettingsDialog(d);
  for (const Line& l : kLines) {
    a.*l.type = getLineType(l.list);
    a.*l.label = kit::getCheck(l.check) ? 1 : 0;
  }
  kit::unloadDialog(kMidCrestDialog);
}

}  // namespace editor
