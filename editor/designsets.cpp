/*
 * Finds which slope templates, waste dump file pairs and reserve design files exist in the current
 * folder, reads the title of each one found, and moves the answer set's choices onto sets that
 * exist. It also runs the shared five-way set dialog: the radio labels come from the tables
 * ScanDesignSets fills, so the scan must run before any dialog is shown. The dump pair dialog is
 * one such dialog, and it also shows each pair's design slope.
 */
#include "editor/designsets.h"

#include <algorithm>
#include <string>

#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/settingsdialog.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runtime/fmt.h"
#include "runtime/units.h"

namespace editor {

namespace {

constexpr int kUnit = 15;

bool exists(const std::string& name) { return common::FileExists(name) == 1; }

// Opens a set's title file and reads its first line into title; when slope is given, skips three
// lines and reads the design slope from the fifth (it stays 0 when that line is not there).
// True when the title was read.
bool readTitle(const std::string& name, rt::Text<64>& title, float* slope = nullptr) {
  if (rt::openUnit(kUnit, name, rt::FileStatus::Old) != 0) {
    rt::closeUnit(kUnit);
    return false;
  }
  rt::LineSource& src = rt::unitLines(kUnit);
  const bool ok = rt::formatRead(src, "(A64)", {title}) == 0;
  if (ok && slope) {
    float v = 0;
    if (rt::formatRead(src, "(///F12.1)", {v}) == 0) *slope = v;
  }
  rt::closeUnit(kUnit);
  return ok;
}

// Builds a set's file name, e.g. prefix "EXPSLP0", k 3 and ext ".DAT" give "EXPSLP03.DAT".
std::string setFile(const char* prefix, int k, const char* ext) {
  return prefix + std::to_string(k) + ext;
}

// The lowest available set, 0 when none is.
int lowestAvailable(const std::array<bool, 6>& avail) {
  // Entry 0 of the tables is never used; only entries 1 to 5 are scanned.
  for (int k = 1; k <= 5; ++k)
    if (avail[std::size_t(k)]) return k;
  return 0;
}

// A choice limited to 1..5 and moved to the lowest available set when it is not available.
void moveToAvailable(int& choice, const std::array<bool, 6>& avail) {
  choice = std::clamp(choice, 1, 5);
  // Example: choice 7 becomes 5; if set 5 is missing and set 2 is the lowest one present, it
  // becomes 2; if no set exists, max turns 0 into 1.
  if (!avail[std::size_t(choice)]) choice = std::max(lowestAvailable(avail), 1);
}

constexpr int kDumpDialog = 20031;
constexpr int kDumpRadio1 = 8017, kDumpSlope1 = 8003, kDumpHelp = 8012;

}  // namespace

void ScanDesignSets() {
  // Outside pit mode the tables and the answer set keep whatever values they already had.
  if (!gCommandState.PitMode) return;
  DesignSets& s = gDesignSets;
  AnswerSet& a = gAnswerSet;

  for (std::size_t k = 1; k <= 5; ++k) {
    s.TemplateAvail[k] = false;
    // A template needs both files; its title comes from the .PCF, and a title that cannot be read
    // marks the set as not available.
    if (exists(setFile("EXPSLP0", int(k), ".DAT")) && exists(setFile("EXPSLP0", int(k), ".PCF")))
      s.TemplateAvail[k] = readTitle(setFile("EXPSLP0", int(k), ".PCF"), s.TemplateName[k]);
  }
  // Only a choice in 1..5 is moved, so a choice of 6 (the dump surface) survives a rescan.
  if (a.SlopeTemplate >= 1 && a.SlopeTemplate <= 5 && !s.TemplateAvail[std::size_t(a.SlopeTemplate)]) {
    const int low = lowestAvailable(s.TemplateAvail);
    a.SlopeTemplate = low != 0 ? low : 6;  // no template: expand on the dump design surface
  }

  for (std::size_t k = 1; k <= 5; ++k) {
    // The slope is reset on each scan so that a missing pair shows no angle, because fillSet skips
    // a slope of 0.
    s.DumpSlope[k] = 0;
    s.DumpAvail[k] = false;
    if (exists(setFile("JQTOPO", int(k), ".DAT")) && exists(setFile("JQTOPO", int(k), ".PCF")))
      s.DumpAvail[k] = readTitle(setFile("JQTOPO", int(k), ".PCF"), s.DumpPairName[k], &s.DumpSlope[k]);
  }
  moveToAvailable(a.CurrentDumpPair, s.DumpAvail);
  // When no pair exists, moveToAvailable has set the choice to 1, so entry 1 gets the placeholder
  // name.
  if (a.CurrentDumpPair == 1 && !s.DumpAvail[1]) s.DumpPairName[1] = "(No Dump Files are Available)";

  for (std::size_t k = 1; k <= 5; ++k) {
    s.ReserveAvail[k] = false;
    // A reserve set needs only its .DAT file, whose first line is its title.
    if (exists(setFile("JQGRDRP", int(k), ".DAT")))
      s.ReserveAvail[k] = readTitle(setFile("JQGRDRP", int(k), ".DAT"), s.ReserveSetupName[k]);
  }
  moveToAvailable(a.CurrentReserveSetup, s.ReserveAvail);
}

void RunSetChoiceDialog(const SetChoice& c, int& choice) {
  // If the dialog fails to load, the choice is left untouched.
  if (!kit::loadDialog(c.dialog)) return;
  // The choice is saved before it is limited to 1..5, so Cancel gives back even a value outside
  // that range.
  const int saved = choice;
  choice = std::clamp(choice, 1, 5);
  for (int k = 1; k <= 5; ++k) {
    const bool avail = (*c.avail)[std::size_t(k)];
    // Set k uses button firstRadio - 1 + k, e.g. with firstRadio 8017, set 3 is button 8019.
    kit::putText(c.firstRadio - 1 + k, avail ? (*c.names)[std::size_t(k)].trimmed() : "(Not Available)");
    kit::setFieldEnabled(c.firstRadio - 1 + k, avail);
    if (avail && c.fillSet) c.fillSet(k);
  }
  // The button of the limited choice is selected even when its set is disabled.
  kit::putRadio(c.firstRadio - 1 + choice);

  SettingsDialog d;
  d.dialog = c.dialog;
  d.help = c.help;
  d.onHelp = [&c] { kit::messageBox(kit::BoxOk, kit::IconInformation, c.helpText, "Velkrin Help"); };
  if (RunSettingsDialog(d)) {
    const int k = kit::getRadio(c.firstRadio);
    // A radio result outside 1..5 keeps the limited choice.
    if (k >= 1 && k <= 5) choice = k;
  } else {
    choice = saved;
  }
  kit::unloadDialog(c.dialog);
}

void SelectDumpPairDialog() {
  const DesignSets& s = gDesignSets;
  SetChoice c;
  c.dialog = kDumpDialog;
  c.firstRadio = kDumpRadio1;
  c.help = kDumpHelp;
  c.helpText =
      "Select the dump file pair you wish to use for dump design.  You\r"
      "can choose from one of five pairs.  The design angle shown is\r"
      "the one that was specified in the Braxenhold setup program.  It\r"
      "cannot be changed here, and is only shown as a reminder.";
  c.names = &s.DumpPairName;
  c.avail = &s.DumpAvail;
  c.fillSet = [&](int k) {
    // Set k's slope goes in field kDumpSlope1 - 1 + k, which runs from 8003 to 8007; a slope of 0
    // leaves the field as the dialog has it.
    if (s.DumpSlope[std::size_t(k)] != 0) PutRealField(kDumpSlope1 - 1 + k, s.DumpSlope[std::size_t(k)]);
  };
  RunSetChoiceDialog(c, gAnswerSet.CurrentDumpPair);
}

}  // namespace editor
