// The design sets of pit design found at the start of a pit-mode session: the titles of the five
// slope templates, waste dump file pairs and reserve design files, which of them exist, and the
// design slope of each dump pair. Filled by ScanDesignSets; read by the expansion, dump and
// reserve dialogs. Entries 1..5.
#pragma once
#include <array>
#include <functional>
#include <string_view>

#include "runtime/text.h"

namespace editor {

struct DesignSets {
  std::array<rt::Text<64>, 6> TemplateName{};
  std::array<rt::Text<64>, 6> DumpPairName{};
  std::array<rt::Text<64>, 6> ReserveSetupName{};
  std::array<bool, 6> TemplateAvail{};
  std::array<bool, 6> DumpAvail{};
  std::array<bool, 6> ReserveAvail{};
  std::array<float, 6> DumpSlope{};
};
inline DesignSets gDesignSets;

// Finds the sets in the current folder ("EXPSLP0k.DAT"/".PCF", "JQTOPOk.DAT"/".PCF",
// "JQGRDRPk.DAT") and moves the answer set's SlopeTemplate, CurrentDumpPair and
// CurrentReserveSetup to sets that exist. Does nothing outside pit mode.
void ScanDesignSets();

// A dialog choosing one of the five sets: radio button firstRadio - 1 + k names set k, or reads
// "(Not Available)" and is disabled when the set is missing; fillSet adds what else an available
// set shows. The choice is limited to 1..5 first; OK (or a resize or close of the root window)
// takes the selected button, Cancel restores the choice it had before.
struct SetChoice {
  int dialog = 0, firstRadio = 0, help = 0;
  std::string_view helpText;
  const std::array<rt::Text<64>, 6>* names = nullptr;
  const std::array<bool, 6>* avail = nullptr;
  std::function<void(int k)> fillSet;
};
void RunSetChoiceDialog(const SetChoice& c, int& choice);

// Dialog 20031: the choice of the waste dump design file pair (CurrentDumpPair).
void SelectDumpPairDialog();

}  // namespace editor
