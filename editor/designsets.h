// The design sets of pit design found at the start of a pit-mode session: the titles of the five
// slope templates and waste dump file pairs, and which of them exist. Filled by ScanDesignSets;
// read by the expansion and dump dialogs. Entries 1..5.
#pragma once
#include <array>

#include "runtime/text.h"

namespace editor {

struct DesignSets {
  std::array<rt::Text<64>, 6> TemplateName{};
  std::array<rt::Text<64>, 6> DumpPairName{};
  std::array<bool, 6> TemplateAvail{};
  std::array<bool, 6> DumpAvail{};
};
inline DesignSets gDesignSets;

}  // namespace editor
