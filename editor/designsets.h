// The design sets of pit design found at the start of a pit-mode session: the titles of the five
// slope templates, waste dump file pairs and reserve design files, which of them exist, and the
// design slope of each dump pair. Filled by ScanDesignSets; read by the expansion, dump and
// reserve dialogs. Entries 1..5.
#pragma once
#include <array>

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

// Dialog 20031: the choice of the waste dump design file pair (CurrentDumpPair).
void SelectDumpPairDialog();

}  // namespace editor
