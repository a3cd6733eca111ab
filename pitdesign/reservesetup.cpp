/*
 * Describes dialog 20032 for the generic set-choice runner, using the reserve setup names and
 * availability flags, and runs it on the answer set's CurrentReserveSetup.
 */
#include "pitdesign/reservesetup.h"

#include "editor/answerset.h"
#include "editor/designsets.h"

namespace pitdesign {

void ReserveSetup() {
  const editor::DesignSets& s = editor::gDesignSets;
  editor::SetChoice c;
  c.dialog = 20032;
  c.firstRadio = 8017;
  c.help = 8012;
  c.helpText =
      "Select the reserve setup you wish to use for reserve calculation.  You\r"
      "can choose from one of five setups.";
  c.names = &s.ReserveSetupName;
  c.avail = &s.ReserveAvail;
  editor::RunSetChoiceDialog(c, editor::gAnswerSet.CurrentReserveSetup);
}

}  // namespace pitdesign
