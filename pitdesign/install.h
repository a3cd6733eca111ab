// Makes the pit design commands and dialogs known to the editor (its command registry and service tables). Called once by
// the program at start, before the main routine.
#pragma once

namespace pitdesign {

void InstallPitDesign();

}  // namespace pitdesign
