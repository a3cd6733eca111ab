/*
 * Edits one set of digitizer answers in SETCOMM.ANS. DigAnswers has the user pick a set, loads it
 * into gDigitizerComm (or the defaults), and runs the settings dialog's event loop over the title,
 * the tablet switch and the sixteen button labels. Exit and Test and Exit then write the set
 * through save, which also reloads it. Test and Exit afterwards runs testTablet, which echoes
 * tablet points in a second dialog. FieldChanged delivery is turned on for the dialog and put back
 * as it was afterwards.
 */
#include "digitizer/diganswers.h"

#include <string>

#include "common/answerset.h"
#include "common/boxes.h"
#include "digitizer/blocks.h"
#include "digitizer/tabletfiles.h"
#include "editor/seams.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/window.h"
#include "runtime/codec.h"
#include "runtime/iostat.h"
#include "runtime/units.h"

namespace digitizer {

namespace {

constexpr int kUnit = 1;
constexpr int kSettings = 10498, kTest = 10499;
constexpr int kExit = 1, kQuit = 2, kTestExit = 1128, kHelp = 1129;
constexpr int kTitleField = 1002, kLabelGrid = 1003, kWintabBox = 1006;
constexpr int kTestTitle = 1225, kTestX = 1220, kTestY = 1221, kFirstRadio = 1200;

// Any field not listed here, kQuit among them, gets the fallback text.
std::string helpText(int field) {
  switch (field) {
    case kExit: return "Press \"Exit\" to save these answers and leave.";
    case kTitleField: return "Enter a description of this set of digitizer answers.";
    case kLabelGrid:
      return "Enter the label printed on each button of your digitizer's cursor\r"
             "(one character; leave it blank for a button your cursor lacks).";
    case kWintabBox: return "Check this box when a digitizer is connected and is to be used.";
    case kTestExit:
      return "Press \"Test and Exit\" to save these answers and try the digitizer:\r"
             "the button and position of every point you digitize are shown.";
  }
  return "No Help Entered for this button";
}

// Shows the button and counts of every tablet point until the dialog is closed.
void testTablet() {
  const DigitizerComm& c = gDigitizerComm;
  kit::loadDialog(kTest);
  kit::putText(kTestTitle, c.SetTitle.view());
  for (int i = 1; i <= 16; ++i) kit::putText(kFirstRadio + i, c.ButtonLabel[std::size_t(i)].view());
  common::ShowDialogDefault();
  for (;;) {
    kit::Event e;
    const bool event = kit::nextEvent(e);
    // nextEvent does not block; a push button in the test dialog ends the test.
    if (event && e.kind == kit::PushButton && e.dialog == kTest) break;
    int x = 0, y = 0, button = -1;
    bool noPoint = true;
    // The tablet is polled on each pass; noPoint stays true when no point was read.
    TabletPoint(x, y, button, noPoint);
    if (!noPoint) {
      kit::selectDialog(kTest);
      // Button 0 leaves the radios as they are; button 3, for example, selects radio 1203.
      if (button != 0) kit::putRadio(kFirstRadio + button);
      kit::putInt(kTestX, x);
      kit::putInt(kTestY, y);
    } else if (!event) {
      // Waits only when neither an event nor a point arrived, so a busy tablet is read without
      // delay.
      kit::pause(1);
    }
  }
  kit::hideDialog(kTest);
  kit::unloadDialog(kTest);
}

// Writes the edited set as record `set`, makes it the current set and reads it back; false when
// a step failed (the edited set then stays in memory).
bool save(int set) {
  std::uint8_t rec[DigitizerCommSet::kRecl] = {};
  DigitizerCommSet::fromComm(gDigitizerComm).write(rec);
  if (!SaveCurrentSet(kUnit, set, DigitizerCommSet::kRecl, rec)) return false;
  // Decodes the written bytes back into memory, so gDigitizerComm holds the set in its encoded
  // form.
  DigitizerCommSet::read(rec).toComm(gDigitizerComm);
  return true;
}

}  // namespace

void DigAnswers() {
  int recl = DigitizerCommSet::kRecl;
  // recl is adjusted in place before ANSLST opens the file with it.
  common::RoundRecl(recl);
  int set = 0, holds = 0;
  common::ANSLST(kUnit, SetCommPath(), recl, set, holds, "Select Digitizer Button Labels");
  // A set number of 0 means no set was chosen: the unit is closed and nothing is edited.
  if (set == 0) {
    rt::closeUnit(kUnit);
    return;
  }
  DigitizerComm& c = gDigitizerComm;
  std::uint8_t rec[DigitizerCommSet::kRecl];
  // A set that holds data is read. A failed read reports an error and falls back to the defaults;
  // an empty set takes the defaults silently.
  if (holds != 0 && rt::readRecord(kUnit, set, rec) == rt::kOk) {
    DigitizerCommSet::read(rec).toComm(c);
  } else {
    if (holds != 0) common::ERRORBOX("ERROR: Read Error on Digitizer setup file SETCOMM.ANS");
    DigitizerCommSet::defaults().toComm(c);
  }

  kit::loadDialog(kSettings);
  kit::setDialogTitle(" Select Digitizer Communications Parameters");
  kit::putText(kTitleField, c.SetTitle.view());
  kit::putCheck(kWintabBox, c.TabletSwitch == 1);
  for (int i = 1; i <= 16; ++i) {
    // Column 1 numbers the rows 1..16; column 2 holds the editable labels.
    kit::putCellInt(kLabelGrid, 1, i, i);
    kit::putCell(kLabelGrid, 2, i, c.ButtonLabel[std::size_t(i)].view());
  }
  const bool fieldEvents = kit::eventDelivery(kit::FieldChanged);
  kit::setEventDelivery(kit::FieldChanged, true);
  common::ShowDialogDefault();
  // Tracks the last state seen, so the restart note shows only when the box turns from off to on.
  bool checked = c.TabletSwitch == 1;
  int ended = 0;
  while (!ended) {
    kit::Event e;
    kit::waitEvent(e);
    if (e.dialog != kSettings) continue;
    kit::selectDialog(kSettings);
    if (e.kind == kit::FieldChanged) {
      // A click on the check box reports the field left and the box entered.
      if (e.value1 == kTitleField) c.SetTitle = kit::getText(kTitleField);
      if (e.value1 == kWintabBox || e.value2 == kWintabBox) {
        const bool on = kit::getCheck(kWintabBox);
        if (on != checked) {
          checked = on;
          c.TabletSwitch = on ? 1 : 0;
          if (on)
            common::INFOBOX(
                "NOTE: You must save your answers, exit Braxenhold and then Restart in order to use the digitizer");
        }
      }
      continue;
    }
    if (e.kind != kit::PushButton) continue;
    switch (e.value1) {
      case kExit:
      case kQuit: ended = e.value1; break;
      case kTestExit:
        // The box must be checked at that moment; otherwise the loop goes on.
        if (kit::getCheck(kWintabBox)) ended = kTestExit;
        else common::ERRORBOX("ERROR: WINTAB not Enabled");
        break;
      case kHelp: common::INFOBOX(helpText(e.value2)); break;
      // The close box shows the dialog again instead of ending it.
      case kit::CloseBoxButton: common::ShowDialogDefault(); break;
    }
  }
  kit::selectDialog(kSettings);
  // Labels are read back even on Quit and cut to their first character; on Quit the edits stay in
  // memory but are not written.
  for (int i = 1; i <= 16; ++i) c.ButtonLabel[std::size_t(i)] = kit::getCell(kLabelGrid, 2, i).substr(0, 1);
  kit::hideDialog(kSettings);
  kit::unloadDialog(kSettings);
  kit::setEventDelivery(kit::FieldChanged, fieldEvents);
  // The set is saved before the test, so the test runs with the saved answers.
  if (ended != kQuit) {
    if (!save(set)) common::ERRORBOX("ERROR: Could not save set " + std::to_string(set) + " of SETCOMM.ANS");
    if (ended == kTestExit) testTablet();
  }
  // Only its own unit: the files of the editing session stay open.
  rt::closeUnit(kUnit);
}

}  // namespace digitizer
